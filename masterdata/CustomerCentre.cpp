/*
 * Runs a customer browser with two read-only grids: a left list from the spec's own SQL, and a
 * customer list whose owed, paid and overdue totals are summed from sale_ReckonCenter. A click on
 * a left row, the search box and the debtor and over-limit buttons each rebuild the customer query
 * through showCustomers. showCustomers keeps the last condition and parameters, so deletes and
 * card refreshes reload the same filter. The other buttons pass the current customer's CustomerID
 * to card, print, label and help windows. PrepareForm opens the left list and fills the customers,
 * and closing the window closes both queries.
 */
#include "masterdata/CustomerCentre.h"
#include "common/HelpList.h"
#include "masterdata/Openers.h"
#include "masterdata/TfCustomer_Add.h"
#include "platform/db/Dataset.h"
#include "platform/format/NumberFormat.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cs::masterdata {
using cs::db::Dataset;

namespace {
// What the customer owes over all its receivable rows, the opening balance included.
const char* kArrears = "(SELECT sum(r.Arrearage) FROM sale_ReckonCenter AS r WHERE r.CustomerID = c.CustomerID)";

// Gives a money column its title, the shared amount display format and a right-aligned title.
void showAmount(Dataset* ds, const QString& field, const QString& title)
{
    cs::db::Field& f = ds->field(field);
    f.label = title;
    f.displayFormat = QString::fromLatin1(cs::fmt::kAmountFormat);
    f.titleAlignment = Qt::AlignRight | Qt::AlignVCenter;
}
} // namespace

// condition becomes a WHERE clause on the alias c, and an empty condition lists every customer;
// "c.CustomerID = :cFind" yields "... FROM sale_Customer AS c WHERE c.CustomerID = :cFind ORDER BY
// c.Title, c.UniqueID". A customer with no ledger rows gets NULL sums, since SQL's sum over no
// rows is NULL.
QString customerListSql(const QString& condition)
{
    // One walk of the customers in title order (the Title index), each customer's sums read
    // through the ledger's CustomerID index: the first rows come at once on any number of
    // customers, and a filter costs one pass. UniqueID breaks ties so pages never overlap.
    return QStringLiteral(
               "SELECT c.CustomerID AS CustomerID, c.Title AS Title, %1 AS Amount, "
               "(SELECT sum(r.Payment) FROM sale_ReckonCenter AS r WHERE r.CustomerID = c.CustomerID) AS PaymentSum, "
               "(SELECT sum(r.OverDue30 + r.OverDue60 + r.OverDue90 + r.OverDue120 + r.OverDueUp) "
               "FROM sale_ReckonCenter AS r WHERE r.CustomerID = c.CustomerID) AS OverDue "
               "FROM sale_Customer AS c%2 ORDER BY c.Title, c.UniqueID")
        .arg(QLatin1String(kArrears), condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition);
}

