/*
 * Builds the yearly and the monthly overall sales analysis reports from work tables.
 * FillYearAnalysis and FillMonthAnalysis each clear their tables and refill them inside one
 * private transaction. TRep_Year and TRep_Month read those tables when their BuildReport runs, so
 * a fill must come first. Both reports sum Temp_RepMonth through openQuery1 and print the same
 * receivables ageing block. Month periods are half-open text ranges on RecordDate, and rateText
 * turns two values into a percentage or into nothing.
 */
#include "reports/YearMonthAnalysis.h"
#include "reports/PeriodEdits.h"

#include "platform/db/Database.h"
#include "platform/format/NumberFormat.h"
#include "platform/report/Chart.h"
#include "platform/report/Expression.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QDate>
#include <QLegend>
#include <QLineSeries>
#include <QValueAxis>

namespace cs::reports {
namespace {

using cs::report::DataSet;
using cs::report::Report;

const QString kAmount = QString::fromLatin1(cs::fmt::kAmountFormat);

// Months are selected by their year and month number: every stored date that begins with
// "yyyy-mm", a day that carries a time included. As text that is from "yyyy-mm" (firstMonth) up
// to, not including, the next month number of the same year (afterMonth; "yyyy-13" after
// December), so the bounds need no calendar and 9999 has its December.
QString firstMonth(int y, int m) { return QString::asprintf("%04d-%02d", y, m); }
// For example, for year Y, months(Y, 3, 5) gives :b "Y-03" and :e "Y-06", so any date in months 3
// to 5 matches, with or without a time. afterMonth(Y, 12) gives "Y-13", which sorts after every
// December date and before "(Y+1)-01".
QString afterMonth(int y, int m) { return QString::asprintf("%04d-%02d", y, m + 1); }
// The months from..to of year y as the parameters :b and :e.
cs::db::Params months(int y, int from, int to) { return {{"b", firstMonth(y, from)}, {"e", afterMonth(y, to)}}; }

// The ageing of every receivable row, opening balances included; an empty column counts as 0,
// since the report's shares divide by these sums.
const char* kAgeingRows =
    "INSERT INTO Temp_RepMonth (Arrearage, OverDue, OverDueNo, OverDue30, OverDue60, OverDue90,"
    " OverDue120, OverDueUp)"
    " SELECT ifnull(Arrearage, 0), ifnull(OverDue, 0), ifnull(OverDueNo, 0), ifnull(OverDue30, 0),"
    " ifnull(OverDue60, 0), ifnull(OverDue90, 0), ifnull(OverDue120, 0), ifnull(OverDueUp, 0)"
    " FROM sale_ReckonCenter";

// The shipped amount per month of one year into a work table (cm and one amount column).
void fillShippedPerMonth(const QString& table, const QString& column, int year)
{
    // cm is the month number cut from 'YYYY-MM-DD'. A row exists only for a month that has
    // shipments, so a month without any gets no row rather than a 0.
    cs::db::execute(QStringLiteral("INSERT INTO %1 (cm, %2)"
                                   " SELECT CAST(substr(RecordDate, 6, 2) AS INTEGER), total(Num * Price)"
                                   " FROM sale_ConsignmentList"
                                   " WHERE RecordDate >= :b AND RecordDate < :e"
                                   " GROUP BY substr(RecordDate, 6, 2) ORDER BY 1")
                        .arg(table, column),
                    months(year, 1, 12));
}

// One row of sums over Temp_RepMonth under the report's names; a sum over no values is empty.
DataSet openQuery1()
{
    return DataSet::fromSql(QStringLiteral(
        "SELECT sum(Num) AS 销售数量, sum(Amount) AS 销售金额, sum(Payment) AS 到帐金额, sum(Arrearage) AS 欠款,"
        " sum(OverDue) AS 逾期, sum(OverDueNo) AS 未逾期, sum(OverDue30) AS 逾期30天, sum(OverDue60) AS 逾期60天,"
        " sum(OverDue90) AS 逾期90天, sum(OverDue120) AS 逾期120天, sum(OverDueUp) AS 超过120天"
        " FROM Temp_RepMonth"));
}

QVariant q1(const DataSet& q, const char* field)
{
    // An empty dataset gives a null value, which prints blank and which rateText treats as no
    // number.
    return q.isEmpty() ? QVariant() : q.value(0, QString::fromUtf8(field));
}

QString amountText(const QVariant& v) { return cs::report::formatValue(v, kAmount); }

// The receivables block of both reports: caption, amount and share of the receivables.
struct AgeingLine {
    const char* caption;
    const char* field;
    const char* name;     // the amount's label
};
const AgeingLine kAgeing[] = {
    {"应收帐款：", "欠款", "Ag_Arrearage"},
    {"其中未逾期：", "未逾期", "Ag_OverDueNo"},
    {"逾期：", "逾期", "Ag_OverDue"},
    {"逾期30天：", "逾期30天", "Ag_OverDue30"},
    {"逾期过120天：", "超过120天", "Ag_OverDueUp"},
};

// Lays the block out in a band from (x, y), each line lineH high; returns the height used.
double addAgeingBlock(cs::report::Band& band, double x, double y, double lineH, const DataSet& q)
{
    // The receivables total is the denominator for every share in the block.
    const QVariant total = q1(q, "欠款");
    double top = y;
    for (const AgeingLine& l : kAgeing) {
        band.label(QString::fromUtf8(l.caption), {x, top, 28, lineH});
        band.label(amountText(q1(q, l.field)), {x + 28, top, 32, lineH}).name(QString::fromLatin1(l.name)).right();
        // The first line is the receivables total itself, so it has no share.
        if (&l != &kAgeing[0]) {
            const QString share = rateText(q1(q, l.field), total);
            // A zero or empty total gives an empty share, and the label then stays blank instead
            // of showing "占".
            band.label(share.isEmpty() ? QString() : QStringLiteral("占") + share, {x + 62, top, 20, lineH})
                .name(QString::fromLatin1(l.name) + "Rate");
        }
        top += lineH;
    }
    // With five lines this is 5 × lineH; for example lineH 6 uses 30.
    return top - y;
}

QSizeF sizeOf(const QRectF& r) { return r.size(); }

} // namespace

bool yearMonthValid(const QString& yearText, const QString* monthText, int* y, int* m)
{
    // The two years before must be years too.
    const std::optional<QDate> month = monthFromText(yearText, monthText ? *monthText : QStringLiteral("1"), 3);
    if (!month)
        return false;
    *y = month->year();
    // The month is written only when the caller asked for it and gave a month text.
    if (m && monthText)
        *m = month->month();
    return true;
}

QString rateText(const QVariant& num, const QVariant& den)
{
    double n = 0, d = 0;
    // An operand that is not a number, or a zero denominator, gives empty text. For example 45
    // over 60 is 75, formatted with "##" and followed by "%".
    if (!cs::report::toNumber(num, &n) || !cs::report::toNumber(den, &d) || d == 0)
        return {};
    return cs::fmt::formatFloat(QStringLiteral("##"), n / d * 100) + QLatin1Char('%');
}

void FillYearAnalysis(int y)
{
    // All five tables are cleared and refilled in this one transaction, and the result counts only
    // once commit runs.
    cs::db::Transaction t(cs::db::TxScope::Private);
    for (const char* table : {"Temp_RepYear1", "Temp_RepYear2", "Temp_RepYear3", "Temp_RepYear4", "Temp_RepMonth"})
        cs::db::execute(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)));
    fillShippedPerMonth("Temp_RepYear1", "YearNow", y);
    fillShippedPerMonth("Temp_RepYear2", "YearLast", y - 1);
    fillShippedPerMonth("Temp_RepYear3", "YearPri", y - 2);
    // Receipts are taken only for the requested year, not for the two years before.
    cs::db::execute("INSERT INTO Temp_RepYear4 (cm, YearPayment)"
                    " SELECT CAST(substr(RecordDate, 6, 2) AS INTEGER), total(Amount) FROM sale_Payment"
                    " WHERE RecordDate >= :b AND RecordDate < :e"
                    " GROUP BY substr(RecordDate, 6, 2) ORDER BY 1",
                    months(y, 1, 12));
    // The ageing rows go into Temp_RepMonth, which was emptied above, so the year report's
    // receivables sums see only them.
    cs::db::execute(QString::fromLatin1(kAgeingRows));
    t.commit();
}

