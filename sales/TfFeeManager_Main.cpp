/*
 * Manages sales expenses. Salesmen and the chosen salesman's customers are listed with their
 * expense totals; the chosen customer's expenses can be entered, and the salesman's are shown
 * read-only. There is also a per-item summary for the selected salesman or customer, plus a
 * company-wide dated list and a company summary. Selecting a row cascades: a salesman restricts
 * the customers and his expense list, and a customer filters its expense list; both reset the
 * summary. m_quiet suppresses the currentChanged cascade while lists are reopened or moved in
 * code, and the method doing so then runs the one cascade it wants. After an entry is saved,
 * entryStored reopens every list and keeps the selected salesman and customer.
 */
#include "sales/TfFeeManager_Main.h"
#include "common/SalesmanCode.h"
#include "common/HelpList.h"
#include "masterdata/Openers.h"
#include "platform/db/Clock.h"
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

// The correlated sum gives each customer's total expenses; a customer without expenses gets NULL.
// openCustomers inserts its condition between this text and kCustomerOrder.
const char* kCustomerSelect =
    "SELECT c.SalesID, c.CustomerID, c.Title, "
    "(SELECT Sum(f.FeeFund) FROM sale_FeeManager AS f WHERE f.CustomerID = c.CustomerID) AS FeeFundSum "
    "FROM sale_Customer AS c";
const char* kCustomerOrder = " ORDER BY c.SalesID, c.CustomerID";

// Two blanks match no salesman and no customer.
const QString kNone = QStringLiteral("  ");

// The expenses of one customer or one salesman.
Dataset* expenseList(QObject* parent, const QString& name)
{
    // Both expense lists use this same setup and differ only in the filter column set by the
    // caller and in whether they may be edited.
    auto* ds = new Dataset(parent);
    ds->setObjectName(name);
    ds->setTable(QStringLiteral("sale_FeeManager"), QStringLiteral("UniqueID"));
    ds->setAutoEdit(false);
    ds->field(QStringLiteral("RecordDate")).label = QStringLiteral("日期");
    cs::db::Field& fund = ds->field(QStringLiteral("FeeFund"));
    fund.label = QStringLiteral("金额");
    fund.displayFormat = QString::fromLatin1(cs::fmt::kAmountFormat);
    fund.editFormat = QString::fromLatin1(cs::fmt::kEditFormat);
    // The fee item shows the fee type's name looked up by FeeID. The lookup is left editable so
    // the customer grid can change the item through its lookup column.
    ds->addLookup(QStringLiteral("FeeItem"), QStringLiteral("费用项目"), QStringLiteral("FeeID"), QStringLiteral("sale_FeeType"),
                  QStringLiteral("FeeID"), QStringLiteral("Name"))
        .readOnly = false;
    ds->field(QStringLiteral("ScaleCompany")).label = QStringLiteral("公司比例");
    ds->field(QStringLiteral("ScaleSales")).label = QStringLiteral("销售员比例");
    ds->setVisibleFields({QStringLiteral("RecordDate"), QStringLiteral("FeeFund"), QStringLiteral("FeeItem"),
                          QStringLiteral("ScaleCompany"), QStringLiteral("ScaleSales")});
    return ds;
}

} // namespace

