#include "support/ChartTexts.h"
#include "support/TestSupport.h"
#include "platform/report/Chart.h"
#include "platform/report/Drawing.h"
#include "platform/report/Render.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QLegend>
#include <QLineSeries>
#include <QValueAxis>

using namespace cs::report;

namespace {

// The texts of a drawing that a page would cut: each run measured as paintDrawing draws it (the
// print faces of its family, unhinted, at its size), against the clip it was recorded under.
QStringList cutTexts(const Drawing& d)
{
    QStringList cut;
    for (const cs::test::TextBox& t : cs::test::drawingTexts(d))
        // A quarter of a unit for rounding; the clip is the room the chart gave the text.
        if (!t.clip.isEmpty() && !t.clip.adjusted(-0.25, -0.25, 0.25, 0.25).contains(t.rect))
            cut << QStringLiteral("%1 [%2,%3 %4x%5 in %6,%7 %8x%9]")
                       .arg(t.text)
                       .arg(t.rect.left(), 0, 'f', 2)
                       .arg(t.rect.top(), 0, 'f', 2)
                       .arg(t.rect.width(), 0, 'f', 2)
                       .arg(t.rect.height(), 0, 'f', 2)
                       .arg(t.clip.left(), 0, 'f', 2)
                       .arg(t.clip.top(), 0, 'f', 2)
                       .arg(t.clip.width(), 0, 'f', 2)
                       .arg(t.clip.height(), 0, 'f', 2);
    return cut;
}

QStringList textsOf(const Drawing& d)
{
    QStringList out;
    for (const DrawStep& s : d.steps)
        if (s.kind == DrawStep::Text)
            out << s.text;
    return out;
}

} // namespace

// A bar chart of a month's amounts, as a report page carries it: every label, the value axis's
// top one ("20000") and the bars' values included, is drawn whole on paper.
TEST(ChartPicture, TextsAreWholeOnThePage)
{
    // The program's own font, which the chart's texts take; the page draws them in its print
    // faces.
    const QFont appFont = QApplication::font();
    QFont programFont(QStringLiteral("Noto Sans CJK SC"));
    programFont.setPointSize(10);
    QApplication::setFont(programFont);
    QChart chart;
    chart.setTitle(QStringLiteral("月销售综合图示"));
    chart.legend()->hide();
    auto* series = new QBarSeries;
    const double values[] = {18800, 12345.5, 6454.5, 3000, 3454.5, 1200, 800, 700, 500, 254.5};
    for (double v : values) {
        auto* set = new QBarSet(QStringLiteral("金额"));
        set->append(v);
        series->append(set);
    }
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart.addSeries(series);
    auto* axis = new QValueAxis;
    axis->setRange(0, 18800 * 1.15);
    axis->applyNiceNumbers();
    axis->setLabelFormat(QStringLiteral("%.0f"));
    chart.addAxis(axis, Qt::AlignLeft);
    series->attachAxis(axis);
    const QFont ownFont = axis->labelsFont();

    for (const QSizeF size : {QSizeF(137, 100), QSizeF(100, 70), QSizeF(185, 72)}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2 mm").arg(size.width()).arg(size.height()).toStdString());
        const Drawing d = drawingFromPicture(chartPicture(&chart, size));
        ASSERT_FALSE(d.isNull());
        const QStringList texts = textsOf(d);
        ASSERT_TRUE(texts.contains(QString::number(axis->max(), 'f', 0))) << texts.join(' ').toStdString();
        const QStringList cut = cutTexts(d);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(" | ").toStdString();
    }
    // The caller's chart keeps its own fonts.
    EXPECT_EQ(axis->labelsFont(), ownFont);
    QApplication::setFont(appFont);
}

