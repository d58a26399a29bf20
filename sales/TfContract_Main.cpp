/*
 * Runs the contract centre: three linked lists of salesmen, their customers and contracts, with
 * buttons that open, print and delete contracts. Clicking a salesman restricts both other lists to
 * that salesman, and clicking a customer restricts only the contracts. Searches and header clicks
 * replace the list state in m_customers and m_contracts, and openCustomers or openContracts then
 * rebuild the SQL through composeSql and reopen the dataset. Windows opened from here refresh the
 * lists through callbacks that hold a QPointer, so those callbacks do nothing once the centre is
 * gone. A delegate greys each contract row whose summed remainder is zero, and OpenContract_Main
 * keeps at most one centre in fContract_Main.
 */
#include "sales/TfContract_Main.h"
#include "common/SalesmanCode.h"
#include "sales/Openers.h"
#include "common/HelpList.h"
#include "masterdata/Openers.h"
#include "masterdata/TfCustomer_Add.h"
#include "platform/db/Dataset.h"
#include "platform/format/NumberFormat.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Opener.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace cs::sales {
using cs::db::Dataset;
using cs::db::Params;
using cs::ui::Messages;

namespace {

// The remainder of a contract is read per row shown: the sort and the restriction run on the
// contract table alone, and the correlated sum is worked out only for the rows a page returns.
const char* const kContractSelect =
    "SELECT c.UniqueID, c.ContractID, c.CustomerID, c.SalesID, c.Title, c.RecordDate,"
    " (SELECT SUM(l.Num - l.HaveSend) FROM sale_ContractList AS l WHERE l.ContractID = c.ContractID) AS Unless"
    " FROM sale_Contract AS c";
// No WHERE or ORDER BY here; composeSql appends both from m_customers.
const char* const kCustomerSelect = "SELECT * FROM sale_Customer";

// Background for the contract rows that FullyShipped accepts.
const QColor kShippedColour(146, 146, 146);

// Paints every cell of a fully shipped contract grey.
class ShippedRowDelegate : public QStyledItemDelegate {
public:
    // Asks the window, not the model, whether a row is grey, so the delegate works from
    // Object_Query_Contract's current rows.
    ShippedRowDelegate(TfContract_Main* window, QObject* parent) : QStyledItemDelegate(parent), m_window(window) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class fills the option first. Only the background of shipped rows is then
        // replaced, so other rows keep the default look.
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_window->RowIsGrey(index.row()))
            option->backgroundBrush = kShippedColour;
    }

private:
    TfContract_Main* m_window;
};

// The key last, in the sort's direction: pages read with an offset meet rows of equal sort value
// in one order, and an index on the sorted column serves the whole order.
QString composeSql(const QString& select, const QString& where, const QString& orderColumn, bool descending,
                   const QString& key)
{
    // For example, the where clause c.SalesID = :salesId, order column c."Title" descending and
    // key c.UniqueID give SELECT ... WHERE c.SalesID = :salesId ORDER BY c."Title" DESC,
    // c.UniqueID DESC. With an empty order column no ORDER BY is added, and the key is not
    // appended either.
    QString sql = select;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!orderColumn.isEmpty()) {
        const QString direction = descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
        sql += QStringLiteral(" ORDER BY ") + orderColumn + direction;
        // When the sort column is the key itself, it is not repeated.
        if (orderColumn != key)
            sql += QStringLiteral(", ") + key + direction;
    }
    return sql;
}

// The buttons do nothing while the list they act on is empty.
bool hasRows(const Dataset* ds) { return ds->isActive() && !ds->isEmpty(); }

} // namespace

// Deletes a contract and its payment, plan and production rows only when it has no order lines,
// and reports whether it went ahead. A contract number with no rows anywhere also returns true.
bool DeleteContract(const QString& contractId)
{
    const Params key{{"contractId", contractId}};
    bool hasLines = false;
    {
        cs::db::Transaction t;
        hasLines = cs::db::exists(
            QStringLiteral("SELECT 1 FROM sale_ContractList WHERE ContractID = :contractId LIMIT 1"), key);
        if (!hasLines) {
            // The number may be proposed again for a new contract, which must not inherit any of
            // these rows.
            for (const char* table : {"sale_Contract", "sale_ContractPay_1", "sale_PlanList", "sale_Manufacture"})
                cs::db::execute(
                    QStringLiteral("DELETE FROM %1 WHERE ContractID = :contractId").arg(QLatin1String(table)), key);
            // Only the branch that deleted commits; when lines exist, the transaction ends without
            // a commit and nothing has been written.
            t.commit();
        }
    }
    // The warning is shown after the transaction's scope has closed.
    if (hasLines)
        Messages::warning(QStringLiteral("本合同有订单，不能删除"));
    return !hasLines;
}

