/*
 * Keeps each customer's opening figures in a grid bound to the customer table, with a totals row
 * under it, and moves them into receivables on request. The dataset hooks number a new row, lock a
 * saved row's number and check a row before it is posted. ShowTotals runs after opening, after
 * each post and after each delete. The print form lists the same figures, grouped by salesman.
 */
#include "masterdata/TfCustomer_Arrearage.h"
#include "common/SalesmanCode.h"
#include "masterdata/Openers.h"
#include "platform/db/Clock.h"
#include "platform/db/Dataset.h"
#include "platform/format/NumberFormat.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Opener.h"
#include "common/Numbering.h"
#include "masterdata/OpeningTransfer.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cs::masterdata {
using cs::db::DsState;
using cs::ui::Answer;
using cs::ui::Messages;

namespace {
// The display format of the four money columns and of the totals boxes.
constexpr const char* kAmount = "#,###.00";
}

TfCustomer_Arrearage::TfCustomer_Arrearage(QWidget* parent) : MasterForm(parent)
{
    setObjectName(QStringLiteral("TfCustomer_Arrearage"));
    setWindowTitle(QStringLiteral("客户初始化"));

    Query_Sale = new cs::db::Dataset(this);
    Query_Sale->setObjectName(QStringLiteral("Query_Sale"));
    Query_Sale->setSql(QStringLiteral("select * from sale_sales"));

    Table_Customer = new cs::db::Dataset(this);
    Table_Customer->setObjectName(QStringLiteral("Table_Customer"));
    // UniqueID is passed as the table's key, so CustomerID stays an ordinary field that can be
    // edited while a row is being inserted.
    Table_Customer->setTable(QStringLiteral("sale_Customer"), QStringLiteral("UniqueID"));
    // readOnly is cleared on the returned lookup field so that a salesman can be picked in the
    // grid.
    Table_Customer->addLookup(QStringLiteral("SalesName"), QStringLiteral("销售员"), QStringLiteral("SalesID"),
                              QStringLiteral("sale_Sales"), QStringLiteral("SalesID"), QStringLiteral("Name"))
        .readOnly = false;
    const char* columns[][2] = {{"CustomerID", "客户编号"}, {"Title", "客户名称"},        {"SendDate", "发货日期"},
                                {"SendNum", "本年发货数"},  {"SendAmount", "本年发货金额"}, {"Payment", "本年到帐"},
                                {"InitArrearage", "累计欠款金额"}, {"ReceDate", "应收日期"}};
    // SalesName is listed first, so it is the grid's first column, ahead of the eight fields below
    // in their listed order.
    QStringList visible{QStringLiteral("SalesName")};
    for (const auto& c : columns) {
        Table_Customer->field(QString::fromLatin1(c[0])).label = QString::fromUtf8(c[1]);
        visible << QString::fromLatin1(c[0]);
    }
    // The four opening figures are shown with thousands separators and are edited as plain numbers
    // with two decimals.
    for (const char* f : {"SendNum", "SendAmount", "Payment", "InitArrearage"}) {
        Table_Customer->field(QString::fromLatin1(f)).displayFormat = QString::fromLatin1(kAmount);
        Table_Customer->field(QString::fromLatin1(f)).editFormat = QStringLiteral("#.00");
    }
    Table_Customer->setVisibleFields(visible);
    // A saved customer keeps its number here, as on the customer card.
    Table_Customer->beforeEdit = [this](cs::db::Dataset&) { Table_Customer->field(QStringLiteral("CustomerID")).readOnly = true; };
    // These hooks are called by the dataset: afterInsert on append, beforePost and afterPost
    // around each post.
    Table_Customer->afterInsert = [this](cs::db::Dataset&) { Table_CustomerAfterInsert(); };
    Table_Customer->beforePost = [this](cs::db::Dataset&) { Table_CustomerBeforePost(); };
    Table_Customer->afterPost = [this](cs::db::Dataset&) { Table_CustomerAfterPost(); };

    DBGrid1 = new cs::ui::DbGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataset(Table_Customer);
    limitCellText(DBGrid1, {QStringLiteral("CustomerID")});
    setLookupColumn(DBGrid1, QStringLiteral("SalesName"), QStringLiteral("SalesID"),
                    QStringLiteral("SELECT s.SalesID, s.Name FROM sale_Sales AS s WHERE " CS_SALESMAN_OF_ITS_CODE("s")
                                   " ORDER BY s.SalesID"));

    Print = pushButton(QStringLiteral("Print"), QStringLiteral("打印"));
    Add = pushButton(QStringLiteral("Add"), QStringLiteral("增加"));
    Modify = pushButton(QStringLiteral("Modify"), QStringLiteral("修改"));
    Delete = pushButton(QStringLiteral("Delete"), QStringLiteral("删除"));
    Save = pushButton(QStringLiteral("Save"), QStringLiteral("保存"));
    Cancel = pushButton(QStringLiteral("Cancel"), QStringLiteral("取消"));
    UpdateRece = pushButton(QStringLiteral("UpdateRece"), QStringLiteral("更新应收款"));
    Help = pushButton(QStringLiteral("Help"), QStringLiteral("帮助"));
    ExitForm = pushButton(QStringLiteral("ExitForm"), QStringLiteral("退出"));
    connect(Print, &QPushButton::clicked, this, &TfCustomer_Arrearage::PrintClick);
    connect(Add, &QPushButton::clicked, this, &TfCustomer_Arrearage::AddClick);
    connect(Modify, &QPushButton::clicked, this, &TfCustomer_Arrearage::ModifyClick);
    connect(Delete, &QPushButton::clicked, this, &TfCustomer_Arrearage::DeleteClick);
    connect(Save, &QPushButton::clicked, this, &TfCustomer_Arrearage::SaveClick);
    connect(Cancel, &QPushButton::clicked, this, &TfCustomer_Arrearage::CancelClick);
    connect(UpdateRece, &QPushButton::clicked, this, &TfCustomer_Arrearage::UpdateReceClick);
    connect(ExitForm, &QPushButton::clicked, this, &TfCustomer_Arrearage::ExitFormClick);
    // ExitForm is registered as the form's cancel button.
    setCancelButton(ExitForm);
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {Print, Add, Modify, Delete, Save, Cancel, UpdateRece, Help, ExitForm})
        bar->addWidget(b);
    bar->addStretch();

    auto* totals = new QHBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("合计：")));
    // The boxes are created in the same order as the sums in ShowTotals: shipped quantity, shipped
    // amount, receipts, arrears.
    for (QLineEdit** box : {&SendNum, &SendAmount, &Payment, &Arrearage}) {
        *box = new QLineEdit;
        (*box)->setReadOnly(true);
        (*box)->setAlignment(Qt::AlignRight);
        totals->addWidget(*box);
    }
    SendNum->setObjectName(QStringLiteral("SendNum"));
    SendAmount->setObjectName(QStringLiteral("SendAmount"));
    Payment->setObjectName(QStringLiteral("Payment"));
    Arrearage->setObjectName(QStringLiteral("Arrearage"));

    auto* top = new QVBoxLayout(this);
    top->addLayout(bar);
    top->addWidget(DBGrid1, 1);
    top->addLayout(totals);
    resize(1000, 560);
}

