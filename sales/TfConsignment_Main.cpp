/*
 * Builds a shipment from contract lines and saves it. The top left lists contracts by salesman and
 * customer, and the top right shows the lines of the chosen contract. Below them, a scratch table,
 * Temp_ConsignmentList, holds the lines being shipped, with the header edits under it. Moving a
 * line copies its remainder into the scratch table. Saving checks the input, refuses a second
 * customer, rechecks the number or the shipment under a transaction, numbers the lines, stores the
 * shipment and empties the scratch table. Mode 1 makes a new shipment under a drawn number; mode 2
 * loads a stored one into the scratch table and replaces it, and SetParams must run before
 * PrepareForm.
 */
#include "sales/TfConsignment_Main.h"
#include "common/SalesmanCode.h"
#include "common/HelpList.h"
#include "common/PriceFormat.h"
#include "common/MasterForm.h"
#include "platform/db/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/format/DateFormat.h"
#include "platform/format/NumberFormat.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"
#include "sales/BrowseParts.h"
#include "common/Numbering.h"
#include "sales/Openers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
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

// The contract list: a customer's contracts with their remainder, the salesman being the
// customer's. %1 is the condition on a contract's row and its Unless. The remainder is compared
// rounded to four places, so a line shipped in fractions that add up to its quantity counts as
// done. The joins run in the order of the sort (salesmen by name through their index, then each
// one's customers), so the first rows come without reading every contract first.
const char* kContractList =
    "SELECT s.SalesID, s.Name, cu.CustomerID, cu.Title, c.ContractID, c.RecordDate,"
    " (SELECT Sum(l.Num - l.HaveSend) FROM sale_ContractList l WHERE l.ContractID = c.ContractID) AS Unless"
    " FROM sale_Sales s CROSS JOIN sale_Customer cu ON cu.SalesID = s.SalesID"
    " CROSS JOIN sale_Contract c ON c.CustomerID = cu.CustomerID"
    " WHERE " CS_SALESMAN_OF_ITS_CODE("s") " AND %1 ORDER BY s.Name, cu.Title";
// The default condition keeps a contract listed while its remainder, rounded to four places, is
// not zero. Shipments of 0.3 and 0.7 against a quantity of 1 therefore drop the contract even if
// the difference comes out a tiny fraction away from 0. An over-shipped contract, with a negative
// remainder, is listed too.
const char* kLeftToShip = "round(Unless, 4) <> 0";

// A read-only grid over a dataset, used for the contract list and the contract-line list.
cs::ui::DbGrid* browseGrid(const QString& name, cs::db::Dataset* ds)
{
    auto* g = new cs::ui::DbGrid;
    g->setObjectName(name);
    g->setEditing(false);
    g->setDataset(ds);
    return g;
}

} // namespace