// The customer and salesman expense lists start filtered to kNone, and the summary's parameters
// start as kNone too. So until a row is selected, these lists show nothing instead of every
// expense.
TfFeeManager_Main::TfFeeManager_Main(QWidget* parent)
    : CostEntryForm(QStringLiteral("帮助"), QStringLiteral("Fee001"), parent)
{
    setObjectName(QStringLiteral("TfFeeManager_Main"));
    setWindowTitle(QStringLiteral("销售费用管理"));

    Query_Item = new Dataset(this);
    Query_Item->setObjectName(QStringLiteral("Query_Item"));
    Query_Item->setSql(QStringLiteral("select * from sale_FeeType"));
    Query_Item2 = new Dataset(this);
    Query_Item2->setObjectName(QStringLiteral("Query_Item2"));
    Query_Item2->setSql(QStringLiteral("select * from sale_FeeType"));

    // The totals per salesman, customer and fee item read the indexes alone, which hold the
    // amounts too.
    Object_Query_Sales = headedQuery(this, QStringLiteral("Object_Query_Sales"), {{"Name", "销售员"}, {"FeeFundSum", "费用总额"}},
                                     {"FeeFundSum"});
    // The LEFT JOIN keeps salesmen with no expenses, with an empty total. Grouping in the subquery
    // sums each salesman's expenses once before the join.
    Object_Query_Sales->setSql(QStringLiteral(
        "SELECT s.SalesID, s.Name, x.FeeFundSum FROM sale_Sales AS s "
        "LEFT JOIN (SELECT SalesID, Sum(FeeFund) AS FeeFundSum FROM sale_FeeManager GROUP BY SalesID) AS x "
        "ON x.SalesID = s.SalesID WHERE " CS_SALESMAN_OF_ITS_CODE("s") " ORDER BY s.SalesID, s.Name"));
    Object_Query_Customer = headedQuery(this, QStringLiteral("Object_Query_Customer"),
                                        {{"CustomerID", "客户编号"}, {"Title", "名称"}, {"FeeFundSum", "费用总额"}}, {"FeeFundSum"});
    Object_Table_ListCustomer = expenseList(this, QStringLiteral("Object_Table_ListCustomer"));
    Object_Table_ListCustomer->setFilter(QStringLiteral("CustomerID"), kNone);
    // The three hooks tie the editable customer expense list to the entry form: inserts and posts
    // pass through insertAllowed and postAllowed, and a cancel returns to browsing.
    Object_Table_ListCustomer->beforeInsert = [this](Dataset&) { Object_Table_ListCustomerBeforeInsert(); };
    Object_Table_ListCustomer->beforePost = [this](Dataset&) { Object_Table_ListCustomerBeforePost(); };
    Object_Table_ListCustomer->afterCancel = [this](Dataset&) { Object_Table_ListCustomerAfterCancel(); };
    Object_Table_ListSales = expenseList(this, QStringLiteral("Object_Table_ListSales"));
    Object_Table_ListSales->setFilter(QStringLiteral("SalesID"), kNone);
    // The salesman's expenses are shown only; new expenses are entered per customer.
    Object_Table_ListSales->setReadOnly(true);

    Object_Query_FeeTotal = headedQuery(this, QStringLiteral("Object_Query_FeeTotal"),
                                        {{"Name", "费用项目"}, {"FeeFundSum", "总金额"}, {"FeeCompany", "公司部分"},
                                         {"FeeSales", "销售员部分"}},
                                        {"FeeFundSum", "FeeCompany", "FeeSales"});
    // A share left empty adds nothing to its part.
    Object_Query_FeeTotal->setSql(QStringLiteral(
        "SELECT t.Name, Sum(f.FeeFund) AS FeeFundSum, Sum(f.FeeFund * f.ScaleCompany / 100.0) AS FeeCompany, "
        "Sum(f.FeeFund * f.ScaleSales / 100.0) AS FeeSales "
        "FROM sale_FeeManager AS f LEFT JOIN sale_FeeType AS t ON t.FeeID = f.FeeID "
        "WHERE f.SalesID = :SalesID OR f.CustomerID = :CustomerID GROUP BY t.Name ORDER BY t.Name"));
    Object_Query_FeeTotal->setParam(QStringLiteral("SalesID"), kNone);
    Object_Query_FeeTotal->setParam(QStringLiteral("CustomerID"), kNone);
    Object_Query_List = headedQuery(this, QStringLiteral("Object_Query_List"),
                                    {{"RecordDate", "日期"}, {"SalesName", "销售员"}, {"FeeName", "费用项目"}, {"FeeFund", "费用金额"}},
                                    {"FeeFund"});
    // Read through the date index, a page at a time.
    Object_Query_List->setSql(QStringLiteral(
        "SELECT f.UniqueID, f.RecordDate, s.Name AS SalesName, t.Name AS FeeName, f.FeeFund "
        "FROM sale_FeeManager AS f CROSS JOIN sale_Sales AS s ON " CS_SALESMAN_BY_CODE("s", "f.SalesID") " "
        "LEFT JOIN sale_FeeType AS t ON t.FeeID = f.FeeID ORDER BY f.RecordDate, f.UniqueID"));
    Object_Query_CompanyTotal = headedQuery(this, QStringLiteral("Object_Query_CompanyTotal"),
                                            {{"FeeName", "费用项目"}, {"FeeFundSum", "汇总金额"}}, {"FeeFundSum"});
    // Expenses are summed per FeeID first and then per item name. Two fee IDs sharing a name merge
    // into one row, and expenses whose FeeID has no fee type gather under an empty name.
    Object_Query_CompanyTotal->setSql(QStringLiteral(
        "SELECT t.Name AS FeeName, Sum(x.FeeFundSum) AS FeeFundSum "
        "FROM (SELECT FeeID, Sum(FeeFund) AS FeeFundSum FROM sale_FeeManager GROUP BY FeeID) AS x "
        "LEFT JOIN sale_FeeType AS t ON t.FeeID = x.FeeID GROUP BY t.Name ORDER BY t.Name"));

    using cs::masterdata::browseGrid;
    Object_DBGrid_Sales = browseGrid(QStringLiteral("Object_DBGrid_Sales"), Object_Query_Sales);
    Object_DBGrid_Customer = browseGrid(QStringLiteral("Object_DBGrid_Customer"), Object_Query_Customer);
    DBGrid1 = browseGrid(QStringLiteral("DBGrid1"), Object_Table_ListSales);
    Object_DBGrid_FeeTotal = browseGrid(QStringLiteral("Object_DBGrid_FeeTotal"), Object_Query_FeeTotal);
    DBGrid2 = browseGrid(QStringLiteral("DBGrid2"), Object_Query_List);
    DBGrid3 = browseGrid(QStringLiteral("DBGrid3"), Object_Query_CompanyTotal);
    Object_DBGrid_ListCustomer = new cs::ui::DbGrid;
    Object_DBGrid_ListCustomer->setObjectName(QStringLiteral("Object_DBGrid_ListCustomer"));
    Object_DBGrid_ListCustomer->setDataset(Object_Table_ListCustomer);
    // Enter in the customer expense grid saves the row, and the key handler returns whether the
    // save succeeded.
    Object_DBGrid_ListCustomer->setSaveOnEnter([this] { return Object_DBGrid_ListCustomerKeyPress(); });
    // The fee item column is edited by choosing a FeeID from the fee types, listed in FeeID order.
    cs::masterdata::setLookupColumn(Object_DBGrid_ListCustomer, QStringLiteral("FeeItem"), QStringLiteral("FeeID"),
                                    QStringLiteral("SELECT FeeID, Name FROM sale_FeeType ORDER BY FeeID"));

    // The dependent lists follow the selected row, by mouse or keyboard alike.
    connect(Object_Query_Sales, &Dataset::currentChanged, this, [this] {
        if (!m_quiet)
            Object_DBGrid_SalesCellClick();
    });
    connect(Object_Query_Customer, &Dataset::currentChanged, this, [this] {
        if (!m_quiet)
            Object_DBGrid_CustomerCellClick();
    });
    connect(Object_DBGrid_Customer, &QAbstractItemView::doubleClicked, this, &TfFeeManager_Main::Object_DBGrid_CustomerDblClick);

    Edit_Customer = new QLineEdit;
    Edit_Customer->setObjectName(QStringLiteral("Edit_Customer"));
    Edit_Customer->setToolTip(QStringLiteral("输入客户编号或者名称进行查找"));
    using cs::masterdata::pushButton;
    Find_Customer = pushButton(QStringLiteral("Find_Customer"), QStringLiteral("查找"));
    TotalFee = new QLabel;
    TotalFee->setObjectName(QStringLiteral("TotalFee"));
    TotalFee->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TotalFee->setFrameShape(QFrame::StyledPanel);
    TotalFee->setMinimumWidth(140);
    connect(Find_Customer, &QPushButton::clicked, this, &TfFeeManager_Main::Find_CustomerClick);
    connect(Add, &QPushButton::clicked, this, &TfFeeManager_Main::AddClick);
    setEntry(Object_Table_ListCustomer, Object_DBGrid_ListCustomer, {"RecordDate", "FeeID", "FeeFund"},
             {Query_Item, Query_Item2, Object_Query_Sales, Object_Query_Customer, Object_Table_ListCustomer,
              Object_Table_ListSales, Object_Query_List, Object_Query_CompanyTotal, Object_Query_FeeTotal});

    auto* findRow = new QHBoxLayout;
    findRow->addWidget(new QLabel(QStringLiteral("关键字：")));
    findRow->addWidget(Edit_Customer);
    findRow->addWidget(Find_Customer);
    findRow->addStretch();
    // The salesmen and customers get what their names and totals need; the pages the rest.
    Object_DBGrid_Sales->setWidthFromColumns(true);
    Object_DBGrid_Customer->setWidthFromColumns(true);
    auto* left = new QSplitter(Qt::Vertical);
    left->addWidget(Object_DBGrid_Sales);
    left->addWidget(Object_DBGrid_Customer);

    auto* companyPage = new QWidget;
    auto* companyLayout = new QVBoxLayout(companyPage);
    companyLayout->addWidget(DBGrid2, 1);
    auto* totalRow = new QHBoxLayout;
    totalRow->addStretch();
    totalRow->addWidget(new QLabel(QStringLiteral("公司费用总金额：")));
    totalRow->addWidget(TotalFee);
    companyLayout->addLayout(totalRow);
    auto* pages = new QTabWidget;
    pages->addTab(Object_DBGrid_ListCustomer, QStringLiteral(" 客户费用清单 "));
    pages->addTab(DBGrid1, QStringLiteral(" 销售员费用清单 "));
    pages->addTab(Object_DBGrid_FeeTotal, QStringLiteral("分类汇总 "));
    pages->addTab(companyPage, QStringLiteral("公司费用清单"));
    pages->addTab(DBGrid3, QStringLiteral("公司费用汇总"));
    auto* body = new QSplitter(Qt::Horizontal);
    body->addWidget(left);
    body->addWidget(pages);
    body->setStretchFactor(1, 2);

    auto* top = new QVBoxLayout(this);
    top->addLayout(findRow);
    top->addWidget(body, 1);
    top->addLayout(buttonRow());
    resize(1000, 640);
}