void FillMonthAnalysis(int y, int m)
{
    // The same single-month range bounds both the shipment and the payment inserts.
    const cs::db::Params month = months(y, m, m);
    cs::db::Transaction t(cs::db::TxScope::Private);
    // Temp_RepMonth ends up with one shipment row, one payment row and the ageing rows, each
    // filling its own columns. openQuery1's sums ignore the empty columns, so the three kinds of
    // row add up without mixing.
    cs::db::execute("DELETE FROM Temp_RepMonth");
    // Always one row each, 0 for a month without shipments or receipts.
    cs::db::execute("INSERT INTO Temp_RepMonth (Num, Amount)"
                    " SELECT total(Num), total(Num * Price) FROM sale_ConsignmentList"
                    " WHERE RecordDate >= :b AND RecordDate < :e",
                    month);
    cs::db::execute("INSERT INTO Temp_RepMonth (Payment)"
                    " SELECT total(Amount) FROM sale_Payment WHERE RecordDate >= :b AND RecordDate < :e",
                    month);
    cs::db::execute(QString::fromLatin1(kAgeingRows));
    t.commit();
}

QString companyName()
{
    // The first company row by rowid; with no row the name is empty.
    const QVariant v = cs::db::scalar("SELECT Name FROM sale_Company ORDER BY rowid LIMIT 1");
    return v.isNull() ? QString() : v.toString();
}

