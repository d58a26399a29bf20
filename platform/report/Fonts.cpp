/*
 * Chooses the font families used for printed text and provides a fixed 720-dpi reference device.
 * printFamilies maps a requested family to an ordered fallback list, which printFont and toQFont
 * put on a QFont; toQFont also scales the point size so text keeps its size relative to the page
 * on any device.
 */
#include "platform/report/Fonts.h"

#include <QImage>

namespace cs::report {

QPaintDevice* referenceDevice()
{
    // Built once and never freed. Its dots-per-metre of 720 / 0.0254 (about 28346) give the
    // reference resolution.
    static QImage* img = [] {
        auto* i = new QImage(4, 4, QImage::Format_RGB32);
        const int dpm = qRound(kRefDpi / 0.0254);
        i->setDotsPerMeterX(dpm);
        i->setDotsPerMeterY(dpm);
        return i;
    }();
    return img;
}

QString songFamily() { return QStringLiteral("AR PL UMing CN"); }
QString heiFamily() { return QStringLiteral("WenQuanYi Zen Hei"); }

QStringList printFamilies(const QString& family)
{
    static const QStringList songNames{QStringLiteral("宋体"), QStringLiteral("新宋体"), QStringLiteral("SimSun"),
                                       QStringLiteral("NSimSun"), QStringLiteral("Noto Serif CJK"),
                                       QStringLiteral("Source Han Serif"), QStringLiteral("AR PL UMing")};
    static const QStringList heiNames{QStringLiteral("黑体"), QStringLiteral("SimHei"), QStringLiteral("微软雅黑"),
                                      QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK"),
                                      QStringLiteral("Source Han Sans"), QStringLiteral("WenQuanYi")};
    // Matching is by case-insensitive prefix, so a family such as "SimSun-ExtB" counts as a Song
    // name.
    auto named = [&](const QStringList& names) {
        for (const QString& n : names)
            if (family.startsWith(n, Qt::CaseInsensitive))
                return true;
        return false;
    };
    // The OpenType faces stay last: pages still look right where the TrueType faces are missing.
    const QStringList last{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")};
    // An empty or blank family is treated as Song.
    if (family.trimmed().isEmpty() || named(songNames))
        return QStringList{songFamily(), heiFamily()} + last;
    if (named(heiNames))
        return QStringList{heiFamily(), songFamily()} + last;
    return QStringList{family, songFamily(), heiFamily()} + last;
}

QFont printFont(const QFont& font)
{
    QFont f = font;
    f.setFamilies(printFamilies(font.family()));
    return f;
}

QFont toQFont(const FontSpec& spec, double pxPerMm, double deviceDpi)
{
    QFont f;
    f.setFamilies(printFamilies(spec.family));
    const double pt = spec.pointSize > 0 ? spec.pointSize : 10;
    // A point size is scaled by device pixels per inch over the device's dpi. At kRefPxPerMm on
    // the 720-dpi device, 10 pt stays 10; at 4 px/mm on a 96-dpi device it becomes 10 × 4 × 25.4 /
    // 96 ≈ 10.58. A dpi of zero or less counts as 96, and the result is at least 0.5.
    f.setPointSizeF(qMax(0.5, pt * pxPerMm * 25.4 / (deviceDpi > 0 ? deviceDpi : 96)));
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    // Without hinting, glyphs are not snapped to the device's pixel grid, so widths scale evenly
    // and lines break in the same places at every zoom.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

} // namespace cs::report
