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

} // namespace cs::fmt
