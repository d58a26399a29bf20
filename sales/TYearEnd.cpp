/*
 * Shows, takes, exports and prints month-end snapshots of receivables. The dialog's Query1 and the
 * print form both use snapshotSql and periodValue, so they list the same sale_ReckonBackup rows
 * for the year and month typed in cy and cm. Only the ordering differs: salesman and customer id
 * on screen, names in print. Taking a snapshot first checks the period with parseYearMonth and
 * asks before replacing a stored month. It then calls takeMonthSnapshot inside runAction and
 * reopens the grid. PrepareForm presets the current year and month and opens the query once.
 */
#include "sales/TYearEnd.h"
#include "common/SalesmanCode.h"
#include "common/GridExport.h"
#include "platform/db/Clock.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Opener.h"
#include "sales/Openers.h"
#include "sales/Receivables.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cs::sales {
using cs::ui::Answer;
using cs::ui::Messages;

namespace {

// This is the display format given to every amount column of the on-screen grid.
constexpr const char* kAmount = "#,###.00";

// The eleven amounts of a snapshot row with their headings.
const char* const kAmounts[][2] = {
    {"SendNum", "发货数量"},   {"SendAmount", "发货金额"}, {"Payment", "到帐金额"},  {"Arrearage", "欠款金额"},
    {"OverDue", "其中逾期"},   {"OverDueNo", "未逾期"},    {"OverDue30", "逾期30天"}, {"OverDue60", "逾期60天"},
    {"OverDue90", "逾期90天"}, {"OverDue120", "逾期120天"}, {"OverDueUp", "超过120天"},
};

// One snapshot month, listed under each customer's current salesman.
QString snapshotSql(const QString& orderBy)
{
    // The period conditions on b sit in WHERE, which undoes the LEFT JOINs. A salesman or customer
    // without a snapshot row for that month therefore does not appear. %1 is the caller's ORDER BY
    // list.
    return QStringLiteral(
               "SELECT s.SalesID, s.Name, c.CustomerID, c.Title, b.SendNum, b.SendAmount, b.Payment, b.Arrearage,"
               " b.OverDue, b.OverDueNo, b.OverDue30, b.OverDue60, b.OverDue90, b.OverDue120, b.OverDueUp"
               " FROM sale_Sales AS s LEFT JOIN sale_Customer AS c ON c.SalesID = s.SalesID"
               " LEFT JOIN sale_ReckonBackup AS b ON b.CustomerID = c.CustomerID"
               " WHERE " CS_SALESMAN_OF_ITS_CODE("s") " AND b.Cy = :cy AND b.Cm = :cm ORDER BY %1")
        .arg(orderBy);
}

// A year or month edit's value for the query; text that is no number matches no snapshot.
QVariant periodValue(const QString& text)
{
    // Spaces are trimmed before parsing, so " 3 " gives 3 and "03" also gives 3. Empty text fails
    // the parse.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // For example, "" or "2a" becomes -1, and that value is bound as the year or month.
    return ok ? QVariant(v) : QVariant(-1);
}

} // namespace

