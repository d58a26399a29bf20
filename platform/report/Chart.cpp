#include "platform/report/Chart.h"
#include "platform/report/Render.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QLegend>
#include <QLineSeries>
#include <QGraphicsObject>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPointer>
#include <QValueAxis>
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

} // namespace cs::report
