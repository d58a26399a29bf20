/*
 * Builds the sales analysis windows: a shared frame with an optional year edit, refresh, print and
 * exit buttons and a chart view, plus three charts on top of it. Each window registers its SQL
 * datasets through addQuery, opens them in PrepareForm or RunQuery, and redraws by copying rows
 * into chart series and fitting the value axis to the lowest and highest value seen. The year
 * windows bind the year to :CY and draw one point per month. The ageing chart draws seven bars
 * from one summed row. The product window draws the monthly quantities of the product chosen in
 * its grid.
 */
#include "reports/Analyze.h"
#include "reports/Openers.h"
#include "platform/db/Clock.h"
#include "platform/db/Dataset.h"
#include "platform/report/Chart.h"
#include "platform/report/WindowImage.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/KeyFilters.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Opener.h"
#include "platform/ui/ReadOnly.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>
#include <cmath>

namespace cs::reports {

namespace {

// The rows of one year: a stored date that carries a time still counts on 31 December.
#define CS_YEAR(column) \
    " " column " >= printf('%04d-01-01', :CY) AND " column " <= printf('%04d-12-31~', :CY) "
// substr takes two characters starting at character 6, so '2024-03-15' gives '03' and CM = 3.
#define CS_MONTH(column) "CAST(substr(" column ", 6, 2) AS INTEGER)"

// A month axis, January to December.
QValueAxis* monthAxis()
{
    auto* x = new QValueAxis;
    cs::report::setMonthAxis(x);
    return x;
}

// The value axis from zero (or the lowest value below it) to a little above the highest value,
// its figures grouped by thousands as the grids show them.
void fitValueAxis(QCategoryAxis* axis, double low, double high) { cs::report::fitAmountAxis(axis, low, high); }

// Points (x, y) of a month query: CM and one sum; months without rows have no point.
void fillLine(QLineSeries* series, cs::db::Dataset* data, const QString& valueField, double* low, double* high)
{
    // low and high are only widened here, never reset, so when several lines are filled in turn
    // they share one range.
    QList<QPointF> points;
    if (data->isActive()) {
        data->fetchAll();   // at most twelve rows
        for (int i = 0; i < data->fetchedCount(); ++i) {
            const QVariant x = data->valueAt(i, QStringLiteral("CM"));
            const QVariant y = data->valueAt(i, valueField);
            // A month whose SUM is NULL still returns a row; skipping it leaves a gap in the line,
            // just as a month with no rows does, instead of drawing a zero.
            if (x.isNull() || y.isNull())
                continue;
            points << QPointF(x.toDouble(), y.toDouble());
            *low = std::min(*low, y.toDouble());
            *high = std::max(*high, y.toDouble());
        }
    }
    cs::report::setLinePoints(series, points);
}

} // namespace

// ---- the common frame

TAnalyzeForm::TAnalyzeForm(const QString& className, const QString& caption, const QString& printCaption,
                           bool yearEdit, QWidget* parent)
    : cs::masterdata::MasterForm(parent)
{
    setObjectName(className);
    setWindowTitle(caption);

    m_bar = new QHBoxLayout;
    // Edit_Year exists only when yearEdit is true, and yearEmpty() and year() dereference it, so
    // only windows built with the year edit may call them.
    if (yearEdit) {
        Edit_Year = new QLineEdit;
        Edit_Year->setObjectName(QStringLiteral("Edit_Year"));
        Edit_Year->setMaximumWidth(80);
        cs::ui::digitsOnly(Edit_Year, false);
        m_bar->addWidget(new QLabel(QStringLiteral("年度：")));
        m_bar->addWidget(Edit_Year);
    }
    Refresh = cs::masterdata::pushButton(QStringLiteral("Refresh"), QStringLiteral("刷新(&R)"));
    auto* Button1 = cs::masterdata::pushButton(QStringLiteral("Button1"), printCaption);
    auto* Exit_Form = cs::masterdata::pushButton(QStringLiteral("Exit_Form"), QStringLiteral("退出(&X)"));
    connect(Button1, &QPushButton::clicked, this, &TAnalyzeForm::Button1Click);
    connect(Exit_Form, &QPushButton::clicked, this, &TAnalyzeForm::Exit_FormClick);
    setCancelButton(Exit_Form);
    m_bar->addWidget(Refresh);
    m_bar->addStretch();
    m_bar->addWidget(Button1);
    m_bar->addWidget(Exit_Form);

    // The view takes ownership of the chart; subclasses add their series and axes through chart()
    // and place DBChart1 and m_bar in their own layouts.
    auto* chart = new QChart;
    DBChart1 = new QChartView(chart);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    DBChart1->setRenderHint(QPainter::Antialiasing);
    DBChart1->setRubberBand(QChartView::NoRubberBand);
    DBChart1->setMinimumSize(520, 320);
}

QChart* TAnalyzeForm::chart() const { return DBChart1->chart(); }

bool TAnalyzeForm::yearEmpty() const { return Edit_Year->text().isEmpty(); }

int TAnalyzeForm::year() const
{
    bool ok = false;
    // toInt fails on an empty or out-of-range entry such as 99999999999. The DbError thrown here
    // then reaches runAction or runPrepare, which shows it in a critical box.
    const int y = Edit_Year->text().toInt(&ok);
    if (!ok)
        throw cs::db::DbError(QStringLiteral("年度%1太大，不是一个年份。").arg(Edit_Year->text()));
    return y;
}

// Each dataset is parented to the window and recorded in m_queries, so closeEvent closes it along
// with the others.
cs::db::Dataset* TAnalyzeForm::addQuery(const QString& name, const QString& sql)
{
    auto* ds = new cs::db::Dataset(this);
    ds->setObjectName(name);
    ds->setSql(sql);
    m_queries << ds;
    return ds;
}

void TAnalyzeForm::Button1Click() { cs::report::printWindowImage(this); }
void TAnalyzeForm::Exit_FormClick() { close(); }

void TAnalyzeForm::closeEvent(QCloseEvent* e)
{
    // Every recorded query is closed before the base class handles the close.
    for (cs::db::Dataset* q : std::as_const(m_queries))
        q->close();
    cs::masterdata::MasterForm::closeEvent(e);
}

// ---- the year windows

TYearAnalyzeForm::TYearAnalyzeForm(const QString& className, const QString& caption, QWidget* parent)
    : TAnalyzeForm(className, caption, QStringLiteral("打印(&P)"), true, parent)
{
    connect(Refresh, &QPushButton::clicked, this, &TYearAnalyzeForm::RefreshClick);
    m_x = monthAxis();
    m_y = new QCategoryAxis;
    chart()->addAxis(m_x, Qt::AlignBottom);
    chart()->addAxis(m_y, Qt::AlignLeft);
    chart()->legend()->setVisible(true);
    // The axis is fitted to the range 0 to 0 at the start, so the empty chart already has a scale.
    fitValues(0, 0);
}

void TYearAnalyzeForm::PrepareForm()
{
    // The edit is filled with today's year before the first query runs, so the window opens on the
    // current year's figures.
    Edit_Year->setText(QString::number(cs::Clock::today().year()));
    RunQuery();
}

void TYearAnalyzeForm::RefreshClick()
{
    // Empty text is skipped here because year() would throw on it. Digits too long for an int
    // still throw, but they throw inside runAction, which reports them.
    if (yearEmpty())
        return;
    cs::ui::runAction([this] { RunQuery(); });
}

// A series can attach only to axes already on its chart, so it is added to the chart first and
// then bound to the shared month and value axes.
QLineSeries* TYearAnalyzeForm::addLine(const QString& objectName, const QString& name, const QColor& colour)
{
    auto* s = new QLineSeries;
    s->setObjectName(objectName);
    s->setName(name);
    s->setColor(colour);
    s->setPointLabelsVisible(false);
    chart()->addSeries(s);
    s->attachAxis(m_x);
    s->attachAxis(m_y);
    return s;
}

void TYearAnalyzeForm::fitValues(double low, double high) { fitValueAxis(m_y, low, high); }

// ---- the year's four lines

namespace {
struct CompanyLine {
    const char* query;
    const char* legend;
    Qt::GlobalColor colour;
    const char* valueField;
    const char* sql;
};
// With CY = 2024 the bounds are '2024-01-01' and '2024-12-31~'. The dates are compared as text, so
// '2024-12-31 18:00' stays inside because a space sorts before '~', while '2025-01-01' falls
// outside.
const CompanyLine kCompanyLines[4] = {
    // A contract without lines adds nothing: its month's sum is empty, and an empty value draws
    // no point.
    {"Query_Order", "订单形势", Qt::red, "Amount",
     "SELECT " CS_MONTH("c.RecordDate") " AS CM, Sum(l.Num * l.Price) AS Amount "
     "FROM sale_Contract AS c LEFT JOIN sale_ContractList AS l ON l.ContractID = c.ContractID "
     "WHERE" CS_YEAR("c.RecordDate") "GROUP BY CM ORDER BY CM"},
    {"Query_Send", "发货形势", Qt::green, "Amount",
     "SELECT " CS_MONTH("RecordDate") " AS CM, Sum(Num * Price) AS Amount FROM sale_ConsignmentList "
     "WHERE" CS_YEAR("RecordDate") "GROUP BY CM ORDER BY CM"},
    {"Query_Payment", "资金回笼", Qt::yellow, "AmountSum",
     "SELECT " CS_MONTH("RecordDate") " AS CM, Sum(Amount) AS AmountSum FROM sale_Payment "
     "WHERE" CS_YEAR("RecordDate") "GROUP BY CM ORDER BY CM"},
    {"Query_Fee", "销售费用", Qt::blue, "FeeFundSum",
     "SELECT " CS_MONTH("RecordDate") " AS CM, Sum(FeeFund) AS FeeFundSum FROM sale_FeeManager "
     "WHERE" CS_YEAR("RecordDate") "GROUP BY CM ORDER BY CM"},
};
} // namespace

TAnalyze_Company::TAnalyze_Company(QWidget* parent)
    : TYearAnalyzeForm(QStringLiteral("TAnalyze_Company"), QStringLiteral("年度销售综合分析"), parent)
{
    chart()->setTitle(QStringLiteral("企业销售情况综合分析曲线图"));
    chart()->legend()->setAlignment(Qt::AlignTop);
    // Query i and series i both come from kCompanyLines[i], and redraw relies on that shared index
    // to pair each series with its value field.
    for (int i = 0; i < 4; ++i) {
        const CompanyLine& l = kCompanyLines[i];
        m_data[i] = addQuery(QLatin1String(l.query), QString::fromUtf8(l.sql));
        m_series[i] = addLine(QStringLiteral("Series%1").arg(i + 1), QString::fromUtf8(l.legend), l.colour);
    }

    auto* top = new QVBoxLayout(this);
    top->addLayout(m_bar);
    top->addWidget(DBChart1, 1);
    resize(860, 560);
}

void TAnalyze_Company::RunQuery()
{
    // The year is read once, before any query is closed, so an unreadable year throws while all
    // four queries are still untouched.
    const int y = year();
    for (cs::db::Dataset* q : m_data) {
        q->close();
        q->setParam(QStringLiteral("CY"), y);
        q->open();
    }
    redraw();
}

void TAnalyze_Company::redraw()
{
    // low and high start at 0, so the fitted range always includes zero: monthly sums of 1200 and
    // 5300 give 0 to 5300 before fitValueAxis adds its margin.
    double low = 0, high = 0;
    for (int i = 0; i < 4; ++i)
        fillLine(m_series[i], m_data[i], QLatin1String(kCompanyLines[i].valueField), &low, &high);
    fitValues(low, high);
}

// ---- the ageing bars

namespace {
struct AgeBar {
    const char* legend;
    QColor colour;
    const char* field;
};
const AgeBar kAgeBars[7] = {
    {"总欠款", Qt::red, "Arrage"},
    {"其中未逾期", Qt::green, "UnArrage"},
    {"逾期30天", Qt::yellow, "OverDue30Sum"},
    {"逾期60天", Qt::blue, "OverDue60Sum"},
    {"逾期90天", Qt::white, "OverDue90Sum"},
    {"逾期120天", Qt::gray, "OverDue120Sum"},
    {"逾期120天以上", QColor(255, 0, 255), "OverDueUpSum"},   // fuchsia
};
} // namespace

TAnalyze_Arrage::TAnalyze_Arrage(QWidget* parent)
    : TAnalyzeForm(QStringLiteral("TAnalyze_Arrage"), QStringLiteral("应收帐款帐龄分析图"),
                   QStringLiteral("打印(P)"), false, parent)
{
    connect(Refresh, &QPushButton::clicked, this, &TAnalyze_Arrage::RefreshClick);
    // The overdue total is not charted. The ageing columns are those of the last receivables
    // computation; a row entered since counts in the total only.
    m_data = addQuery(QStringLiteral("Query_Arrage"),
        QStringLiteral("SELECT total(Arrearage) AS Arrage, total(OverDueNo) AS UnArrage, "
                       "total(OverDue30) AS OverDue30Sum, total(OverDue60) AS OverDue60Sum, "
                       "total(OverDue90) AS OverDue90Sum, total(OverDue120) AS OverDue120Sum, "
                       "total(OverDueUp) AS OverDueUpSum FROM sale_ReckonCenter WHERE Arrearage > 0"));
    QChart* c = chart();
    c->setTitle(QStringLiteral("应收帐款帐龄分析图"));
    c->legend()->setAlignment(Qt::AlignRight);
    c->legend()->setVisible(true);
    m_bars = new QBarSeries;
    m_bars->setObjectName(QStringLiteral("Series1"));
    for (const AgeBar& b : kAgeBars) {
        auto* set = new QBarSet(QString::fromUtf8(b.legend));
        set->setObjectName(QLatin1String(b.field));
        // Each set holds a single value at index 0, for the one category; redraw replaces that
        // value.
        set->append(0);
        m_bars->append(set);
    }
    c->addSeries(m_bars);
    // Coloured once on the chart, whose theme colours a series as it is added. The outline
    // keeps the white band, its bar and its legend swatch, in sight on the white chart.
    for (int i = 0; i < m_bars->count(); ++i) {
        // barSets() returns the sets in the order they were appended, so index i matches
        // kAgeBars[i].
        QBarSet* set = m_bars->barSets().at(i);
        set->setColor(kAgeBars[i].colour);
        set->setBorderColor(Qt::black);
        set->setLabelColor(Qt::black);
    }
    auto* x = new QBarCategoryAxis;
    // A single blank category puts all seven bars side by side in one group.
    x->append(QStringLiteral(" "));
    m_y = new QCategoryAxis;
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(m_y, Qt::AlignLeft);
    m_bars->attachAxis(x);
    m_bars->attachAxis(m_y);
    fitValueAxis(m_y, 0, 0);
    // Each band's figure above its bar, as the grids show it; short neighbouring bars keep their
    // figures apart.
    cs::report::showBarFigures(m_bars);

    auto* top = new QVBoxLayout(this);
    top->addLayout(m_bar);
    top->addWidget(DBChart1, 1);
    resize(820, 520);
}

void TAnalyze_Arrage::PrepareForm()
{
    // Closing before opening makes every call rerun the query, so a refresh reads the current
    // totals.
    m_data->close();
    m_data->open();
    redraw();
}

void TAnalyze_Arrage::redraw()
{
    double low = 0, high = 0;
    const QList<QBarSet*> sets = m_bars->barSets();
    for (int i = 0; i < sets.size(); ++i) {
        // Shown to the cent, as the amounts are kept.
        const double v = std::round(m_data->value(QLatin1String(kAgeBars[i].field)).toDouble() * 100) / 100;
        sets[i]->replace(0, v);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    fitValueAxis(m_y, low, high);
}

// Refresh reuses PrepareForm inside runAction, so a failing query ends in a critical box instead
// of escaping the slot.
void TAnalyze_Arrage::RefreshClick() { cs::ui::runAction([this] { PrepareForm(); }); }

// ---- the product line

TAnalyze_ProductLine::TAnalyze_ProductLine(QWidget* parent)
    : TYearAnalyzeForm(QStringLiteral("TAnalyze_ProductLine"), QStringLiteral("产品销售走势图"), parent)
{
    m_products = cs::ui::readOnlyQuery(this, "Query_Product",
        "SELECT OneID, Name, Sum(Num) AS NumSum, Sum(Num * Price) AS Amount "
        "FROM sale_ConsignmentList WHERE" CS_YEAR("RecordDate") "GROUP BY OneID, Name ORDER BY OneID, Name",
        {{"Name", "产品名", false}, {"NumSum", "发货数量", true}, {"Amount", "发货总金额", true}});
    // The product list is built by readOnlyQuery rather than addQuery, so it is added to m_queries
    // here to be closed with the window.
    m_queries << m_products;
    // The line follows the level-1 code: every name shipped under the code counts.
    m_lineData = addQuery(QStringLiteral("Query_ProductLine"),
        QStringLiteral("SELECT " CS_MONTH("RecordDate") " AS CM, Sum(Num) AS NumSum FROM sale_ConsignmentList "
                       "WHERE OneID = :OneID AND" CS_YEAR("RecordDate") "GROUP BY CM ORDER BY CM"));

    DBGrid1 = cs::masterdata::browseGrid(QStringLiteral("DBGrid1"), m_products);
    setEscapeLeavesGrid(DBGrid1);
    connect(DBGrid1, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { DBGrid1CellClick(index.row()); });

    chart()->setTitle(QStringLiteral("产品销售走势图"));
    m_line = addLine(QStringLiteral("Series1"), QStringLiteral("产品销售走势"), Qt::red);

    auto* body = new QHBoxLayout;
    body->addWidget(DBGrid1, 2);
    body->addWidget(DBChart1, 3);
    auto* top = new QVBoxLayout(this);
    top->addLayout(m_bar);
    top->addLayout(body, 1);
    resize(980, 540);
}

void TAnalyze_ProductLine::RunQuery()
{
    const int y = year();
    m_products->close();
    m_products->setParam(QStringLiteral("CY"), y);
    m_products->open();
    // The line query is closed even when the year has no shipments, so an empty list draws an
    // empty line instead of the previous product's.
    m_lineData->close();
    if (!m_products->isEmpty())
        openLine(m_products->valueAt(0, QStringLiteral("OneID")), y);
    redraw();
}

void TAnalyze_ProductLine::openLine(const QVariant& oneId, int year)
{
    m_lineData->setParam(QStringLiteral("OneID"), oneId);
    m_lineData->setParam(QStringLiteral("CY"), year);
    m_lineData->open();
}

void TAnalyze_ProductLine::DBGrid1CellClick(int row)
{
    // An emptied year edit draws nothing, as refresh does nothing then.
    if (!m_products->isActive() || m_products->isEmpty() || row < 0 || yearEmpty())
        return;
    cs::ui::runAction([&] {
        // The year now typed, even when the list still shows another one.
        const int y = year();
        m_lineData->close();
        // row indexes the list as fetched; the line is keyed by the OneID of that row.
        openLine(m_products->valueAt(row, QStringLiteral("OneID")), y);
        redraw();
    });
}

void TAnalyze_ProductLine::redraw()
{
    double low = 0, high = 0;
    // The product line plots shipped quantities (NumSum), not amounts.
    fillLine(m_line, m_lineData, QStringLiteral("NumSum"), &low, &high);
    fitValues(low, high);
}

#undef CS_YEAR
#undef CS_MONTH

// ---- openers

void OpenAnalyze_Company(QWidget* owner) { cs::ui::openModal(Analyze_Company, owner); }
void OpenAnalyze_ProductLine(QWidget* owner) { cs::ui::openModal(Analyze_ProductLine, owner); }

void OpenAnalyze_Arrage(QWidget* owner)
{
    // One ageing chart: an open one comes to the front instead of another beside it.
    if (Analyze_Arrage) {
        Analyze_Arrage->showModeless();
        return;
    }
    Analyze_Arrage = new TAnalyze_Arrage(owner);
    // A failed PrepareForm deletes the window, which clears the pointer, so nothing is shown.
    if (cs::ui::prepareOrDiscard(Analyze_Arrage))
        Analyze_Arrage->showModeless();
}

} // namespace cs::reports
