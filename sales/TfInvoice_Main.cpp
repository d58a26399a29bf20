/*
 * The invoicing form. The left side lists customers with shipped goods and, for the picked
 * customer, its shipments. Picking a shipment loads the shipment's lines that are still open for
 * invoicing, together with their totals. ">>" copies one line or all lines into the scratch table
 * Temp_InvoiceList, "<<" takes rows out of it, and the attachment dialog adds free items to the
 * same table. Saving checks the header and the list, then calls saveInvoice and reloads
 * everything. The constructor only builds widgets and SQL; PrepareForm empties the scratch table
 * and opens the datasets.
 */
#include "sales/TfInvoice_Main.h"
#include "common/SalesmanCode.h"
#include "common/HelpList.h"
#include "common/PriceFormat.h"
#include "common/MasterForm.h"
#include "masterdata/Openers.h"
#include "platform/db/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/format/DateFormat.h"
#include "platform/format/NumberFormat.h"
#include "platform/ui/AmountChecks.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Opener.h"
#include "sales/BrowseParts.h"
#include "sales/InvoiceStore.h"
#include "sales/Openers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cs::sales {
using cs::db::Params;
using cs::ui::Messages;

namespace {

// Customers with shipped goods. The lines are summed per customer through the customer index
// before the names are joined, so the sum is read once per customer.
const char* kCustomerSelect =
    "SELECT s.Name, g.CustomerID, c.Title FROM (SELECT CustomerID, Sum(Num) AS NumSum FROM sale_ConsignmentList "
    "GROUP BY CustomerID) AS g LEFT JOIN sale_Customer AS c ON c.CustomerID = g.CustomerID "
    "LEFT JOIN sale_Sales AS s ON " CS_SALESMAN_BY_CODE("s", "c.SalesID");
// Appended after the condition that openCustomers places behind WHERE, so that condition can use
// the aliases g, c and s from kCustomerSelect.
const char* kCustomerOrder = " ORDER BY s.Name, g.CustomerID";

// A remainder is compared to four places, so lines invoiced in fractions that add up to their
// quantity count as done.
const char* kOpenLine = "ConsigID = :cConsigID AND round(Num - InvoiceNum, 4) <> 0";

// A maxLength of 0 leaves the edit's own limit in place; a positive value caps the typed length
// (20 for the invoice number, 10 for the date).
QLineEdit* lineEdit(const QString& name, int maxLength = 0)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// Total fields are only written by ShowLineTotals and ShowListTotals, never typed into.
QLineEdit* totalBox(const QString& name)
{
    QLineEdit* e = lineEdit(name);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    return e;
}

// A null sum shows kEmptyTotal; any other value is formatted with kAmountFormat.
QString totalText(const QVariant& sum)
{
    return sum.isNull() ? QString::fromLatin1(cs::fmt::kEmptyTotal)
                        : cs::fmt::formatFloat(QString::fromLatin1(cs::fmt::kAmountFormat), sum.toDouble());
}

// Num and Price of the extra items: digits, "." and Backspace; other characters are dropped.
class NumberKeys : public QObject {
public:
    using QObject::QObject;
    // Returning true swallows the whole key press. One printable character that is neither a digit
    // nor "." is enough, so "-" or "a" never arrive, while Backspace and other non-printing keys
    // pass through. Text such as "1.2.3" can still be typed; SaveClick rejects it through
    // typedNumber.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress)
            for (QChar c : static_cast<QKeyEvent*>(e)->text())
                if (c.isPrint() && !(c >= u'0' && c <= u'9') && c != u'.')
                    return true;
        return QObject::eventFilter(o, e);
    }
};

} // namespace

