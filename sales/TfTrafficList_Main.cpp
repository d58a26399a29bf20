/*
 * Manages freight costs per customer. It shows a list of customers with each one's freight total,
 * the selected customer's shipments (newest first) with the lines of the selected shipment, the
 * customer's own freight rows, which can be edited, and every freight row of the company. Picking
 * a customer reopens its freight rows and shipments, and picking a shipment reopens its lines.
 * m_quiet silences these cascades while lists are reopened in bulk; one explicit call then brings
 * the dependent lists in line. PrepareForm must run before use, because the constructor opens no
 * dataset.
 */
#include "sales/TfTrafficList_Main.h"
#include "common/SalesmanCode.h"
#include "common/HelpList.h"
#include "masterdata/Openers.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/format/NumberFormat.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Opener.h"
#include "sales/BrowseParts.h"
#include "sales/CostParts.h"
#include "sales/Openers.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cs::sales {
using cs::db::Dataset;
using cs::ui::Messages;

namespace {

// Customers whose salesman exists, with their freight totals (read from the customer index,
// which holds the amounts too).
const char* kCustomerSelect =
    "SELECT s.Name, c.CustomerID, c.Title, "
    "(SELECT Sum(t.Fee) FROM sale_TrafficList AS t WHERE t.CustomerID = c.CustomerID) AS FeeSum "
    "FROM sale_Customer AS c INNER JOIN sale_Sales AS s ON " CS_SALESMAN_BY_CODE("s", "c.SalesID");
// Kept apart from kCustomerSelect so that openCustomers can put an optional WHERE clause between
// the two.
const char* kCustomerOrder = " ORDER BY s.Name, c.CustomerID";

// One row per shipment, newest first; its amount is read per row as the grid fetches it, so all
// shipments open at once.
const char* kShipmentSelect =
    "SELECT c.UniqueID, c.CustomerID, c.ConsigID, c.RecordDate, c.Days, c.Target, c.Addr, c.Tel, c.Rel, "
    "(SELECT Sum(l.Num * l.Price) FROM sale_ConsignmentList AS l WHERE l.ConsigID = c.ConsigID) AS Amount "
    "FROM sale_Consignment AS c";

// Choices offered in the pick list of the freight grid's TrafficType column.
const QStringList kTrafficTypes{QStringLiteral("铁运"), QStringLiteral("汽运"), QStringLiteral("船运"),
                                QStringLiteral("空运"), QStringLiteral("邮寄"), QStringLiteral("其它")};
// Choices offered in the pick list of the TrafficKind column.
const QStringList kTrafficKinds{QStringLiteral("供方负担"), QStringLiteral("代垫运费")};

} // namespace