void TfCustomer_Arrearage::PrepareForm()
{
    // The table is opened before ShowTotals, so the grid and the totals come up together.
    Table_Customer->open();
    Query_Sale->open();
    ShowTotals();
}

// Sums the whole customer table with one query, not only the rows shown in the grid. Column i of
// the result goes into boxes[i].
void TfCustomer_Arrearage::ShowTotals()
{
    cs::db::Query q(QStringLiteral("SELECT sum(SendNum), sum(SendAmount), sum(Payment), sum(InitArrearage) FROM sale_Customer"));
    q.exec();
    q.next();
    QLineEdit* boxes[] = {SendNum, SendAmount, Payment, Arrearage};
    for (int i = 0; i < 4; ++i)
        boxes[i]->setText(cs::fmt::formatFloat(QString::fromLatin1(kAmount), q.value(i).toDouble()));
}

// value_or turns "no number left" into an empty string, which Table_CustomerAfterInsert tests for.
QString TfCustomer_Arrearage::NextCustomerID() { return cs::sales::NextCustomerID().value_or(QString()); }

void TfCustomer_Arrearage::Table_CustomerAfterInsert()
{
    // beforeEdit locks the number of a saved row, so a new row unlocks it again before presetting
    // it.
    Table_Customer->field(QStringLiteral("CustomerID")).readOnly = false;
    const QString id = NextCustomerID();
    // When the day's numbers are used up, the number is left blank and a warning is shown; the
    // user can type one, or the blank number is refused at post.
    if (id.isEmpty())
        cs::sales::warnDailyNumbersUsedUp();
    else
        Table_Customer->setValue(QStringLiteral("CustomerID"), id);
    // Both dates are preset to January 1st of the current year, written in ISO form "YYYY-01-01".
    const QString newYear = QDate(cs::Clock::today().year(), 1, 1).toString(Qt::ISODate);
    Table_Customer->setValue(QStringLiteral("SendDate"), newYear);
    Table_Customer->setValue(QStringLiteral("ReceDate"), newYear);
}