// Builds the datasets, grids, edits and layout. Nothing is opened here; PrepareForm does that.
TfInvoice_Main::TfInvoice_Main(QWidget* parent) : cs::ui::Form(parent)
{
    setObjectName(QStringLiteral("TfInvoice_Main"));
    setWindowTitle(QStringLiteral("开票处理中心"));

    Object_Query_Customer = headedQuery(this, QStringLiteral("Object_Query_Customer"), {{"Name", "销售员"}, {"Title", "客户名称"}});
    // The shipments query matches CustomerID OR ConsigID. A customer click sets only CustomerID
    // and a shipment search sets only ConsigID, and neither clears the other, so the grid shows
    // the customer's shipments plus the last searched shipment.
    Object_Query_Contract = headedQuery(this, QStringLiteral("Object_Query_Contract"),
                                  {{"ConsigID", "发货单号"}, {"RecordDate", "日期"}, {"NumSum", "发货数量"}}, {"NumSum"});
    Object_Query_Contract->setSql(QStringLiteral(
        "SELECT c.ConsigID, c.RecordDate, (SELECT Sum(l.Num) FROM sale_ConsignmentList AS l WHERE l.ConsigID = c.ConsigID) "
        "AS NumSum FROM sale_Consignment AS c WHERE c.CustomerID = :CustomerID OR c.ConsigID = :ConsigID "
        "ORDER BY c.ConsigID, c.RecordDate"));
    // Both parameters start as empty strings until a customer click or a search sets them.
    Object_Query_Contract->setParam(QStringLiteral("CustomerID"), QString());
    Object_Query_Contract->setParam(QStringLiteral("ConsigID"), QString());
    Object_Query_SendList = headedQuery(this, QStringLiteral("Object_Query_SendList"),
                                  {{"Name", "产品名"}, {"Model", "型号"}, {"Spec", "规格"}, {"Num", "发货数量"},
                                   {"InvoiceNum", "已开票数量"}, {"UnInvoice", "未开票数量"}, {"Price", "单价"}, {"Amount", "金额"}},
                                  {"Num", "Price", "InvoiceNum", "Amount", "UnInvoice"});
    // Lines are limited by kOpenLine, the same condition ShowLineTotals uses, so the grid and its
    // totals cover the same rows. Amount is the whole line's value (Num * Price), not just the
    // part still to invoice.
    Object_Query_SendList->setSql(QStringLiteral("SELECT *, Num * Price AS Amount, Num - InvoiceNum AS UnInvoice "
                                                 "FROM sale_ConsignmentList WHERE ") +
                                  QString::fromLatin1(kOpenLine) + QStringLiteral(" ORDER BY UniqueID"));
    // Empty until a shipment is picked; ShowLineTotals reads this same parameter back.
    Object_Query_SendList->setParam(QStringLiteral("cConsigID"), QString());

    // The invoice list is an editable table over Temp_InvoiceList keyed by UniqueID. It is filled
    // by addProductLines, removeScratchRows and addExtraLine, then re-read through
    // ReopenInvoiceList.
    Object_Table_InvoiceList = new cs::db::Dataset(this);
    Object_Table_InvoiceList->setObjectName(QStringLiteral("Object_Table_InvoiceList"));
    Object_Table_InvoiceList->setTable(QStringLiteral("Temp_InvoiceList"), QStringLiteral("UniqueID"));
    // A size of 0 marks the numeric columns. Those get their display and edit formats below
    // instead of a width.
    const struct { const char* field; const char* title; int size; } listColumns[] = {
        {"ConsigID", "发货单号", 20}, {"Name", "品名", 50}, {"Model", "型号", 50}, {"Spec", "规格", 50},
        {"Unit", "单位", 8},         {"Num", "开票数量", 0}, {"Price", "单价", 0}};
    QStringList listFields;
    for (const auto& c : listColumns) {
        listFields << QString::fromLatin1(c.field);
        cs::db::Field& f = Object_Table_InvoiceList->field(QString::fromLatin1(c.field));
        f.label = QString::fromUtf8(c.title);
        f.size = c.size;
    }
    // Num and Price show with kAmountFormat but are edited with kEditFormat.
    for (const char* f : {"Num", "Price"}) {
        Object_Table_InvoiceList->field(QString::fromLatin1(f)).displayFormat = QString::fromLatin1(cs::fmt::kAmountFormat);
        Object_Table_InvoiceList->field(QString::fromLatin1(f)).editFormat = QString::fromLatin1(cs::fmt::kEditFormat);
    }
    // Object_Table_InvoiceListCalcFields.
    Object_Table_InvoiceList
        ->addCalculated(QStringLiteral("Amount"), QStringLiteral("金额"),
                        [](const cs::db::Dataset& ds) { return QVariant(ds.number("Num") * ds.number("Price")); })
        .displayFormat = QString::fromLatin1(cs::fmt::kAmountFormat);
    // Only these seven columns plus the calculated Amount are shown. The key columns stay in the
    // rows but are hidden.
    Object_Table_InvoiceList->setVisibleFields(listFields << QStringLiteral("Amount"));
    // Rows enter the list only through ">>" and the extra items.
    Object_Table_InvoiceList->beforeInsert = [](cs::db::Dataset&) { throw cs::db::Abort{}; };
    // After an edit to Num or Price is posted, the quantity and amount totals are recomputed from
    // the table.
    Object_Table_InvoiceList->afterPost = [this](cs::db::Dataset&) { ShowListTotals(); };

    Object_DBGrid_Customer = cs::masterdata::browseGrid(QStringLiteral("Object_DBGrid_Customer"), Object_Query_Customer);
    Object_DBGrid_Contract = cs::masterdata::browseGrid(QStringLiteral("Object_DBGrid_Contract"), Object_Query_Contract);
    Object_DBGrid_OrderList = cs::masterdata::browseGrid(QStringLiteral("Object_DBGrid_OrderList"), Object_Query_SendList);
    // Whole rows are selected, so recNo names the line that ">>" copies.
    Object_DBGrid_OrderList->setSelectionBehavior(QAbstractItemView::SelectRows);
    Object_DBGrid_SendList = new cs::ui::DbGrid;
    Object_DBGrid_SendList->setObjectName(QStringLiteral("Object_DBGrid_SendList"));
    Object_DBGrid_SendList->setDataset(Object_Table_InvoiceList);
    Object_DBGrid_SendList->setAppendOnDown(false);
    cs::masterdata::limitCellText(Object_DBGrid_SendList);
    connect(Object_DBGrid_Customer, &QAbstractItemView::clicked, this, &TfInvoice_Main::Object_DBGrid_CustomerCellClick);
    connect(Object_DBGrid_Customer, &QAbstractItemView::doubleClicked, this, &TfInvoice_Main::Object_DBGrid_CustomerDblClick);
    connect(Object_DBGrid_Contract, &QAbstractItemView::clicked, this, &TfInvoice_Main::Object_DBGrid_ContractCellClick);
    // Leaving the list grid posts its pending edit.
    cs::masterdata::setGridExitHandler(Object_DBGrid_SendList, [this] { postList(); });

    TotalSendListNum = totalBox(QStringLiteral("TotalSendListNum"));
    TotalHaveInvoice = totalBox(QStringLiteral("TotalHaveInvoice"));
    TotalUnInvoice = totalBox(QStringLiteral("TotalUnInvoice"));
    TotalInvoiceListNum = totalBox(QStringLiteral("TotalInvoiceListNum"));
    TotalInvoiceListAmount = totalBox(QStringLiteral("TotalInvoiceListAmount"));

    // The customer labels show "--" until ShowCustomerData fills them.
    auto label = [](const char* name) {
        auto* l = new QLabel(QStringLiteral("--"));
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Lb_Title = label("Lb_Title");
    Lb_BankName = label("Lb_BankName");
    Lb_BankAcc = label("Lb_BankAcc");
    Lb_BankTax = label("Lb_BankTax");
    Lb_Addr = label("Lb_Addr");
    Lb_Tel = label("Lb_Tel");

    InvoiceID = lineEdit(QStringLiteral("InvoiceID"), 20);
    RecordDate = lineEdit(QStringLiteral("RecordDate"), 10);
    Find_Customer = lineEdit(QStringLiteral("Find_Customer"));
    Find_Customer->setToolTip(QStringLiteral("输入客户编号或者名称查找"));
    Find_Contract = lineEdit(QStringLiteral("Find_Contract"), 20);
    Find_Contract->setToolTip(QStringLiteral("输入合同号或者发货单号查找"));

    using cs::masterdata::pushButton;
    Customer_Find = pushButton(QStringLiteral("Customer_Find"), QStringLiteral("查找(&F)"));
    Contract_Find = pushButton(QStringLiteral("Contract_Find"), QStringLiteral("查找(&L)"));
    // SendAll is read through isChecked by both ">>" and "<<". When it is checked, the move covers
    // every row instead of only the current one.
    newMoveButtons(&SendRight, &SendLeft, &SendAll);
    Tools = pushButton(QStringLiteral("Tools"), QStringLiteral("附带开票"));
    InvoiceSend = pushButton(QStringLiteral("InvoiceSend"), QStringLiteral("保存开票"));
    InvoiceView = pushButton(QStringLiteral("InvoiceView"), QStringLiteral("开票清单"));
    ExitForm = pushButton(QStringLiteral("ExitForm"), QStringLiteral("退出"));
    Help = pushButton(QStringLiteral("Help"), QStringLiteral("帮助"));
    connect(Customer_Find, &QPushButton::clicked, this, &TfInvoice_Main::Customer_FindClick);
    connect(Contract_Find, &QPushButton::clicked, this, &TfInvoice_Main::Contract_FindClick);
    connect(SendRight, &QPushButton::clicked, this, &TfInvoice_Main::SendRightClick);
    connect(SendLeft, &QPushButton::clicked, this, &TfInvoice_Main::SendLeftClick);
    connect(Tools, &QPushButton::clicked, this, &TfInvoice_Main::ToolsClick);
    connect(InvoiceSend, &QPushButton::clicked, this, &TfInvoice_Main::InvoiceSendClick);
    connect(InvoiceView, &QPushButton::clicked, this, &TfInvoice_Main::InvoiceViewClick);
    connect(ExitForm, &QPushButton::clicked, this, &TfInvoice_Main::ExitFormClick);
    connect(Help, &QPushButton::clicked, this, &TfInvoice_Main::HelpClick);

    // ---- layout: customers and shipments left, the shipment's lines and the invoice list right
    auto* findCustomer = new QHBoxLayout;
    findCustomer->addWidget(Find_Customer, 1);
    findCustomer->addWidget(Customer_Find);
    auto* findShipment = new QHBoxLayout;
    findShipment->addWidget(Find_Contract, 1);
    findShipment->addWidget(Contract_Find);
    auto* left = new QVBoxLayout;
    left->addLayout(findCustomer);
    left->addWidget(Object_DBGrid_Customer, 3);
    left->addLayout(findShipment);
    left->addWidget(Object_DBGrid_Contract, 2);

    auto* block = new QGroupBox(QStringLiteral("销售开票管理："));
    auto* blockGrid = new QGridLayout(block);
    // Six captioned labels are placed two per grid row. Caption i goes to row i/2, column (i%2)*2,
    // and its value one column to the right. For example, 税号 (i=3) lands in row 1, columns 2 and
    // 3.
    const std::pair<const char*, QLabel*> rows[] = {{"单位全称：", Lb_Title}, {"开户银行：", Lb_BankName},
                                                    {"帐号：", Lb_BankAcc},   {"税号：", Lb_BankTax},
                                                    {"地址：", Lb_Addr},      {"电话：", Lb_Tel}};
    int r = 0;
    for (const auto& [caption, l] : rows) {
        blockGrid->addWidget(new QLabel(QString::fromUtf8(caption)), r / 2, (r % 2) * 2);
        blockGrid->addWidget(l, r / 2, (r % 2) * 2 + 1);
        ++r;
    }
    // The invoice number and date take row 3, the first row after the three rows of labels.
    blockGrid->addWidget(new QLabel(QStringLiteral("发票号码：")), 3, 0);
    blockGrid->addWidget(InvoiceID, 3, 1);
    blockGrid->addWidget(new QLabel(QStringLiteral("开票日期：")), 3, 2);
    blockGrid->addWidget(RecordDate, 3, 3);

    auto* lineTotals = new QHBoxLayout;
    lineTotals->addWidget(new QLabel(QStringLiteral("发货总数:")));
    lineTotals->addWidget(TotalSendListNum);
    lineTotals->addWidget(new QLabel(QStringLiteral("已开：")));
    lineTotals->addWidget(TotalHaveInvoice);
    lineTotals->addWidget(new QLabel(QStringLiteral("未开：")));
    lineTotals->addWidget(TotalUnInvoice);
    auto* moves = new QHBoxLayout;
    for (QWidget* wgt : std::initializer_list<QWidget*>{SendRight, SendLeft, SendAll})
        moves->addWidget(wgt);
    moves->addStretch();
    auto* listTotals = new QHBoxLayout;
    listTotals->addWidget(new QLabel(QStringLiteral("开票总数量:")));
    listTotals->addWidget(TotalInvoiceListNum);
    listTotals->addWidget(new QLabel(QStringLiteral("总金额:")));
    listTotals->addWidget(TotalInvoiceListAmount);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Tools, InvoiceSend, InvoiceView, Help, ExitForm})
        buttons->addWidget(b);
    buttons->addStretch();

    auto* right = new QVBoxLayout;
    right->addWidget(block);
    right->addWidget(Object_DBGrid_OrderList, 2);
    right->addLayout(lineTotals);
    right->addLayout(moves);
    right->addWidget(Object_DBGrid_SendList, 2);
    right->addLayout(listTotals);
    right->addLayout(buttons);

    auto* top = new QHBoxLayout(this);
    // The customers and their shipments take what their columns need (a customer's name, a
    // shipment's number, date and quantity), the lines the rest: a line's amount whole.
    Object_DBGrid_Customer->setWidthFromColumns(true);
    Object_DBGrid_Contract->setWidthFromColumns(true);
    top->addLayout(left);
    // Only the right side gets the stretch, so the left grids keep the width their columns need.
    top->addLayout(right, 1);
    resize(1160, 680);
}