// ---- TRep_Year --------------------------------------------------------------------------------

TRep_Year::TRep_Year() = default;
TRep_Year::~TRep_Year() = default;

void TRep_Year::SetParams(const QString& company, const QString& yearText)
{
    m_company = company;
    m_year = yearText;
}

void TRep_Year::BuildReport()
{
    struct Series {
        const char* query;
        const char* field;
        const char* name;
        QColor color;
    };
    const Series series[] = {
        {"Temp_RepYear1", "YearNow", "本年销售形势", QColor(0xff, 0, 0)},
        {"Temp_RepYear2", "YearLast", "去年销售形势", QColor(0, 0, 0xff)},
        {"Temp_RepYear3", "YearPri", "前年销售形势", QColor(0, 0x80, 0)},
        {"Temp_RepYear4", "YearPayment", "本年资金回笼", QColor(0, 0, 0)},
    };
    // Each build creates a new chart; the unique_ptr frees the previous one.
    m_chart = std::make_unique<QChart>();
    m_chart->setTitle(QStringLiteral("年度销售形势分析"));
    auto* axisX = new QValueAxis;
    cs::report::setMonthAxis(axisX);
    auto* axisY = new QCategoryAxis;
    m_chart->addAxis(axisX, Qt::AlignBottom);
    m_chart->addAxis(axisY, Qt::AlignLeft);
    // top collects the highest value of all four lines, and the amount axis is then fitted to it
    // from 0.
    double top = 0;
    for (const Series& s : series) {
        // Query_Now, Query_Last, Query_Pri, Query_Payment
        const DataSet rows = DataSet::fromSql(
            QStringLiteral("SELECT cm, %1 FROM %2 ORDER BY cm").arg(QString::fromLatin1(s.field), QString::fromLatin1(s.query)));
        auto* line = new QLineSeries;
        line->setName(QString::fromUtf8(s.name));
        line->setPointLabelsVisible(false);
        QList<QPointF> points;
        // Months without rows have no point, so a line only joins the months that have data.
        for (int r = 0; r < rows.rowCount(); ++r) {
            const double v = rows.row(r).at(1).toDouble();
            points << QPointF(rows.row(r).at(0).toDouble(), v);
            top = std::max(top, v);
        }
        m_chart->addSeries(line);
        line->setColor(s.color);   // after adding: the chart's theme would replace a black pen
        line->attachAxis(axisX);
        line->attachAxis(axisY);
        cs::report::setLinePoints(line, points);
    }
    cs::report::fitAmountAxis(axisY, 0, top, 0.1);

    // Rows come from this year's months only: a month with sales in an earlier year but none this
    // year is left out. For example YearNow 120 and YearLast 100 give zf 20. A zero divisor, or a
    // month missing from a joined table, leaves zf or hl NULL.
    m_rep.setData(DataSet::fromSql(
        "SELECT a.cm AS cm, a.YearNow AS YearNow, b.YearLast AS YearLast, c.YearPri AS YearPri,"
        " d.YearPayment AS YearPayment,"
        " CASE WHEN b.YearLast <> 0 THEN (a.YearNow - b.YearLast) / b.YearLast * 100 END AS zf,"
        " CASE WHEN a.YearNow <> 0 THEN d.YearPayment / a.YearNow * 100 END AS hl"
        " FROM Temp_RepYear1 AS a"
        " LEFT JOIN Temp_RepYear2 AS b ON b.cm = a.cm"
        " LEFT JOIN Temp_RepYear3 AS c ON c.cm = a.cm"
        " LEFT JOIN Temp_RepYear4 AS d ON d.cm = a.cm"
        " ORDER BY a.cm"));
    // m_query1 must be opened before layout, which reads it for the receivables block.
    m_query1 = openQuery1();
    layout();
}

