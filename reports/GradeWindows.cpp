/*
 * Two windows over the Temp_Grade work table: one shows the performance sums per salesman for a
 * year, the other per department for a chosen span of days. GradeForm holds what they share: a
 * read-only query whose grid shows a leading name column and nine sums, and a panel of eight total
 * boxes. Every load goes through reload, which rebuilds the table for the period, reopens the
 * query over it, then fills the boxes from the query's own sums. It does so in that order so
 * nothing reads the old table.
 */
#include "reports/GradeWindows.h"
#include "common/GridExport.h"
#include "common/GridPrinter.h"
#include "platform/db/Clock.h"
#include "platform/db/Dataset.h"
#include "platform/format/DateFormat.h"
#include "platform/format/NumberFormat.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/KeyFilters.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Opener.h"
#include "platform/ui/ReadOnly.h"
#include "reports/GradeSql.h"
#include "reports/Openers.h"
#include "reports/PeriodEdits.h"
#include "reports/TNark_DepartGrade.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cs::reports {

namespace {

// Grid columns after the leading one, in the order the windows show them.
const std::pair<const char*, const char*> kGridColumns[] = {
    {"OrderNumSum", "合同总数量"}, {"OrderAmountSum", "合同总金额"}, {"SendNumSum", "发货总数量"},
    {"SendAmountSum", "发货总金额"}, {"ArrageSum", "欠款总金额"}, {"OverDueSum", "逾期总金额"},
    {"PaymentSum", "到帐总金额"}, {"TrafficSum", "运费金额"}, {"FeeSum", "费用总金额"}};

// The total boxes: label, box, column summed. The overdue sum has a column but no box.
struct TotalDef {
    const char* label;
    const char* box;
    const char* column;
};
// The table's order sets each box's place in the panel, four to a row.
const TotalDef kTotals[] = {
    {"合同总数量：", "ContractNum", "OrderNumSum"}, {"合同总金额：", "ContractAmount", "OrderAmountSum"},
    {"发货总数量：", "SendNum", "SendNumSum"}, {"发货总金额：", "SendAmount", "SendAmountSum"},
    {"到帐总金额：", "PaymentAmount", "PaymentSum"}, {"欠款总金额：", "ArrageAmount", "ArrageSum"},
    {"费用总金额：", "FeeAmount", "FeeSum"}, {"运费总金额：", "TrafficAmount", "TrafficSum"}};

QPushButton* button(const char* name, const char* caption)
{
    return cs::masterdata::pushButton(QLatin1String(name), QString::fromUtf8(caption));
}

} // namespace

// ---------------------------------------------------------------- shared part

GradeForm::GradeForm(QWidget* parent, const char* sql, const char* firstField, const char* firstTitle)
    : MasterForm(parent)
{
    std::vector<cs::ui::ListColumn> columns{{firstField, firstTitle, false}};
    for (const auto& [field, title] : kGridColumns)
        columns.push_back({field, title, true});
    Query_Grade = cs::ui::readOnlyQuery(this, "Query_Grade", sql, columns);
    // The grid is left unnamed here; each window gives it its name.
    grid = cs::masterdata::browseGrid(QString(), Query_Grade);
    setEscapeLeavesGrid(grid);
}

QGroupBox* GradeForm::totalsPanel()
{
    auto* box = new QGroupBox;
    auto* g = new QGridLayout(box);
    int i = 0;
    for (const TotalDef& t : kTotals) {
        // Each box is stored under its object name, and ShowTotals finds it by the table's box
        // name, so this panel must be built before any load, as both constructors do.
        QLineEdit* e = cs::ui::totalBox(QLatin1String(t.box));
        m_totals.insert(e->objectName(), e);
        // Label and box take two cells side by side: the fifth total (i = 4) goes to row 1, label
        // in column 0 and box in column 1; the fourth (i = 3) to row 0, columns 6 and 7.
        g->addWidget(new QLabel(QString::fromUtf8(t.label)), i / 4, (i % 4) * 2, Qt::AlignRight);
        g->addWidget(e, i / 4, (i % 4) * 2 + 1);
        ++i;
    }
    return box;
}