TfTrafficList_Main::TfTrafficList_Main(QWidget* parent)
    : CostEntryForm(QStringLiteral("帮助(&H)"), QStringLiteral("Traffic001"), parent)
{
    setObjectName(QStringLiteral("TfTrafficList_Main"));
    setWindowTitle(QStringLiteral("运输费用处理中心"));

    Object_Query_Customer = headedQuery(this, QStringLiteral("Object_Query_Customer"),
                                        {{"Name", "销售员"}, {"Title", "客户名称"}, {"FeeSum", "运费总金额"}}, {"FeeSum"});
    Object_Query_Consig = headedQuery(this, QStringLiteral("Object_Query_Consig"),
                                      {{"RecordDate", "发货日期"}, {"ConsigID", "发货单号"}, {"Amount", "发货总金额"},
                                       {"Target", "目的地"}, {"Days", "在途"}, {"Rel", "联系人"}, {"Tel", "联系电话"},
                                       {"Addr", "收货地址"}},
                                      {"Amount"});
    Object_Query_List = headedQuery(this, QStringLiteral("Object_Query_List"),
                                    {{"ConsigID", "发货单号"}, {"ContractID", "合同号"}, {"Name", "品名"}, {"Model", "型号"},
                                     {"Spec", "规格"}, {"Num", "数量"}, {"Price", "单价"}, {"Amount", "金额"}},
                                    {"Num", "Price", "Amount"});
    Object_Query_List->setSql(QStringLiteral(
        "SELECT ContractID, ConsigID, Name, Model, Spec, Num, Price, Num * Price AS Amount "
        "FROM sale_ConsignmentList WHERE ConsigID = :ConsigID ORDER BY UniqueID"));
    // Gives :ConsigID a value before the first open; Object_DBGrid_ConsigCellClick replaces it
    // with the selected shipment's id.
    Object_Query_List->setParam(QStringLiteral("ConsigID"), QString());
    Object_Query_All = headedQuery(this, QStringLiteral("Object_Query_All"),
                                   {{"RecordDate", "日期"}, {"ConsigID", "发货单号"}, {"Fee", "运输费金额"},
                                    {"TrafficType", "运输方式"}, {"TrafficKind", "费用类型"}, {"Name", "销售员"},
                                    {"Title", "客户"}},
                                   {"Fee"});
    // The LEFT JOINs keep a freight row in the company list even when its customer or salesman row
    // cannot be matched; those columns are then empty.
    Object_Query_All->setSql(QStringLiteral(
        "SELECT t.UniqueID, t.RecordDate, t.ConsigID, t.Fee, t.TrafficType, t.TrafficKind, s.Name, c.Title "
        "FROM sale_TrafficList AS t LEFT JOIN sale_Customer AS c ON c.CustomerID = t.CustomerID "
        "LEFT JOIN sale_Sales AS s ON " CS_SALESMAN_BY_CODE("s", "c.SalesID") " ORDER BY t.UniqueID"));

    Object_Table_Traffic = headedQuery(this, QStringLiteral("Object_Table_Traffic"),
                                       {{"ConsigID", "发货单号"}, {"RecordDate", "日期"}, {"Fee", "费用金额"},
                                        {"TrafficType", "运输方式"}, {"TrafficKind", "费用类型"}, {"Backup", "备注"}},
                                       {"Fee"});
    // The one editable dataset of the form. The empty CustomerID filter stands until
    // showCustomerFreight sets it to the selected customer.
    Object_Table_Traffic->setTable(QStringLiteral("sale_TrafficList"), QStringLiteral("UniqueID"));
    Object_Table_Traffic->setFilter(QStringLiteral("CustomerID"), QString());
    Object_Table_Traffic->setAutoEdit(false);
    Object_Table_Traffic->field(QStringLiteral("Fee")).editFormat = QString::fromLatin1(cs::fmt::kEditFormat);
    // Filled by the program from the selected shipment.
    Object_Table_Traffic->field(QStringLiteral("ConsigID")).readOnly = true;
    // Every insert and post on the freight table goes through these hooks, whichever control
    // starts it.
    Object_Table_Traffic->beforeInsert = [this](Dataset&) { Object_Table_TrafficBeforeInsert(); };
    Object_Table_Traffic->beforePost = [this](Dataset&) { Object_Table_TrafficBeforePost(); };
    Object_Table_Traffic->afterCancel = [this](Dataset&) { Object_Table_TrafficAfterCancel(); };

    using cs::masterdata::browseGrid;
    Object_DBGrid_Customer = browseGrid(QStringLiteral("Object_DBGrid_Customer"), Object_Query_Customer);
    Object_DBGrid_Consig = browseGrid(QStringLiteral("Object_DBGrid_Consig"), Object_Query_Consig);
    Object_DBGrid_List = browseGrid(QStringLiteral("Object_DBGrid_List"), Object_Query_List);
    Object_DBGrid_All = browseGrid(QStringLiteral("Object_DBGrid_All"), Object_Query_All);
    Object_DBGrid_Traffic = new cs::ui::DbGrid;
    Object_DBGrid_Traffic->setObjectName(QStringLiteral("Object_DBGrid_Traffic"));
    Object_DBGrid_Traffic->setDataset(Object_Table_Traffic);
    // Enter in the freight grid saves the row through save() and passes back its result.
    Object_DBGrid_Traffic->setSaveOnEnter([this] { return Object_DBGrid_TrafficKeyPress(); });
    cs::masterdata::setPickListColumn(Object_DBGrid_Traffic, QStringLiteral("TrafficType"), kTrafficTypes);
    cs::masterdata::setPickListColumn(Object_DBGrid_Traffic, QStringLiteral("TrafficKind"), kTrafficKinds);

    // The dependent lists follow the selected row, by mouse or keyboard alike.
    connect(Object_Query_Customer, &Dataset::currentChanged, this, [this] {
        if (!m_quiet)
            Object_DBGrid_CustomerCellClick();
    });
    // Follows the selected shipment, so the lines page always belongs to the current row unless
    // m_quiet is set.
    connect(Object_Query_Consig, &Dataset::currentChanged, this, [this] {
        if (!m_quiet)
            Object_DBGrid_ConsigCellClick();
    });
    connect(Object_DBGrid_Customer, &QAbstractItemView::doubleClicked, this, &TfTrafficList_Main::Object_DBGrid_CustomerDblClick);
    connect(Object_DBGrid_List, &QAbstractItemView::doubleClicked, this, &TfTrafficList_Main::Object_DBGrid_ListDblClick);

    Edit_Customer = new QLineEdit;
    Edit_Customer->setObjectName(QStringLiteral("Edit_Customer"));
    Edit_Consig = new QLineEdit;
    Edit_Consig->setObjectName(QStringLiteral("Edit_Consig"));
    Edit_Consig->setToolTip(QStringLiteral("输入发货单号查找"));
    using cs::masterdata::pushButton;
    Find_Customer = pushButton(QStringLiteral("Find_Customer"), QStringLiteral("查找"));
    Find_Consig = pushButton(QStringLiteral("Find_Consig"), QStringLiteral("查找(&F)"));
    Find_Consig->setToolTip(QStringLiteral("输入发货单号查找"));
    CustomerName = new QLabel(QStringLiteral("单位名称："));
    CustomerName->setObjectName(QStringLiteral("CustomerName"));
    connect(Find_Customer, &QPushButton::clicked, this, &TfTrafficList_Main::Find_CustomerClick);
    connect(Find_Consig, &QPushButton::clicked, this, &TfTrafficList_Main::Find_ConsigClick);
    connect(Add, &QPushButton::clicked, this, &TfTrafficList_Main::AddClick);
    // Gives the base entry handling the freight table and its grid, the fields listed here and the
    // datasets it works with.
    setEntry(Object_Table_Traffic, Object_DBGrid_Traffic,
             {"SalesID", "CustomerID", "ConsigID", "Fee", "RecordDate", "TrafficType", "TrafficKind"},
             {Object_Query_Customer, Object_Table_Traffic, Object_Query_Consig, Object_Query_List, Object_Query_All});

    auto* findRow = new QHBoxLayout;
    findRow->addWidget(new QLabel(QStringLiteral("客户编号或名称：")));
    findRow->addWidget(Edit_Customer);
    findRow->addWidget(Find_Customer);
    findRow->addSpacing(16);
    findRow->addWidget(Edit_Consig);
    findRow->addWidget(Find_Consig);
    findRow->addSpacing(16);
    findRow->addWidget(CustomerName, 1);

    auto* shipmentPages = new QTabWidget;
    shipmentPages->addTab(Object_DBGrid_Consig, QStringLiteral(" 发货单列表(&C) "));
    shipmentPages->addTab(Object_DBGrid_List, QStringLiteral("  发货明细(&L)  "));
    auto* freightPages = new QTabWidget;
    freightPages->addTab(Object_DBGrid_Traffic, QStringLiteral("客户运输费用"));
    freightPages->addTab(Object_DBGrid_All, QStringLiteral("公司运输费用明细"));
    auto* right = new QSplitter(Qt::Vertical);
    right->addWidget(shipmentPages);
    right->addWidget(freightPages);
    // The customer list gets what its salesman, name and freight total need; the shipments and
    // their costs the rest, room enough for a shipment line's amount.
    Object_DBGrid_Customer->setWidthFromColumns(true);
    auto* body = new QSplitter(Qt::Horizontal);
    body->addWidget(Object_DBGrid_Customer);
    body->addWidget(right);
    // The customer pane keeps stretch 0, so extra width when the window grows goes to the shipment
    // and freight pane.
    body->setStretchFactor(1, 2);

    auto* top = new QVBoxLayout(this);
    top->addLayout(findRow);
    top->addWidget(body, 1);
    top->addLayout(buttonRow());
    resize(1280, 640);
}