// Builds the datasets, grids, buttons and layout but opens nothing; PrepareForm loads the lists.
TfContract_Main::TfContract_Main(QWidget* parent) : MasterForm(parent)
{
    setObjectName(QStringLiteral("TfContract_Main"));
    setWindowTitle(QStringLiteral("合同管理中心"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);

    Object_Table_Sales = new Dataset(this);
    Object_Table_Sales->setObjectName(QStringLiteral("Object_Table_Sales"));
    // The salesmen the codes stand for, in entry order; each lists the customers of its code.
    Object_Table_Sales->setSql(QStringLiteral("SELECT s.* FROM sale_Sales AS s WHERE " CS_SALESMAN_OF_ITS_CODE("s")),
                               QStringLiteral("s.rowid"));
    // The salesman list is only browsed and selected from.
    Object_Table_Sales->setReadOnly(true);
    Object_Table_Sales->field(QStringLiteral("Name")).label = QStringLiteral("销售员");
    Object_Table_Sales->field(QStringLiteral("Mobile")).label = QStringLiteral("手机Mobile");
    Object_Table_Sales->setVisibleFields({"Name", "Mobile"});

    // The customer and contract datasets get their SQL later, from openCustomers and
    // openContracts; only captions and visible columns are set here.
    Object_Query_Customer = new Dataset(this);
    Object_Query_Customer->setObjectName(QStringLiteral("Object_Query_Customer"));
    Object_Query_Customer->field(QStringLiteral("CustomerID")).label = QStringLiteral("客户编号");
    Object_Query_Customer->field(QStringLiteral("Title")).label = QStringLiteral("客户名称 Customers  List");
    Object_Query_Customer->setVisibleFields({"CustomerID", "Title"});

    Object_Query_Contract = new Dataset(this);
    Object_Query_Contract->setObjectName(QStringLiteral("Object_Query_Contract"));
    Object_Query_Contract->field(QStringLiteral("ContractID")).label = QStringLiteral("合同编号");
    Object_Query_Contract->field(QStringLiteral("Title")).label = QStringLiteral("合同标题");
    Object_Query_Contract->field(QStringLiteral("RecordDate")).label = QStringLiteral("签订时间");
    Object_Query_Contract->setVisibleFields({"ContractID", "Title", "RecordDate"});

    using cs::masterdata::browseGrid;
    Object_DbGrid_Sales = browseGrid(QStringLiteral("Object_DbGrid_Sales"), Object_Table_Sales);
    Object_DbGrid_Customer = browseGrid(QStringLiteral("Object_DbGrid_Customer"), Object_Query_Customer);
    Object_DBGrid_Contract = browseGrid(QStringLiteral("Object_DBGrid_Contract"), Object_Query_Contract);
    // Contract titles are the long column.
    Object_DBGrid_Contract->setNameField(QStringLiteral("Title"));
    // Parented to the grid, so the delegate lives as long as the grid that uses it.
    Object_DBGrid_Contract->setItemDelegate(new ShippedRowDelegate(this, Object_DBGrid_Contract));
    // Only these two headers sort; the salesman list has no header-click handler.
    for (cs::ui::DbGrid* g : {Object_DbGrid_Customer, Object_DBGrid_Contract})
        g->horizontalHeader()->setSectionsClickable(true);

    strFind_Customer = new QLineEdit;
    strFind_Customer->setObjectName(QStringLiteral("strFind_Customer"));
    strFind_Customer->setToolTip(QStringLiteral("输入客户名称或者编号查找"));
    strFind_Contract = new QLineEdit;
    strFind_Contract->setObjectName(QStringLiteral("strFind_Contract"));
    strFind_Contract->setToolTip(QStringLiteral("输入合同编码或标题查找合同"));

    using cs::masterdata::pushButton;
    auto* FindCustomer = pushButton(QStringLiteral("FindCustomer"), QStringLiteral("查找(&S)"));
    auto* FindContract = pushButton(QStringLiteral("FindContract"), QStringLiteral("搜索(&F)"));
    auto* AllContract = pushButton(QStringLiteral("AllContract"), QStringLiteral("所有合同"));
    auto* NewCustomer = pushButton(QStringLiteral("NewCustomer"), QStringLiteral("新客户(&C)"));
    auto* AddContract = pushButton(QStringLiteral("AddContract"), QStringLiteral("录入合同"));
    auto* ModifyContract = pushButton(QStringLiteral("ModifyContract"), QStringLiteral("修改合同"));
    auto* ViewContract = pushButton(QStringLiteral("ViewContract"), QStringLiteral("查看合同"));
    auto* InfoContract = pushButton(QStringLiteral("InfoContract"), QStringLiteral("综合信息"));
    auto* DeleteContractButton = pushButton(QStringLiteral("DeleteContract"), QStringLiteral("删除合同"));
    auto* ContractList = pushButton(QStringLiteral("ContractList"), QStringLiteral("合同明细"));
    auto* CustomerTotal = pushButton(QStringLiteral("CustomerTotal"), QStringLiteral("合同汇总"));
    auto* Help = pushButton(QStringLiteral("Help"), QStringLiteral("帮助"));
    auto* ExitForm = pushButton(QStringLiteral("ExitForm"), QStringLiteral("退出"));
    // Exit also acts as the form's cancel button.
    setCancelButton(ExitForm);

    connect(FindCustomer, &QPushButton::clicked, this, &TfContract_Main::FindCustomerClick);
    connect(FindContract, &QPushButton::clicked, this, &TfContract_Main::FindContractClick);
    connect(AllContract, &QPushButton::clicked, this, &TfContract_Main::AllContractClick);
    connect(NewCustomer, &QPushButton::clicked, this, &TfContract_Main::NewCustomerClick);
    connect(AddContract, &QPushButton::clicked, this, &TfContract_Main::AddContractClick);
    connect(ModifyContract, &QPushButton::clicked, this, &TfContract_Main::ModifyContractClick);
    connect(ViewContract, &QPushButton::clicked, this, &TfContract_Main::ViewContractClick);
    connect(InfoContract, &QPushButton::clicked, this, &TfContract_Main::InfoContractClick);
    connect(DeleteContractButton, &QPushButton::clicked, this, &TfContract_Main::DeleteContractClick);
    connect(ContractList, &QPushButton::clicked, this, &TfContract_Main::ContractListClick);
    connect(CustomerTotal, &QPushButton::clicked, this, &TfContract_Main::CustomerTotalClick);
    connect(Help, &QPushButton::clicked, this, &TfContract_Main::HelpClick);
    connect(ExitForm, &QPushButton::clicked, this, &TfContract_Main::ExitFormClick);

    connect(Object_DbGrid_Sales, &QAbstractItemView::clicked, this, &TfContract_Main::Object_DbGrid_SalesCellClick);
    connect(Object_DbGrid_Customer, &QAbstractItemView::clicked, this,
            &TfContract_Main::Object_DbGrid_CustomerCellClick);
    connect(Object_DbGrid_Customer, &cs::ui::DbGrid::rowDoubleClicked, this,
            &TfContract_Main::Object_DbGrid_CustomerDblClick);
    connect(Object_DBGrid_Contract, &cs::ui::DbGrid::rowDoubleClicked, this,
            &TfContract_Main::Object_DBGrid_ContractDblClick);
    connect(Object_DbGrid_Customer->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TfContract_Main::Object_DbGrid_CustomerTitleClick);
    connect(Object_DBGrid_Contract->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TfContract_Main::Object_DBGrid_ContractTitleClick);

    // Layout: the three lists side by side, each search above its list, the buttons on the right.
    auto* customerSearch = new QHBoxLayout;
    customerSearch->addWidget(new QLabel(QStringLiteral("关键字：")));
    customerSearch->addWidget(strFind_Customer, 1);
    customerSearch->addWidget(FindCustomer);
    auto* contractSearch = new QHBoxLayout;
    contractSearch->addWidget(new QLabel(QStringLiteral("标题/编号：")));
    contractSearch->addWidget(strFind_Contract, 1);
    contractSearch->addWidget(FindContract);
    contractSearch->addWidget(AllContract);

    auto* salesColumn = new QVBoxLayout;
    salesColumn->addWidget(NewCustomer);
    salesColumn->addWidget(Object_DbGrid_Sales, 1);
    auto* customerColumn = new QVBoxLayout;
    customerColumn->addLayout(customerSearch);
    customerColumn->addWidget(Object_DbGrid_Customer, 1);
    auto* contractColumn = new QVBoxLayout;
    contractColumn->addLayout(contractSearch);
    contractColumn->addWidget(Object_DBGrid_Contract, 1);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {AddContract, ModifyContract, ViewContract, InfoContract, DeleteContractButton})
        buttons->addWidget(b);
    buttons->addSpacing(16);
    for (QPushButton* b : {ContractList, CustomerTotal})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(Help);
    buttons->addWidget(ExitForm);

    auto* top = new QHBoxLayout(this);
    // Stretch factors 3, 4 and 6 give the contract list the widest column.
    top->addLayout(salesColumn, 3);
    top->addLayout(customerColumn, 4);
    top->addLayout(contractColumn, 6);
    top->addLayout(buttons);
    resize(1100, 620);
}

