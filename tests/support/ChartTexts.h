#pragma once
// The texts of a chart as a reader sees them, each with the rectangle it covers: in a chart
// window's view (the text items of its scene) or on a report page (the text runs of a chart's
// drawing, measured as the page draws them). unreadable() names those a reader could not read:
// cut short, beyond the chart, or over another.
#include "platform/report/Drawing.h"
#include "platform/report/Render.h"

#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QImage>
#include <QTextDocument>

namespace cs::test {

struct TextBox {
    QString text;
    QRectF rect;
    QRectF clip;   // on a page: the room the chart gave the text; empty: none
};

// Every text the view shows, in the view's coordinates.
inline QList<TextBox> viewTexts(QChartView* view)
{
    QList<TextBox> out;
    const QTransform toView = view->viewportTransform();
    for (QGraphicsItem* item : view->scene()->items()) {
        if (!item->isVisible() || item->effectiveOpacity() <= 0)
            continue;
        QString text;
        QRectF rect;
        if (auto* simple = dynamic_cast<QGraphicsSimpleTextItem*>(item)) {
            text = simple->text();
            rect = simple->boundingRect();
        } else if (auto* rich = dynamic_cast<QGraphicsTextItem*>(item)) {
            text = rich->toPlainText();
            const double m = rich->document()->documentMargin();
            rect = rich->boundingRect().adjusted(m, m, -m, -m);
        } else {
            continue;
        }
        if (text.trimmed().isEmpty())
            continue;
        out << TextBox{text, toView.mapRect(item->sceneTransform().mapRect(rect)), {}};
    }
    return out;
}

// Every text run of a drawing, measured in the faces the page draws it with, in the drawing's
// coordinates.
inline QList<TextBox> drawingTexts(const cs::report::Drawing& d)
{
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(3780);   // 96 per inch: one unit of the drawing per pixel
    device.setDotsPerMeterY(3780);
    QList<TextBox> out;
    for (const cs::report::DrawStep& s : d.steps) {
        if (s.kind != cs::report::DrawStep::Text || s.text.trimmed().isEmpty())
            continue;
        QFont f;
        f.setFamilies(cs::report::printFamilies(s.family));
        f.setPointSizeF(s.pixelSize * 72.0 / 96.0);
        f.setWeight(QFont::Weight(s.weight));
        f.setItalic(s.italic);
        f.setHintingPreference(QFont::PreferNoHinting);
        const QFontMetricsF m(f, &device);
        const QRectF run(s.at.x(), s.at.y() - m.ascent(), m.horizontalAdvance(s.text), m.ascent() + m.descent());
        out << TextBox{s.text, s.transform.mapRect(run), s.clip};
    }
    return out;
}

// What a reader cannot read: a text cut short ("..."), one not whole inside area or its clip,
// and two texts over each other (by more than half a unit either way: touching is not covering).
inline QStringList unreadable(const QList<TextBox>& texts, const QRectF& area)
{
    auto at = [](const TextBox& t) {
        return QStringLiteral("\"%1\" [%2,%3 %4x%5]")
            .arg(t.text)
            .arg(t.rect.left(), 0, 'f', 1)
            .arg(t.rect.top(), 0, 'f', 1)
            .arg(t.rect.width(), 0, 'f', 1)
            .arg(t.rect.height(), 0, 'f', 1);
    };
    QStringList out;
    const QRectF room = area.adjusted(-0.5, -0.5, 0.5, 0.5);
    for (int i = 0; i < texts.size(); ++i) {
        const TextBox& t = texts[i];
        if (t.text.contains(QLatin1String("...")) || t.text.contains(QChar(0x2026)))
            out << QStringLiteral("cut short: ") + at(t);
        if (!room.contains(t.rect))
            out << QStringLiteral("beyond the chart: ") + at(t);
        if (!t.clip.isEmpty() && !t.clip.adjusted(-0.25, -0.25, 0.25, 0.25).contains(t.rect))
            out << QStringLiteral("beyond its room: ") + at(t);
        for (int j = i + 1; j < texts.size(); ++j) {
            const QRectF both = t.rect & texts[j].rect;
            if (both.width() > 0.5 && both.height() > 0.5)
                out << QStringLiteral("over each other: ") + at(t) + QStringLiteral(" and ") + at(texts[j]);
        }
    }
    return out;
}

inline QStringList textsOf(const QList<TextBox>& texts)
{
    QStringList out;
    for (const TextBox& t : texts)
        out << t.text;
    return out;
}

} // namespace cs::test