// Opens every list with the cascades silenced, then runs the cascade once for the first customer.
// This way the shipments and freight rows are reopened a single time and end up filtered on that
// customer.
void TfTrafficList_Main::PrepareForm()
{
    {
        QScopedValueRollback<bool> quiet(m_quiet, true);
        openCustomers({}, {});
        Object_Table_Traffic->open();
        openShipments({}, {});
        Object_Query_List->open();
        Object_Query_All->open();
    }
    Object_DBGrid_CustomerCellClick();
    setBrowsing(true);
}

// ---------------------------------------------------------------- lists

bool TfTrafficList_Main::customersEmpty() const { return !Object_Query_Customer->isActive() || Object_Query_Customer->isEmpty(); }

// A closed query counts as empty, so callers never read a value from a dataset that is not open.
bool TfTrafficList_Main::shipmentsEmpty() const { return !Object_Query_Consig->isActive() || Object_Query_Consig->isEmpty(); }

// Stores the filter and its parameters. entryStored reopens the list under the same filter, and
// Find_ConsigClick uses an empty m_customerWhere to know that the list is unfiltered.
void TfTrafficList_Main::openCustomers(const QString& where, const QVariantMap& params)
{
    m_customerWhere = where;
    m_customerParams = params;
    reopenQuery(Object_Query_Customer, QString::fromLatin1(kCustomerSelect) + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where)
                                           + QString::fromLatin1(kCustomerOrder),
                params);
}