TCustomerCentre::TCustomerCentre(CustomerCentreSpec spec, QWidget* parent) : MasterForm(parent), m_spec(std::move(spec))
{
    setObjectName(m_spec.className);
    setWindowTitle(m_spec.caption);

    // The left list's SQL and columns come wholly from the spec; an Amount column gets the money
    // format, the others only their titles.
    Object_Query_Sales = new Dataset(this);
    Object_Query_Sales->setObjectName(QStringLiteral("Object_Query_Sales"));
    Object_Query_Sales->setSql(m_spec.leftSql);
    QStringList left;
    for (const auto& c : m_spec.leftColumns) {
        left << c.field;
        if (c.field == QLatin1String("Amount"))
            showAmount(Object_Query_Sales, c.field, c.title);
        else
            Object_Query_Sales->field(c.field).label = c.title;
    }
    Object_Query_Sales->setVisibleFields(left);

    // The customer query gets titles and formats here but no SQL until showCustomers supplies it.
    Object_Query_Customer = new Dataset(this);
    Object_Query_Customer->setObjectName(QStringLiteral("Object_Query_Customer"));
    Object_Query_Customer->field(QStringLiteral("Title")).label = QStringLiteral("客户名称");
    showAmount(Object_Query_Customer, QStringLiteral("Amount"), QStringLiteral("欠款总金额"));
    showAmount(Object_Query_Customer, QStringLiteral("PaymentSum"), QStringLiteral("到帐总金额"));
    showAmount(Object_Query_Customer, QStringLiteral("OverDue"), QStringLiteral("逾期总金额"));
    Object_Query_Customer->setVisibleFields({"Title", "Amount", "PaymentSum", "OverDue"});

    Object_DBGrid_Sales = new cs::ui::DbGrid;
    Object_DBGrid_Sales->setObjectName(QStringLiteral("Object_DBGrid_Sales"));
    Object_DBGrid_Sales->setEditing(false);
    Object_DBGrid_Sales->setDataset(Object_Query_Sales);
    Object_DBGrid_Customer = new cs::ui::DbGrid;
    Object_DBGrid_Customer->setObjectName(QStringLiteral("Object_DBGrid_Customer"));
    Object_DBGrid_Customer->setEditing(false);
    Object_DBGrid_Customer->setDataset(Object_Query_Customer);
    setEscapeLeavesGrid(Object_DBGrid_Sales);
    setEscapeLeavesGrid(Object_DBGrid_Customer);
    // Only a mouse click on the left list reloads the customers; moving with the keys does not.
    connect(Object_DBGrid_Sales, &QAbstractItemView::clicked, this, &TCustomerCentre::Object_DBGrid_SalesCellClick);
    connect(Object_DBGrid_Customer, &cs::ui::DbGrid::rowDoubleClicked, this,
            &TCustomerCentre::Object_DBGrid_CustomerDblClick);

    Edit_Customer = new QLineEdit;
    Edit_Customer->setObjectName(QStringLiteral("Edit_Customer"));
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("客户编码或名称：")));
    search->addWidget(Edit_Customer, 1);

    // One entry per button; present false drops a button from the layout, which hasAdd does for
    // Add and for Button1.
    struct ButtonDef {
        const char* name;
        QString caption;
        void (TCustomerCentre::*slot)();
        bool present;
    };
    const ButtonDef defs[] = {
        {"Find_Customer", QStringLiteral("查找(&F)"), &TCustomerCentre::Find_CustomerClick, true},
        {"QianKuan_Customer", QStringLiteral("欠款客户"), &TCustomerCentre::QianKuan_CustomerClick, true},
        {"Over_Customer", QStringLiteral("超额客户"), &TCustomerCentre::Over_CustomerClick, true},
        {"ChuiKuan_Customer", QStringLiteral("催款通知单"), &TCustomerCentre::ChuiKuan_CustomerClick, true},
        {"Customer_Add", QStringLiteral("增加(&A)"), &TCustomerCentre::Customer_AddClick, m_spec.hasAdd},
        {"Customer_Modify", QStringLiteral("修改(&M)"), &TCustomerCentre::Customer_ModifyClick, true},
        {"Customer_Delete", QStringLiteral("删除(&D)"), &TCustomerCentre::Customer_DeleteClick, true},
        {"Customer_View", QStringLiteral("查看(&V)"), &TCustomerCentre::Customer_ViewClick, true},
        {"Customer_Print", m_spec.printCaption, &TCustomerCentre::Customer_PrintClick, true},
        {"LabelPrinter", QStringLiteral("标签(&L)"), &TCustomerCentre::LabelPrinterClick, true},
        {"Total", QStringLiteral("汇总(&T)"), &TCustomerCentre::TotalClick, true},
        {"Button1", QStringLiteral("打印(&P)"), &TCustomerCentre::Button1Click, m_spec.hasAdd},
        {"Customer_Help", QStringLiteral("帮助(&H)"), &TCustomerCentre::Customer_HelpClick, true},
        {"Exit_Form", QStringLiteral("退出(&X)"), &TCustomerCentre::Exit_FormClick, true},
    };
    auto* buttons = new QGridLayout;
    int at = 0;
    for (const ButtonDef& d : defs) {
        if (!d.present)
            continue;
        QPushButton* b = pushButton(QString::fromLatin1(d.name), d.caption);
        // Exit_FormClick is virtual: the picker hands its customer over first.
        connect(b, &QPushButton::clicked, this, [this, slot = d.slot] { (this->*slot)(); });
        // Only present buttons advance at, so the layout fills seven to a row without gaps:
        // fourteen buttons make two full rows, and the twelve without hasAdd make rows of seven
        // and five.
        buttons->addWidget(b, at / 7, at % 7);
        ++at;
        if (d.slot == &TCustomerCentre::Exit_FormClick)
            setCancelButton(b);
    }

    // The left list takes what its names and totals need; the customers the rest.
    Object_DBGrid_Sales->setWidthFromColumns(true);
    auto* lists = new QHBoxLayout;
    lists->addWidget(Object_DBGrid_Sales);
    lists->addWidget(Object_DBGrid_Customer, 1);
    auto* top = new QVBoxLayout(this);
    top->addLayout(search);
    top->addLayout(lists, 1);
    top->addLayout(buttons);
    resize(900, 560);
}