void TRep_Year::layout()
{
    using namespace cs::report;
    Report& r = m_rep;
    r.setTitle(QStringLiteral("年度销售综合分析表"));
    r.setPaper(Paper::A4, Orientation::Landscape);
    r.setPrintIfEmpty(true);

    Band& t = r.title();
    t.setHeight(100);
    t.label(m_year, {0, 0, 20, 10}).name("LB_Year").size(16).bold().underline().right();
    t.label(QStringLiteral("年度 综合报表"), {21, 0, 60, 10}).size(16).bold();
    t.label(QStringLiteral("公司名称：") + m_company, {0, 11, 180, 7}).name("Lb_Title");
    const QRectF chartRect(0, 19, 185, 72);
    // The chart is drawn into a picture of the rectangle's size.
    t.picture(chartPicture(m_chart.get(), sizeOf(chartRect)), chartRect);
    t.sysData(SysData::DateTime, {0, 92, 120, 6}).prefix(QStringLiteral("打印时间：")).italic();

    // The receivables block stands at the upper right of every page; a page header keeps the
    // column headings of later pages below it.
    r.setFirstPageHeader(false);
    r.pageHeader().setHeight(48);
    Band& p = r.page();
    // The block sits 190 units right of the left margin, clear of the title band's chart, which is
    // 185 wide.
    const double bx = r.margins().left() + 190, by = r.margins().top() + 12;
    p.label(QStringLiteral("本年应收帐款分析："), {bx, by, 60, 6}).bold().underline();
    addAgeingBlock(p, bx, by + 7, 6, m_query1);

    struct Col {
        const char* heading;
        const char* expr;
        double x, w;
    };
    // An empty rate compares as empty, so its line prints neither number nor "%".
    const Col cols[] = {
        {"月份", "cm", 0, 20},
        {"本年销售金额", "YearNow", 20, 45},
        {"去年销售金额", "YearLast", 65, 45},
        {"涨幅", "IF(zf = zf, FORMAT('##', zf) + '%', '')", 110, 25},
        {"前年销售金额", "YearPri", 135, 45},
        {"本年资金回笼", "YearPayment", 180, 45},
        {"资金回笼率", "IF(hl = hl, FORMAT('##', hl) + '%', '')", 225, 30},
    };
    Band& h = r.columnHeader();
    h.setHeight(8).setFrame(FrameTop | FrameBottom);
    Band& d = r.detail();
    d.setHeight(6);
    Band& s = r.summary();
    s.setHeight(8).setFrame(FrameTop);
    s.label(QStringLiteral("全年合计："), {0, 1, 30, 6}).bold();
    for (const Col& c : cols) {
        h.label(QString::fromUtf8(c.heading), {c.x, 1, c.w, 6}).right();
        const QString e = QString::fromLatin1(c.expr);
        // There are three kinds of column. Rate expressions are printed as evaluated, the month
        // number as a plain field, and amounts with the amount mask and a yearly SUM in the
        // summary.
        if (e.startsWith("IF"))
            d.expr(e, {c.x, 0, c.w, 6}).right();
        else if (e == "cm")
            d.field(e, {c.x, 0, c.w, 6}).right();
        else {
            d.field(e, {c.x, 0, c.w, 6}).mask(kAmount).right().shrinkToFit();
            s.expr(QStringLiteral("SUM(%1)").arg(e), {c.x, 1, c.w, 6}).mask(kAmount).right().shrinkToFit();
        }
    }
    // The year's growth as a plain number; the collection rate under "##".
    s.expr("IF(SUM(YearLast) <> 0, (SUM(YearNow) - SUM(YearLast)) / SUM(YearLast) * 100 + '%', '')",
           {110, 1, 25, 6}).right().shrinkToFit().name("SumZf");
    s.expr("IF(SUM(YearNow) <> 0, FORMAT('##', SUM(YearPayment) / SUM(YearNow) * 100) + '%', '')",
           {225, 1, 30, 6}).right().name("SumHl");
}