TfConsignment_Main::TfConsignment_Main(QWidget* parent) : cs::ui::Form(parent)
{
    setObjectName(QStringLiteral("TfConsignment_Main"));
    setWindowTitle(QStringLiteral("订单发货中心"));

    auto* heading = new QLabel(QStringLiteral("合同发货管理："));
    heading->setObjectName(QStringLiteral("Label_Title"));
    QFont hf = heading->font();
    hf.setBold(true);
    heading->setFont(hf);

    // ---- datasets
    Object_Query_Customer = new cs::db::Dataset(this);
    Object_Query_Customer->setObjectName(QStringLiteral("Object_Query_Customer"));
    // SalesID and CustomerID are not among the visible fields. The double-click and FillAddress
    // still read them from the current row.
    Object_Query_Customer->setVisibleFields({"Name", "Title", "ContractID", "RecordDate", "Unless"});
    Object_Query_Customer->field("Name").label = QStringLiteral("销售员");
    Object_Query_Customer->field("Title").label = QStringLiteral("客户名称");
    Object_Query_Customer->field("ContractID").label = QStringLiteral("合同编号");
    Object_Query_Customer->field("RecordDate").label = QStringLiteral("签订日期");
    Object_Query_Customer->field("Unless").label = QStringLiteral("合同余量");
    Object_Query_Customer->field("Unless").displayFormat = QString::fromLatin1(cs::fmt::kAmountFormat);

    Object_Query_OrderList = new cs::db::Dataset(this);
    Object_Query_OrderList->setObjectName(QStringLiteral("Object_Query_OrderList"));
    // Unless here is each line's own remainder. :cContractID is set from the chosen contract each
    // time the list is reopened.
    Object_Query_OrderList->setSql(QStringLiteral("SELECT *, Num - HaveSend AS Unless FROM sale_ContractList"
                                                  " WHERE ContractID = :cContractID ORDER BY UniqueID"));
    const struct { const char* field; const char* title; } orderColumns[] = {
        {"Name", "品名"}, {"Model", "型号"}, {"Spec", "规格"}, {"Num", "数量"},
        {"Price", "单价"}, {"HaveSend", "已发数量"}, {"Unless", "余量"}};
    QStringList orderFields;
    for (const auto& c : orderColumns) {
        orderFields << QString::fromLatin1(c.field);
        Object_Query_OrderList->field(QString::fromLatin1(c.field)).label = QString::fromUtf8(c.title);
    }
    for (const char* f : {"Num", "Price", "HaveSend", "Unless"})
        Object_Query_OrderList->field(QString::fromLatin1(f)).displayFormat = QString::fromLatin1(cs::fmt::kAmountFormat);
    Object_Query_OrderList->setVisibleFields(orderFields);

    // The grid of lines being shipped works over this table. PrepareForm opens it only after it
    // has filled the scratch rows.
    Object_Table_SendList = newScratchTable(this, {QStringLiteral("ContractID"), QStringLiteral("Name"),
                                                   QStringLiteral("Model"), QStringLiteral("Spec"),
                                                   QStringLiteral("Unit"), QStringLiteral("Num"),
                                                   QStringLiteral("Price")});
    // The totals follow each value a line takes, as the line's amount does, not only its post.
    connect(Object_Table_SendList, &QAbstractItemModel::dataChanged, this,
            [this] { cs::ui::runAction([this] { ShowSendTotals(); }); });

    // ---- grids
    Object_DBGrid_Customer = browseGrid(QStringLiteral("Object_DBGrid_Customer"), Object_Query_Customer);
    Object_DBGrid_OrderList = browseGrid(QStringLiteral("Object_DBGrid_OrderList"), Object_Query_OrderList);
    // Whole rows are selected, since a move takes the current line (or all lines) rather than a
    // cell.
    Object_DBGrid_OrderList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Leaving the lines-to-ship grid posts its pending edit through Object_DBGrid_InvoiceListExit.
    Object_DBGrid_InvoiceList = newScratchGrid(Object_Table_SendList, [this] { Object_DBGrid_InvoiceListExit(); });
    connect(Object_DBGrid_Customer, &QAbstractItemView::clicked, this, &TfConsignment_Main::Object_DBGrid_CustomerCellClick);
    connect(Object_DBGrid_Customer, &QAbstractItemView::doubleClicked, this,
            &TfConsignment_Main::Object_DBGrid_CustomerDblClick);
    connect(Object_DBGrid_OrderList, &QAbstractItemView::doubleClicked, this,
            &TfConsignment_Main::Object_DBGrid_OrderListDblClick);
    connect(Object_DBGrid_InvoiceList, &QAbstractItemView::doubleClicked, this,
            &TfConsignment_Main::Object_DBGrid_InvoiceListDblClick);
    // The filter catches this grid's FocusIn to put the current row into edit.
    Object_DBGrid_InvoiceList->installEventFilter(this);

    // ---- header edits
    static_cast<ShipmentEdits&>(*this) = newShipmentEdits();
    Addr->setToolTip(QStringLiteral("双点可以自动获取地址"));
    // Double-clicks on the address and on the number are caught in eventFilter.
    Addr->installEventFilter(this);
    ConsigID->installEventFilter(this);
    Find_Customer = newLineEdit(QStringLiteral("Find_Customer"));
    Find_Customer->setToolTip(QStringLiteral("输入客户编号或者名称查找"));
    TotalOrderListNum = newTotalBox(QStringLiteral("TotalOrderListNum"));
    TotalHaveSend = newTotalBox(QStringLiteral("TotalHaveSend"));
    TotalUnSend = newTotalBox(QStringLiteral("TotalUnSend"));
    TotalSendListNum = newTotalBox(QStringLiteral("TotalSendListNum"));
    TotalSendListAmount = newTotalBox(QStringLiteral("TotalSendListAmount"));
    CompanyName = new QLabel(QStringLiteral("收货单位："));
    CompanyName->setObjectName(QStringLiteral("CompanyName"));

    using cs::masterdata::pushButton;
    Customer_Find = pushButton(QStringLiteral("Customer_Find"), QStringLiteral("查找(&F)"));
    // SendAll is a toggle. While it is checked, a move to the right copies every line of the
    // contract, and its state is also passed to the removal on the left.
    newMoveButtons(&SendRight, &SendLeft, &SendAll);
    Tools = pushButton(QStringLiteral("Tools"), QStringLiteral("附带工具类"));
    ConsignmentView = pushButton(QStringLiteral("ConsignmentView"), QStringLiteral("打印发货单"));
    ConsignmentSend = pushButton(QStringLiteral("ConsignmentSend"), QStringLiteral("保存发货单"));
    ExitForm = pushButton(QStringLiteral("ExitForm"), QStringLiteral("退出"));
    Help = pushButton(QStringLiteral("Help"), QStringLiteral("帮助"));
    connect(Customer_Find, &QPushButton::clicked, this, &TfConsignment_Main::Customer_FindClick);
    connect(SendRight, &QPushButton::clicked, this, &TfConsignment_Main::SendRightClick);
    connect(SendLeft, &QPushButton::clicked, this, &TfConsignment_Main::SendLeftClick);
    connect(Tools, &QPushButton::clicked, this, &TfConsignment_Main::ToolsClick);
    connect(ConsignmentView, &QPushButton::clicked, this, &TfConsignment_Main::ConsignmentViewClick);
    connect(ConsignmentSend, &QPushButton::clicked, this, &TfConsignment_Main::ConsignmentSendClick);
    connect(ExitForm, &QPushButton::clicked, this, &TfConsignment_Main::ExitFormClick);
    connect(Help, &QPushButton::clicked, this, &TfConsignment_Main::HelpClick);

    // ---- layout
    auto* find = new QHBoxLayout;
    find->addWidget(new QLabel(QStringLiteral("关键字：")));
    find->addWidget(Find_Customer, 1);
    find->addWidget(Customer_Find);
    auto* left = new QVBoxLayout;
    left->addLayout(find);
    left->addWidget(Object_DBGrid_Customer, 1);

    auto labelled = [](QGridLayout* g, int row, int col, const QString& caption, QWidget* w) {
        g->addWidget(new QLabel(caption), row, col);
        g->addWidget(w, row, col + 1);
    };
    auto* orderTotals = new QGridLayout;
    labelled(orderTotals, 0, 0, QStringLiteral("订单总数:"), TotalOrderListNum);
    labelled(orderTotals, 0, 2, QStringLiteral("已发："), TotalHaveSend);
    labelled(orderTotals, 0, 4, QStringLiteral("余量："), TotalUnSend);
    auto* right = new QVBoxLayout;
    right->addWidget(CompanyName);
    right->addWidget(Object_DBGrid_OrderList, 1);
    right->addLayout(orderTotals);
    auto* top = new QHBoxLayout;
    // The contracts take what their columns need, their lines the rest: each shows every column
    // with figures of a real size.
    Object_DBGrid_Customer->setWidthFromColumns(true);
    top->addLayout(left);
    top->addLayout(right, 1);

    auto* moves = new QHBoxLayout;
    moves->addWidget(SendRight);
    moves->addWidget(SendLeft);
    moves->addWidget(SendAll);
    moves->addStretch();

    auto* sendTotals = new QHBoxLayout;
    sendTotals->addStretch();
    sendTotals->addWidget(new QLabel(QStringLiteral("发货总数量:")));
    sendTotals->addWidget(TotalSendListNum);
    sendTotals->addWidget(new QLabel(QStringLiteral("总金额:")));
    sendTotals->addWidget(TotalSendListAmount);

    auto* header = new QGridLayout;
    labelled(header, 0, 0, QStringLiteral("发货单号："), ConsigID);
    labelled(header, 0, 2, QStringLiteral("日期："), RecordDate);
    labelled(header, 0, 4, QStringLiteral("目的地："), Target);
    auto* days = new QHBoxLayout;
    days->addWidget(Days);
    days->addWidget(new QLabel(QStringLiteral("天")));
    header->addWidget(new QLabel(QStringLiteral("在途：")), 0, 6);
    header->addLayout(days, 0, 7);
    labelled(header, 1, 0, QStringLiteral("收货地址："), Addr);
    labelled(header, 1, 2, QStringLiteral("联系人："), Rel);
    labelled(header, 1, 4, QStringLiteral("电话："), Tel);
    labelled(header, 2, 0, QStringLiteral("发货备注："), Remark);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {Tools, ConsignmentView, ConsignmentSend, ExitForm, Help})
        buttons->addWidget(b);

    auto* main = new QVBoxLayout(this);
    main->addWidget(heading);
    main->addLayout(top, 3);
    main->addLayout(moves);
    main->addWidget(Object_DBGrid_InvoiceList, 2);
    main->addLayout(sendTotals);
    main->addLayout(header);
    main->addLayout(buttons);

    // The tab order runs through the header edits and skips the date edit.
    setTabOrder(ConsigID, Target);
    setTabOrder(Target, Days);
    setTabOrder(Days, Addr);
    setTabOrder(Addr, Rel);
    setTabOrder(Rel, Tel);
    setTabOrder(Tel, Remark);
    resize(1260, 680);
}