void TfCustomer_Arrearage::Table_CustomerBeforePost()
{
    // refuse shows the warning and then throws cs::db::Abort, so the first check that fails stops
    // the post.
    auto refuse = [](const char16_t* text) {
        Messages::warning(QString::fromUtf16(text));
        throw cs::db::Abort{};
    };
    const QString customerId = Table_Customer->value(QStringLiteral("CustomerID")).toString().trimmed();
    const QString title = Table_Customer->value(QStringLiteral("Title")).toString().trimmed();
    if (Table_Customer->value(QStringLiteral("SalesID")).toString().trimmed().isEmpty())
        refuse(u"请输入销售员。");
    if (customerId.isEmpty())
        refuse(u"请输入客户编号。");
    if (title.isEmpty())
        refuse(u"请输入客户名称。");
    // Runs for both new and edited rows; customer number "C001" gives ConsigID "InitC001".
    Table_Customer->setValue(QStringLiteral("ConsigID"), QStringLiteral("Init") + Table_Customer->value(QStringLiteral("CustomerID")).toString());
    // The duplicate checks run only for a new row, so editing a saved row does not find the row
    // itself.
    if (Table_Customer->state() != DsState::Insert)
        return;
    // The check needs an exact match on the number as it is held in the row; the title is then
    // checked the same way.
    if (cs::db::exists(QStringLiteral("SELECT 1 FROM sale_Customer WHERE CustomerID = :id"),
                       {{QStringLiteral("id"), Table_Customer->value(QStringLiteral("CustomerID"))}}))
        refuse(u"输入的客户编号重复了，不能保存。");
    if (cs::db::exists(QStringLiteral("SELECT 1 FROM sale_Customer WHERE Title = :t"),
                       {{QStringLiteral("t"), Table_Customer->value(QStringLiteral("Title"))}}))
        refuse(u"输入的客户名称重复了，不能保存。");
}

// ShowTotals runs after every post, so the totals follow each saved row.
void TfCustomer_Arrearage::Table_CustomerAfterPost() { ShowTotals(); }

void TfCustomer_Arrearage::AddClick()
{
    // Ignored while a row is pending, so there is at most one unsaved row.
    if (Table_Customer->isEditing())
        return;
    cs::ui::runAction([&] { Table_Customer->append(); });
    DBGrid1->setFocus();
}

void TfCustomer_Arrearage::ModifyClick()
{
    // Needs a current row that is not being edited; on an empty table the click does nothing.
    if (Table_Customer->isEditing() || Table_Customer->isEmpty())
        return;
    cs::ui::runAction([&] { Table_Customer->edit(); });
    DBGrid1->setFocus();
}

void TfCustomer_Arrearage::DeleteClick()
{
    if (Table_Customer->isEditing() || Table_Customer->isEmpty())
        return;
    cs::ui::runAction([&] {
        // A customer that any contract refers to is kept; only the message is shown.
        if (cs::db::exists(QStringLiteral("SELECT 1 FROM sale_Contract WHERE CustomerID = :id"),
                           {{QStringLiteral("id"), Table_Customer->value(QStringLiteral("CustomerID"))}})) {
            Messages::information(QStringLiteral("对不起，本客户已经有合同，不能删除"));
            return;
        }
        Table_Customer->deleteRecord();
        ShowTotals();
    });
}

void TfCustomer_Arrearage::SaveClick()
{
    cs::ui::runAction([&] {
        // post runs only when updateRecord returns true and the row is still in insert or edit
        // state.
        if (Table_Customer->updateRecord() && Table_Customer->isEditing())
            Table_Customer->post();
    });
}

void TfCustomer_Arrearage::CancelClick()
{
    cs::ui::runAction([&] {
        if (Table_Customer->isEditing())
            Table_Customer->cancel();
    });
}