// Every dataset is opened with the cascade silenced, so opening the salesman list does not act on
// lists still closed. After the block, one explicit SalesCellClick restricts the customers to the
// first salesman and fills the dependent lists.
void TfFeeManager_Main::PrepareForm()
{
    {
        QScopedValueRollback<bool> quiet(m_quiet, true);
        Query_Item->open();
        Query_Item2->open();
        Object_Query_Sales->open();
        // The first salesman's selection restricts the customers at once: all of them are read
        // only when there is no salesman to select.
        if (salesEmpty())
            openCustomers({}, {});
        Object_Table_ListCustomer->open();
        Object_Table_ListSales->open();
        Object_Query_List->open();
        Object_Query_CompanyTotal->open();
        Object_Query_FeeTotal->open();
    }
    Object_DBGrid_SalesCellClick();
    ShowTotals();
    setBrowsing(true);
}

void TfFeeManager_Main::ShowTotals()
{
    // Sums every expense in the table, whatever the selected salesman or customer.
    TotalFee->setText(cs::fmt::totalText(cs::db::scalar(QStringLiteral("SELECT Sum(FeeFund) FROM sale_FeeManager"))));
}

// ---------------------------------------------------------------- lists

bool TfFeeManager_Main::salesEmpty() const { return !Object_Query_Sales->isActive() || Object_Query_Sales->isEmpty(); }