TfConsignment_Main::~TfConsignment_Main() = default;

// Mode 1 makes a new shipment; mode 2 edits the stored shipment consigId. Both values are read by
// PrepareForm and by saving, so they must be set before either.
void TfConsignment_Main::SetParams(int mode, const QString& consigId)
{
    m_mode = mode;
    m_consigId = consigId;
}

// Days defaults to 3 and the date to today.
void TfConsignment_Main::resetHeader()
{
    for (QLineEdit* e : {ConsigID, Target, Addr, Tel, Rel})
        e->clear();
    Days->setText(QStringLiteral("3"));
    RecordDate->setText(cs::fmt::formatDate(cs::Clock::today()));
}

void TfConsignment_Main::PrepareForm()
{
    ConsigID->setEnabled(true);
    resetHeader();
    // Starts with every contract that has something left to ship, showing the lines of the first
    // one.
    openContractList(QString::fromLatin1(kLeftToShip), {});
    selectFirstContract();
    // Draws the next free line number before any save.
    NextLineNumbers();
    {
        // The list is this program's own: filling it waits for no other program's save.
        cs::db::Transaction tx(cs::db::TxScope::Private);
        // The scratch table starts empty on every open. Mode 2 refills it with the stored
        // shipment's lines, keeping their line numbers and contract-line keys.
        cs::db::execute(QStringLiteral("DELETE FROM Temp_ConsignmentList"));
        if (m_mode == 2)
            cs::db::execute(QStringLiteral(
                "INSERT INTO Temp_ConsignmentList (UniqueConsigID, ContractID, UniqueOrderID, Name, Model, Spec, OneID,"
                " TwoID, ThreeID, Unit, Num, Price) SELECT UniqueConsigID, ContractID, UniqueOrderID, Name, Model, Spec,"
                " OneID, TwoID, ThreeID, Unit, Num, Price FROM sale_ConsignmentList WHERE ConsigID = :n ORDER BY UniqueID"),
                Params{{"n", m_consigId}});
        tx.commit();
    }
    // The key columns are made read-only, so editing a line cannot change which contract line or
    // shipment line it is.
    for (const char* f : {"UniqueID", "ContractID", "UniqueOrderID", "UniqueConsigID"})
        Object_Table_SendList->field(QString::fromLatin1(f)).readOnly = true;
    // A new number is drawn in both modes; in mode 2 the stored number overwrites it below.
    NextConsigID();
    if (m_mode == 2) {
        cs::db::Query q(QStringLiteral("SELECT ConsigID, RecordDate, Days, Target, Addr, Tel, Rel, Remark, CustomerID"
                                       " FROM sale_Consignment WHERE ConsigID = :n ORDER BY UniqueID LIMIT 1"),
                        Params{{"n", m_consigId}});
        q.exec();
        QString customerId;
        if (q.next()) {
            ConsigID->setText(q.value(0).toString());
            RecordDate->setText(q.value(1).toString());
            Days->setText(q.value(2).toString());
            // A NULL text column leaves its edit as resetHeader cleared it.
            QLineEdit* texts[] = {Target, Addr, Tel, Rel, Remark};
            for (int i = 0; i < 5; ++i)
                if (!q.value(3 + i).isNull())
                    texts[i]->setText(q.value(3 + i).toString());
            customerId = q.value(8).toString();
        }
        // The number of a stored shipment cannot be changed, and ConsigIDDblClick then draws no
        // new one.
        ConsigID->setEnabled(false);
        // Narrows the list to the shipment's customer, making the condition "cu.CustomerID =
        // :customer AND (round(Unless, 4) <> 0)".
        openContractList(QString::fromLatin1(kLeftToShip), Params{{"customer", customerId}});
        if (Object_Query_Customer->isEmpty()) {
            // Nothing left to ship for this customer: no other customer's contract stays shown
            // under the heading of the receiver.
            Object_Query_OrderList->close();
            Object_Query_OrderList->setParam(QStringLiteral("cContractID"), QString());
            CompanyName->setText(QStringLiteral("收货单位：")
                                 + cs::db::scalar(QStringLiteral("SELECT Title FROM sale_Customer WHERE CustomerID = :c"),
                                                  Params{{"c", customerId}}).toString());
        }
        // Shows the first of that customer's contracts, if it has any.
        selectFirstContract();
    }
    // With no contract listed, no click has opened the lines query, so it is opened here for its
    // grid.
    if (!Object_Query_OrderList->isActive())
        Object_Query_OrderList->open();
    Object_Table_SendList->open();
    ShowOrderTotals();
    ShowSendTotals();
    SetPriceFormat(*Object_Table_SendList);
}

