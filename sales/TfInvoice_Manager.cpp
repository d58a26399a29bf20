/*
 * Lists saved invoices with their amount, net amount and tax, shows the lines of the current
 * invoice below, and shows month totals for the year typed in Edit_CY. Every way of filling the
 * invoice list goes through openList, which reopens the dataset with a WHERE and an ORDER and then
 * reloads the lines for the row that is now current. Clicking a month shows only that month's
 * invoices, oldest first. The find box matches the invoice number, the salesman name or part of
 * the customer title. Deleting and voiding share changeInvoice, which asks first, applies the
 * change, reopens the list and reloads the lines. Printing copies the current invoice into scratch
 * before the print form opens.
 */
#include "sales/TfInvoice_Manager.h"
#include "common/SalesmanCode.h"
#include "common/MasterForm.h"
#include "platform/db/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/format/NumberFormat.h"
#include "platform/report/PrintForm.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Opener.h"
#include "sales/BrowseParts.h"
#include "sales/InvoiceStore.h"
#include "sales/InvoiceTax.h"
#include "sales/Openers.h"

#include <QCloseEvent>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace cs::sales {
using cs::ui::Answer;
using cs::ui::Messages;

namespace {

// One row per invoice; its sums are read per row as the grid fetches it, so the list opens at
// once however many invoices there are. The invoices are read first, through the date index.
const char* kListSelect =
    "SELECT i.RecordDate, i.InvoiceID, s.Name, i.CustomerID, k.Title, "
    "(SELECT Sum(l.Num * l.Price) FROM sale_InvoiceList AS l WHERE l.InvoiceID = i.InvoiceID) AS Amount, "
    "(SELECT Sum(InvoiceNet(l.Num, l.Price)) FROM sale_InvoiceList AS l WHERE l.InvoiceID = i.InvoiceID) AS shuijin, "
    "(SELECT Sum(InvoiceTax(l.Num, l.Price)) FROM sale_InvoiceList AS l WHERE l.InvoiceID = i.InvoiceID) AS shui "
    "FROM sale_Invoice AS i CROSS JOIN sale_Sales AS s ON " CS_SALESMAN_BY_CODE("s", "i.SalesID") " "
    "CROSS JOIN sale_Customer AS k ON k.CustomerID = i.CustomerID";
// rowid breaks ties between invoices of the same date, so the order stays stable. The full list
// and find results use newest first; a chosen month uses kOldestFirst.
const char* kNewestFirst = "i.RecordDate DESC, i.rowid DESC";
const char* kOldestFirst = "i.RecordDate, i.rowid";

// Background that DBGrid_InvoiceDrawColumnCell gives a row whose total is zero to the cent.
const QColor kVoided(255, 200, 200);

// Lets the manager adjust each cell's style after the default style is built. The manager pointer
// is not owned; the delegate's QObject parent is the grid.
class VoidedRows : public QStyledItemDelegate {
public:
    VoidedRows(const TfInvoice_Manager* w, QObject* parent) : QStyledItemDelegate(parent), m_w(w) {}
protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base style goes first, so the manager's background is laid on top of it and not
        // replaced by it.
        QStyledItemDelegate::initStyleOption(option, index);
        m_w->DBGrid_InvoiceDrawColumnCell(*option, index);
    }
private:
    const TfInvoice_Manager* m_w;
};

} // namespace