// The order matters. The scratch table is emptied before it is opened, so the list holds only rows
// added in this session. The customers are opened before the first click loads that customer's
// shipments, lines and details.
void TfInvoice_Main::PrepareForm()
{
    cs::db::execute(QStringLiteral("DELETE FROM Temp_InvoiceList"));
    Object_Query_SendList->open();
    // Only customers whose shipped quantities add up to more than zero are listed.
    openCustomers(QStringLiteral("g.NumSum > 0"), {});
    Object_DBGrid_CustomerCellClick();
    Object_Table_InvoiceList->open();
    resetHeader();
    // The key columns are made read-only. Grid edits can then change only the visible item fields
    // and the quantity and price, never which shipment a row belongs to.
    for (const char* f : {"UniqueID", "SalesID", "CustomerID", "ContractID", "ConsigID", "UniqueConsigID"})
        Object_Table_InvoiceList->field(QString::fromLatin1(f)).readOnly = true;
    ShowListTotals();
    ShowLineTotals();
    SetPriceFormat(*Object_Table_InvoiceList, QStringLiteral("Num"));
}

// Called by PrepareForm and after each successful save. It clears the invoice number and sets the
// date to today.
void TfInvoice_Main::resetHeader()
{
    InvoiceID->clear();
    RecordDate->setText(cs::fmt::formatDate(cs::Clock::today()));
}