// A list that is not open counts as empty, so callers test this before reading a row and never
// read from a closed dataset.
bool TfFeeManager_Main::customersEmpty() const { return !Object_Query_Customer->isActive() || Object_Query_Customer->isEmpty(); }

// Keeps the condition and its parameters so entryStored can reopen the same set. After a search, a
// save shows the found customers again instead of the salesman's customers.
void TfFeeManager_Main::openCustomers(const QString& where, const QVariantMap& params)
{
    m_customerWhere = where;
    m_customerParams = params;
    reopenQuery(Object_Query_Customer, QString::fromLatin1(kCustomerSelect) + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where)
                                           + QString::fromLatin1(kCustomerOrder),
                params);
}

// The parameters are set between close and open so the summary is read again with the new values.
void TfFeeManager_Main::openFeeTotal(const QVariant& salesId, const QVariant& customerId)
{
    Object_Query_FeeTotal->close();
    Object_Query_FeeTotal->setParam(QStringLiteral("SalesID"), salesId);
    Object_Query_FeeTotal->setParam(QStringLiteral("CustomerID"), customerId);
    Object_Query_FeeTotal->open();
}

// The filter changes only while the dataset is closed, and reopening reads the rows that match.
void TfFeeManager_Main::filterTable(Dataset* ds, const QString& column, const QVariant& value)
{
    ds->close();
    ds->setFilter(column, value);
    ds->open();
}

