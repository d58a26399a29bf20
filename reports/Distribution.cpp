#include "reports/Distribution.h"
#include "reports/Openers.h"
#include "reports/PeriodEdits.h"
#include "platform/db/Clock.h"
#include "platform/db/Dataset.h"
#include "platform/format/DateFormat.h"
#include "platform/format/NumberFormat.h"
#include "platform/report/Chart.h"
#include "platform/report/WindowImage.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Opener.h"

#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QPieSeries>
#include <QPen>
#include <QPieSlice>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace cs::reports {

namespace {

// The period test of every member: a stored date that carries a time still counts on its end day.
#define CS_PERIOD(column) " " column " >= :Bdate AND " column " <= :Edate || '~' "

std::vector<DistributionDef> makeFamily()
{
    std::vector<DistributionDef> f;
    // Driven from the receivable rows of the period; rows of customers without a known area have
    // no area to join and are left out.
    f.push_back({"TQAreaSend", "地区销售情况", "Query_Area",
        "SELECT a.Name AS AreaName, Sum(r.SendNum) AS NumSum, Sum(r.SendAmount) AS Amount "
        "FROM sale_ReckonCenter AS r JOIN sale_Customer AS c ON c.CustomerID = r.CustomerID "
        "JOIN sale_Area AS a ON a.AreaID = c.AreaID "
        "WHERE" CS_PERIOD("r.SendDate") "GROUP BY a.Name ORDER BY a.Name",
        {{"AreaName", "地区", false}, {"NumSum", "总数量", true}, {"Amount", "总金额", true}},
        "Amount", "AreaName", true, true, "   地区销售形势分布图"});
    f.push_back({"TQProduct", "产品销售比例", "Query_Product",
        "SELECT Name, Sum(Num) AS NumSum, Sum(Num * Price) AS Amount FROM sale_ConsignmentList "
        "WHERE" CS_PERIOD("RecordDate") "GROUP BY Name ORDER BY Name",
        {{"Name", "产品名称", false}, {"NumSum", "总数量", true}, {"Amount", "总金额", true}},
        "Amount", "Name", true, true, "   产品销售形势分布图"});
    // Lines whose level-1 code has no product row fall into a group with an empty name.
    f.push_back({"TQProductGroup", "产品大类销售分析", "Query_Group",
        "SELECT p.GroupName AS GroupName, Sum(l.Num) AS NumSum, Sum(l.Num * l.Price) AS Amount "
        "FROM sale_ConsignmentList AS l LEFT JOIN sale_ProductOne AS p ON p.OneID = l.OneID "
        "WHERE" CS_PERIOD("l.RecordDate") "GROUP BY p.GroupName ORDER BY p.GroupName",
        {{"GroupName", "产品大类", false}, {"NumSum", "销售数量", true}, {"Amount", "销售金额", true}},
        "Amount", "GroupName", false, false, "产品大类销售分析图"});
    // Lines of customers without a known group are left out.
    f.push_back({"TQCustomerGroupSend", "客户分类销售汇总", "Query_Group",
        "SELECT g.GroupID AS GroupID, g.GroupName AS GroupName, Sum(l.Num) AS NumSum, "
        "Sum(l.Num * l.Price) AS Amount "
        "FROM sale_ConsignmentList AS l JOIN sale_Customer AS c ON c.CustomerID = l.CustomerID "
        "JOIN sale_CustomerGroup AS g ON g.GroupID = c.GroupID "
        "WHERE" CS_PERIOD("l.RecordDate") "GROUP BY g.GroupID, g.GroupName ORDER BY g.GroupID, g.GroupName",
        {{"GroupName", "客户分类", false}, {"NumSum", "销售数量", true},
         {"Amount", "销售金额", true}},
        "Amount", "GroupName", false, false, "客户分类销售分析图"});
    // Grouped by the stored name, shown trimmed: names that differ only by surrounding blanks stay
    // apart. Expenses whose fee code has no fee item fall into a group with an empty name.
    f.push_back({"TQFee", "销售费用分析", "Query_Fee",
        "SELECT trim(t.Name) AS Name, Sum(f.FeeFund) AS FeeFundSum, "
        "Sum(f.FeeFund * f.ScaleSales / 100.0) AS FeeSales, Sum(f.FeeFund * f.ScaleCompany / 100.0) AS FeeCustomer "
        "FROM sale_FeeManager AS f LEFT JOIN sale_FeeType AS t ON t.FeeID = f.FeeID "
        "WHERE" CS_PERIOD("f.RecordDate") "GROUP BY t.Name ORDER BY t.Name",
        {{"Name", "费用项目", false}, {"FeeFundSum", "费用总金额", true}, {"FeeSales", "其中销售员", true},
         {"FeeCustomer", "其中公司", true}},
        "FeeFundSum", "Name", true, true, "   销售管理费用形势分布图"});
    return f;
}

#undef CS_PERIOD

} // namespace

