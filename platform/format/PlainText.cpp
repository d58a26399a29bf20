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

bool isInvisibleInCode(char32_t c)
{
    if (isControlChar(c))
        return true;
    // Unicode's default-ignorable characters outside the format category (DerivedCoreProperties),
    // and the blank Braille cell, which shows nothing either.
    return c == 0x034F                        // combining grapheme joiner
        || c == 0x115F || c == 0x1160         // Hangul choseong and jungseong fillers
        || c == 0x17B4 || c == 0x17B5         // Khmer inherent vowels
        || (c >= 0x180B && c <= 0x180F)       // Mongolian variation selectors and vowel separator
        || c == 0x2065                        // unassigned, among the invisible operators
        || c == 0x2800                        // Braille pattern blank
        || c == 0x3164 || c == 0xFFA0         // Hangul filler, half-width Hangul filler
        || (c >= 0xFE00 && c <= 0xFE0F)       // variation selectors
        || (c >= 0xFFF0 && c <= 0xFFF8)       // unassigned, before the specials
        || (c >= 0x1BCA0 && c <= 0x1BCA3)     // shorthand format controls
        || (c >= 0x1D173 && c <= 0x1D17A)     // musical symbol format controls
        || (c >= 0xE0000 && c <= 0xE0FFF);    // tags and variation selectors supplement, with their unassigned neighbours
}

bool isOtherSpace(char32_t c)
{
    return c == 0x00A0 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
}

CodeText readCode(const QString& typed)
{
    CodeText out;
    const QList<uint> chars = typed.toUcs4();
    const auto blank = [](char32_t c) { return c == U' ' || isOtherSpace(c); };
    qsizetype first = 0, end = chars.size();
    while (first < end && blank(chars[first]))
        ++first;
    while (end > first && blank(chars[end - 1]))
        --end;
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (isInvisibleInCode(c)) {
            out.fault = CodeText::Fault::Invisible;
        } else if (isOtherSpace(c)) {
            if (i < first || i >= end)
                continue;  // at the ends it goes
            out.text += QLatin1Char(' ');
            continue;
        }
        out.text += QStringView(QChar::fromUcs4(c));
    }
    if (out.fault != CodeText::Fault::None)
        out.text = typed;
    return out;
}

} // namespace cs::fmt