// The query is closed before its SQL is replaced, and the parameters are bound after setSql. The
// condition is SQL text written by the callers; values typed by the user arrive only as
// parameters.
void TfInvoice_Main::openCustomers(const QString& condition, const QVariantMap& params)
{
    Object_Query_Customer->close();
    Object_Query_Customer->setSql(QString::fromLatin1(kCustomerSelect) + QStringLiteral(" WHERE ") + condition +
                                  QString::fromLatin1(kCustomerOrder));
    for (auto it = params.begin(); it != params.end(); ++it)
        Object_Query_Customer->setParam(it.key(), it.value());
    Object_Query_Customer->open();
}

void TfInvoice_Main::Object_DBGrid_CustomerDblClick()
{
    // Nothing to open when the customer list is closed or empty.
    if (!Object_Query_Customer->isActive() || Object_Query_Customer->isEmpty())
        return;
    cs::masterdata::OpenCustomer_View(this, Object_Query_Customer->text(QStringLiteral("CustomerID")));
}

void TfInvoice_Main::Object_DBGrid_CustomerCellClick()
{
    if (!Object_Query_Customer->isActive() || Object_Query_Customer->isEmpty())
        return;
    // ShowLineTotals is called here as well because ContractCellClick returns early when the
    // customer has no shipments. The totals are then still recomputed.
    cs::ui::runAction([&] {
        Object_Query_Contract->close();
        Object_Query_Contract->setParam(QStringLiteral("CustomerID"), Object_Query_Customer->value(QStringLiteral("CustomerID")));
        Object_Query_Contract->open();
        Object_DBGrid_ContractCellClick();
        ShowCustomerData();
        ShowLineTotals();
    });
}

