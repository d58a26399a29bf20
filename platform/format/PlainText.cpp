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
        || c == 0x2028 || c == 0x2029                      // line and paragraph separators
        // The format characters: direction marks, embeddings, overrides and isolates, the
        // byte-order mark, and the invisible ones that make two numbers look alike (zero-width
        // space and joiners, word joiner, soft hyphen, tags).
        || QChar::category(c) == QChar::Other_Format;
}

bool hasControlChars(const QString& text)
{
    for (const char32_t c : text.toUcs4())
        if (isControlChar(c))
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
    for (const char32_t c : text.toUcs4()) {
        if (breaksLine(c)) {
            if (!inBreak)
                out += u' ';
            inBreak = true;
            continue;
        }
        if (isControlChar(c))
            continue;
        inBreak = false;
        out += QStringView(QChar::fromUcs4(c));
    }
    return out;
}

} // namespace cs::fmt