void TfContract_Main::PrepareForm()
{
    Object_Table_Sales->open();
    // Default customer state: no restriction, newest UniqueID first. It survives only when there
    // are no salesmen, because showSalesman replaces it otherwise.
    m_customers = {QString(), {}, QStringLiteral("UniqueID"), true};
    m_contracts = {};
    // With no salesmen, every customer and every contract is listed, the contracts in no stated
    // order.
    if (Object_Table_Sales->isEmpty()) {
        openCustomers();
        openContracts();
        return;
    }
    // Otherwise both lists start restricted to the salesman on the current row.
    showSalesman();
}

// ---------------------------------------------------------------- lists

void TfContract_Main::openCustomers()
{
    // UniqueID breaks ties in the customer sort, and the saved parameters are bound after setSql
    // on every open.
    const QString sql = composeSql(QLatin1String(kCustomerSelect), m_customers.where, m_customers.orderColumn,
                                   m_customers.descending, QStringLiteral("UniqueID"));
    Object_Query_Customer->setSql(sql);
    for (auto it = m_customers.params.begin(); it != m_customers.params.end(); ++it)
        Object_Query_Customer->setParam(it.key(), it.value());
    Object_Query_Customer->open();
}

void TfContract_Main::openContracts()
{
    // The key is qualified because kContractSelect aliases the contract table as c.
    const QString sql = composeSql(QLatin1String(kContractSelect), m_contracts.where, m_contracts.orderColumn,
                                   m_contracts.descending, QStringLiteral("c.UniqueID"));
    Object_Query_Contract->setSql(sql);
    for (auto it = m_contracts.params.begin(); it != m_contracts.params.end(); ++it)
        Object_Query_Contract->setParam(it.key(), it.value());
    Object_Query_Contract->open();
}