const std::vector<DistributionDef>& TQDistribution::family()
{
    static const std::vector<DistributionDef> f = makeFamily();
    return f;
}

const DistributionDef& TQDistribution::find(const char* className)
{
    for (const DistributionDef& d : family())
        if (qstrcmp(d.className, className) == 0)
            return d;
    throw std::logic_error(className);
}

QVariant shareOf(double value, double whole)
{
    // A share of a whole that is nothing, or of less than nothing, cannot be drawn.
    if (!(cs::fmt::toCents(value) > 0) || !(whole > 0))
        return {};
    return value / whole * 100;
}

void fillPie(QPieSeries* pie, std::vector<PieRow> rows, bool ascending)
{
    pie->clear();
    std::erase_if(rows, [](const PieRow& r) { return !(cs::fmt::toCents(r.value) > 0); });
    if (ascending)
        std::stable_sort(rows.begin(), rows.end(), [](const PieRow& a, const PieRow& b) { return a.value < b.value; });
    double whole = 0;
    for (const PieRow& r : rows)
        whole += r.value;
    // Each slice's label: its name and its share, as the list beside the pie shows the share.
    for (const PieRow& r : rows) {
        const QString share = cs::fmt::formatFloat(QString::fromLatin1(kShareFormat), shareOf(r.value, whole).toDouble());
        QPieSlice* slice = pie->append(r.label.isEmpty() ? share : r.label + QLatin1Char(' ') + share, r.value);
        slice->setProperty(kRowProperty, r.row);
    }
    // Every slice in a colour of its own, so that a clerk tells neighbours apart and finds each
    // in the list by its swatch; after ten the colours come round lighter, then darker. The
    // last slice, beside the first, never takes the first one's colour.
    static const QRgb palette[] = {0x4e79a7, 0xf28e2b, 0xe15759, 0x76b7b2, 0x59a14f,
                                   0xedc948, 0xb07aa1, 0xff9da7, 0x9c755f, 0xbab0ac};
    const int n = int(std::size(palette));
    const QList<QPieSlice*> slices = pie->slices();
    for (int i = 0; i < slices.size(); ++i) {
        const int k = i > 0 && i == slices.size() - 1 && i % n == 0 ? n / 2 : i % n;
        const QColor base(palette[k]);
        const int round = i / n % 3;
        slices[i]->setColor(round == 0 ? base : round == 1 ? base.lighter(135) : base.darker(135));
    }
}

TQDistribution::TQDistribution(const DistributionDef& def, QWidget* parent)
    : cs::masterdata::MasterForm(parent), m_def(def)
{
    setObjectName(QString::fromLatin1(def.className));
    setWindowTitle(QString::fromUtf8(def.caption));

    m_query = cs::ui::readOnlyQuery(this, def.queryName, def.sql, def.columns);
    // Every group's share of the pie beside the value it is the share of: the pie can name only
    // the slices it has room for.
    cs::db::Field& share = m_query->addCalculated(QStringLiteral("Share"), QStringLiteral("占比"),
        [this](const cs::db::Dataset& ds) { return shareOf(ds.value(QLatin1String(m_def.valueField)).toDouble(), m_whole); });
    share.displayFormat = QString::fromLatin1(kShareFormat);
    share.titleAlignment = Qt::AlignRight | Qt::AlignVCenter;
    // The list is the pie's legend: each group's name beside a swatch of its slice's colour.
    m_query->field(QLatin1String(def.labelField)).decoration = [this](int row) {
        return m_swatches.contains(row) ? QVariant(m_swatches.value(row)) : QVariant();
    };
    QStringList visible = m_query->visibleFields();
    visible.insert(visible.indexOf(QLatin1String(def.valueField)) + 1, QStringLiteral("Share"));
    m_query->setVisibleFields(visible);
    // The pie follows the query whenever it is reopened.
    m_query->afterOpen = [this](cs::db::Dataset&) { showPie(); };

    Bdate = new QLineEdit;
    Bdate->setObjectName(QStringLiteral("Bdate"));
    Edate = new QLineEdit;
    Edate->setObjectName(QStringLiteral("Edate"));
    auto* Refresh = cs::masterdata::pushButton(QStringLiteral("Refresh"), QStringLiteral("刷新(&R)"));
    auto* Button1 = cs::masterdata::pushButton(QStringLiteral("Button1"), QStringLiteral("打印(&P)"));
    auto* Exit_Form = cs::masterdata::pushButton(QStringLiteral("Exit_Form"), QStringLiteral("退出(&X)"));
    connect(Refresh, &QPushButton::clicked, this, &TQDistribution::RefreshClick);
    connect(Button1, &QPushButton::clicked, this, &TQDistribution::Button1Click);
    connect(Exit_Form, &QPushButton::clicked, this, &TQDistribution::Exit_FormClick);
    setCancelButton(Exit_Form);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("开始时间：")));
    bar->addWidget(Bdate);
    bar->addWidget(new QLabel(QStringLiteral("结束时间：")));
    bar->addWidget(Edate);
    bar->addWidget(Refresh);
    bar->addStretch();
    bar->addWidget(Button1);
    bar->addWidget(Exit_Form);

    DBGrid1 = cs::masterdata::browseGrid(QStringLiteral("DBGrid1"), m_query);
    setEscapeLeavesGrid(DBGrid1);

    Series1 = new QPieSeries;
    Series1->setObjectName(QStringLiteral("Series1"));
    Series1->setPieSize(0.6);
    auto* chart = new QChart;
    chart->addSeries(Series1);
    chart->setTitle(QString::fromUtf8(def.chartTitle));
    chart->legend()->setVisible(false);
    cs::report::showPieLabels(Series1);
    DBChart1 = new QChartView(chart);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    DBChart1->setRenderHint(QPainter::Antialiasing);
    DBChart1->setInteractive(false);
    DBChart1->setRubberBand(QChartView::NoRubberBand);
    DBChart1->setMinimumWidth(340);

    // The list takes the room its columns need (names, amounts and their shares), the pie the
    // rest: it names only the slices it has room for, the list every one.
    DBGrid1->setWidthFromColumns(true);
    auto* body = new QHBoxLayout;
    body->addWidget(DBGrid1);
    body->addWidget(DBChart1, 1);
    auto* top = new QVBoxLayout(this);
    top->addLayout(bar);
    top->addLayout(body, 1);
    // Wide enough for the fee list's five columns beside a pie, with sixteen-character names.
    resize(1000, 520);
}