// A "customer" parameter adds a test on the customer and wraps the given condition in parentheses,
// so an OR inside that condition cannot get round the customer test. Every parameter is bound by
// name after the SQL is replaced, which needs the query closed first.
void TfConsignment_Main::openContractList(const QString& condition, const Params& params)
{
    const QString where = params.contains(QStringLiteral("customer"))
                              ? QStringLiteral("cu.CustomerID = :customer AND (%1)").arg(condition)
                              : condition;
    Object_Query_Customer->close();
    Object_Query_Customer->setSql(QString::fromLatin1(kContractList).arg(where));
    for (auto it = params.begin(); it != params.end(); ++it)
        Object_Query_Customer->setParam(it.key(), it.value());
    Object_Query_Customer->open();
}

// Moves to the first contract and loads its lines as a click would. With no contracts, the lines
// list is left as it was.
void TfConsignment_Main::selectFirstContract()
{
    if (Object_Query_Customer->isEmpty())
        return;
    Object_Query_Customer->first();
    Object_DBGrid_CustomerCellClick();
}

// Reopens the contract lines for the current contract, heads them with its customer's title and
// refreshes the order totals.
void TfConsignment_Main::Object_DBGrid_CustomerCellClick()
{
    if (!Object_Query_Customer->isActive() || Object_Query_Customer->isEmpty())
        return;
    cs::ui::runAction([&] {
        Object_Query_OrderList->close();
        Object_Query_OrderList->setParam(QStringLiteral("cContractID"), Object_Query_Customer->value("ContractID"));
        Object_Query_OrderList->open();
        CompanyName->setText(QStringLiteral("收货单位：") + Object_Query_Customer->text("Title"));
        ShowOrderTotals();
    });
}