// Reads the customer's bank and address fields by CustomerID. If no row is found, or a column is
// NULL, the label shows "--".
void TfInvoice_Main::ShowCustomerData()
{
    cs::db::Query q(QStringLiteral("SELECT Title, BankName, BankAcc, BankTax, Addr, Tel FROM sale_Customer WHERE CustomerID = :id"),
                    Params{{"id", Object_Query_Customer->value(QStringLiteral("CustomerID"))}});
    q.exec();
    const bool found = q.next();
    QLabel* labels[] = {Lb_Title, Lb_BankName, Lb_BankAcc, Lb_BankTax, Lb_Addr, Lb_Tel};
    // Index i follows the SELECT column order, which matches the order of the labels.
    for (int i = 0; i < 6; ++i)
        labels[i]->setText(!found || q.value(i).isNull() ? QStringLiteral("--") : q.value(i).toString());
}

// Rebinds the lines query to the current shipment and refreshes the totals for it.
void TfInvoice_Main::Object_DBGrid_ContractCellClick()
{
    if (!Object_Query_Contract->isActive() || Object_Query_Contract->isEmpty())
        return;
    cs::ui::runAction([&] {
        Object_Query_SendList->close();
        Object_Query_SendList->setParam(QStringLiteral("cConsigID"), Object_Query_Contract->value(QStringLiteral("ConsigID")));
        Object_Query_SendList->open();
        ShowLineTotals();
    });
}