// The customers are reopened silently, and CustomerCellClick then runs once for the new first
// customer. openFeeTotal comes last, so the summary shows the salesman's totals, replacing the
// customer summary that CustomerCellClick just set.
void TfFeeManager_Main::Object_DBGrid_SalesCellClick()
{
    if (salesEmpty())
        return;
    cs::ui::runAction([&] {
        const QVariant salesId = Object_Query_Sales->value(QStringLiteral("SalesID"));
        filterTable(Object_Table_ListSales, QStringLiteral("SalesID"), salesId);
        {
            QScopedValueRollback<bool> quiet(m_quiet, true);
            openCustomers(QStringLiteral("c.SalesID = :SalesID"), {{"SalesID", salesId}});
        }
        Object_DBGrid_CustomerCellClick();
        openFeeTotal(salesId, kNone);
    });
}

// The summary follows the customer even while an entry is open; only the expense list is held in
// place.
void TfFeeManager_Main::Object_DBGrid_CustomerCellClick()
{
    if (customersEmpty())
        return;
    cs::ui::runAction([&] {
        const QVariant customer = Object_Query_Customer->value(QStringLiteral("CustomerID"));
        // A row being added or edited stays where it is until it is saved or cancelled.
        if (!Object_Table_ListCustomer->isEditing())
            filterTable(Object_Table_ListCustomer, QStringLiteral("CustomerID"), customer);
        openFeeTotal(kNone, customer);
    });
}

// The keyword matches a customer number exactly or appears anywhere in the title. likeContains
// builds the pattern, and ESCAPE '\\' makes the backslash its escape character.
void TfFeeManager_Main::Find_CustomerClick()
{
    const QString k = Edit_Customer->text();
    cs::ui::runAction([&] {
        {
            QScopedValueRollback<bool> quiet(m_quiet, true);
            openCustomers(QStringLiteral("c.CustomerID = :k OR c.Title LIKE :pattern ESCAPE '\\'"),
                          {{"k", k}, {"pattern", cs::db::likeContains(k)}});
            // With no match, the empty customer list is shown, and the salesman page and the other
            // lists keep their previous rows.
            if (customersEmpty())
                return;
            const QVariant salesId = Object_Query_Customer->value(QStringLiteral("SalesID"));
            // The salesman's page follows the salesman the grid moves to.
            if (Object_Query_Sales->locate(QStringLiteral("SalesID"), salesId, true))
                filterTable(Object_Table_ListSales, QStringLiteral("SalesID"), Object_Query_Sales->value(QStringLiteral("SalesID")));
        }
        // Runs after the quiet scope ends, so the first found customer's expenses and summary are
        // shown.
        Object_DBGrid_CustomerCellClick();
    });
}