void GradeForm::ShowTotals()
{
    // One aggregate call sums every column of kTotals and returns the values in that order, which
    // i walks in step.
    QStringList sums;
    for (const TotalDef& t : kTotals)
        sums << QStringLiteral("sum(%1)").arg(QLatin1String(t.column));
    // A closed query yields an empty list; value() past its end gives an invalid variant, which
    // reads as 0.
    const QVariantList v = Query_Grade->isActive() ? Query_Grade->aggregate(sums) : QVariantList();
    int i = 0;
    // The totals start at 0, so a result without rows shows ".00".
    for (const TotalDef& t : kTotals)
        m_totals.value(QLatin1String(t.box))->setText(cs::fmt::totalText(v.value(i++).toDouble()));
}

void GradeForm::reload(const GradePeriod& period)
{
    // FillGradeTable throws DbError on failure, before the query is touched, so the grid and
    // totals keep what they showed.
    FillGradeTable(period);
    // Reopened so it reads the rebuilt table rather than the rows it held.
    Query_Grade->close();
    Query_Grade->open();
    ShowTotals();
}

// ---------------------------------------------------------------- per salesman

TQGrade::TQGrade(QWidget* parent) : GradeForm(parent, kGradeBySalesmanSql, "Name", "销售员")
{
    setObjectName(QStringLiteral("TQGrade"));
    setWindowTitle(QStringLiteral("销售业绩"));
    grid->setObjectName(QStringLiteral("DBGridGrade"));

    Edit_Year = new QLineEdit;
    Edit_Year->setObjectName(QStringLiteral("Edit_Year"));
    cs::ui::digitsOnly(Edit_Year);
    QPushButton* refresh = button("Refresh", "刷新(&R)");
    QPushButton* exit = button("Exit_Form", "退出(&X)");
    QPushButton* print = button("BitBtn1", "打印");
    QPushButton* exportIt = button("BitBtn2", "导出");
    connect(refresh, &QPushButton::clicked, this, &TQGrade::RefreshClick);
    connect(exit, &QPushButton::clicked, this, &TQGrade::Exit_FormClick);
    connect(print, &QPushButton::clicked, this, &TQGrade::BitBtn1Click);
    connect(exportIt, &QPushButton::clicked, this, &TQGrade::BitBtn2Click);
    setCancelButton(exit);

    auto* frame = new QGroupBox(QStringLiteral("年度："));
    auto* bar = new QHBoxLayout(frame);
    bar->addWidget(Edit_Year);
    for (QPushButton* b : {refresh, print, exportIt, exit})
        bar->addWidget(b);
    bar->addStretch();

    auto* top = new QVBoxLayout(this);
    top->addWidget(frame);
    top->addWidget(grid, 1);
    top->addWidget(totalsPanel());
    // Wide enough for ten totals in the millions.
    resize(1000, 560);
}

void TQGrade::PrepareForm()
{
    // reload runs outside runAction here, so a DbError reaches the caller of PrepareForm; the year
    // appears in the box only after a successful load.
    const int year = cs::Clock::today().year();
    reload(GradePeriod::year(year));
    Edit_Year->setText(QString::number(year));
}

void TQGrade::RefreshClick()
{
    // An empty year is ignored without a message.
    if (Edit_Year->text().isEmpty())
        return;
    cs::ui::runAction([&] { reload(GradePeriod::year(Edit_Year->text().toInt())); });
}

void TQGrade::BitBtn1Click()
{
    cs::ui::runAction([&] {
        TDBGridPrinter printer;
        printer.SetUp(QStringLiteral("销售业绩查询报表"), grid, false);
        printer.Print();
    });
}

void TQGrade::BitBtn2Click() { ExportGridToExcel(grid); }