// A double-click opens that contract in the contract editor, passing its salesman, customer and
// contract number with mode 2.
void TfConsignment_Main::Object_DBGrid_CustomerDblClick()
{
    if (!Object_Query_Customer->isActive() || Object_Query_Customer->isEmpty())
        return;
    OpenContract_Add(this, Object_Query_Customer->value("SalesID").toString(),
                     Object_Query_Customer->value("CustomerID").toString(),
                     Object_Query_Customer->value("ContractID").toString(), 2);
}

// The key matches in three ways: a salesman's name exactly, but only for contracts with something
// left; any customer title containing it; and a contract number exactly. The title and number
// matches list finished contracts too.
void TfConsignment_Main::Customer_FindClick()
{
    cs::ui::runAction([&] {
        // The typed text is a value: its % and _ are letters of the title, not wildcards.
        QString k = Find_Customer->text();
        QString pattern = k;
        // The backslash is escaped first, so the backslashes added for % and _ are not doubled.
        // For example, "A_1%" becomes "A\_1\%", and the pattern becomes "%A\_1\%%".
        pattern.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
        // A contract without lines is listed by none of the three.
        openContractList(QStringLiteral("((s.Name = :k AND %1) OR cu.Title LIKE :pattern ESCAPE '\\'"
                                        " OR c.ContractID = :k) AND Unless IS NOT NULL")
                             .arg(QString::fromLatin1(kLeftToShip)),
                         Params{{"k", k}, {"pattern", QString(u'%' + pattern + u'%')}});
    });
    // Selects the first contract found, outside the search action.
    selectFirstContract();
}

// Totals are read from the contract-lines table for the contract the lines list was opened with,
// not summed over the grid. Afterwards the list stands on its first line.
void TfConsignment_Main::ShowOrderTotals()
{
    cs::db::Query q(QStringLiteral("SELECT Sum(Num), Sum(HaveSend), Sum(Num) - Sum(HaveSend) FROM sale_ContractList"
                                   " WHERE ContractID = :c"),
                    Params{{"c", Object_Query_OrderList->param(QStringLiteral("cContractID"))}});
    q.exec();
    q.next();
    TotalOrderListNum->setText(cs::fmt::totalText(q.value(0)));
    TotalHaveSend->setText(cs::fmt::totalText(q.value(1)));
    TotalUnSend->setText(cs::fmt::totalText(q.value(2)));
    if (Object_Query_OrderList->isActive())
        Object_Query_OrderList->first();
}

void TfConsignment_Main::ShowSendTotals()
{
    showScratchTotals(TotalSendListNum, TotalSendListAmount, QString::fromLatin1(cs::fmt::kAmountFormat),
                      Object_Table_SendList);
}

// m_nextLine is the next free shipment line number; saving draws it again under its write lock.
void TfConsignment_Main::NextLineNumbers() { m_nextLine = nextUniqueConsigIDAfterLastInserted(); }

// When no number comes back, the field keeps its text and a warning is shown.
void TfConsignment_Main::NextConsigID()
{
    if (const auto n = cs::sales::NextConsigID())
        ConsigID->setText(*n);
    else
        warnDailyNumbersUsedUp();
}

// A product with no row gives an empty unit, because a null value converts to an empty text.
QString TfConsignment_Main::ProductUnit(const QString& oneId)
{
    return cs::db::scalar(QStringLiteral("SELECT Unit FROM sale_ProductOne WHERE OneID = :one LIMIT 1"),
                          Params{{"one", oneId}})
        .toString();
}