TYearEnd::TYearEnd(QWidget* parent) : MasterForm(parent)
{
    setObjectName(QStringLiteral("TYearEnd"));
    setWindowTitle(QStringLiteral("年度月份数据结存"));
    // Enter in the year and month edits does nothing.
    setEnterMovesFocus(false);

    Query1 = new cs::db::Dataset(this);
    Query1->setObjectName(QStringLiteral("Query1"));
    // Ordering by salesman id, then customer id, keeps each salesman's customers together in the
    // grid.
    Query1->setSql(snapshotSql(QStringLiteral("s.SalesID, c.CustomerID")));
    Query1->field(QStringLiteral("Name")).label = QStringLiteral("销售员");
    Query1->field(QStringLiteral("Title")).label = QStringLiteral("客户名称");
    // The visible columns are salesman name and customer title, then the eleven amounts in
    // kAmounts order, all with labels and the amount mask.
    QStringList visible{QStringLiteral("Name"), QStringLiteral("Title")};
    for (const auto& a : kAmounts) {
        cs::db::Field& f = Query1->field(QString::fromLatin1(a[0]));
        f.label = QString::fromUtf8(a[1]);
        f.displayFormat = QString::fromLatin1(kAmount);
        visible << f.name;
    }
    Query1->setVisibleFields(visible);

    Dbgried = new cs::ui::DbGrid;
    Dbgried->setObjectName(QStringLiteral("Dbgried"));
    Dbgried->setDataset(Query1);
    // The grid is read-only. A snapshot changes only through 结存数据.
    Dbgried->setEditing(false);

    cy = new QLineEdit;
    cy->setObjectName(QStringLiteral("cy"));
    // The length limits plus digitsOnly keep the edits to short digit strings. An empty edit still
    // reaches periodValue.
    cy->setMaxLength(4);
    cm = new QLineEdit;
    cm->setObjectName(QStringLiteral("cm"));
    cm->setMaxLength(2);
    cs::ui::digitsOnly(cy);
    cs::ui::digitsOnly(cm);

    using cs::masterdata::pushButton;
    Refresh = pushButton(QStringLiteral("Refresh"), QStringLiteral("刷新"));
    Jiecun = pushButton(QStringLiteral("Jiecun"), QStringLiteral("结存数据"));
    Print = pushButton(QStringLiteral("Print"), QStringLiteral("打印"));
    BitBtn1 = pushButton(QStringLiteral("BitBtn1"), QStringLiteral("导出"));
    ExitForm = pushButton(QStringLiteral("ExitForm"), QStringLiteral("退出"));
    connect(Refresh, &QPushButton::clicked, this, &TYearEnd::RefreshClick);
    connect(Jiecun, &QPushButton::clicked, this, &TYearEnd::JiecunClick);
    connect(Print, &QPushButton::clicked, this, &TYearEnd::PrintClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TYearEnd::BitBtn1Click);
    connect(ExitForm, &QPushButton::clicked, this, &TYearEnd::ExitFormClick);
    setCancelButton(ExitForm);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("年：")));
    bar->addWidget(cy);
    bar->addWidget(new QLabel(QStringLiteral("月：")));
    bar->addWidget(cm);
    for (QPushButton* b : {Refresh, Jiecun, Print, BitBtn1, ExitForm})
        bar->addWidget(b);
    bar->addStretch();
    auto* top = new QVBoxLayout(this);
    top->addLayout(bar);
    top->addWidget(Dbgried, 1);
    // Wide enough for every ageing band of a month in the millions, with the upright scroll bar
    // of a long list beside them.
    resize(1280, 560);
}

void TYearEnd::PrepareForm()
{
    const QDate today = cs::Clock::today();
    cy->setText(QString::number(today.year()));
    // The month is written without padding, so March shows as "3".
    cm->setText(QString::number(today.month()));
    openQuery();
}

void TYearEnd::openQuery()
{
    // The query is closed before the parameters change, so open() runs with the edits' current
    // text.
    Query1->close();
    Query1->setParam(QStringLiteral("cy"), periodValue(cy->text()));
    Query1->setParam(QStringLiteral("cm"), periodValue(cm->text()));
    Query1->open();
}

void TYearEnd::RefreshClick()
{
    // The grid reopens with whatever the edits hold now, even when that differs from the month
    // shown before.
    cs::ui::runAction([&] { openQuery(); });
}

void TYearEnd::JiecunClick()
{
    QString refusal;
    // An invalid period returns an empty optional and fills refusal. The clerk sees that text and
    // nothing is taken.
    const std::optional<YearMonth> period = parseYearMonth(cy->text(), cm->text(), &refusal);
    if (!period) {
        Messages::warning(refusal);
        return;
    }
    // The question and the message name the month as the clerk typed it ("03" stays "03").
    const QString y = cy->text().trimmed();
    const QString m = cm->text().trimmed();
    // taken turns true only after takeMonthSnapshot returns. Declining the overwrite question
    // therefore skips both the success message and the refresh.
    bool taken = false;
    cs::ui::runAction([&] {
        // The existence check comes first, so a month not stored yet is taken without any
        // question. Answering No leaves the stored month untouched.
        if (monthSnapshotExists(period->year, period->month)
            && Messages::confirm(QStringLiteral("已经存在") + y + QStringLiteral("年") + m
                                 + QStringLiteral("月帐务，是否要覆盖？"))
                   == Answer::No)
            return;
        // The parsed numbers are passed here, not the edit text.
        takeMonthSnapshot(period->year, period->month);
        taken = true;
    });
    if (!taken)
        return;
    Messages::information(QStringLiteral("结存") + y + QStringLiteral("年") + m + QStringLiteral("月帐务完成。"));
    // The grid reopens on the edits' month, which shows the rows just taken.
    RefreshClick();
}