TfInvoice_Manager::TfInvoice_Manager(QWidget* parent) : cs::ui::Form(parent)
{
    setObjectName(QStringLiteral("TfInvoice_Manager"));
    setWindowTitle(QStringLiteral("开票管理"));
    // Runs before any dataset below is created, because their SQL calls InvoiceNet and InvoiceTax
    // for each line.
    registerTaxFunctions();

    Object_Query_Invoice = headedQuery(this, QStringLiteral("Object_Query_Invoice"),
                                     {{"RecordDate", "开票日期"}, {"InvoiceID", "发票号码"}, {"Name", "销售员"},
                                      {"Title", "客户名称"}, {"Amount", "总金额"}, {"shuijin", "除税金额"}, {"shui", "税额"}},
                                     {"Amount", "shuijin", "shui"});
    Object_Query_List = headedQuery(this, QStringLiteral("Object_Query_List"),
                                  {{"ContractID", "合同号"}, {"ConsigID", "发货单号"}, {"Name", "品名"}, {"Model", "型号"},
                                   {"Spec", "规格"}, {"Num", "数量"}, {"Price", "单价"}, {"Amount", "金额"},
                                   {"shuijin", "除税金额"}, {"shui", "税额"}},
                                  {"Num", "Price", "Amount", "shuijin", "shui"});
    // One invoice's lines in entry order (UniqueID), each with its amount, net amount and tax
    // worked out per line.
    Object_Query_List->setSql(QStringLiteral(
        "SELECT *, Num * Price AS Amount, InvoiceNet(Num, Price) AS shuijin, InvoiceTax(Num, Price) AS shui "
        "FROM sale_InvoiceList WHERE InvoiceID = :InvoiceID ORDER BY UniqueID"));
    // Bound before the first open. DBGrid_InvoiceCellClick rebinds it to the current invoice every
    // time the list changes.
    Object_Query_List->setParam(QStringLiteral("InvoiceID"), QString());
    Query_Month = headedQuery(this, QStringLiteral("Query_Month"),
                            {{"NowMonth", "月份"}, {"NumSum", "开票数量"}, {"Amount", "开票金额"}}, {"NumSum", "Amount"});
    // The year's lines through the date index.
    Query_Month->setSql(QStringLiteral(
        "SELECT Month(RecordDate) AS NowMonth, Sum(Num) AS NumSum, Sum(Num * Price) AS Amount FROM sale_InvoiceList "
        "WHERE RecordDate >= :From AND RecordDate < :To GROUP BY Month(RecordDate) ORDER BY Month(RecordDate)"));

    DBGrid_Invoice = cs::masterdata::browseGrid(QStringLiteral("DBGrid_Invoice"), Object_Query_Invoice);
    // Parented to the grid, so the delegate is destroyed together with it.
    DBGrid_Invoice->setItemDelegate(new VoidedRows(this, DBGrid_Invoice));
    DBGrid2 = cs::masterdata::browseGrid(QStringLiteral("DBGrid2"), Object_Query_List);
    DBGrid_Month = cs::masterdata::browseGrid(QStringLiteral("DBGrid_Month"), Query_Month);
    connect(DBGrid_Invoice, &QAbstractItemView::clicked, this, &TfInvoice_Manager::DBGrid_InvoiceCellClick);
    connect(DBGrid2, &QAbstractItemView::doubleClicked, this, &TfInvoice_Manager::DBGrid2DblClick);
    connect(DBGrid_Month, &QAbstractItemView::clicked, this, &TfInvoice_Manager::DBGrid_MonthCellClick);

    Edit_InvoiceID = new QLineEdit;
    Edit_InvoiceID->setObjectName(QStringLiteral("Edit_InvoiceID"));
    Edit_CY = new QLineEdit;
    Edit_CY->setObjectName(QStringLiteral("Edit_CY"));
    // Four digits, the year that the month totals and the month click use.
    Edit_CY->setMaxLength(4);
    cs::ui::digitsOnly(Edit_CY);

    using cs::masterdata::pushButton;
    Invoice_Find = pushButton(QStringLiteral("Invoice_Find"), QStringLiteral("查找(&F)"));
    Refresh = pushButton(QStringLiteral("Refresh"), QStringLiteral("刷新"));
    Print_RepList = pushButton(QStringLiteral("Print_RepList"), QStringLiteral("开票清单"));
    Delete_Invoice = pushButton(QStringLiteral("Delete_Invoice"), QStringLiteral("删除发票"));
    Anngel = pushButton(QStringLiteral("Anngel"), QStringLiteral("作废发票"));
    Exit_Form = pushButton(QStringLiteral("Exit_Form"), QStringLiteral("退出"));
    connect(Invoice_Find, &QPushButton::clicked, this, &TfInvoice_Manager::Invoice_FindClick);
    connect(Refresh, &QPushButton::clicked, this, &TfInvoice_Manager::RefreshClick);
    connect(Print_RepList, &QPushButton::clicked, this, &TfInvoice_Manager::Print_RepListClick);
    connect(Delete_Invoice, &QPushButton::clicked, this, &TfInvoice_Manager::Delete_InvoiceClick);
    connect(Anngel, &QPushButton::clicked, this, &TfInvoice_Manager::AnngelClick);
    connect(Exit_Form, &QPushButton::clicked, this, &TfInvoice_Manager::Exit_FormClick);

    layOutManager(this, {Edit_CY, Refresh, {DBGrid_Month}, QStringLiteral("销售员姓名或客户名称或发票号码："),
                         Edit_InvoiceID, Invoice_Find, DBGrid_Invoice, DBGrid2,
                         {Print_RepList, Delete_Invoice, Anngel, Exit_Form}});
    // Wide enough for an invoice line's amount, net amount and tax beside the months.
    resize(1210, 600);
}

void TfInvoice_Manager::PrepareForm()
{
    // The whole list newest first, which also loads the first invoice's lines, and then the months
    // of the current year.
    openList({}, QString::fromLatin1(kNewestFirst), {});
    Edit_CY->setText(QString::number(cs::Clock::today().year()));
    openYear(Query_Month, Edit_CY->text());
}

void TfInvoice_Manager::openList(const QString& where, const QString& order, const QVariantMap& params)
{
    reopenList(Object_Query_Invoice, QString::fromLatin1(kListSelect), where, order, params);
    // After each reopen the lines grid follows the row now current, or goes empty when no invoice
    // matched.
    DBGrid_InvoiceCellClick();
}

// A dataset that is not open counts as empty, so no caller reads a value from a closed query.
bool TfInvoice_Manager::listEmpty() const { return !Object_Query_Invoice->isActive() || Object_Query_Invoice->isEmpty(); }