void TfConsignment_Main::Object_DBGrid_OrderListDblClick() { SendRightClick(); }

void TfConsignment_Main::SendRightClick()
{
    cs::db::Dataset* ds = Object_Query_OrderList;
    if (!ds->isActive() || ds->isEmpty())
        return;
    cs::ui::runAction([&] {
        // A pending edit of a line to ship is posted first; if it cannot be posted, nothing moves.
        if (!cs::ui::postPendingEdit(*Object_Table_SendList))
            return;
        int from = ds->recNo(), to = ds->recNo();
        // With SendAll checked, rows 0 to recordCount()-1 are copied, e.g. 0 to 4 for five lines;
        // otherwise only the current row is.
        if (SendAll->isChecked()) {
            from = 0;
            to = ds->recordCount() - 1;
        }
        cs::db::Transaction tx;
        // The NOT EXISTS guard copies a contract line at most once. Moving it again keeps the row
        // already there, with any quantity typed over it.
        cs::db::Query insert(QStringLiteral(
            "INSERT INTO Temp_ConsignmentList (ContractID, UniqueOrderID, OneID, TwoID, ThreeID, Num, Price, Name, Model,"
            " Spec, Unit) SELECT :contract, :order, :one, :two, :three, :num, :price, :name, :model, :spec, :unit"
            " WHERE NOT EXISTS (SELECT 1 FROM Temp_ConsignmentList WHERE UniqueOrderID = :order)"));
        for (int row = from; row <= to; ++row) {
            auto v = [&](const char* f) { return ds->valueAt(row, QString::fromLatin1(f)); };
            const QString oneId = v("OneID").toString();
            // The quantity offered is the line's remainder rounded half up to four places, e.g.
            // Num 10 and HaveSend 3.5 give 6.5. An empty model becomes one space and an empty spec
            // two.
            insert.bind("contract", v("ContractID")).bind("order", v("UniqueOrderID")).bind("one", oneId)
                .bind("two", v("TwoID")).bind("three", v("ThreeID"))
                .bind("num", cs::fmt::roundHalfUp(v("Num").toDouble() - v("HaveSend").toDouble(), 4))
                .bind("price", cs::fmt::roundHalfUp(v("Price").toDouble(), 4))
                .bind("name", v("Name"))
                .bind("model", v("Model").isNull() ? QStringLiteral(" ") : v("Model").toString())
                .bind("spec", v("Spec").isNull() ? QStringLiteral("  ") : v("Spec").toString())
                .bind("unit", ProductUnit(oneId));
            insert.exec();
        }
        // All copied lines are committed together, then the table is reread to show them.
        tx.commit();
        reopenScratch();
    });
}

void TfConsignment_Main::Object_DBGrid_InvoiceListDblClick() { SendLeftClick(); }

void TfConsignment_Main::SendLeftClick()
{
    cs::db::Dataset* ds = Object_Table_SendList;
    if (!ds->isActive() || ds->isEmpty())
        return;
    cs::ui::runAction([&] {
        // removeScratchRows gets the table name and the state of SendAll; the table is then
        // reread.
        removeScratchRows(ds, QStringLiteral("Temp_ConsignmentList"), SendAll->isChecked());
        reopenScratch();
    });
}

// Closing and reopening rereads rows written straight into the scratch table by SQL, and the
// totals follow.
void TfConsignment_Main::reopenScratch()
{
    Object_Table_SendList->close();
    Object_Table_SendList->open();
    ShowSendTotals();
}

// Entering the grid puts its current row into edit, unless the table is closed, empty or already
// editing.
void TfConsignment_Main::Object_DBGrid_InvoiceListEnter()
{
    if (Object_Table_SendList->isActive() && !Object_Table_SendList->isEmpty() && !Object_Table_SendList->isEditing())
        Object_Table_SendList->edit();
}

void TfConsignment_Main::Object_DBGrid_InvoiceListExit() { cs::ui::postPendingEdit(*Object_Table_SendList); }

// Checks the header, then the quantities, then the amounts; each check runs only if the one before
// it passes. The header check is told whether the shipment is new.
bool TfConsignment_Main::CheckInput()
{
    return checkShipmentInput(*this, m_mode == 1) && checkScratchQuantities() && scratchAmountsFit(QStringLiteral("Temp_ConsignmentList"));
}

// The scratch joins read it first (CROSS JOIN keeps that order): it holds a few rows, while the
// planner, knowing nothing of its size, would otherwise walk every contract.
bool TfConsignment_Main::CheckOneCustomer()
{
    const int customers = cs::db::scalar(QStringLiteral(
        "SELECT count(*) FROM (SELECT c.CustomerID FROM Temp_ConsignmentList t CROSS JOIN sale_Contract c"
        " ON c.ContractID = t.ContractID GROUP BY c.CustomerID)")).toInt();
    // Two or more distinct customers refuse the save. An empty scratch table counts none and
    // passes here.
    if (customers >= 2) {
        Messages::error(QStringLiteral("系统检测到本次发货的产品不是同一个客户的。"));
        return false;
    }
    return true;
}

