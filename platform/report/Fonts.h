#pragma once
// The fonts of report text and the fine reference device that text is measured and rich text laid
// out on, so that the preview at any zoom, the printer and the layout agree on where lines break.
#include <QFont>
#include <QString>
#include <QStringList>

class QPaintDevice;

namespace cs::report {

// The font of a text run, independent of any paint device.
struct FontSpec {
    QString family;
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec&) const = default;
};

// The faces of printed text. Qt's PDF writer keeps a usable text map (copying, searching) only
// for TrueType faces, so every print uses TrueType CJK faces: a Song (Ming) face where a form
// says 宋体 and a Hei face for sans-serif text. A face that is not installed falls back to the next.
QString songFamily();
QString heiFamily();
// The families to ask for, in order, for text whose font names family: a Song name (宋体, SimSun,
// the Noto Serif CJK faces that reports of earlier versions name, or none) gives the Song face
// first, a Hei name the Hei face first; any other family comes first itself, then both faces.
QStringList printFamilies(const QString& family);
// The font as printed: the same size and style on the print faces.
QFont printFont(const QFont& font);

// A font for drawing on a device with dpi logical dots per inch, at pxPerMm device pixels per
// millimetre (so a 10 pt run keeps its size relative to the page at every zoom).
QFont toQFont(const FontSpec& spec, double pxPerMm, double deviceDpi);

// The reference device: 720 dots an inch.
inline constexpr double kRefDpi = 720;
inline constexpr double kRefPxPerMm = kRefDpi / 25.4;
QPaintDevice* referenceDevice();

} // namespace cs::report