// A line of one point (one month of business) draws its point as a mark a clerk finds on white
// paper: a disc of the line's colour, kPointMarkSize across, with a dark rim, even for yellow.
// A line of two points is a line, without marks.
TEST(ChartPicture, TheOnlyPointOfALineIsAMarkWithADarkRim)
{
    QChart chart;
    // Discs of the colour outlined dark in the plot (the legend's swatch is not one).
    auto marks = [&chart](const Drawing& d, QColor fill) {
        QList<QRectF> out;
        for (const DrawStep& s : d.steps) {
            if (s.kind != DrawStep::Path || s.brushStyle != Qt::SolidPattern || QColor(s.brushColor) != fill)
                continue;
            if (s.penStyle == Qt::NoPen || QColor(s.penColor).lightness() > 80)
                continue;
            const double rim = s.penWidth / 2;   // the outline's outer half
            const QRectF r = s.transform.mapRect(s.path.boundingRect().adjusted(-rim, -rim, rim, rim));
            if (chart.plotArea().contains(r.center()))
                out << r;
        }
        return out;
    };
    auto* x = new QValueAxis;
    setMonthAxis(x);
    auto* y = new QValueAxis;
    y->setRange(0, 1000);
    chart.addAxis(x, Qt::AlignBottom);
    chart.addAxis(y, Qt::AlignLeft);
    auto* receipts = new QLineSeries;
    chart.addSeries(receipts);
    receipts->setColor(Qt::yellow);
    receipts->attachAxis(x);
    receipts->attachAxis(y);
    setLinePoints(receipts, {{6, 500}});
    const QSizeF size(185, 72);
    chart.resize(size.width() * 96 / 25.4, size.height() * 96 / 25.4);   // as the page draws it
    chart.layout()->activate();
    QList<QRectF> found = marks(drawingFromPicture(chartPicture(&chart, size)), Qt::yellow);
    ASSERT_EQ(found.size(), 1);
    EXPECT_NEAR(found[0].width(), kPointMarkSize, 0.5);
    EXPECT_NEAR(found[0].height(), kPointMarkSize, 0.5);
    // The mark follows the axes: a new range moves it where the point now is.
    y->setRange(0, 2000);
    const QPointF at = chart.mapToPosition(receipts->at(0), receipts);
    found = marks(drawingFromPicture(chartPicture(&chart, size)), Qt::yellow);
    ASSERT_EQ(found.size(), 1);
    EXPECT_NEAR(found[0].center().x(), at.x(), 1.5);
    EXPECT_NEAR(found[0].center().y(), at.y(), 1.5);
    // Two months make a line: no mark.
    setLinePoints(receipts, {{6, 500}, {7, 800}});
    EXPECT_TRUE(marks(drawingFromPicture(chartPicture(&chart, size)), Qt::yellow).isEmpty());
}

// The months of a year lie inside the plot: a line's only point in December (or January) shows
// its whole mark, not half of it at the plot's edge.
TEST(ChartPicture, MonthAxisKeepsJanuaryAndDecemberInsideThePlot)
{
    QGraphicsScene scene;
    auto* chart = new QChart;   // the scene's
    scene.addItem(chart);
    auto* x = new QValueAxis;
    setMonthAxis(x);
    auto* y = new QValueAxis;
    y->setRange(0, 1200);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    auto* december = new QLineSeries;
    chart->addSeries(december);
    december->attachAxis(x);
    december->attachAxis(y);
    setLinePoints(december, {{12, 900}});
    auto* january = new QLineSeries;
    chart->addSeries(january);
    january->attachAxis(x);
    january->attachAxis(y);
    setLinePoints(january, {{1, 300}});

    chart->resize(700, 272);
    chart->layout()->activate();
    const QRectF plot = chart->plotArea();
    ASSERT_TRUE(plot.isValid());
    for (QLineSeries* s : {december, january}) {
        ASSERT_TRUE(s->pointsVisible());
        const QPointF at = chart->mapToPosition(s->at(0), s);
        const double r = cs::report::kPointMarkSize / 2;
        const QRectF mark(at.x() - r, at.y() - r, 2 * r, 2 * r);
        EXPECT_TRUE(plot.contains(mark)) << s->at(0).x() << ": mark " << mark.left() << ".." << mark.right()
                                         << " in plot " << plot.left() << ".." << plot.right();
    }
    // Every month still has its tick and label, January to December.
    EXPECT_EQ(x->tickType(), QValueAxis::TicksDynamic);
    EXPECT_EQ(x->tickAnchor(), 1);
    EXPECT_EQ(x->tickInterval(), 1);
    EXPECT_LE(x->min(), 1 - 0.5);
    EXPECT_GE(x->max(), 12 + 0.5);
}

// A value axis of amounts labels every step as the grids show figures, grouped by thousands,
// from zero or the lowest value below it; steps smaller than one show their cents.
TEST(ChartPicture, AmountAxisLabelsEveryStepGroupedByThousands)
{
    const struct {
        double low, high;
        QStringList labels;
    } cases[] = {
        {0, 415407213.62, {"0", "100,000,000", "200,000,000", "300,000,000", "400,000,000", "500,000,000"}},
        {-1500, 2500, {"-2,000", "-1,000", "0", "1,000", "2,000", "3,000"}},
        // Nothing to draw: a small axis whose steps show their cents.
        {0, 0, {"0.00", "0.50", "1.00", "1.50"}},
    };
    for (const auto& c : cases) {
        QCategoryAxis axis;
        fitAmountAxis(&axis, c.low, c.high);
        EXPECT_EQ(axis.categoriesLabels(), c.labels) << c.low << " " << c.high << ": "
                                                     << axis.categoriesLabels().join(" | ").toStdString();
        EXPECT_EQ(axis.labelsPosition(), QCategoryAxis::AxisLabelsPositionOnValue);
        EXPECT_LE(axis.min(), std::min(0.0, c.low));
        EXPECT_GE(axis.max(), c.high);
    }
}