TQDistribution::~TQDistribution() = default;

void TQDistribution::PrepareForm()
{
    const cs::fmt::Period p = cs::fmt::defaultPeriod();
    Bdate->setText(cs::fmt::formatDate(p.from));
    Edate->setText(cs::fmt::formatDate(p.to));
    RunQuery();
}

void TQDistribution::RunQuery()
{
    if (!checkPeriodEdits(Bdate, Edate))
        return;
    // Bound as stored, so a date typed as 2024-3-5 compares as the day it names.
    Bdate->setText(*cs::fmt::normalizeDate(Bdate->text()));
    Edate->setText(*cs::fmt::normalizeDate(Edate->text()));
    m_query->close();
    m_query->setParam(QStringLiteral("Bdate"), Bdate->text());
    m_query->setParam(QStringLiteral("Edate"), Edate->text());
    m_query->open();
}

void TQDistribution::showPie()
{
    // One row per group: the whole result is a handful of rows.
    m_query->fetchAll();
    std::vector<PieRow> rows;
    rows.reserve(size_t(m_query->fetchedCount()));
    const QString label = QString::fromLatin1(m_def.labelField);
    const QString value = QString::fromLatin1(m_def.valueField);
    m_whole = 0;
    for (int i = 0; i < m_query->fetchedCount(); ++i) {
        rows.push_back({m_query->valueAt(i, label).toString(), m_query->valueAt(i, value).toDouble(), i});
        if (cs::fmt::toCents(rows.back().value) > 0)
            m_whole += rows.back().value;
    }
    fillPie(Series1, std::move(rows), m_def.ascending);
    m_swatches.clear();
    for (QPieSlice* s : Series1->slices())
        m_swatches.insert(s->property(kRowProperty).toInt(), s->color());
    // The shares and swatches are known only now that every row is read: the list shows them,
    // and sizes its columns to them.
    if (m_query->fetchedCount() > 0)
        emit m_query->dataChanged(m_query->index(0, 0),
                                  m_query->index(m_query->fetchedCount() - 1, m_query->columnCount() - 1));
    // Qt Charts draws no pie in depth; a darker rim gives the 3D members their raised look.
    if (m_def.threeD)
        for (QPieSlice* s : Series1->slices())
            s->setPen(QPen(s->color().darker(160), 2));
}

void TQDistribution::RefreshClick() { cs::ui::runAction([this] { RunQuery(); }); }
void TQDistribution::Button1Click() { cs::report::printWindowImage(this); }
void TQDistribution::Exit_FormClick() { close(); }

void TQDistribution::closeEvent(QCloseEvent* e)
{
    m_query->close();
    cs::masterdata::MasterForm::closeEvent(e);
}

// ---- openers

void OpenQAreaSend(QWidget* owner) { cs::ui::openModal(QAreaSend, owner); }
void OpenQProduct(QWidget* owner) { cs::ui::openModal(QProduct, owner); }
void OpenQProductGroup(QWidget* owner) { cs::ui::openModal(QProductGroup, owner); }
void OpenQCustomerGroupSend(QWidget* owner) { cs::ui::openModal(QCustomerGroupSend, owner); }
void OpenQFee(QWidget* owner) { cs::ui::openModal(QFee, owner); }

} // namespace cs::reports
