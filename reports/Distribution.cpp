#include "reports/Distribution.h"
#include "common/PieLegend.h"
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

TQDistribution::TQDistribution(const DistributionDef& def, QWidget* parent)
    : cs::masterdata::MasterForm(parent), m_def(def)
{
    setObjectName(QString::fromLatin1(def.className));
    setWindowTitle(QString::fromUtf8(def.caption));

    m_query = cs::ui::readOnlyQuery(this, def.queryName, def.sql, def.columns);
    Series1 = new QPieSeries;
    Series1->setObjectName(QStringLiteral("Series1"));
    Series1->setPieSize(0.6);
    auto* chart = new QChart;
    chart->addSeries(Series1);
    chart->setTitle(QString::fromUtf8(def.chartTitle));
    chart->legend()->setVisible(false);
    // The list is the pie's legend: each group's name beside a swatch of its slice's colour, and
    // its share.
    m_legend = new cs::common::PieLegend(m_query, Series1, QLatin1String(def.labelField),
                                         QLatin1String(def.valueField), def.ascending);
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
    m_legend->fill();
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