// ---- TRep_Month -------------------------------------------------------------------------------

TRep_Month::TRep_Month() = default;
TRep_Month::~TRep_Month() = default;

void TRep_Month::SetParams(const QString& company, const QString& yearText, const QString& monthText)
{
    m_company = company;
    m_year = yearText;
    m_month = monthText;
}

// Reads back a named label's caption after layout; an unknown name gives empty text.
QString TRep_Month::labelText(const QString& name)
{
    const cs::report::Element* e = m_rep.find(name);
    return e ? e->caption() : QString();
}

void TRep_Month::BuildReport()
{
    // The month chart is built inside layout, so BuildReport only needs the sums first.
    m_query1 = openQuery1();
    layout();
}

void TRep_Month::layout()
{
    using namespace cs::report;
    int y = 0, m = 0;
    // The month, and the two years before it, are checked again here because y - 1 is used below.
    // A bad value stops the build with a ReportError.
    if (!yearMonthValid(m_year, &m_month, &y, &m))
        throw cs::report::ReportError(QStringLiteral("请输入正确的年或者月"));

    // T, the month's sales amount, is the denominator for the best sellers' shares and for this
    // month's collection rate.
    const QVariant T = q1(m_query1, "销售金额");

    // The ten best sellers of the month, largest first; on a tie the first by name.
    const DataSet best = DataSet::fromSql(
        "SELECT Name, total(Num * Price) AS Amount FROM sale_ConsignmentList"
        " WHERE RecordDate >= :b AND RecordDate < :e GROUP BY Name ORDER BY Amount DESC, Name LIMIT 10",
        months(y, m, m));

    auto sums = [](const cs::db::Params& period) {
        return DataSet::fromSql("SELECT sum(Num), sum(Num * Price) FROM sale_ConsignmentList"
                                " WHERE RecordDate >= :b AND RecordDate < :e",
                                period);
    };
    // Year to date is months 1 to m; the two lastYear sets are the same ranges one year back.
    const DataSet ytd = sums(months(y, 1, m));
    const DataSet lastMonth = sums(months(y - 1, m, m));
    const DataSet lastYtd = sums(months(y - 1, 1, m));
    const QVariant lastPay = cs::db::scalar("SELECT sum(Amount) FROM sale_Payment WHERE RecordDate >= :b AND RecordDate < :e",
                                            months(y - 1, m, m));
    // Unlike amountText, a null value shows the fallback "0.00" instead of a blank.
    auto preset = [](const QVariant& v, const QString& fallback) {
        return v.isNull() ? fallback : amountText(v);
    };

    Report& r = m_rep;
    r.setTitle(QStringLiteral("本月销售综合分析表"));
    r.setPaper(Paper::A4, Orientation::Landscape);
    Band& t = r.title();
    t.setHeight(188);
    const double lh = 6;
    t.label(m_year, {0, 0, 18, 10}).name("Lb_cy").size(16).bold().underline().right();
    t.label(QStringLiteral("年"), {18, 0, 8, 10}).size(16).bold();
    t.label(m_month, {26, 0, 10, 10}).name("Lb_cm").size(16).bold().underline().center();
    t.label(QStringLiteral("月 综合报表"), {36, 0, 50, 10}).size(16).bold();
    t.label(QStringLiteral("公司名称：") + m_company, {0, 11, 130, 7}).name("Lb_Name").bold();
    t.sysData(SysData::DateTime, {140, 11, 130, 7}).prefix(QStringLiteral("打印时间：")).italic();

    // Left column: this month, last year, the best sellers.
    double yy = 22;
    auto line2 = [&](double x, const QString& cap1, const QString& v1, const char* n1, const QString& cap2,
                     const QString& v2, const char* n2) {
        t.label(cap1, {x + 4, yy, 24, lh});
        t.label(v1, {x + 28, yy, 34, lh}).name(QString::fromLatin1(n1)).right();
        t.label(cap2, {x + 66, yy, 18, lh});
        t.label(v2, {x + 84, yy, 40, lh}).name(QString::fromLatin1(n2)).right();
        yy += lh;
    };
    t.label(QStringLiteral("一、本月产品销售："), {0, yy, 130, lh}).bold();
    yy += lh;
    line2(0, QStringLiteral("本月数量："), amountText(q1(m_query1, "销售数量")), "Lb_Num", QStringLiteral("总金额："),
          amountText(T), "Lb_Amount");
    // Sums without GROUP BY always return one row, so row(0) exists; over no shipments its values
    // are null and show the fallback.
    line2(0, QStringLiteral("累计数量："), preset(ytd.row(0).at(0), "0.00"), "Lb_Btnum", QStringLiteral("总金额："),
          preset(ytd.row(0).at(1), "0.00"), "Lb_btAmount");
    yy += 2;
    t.label(QStringLiteral("二、去年同期销售："), {0, yy, 130, lh}).bold();
    yy += lh;
    line2(0, QStringLiteral("本月数量："), preset(lastMonth.row(0).at(0), "0.00"), "Lb_QBNum",
          QStringLiteral("总金额："), preset(lastMonth.row(0).at(1), "0.00"), "Lb_QBAmount");
    line2(0, QStringLiteral("累计数量："), preset(lastYtd.row(0).at(0), "0.00"), "Lb_QLNum",
          QStringLiteral("总金额："), preset(lastYtd.row(0).at(1), "0.00"), "Lb_QLAmount");
    yy += 2;
    t.label(QStringLiteral("三、产品销售明细："), {0, yy, 130, lh}).bold();
    yy += lh;
    for (int k = 1; k <= 10; ++k) {
        QString text;
        // With fewer than ten sellers the remaining labels are still created, named Lb_p1 to
        // Lb_p10, but left empty.
        if (k <= best.rowCount()) {
            const QVariant amount = best.value(k - 1, "Amount");
            const QString share = rateText(amount, T);
            text = QStringLiteral("%1、%2  %3").arg(k).arg(best.value(k - 1, "Name").toString(), amountText(amount));
            if (!share.isEmpty())
                text += QStringLiteral("  占") + share;
        }
        t.label(text, {4, yy, 126, lh}).name(QStringLiteral("Lb_p%1").arg(k));
        yy += lh;
    }

    // Right column: receipts, receivables, the chart.
    const double rx = 140;
    yy = 22;
    t.label(QStringLiteral("四、资金回笼情况："), {rx, yy, 130, lh}).bold();
    yy += lh;
    {
        const QVariant pay = q1(m_query1, "到帐金额");
        t.label(QStringLiteral("本月到帐："), {rx + 4, yy, 24, lh});
        t.label(amountText(pay), {rx + 28, yy, 34, lh}).name("Lb_Payment").right();
        t.label(QStringLiteral("回笼率："), {rx + 66, yy, 18, lh});
        t.label(rateText(pay, T), {rx + 84, yy, 30, lh}).name("Lb_Rate");
        yy += lh;
        // Last year's rate stays at its preset when that month had no sales to divide by.
        const QVariant L = lastMonth.row(0).at(1);
        // No payments last year give the "00" preset. Otherwise the rate's "%" is chopped off,
        // because a separate label prints it; for example "75%" shows as "75" followed by "%".
        const QString rate = lastPay.isNull() ? QString() : rateText(lastPay, L);
        t.label(QStringLiteral("去年同期："), {rx + 4, yy, 24, lh});
        t.label(preset(lastPay, "0.00"), {rx + 28, yy, 34, lh}).name("Lb_QAmount").right();
        t.label(QStringLiteral("回笼率："), {rx + 66, yy, 18, lh});
        t.label(rate.isEmpty() ? QStringLiteral("00") : rate.chopped(1), {rx + 80, yy, 10, lh}).name("Lb_Al").right();
        t.label(QStringLiteral("%"), {rx + 90, yy, 6, lh});
        yy += lh + 2;
    }
    t.label(QStringLiteral("五、应收帐款分析："), {rx, yy, 130, lh}).bold();
    yy += lh;
    // The block's height plus a gap of 2 moves the chart below it.
    yy += addAgeingBlock(t, rx + 4, yy, lh, m_query1) + 2;

    struct Bar {
        const char* field;
        QColor color;
    };
    const Bar bars[] = {
        {"销售金额", QColor(0xff, 0, 0)},    {"到帐金额", QColor(0, 0x80, 0)},
        {"欠款", QColor(0xff, 0xff, 0)},     {"未逾期", QColor(0, 0, 0xff)},
        {"逾期", QColor(0x80, 0x80, 0x80)},  {"逾期30天", QColor(0xff, 0, 0xff)},
        {"逾期60天", QColor(0, 0x80, 0x80)}, {"逾期90天", QColor(0, 0, 0x80)},
        {"逾期120天", QColor(0x80, 0, 0)},   {"超过120天", QColor(0, 0xff, 0)},
    };
    m_chart = std::make_unique<QChart>();
    m_chart->setTitle(QStringLiteral("月销售综合图示"));
    m_chart->legend()->hide();
    auto* series = new QBarSeries;
    double top = 0;
    for (const Bar& b : bars) {
        auto* set = new QBarSet(QString::fromUtf8(b.field));
        // A missing sum converts to 0, so its bar stays flat and does not raise the axis.
        const double v = q1(m_query1, b.field).toDouble();
        set->append(v);
        set->setColor(b.color);
        set->setLabelColor(Qt::black);
        series->append(set);
        top = std::max(top, v);
    }
    series->setBarWidth(0.9);
    m_chart->addSeries(series);
    auto* axisY = new QCategoryAxis;
    m_chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    cs::report::fitAmountAxis(axisY, 0, top, 0.15);
    // Each figure as the grids show it, upright above its bar: ten side by side never meet.
    cs::report::showBarFigures(series);
    // The chart takes the rest of the right column, from below the receivables block down to 186,
    // inside the title band's height of 188.
    const QRectF chartRect(rx, yy, r.printableWidth() - rx, 186 - yy);
    t.picture(chartPicture(m_chart.get(), sizeOf(chartRect)), chartRect);
}

} // namespace cs::reports
