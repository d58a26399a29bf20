#include "platform/report/Chart.h"
#include "platform/report/Render.h"
#include "platform/format/NumberFormat.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsLineItem>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsScene>
#include <QLegend>
#include <QLineSeries>
#include <QGraphicsObject>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPointer>
#include <QValueAxis>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace cs::report {

namespace {

// The font as a page draws a recorded text run (paintDrawing): the print faces of its family,
// unhinted.
QFont pageFont(QFont f)
{
    f.setFamilies(printFamilies(f.family()));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Gives every text of the chart its page font while the chart is drawn, and puts the chart's
// own fonts back afterwards: the caller's chart is left as it was.
class PageFonts {
public:
    explicit PageFonts(QChart* chart)
    {
        swap([chart] { return chart->titleFont(); }, [chart](const QFont& f) { chart->setTitleFont(f); });
        QLegend* legend = chart->legend();
        swap([legend] { return legend->font(); }, [legend](const QFont& f) { legend->setFont(f); });
        for (QAbstractAxis* axis : chart->axes()) {
            swap([axis] { return axis->labelsFont(); }, [axis](const QFont& f) { axis->setLabelsFont(f); });
            swap([axis] { return axis->titleFont(); }, [axis](const QFont& f) { axis->setTitleFont(f); });
        }
        for (QAbstractSeries* series : chart->series()) {
            if (auto* xy = qobject_cast<QXYSeries*>(series)) {
                swap([xy] { return xy->pointLabelsFont(); }, [xy](const QFont& f) { xy->setPointLabelsFont(f); });
            } else if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) {
                for (QBarSet* set : bars->barSets())
                    swap([set] { return set->labelFont(); }, [set](const QFont& f) { set->setLabelFont(f); });
            } else if (auto* pie = qobject_cast<QPieSeries*>(series)) {
                for (QPieSlice* slice : pie->slices())
                    swap([slice] { return slice->labelFont(); }, [slice](const QFont& f) { slice->setLabelFont(f); });
            }
        }
    }
    ~PageFonts()
    {
        for (auto it = m_restore.rbegin(); it != m_restore.rend(); ++it)
            (*it)();
    }
    PageFonts(const PageFonts&) = delete;
    PageFonts& operator=(const PageFonts&) = delete;

private:
    void swap(const std::function<QFont()>& get, const std::function<void(const QFont&)>& set)
    {
        const QFont own = get();
        set(pageFont(own));
        m_restore.push_back([set, own] { set(own); });
    }
    std::vector<std::function<void()>> m_restore;
};

} // namespace

QPicture chartPicture(QChart* chart, const QSizeF& sizeMm)
{
    QPicture picture;
    if (!chart || sizeMm.width() <= 0 || sizeMm.height() <= 0)
        return picture;
    // Laid out in the faces the page draws with: a label given the room of a hinted screen face
    // would be cut at its last digit on paper ("2000(" for 20000).
    const PageFonts fonts(chart);
    // Laid out at screen scale (96 per inch), so fonts and line widths keep their usual
    // proportion to the chart; the page scales the picture to its place.
    const QSizeF px(sizeMm.width() * 96 / 25.4, sizeMm.height() * 96 / 25.4);
    QGraphicsScene scene;
    QGraphicsItem* oldParent = chart->parentItem();
    QGraphicsScene* oldScene = chart->scene();
    if (oldScene)
        oldScene->removeItem(chart);
    scene.addItem(chart);
    const QSizeF oldSize = chart->size();
    chart->setPos(0, 0);
    chart->resize(px);
    scene.setSceneRect(QRectF(QPointF(0, 0), px));
    // The figures find their places once the plot has its size on the page and the texts their
    // page faces.
    if (chart->layout())
        chart->layout()->activate();
    layoutChartLabels(chart);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        scene.render(&p, QRectF(QPointF(0, 0), px), QRectF(QPointF(0, 0), px));
    }
    picture.setBoundingRect(QRect(0, 0, qRound(px.width()), qRound(px.height())));
    scene.removeItem(chart);
    chart->resize(oldSize);
    if (oldScene)
        oldScene->addItem(chart);
    if (oldParent)
        chart->setParentItem(oldParent);
    if (chart->layout())
        chart->layout()->activate();
    layoutChartLabels(chart);
    return picture;
}

void setMonthAxis(QValueAxis* axis)
{
    axis->setRange(0.5, 12.5);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(1);
    axis->setTickInterval(1);
    axis->setLabelFormat(QStringLiteral("%d"));
}