TCustomerCentre::~TCustomerCentre() = default;

void TCustomerCentre::PrepareForm()
{
    Object_Query_Sales->open();
    // The customers of the left list's first row, or every customer while that list is empty.
    if (Object_Query_Sales->isEmpty())
        showCustomers(QString());
    else
        Object_DBGrid_SalesCellClick();
}

// The query is closed before its SQL changes, and condition and params are stored for
// ReloadCustomers and Customer_DeleteClick to repeat. Params are bound by name, so their keys must
// match the condition's placeholders.
void TCustomerCentre::showCustomers(const QString& condition, const cs::db::Params& params)
{
    Object_Query_Customer->close();
    m_condition = condition;
    m_params = params;
    Object_Query_Customer->setSql(customerListSql(condition));
    for (auto it = params.begin(); it != params.end(); ++it)
        Object_Query_Customer->setParam(it.key(), it.value());
    Object_Query_Customer->open();
}

// Rereads the list under the current filter, then moves to customerId so the row just worked on
// stays current.
void TCustomerCentre::ReloadCustomers(const QString& customerId)
{
    showCustomers(m_condition, m_params);
    Object_Query_Customer->locate(QStringLiteral("CustomerID"), customerId, true);
}

// Empty when the left list is closed or has no rows; otherwise the current row's keyField as text.
QString TCustomerCentre::leftKey() const
{
    if (!Object_Query_Sales->isActive() || Object_Query_Sales->isEmpty())
        return QString();
    return Object_Query_Sales->value(m_spec.keyField).toString();
}

// The buttons that act on one customer test this first.
bool TCustomerCentre::hasCustomer() const
{
    return Object_Query_Customer->isActive() && !Object_Query_Customer->isEmpty();
}

QString TCustomerCentre::currentCustomerId() const
{
    return hasCustomer() ? Object_Query_Customer->value(QStringLiteral("CustomerID")).toString() : QString();
}

void TCustomerCentre::Object_DBGrid_SalesCellClick()
{
    if (!Object_Query_Sales->isActive() || Object_Query_Sales->isEmpty())
        return;
    // keyField is one of the code columns fixed by the window's definition.
    cs::ui::runAction([&] {
        // Lists the customers whose keyField equals the left row's key, bound as a parameter.
        showCustomers(QStringLiteral("c.%1 = :cKey").arg(m_spec.keyField), {{"cKey", leftKey()}});
    });
}

void TCustomerCentre::Find_CustomerClick()
{
    // An empty edit gives a null text, which would bind as NULL and find nobody.
    const QString text = Edit_Customer->text().isEmpty() ? QStringLiteral("") : Edit_Customer->text();
    cs::ui::runAction([&] {
        // Matches an exact CustomerID or a Title containing the text; the ESCAPE clause makes
        // backslash the escape character in the pattern likeContains builds.
        showCustomers(QStringLiteral("(c.CustomerID = :cFind OR c.Title LIKE :cLike ESCAPE '\\')"),
                      {{"cFind", text}, {"cLike", cs::db::likeContains(text)}});
    });
}

// For example, rows of 120.50 and -120.50 whose sum comes out as a tiny floating remainder round
// to 0, and the customer is left out.
void TCustomerCentre::QianKuan_CustomerClick()
{
    // Owed to the cent: a sum of rows settled to nothing is no debt.
    cs::ui::runAction([&] { showCustomers(QStringLiteral("round(%1, 2) > 0").arg(QLatin1String(kArrears))); });
}

