#pragma once
// Characters that have no place in a value shown on one line. Pasted from another program they
// stay invisible in the edit, yet a number holding one cannot be typed into a find box again, and
// a direction override prints the rest of the line reversed, a line break prints it on two lines.
#include <QString>

namespace cs::fmt {

// C0 and C1 controls (line breaks and tabs among them), the line and paragraph separators, and
// every format character (Unicode's category Cf): the byte-order mark, the marks, embeddings,
// overrides and isolates of writing direction, the zero-width space and joiners, the word joiner,
// the soft hyphen. None of them shows as a character of its own.
bool isControlChar(char32_t c);
bool hasControlChars(const QString& text);
// The text as one line: each run of line breaks and tabs becomes one blank, the other characters
// above are dropped.
QString singleLine(const QString& text);

// What a key, a document number or a code may not hold besides the characters above: the rest of
// what Unicode lets a program show as nothing (its default-ignorable characters: the combining
// grapheme joiner, the variation selectors, the Hangul fillers, the Khmer inherent vowels, the
// unassigned ones kept for more of the kind) and the blank Braille cell. In a name they may belong
// to a glyph (a variation of a Chinese character) and stay.
bool isInvisibleInCode(char32_t c);
// The no-break and typographic spaces (U+00A0, U+2000 to U+200A, U+202F, U+205F, and the
// full-width space U+3000 of a Chinese input method): blanks that look like the plain one but are
// not, so a number holding one is not found by the number typed with a plain blank.
bool isOtherSpace(char32_t c);

// A key, a document number or a code as typed, judged: the other spaces are taken as the plain
// blank they look like, so the number is found again by what the clerk sees. Among the blanks at
// either end they go (the plain blanks there stay for the window to trim as it does); inside, each
// is a plain blank. A control or invisible character anywhere refuses the text.
struct CodeText {
    enum class Fault { None, Invisible };
    QString text;  // the text as stored: other spaces at its ends gone, inside made plain
    Fault fault = Fault::None;
};
CodeText readCode(const QString& typed);

} // namespace cs::fmt