namespace {

// The mark of a line's only point: a disc of the line's colour, kPointMarkSize across, with a
// dark rim, so that a light line (the yellow of receipts) shows on white as well as a dark one.
// The dot the line draws itself has no rim: a yellow one is lost on white paper. The mark lies
// over the chart and finds the point where the chart puts it whenever it is drawn, so it follows
// every change of the axes and of the chart's size.
class PointMark : public QGraphicsObject {
public:
    PointMark(QLineSeries* series, QChart* chart) : QGraphicsObject(chart), m_series(series), m_chart(chart)
    {
        // Above the plot and the lines, beneath nothing the chart puts over them.
        setZValue(1000);
        setAcceptedMouseButtons(Qt::NoButton);
        const auto changed = [this] { refresh(); };
        connect(series, &QXYSeries::pointsReplaced, this, changed);
        connect(series, &QXYSeries::colorChanged, this, changed);
        connect(series, &QAbstractSeries::visibleChanged, this, changed);
        connect(series, &QObject::destroyed, this, &QObject::deleteLater);
        connect(chart, &QChart::plotAreaChanged, this, changed);
    }
    QLineSeries* series() const { return m_series; }

    // Follows the axes the line is drawn on, once each.
    void followAxes()
    {
        for (QAbstractAxis* axis : m_series->attachedAxes()) {
            if (m_axes.contains(axis))
                continue;
            m_axes << axis;
            if (auto* value = qobject_cast<QValueAxis*>(axis))
                connect(value, &QValueAxis::rangeChanged, this, [this] { refresh(); });
        }
    }

    void refresh()
    {
        prepareGeometryChange();
        update();
    }

    QRectF boundingRect() const override
    {
        if (!m_series || !m_chart)
            return {};
        const double r = kPointMarkSize / 2 + 1;
        return m_chart->plotArea().adjusted(-r, -r, r, r);
    }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        if (!m_series || !m_chart || m_series->count() != 1 || !m_series->isVisible()
            || m_series->attachedAxes().isEmpty())
            return;
        const QPointF at = m_chart->mapToPosition(m_series->at(0), m_series);
        if (!m_chart->plotArea().contains(at))
            return;
        // The rim lies inside the mark's width.
        const double rim = 1.2;
        const double r = (kPointMarkSize - rim) / 2;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(QColor(40, 40, 40), rim));
        painter->setBrush(m_series->color());
        painter->drawEllipse(at, r, r);
        painter->restore();
    }

private:
    QPointer<QLineSeries> m_series;
    QPointer<QChart> m_chart;
    QList<QAbstractAxis*> m_axes;
};

PointMark* pointMarkOf(QLineSeries* series, QChart* chart)
{
    for (QGraphicsItem* item : chart->childItems())
        if (auto* mark = dynamic_cast<PointMark*>(item); mark && mark->series() == series)
            return mark;
    return new PointMark(series, chart);
}

} // namespace

void setLinePoints(QLineSeries* series, const QList<QPointF>& points)
{
    series->replace(points);
    series->setPointsVisible(points.size() == 1);
    // The line's own dot stays beneath the mark: Qt 6.4 takes the marker size as the dot's
    // radius, later versions draw it smaller still.
    series->setMarkerSize(kPointMarkSize / 2);
    if (QChart* chart = series->chart()) {
        PointMark* mark = pointMarkOf(series, chart);
        mark->followAxes();
        mark->refresh();
    }
}

// ---- figures on value axes

void fitAmountAxis(QCategoryAxis* axis, double low, double high, double headroom)
{
    low = std::min(0.0, low);
    if (!(high > low))
        high = low + 1;
    axis->setRange(low, high + (high - low) * headroom);
    axis->applyNiceNumbers();
    const double min = axis->min(), max = axis->max();
    const int steps = std::max(1, axis->tickCount() - 1);
    const double step = (max - min) / steps;
    // Whole steps show whole numbers; the steps of a chart of small amounts show their cents.
    const bool whole = step >= 1 && std::abs(step - std::round(step)) < 1e-9 && std::abs(min - std::round(min)) < 1e-9;
    const QString pattern = whole ? QStringLiteral("#,##0") : QStringLiteral("#,##0.00");
    for (const QString& label : axis->categoriesLabels())
        axis->remove(label);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // The lowest step is a category of no width, so that it is labelled as well.
    axis->setStartValue(min);
    for (int i = 0; i <= steps; ++i) {
        const double v = i == steps ? max : min + step * i;
        axis->append(cs::fmt::formatFloat(pattern, std::abs(v) < step * 1e-9 ? 0.0 : v), v);
    }
    axis->setRange(min, max);
}