// The typed text is matched exactly against CustomerID or as a substring of Title. The text goes
// through likeContains, and backslash is declared as the escape character.
void TfInvoice_Main::Customer_FindClick()
{
    const QString k = Find_Customer->text();
    cs::ui::runAction([&] {
        openCustomers(QStringLiteral("g.CustomerID = :k OR c.Title LIKE :pattern ESCAPE '\\'"),
                      {{"k", k}, {"pattern", cs::db::likeContains(k)}});
    });
    // Runs even when the search failed; its own isActive/isEmpty guard stops it on a closed or
    // empty list.
    Object_DBGrid_CustomerCellClick();
}

// Sets only ConsigID, so the customer's shipments stay in the result alongside the match.
void TfInvoice_Main::Contract_FindClick()
{
    cs::ui::runAction([&] {
        Object_Query_Contract->close();
        Object_Query_Contract->setParam(QStringLiteral("ConsigID"), Find_Contract->text());
        Object_Query_Contract->open();
    });
    Object_DBGrid_ContractCellClick();
}

// Sums the lines of the shipment bound to the lines grid. Unlike the grid, it sums the column
// totals rather than per-line remainders. Example: lines with Num 10 and 5 and InvoiceNum 4 and 0
// give 15, 4 and 11.
void TfInvoice_Main::ShowLineTotals()
{
    // The totals are walked up from 0: no line shows ".00", not the "0.00" of an empty sum.
    cs::db::Query q(QStringLiteral("SELECT total(Num), total(InvoiceNum), total(Num) - total(InvoiceNum) FROM sale_ConsignmentList WHERE ") +
                        QString::fromLatin1(kOpenLine),
                    Params{{"cConsigID", Object_Query_SendList->param(QStringLiteral("cConsigID"))}});
    q.exec();
    q.next();
    TotalSendListNum->setText(totalText(q.value(0)));
    TotalHaveInvoice->setText(totalText(q.value(1)));
    TotalUnInvoice->setText(totalText(q.value(2)));
    // Moves the lines grid back to its first row after the totals are shown.
    if (Object_Query_SendList->isActive())
        Object_Query_SendList->first();
}

// Reads the scratch table directly, so rows written by SQL count as soon as they are stored.
// Example: rows 2 × 3.5 and 1 × 10 give a quantity of 3 and an amount of 17.
void TfInvoice_Main::ShowListTotals()
{
    cs::db::Query q(QStringLiteral("SELECT total(Num), total(Num * Price) FROM Temp_InvoiceList"));
    q.exec();
    q.next();
    TotalInvoiceListNum->setText(totalText(q.value(0)));
    TotalInvoiceListAmount->setText(totalText(q.value(1)));
}

// Close and open re-read Temp_InvoiceList after rows were added or removed outside this dataset.
void TfInvoice_Main::ReopenInvoiceList()
{
    Object_Table_InvoiceList->close();
    Object_Table_InvoiceList->open();
    ShowListTotals();
}

// Posts an edit still open in the invoice list grid. Callers stop on false.
bool TfInvoice_Main::postList() { return cs::ui::postPendingEdit(*Object_Table_InvoiceList); }

// A pending list edit is posted first, because ReopenInvoiceList closes the table afterwards.
void TfInvoice_Main::SendRightClick()
{
    cs::db::Dataset* ds = Object_Query_SendList;
    if (!ds->isActive() || ds->isEmpty() || !postList())
        return;
    cs::ui::runAction([&] {
        // By default only the current line is copied. With SendAll every row is copied, for
        // example rows 0 to 2 when three lines are open.
        int from = ds->recNo(), to = ds->recNo();
        if (SendAll->isChecked()) {
            from = 0;
            to = ds->recordCount() - 1;
        }
        std::vector<InvoiceSource> lines;
        for (int row = from; row <= to; ++row) {
            auto v = [&](const char* f) { return ds->valueAt(row, QString::fromLatin1(f)); };
            // The fields are taken in InvoiceSource's order, with the three quantities converted
            // to double. addProductLines receives the already-invoiced amount alongside the
            // shipped one.
            lines.push_back({v("SalesID"), v("CustomerID"), v("ContractID"), v("ConsigID"), v("UniqueConsigID"), v("OneID"),
                             v("TwoID"), v("ThreeID"), v("Name"), v("Model"), v("Spec"), v("Unit"), v("Num").toDouble(),
                             v("InvoiceNum").toDouble(), v("Price").toDouble()});
        }
        addProductLines(lines);
        ReopenInvoiceList();
    });
}