void TQGrade::Exit_FormClick() { close(); }

void TQGrade::closeEvent(QCloseEvent* e)
{
    Query_Grade->close();
    GradeForm::closeEvent(e);
}

// ---------------------------------------------------------------- per department

TQDepartGrade::TQDepartGrade(QWidget* parent) : GradeForm(parent, kGradeByDepartSql, "DepartName", "部门")
{
    setObjectName(QStringLiteral("TQDepartGrade"));
    setWindowTitle(QStringLiteral("片区销售业绩"));
    grid->setObjectName(QStringLiteral("DBGrid1"));

    Bdate = new QLineEdit;
    Bdate->setObjectName(QStringLiteral("Bdate"));
    Edate = new QLineEdit;
    Edate->setObjectName(QStringLiteral("Edate"));
    IncludeSale = new QCheckBox(QStringLiteral("包括打印的时候不包括销售员"));
    IncludeSale->setObjectName(QStringLiteral("IncludeSale"));
    QPushButton* refresh = button("Refresh", "刷新");
    QPushButton* print = button("PrintIt", "打印");
    QPushButton* exit = button("ExitForm", "退出");
    connect(refresh, &QPushButton::clicked, this, &TQDepartGrade::RefreshClick);
    connect(print, &QPushButton::clicked, this, &TQDepartGrade::PrintItClick);
    connect(exit, &QPushButton::clicked, this, &TQDepartGrade::ExitFormClick);
    setCancelButton(exit);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("开始时间：")));
    bar->addWidget(Bdate);
    bar->addWidget(new QLabel(QStringLiteral("结束时间：")));
    bar->addWidget(Edate);
    for (QPushButton* b : {refresh, print, exit})
        bar->addWidget(b);
    bar->addWidget(IncludeSale);
    bar->addStretch();

    auto* top = new QVBoxLayout(this);
    top->addLayout(bar);
    top->addWidget(grid, 1);
    top->addWidget(totalsPanel());
    // Wide enough for ten totals in the millions.
    resize(1000, 560);
}

void TQDepartGrade::PrepareForm()
{
    const QDate today = cs::Clock::today();
    // The default period runs from the first of the current month to today.
    Bdate->setText(cs::fmt::formatDate(QDate(today.year(), today.month(), 1)));
    Edate->setText(cs::fmt::formatDate(today));
    RefreshClick();
}

void TQDepartGrade::RefreshClick()
{
    // checkPeriodEdits has vetted both texts, so the parses below are dereferenced without a test.
    if (!checkPeriodEdits(Bdate, Edate))
        return;
    const QDate from = *cs::fmt::parseDate(Bdate->text());
    const QDate to = *cs::fmt::parseDate(Edate->text());
    // The shown period is recorded only after reload succeeds, so a failed refresh leaves it on
    // the dates the grid still shows.
    cs::ui::runAction([&] {
        reload({from, to});
        m_shownFrom = cs::fmt::formatDate(from);
        m_shownTo = cs::fmt::formatDate(to);
    });
}

void TQDepartGrade::PrintItClick()
{
    // Checked, the window itself is printed as an image; unchecked, the Nark_DepartGrade report is
    // printed for the period last loaded, not for what the edits now hold.
    if (IncludeSale->isChecked()) {
        cs::report::printWindowImage(this);
        return;
    }
    cs::report::printForm(Nark_DepartGrade, this, m_shownFrom, m_shownTo);
}

void TQDepartGrade::ExitFormClick() { close(); }

void TQDepartGrade::closeEvent(QCloseEvent* e)
{
    Query_Grade->close();
    GradeForm::closeEvent(e);
}

// ---------------------------------------------------------------- openers

void OpenQGrade(QWidget* owner) { cs::ui::openModal(QGrade, owner); }
void OpenQDepartGrade(QWidget* owner) { cs::ui::openModal(QDepartGrade, owner); }

} // namespace cs::reports