// The selected salesman and customer are read before their lists are reopened, then located again.
// Everything runs under m_quiet, so these moves do not refilter the customer expense list that was
// just saved. The summary goes back to the selected salesman, or to nothing when there is none.
void TfFeeManager_Main::entryStored()
{
    QScopedValueRollback<bool> quiet(m_quiet, true);
    const QVariant salesId = salesEmpty() ? QVariant() : Object_Query_Sales->value(QStringLiteral("SalesID"));
    const QVariant customer = customersEmpty() ? QVariant() : Object_Query_Customer->value(QStringLiteral("CustomerID"));
    reopenQuery(Object_Query_Sales);
    if (salesId.isValid())
        Object_Query_Sales->locate(QStringLiteral("SalesID"), salesId, true);
    openCustomers(m_customerWhere, m_customerParams);
    if (customer.isValid())
        Object_Query_Customer->locate(QStringLiteral("CustomerID"), customer, true);
    Object_Table_ListSales->refresh();
    openFeeTotal(salesEmpty() ? QVariant(kNone) : Object_Query_Sales->value(QStringLiteral("SalesID")), kNone);
    reopenQuery(Object_Query_CompanyTotal);
    reopenQuery(Object_Query_List);
    ShowTotals();
}

// ---------------------------------------------------------------- buttons

void TfFeeManager_Main::AddClick()
{
    // A new row is not started while another is being added or edited, nor when there is no
    // customer to attach it to.
    if (customersEmpty() || Object_Table_ListCustomer->isEditing())
        return;
    const QVariant customer = Object_Query_Customer->value(QStringLiteral("CustomerID"));
    const QString salesId = Object_Query_Customer->value(QStringLiteral("SalesID")).toString().trimmed();
    cs::ui::runAction([&] {
        Dataset& t = *Object_Table_ListCustomer;
        // If the expense list is empty or its current row belongs to another customer (letters
        // compared in any case), it is refiltered first. This way the new row appears among the
        // selected customer's expenses.
        if (t.isEmpty() || t.value(QStringLiteral("CustomerID")).toString().compare(customer.toString(), Qt::CaseInsensitive) != 0)
            filterTable(&t, QStringLiteral("CustomerID"), customer);
        // If appendEntry does not start a row, nothing is filled in.
        if (!appendEntry())
            return;
        // The new expense takes the customer's own salesman, trimmed, and the customer number
        // trimmed, so the salesman and customer lists find it after the save. The date defaults to
        // today.
        t.setValue(QStringLiteral("SalesID"), salesId);
        t.setValue(QStringLiteral("CustomerID"), customer.toString().trimmed());
        t.setValue(QStringLiteral("RecordDate"), cs::Clock::today());
        // Editing starts on the amount, since salesman, customer and date are already filled in.
        startEditing(QStringLiteral("FeeFund"));
    });
}

// A double click opens the card of the customer under the cursor, but only when the list has a
// row.
void TfFeeManager_Main::Object_DBGrid_CustomerDblClick()
{
    if (customersEmpty())
        return;
    cs::masterdata::OpenCustomer_View(this, Object_Query_Customer->value(QStringLiteral("CustomerID")).toString());
}

bool TfFeeManager_Main::Object_DBGrid_ListCustomerKeyPress() { return save(); }

// ---------------------------------------------------------------- dataset events

void TfFeeManager_Main::Object_Table_ListCustomerBeforeInsert() { insertAllowed.consume(); }

void TfFeeManager_Main::Object_Table_ListCustomerBeforePost() { postAllowed.consume(); }

void TfFeeManager_Main::Object_Table_ListCustomerAfterCancel() { setBrowsing(true); }

// The form is tracked through fFeeManager_Main and shown modally over its owner.
void OpenFeeManager_Main(QWidget* owner) { cs::ui::openModal(fFeeManager_Main, owner); }

} // namespace cs::sales