void TfConsignment_Main::ConsignmentSendClick()
{
    // A pending line edit must post before anything is checked.
    if (!cs::ui::postPendingEdit(*Object_Table_SendList))
        return;
    bool saved = false;
    QString refusal;
    // The number is read before the save, because the header is reset afterwards and the manager
    // reload needs it.
    const QString n = ConsigID->text();
    cs::ui::runAction([&] {
        if (!CheckInput())
            return;
        QString salesId, customerId;
        {
            // The salesman and customer come from the contract of the first line to ship, in
            // UniqueID order. With no lines, both stay empty.
            cs::db::Query q(QStringLiteral("SELECT c.SalesID, c.CustomerID FROM Temp_ConsignmentList t CROSS JOIN sale_Contract c"
                                           " ON c.ContractID = t.ContractID ORDER BY t.UniqueID LIMIT 1"));
            q.exec();
            if (q.next()) {
                salesId = q.value(0).toString().trimmed();
                customerId = q.value(1).toString().trimmed();
            }
        }
        // Checked after they are read, so every line shares the customer just taken.
        if (!CheckOneCustomer())
            return;
        const ShipmentHeader h = headerFrom(*this, salesId, customerId);

        cs::db::Transaction tx;
        // Checked again under the write lock for what another program stored since: the number
        // taken, or the shipment invoiced or settled. Said once the lock is let go.
        refusal = m_mode == 1 ? (shipmentNumberTaken(n) ? QString::fromUtf16(kShipmentNumberTaken) : QString())
                              : replaceRefusal(n);
        if (!refusal.isEmpty())
            return;
        // Another program on the file may have stored shipment lines since the window drew its
        // number: drawn again under the write lock, no two shipments get the same line number.
        NextLineNumbers();
        // readScratchLines is given m_nextLine, and the scratch rows are numbered from it in
        // UniqueID order, e.g. 120 with three rows gives 120, 121 and 122.
        const std::vector<ShipmentLine> lines = readScratchLines(m_nextLine);
        cs::db::Query number(QStringLiteral("UPDATE Temp_ConsignmentList SET UniqueConsigID = :line WHERE UniqueID = :id"));
        {
            cs::db::Query ids(QStringLiteral("SELECT UniqueID FROM Temp_ConsignmentList ORDER BY UniqueID"));
            ids.exec();
            for (int line = m_nextLine; ids.next(); ++line)
                number.bind("line", line).bind("id", ids.value(0)).exec();
        }
        if (m_mode == 1)
            insertShipment(h, lines);
        else
            replaceShipment(h, lines);
        // The scratch table is emptied inside the same transaction as the store.
        cs::db::execute(QStringLiteral("DELETE FROM Temp_ConsignmentList"));
        tx.commit();
        saved = true;
    });
    // A refusal is shown after the action has returned. For a new shipment, focus goes back to the
    // number so another one can be typed.
    if (!refusal.isEmpty()) {
        Messages::warning(refusal);
        if (m_mode == 1)
            ConsigID->setFocus();
        return;
    }
    // Nothing more happens when a check failed or the action did not finish.
    if (!saved)
        return;

    // Only what has been committed resets the window.
    resetHeader();
    // The scratch list, the contract lines and the order totals are reread, so they show what was
    // just shipped.
    cs::ui::runAction([&] {
        NextLineNumbers();
        reopenScratch();
        if (Object_Query_OrderList->isActive())
            Object_Query_OrderList->refresh();
        ShowOrderTotals();
    });
    // A modified shipment closes this window after the manager list is reloaded standing on that
    // shipment.
    if (m_mode == 2) {
        Messages::information(QStringLiteral("恭喜你，发货修改完成"));
        ConsigManager_ReloadAt(n);
        close();
        return;
    }
    Messages::information(QStringLiteral("恭喜你，发货完成，你可以继续进行发货操作"));
    // A new shipment leaves the window open under a freshly drawn number.
    cs::ui::runAction([&] { NextConsigID(); });
}

// Returns the customer title and salesman name of the first line's contract. The left joins give
// empty texts when either is missing, and an empty scratch table gives an empty party.
ShipmentParty scratchShipmentParty()
{
    ShipmentParty p;
    cs::db::Query q(QStringLiteral("SELECT cu.Title, s.Name FROM Temp_ConsignmentList t"
                                   " CROSS JOIN sale_Contract c ON c.ContractID = t.ContractID"
                                   " LEFT JOIN sale_Customer cu ON cu.CustomerID = c.CustomerID"
                                   " LEFT JOIN sale_Sales s ON " CS_SALESMAN_BY_CODE("s", "c.SalesID")
                                   " ORDER BY t.UniqueID LIMIT 1"));
    q.exec();
    if (q.next()) {
        p.customerTitle = q.value(0).toString();
        p.salesName = q.value(1).toString();
    }
    return p;
}