// ---- labels drawn in place of a series' own

namespace {

// Room left between a label and what it marks, and around every label.
constexpr double kGap = 3;

// The labels of one series, children of the chart above everything it draws. Paints nothing
// itself.
class LabelLayer : public QGraphicsObject {
public:
    LabelLayer(QAbstractSeries* series, QChart* chart) : QGraphicsObject(chart), m_series(series), m_chart(chart)
    {
        setZValue(1001);
        setAcceptedMouseButtons(Qt::NoButton);
        connect(chart, &QChart::plotAreaChanged, this, [this] { layout(); });
        connect(series, &QObject::destroyed, this, &QObject::deleteLater);
        connect(series, &QAbstractSeries::visibleChanged, this, [this] { layout(); });
    }
    QAbstractSeries* series() const { return m_series; }
    QRectF boundingRect() const override { return {}; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

    // Follows the value axes the series is drawn on, once each.
    void followAxes()
    {
        if (!m_series)
            return;
        for (QAbstractAxis* axis : m_series->attachedAxes()) {
            if (m_axes.contains(axis))
                continue;
            m_axes << axis;
            if (auto* value = qobject_cast<QValueAxis*>(axis))
                connect(value, &QValueAxis::rangeChanged, this, [this] { layout(); });
        }
    }

    QList<QGraphicsSimpleTextItem*> labels() const
    {
        QList<QGraphicsSimpleTextItem*> out;
        for (QGraphicsItem* item : childItems())
            if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item); text && text->isVisible())
                out << text;
        return out;
    }

    virtual void layout() = 0;

protected:
    // A label of the given text, font and colour, reused from the last layout where there is one.
    QGraphicsSimpleTextItem* label(int i, const QString& text, const QFont& font, const QColor& colour)
    {
        while (m_labels.size() <= i) {
            auto* t = new QGraphicsSimpleTextItem(this);
            t->setAcceptedMouseButtons(Qt::NoButton);
            m_labels << t;
        }
        QGraphicsSimpleTextItem* t = m_labels[i];
        t->setText(text);
        t->setFont(font);
        t->setBrush(colour);
        t->setPen(Qt::NoPen);
        t->setRotation(0);
        t->setVisible(true);
        return t;
    }
    QGraphicsLineItem* arm(int i)
    {
        while (m_arms.size() <= i) {
            auto* l = new QGraphicsLineItem(this);
            l->setAcceptedMouseButtons(Qt::NoButton);
            m_arms << l;
        }
        m_arms[i]->setVisible(true);
        return m_arms[i];
    }
    // Hides what the last layout used beyond this one's.
    void hideFrom(int labels, int arms)
    {
        for (int i = labels; i < m_labels.size(); ++i)
            m_labels[i]->setVisible(false);
        for (int i = arms; i < m_arms.size(); ++i)
            m_arms[i]->setVisible(false);
    }
    bool ready() const
    {
        return m_series && m_chart && m_series->isVisible() && m_series->chart() == m_chart
            && m_chart->plotArea().isValid();
    }

    QPointer<QAbstractSeries> m_series;
    QPointer<QChart> m_chart;
    QList<QAbstractAxis*> m_axes;
    QList<QGraphicsSimpleTextItem*> m_labels;
    QList<QGraphicsLineItem*> m_arms;
};

template <typename Layer>
Layer* layerOf(QAbstractSeries* series, QChart* chart)
{
    for (QGraphicsItem* item : chart->childItems())
        if (auto* layer = dynamic_cast<Layer*>(item); layer && layer->series() == series)
            return layer;
    return new Layer(series, chart);
}

// Dark text on a light bar, white on a dark one.
QColor textOn(const QColor& fill)
{
    const double luma = 0.299 * fill.red() + 0.587 * fill.green() + 0.114 * fill.blue();
    return fill.alpha() < 128 || luma >= 140 ? QColor(Qt::black) : QColor(Qt::white);
}

class BarFigures : public LabelLayer {
public:
    BarFigures(QAbstractSeries* series, QChart* chart) : LabelLayer(series, chart)
    {
        auto* bars = static_cast<QAbstractBarSeries*>(series);
        connect(bars, &QAbstractBarSeries::barsetsAdded, this, [this](const QList<QBarSet*>& sets) { follow(sets); layout(); });
        connect(bars, &QAbstractBarSeries::barsetsRemoved, this, [this] { layout(); });
        follow(bars->barSets());
    }