void TfContract_Main::restrictContracts(const QString& where, const Params& params)
{
    // A new restriction drops any contract sort, leaving no order column and ascending.
    // m_contractSorted is left as it is, so a later click on the column last sorted ascending
    // sorts it descending at once.
    m_contracts = {where, params, QString(), false};
    openContracts();
}

void TfContract_Main::RefreshCustomers(const QString& customerId)
{
    cs::ui::runAction([&] {
        openCustomers();
        // After a customer card is saved, the list is rebuilt under its current state and the
        // cursor is moved to the customer the card returned.
        Object_Query_Customer->locate(QStringLiteral("CustomerID"), customerId, true);
    });
}

void TfContract_Main::RefreshContracts()
{
    cs::ui::runAction([&] { openContracts(); });
}

bool TfContract_Main::FullyShipped(const QVariant& unless)
{
    // A null remainder, which SUM gives for a contract with no order lines, never greys the row.
    if (unless.isNull() || !unless.isValid())
        return false;
    // The remainder is rounded to four decimals first. 0.00004 rounds to 0 and greys the row,
    // while 0.0001 or a negative remainder such as -1 does not.
    return cs::fmt::roundHalfUp(unless.toDouble(), 4) == 0.0;
}

bool TfContract_Main::RowIsGrey(int row) const
{
    // Read for each painted row from the contract dataset's Unless column.
    return FullyShipped(Object_Query_Contract->valueAt(row, QStringLiteral("Unless")));
}

void TfContract_Main::showSalesman()
{
    const QVariant salesId = Object_Table_Sales->value(QStringLiteral("SalesID"));
    // Both lists follow the salesman on the current row, each with its sort cleared.
    m_customers = {QStringLiteral("SalesID = :salesId"), {{"salesId", salesId}}, QString(), false};
    openCustomers();
    restrictContracts(QStringLiteral("c.SalesID = :salesId"), {{"salesId", salesId}});
}

void TfContract_Main::Object_DbGrid_SalesCellClick()
{
    // An empty or closed salesman list ignores the click.
    if (!hasRows(Object_Table_Sales))
        return;
    cs::ui::runAction([&] { showSalesman(); });
}

