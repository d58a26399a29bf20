#pragma once
// A prepared report: the primitives of every page, in page millimetres. This is what the
// preview paints, what the printer receives and what a saved report (*.qrp) holds; a report
// viewer needs nothing else.
#include "platform/report/Drawing.h"
#include "platform/report/Fonts.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace cs::report {

// One thing drawn on a page. Rectangles are in millimetres from the paper's top-left corner.
struct Primitive {
    enum Kind : quint8 { Text = 1, Line = 2, Box = 3, Image = 4, Picture = 5, RichText = 6 };
    Kind kind = Text;
    QRectF rect;             // Text, Box, Image, Picture, RichText: the area; Line: from topLeft to bottomRight
    QString text;            // Text: the run; RichText: the document as HTML
    FontSpec font;           // Text, RichText (default font)
    int align = 0;           // Text: Qt::Alignment flags
    bool wrap = false;       // Text: wrap at the rectangle's width
    QRgb color = 0xff000000; // Text colour, line and box pen
    double penWidth = 0.2;   // Line, Box: millimetres; 0 draws no outline
    QRgb fill = 0;           // Box: fill colour; alpha 0 means no fill
    double offset = 0;       // RichText: where this slice starts in the laid-out text, mm (a text
                             // longer than a page continues on the next page as a further slice)
    std::shared_ptr<const QImage> image;     // Image
    std::shared_ptr<const Drawing> picture;  // Picture (charts): drawn scaled into rect
};

struct Page {
    QSizeF size{210, 297};   // millimetres, in the orientation printed
    std::vector<Primitive> items;

    // The text runs of the page in the order they were placed (for tests and searching).
    QStringList texts() const;
    // The first text run equal to text, or nullptr.
    const Primitive* findText(const QString& text) const;
    // What painting the page costs, reckoned from what it holds without painting any of it
    // (PaintCost.h): a saved page beyond kMaxPagePaintCost is not read.
    double paintCost() const;
};

class Document {
public:
    QString title;           // the printer's job name and the saved file's description
    std::vector<Page> pages;

    int pageCount() const { return int(pages.size()); }
    bool isEmpty() const { return pages.empty(); }

    // Writes the pages as a saved report. Returns false and sets *error (Chinese text) on failure.
    bool save(const QString& path, QString* error = nullptr) const;
    // Reads a saved report. A foreign, truncated or damaged file is refused with a clear message
    // in *error ("文件不是有效的报表文件。" or the reason) and leaves *this unchanged; so is a
    // file whose counts, sizes or nesting go beyond what it holds or a page can sensibly show,
    // a page that all it holds makes too dear to paint, or rich text that names anything
    // outside the file. Only a regular file is read.
    bool load(const QString& path, QString* error = nullptr);
    // The same by the file system's own bytes for the name (a name in a legacy encoding does
    // not survive a trip through QString); shownName names the file in messages.
    bool loadNative(const QByteArray& nativePath, QString* error = nullptr, const QString& shownName = {});

    // The same, on bytes (the file's whole content).
    QByteArray toBytes() const;
    bool fromBytes(const QByteArray& bytes, QString* error = nullptr);
};

// The message for a file that is not a saved report.
QString invalidFileMessage();

// A file name as the file system stores it, for showing: UTF-8, else GB18030 (GBK), else with
// the bytes that are not text written as \xNN.
QString displayName(const QByteArray& nativeName);

} // namespace cs::report