// Removes the current row, or every row when SendAll is checked, then reloads the list and its
// totals.
void TfInvoice_Main::SendLeftClick()
{
    cs::db::Dataset* ds = Object_Table_InvoiceList;
    if (!ds->isActive() || ds->isEmpty())
        return;
    cs::ui::runAction([&] {
        removeScratchRows(ds, QStringLiteral("Temp_InvoiceList"), SendAll->isChecked());
        ReopenInvoiceList();
    });
}

// Posts the list first, then opens a fresh modal attachment dialog owned by this form on each
// click.
void TfInvoice_Main::ToolsClick()
{
    if (!postList())
        return;
    fInvoice_Attachment = new TfInvoice_Attachment(this);
    fInvoice_Attachment->PrepareForm();
    fInvoice_Attachment->showModal();
}

// Shared by save and preview. The checks run in order and stop at the first failure: number
// present and typed whole, number unused, date present and valid, list not empty, amounts in
// range. m_date is set only when all of them pass.
bool TfInvoice_Main::CheckInvoiceInput()
{
    const QString id = InvoiceID->text().trimmed();
    if (id.isEmpty()) {
        Messages::warning(QStringLiteral("请输入发票号码"));
        return false;
    }
    // A failing check here returns without a message from this form.
    if (!cs::ui::codeTypedWhole(InvoiceID, id, QStringLiteral("发票号码")))
        return false;
    // Voided invoices keep their numbers.
    if (invoiceNumberTaken(id)) {
        numberTaken();
        return false;
    }
    if (RecordDate->text().trimmed().isEmpty()) {
        Messages::warning(QStringLiteral("请输入开票日期"));
        RecordDate->setFocus();
        return false;
    }
    // normalizeDate yields no value for text it cannot read as a date.
    const auto date = cs::fmt::normalizeDate(RecordDate->text());
    if (!date) {
        Messages::warning(QStringLiteral("请输入正确的开票日期"));
        RecordDate->setFocus();
        return false;
    }
    if (!cs::db::exists(QStringLiteral("SELECT 1 FROM Temp_InvoiceList"))) {
        Messages::warning(QStringLiteral("请选择要开票的产品"));
        return false;
    }
    // Checks the amounts stored in the scratch table before anything is saved.
    if (!scratchAmountsFit(QStringLiteral("Temp_InvoiceList")))
        return false;
    m_date = *date;
    return true;
}

void TfInvoice_Main::numberTaken()
{
    Messages::warning(QStringLiteral("该发票号码已经存在，请重新输入发票号码。"));
    InvoiceID->setFocus();
}

// Counts the distinct customers in the list, ignoring CustomerID '0'. Rows with '0' ride along
// with any customer. Lines from customers A and B give 2, a list holding only '0' rows gives 0,
// and both are refused.
bool TfInvoice_Main::CheckOneCustomer()
{
    const int customers = cs::db::scalar(QStringLiteral(
        "SELECT count(*) FROM (SELECT CustomerID FROM Temp_InvoiceList WHERE CustomerID <> '0' GROUP BY CustomerID)")).toInt();
    if (customers != 1) {
        Messages::error(QStringLiteral("系统检测到本次开票不是同一个客户的发货。"));
        return false;
    }
    return true;
}

// The save runs only after both checks pass. saveInvoice returning false means the number is
// already stored. That message is shown after runAction has finished, and the form then stops.
void TfInvoice_Main::InvoiceSendClick()
{
    if (!postList())
        return;
    bool saved = false, taken = false;
    cs::ui::runAction([&] {
        if (!CheckInvoiceInput() || !CheckOneCustomer())
            return;
        // Stored by another program since the check: said once the save's lock is let go.
        taken = !saveInvoice(InvoiceID->text().trimmed(), m_date);
        saved = !taken;
    });
    if (taken)
        numberTaken();
    if (!saved)
        return;
    // After a save the header is cleared and the list re-read. The lines are reopened so new
    // invoiced quantities show, and lines now fully invoiced drop out through kOpenLine.
    cs::ui::runAction([&] {
        resetHeader();
        ReopenInvoiceList();
        Object_Query_SendList->close();
        Object_Query_SendList->open();
        ShowLineTotals();
    });
    Messages::information(QStringLiteral("恭喜你，开票完成，你可以继续进行开票操作。"));
}

// Runs the header and list checks but not the single-customer check. It passes the current
// customer's ID and title, or empty strings when the customer list is closed or empty.
void TfInvoice_Main::InvoiceViewClick()
{
    if (!postList())
        return;
    bool checked = false;
    cs::ui::runAction([&] { checked = CheckInvoiceInput(); });
    if (!checked)
        return;
    const bool none = !Object_Query_Customer->isActive() || Object_Query_Customer->isEmpty();
    PrintInvoiceList(this, none ? QString() : Object_Query_Customer->text(QStringLiteral("CustomerID")),
                     none ? QString() : Object_Query_Customer->text(QStringLiteral("Title")), m_date,
                     InvoiceID->text().trimmed());
}