    void layout() override
    {
        auto* bars = static_cast<QAbstractBarSeries*>(m_series.data());
        if (!ready()) {
            hideFrom(0, 0);
            return;
        }
        const QList<QBarSet*> sets = bars->barSets();
        const QRectF plot = m_chart->plotArea();
        const int n = int(sets.size());
        const double width = bars->barWidth();
        int used = 0;
        for (int i = 0; i < n; ++i) {
            QBarSet* set = sets[i];
            for (int k = 0; k < set->count(); ++k) {
                const double v = set->at(k);
                // Where the series draws bar i of category k (side by side, centred on k).
                const double x0 = k - width / 2 + width * i / n, x1 = x0 + width / n;
                const QPointF end = m_chart->mapToPosition(QPointF((x0 + x1) / 2, v), m_series);
                const QPointF base = m_chart->mapToPosition(QPointF((x0 + x1) / 2, 0), m_series);
                const double barLeft = m_chart->mapToPosition(QPointF(x0, 0), m_series).x();
                const double barRight = m_chart->mapToPosition(QPointF(x1, 0), m_series).x();
                if (!(end.x() >= plot.left() - 0.5 && end.x() <= plot.right() + 0.5))
                    continue;
                QGraphicsSimpleTextItem* t = label(used++, cs::fmt::formatFloat(QString::fromLatin1(cs::fmt::kAmountFormat), v),
                                                   set->labelFont(), set->labelColor());
                // Upright, reading upwards: across the bar it takes only the text's height.
                const QRectF own = t->boundingRect();
                const double length = own.width(), thick = own.height();
                const double up = v >= 0 ? -1 : 1;   // the way the bar grows on screen
                const double endY = std::clamp(end.y(), plot.top(), plot.bottom());
                const double baseY = std::clamp(base.y(), plot.top(), plot.bottom());
                const double barLength = std::abs(endY - baseY);
                const double beyond = up < 0 ? endY - plot.top() : plot.bottom() - endY;
                // Beyond the bar's end where the plot leaves it room; else inside a bar long
                // enough to hold it; else wherever there is more room.
                const bool inside = !(beyond >= length + 2 * kGap)
                    && (barLength >= length + 2 * kGap || barLength > beyond);
                // The end of the text nearer the bar's base.
                const double from = inside ? endY - up * (kGap + length) : endY + up * kGap;
                if (inside)
                    t->setBrush(textOn(set->color()));
                const double centre = (barLeft + barRight) / 2;
                // Rotated a quarter turn back about its origin, the text runs from its origin
                // upwards and lies to the origin's right.
                t->setRotation(-90);
                const double lowEnd = up < 0 ? from : from + length;   // the text's lower end on screen
                t->setPos(centre - thick / 2, lowEnd);
            }
        }
        hideFrom(used, 0);
    }

private:
    void follow(const QList<QBarSet*>& sets)
    {
        for (QBarSet* set : sets) {
            const auto changed = [this] { layout(); };
            connect(set, &QBarSet::valueChanged, this, changed);
            connect(set, &QBarSet::valuesAdded, this, changed);
            connect(set, &QBarSet::valuesRemoved, this, changed);
            connect(set, &QBarSet::labelFontChanged, this, changed);
            connect(set, &QBarSet::labelColorChanged, this, changed);
            connect(set, &QBarSet::colorChanged, this, changed);
        }
    }
};

// The nearest distance from a point to a rectangle (0 inside it).
double distanceTo(const QRectF& r, const QPointF& p)
{
    const double dx = std::max({r.left() - p.x(), 0.0, p.x() - r.right()});
    const double dy = std::max({r.top() - p.y(), 0.0, p.y() - r.bottom()});
    return std::hypot(dx, dy);
}

class PieLabels : public LabelLayer {
public:
    PieLabels(QAbstractSeries* series, QChart* chart) : LabelLayer(series, chart)
    {
        auto* pie = static_cast<QPieSeries*>(series);
        connect(pie, &QPieSeries::added, this, [this](const QList<QPieSlice*>& slices) { follow(slices); layout(); });
        connect(pie, &QPieSeries::removed, this, [this] { layout(); });
        connect(pie, &QPieSeries::sumChanged, this, [this] { layout(); });
        follow(pie->slices());
    }

