#include "platform/format/PlainText.h"

namespace cs::fmt {
namespace {

// Characters that end a line or move to the next tab stop: they stand between words.
bool breaksLine(char32_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == 0x85 || c == 0x2028
        || c == 0x2029;
}

} // namespace

bool isControlChar(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F)           // C0, DEL, C1
        || c == 0x061C || c == 0x200E || c == 0x200F       // direction marks
        || (c >= 0x202A && c <= 0x202E)                    // embeddings and overrides
        || (c >= 0x2066 && c <= 0x2069)                    // isolates
        || c == 0x2028 || c == 0x2029 || c == 0xFEFF;
}

bool hasControlChars(const QString& text)
{
    // Every such character lies in the basic plane; the halves of a surrogate pair never match.
    for (const QChar ch : text)
        if (isControlChar(ch.unicode()))
            return true;
    return false;
}

QString singleLine(const QString& text)
{
    if (!hasControlChars(text))
        return text;
    QString out;
    out.reserve(text.size());
    bool inBreak = false;
    for (const QChar ch : text) {
        const char32_t c = ch.unicode();
        if (breaksLine(c)) {
            if (!inBreak)
                out += u' ';
            inBreak = true;
            continue;
        }
        if (isControlChar(c))
            continue;
        inBreak = false;
        out += ch;
    }
    return out;
}

} // namespace cs::fmt
