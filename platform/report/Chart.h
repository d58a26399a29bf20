#pragma once
// Charts on report pages: a chart is drawn once into a vector picture; the report keeps it as a
// Drawing of plain steps, which every painter (preview, printer, saved file) replays at its own
// resolution.
#include <QPicture>
#include <QSizeF>

#include <QList>
#include <QPointF>

QT_BEGIN_NAMESPACE
class QAbstractBarSeries;
class QCategoryAxis;
class QChart;
class QGraphicsSimpleTextItem;
class QLineSeries;
class QPieSeries;
class QValueAxis;
QT_END_NAMESPACE

namespace cs::report {

// Draws the chart at the size it will have on the page (millimetres). The chart is not taken
// over: the caller keeps and frees it. Its texts are measured in the faces the page draws them
// with, unhinted as the page draws them, so no label is wider on paper than the room the chart
// gave it.
QPicture chartPicture(QChart* chart, const QSizeF& sizeMm);

// The months of a year on an axis: 1 to 12 labelled, half a month of room at either end, so the
// points of January and December, and the mark of a line's only point, lie whole inside the plot.
void setMonthAxis(QValueAxis* axis);

// How wide the mark of a line's only point is, at the chart's scale (96 per inch).
inline constexpr double kPointMarkSize = 8;

// Gives a line its points. A line of one point (a year with one month of business) has nothing
// to draw between points, so its point shows as a mark of the line's colour with a dark rim,
// kPointMarkSize across, visible on white whatever the colour. Called
// once the line is on its chart and its axes, the mark follows the chart from then on.
void setLinePoints(QLineSeries* series, const QList<QPointF>& points);

// An axis of amounts or quantities, labelled as the grids show figures, grouped by thousands
// ("200,000,000"; a printf label of a value axis cannot group digits). It runs from zero, or the
// lowest value below it, to the highest value and headroom (a share of the span) above it, on
// round steps, every step labelled.
void fitAmountAxis(QCategoryAxis* axis, double low, double high, double headroom = 0.08);

// The figure of every bar of a bar series, as the grids show it ("13,400,878.48"), in place of
// the series' own labels (which cannot group digits and overlap when neighbouring bars are
// short): each figure stands upright, reading upwards, just beyond the end of its bar, or inside
// a bar too long to leave it room beyond, so that no figure covers a neighbour's and none leaves
// the plot. They follow the series, its axes and the chart's size from then on.
void showBarFigures(QAbstractBarSeries* series);

// The labels of a pie's slices (each slice's own label text) in place of the pie's own, which
// are cut short at the chart's edge and drawn over each other on thin neighbouring slices: a
// slice's label stands outside the pie on a short arm, whole, where it lies inside the chart and
// clear of the pie and of every other label, the larger slices first. Where the whole label does
// not fit, the part after its last blank (the share) is tried alone; where neither fits, the
// slice has none (the list beside the pie names every slice with its share).
void showPieLabels(QPieSeries* pie);

// The labels put there by showBarFigures and showPieLabels, as they now stand (for a test or a
// page to measure).
QList<QGraphicsSimpleTextItem*> chartLabels(QChart* chart);

// Lays those labels out again for the chart's present size and values; the chart does it itself
// whenever its plot, series or axes change.
void layoutChartLabels(QChart* chart);

} // namespace cs::report