    void layout() override
    {
        auto* pie = static_cast<QPieSeries*>(m_series.data());
        if (!ready()) {
            hideFrom(0, 0);
            return;
        }
        // Where the pie stands in the plot, as the series places it.
        const QRectF plot = m_chart->plotArea();
        const QPointF centre(plot.left() + plot.width() * pie->horizontalPosition(),
                             plot.top() + plot.height() * pie->verticalPosition());
        const double radius = std::min(plot.width(), plot.height()) / 2 * pie->pieSize();
        // Labels keep inside the chart, below its title.
        const QRectF room = QRectF(QPointF(0, plot.top()), QPointF(m_chart->size().width(), m_chart->size().height()))
                                .adjusted(kGap, 0, -kGap, -kGap);
        QList<QPieSlice*> slices = pie->slices();
        std::stable_sort(slices.begin(), slices.end(), [](QPieSlice* a, QPieSlice* b) { return a->value() > b->value(); });
        QList<QRectF> taken;
        int used = 0;
        for (QPieSlice* slice : std::as_const(slices)) {
            slice->setLabelVisible(false);
            const QString whole = slice->label();
            const int blank = whole.lastIndexOf(QLatin1Char(' '));
            QStringList tries{whole};
            if (blank >= 0)
                tries << whole.mid(blank + 1);
            const double mid = qDegreesToRadians(pie->pieStartAngle() + slice->startAngle() + slice->angleSpan() / 2);
            const QPointF dir(std::sin(mid), -std::cos(mid));
            for (const QString& text : std::as_const(tries)) {
                if (text.isEmpty())
                    continue;
                QGraphicsSimpleTextItem* t = label(used, text, slice->labelFont(), Qt::black);
                const QSizeF size = t->boundingRect().size();
                // Out along the slice's middle until the text clears the pie.
                QRectF at;
                QPointF anchor;
                for (double out = radius + 2 * kGap + 6; out < radius + 80; out += 2) {
                    anchor = centre + dir * out;
                    at = QRectF(QPointF(0, 0), size);
                    if (dir.x() > 0.2)
                        at.moveLeft(anchor.x());
                    else if (dir.x() < -0.2)
                        at.moveRight(anchor.x());
                    else
                        at.moveLeft(anchor.x() - size.width() / 2);
                    if (dir.y() < -0.9)
                        at.moveBottom(anchor.y());
                    else if (dir.y() > 0.9)
                        at.moveTop(anchor.y());
                    else
                        at.moveTop(anchor.y() - size.height() / 2);
                    if (distanceTo(at, centre) >= radius + kGap)
                        break;
                }
                const QRectF clear = at.adjusted(-kGap, -kGap, kGap, kGap);
                bool fits = room.contains(at) && distanceTo(at, centre) >= radius + kGap;
                for (const QRectF& other : std::as_const(taken))
                    fits = fits && !clear.intersects(other);
                if (!fits) {
                    t->setVisible(false);
                    continue;
                }
                t->setPos(at.topLeft());
                taken << at;
                QGraphicsLineItem* line = arm(used);
                line->setPen(QPen(slice->color().darker(130), 1));
                line->setLine(QLineF(centre + dir * radius, anchor));
                ++used;
                break;
            }
        }
        hideFrom(used, used);
    }

private:
    void follow(const QList<QPieSlice*>& slices)
    {
        for (QPieSlice* slice : slices) {
            const auto changed = [this] { layout(); };
            connect(slice, &QPieSlice::labelChanged, this, changed);
            connect(slice, &QPieSlice::labelFontChanged, this, changed);
            connect(slice, &QPieSlice::angleSpanChanged, this, changed);
        }
    }
};

} // namespace

void showBarFigures(QAbstractBarSeries* series)
{
    series->setLabelsVisible(false);
    QChart* chart = series->chart();
    if (!chart)
        return;
    auto* layer = layerOf<BarFigures>(series, chart);
    layer->followAxes();
    layer->layout();
}

void showPieLabels(QPieSeries* pie)
{
    QChart* chart = pie->chart();
    if (!chart)
        return;
    layerOf<PieLabels>(pie, chart)->layout();
}

QList<QGraphicsSimpleTextItem*> chartLabels(QChart* chart)
{
    QList<QGraphicsSimpleTextItem*> out;
    for (QGraphicsItem* item : chart->childItems())
        if (auto* layer = dynamic_cast<LabelLayer*>(item))
            out << layer->labels();
    return out;
}

void layoutChartLabels(QChart* chart)
{
    for (QGraphicsItem* item : chart->childItems())
        if (auto* layer = dynamic_cast<LabelLayer*>(item)) {
            layer->followAxes();
            layer->layout();
        }
}

} // namespace cs::report