void TYearEnd::PrintClick()
{
    // Each click creates a new print form with this dialog as opener and keeps it in the global
    // QPointer Nark_YearEnd.
    Nark_YearEnd = new TNark_YearEnd(this);
    cs::report::runPrintForm<TNark_YearEnd>(Nark_YearEnd, [&](TNark_YearEnd& f) {
        // The period goes over as trimmed text. The report binds it through periodValue and also
        // prints it unchanged in Lb_Date.
        f.SetPeriod(cy->text().trimmed(), cm->text().trimmed());
        f.BuildReport();
    });
}

void TYearEnd::BitBtn1Click() { ExportGridToExcel(Dbgried); }

void TYearEnd::ExitFormClick() { close(); }

void TYearEnd::closeEvent(QCloseEvent* e)
{
    // The dataset is closed before the base class handles the close.
    Query1->close();
    MasterForm::closeEvent(e);
}

// ---- the print form

TNark_YearEnd::TNark_YearEnd(QWidget* opener) : PrintForm(opener)
{
    setObjectName(QStringLiteral("TNark_YearEnd"));
}

void TNark_YearEnd::SetPeriod(const QString& year, const QString& month)
{
    m_year = year;
    m_month = month;
}

void TNark_YearEnd::BuildReport()
{
    using namespace cs::report;
    Report& rep = QuickRep();
    // This is the grid's SQL, but ordered by salesman name and customer title. The Name group
    // below needs that order so each salesman's rows are contiguous.
    rep.setData(DataSet::fromSql(snapshotSql(QStringLiteral("s.Name, c.Title")),
                                 {{QStringLiteral("cy"), periodValue(m_year)}, {QStringLiteral("cm"), periodValue(m_month)}}));
    rep.setPaper(Paper::A3, Orientation::Landscape);
    const double w = rep.printableWidth();

    Band& title = rep.title();
    title.setHeight(22);
    title.label(QStringLiteral("结存历史数据报表"), {0, 0, w, 11}).size(18).bold().center();
    // The label starts empty and is named Lb_Date so setText can fill it once the period is known.
    title.label(QString(), {0, 14, w / 2, 6}).name(QStringLiteral("Lb_Date"));
    title.sysData(SysData::Date, {w / 2, 14, w / 2, 6}).prefix(QStringLiteral("打印时间：")).right();

    const double nameW = 30, titleW = 60;
    // The eleven amounts share the width left after name and title equally. For example, a
    // printable width of 400 gives (400−90)/11 ≈ 28.2 each.
    const double numW = (w - nameW - titleW) / 11;
    std::vector<PrintColumn> columns{{"销售员", "Name", nameW, false}, {"客户名称", "Title", titleW, false}};
    for (const auto& a : kAmounts)
        columns.push_back({a[1], a[0], numW, true});
    addColumns(rep, columns, 6.5);

    // The same column list feeds the per-salesman footer and the report summary, so the subtotals
    // and the grand total line up under the same columns.
    addColumnSums(rep.addGroup(QStringLiteral("Name")).footer(), columns, QStringLiteral("销售员小计："), 6.5);
    addColumnSums(rep.summary(), columns, QStringLiteral("报表合计："), 6.5);

    rep.pageFooter().setHeight(8);
    rep.pageFooter().sysData(SysData::PageNumber, {0, 1, w, 6}).suffix(QStringLiteral("页")).center();
    // The page line of this form shows no page count; the count pass still has its label.
    rep.pageFooter().label(QString(), {0, 1, 1, 6}).name(QStringLiteral("TotalPage")).visible(false);

    rep.setTitle(QStringLiteral("结存历史数据报表"));
    // The typed text is used as is, so a month typed as "03" prints as 03 and not 3.
    rep.setText(QStringLiteral("Lb_Date"),
                QStringLiteral("截止：") + m_year + QStringLiteral("年") + m_month + QStringLiteral("月份"));
    // Pages are counted after the whole layout, including the footer, is in place, and before
    // finish.
    CountPages();
    finish();
}

// The dialog opens modally through the global YearEnd pointer.
void OpenYearEnd(QWidget* owner) { cs::ui::openModal<TYearEnd>(YearEnd, owner); }

} // namespace cs::sales