// Empty when the pending edit cannot be posted or the checks fail; otherwise the party of the
// lines being shipped.
std::optional<ShipmentParty> TfConsignment_Main::checkedParty()
{
    if (!cs::ui::postPendingEdit(*Object_Table_SendList))
        return std::nullopt;
    std::optional<ShipmentParty> party;
    cs::ui::runAction([&] {
        if (CheckInput())
            party = scratchShipmentParty();
    });
    return party;
}

void TfConsignment_Main::ConsignmentViewClick()
{
    // The note is of the shipment being made, so its customer and salesman are those of the
    // contract its lines ship, whatever contract the list stands on.
    const std::optional<ShipmentParty> party = checkedParty();
    if (!party)
        return;
    PrintConsigMain(this, noteHeader(*this, party->customerTitle, party->salesName));
}

// The tools window gets the same checks and party as the printed note, plus the header's number,
// date, phone, contact and address.
void TfConsignment_Main::ToolsClick()
{
    const std::optional<ShipmentParty> party = checkedParty();
    if (!party)
        return;
    OpenConsigment_Tools(this, ConsigID->text(), RecordDate->text(), party->customerTitle, Tel->text(), Rel->text(),
                         Addr->text());
}

void TfConsignment_Main::AddrDblClick() { cs::ui::runAction([&] { FillAddress(); }); }

// The address comes from the customer of the contract the list stands on, not of the lines being
// shipped. Nothing happens with no contract or an empty customer id.
void TfConsignment_Main::FillAddress()
{
    if (!Object_Query_Customer->isActive() || Object_Query_Customer->isEmpty())
        return;
    const QString customerId = Object_Query_Customer->value("CustomerID").toString();
    if (customerId.isEmpty())
        return;
    fillAddress(customerId, *this);
}

// A double-click draws a fresh number only while the number is editable, that is, for a new
// shipment.
void TfConsignment_Main::ConsigIDDblClick()
{
    if (ConsigID->isEnabled())
        cs::ui::runAction([&] { NextConsigID(); });
}

void TfConsignment_Main::HelpClick() { ShowHelp(QStringLiteral("Consignment002")); }

void TfConsignment_Main::ExitFormClick() { close(); }

// A pending line edit is cancelled before the scratch table is closed.
void TfConsignment_Main::FormClose()
{
    Object_Query_Customer->close();
    Object_Query_OrderList->close();
    if (Object_Table_SendList->isEditing())
        Object_Table_SendList->cancel();
    Object_Table_SendList->close();
}

void TfConsignment_Main::keyPressEvent(QKeyEvent* e)
{
    // Esc is the exit button's key (a grid's own Esc cancels its pending edit first).
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        ExitFormClick();
        return;
    }
    cs::ui::Form::keyPressEvent(e);
}

void TfConsignment_Main::closeEvent(QCloseEvent* e)
{
    FormClose();
    cs::ui::Form::closeEvent(e);
}

// Handles double-clicks on the address and the number, and focus entering the lines grid. Every
// event still goes on to the base filter.
bool TfConsignment_Main::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Addr)
            AddrDblClick();
        else if (watched == ConsigID)
            ConsigIDDblClick();
    }
    if (watched == Object_DBGrid_InvoiceList && event->type() == QEvent::FocusIn)
        Object_DBGrid_InvoiceListEnter();
    return cs::ui::Form::eventFilter(watched, event);
}

void OpenConsignment_Main(QWidget* owner, int mode, const QString& consigId)
{
    // A shipment already invoiced or settled is not reopened: its replaced lines would lose what
    // the invoice points at, its dropped settlements the money they moved.
    QString refusal;
    // For mode 2, the refusal is read before the window is built; if reading it fails, nothing
    // opens.
    if (!cs::ui::runPrepare([&] {
            if (mode == 2)
                refusal = replaceRefusal(consigId);
        }))
        return;
    if (!refusal.isEmpty()) {
        Messages::warning(refusal);
        return;
    }
    // The window is set in fConsignment_Main before PrepareForm runs under runPrepare. If
    // preparing fails, the window is closed and never shown.
    fConsignment_Main = new TfConsignment_Main(owner);
    fConsignment_Main->SetParams(mode, consigId);
    if (!cs::ui::runPrepare([&] { fConsignment_Main->PrepareForm(); })) {
        fConsignment_Main->close();
        return;
    }
    fConsignment_Main->showModal();
}

} // namespace cs::sales