void TfInvoice_Main::HelpClick() { ShowHelp(QStringLiteral("Invoice001")); }

void TfInvoice_Main::ExitFormClick() { close(); }

// The datasets are closed before the form closes. A pending list edit is posted first so it is not
// dropped along with the table.
void TfInvoice_Main::closeEvent(QCloseEvent* e)
{
    Object_Query_Customer->close();
    Object_Query_Contract->close();
    Object_Query_SendList->close();
    if (Object_Table_InvoiceList->isEditing())
        postList();
    Object_Table_InvoiceList->close();
    cs::ui::Form::closeEvent(e);
}

// ---------------------------------------------------------------------------------------------

TfInvoice_Attachment::TfInvoice_Attachment(QWidget* parent) : cs::ui::Form(parent)
{
    // Collects one free item (name, model, spec, quantity, price) and stores it into the main
    // form's scratch list through addExtraLine.
    setObjectName(QStringLiteral("TfInvoice_Attachment"));
    setWindowTitle(QStringLiteral("其它开票项目"));
    Name = lineEdit(QStringLiteral("Name"), 50);
    Model = lineEdit(QStringLiteral("Model"), 50);
    Spec = lineEdit(QStringLiteral("Spec"), 50);
    Num = lineEdit(QStringLiteral("Num"), 20);
    Price = lineEdit(QStringLiteral("Price"), 20);
    auto* keys = new NumberKeys(this);
    Num->installEventFilter(keys);
    Price->installEventFilter(keys);
    Save = cs::masterdata::pushButton(QStringLiteral("Save"), QStringLiteral("保存"));
    ExitForm = cs::masterdata::pushButton(QStringLiteral("ExitForm"), QStringLiteral("退出"));
    connect(Save, &QPushButton::clicked, this, &TfInvoice_Attachment::SaveClick);
    connect(ExitForm, &QPushButton::clicked, this, &TfInvoice_Attachment::ExitFormClick);

    auto* grid = new QGridLayout;
    const std::pair<const char*, QLineEdit*> rows[] = {
        {"名称：", Name}, {"型号：", Model}, {"规格：", Spec}, {"数量：", Num}, {"单价：", Price}};
    int r = 0;
    for (const auto& [caption, edit] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption)), r, 0);
        grid->addWidget(edit, r++, 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Save);
    buttons->addWidget(ExitForm);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addWidget(new QLabel(QStringLiteral("备注：您可以在这输入非产品类开票项目")));
    top->addWidget(new QLabel(QStringLiteral("例如运输费用、包装材料等")));
    top->addLayout(buttons);
}

// Clears all five edits so each opening starts blank.
void TfInvoice_Attachment::PrepareForm()
{
    for (QLineEdit* e : {Name, Model, Spec, Num, Price})
        e->clear();
}

// Name, quantity and price are required; model and spec may stay empty. Each number is parsed with
// its own message, and the product quantity × price must pass amountsFit.
void TfInvoice_Attachment::SaveClick()
{
    for (QLineEdit* e : {Name, Num, Price})
        if (e->text().trimmed().isEmpty()) {
            Messages::warning(QStringLiteral("请输入完整"));
            return;
        }
    const auto num = cs::ui::typedNumber(Num, QStringLiteral("数量必须是数字，请重新输入"));
    if (!num)
        return;
    const auto price = cs::ui::typedNumber(Price, QStringLiteral("单价必须是数字，请重新输入"));
    if (!price || !cs::ui::amountsFit({*num * *price}))
        return;
    bool added = false;
    // added becomes true only if addExtraLine returns without throwing. The main form's list is
    // re-read only while fInvoice_Main is set.
    cs::ui::runAction([&] {
        addExtraLine(Name->text(), Model->text(), Spec->text(), *num, *price);
        added = true;
        if (fInvoice_Main)
            fInvoice_Main->ReopenInvoiceList();
    });
    // The dialog stays open after a failed store, so the typed values are kept.
    if (added)
        close();
}

void TfInvoice_Attachment::ExitFormClick() { close(); }

// Opens the invoicing form modally through fInvoice_Main.
void OpenInvoice_Main(QWidget* owner) { cs::ui::openModal(fInvoice_Main, owner); }

} // namespace cs::sales