void TfInvoice_Manager::DBGrid_InvoiceCellClick()
{
    cs::ui::runAction([&] {
        // An empty list shows no lines: those of a deleted invoice would mislead.
        Object_Query_List->close();
        Object_Query_List->setParam(QStringLiteral("InvoiceID"),
                                    listEmpty() ? QString() : Object_Query_Invoice->value(QStringLiteral("InvoiceID")).toString());
        Object_Query_List->open();
    });
}

void TfInvoice_Manager::DBGrid_InvoiceDrawColumnCell(QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Cells painted before the invoice query is open keep the grid's own style.
    if (!index.isValid() || !Object_Query_Invoice->isActive())
        return;
    const QVariant amount = Object_Query_Invoice->valueAt(index.row(), QStringLiteral("Amount"));
    if (cs::fmt::toCents(amount.toDouble()) == 0)
        option.backgroundBrush = kVoided;
}

void TfInvoice_Manager::Invoice_FindClick()
{
    // The same text is bound three times: exactly for the number and the salesman name, and
    // through likeContains as a title substring with backslash as the LIKE escape character.
    const QString k = Edit_InvoiceID->text();
    cs::ui::runAction([&] {
        openList(QStringLiteral("i.InvoiceID = :k OR s.Name = :k OR k.Title LIKE :pattern ESCAPE '\\'"),
                 QString::fromLatin1(kNewestFirst), {{"k", k}, {"pattern", cs::db::likeContains(k)}});
    });
}

void TfInvoice_Manager::DBGrid_MonthCellClick()
{
    if (!Query_Month->isActive() || Query_Month->isEmpty())
        return;
    QString from, to;
    // When no range comes back for the typed year and the chosen month, the invoice list stays as
    // it was.
    if (!yearMonthRange(Edit_CY->text(), Query_Month->value(QStringLiteral("NowMonth")).toInt(), &from, &to))
        return;
    cs::ui::runAction([&] {
        openList(QStringLiteral("i.RecordDate >= :From AND i.RecordDate < :To"), QString::fromLatin1(kOldestFirst),
                 {{"From", from}, {"To", to}});
    });
}

void TfInvoice_Manager::RefreshClick()
{
    // Reloads only the month totals; the invoice list keeps its current filter.
    cs::ui::runAction([&] { openYear(Query_Month, Edit_CY->text()); });
}

void TfInvoice_Manager::DBGrid2DblClick()
{
    if (!Object_Query_List->isActive() || Object_Query_List->isEmpty())
        return;
    // Opens the contract of the line that is current in the lines grid.
    OpenContract_View(this, Object_Query_List->value(QStringLiteral("ContractID")).toString());
}

void TfInvoice_Manager::Print_RepListClick()
{
    if (listEmpty())
        return;
    // The header values are read before the copy, from the invoice row that is current.
    const QString id = Object_Query_Invoice->value(QStringLiteral("InvoiceID")).toString();
    const QString customerId = Object_Query_Invoice->value(QStringLiteral("CustomerID")).toString();
    const QString title = Object_Query_Invoice->value(QStringLiteral("Title")).toString();
    const QString date = cs::report::dateText(Object_Query_Invoice->value(QStringLiteral("RecordDate")));
    // copied is set only once copyInvoiceToScratch has returned inside runAction, so the print
    // form opens only after the copy finished.
    bool copied = false;
    cs::ui::runAction([&] {
        copyInvoiceToScratch(id);
        copied = true;
    });
    if (copied)
        PrintInvoiceList(this, customerId, title, date, id);
}

void TfInvoice_Manager::changeInvoice(const QString& question, void (*change)(const QString&))
{
    if (listEmpty())
        return;
    // The id is taken before the confirmation, so the change applies to the row that was current
    // when the user was asked.
    const QString id = Object_Query_Invoice->value(QStringLiteral("InvoiceID")).toString();
    if (Messages::confirm(question) != Answer::Yes)
        return;
    cs::ui::runAction([&] {
        change(id);
        // Reopens with the filter the list already had. The reload of the lines that follows keeps
        // a deleted invoice's lines off the screen.
        Object_Query_Invoice->close();
        Object_Query_Invoice->open();
        DBGrid_InvoiceCellClick();
    });
}

void TfInvoice_Manager::Delete_InvoiceClick() { changeInvoice(QStringLiteral("你确认要删除本张开票吗？"), deleteInvoice); }

void TfInvoice_Manager::AnngelClick() { changeInvoice(QStringLiteral("你确认要作废本张发票吗？"), voidInvoice); }

void TfInvoice_Manager::Exit_FormClick() { close(); }

void TfInvoice_Manager::closeEvent(QCloseEvent* e)
{
    // All three datasets are closed before the base class handles the close.
    Object_Query_Invoice->close();
    Object_Query_List->close();
    Query_Month->close();
    cs::ui::Form::closeEvent(e);
}

// The shared QPointer holds the form while it is open.
void OpenInvoice_Manager(QWidget* owner) { cs::ui::openModal(fInvoice_Manager, owner); }

} // namespace cs::sales