void TfContract_Main::Object_DbGrid_CustomerCellClick()
{
    if (!hasRows(Object_Query_Customer))
        return;
    // A customer click restricts the contracts only; the customer list keeps its state.
    const QVariant customerId = Object_Query_Customer->value(QStringLiteral("CustomerID"));
    cs::ui::runAction(
        [&] { restrictContracts(QStringLiteral("c.CustomerID = :customerId"), {{"customerId", customerId}}); });
}

void TfContract_Main::FindCustomerClick()
{
    const QString text = strFind_Customer->text();
    cs::ui::runAction([&] {
        // Matches an exact customer number or a title containing the text, and clears the sort.
        // The pattern from likeContains is read with backslash as the LIKE escape character.
        m_customers = {QStringLiteral("CustomerID = :findText OR Title LIKE :findPattern ESCAPE '\\'"),
                       {{"findText", text}, {"findPattern", cs::db::likeContains(text)}},
                       QString(),
                       false};
        openCustomers();
    });
    // Runs after the search so the contracts follow the customer now under the cursor. If the
    // search found none, hasRows stops it and the contracts stay as they were.
    Object_DbGrid_CustomerCellClick();
}

void TfContract_Main::FindContractClick()
{
    const QString text = strFind_Contract->text();
    cs::ui::runAction([&] {
        // The same exact-number-or-contained-title search, applied to contracts without touching
        // the customer list.
        restrictContracts(QStringLiteral("c.ContractID = :findText OR c.Title LIKE :findPattern ESCAPE '\\'"),
                          {{"findText", text}, {"findPattern", cs::db::likeContains(text)}});
    });
}

void TfContract_Main::AllContractClick()
{
    // Lifts every contract restriction and sort.
    cs::ui::runAction([&] { restrictContracts(QString(), {}); });
}

// Decides the direction by remembering the last ascending column, compared case-insensitively.
// Clicks on Title, Title, Title, RecordDate, Title give ascending, descending, descending,
// ascending, ascending, because lastAscending only changes on a new column.
bool TfContract_Main::sortDescending(const QString& field, QString& lastAscending)
{
    if (field.compare(lastAscending, Qt::CaseInsensitive) == 0)
        return true;
    lastAscending = field;
    return false;
}

void TfContract_Main::Object_DbGrid_CustomerTitleClick(int column)
{
    const QString field = Object_Query_Customer->fieldAtColumn(column);
    if (field.isEmpty() || !Object_Query_Customer->isActive())
        return;
    m_customers.descending = sortDescending(field, m_customerSorted);
    // The field name is double-quoted as an SQL identifier.
    m_customers.orderColumn = QLatin1Char('"') + field + QLatin1Char('"');
    cs::ui::runAction([&] { openCustomers(); });
}

void TfContract_Main::Object_DBGrid_ContractTitleClick(int column)
{
    const QString field = Object_Query_Contract->fieldAtColumn(column);
    if (field.isEmpty() || !Object_Query_Contract->isActive())
        return;
    m_contracts.descending = sortDescending(field, m_contractSorted);
    // Qualified with c so that it names the contract table's column in the aliased select.
    m_contracts.orderColumn = QStringLiteral("c.\"%1\"").arg(field);
    cs::ui::runAction([&] { openContracts(); });
}

// ---------------------------------------------------------------- customers

void TfContract_Main::openCustomerCard(const QString& salesId, const QString& customerId, int mode)
{
    // The callback may run after this window has gone; the QPointer then turns it into a no-op.
    QPointer<TfContract_Main> self(this);
    cs::masterdata::OpenCustomer_Add(this, cs::masterdata::TfCustomer_Add::ContractCentre, salesId, customerId, mode,
                                     [self](const QString& id) {
                                         if (self)
                                             self->RefreshCustomers(id);
                                     });
}

void TfContract_Main::NewCustomerClick()
{
    if (!hasRows(Object_Table_Sales))
        return;
    // A new customer for the current salesman, with its SalesID trimmed and no customer number.
    openCustomerCard(Object_Table_Sales->value(QStringLiteral("SalesID")).toString().trimmed(), QString(),
                     cs::masterdata::TfCustomer_Add::Add);
}

void TfContract_Main::Object_DbGrid_CustomerDblClick()
{
    if (!hasRows(Object_Query_Customer))
        return;
    // Shows the current customer; no salesman is passed.
    openCustomerCard(QString(), Object_Query_Customer->value(QStringLiteral("CustomerID")).toString(),
                     cs::masterdata::TfCustomer_Add::View);
}