// Asks first; on No nothing is moved.
void TfCustomer_Arrearage::UpdateReceClick()
{
    if (Messages::confirm(QStringLiteral("你确认要现在把初始数据更新到应收帐款中吗？")) == Answer::No)
        return;
    bool done = false;
    cs::ui::runAction([&] {
        transferOpeningBalances();
        done = true;
    });
    // done is set only after transferOpeningBalances returns normally, so the completion message
    // never follows a failed transfer.
    if (done)
        Messages::information(QStringLiteral("计算完成。"));
}

void TfCustomer_Arrearage::PrintClick()
{
    // A new print form is made on each click, with this form as opener, and kept in the shared
    // Nark_CustomerInit pointer.
    Nark_CustomerInit = new TNark_CustomerInit(this);
    cs::report::runPrintForm<TNark_CustomerInit>(Nark_CustomerInit, [](TNark_CustomerInit& f) { f.BuildReport(); });
}

void TfCustomer_Arrearage::ExitFormClick() { close(); }

void TfCustomer_Arrearage::closeEvent(QCloseEvent* e)
{
    // A pending row is cancelled, not posted, so closing throws away unsaved input before the
    // datasets close.
    if (Table_Customer->isEditing())
        Table_Customer->cancel();
    Table_Customer->close();
    Query_Sale->close();
    MasterForm::closeEvent(e);
}

// ---- the print form

TNark_CustomerInit::TNark_CustomerInit(QWidget* opener) : PrintForm(opener)
{
    setObjectName(QStringLiteral("TNark_CustomerInit"));
}

void TNark_CustomerInit::BuildReport()
{
    using namespace cs::report;
    Report& rep = QuickRep();
    // The left join keeps customers whose salesman is not found, with an empty name. Sorting by
    // salesman name first lets the Name group below break once per salesman.
    rep.setData(DataSet::fromSql(QStringLiteral(
        "SELECT s.Name, c.CustomerID, c.Title, c.SendNum, c.SendAmount, c.Payment, c.InitArrearage, c.ReceDate"
        " FROM sale_Customer AS c LEFT JOIN sale_Sales AS s ON " CS_SALESMAN_BY_CODE("s", "c.SalesID")
        " ORDER BY s.Name, c.CustomerID")));
    rep.setPaper(Paper::A4, Orientation::Landscape);
    const double w = rep.printableWidth();

    Band& title = rep.title();
    title.setHeight(20);
    title.label(QStringLiteral("客户初始化数据表"), {0, 0, w, 11}).size(18).bold().center();
    title.sysData(SysData::Date, {0, 13, w, 6}).prefix(QStringLiteral("打印时间：")).right();

    const double nameW = 28, idW = 32, titleW = 70;
    // Whatever width the three text columns leave is split evenly among the four figures: if w
    // were 277, each would get (277 − 28 − 32 − 70) / 4 = 36.75.
    const double numW = (w - nameW - idW - titleW) / 4;
    const std::vector<PrintColumn> columns{
        {"销售员", "Name", nameW, false},         {"客户编号", "CustomerID", idW, false},
        {"客户名称", "Title", titleW, false},     {"本年发货数量", "SendNum", numW, true},
        {"本年发货金额", "SendAmount", numW, true}, {"本年到帐金额", "Payment", numW, true},
        {"累计欠款", "InitArrearage", numW, true}};
    addColumns(rep, columns, 6.5);
    // The group footer gives a subtotal per salesman, and the summary band gives the total over
    // all customers.
    addColumnSums(rep.addGroup(QStringLiteral("Name")).footer(), columns, QStringLiteral("销售员小计："), 6.5);
    addColumnSums(rep.summary(), columns, QStringLiteral("合计："), 6.5);

    rep.pageFooter().setHeight(8);
    rep.pageFooter().sysData(SysData::PageNumber, {0, 1, w, 6}).prefix(QStringLiteral("Page ")).right();
    // This page line shows no page count; the count pass still has its label.
    rep.pageFooter().label(QString(), {0, 1, 1, 6}).name(QStringLiteral("TotalPage")).visible(false);

    rep.setTitle(QStringLiteral("客户初始化数据表"));
    CountPages();
    finish();
}

// Opens the form modally through the shared fCustomer_Arrearage pointer.
void OpenCustomer_Arrearage(QWidget* owner) { cs::ui::openModal<TfCustomer_Arrearage>(fCustomer_Arrearage, owner); }

} // namespace cs::masterdata
