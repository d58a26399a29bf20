#include "platform/report/Chart.h"

#include <QChart>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>

namespace cs::report {

QPicture chartPicture(QChart* chart, const QSizeF& sizeMm)
{
    QPicture picture;
    if (!chart || sizeMm.width() <= 0 || sizeMm.height() <= 0)
        return picture;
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

void setLinePoints(QLineSeries* series, const QList<QPointF>& points)
{
    series->replace(points);
    series->setPointsVisible(points.size() == 1);
}

} // namespace cs::report