// Unlike openCustomers, this keeps no filter. The newest shipment, the highest UniqueID, comes
// first.
void TfTrafficList_Main::openShipments(const QString& where, const QVariantMap& params)
{
    reopenQuery(Object_Query_Consig, QString::fromLatin1(kShipmentSelect) + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where)
                                         + QStringLiteral(" ORDER BY c.UniqueID DESC"),
                params);
}

// The label follows the selection at once. The freight table is only refiltered when no row is
// being added or edited.
void TfTrafficList_Main::showCustomerFreight()
{
    CustomerName->setText(Object_Query_Customer->value(QStringLiteral("Title")).toString());
    // A row being added or edited stays where it is until it is saved or cancelled.
    if (Object_Table_Traffic->isEditing())
        return;
    Object_Table_Traffic->close();
    Object_Table_Traffic->setFilter(QStringLiteral("CustomerID"), Object_Query_Customer->value(QStringLiteral("CustomerID")));
    Object_Table_Traffic->open();
}

// An empty or closed customer list leaves the shipments and freight rows as they were.
void TfTrafficList_Main::Object_DBGrid_CustomerCellClick()
{
    if (customersEmpty())
        return;
    cs::ui::runAction([&] {
        showCustomerFreight();
        openShipments(QStringLiteral("c.CustomerID = :CustomerID"),
                      {{"CustomerID", Object_Query_Customer->value(QStringLiteral("CustomerID"))}});
    });
}

// The lines keep their earlier shipment when the shipment list is empty or closed.
void TfTrafficList_Main::Object_DBGrid_ConsigCellClick()
{
    if (shipmentsEmpty())
        return;
    cs::ui::runAction([&] {
        Object_Query_List->close();
        Object_Query_List->setParam(QStringLiteral("ConsigID"), Object_Query_Consig->value(QStringLiteral("ConsigID")).toString());
        Object_Query_List->open();
    });
}

// Matches the input exactly against the customer id, or as a substring of the title. The input
// "A01" finds customer A01 and any title that contains "A01". The reopen is silenced, and the
// cascade then runs once for the first match.
void TfTrafficList_Main::Find_CustomerClick()
{
    const QString k = Edit_Customer->text();
    cs::ui::runAction([&] {
        {
            QScopedValueRollback<bool> quiet(m_quiet, true);
            openCustomers(QStringLiteral("c.CustomerID = :k OR c.Title LIKE :pattern ESCAPE '\\'"),
                          {{"k", k}, {"pattern", cs::db::likeContains(k)}});
        }
        Object_DBGrid_CustomerCellClick();
    });
}

// Looks up one shipment by exact id, then moves to its customer in the customer list. That move is
// silenced so it does not reopen the shipments, which would replace the found shipment with all of
// the customer's shipments.
void TfTrafficList_Main::Find_ConsigClick()
{
    const QString id = Edit_Consig->text();
    cs::ui::runAction([&] {
        openShipments(QStringLiteral("c.ConsigID = :ConsigID"), {{"ConsigID", id}});
        if (shipmentsEmpty())
            return;
        const QVariant customer = Object_Query_Consig->value(QStringLiteral("CustomerID"));
        QScopedValueRollback<bool> quiet(m_quiet, true);
        // The customer may lie outside the list a customer find left.
        if (!Object_Query_Customer->locate(QStringLiteral("CustomerID"), customer, true) && !m_customerWhere.isEmpty()) {
            openCustomers({}, {});
            Object_Query_Customer->locate(QStringLiteral("CustomerID"), customer, true);
        }
        // The freight rows switch only when the current customer really is the shipment's
        // customer. If locating failed, they stay on the earlier customer.
        if (!customersEmpty()
            && Object_Query_Customer->value(QStringLiteral("CustomerID")).toString().compare(customer.toString(), Qt::CaseInsensitive) == 0)
            showCustomerFreight();
    });
}

