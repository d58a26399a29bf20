#pragma once
// Rich text on report pages is HTML laid out by QTextDocument. A page must show only what it
// carries: no image or style sheet is ever read from a path or an address (a saved report may
// come from anywhere, and a name such as /dev/zero or a pipe would hang or exhaust the program).
// Images travel inside the text as data: addresses.
#include "platform/report/Fonts.h"

#include <QTextDocument>

namespace cs::report {

// How deep tables may nest (the text itself counting as one level): each level doubles the
// work of laying out what it holds, so four levels of tables cost at most sixteen times a flat
// text. Contract texts use one or two.
inline constexpr int kMaxRichTextNesting = 5;

class ReportTextDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;
    // HTML or plain text, as Qt::mightBeRichText tells. Every image the text names is settled
    // here: an embedded one is decoded within bounds, any other draws as nothing.
    void setContent(const QString& htmlOrPlain);
    // The text as a report shows it: on the reference device, without a margin, in font where
    // the text names none. Nothing is laid out yet.
    void setReportContent(const QString& htmlOrPlain, const FontSpec& font);
    // Lays the text out at widthMm.
    void layOutAt(double widthMm);
    // Whether laying the text out at widthMm stays cheap, judged before it is laid out: the area
    // its characters cover at their sizes, the cells of its tables, each weighted by how often
    // the tables around it lay it out again, and the runs that have to be broken anywhere keep
    // within the bounds below.
    bool layoutWorkWithinBounds(double widthMm) const;
    // Whether the text named anything outside itself (a file, an address, a style sheet).
    bool reachesOutside() const { return m_outside; }
    // How deep frames (tables) nest, the document itself counting as one.
    int nesting() const;
    // Whether every length, font size and indent of the parsed text keeps within the bounds.
    bool lengthsWithinBounds() const;

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QImage imageFor(const QUrl& name);
    bool m_outside = false;
};

// What a text may ask of the layout, so that every page showing it paints at once: its length
// in characters, how deep its elements nest, how many columns or rows one cell spans, and how
// large any length in it (padding, spacing, margin, border, indent, width, image size) may be,
// in the text's own pixels (96 a inch; half a metre is more than any page needs). Fonts stay
// below poster size.
inline constexpr qsizetype kMaxRichTextLength = 256 * 1024;
inline constexpr int kMaxRichTextElementDepth = 64;
inline constexpr int kMaxRichTextSpan = 100;
inline constexpr double kMaxRichTextExtent = 2000;
inline constexpr double kMaxRichTextFontPoints = 500;
inline constexpr int kMaxRichTextIndentLevels = 50;

// Each bound above may hold while what they add up to freezes the page: thousands of images of
// the largest size, a long text in the largest font, tables nested in every cell. So a text is
// also bounded by the work of laying it out (characters times the square of their size, in
// pixels of 96 a inch; table cells times three for every table they sit in; a run with no place
// to break times the lines it is broken into) and, laid out at
// the width it is shown at, by its size: at most 50 m long (a hundred and seventy A4 pages) and
// as wide as the largest paper.
inline constexpr double kMaxRichTextGlyphArea = 100e6;
inline constexpr double kMaxRichTextTableWork = 20'000;
// What laying a text out costs, in characters laid out: its characters, and every cell of its
// tables weighted as the tables around it lay it out again, each as dear as this many characters.
inline constexpr double kTableCellChars = 100;
// The most laying out all the rich text of a saved report may cost when it is opened, each
// distinct text once, in those characters.
inline constexpr double kMaxFileRichTextWork = 2'000'000;
inline constexpr double kMaxRichTextRunWork = 20e6;
inline constexpr double kMaxRichTextHeightMm = 50'000;
inline constexpr double kMaxRichTextWidthMm = 5'000;

// Whether the text holds everything it shows, keeps within the bounds above and nests tables
// within kMaxRichTextNesting.
bool richTextIsSelfContained(const QString& htmlOrPlain);
// The text as a report prints it: itself when self-contained, else its plain text (cut to the
// length bound when even that is longer).
QString selfContainedRichText(const QString& htmlOrPlain);
// Whether the text is self-contained and, in font at widthMm, keeps within every bound above:
// every page showing it paints at once.
bool richTextFits(const QString& htmlOrPlain, const FontSpec& font, double widthMm);
// The text as a report prints it in font at widthMm: itself when it fits, else its plain words,
// cut short where even they do not.
// The work of laying text out, as kTableCellChars counts it (infinite beyond the bounds).
double richTextLayoutWork(const QString& text);
QString printableRichText(const QString& htmlOrPlain, const FontSpec& font, double widthMm);

} // namespace cs::report
