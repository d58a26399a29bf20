#pragma once
// Charts on report pages: a chart is drawn once into a vector picture; the report keeps it as a
// Drawing of plain steps, which every painter (preview, printer, saved file) replays at its own
// resolution.
#include <QPicture>
#include <QSizeF>

#include <QList>
#include <QPointF>

QT_BEGIN_NAMESPACE
class QChart;
class QLineSeries;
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

} // namespace cs::report