// Reopens the customer list under its last filter so the freight totals include the change, then
// moves back to the customer that was current. The company list is reopened as well. Silenced, so
// the move does not reset the shipments or freight rows; with an empty list before the reopen,
// nothing is relocated.
void TfTrafficList_Main::entryStored()
{
    const QVariant customer = customersEmpty() ? QVariant() : Object_Query_Customer->value(QStringLiteral("CustomerID"));
    QScopedValueRollback<bool> quiet(m_quiet, true);
    openCustomers(m_customerWhere, m_customerParams);
    if (customer.isValid())
        Object_Query_Customer->locate(QStringLiteral("CustomerID"), customer, true);
    reopenQuery(Object_Query_All);
}

// ---------------------------------------------------------------- buttons

void TfTrafficList_Main::AddClick()
{
    // Needs a current customer and shipment, and no row being added or edited in the freight
    // table.
    if (customersEmpty() || shipmentsEmpty() || Object_Table_Traffic->isEditing())
        return;
    const QString customer = Object_Query_Customer->value(QStringLiteral("CustomerID")).toString().trimmed();
    const QString shipment = Object_Query_Consig->value(QStringLiteral("ConsigID")).toString().trimmed();
    // A freight row never joins a customer to another customer's shipment.
    if (Object_Query_Consig->value(QStringLiteral("CustomerID")).toString().trimmed().compare(customer, Qt::CaseInsensitive) != 0)
        return;
    cs::ui::runAction([&] {
        // The salesman is read from the customer record itself rather than from the list. An empty
        // or missing result gives an empty SalesID.
        const QString salesId =
            cs::db::scalar(QStringLiteral("SELECT SalesID FROM sale_Customer WHERE CustomerID = :c"), {{"c", customer}})
                .toString()
                .trimmed();
        // The freight table may still be filtered on an earlier customer, for example after
        // Find_ConsigClick skipped showCustomerFreight. It is refiltered before the append so the
        // new row sits among its own customer's rows.
        if (Object_Table_Traffic->value(QStringLiteral("CustomerID")).toString().compare(customer, Qt::CaseInsensitive) != 0)
            showCustomerFreight();
        Dataset& t = *Object_Table_Traffic;
        // When appendEntry refuses, no field is set and the table stays as it was.
        if (!appendEntry())
            return;
        t.setValue(QStringLiteral("CustomerID"), customer);
        t.setValue(QStringLiteral("SalesID"), salesId);
        t.setValue(QStringLiteral("ConsigID"), shipment);
        // The freight row starts out dated with the shipment's date, so only the amount and the
        // two types are left to enter.
        t.setValue(QStringLiteral("RecordDate"), Object_Query_Consig->value(QStringLiteral("RecordDate")));
        startEditing(QStringLiteral("Fee"));
    });
}

// Opens the contract that the selected shipment line belongs to.
void TfTrafficList_Main::Object_DBGrid_ListDblClick()
{
    if (!Object_Query_List->isActive() || Object_Query_List->isEmpty())
        return;
    OpenContract_View(this, Object_Query_List->value(QStringLiteral("ContractID")).toString());
}

// Opens the record of the selected customer.
void TfTrafficList_Main::Object_DBGrid_CustomerDblClick()
{
    if (customersEmpty())
        return;
    cs::masterdata::OpenCustomer_View(this, Object_Query_Customer->value(QStringLiteral("CustomerID")).toString());
}

bool TfTrafficList_Main::Object_DBGrid_TrafficKeyPress() { return save(); }

// ---------------------------------------------------------------- dataset events

void TfTrafficList_Main::Object_Table_TrafficBeforeInsert() { insertAllowed.consume(); }

// Each post on the freight table calls postAllowed.consume().
void TfTrafficList_Main::Object_Table_TrafficBeforePost() { postAllowed.consume(); }

// Cancelling an add or edit returns the form to browsing.
void TfTrafficList_Main::Object_Table_TrafficAfterCancel() { setBrowsing(true); }

// Opens the form modally through the shared pointer fTrafficList_Main.
void OpenTrafficList_Main(QWidget* owner) { cs::ui::openModal(fTrafficList_Main, owner); }

} // namespace cs::sales