void TCustomerCentre::Over_CustomerClick()
{
    // No limit, or no receivable rows, gives no difference: such a customer never qualifies.
    cs::ui::runAction([&] {
        showCustomers(QStringLiteral("round(c.Arrearage - %1, 2) < 0").arg(QLatin1String(kArrears)));
    });
}

void TCustomerCentre::ChuiKuan_CustomerClick()
{
    if (hasCustomer())
        PrintCustomerNotice(this, currentCustomerId());
}

void TCustomerCentre::Customer_PrintClick() { PrintCustomerList(this); }

// Only specs with refreshedByCard pass a refresh, which reloads the list and returns to the
// customer the card reports; otherwise an empty function is passed.
void TCustomerCentre::openCard(const QString& salesId, const QString& customerId, int mode)
{
    std::function<void(const QString&)> refresh;
    if (m_spec.refreshedByCard)
        refresh = [this](const QString& id) { ReloadCustomers(id); };
    OpenCustomer_Add(this, TfCustomer_Add::CustomerCentre, salesId, customerId, mode, std::move(refresh));
}

// A new customer takes its key from the current left row, so Add does nothing while that list is
// closed or empty.
void TCustomerCentre::Customer_AddClick()
{
    if (!Object_Query_Sales->isActive() || Object_Query_Sales->isEmpty())
        return;
    openCard(leftKey(), QString(), TfCustomer_Add::Add);
}

void TCustomerCentre::Customer_ModifyClick()
{
    if (hasCustomer())
        openCard(QString(), currentCustomerId(), TfCustomer_Add::Modify);
}

void TCustomerCentre::Customer_ViewClick()
{
    if (hasCustomer())
        openCard(QString(), currentCustomerId(), TfCustomer_Add::View);
}

void TCustomerCentre::Customer_DeleteClick()
{
    if (!hasCustomer())
        return;
    const QString id = currentCustomerId();
    cs::ui::runAction([&] {
        // Only contracts stop the delete; shipments, receipts, fees and the opening balance
        // keep the number they carry.
        if (cs::db::exists(QStringLiteral("SELECT 1 FROM sale_Contract WHERE CustomerID = :c LIMIT 1"), {{"c", id}}))
            cs::ui::Messages::information(QStringLiteral("对不起，本客户已经有合同，不能删除"));
        else
            cs::db::execute(QStringLiteral("DELETE FROM sale_Customer WHERE CustomerID = :c"), {{"c", id}});
        // The row number is kept, not the CustomerID: deleting row 3 of 5 lands on the former row
        // 4, and deleting row 5 of 5 fails setRecNo and moves to the new row 4. A refused delete
        // reloads as well and stays on the same customer.
        const int row = Object_Query_Customer->recNo();
        showCustomers(m_condition, m_params);
        // The row that took the deleted one's place; the new last row when it was the last.
        if (!Object_Query_Customer->setRecNo(row) && !Object_Query_Customer->isEmpty())
            Object_Query_Customer->last();
    });
}

void TCustomerCentre::Object_DBGrid_CustomerDblClick()
{
    if (hasCustomer())
        OpenCustomer_View(this, currentCustomerId());
}

// The label window also gets the left row's key, which may be empty, and the spec's kind.
void TCustomerCentre::LabelPrinterClick()
{
    if (hasCustomer())
        OpenCustomer_Label(this, leftKey(), m_spec.kind, currentCustomerId());
}

void TCustomerCentre::TotalClick()
{
    if (!hasCustomer())
        return;
    PrintCustomerTotal(this, currentCustomerId(), QStringLiteral("Customer"),
                                  Object_Query_Customer->value(QStringLiteral("Title")).toString());
}

void TCustomerCentre::Customer_HelpClick() { ShowHelp(QStringLiteral("Customer001")); }

void TCustomerCentre::Button1Click() { printWindowImage(this); }

void TCustomerCentre::Exit_FormClick() { close(); }

// Both queries are closed before the base class handles the event.
void TCustomerCentre::closeEvent(QCloseEvent* e)
{
    Object_Query_Sales->close();
    Object_Query_Customer->close();
    MasterForm::closeEvent(e);
}

} // namespace cs::masterdata
