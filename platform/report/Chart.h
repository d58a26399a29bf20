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
QT_END_NAMESPACE

namespace cs::report {

// Draws the chart at the size it will have on the page (millimetres). The chart is not taken
// over: the caller keeps and frees it.
QPicture chartPicture(QChart* chart, const QSizeF& sizeMm);

// Gives a line its points. A line of one point (a year with one month of business) has nothing
// to draw between points, so its point shows as a marker.
void setLinePoints(QLineSeries* series, const QList<QPointF>& points);

} // namespace cs::report