// ---------------------------------------------------------------- contracts

void TfContract_Main::AddContractClick()
{
    // A contract needs a selected customer, whose salesman and number are passed on.
    if (!hasRows(Object_Query_Customer)) {
        Messages::warning(QStringLiteral("增加合同前，请先选择客户名称"));
        return;
    }
    const QString salesId = Object_Query_Customer->value(QStringLiteral("SalesID")).toString();
    const QString customerId = Object_Query_Customer->value(QStringLiteral("CustomerID")).toString();
    OpenContract_Add(this, salesId, customerId, QStringLiteral("0"), 1, contractRefresh());
}

std::function<void()> TfContract_Main::contractRefresh()
{
    // Holds only a QPointer, so a contract window that outlives the centre refreshes nothing.
    return [self = QPointer<TfContract_Main>(this)] {
        if (self)
            self->RefreshContracts();
    };
}

void TfContract_Main::openContractWindow(int mode)
{
    if (!hasRows(Object_Query_Contract))
        return;
    const QString contractId = Object_Query_Contract->value(QStringLiteral("ContractID")).toString();
    QString salesId, customerId;
    bool found = false;
    cs::ui::runAction([&] {
        // SalesID and CustomerID are read again from sale_Contract by UniqueID rather than taken
        // from the list row, so the window gets the stored values. If the contract was deleted
        // since the list loaded, found stays false and nothing opens.
        cs::db::Query q(QStringLiteral("SELECT SalesID, CustomerID FROM sale_Contract WHERE UniqueID = :uniqueId"),
                        Params{{"uniqueId", Object_Query_Contract->value(QStringLiteral("UniqueID"))}});
        q.exec();
        if (q.next()) {
            salesId = q.value(0).toString();
            customerId = q.value(1).toString();
            found = true;
        }
    });
    if (!found)
        return;
    OpenContract_Add(this, salesId, customerId, contractId, mode, contractRefresh());
}

void TfContract_Main::ModifyContractClick() { openContractWindow(0); }

void TfContract_Main::ViewContractClick() { openContractWindow(2); }

// A double-click opens with the same mode as the View button.
void TfContract_Main::Object_DBGrid_ContractDblClick() { openContractWindow(2); }

void TfContract_Main::InfoContractClick()
{
    if (!hasRows(Object_Query_Contract))
        return;
    OpenContract_View(this, Object_Query_Contract->value(QStringLiteral("ContractID")).toString());
}

void TfContract_Main::DeleteContractClick()
{
    if (!hasRows(Object_Query_Contract))
        return;
    const QString contractId = Object_Query_Contract->value(QStringLiteral("ContractID")).toString();
    cs::ui::runAction([&] {
        // The list is reloaded only when the delete went ahead; a refused delete has already shown
        // its warning.
        if (DeleteContract(contractId))
            openContracts();
    });
}

void TfContract_Main::ContractListClick()
{
    if (!hasRows(Object_Query_Contract))
        return;
    PrintContractList(this, Object_Query_Contract->value(QStringLiteral("ContractID")).toString());
}

void TfContract_Main::CustomerTotalClick()
{
    if (!hasRows(Object_Query_Customer))
        return;
    // Passes the current customer's number and title.
    cs::masterdata::PrintCustomerTotal(this, Object_Query_Customer->value(QStringLiteral("CustomerID")).toString(),
                       QStringLiteral("Customer"), Object_Query_Customer->value(QStringLiteral("Title")).toString());
}

void TfContract_Main::HelpClick() { ShowHelp(QStringLiteral("Contract001")); }

void TfContract_Main::ExitFormClick() { close(); }

void OpenContract_Main(QWidget* owner, bool modal)
{
    // One centre: its lists are the whole contract book, and the windows it opens refresh it.
    if (fContract_Main) {
        // An open centre is restored if minimised and brought to the front, instead of a second
        // one being made.
        if (fContract_Main->isMinimized())
            fContract_Main->showNormal();
        fContract_Main->raise();
        fContract_Main->activateWindow();
        return;
    }
    fContract_Main = new TfContract_Main(owner);
    // Only a prepared window is shown; otherwise the call ends here.
    if (!cs::ui::prepareOrDiscard(fContract_Main))
        return;
    // The caller's flag chooses between modal and modeless display.
    if (modal)
        fContract_Main->showModal();
    else
        fContract_Main->showModeless();
}

} // namespace cs::sales
