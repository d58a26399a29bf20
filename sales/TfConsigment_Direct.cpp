/*
 * A window for shipping goods straight to a customer. The clerk narrows a three-level product tree
 * (product, model, spec), moves picks with ">>" into the scratch table Temp_ConsignmentList, types
 * quantities there, and picks, finds or types a customer. Saving creates a typed new customer on
 * its own, checks the input, then in one transaction writes a contract of its own (header, a
 * single payment term and lines), the shipment, and empties the scratch table. The contract,
 * shipment, customer and line numbers are drawn in PrepareForm and drawn again after each
 * committed save. m_filtering keeps the cursor-change handlers quiet while a filter or an open
 * moves the cursor.
 */
#include "sales/TfConsigment_Direct.h"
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
#include "platform/ui/KeyFilters.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Opener.h"
#include "sales/BrowseParts.h"
#include "common/Numbering.h"
#include "sales/Openers.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace cs::sales {
using cs::db::Params;
using cs::ui::Messages;

namespace {

// First entry of the price-list box. While it is chosen, MoveLeftClick looks up no price, so a
// moved line gets price 0 before the discount.
const char* kChoosePriceList = "选择产品价格表";

QLabel* caption(const char* text) { return new QLabel(QString::fromUtf8(text)); }

} // namespace

// Takes the discount in percent off the price, rounded half-even to 4 places. Example: price 200
// and discount 12.345 give 200 - 24.69 = 175.31; price 19.99 and discount 10 give 19.99 - 1.999 =
// 17.991.
double discountedListPrice(double price, double discount)
{
    return cs::fmt::roundHalfEven(price - price * discount / 100, 4);
}

// Runs inside the caller's transaction and writes in this order: contract header, payment term,
// contract lines, then the shipment. A thrown DbError leaves the caller's commit unreached.
void saveDirectShipment(DirectShipment& s)
{
    // Another workstation may have stored the proposed number since the window drew it: a second
    // contract under one number would merge two documents.
    if (s.contractId.isEmpty()
        || cs::db::exists(QStringLiteral("SELECT 1 FROM sale_Contract WHERE ContractID = :c"),
                          Params{{"c", s.contractId}})) {
        // An empty result means the day has no contract number left.
        const auto next = NextContractID();
        if (!next)
            throw cs::db::DbError(QString::fromUtf16(kDailyNumbersUsedUp));
        s.contractId = *next;
    }
    // Line numbers are what shipments, invoices and contract lines find each other by.
    s.nextOrderId = std::max(s.nextOrderId, nextUniqueOrderID());
    s.nextConsigId = std::max(s.nextConsigId, nextUniqueConsigIDHighest());
    int order = s.nextOrderId;
    int consig = s.nextConsigId;
    // Each line gets the contract number and consecutive order and consignment numbers, in the
    // order the scratch lines were read.
    for (ShipmentLine& l : s.lines) {
        l.contractId = s.contractId;
        l.uniqueOrderId = order++;
        l.uniqueConsigId = consig++;
    }

    const ShipmentHeader& h = s.header;
    cs::db::execute(QStringLiteral("INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, Title, Content, RecordDate)"
                                   " VALUES (:c, :sales, :customer, :title, :content, :date)"),
                    Params{{"c", s.contractId}, {"sales", h.salesId}, {"customer", h.customerId},
                           {"title", QStringLiteral("直接发货合同")}, {"content", QStringLiteral("本合同是为直接发货所虚设")},
                           {"date", h.recordDate}});
    // A single term covering 100% of the contract, due after the typed payment days.
    cs::db::execute(QStringLiteral("INSERT INTO sale_ContractPay_1 (ContractID, PayScale, Payday) VALUES (:c, 100, :day)"),
                    Params{{"c", s.contractId}, {"day", s.payDay}});
    // Stored unshipped: the shipment store adds each shipped quantity, which makes the line
    // shipped in full.
    cs::db::Query line(QStringLiteral(
        "INSERT INTO sale_ContractList (ContractID, UniqueOrderID, OneID, TwoID, ThreeID, Name, Model, Spec, Num, Price,"
        " HaveSend) VALUES (:c, :order, :one, :two, :three, :name, :model, :spec, :num, :price, 0)"));
    // The contract number is bound once. The per-line values are bound again on each pass of the
    // loop, so one prepared statement serves every line.
    line.bind("c", s.contractId);
    for (const ShipmentLine& l : s.lines) {
        line.bind("order", l.uniqueOrderId).bind("one", l.oneId).bind("two", l.twoId).bind("three", l.threeId)
            .bind("name", l.name).bind("model", l.model).bind("spec", l.spec).bind("num", l.num)
            .bind("price", l.price);
        line.exec();
    }
    // Runs after the contract lines exist, so the shipped quantities have their lines.
    insertShipment(h, s.lines);
}

// Builds and wires the widgets only. The datasets are opened and the numbers drawn by PrepareForm.
TfConsigment_Direct::TfConsigment_Direct(QWidget* parent) : cs::masterdata::MasterForm(parent)
{
    setObjectName(QStringLiteral("TfConsigment_Direct"));
    setWindowTitle(QStringLiteral("直接发货"));

    auto* heading = new QLabel(QStringLiteral("直接发货管理："));
    heading->setObjectName(QStringLiteral("Label_Title"));
    QFont hf = heading->font();
    hf.setBold(true);
    heading->setFont(hf);

    // ---- the product tree
    Object_Table_One = productLevel(this, QStringLiteral("Object_Table_One"), QStringLiteral("sale_ProductOne"),
                                    QStringLiteral("OneID"), QStringLiteral("Name"), QStringLiteral("产品名称"));
    Object_Table_Two = productLevel(this, QStringLiteral("Object_Table_Two"), QStringLiteral("sale_ProductTwo"),
                                    QStringLiteral("TwoID"), QStringLiteral("Model"), QStringLiteral("型号"));
    Object_Table_Three = productLevel(this, QStringLiteral("Object_Table_Three"), QStringLiteral("sale_ProductThree"),
                                      QStringLiteral("ThreeID"), QStringLiteral("Spec"), QStringLiteral("规格"));
    Object_DBGrid_One = cs::masterdata::browseGrid(QStringLiteral("Object_DBGrid_One"), Object_Table_One);
    Object_DBGrid_Two = cs::masterdata::browseGrid(QStringLiteral("Object_DBGrid_Two"), Object_Table_Two);
    Object_DBGrid_Three = cs::masterdata::browseGrid(QStringLiteral("Object_DBGrid_Three"), Object_Table_Three);
    connect(Object_DBGrid_One, &QAbstractItemView::clicked, this, &TfConsigment_Direct::Object_DBGrid_OneCellClick);
    connect(Object_DBGrid_Two, &QAbstractItemView::clicked, this, &TfConsigment_Direct::Object_DBGrid_TwoCellClick);
    // A double-click on a model or a spec does what ">>" does.
    connect(Object_DBGrid_Two, &QAbstractItemView::doubleClicked, this, &TfConsigment_Direct::MoveLeftClick);
    // Moving by the keyboard filters as a click does, so ">>" never joins a product to the
    // models of another.
    connect(Object_Table_One, &cs::db::Dataset::currentChanged, this, [this] {
        // The filters and PrepareForm's open move these cursors with m_filtering set. Without this
        // check, each move they make would run the click handler again.
        if (!m_filtering)
            Object_DBGrid_OneCellClick();
    });
    connect(Object_Table_Two, &cs::db::Dataset::currentChanged, this, [this] {
        if (!m_filtering)
            Object_DBGrid_TwoCellClick();
    });
    connect(Object_DBGrid_Three, &QAbstractItemView::doubleClicked, this, &TfConsigment_Direct::MoveLeftClick);

    // ---- the scratch table
    Object_Table_SendList = newScratchTable(this, {QStringLiteral("Name"), QStringLiteral("Model"),
                                                   QStringLiteral("Spec"), QStringLiteral("Unit"),
                                                   QStringLiteral("Num"), QStringLiteral("Price")});
    // The totals follow each value a line takes, as the line's amount does, not only its post.
    connect(Object_Table_SendList, &QAbstractItemModel::dataChanged, this,
            [this] { cs::ui::runAction([this] { ShowSendTotals(); }); });
    // The callback runs when the grid is left: it posts the pending edit and refreshes the totals.
    Object_DBGrid_InvoiceList = newScratchGrid(Object_Table_SendList, [this] { Object_DBGrid_InvoiceListExit(); });

    // ---- price and customer
    PriceID = new QComboBox;
    PriceID->setObjectName(QStringLiteral("PriceID"));
    // A discount in percent. An empty box counts as 0 when a product is moved.
    Discount = newLineEdit(QStringLiteral("Discount"), 12);
    Discount->setText(QStringLiteral("0.00"));
    cs::ui::decimalOnly(Discount);
    ID = newLineEdit(QStringLiteral("ID"), 20);
    Sales = new QComboBox;
    Sales->setObjectName(QStringLiteral("Sales"));
    // A typed name is not added to the list. EnsureCustomer looks the salesman up by this text.
    Sales->setEditable(true);
    Sales->setInsertPolicy(QComboBox::NoInsert);
    Sales->lineEdit()->setMaxLength(8);
    CustomerTitle = newLineEdit(QStringLiteral("CustomerTitle"), 40);
    cs::ui::singleLineOnly(CustomerTitle);

    // ---- shipment header
    static_cast<ShipmentEdits&>(*this) = newShipmentEdits();
    PayDay = newLineEdit(QStringLiteral("PayDay"), 5);
    // 1 is also what ConsignmentSendClick uses when the box is left empty.
    PayDay->setText(QStringLiteral("1"));
    cs::ui::decimalOnly(PayDay);
    // The double-click reaches AddrDblClick through eventFilter.
    Addr->setToolTip(QStringLiteral("双点收货地址可以自动将客户地址作为收货地址"));
    TotalSendListNum = newTotalBox(QStringLiteral("TotalSendListNum"));
    TotalSendListAmount = newTotalBox(QStringLiteral("TotalSendListAmount"));

    using cs::masterdata::pushButton;
    CustomerOld = pushButton(QStringLiteral("CustomerOld"), QStringLiteral("老客户(&O)"));
    FindCus = pushButton(QStringLiteral("FindCus"), QStringLiteral("查找(&F)"));
    MoveLeft = pushButton(QStringLiteral("MoveLeft"), QStringLiteral(">>"));
    MoveRight = pushButton(QStringLiteral("MoveRight"), QStringLiteral("<<"));
    ConsignmentView = pushButton(QStringLiteral("ConsignmentView"), QStringLiteral("打印发货单"));
    ConsignmentSend = pushButton(QStringLiteral("ConsignmentSend"), QStringLiteral("保存发货单"));
    ExitForm = pushButton(QStringLiteral("ExitForm"), QStringLiteral("退出"));
    Help = pushButton(QStringLiteral("Help"), QStringLiteral("帮助"));
    connect(CustomerOld, &QPushButton::clicked, this, &TfConsigment_Direct::CustomerOldClick);
    connect(FindCus, &QPushButton::clicked, this, &TfConsigment_Direct::FindCusClick);
    connect(MoveLeft, &QPushButton::clicked, this, &TfConsigment_Direct::MoveLeftClick);
    connect(MoveRight, &QPushButton::clicked, this, &TfConsigment_Direct::MoveRightClick);
    connect(ConsignmentView, &QPushButton::clicked, this, &TfConsigment_Direct::ConsignmentViewClick);
    connect(ConsignmentSend, &QPushButton::clicked, this, &TfConsigment_Direct::ConsignmentSendClick);
    connect(ExitForm, &QPushButton::clicked, this, &TfConsigment_Direct::ExitFormClick);
    connect(Help, &QPushButton::clicked, this, &TfConsigment_Direct::HelpClick);
    // Esc is the exit button's key (a grid's own Esc cancels its pending edit first).
    setCancelButton(ExitForm);

    // ---- layout
    auto* trees = new QHBoxLayout;
    trees->addWidget(Object_DBGrid_One);
    trees->addWidget(Object_DBGrid_Two);
    trees->addWidget(Object_DBGrid_Three);

    auto* choice = new QGridLayout;
    choice->addWidget(caption("价格:"), 0, 0);
    choice->addWidget(PriceID, 0, 1, 1, 3);
    choice->addWidget(caption("折扣："), 1, 0);
    choice->addWidget(Discount, 1, 1);
    choice->addWidget(caption("%"), 1, 2);
    choice->addWidget(caption("客户编号："), 2, 0);
    choice->addWidget(ID, 2, 1, 1, 3);
    choice->addWidget(caption("销售员："), 3, 0);
    choice->addWidget(Sales, 3, 1, 1, 3);
    choice->addWidget(caption("客户名称："), 4, 0);
    choice->addWidget(CustomerTitle, 4, 1, 1, 3);
    auto* customerButtons = new QHBoxLayout;
    customerButtons->addWidget(CustomerOld);
    customerButtons->addWidget(FindCus);
    choice->addLayout(customerButtons, 5, 1, 1, 3);
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(MoveLeft);
    moves->addWidget(MoveRight);
    moves->addStretch();
    choice->addLayout(moves, 0, 4, 6, 1);

    auto* top = new QHBoxLayout;
    top->addLayout(trees, 3);
    top->addLayout(choice, 2);

    auto* totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(caption("发货总数量:"));
    totals->addWidget(TotalSendListNum);
    totals->addWidget(caption("总金额:"));
    totals->addWidget(TotalSendListAmount);

    auto* header = new QGridLayout;
    header->addWidget(caption("发货单号："), 0, 0);
    header->addWidget(ConsigID, 0, 1);
    header->addWidget(caption("日期："), 0, 2);
    header->addWidget(RecordDate, 0, 3);
    header->addWidget(caption("目的地："), 0, 4);
    header->addWidget(Target, 0, 5);
    auto* days = new QHBoxLayout;
    days->addWidget(caption("在途："));
    days->addWidget(Days);
    days->addWidget(caption("天，"));
    days->addWidget(PayDay);
    days->addWidget(caption("天付款"));
    header->addLayout(days, 0, 6);
    header->addWidget(caption("收货地址："), 1, 0);
    header->addWidget(Addr, 1, 1, 1, 3);
    header->addWidget(caption("联系人："), 1, 4);
    header->addWidget(Rel, 1, 5);
    header->addWidget(caption("电话："), 2, 0);
    header->addWidget(Tel, 2, 1);
    header->addWidget(caption("备注说明："), 2, 2);
    header->addWidget(Remark, 2, 3, 1, 4);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {ConsignmentView, ConsignmentSend, ExitForm, Help})
        buttons->addWidget(b);

    auto* main = new QVBoxLayout(this);
    main->addWidget(heading);
    main->addLayout(top, 2);
    main->addWidget(Object_DBGrid_InvoiceList, 2);
    main->addLayout(totals);
    main->addLayout(header);
    main->addLayout(buttons);

    // Tab runs through the header boxes in reading order.
    setTabOrder(ConsigID, Target);
    setTabOrder(Target, Days);
    setTabOrder(Days, PayDay);
    setTabOrder(PayDay, Addr);
    setTabOrder(Addr, Rel);
    setTabOrder(Rel, Tel);
    setTabOrder(Tel, Remark);
    resize(980, 700);
}

TfConsigment_Direct::~TfConsigment_Direct() = default;

// Clears the chosen salesman and customer, so the next save needs a new pick or a typed customer.
// The date becomes today and the transit days 1. PayDay, Discount, Sales and PriceID are left as
// they are, and Remark is left for the caller.
void TfConsigment_Direct::resetHeader()
{
    m_salesId.clear();
    m_customerId.clear();
    for (QLineEdit* e : {ConsigID, Target, Addr, Tel, Rel, CustomerTitle})
        e->clear();
    RecordDate->setText(cs::fmt::formatDate(cs::Clock::today()));
    Days->setText(QStringLiteral("1"));
}

// Order matters here. The scratch table is emptied before it is opened. The numbers are drawn.
// Each dataset is closed, so open reloads it. The price format is set before the scratch table
// opens. The product level is opened with the handlers silenced, and then both lower levels are
// filtered once, explicitly.
void TfConsigment_Direct::PrepareForm()
{
    resetHeader();
    NextCustomerID();
    // Removes every row still in the scratch table from an earlier session of the window.
    cs::db::execute(QStringLiteral("DELETE FROM Temp_ConsignmentList"));
    fillChoices();
    // When the day's contract numbers are used up, this leaves m_contractId empty without a
    // warning. saveDirectShipment then draws again and throws if there is still none.
    NextContractID();
    NextLineNumbers();
    NextConsigID();

    for (cs::db::Dataset* ds : {Object_Table_One, Object_Table_Two, Object_Table_Three, Object_Table_SendList})
        ds->close();
    // Set before the open, so the opened columns take the price format.
    SetPriceFormat(*Object_Table_SendList);
    Object_Table_SendList->open();
    ShowSendTotals();
    {
        // The rollback restores the previous value even if the open throws.
        const QScopedValueRollback<bool> filtering(m_filtering, true);
        Object_Table_One->open();
        if (!Object_Table_One->isEmpty())
            Object_Table_One->first();
    }
    filterTwo();
    filterThree();
}

// Refills both choice boxes. Price lists come in rowid order, after the placeholder entry, which
// is selected.
void TfConsigment_Direct::fillChoices()
{
    PriceID->clear();
    PriceID->addItem(QString::fromUtf8(kChoosePriceList));
    {
        cs::db::Query q(QStringLiteral("SELECT Title FROM sale_ProductPrice ORDER BY rowid"));
        q.exec();
        while (q.next())
            PriceID->addItem(q.value(0).toString());
    }
    PriceID->setCurrentIndex(0);

    // clear() empties the edit text too. The typed salesman is kept and put back after the refill.
    const QString typed = Sales->currentText();
    Sales->clear();
    cs::db::Query q(QStringLiteral("SELECT s.Name FROM sale_Sales AS s WHERE " CS_SALESMAN_OF_ITS_CODE("s")
                                   " ORDER BY s.rowid"));
    q.exec();
    while (q.next())
        Sales->addItem(q.value(0).toString());
    Sales->setEditText(typed);
}

void TfConsigment_Direct::NextCustomerID()
{
    // When no number is left, the box keeps its old text and the clerk is warned.
    if (const auto n = cs::sales::NextCustomerID())
        ID->setText(*n);
    else
        warnDailyNumbersUsedUp();
}

void TfConsigment_Direct::NextConsigID()
{
    if (const auto n = cs::sales::NextConsigID())
        ConsigID->setText(*n);
    else
        warnDailyNumbersUsedUp();
}

// Not shown: when the day has no number left, the save says so.
void TfConsigment_Direct::NextContractID() { m_contractId = cs::sales::NextContractID().value_or(QString()); }

// These are lower bounds. saveDirectShipment raises them if other saves have taken numbers in the
// meantime.
void TfConsigment_Direct::NextLineNumbers()
{
    m_nextConsig = nextUniqueConsigIDHighest();
    m_nextOrder = nextUniqueOrderID();
}

// ---- product picking

void TfConsigment_Direct::filterTwo()
{
    const QScopedValueRollback<bool> filtering(m_filtering, true);
    // Shows only the models whose OneID matches the current product row.
    showUnder(Object_Table_Two, Object_Table_One, QStringLiteral("OneID"));
}

// A product without models shows no specifications of the product chosen before, so ">>" takes
// it without model and spec.
void TfConsigment_Direct::filterThree()
{
    const QScopedValueRollback<bool> filtering(m_filtering, true);
    showUnder(Object_Table_Three, Object_Table_Two, QStringLiteral("TwoID"));
}

void TfConsigment_Direct::Object_DBGrid_OneCellClick()
{
    // With no product rows there is nothing to filter by.
    if (!Object_Table_One->isActive() || Object_Table_One->isEmpty())
        return;
    // filterThree must follow filterTwo: the specs follow whichever model filterTwo left current.
    cs::ui::runAction([&] {
        filterTwo();
        filterThree();
    });
}

void TfConsigment_Direct::Object_DBGrid_TwoCellClick()
{
    if (!Object_Table_Two->isActive() || Object_Table_Two->isEmpty())
        return;
    cs::ui::runAction([&] { filterThree(); });
}

// Adds the current product, model and spec as one scratch line, priced from the chosen list less
// the discount. The discount is checked before anything else happens. Example: "12.345" parses,
// rounds to 12.345 at 4 places, and must then pass checkDiscount.
void TfConsigment_Direct::MoveLeftClick()
{
    if (!Object_Table_One->isActive() || Object_Table_One->isEmpty())
        return;
    double discount = 0;
    if (!Discount->text().trimmed().isEmpty()) {
        const auto d = cs::fmt::parseNumber(Discount->text());
        if (!d) {
            Messages::warning(QStringLiteral("请输入正确的折扣"));
            Discount->setFocus();
            return;
        }
        discount = cs::fmt::roundHalfEven(*d, 4);
        if (!checkDiscount(discount)) {
            Discount->setFocus();
            return;
        }
    }
    // The pending edit in the scratch grid is posted first, because the reopen below would drop
    // it. If the post fails, nothing is added.
    if (!postScratch())
        return;
    cs::ui::runAction([&] {
        const QVariant unit = Object_Table_One->value("Unit");
        const QString oneId = Object_Table_One->value("OneID").toString();
        // With no model or spec row, the ids are "0" and the texts a single blank. These are the
        // values the price lookup matches against.
        QString twoId = QStringLiteral("0"), model = QStringLiteral(" ");
        QString threeId = QStringLiteral("0"), spec = QStringLiteral(" ");
        if (Object_Table_Two->isActive() && !Object_Table_Two->isEmpty()) {
            twoId = Object_Table_Two->value("TwoID").toString();
            model = Object_Table_Two->value("Model").toString();
        }
        if (Object_Table_Three->isActive() && !Object_Table_Three->isEmpty()) {
            threeId = Object_Table_Three->value("ThreeID").toString();
            spec = Object_Table_Three->value("Spec").toString();
        }
        double price = 0;
        const QString list = PriceID->currentText();
        // No lookup is made when the placeholder is chosen or the box is empty.
        if (!list.isEmpty() && list != QString::fromUtf8(kChoosePriceList)) {
            // Lists are chosen by their title.
            price = cs::db::scalar(QStringLiteral(
                        "SELECT s.Price FROM sale_ProductPrice p JOIN sale_ProductPriceSub s ON s.PriceID = p.PriceID"
                        " WHERE p.Title = :title AND s.OneID = :one AND s.TwoID = :two AND s.ThreeID = :three"
                        " ORDER BY p.rowid, s.UniqueID LIMIT 1"),
                        Params{{"title", list}, {"one", oneId}, {"two", twoId}, {"three", threeId}})
                        .toDouble();
        }
        // The quantity stays empty until the clerk types it.
        cs::db::execute(QStringLiteral(
            "INSERT INTO Temp_ConsignmentList (ContractID, UniqueOrderID, UniqueConsigID, OneID, TwoID, ThreeID, Name,"
            " Model, Spec, Unit, Num, Price) VALUES (:contract, NULL, NULL, :one, :two, :three, :name, :model, :spec,"
            " :unit, NULL, :price)"),
            Params{{"contract", m_contractId}, {"one", oneId}, {"two", twoId}, {"three", threeId},
                   {"name", Object_Table_One->value("Name")}, {"model", model}, {"spec", spec},
                   {"unit", unit.isNull() ? QString() : unit.toString()},
                   {"price", discountedListPrice(price, discount)}});
        // Reopening shows the new row and refreshes the totals. The cursor then goes to the last
        // row.
        reopenScratch();
        Object_Table_SendList->last();
    });
}

void TfConsigment_Direct::MoveRightClick()
{
    // Removes the selected scratch rows from the table and reloads the grid, which also refreshes
    // the totals.
    cs::db::Dataset* ds = Object_Table_SendList;
    if (!ds->isActive() || ds->isEmpty())
        return;
    cs::ui::runAction([&] {
        removeScratchRows(ds, QStringLiteral("Temp_ConsignmentList"), false);
        reopenScratch();
    });
}

// Close and open reload the rows from Temp_ConsignmentList, so the grid and totals show what is
// stored.
void TfConsigment_Direct::reopenScratch()
{
    Object_Table_SendList->close();
    Object_Table_SendList->open();
    ShowSendTotals();
}

// Every caller stops when this returns false, so an invalid pending line never reaches a move, a
// print or a save.
bool TfConsigment_Direct::postScratch() { return cs::ui::postPendingEdit(*Object_Table_SendList); }

void TfConsigment_Direct::Object_DBGrid_InvoiceListExit()
{
    if (postScratch())
        cs::ui::runAction([&] { ShowSendTotals(); });
}

void TfConsigment_Direct::ShowSendTotals()
{
    // The number and amount totals are shown with the window's price format.
    showScratchTotals(TotalSendListNum, TotalSendListAmount, PriceFormat, Object_Table_SendList);
}

// ---- the customer

void TfConsigment_Direct::chooseCustomer(const QString& salesId, const QString& customerId)
{
    m_salesId = salesId;
    m_customerId = customerId;
}

// The ids are set before the lookup. If the customer is not found, they stay set while the boxes
// keep their old text. The third argument is ignored, because the title is read again from the
// table.
void TfConsigment_Direct::LoadCustomer(const QString& salesId, const QString& customerId, const QString&)
{
    chooseCustomer(salesId, customerId);
    cs::ui::runAction([&] {
        // A left join, so a customer whose salesman is not found still loads, with an empty
        // salesman name.
        cs::db::Query q(QStringLiteral("SELECT s.Name, c.CustomerID, c.Title FROM sale_Customer c"
                                       " LEFT JOIN sale_Sales s ON " CS_SALESMAN_BY_CODE("s", "c.SalesID")
                                       " WHERE c.CustomerID = :k LIMIT 1"),
                        Params{{"k", customerId}});
        q.exec();
        if (!q.next())
            return;
        Sales->setEditText(q.value(0).toString().trimmed());
        ID->setText(q.value(1).toString().trimmed());
        CustomerTitle->setText(q.value(2).toString().trimmed());
    });
}

void TfConsigment_Direct::CustomerOldClick()
{
    // The picker hands over only while this window is still open.
    cs::masterdata::PickCustomer(this, [this](const QString& salesId, const QString& customerId, const QString& title) {
        LoadCustomer(salesId, customerId, title);
    });
}

// Finds the first customer, by UniqueID, whose id equals the typed id or whose title contains the
// typed title. The inner join skips customers without a matching salesman. When nothing matches,
// the boxes and the earlier choice stay as they were.
void TfConsigment_Direct::FindCusClick()
{
    cs::ui::runAction([&] {
        // The typed title is a value: its % and _ are letters of the title, not wildcards.
        cs::db::Query q(QStringLiteral("SELECT c.SalesID, c.CustomerID, c.Title, s.Name FROM sale_Customer c"
                                       " JOIN sale_Sales s ON " CS_SALESMAN_BY_CODE("s", "c.SalesID")
                                       " WHERE c.CustomerID = :id OR c.Title LIKE :title ESCAPE '\\'"
                                       " ORDER BY c.UniqueID LIMIT 1"),
                        Params{{"id", ID->text()}, {"title", cs::db::likeContains(CustomerTitle->text())}});
        q.exec();
        if (!q.next())
            return;
        // The stored ids are kept as read. The boxes get the trimmed texts.
        chooseCustomer(q.value(0).toString(), q.value(1).toString());
        Sales->setEditText(q.value(3).toString().trimmed());
        ID->setText(q.value(1).toString().trimmed());
        CustomerTitle->setText(q.value(2).toString().trimmed());
    });
}

// Double-clicking a number box draws a fresh number into it.
void TfConsigment_Direct::IDDblClick() { cs::ui::runAction([&] { NextCustomerID(); }); }

void TfConsigment_Direct::ConsigIDDblClick() { cs::ui::runAction([&] { NextConsigID(); }); }

void TfConsigment_Direct::AddrDblClick() { cs::ui::runAction([&] { FillAddress(); }); }

// Fills the address from the customer whose id is typed in ID.
void TfConsigment_Direct::FillAddress() { fillAddress(ID->text(), *this); }

// A typed customer that does not exist yet is created here, on its own: it stays even when the
// shipment is refused later.
bool TfConsigment_Direct::EnsureCustomer()
{
    // Returns true when a customer with the typed title already exists. It does not change the
    // chosen ids in that case, so CheckInput and CheckCustomerSalesman decide with the ids of the
    // last pick or find. Example: an existing title typed but never picked fails at CheckInput's
    // "no customer" warning.
    const QString title = CustomerTitle->text().trimmed();
    const QString id = ID->text().trimmed();
    const QString salesName = Sales->currentText().trimmed();
    if (title.isEmpty() || id.isEmpty() || salesName.isEmpty()) {
        Messages::warning(QStringLiteral("没有完整输入客户信息"));
        return false;
    }
    if (cs::db::exists(QStringLiteral("SELECT 1 FROM sale_Customer WHERE Title = :t"), Params{{"t", title}}))
        return true;
    // A new customer's id must pass the whole-code check and must not be taken already.
    if (!cs::ui::codeTypedWhole(ID, id, QStringLiteral("客户编号")))
        return false;
    if (cs::db::exists(QStringLiteral("SELECT 1 FROM sale_Customer WHERE CustomerID = :k"), Params{{"k", id}})) {
        Messages::warning(QStringLiteral("客户编号重复，请重新输入"));
        return false;
    }
    // The salesman is found by the name in the box, taking the first by rowid.
    const QVariant salesId =
        cs::db::scalar(QStringLiteral("SELECT s.SalesID FROM sale_Sales AS s WHERE s.Name = :n AND "
                                      CS_SALESMAN_OF_ITS_CODE("s")
                                      " ORDER BY s.rowid LIMIT 1"),
                       Params{{"n", salesName}});
    if (salesId.isNull()) {
        Messages::warning(QStringLiteral("没有找到销售员编号"));
        return false;
    }
    // Stored without surrounding blanks, so the next shipment to it finds it by its title.
    cs::db::execute(QStringLiteral("INSERT INTO sale_Customer (SalesID, CustomerID, Title) VALUES (:s, :k, :t)"),
                    Params{{"s", salesId}, {"k", id}, {"t", title}});
    // Choosing the new customer here is what lets CheckInput pass for a customer just typed.
    chooseCustomer(salesId.toString(), id);
    return true;
}

bool TfConsigment_Direct::CheckInput()
{
    // Order: header boxes, then a chosen customer, then the quantities, then whether the amounts
    // fit.
    if (!checkShipmentInput(*this, true))
        return false;
    if (m_salesId.isEmpty() || m_customerId.isEmpty()) {
        Messages::warning(QStringLiteral("没有输入客户信息，请先选择客户。"));
        return false;
    }
    return checkScratchQuantities() && scratchAmountsFit(QStringLiteral("Temp_ConsignmentList"));
}

bool TfConsigment_Direct::CheckCustomerSalesman()
{
    // The chosen salesman and customer must still form a pair in the customer table.
    if (!cs::db::exists(QStringLiteral("SELECT 1 FROM sale_Customer WHERE SalesID = :s AND CustomerID = :k"),
                        Params{{"s", m_salesId}, {"k", m_customerId}})) {
        Messages::error(QStringLiteral("系统检测到本次发货的客户和销售员以及合同之间的对应关系不正确。"));
        return false;
    }
    return true;
}

// The flags carry the result out of runAction, so the messages and the reset run only after the
// transaction has ended.
void TfConsigment_Direct::ConsignmentSendClick()
{
    if (!postScratch())
        return;
    bool saved = false, taken = false;
    cs::ui::runAction([&] {
        if (!EnsureCustomer() || !CheckInput() || !CheckCustomerSalesman())
            return;
        // The payment term's column holds whole days.
        std::optional<int> payDay = 1;
        if (!PayDay->text().trimmed().isEmpty())
            payDay = wholeDays(PayDay->text());
        if (!payDay || *payDay > kLargestDays) {
            Messages::warning(QStringLiteral("付款天数必须是整数，请重新输入"));
            PayDay->setFocus();
            return;
        }
        DirectShipment s;
        s.header = headerFrom(*this, m_salesId, m_customerId);
        s.lines = readScratchLines(m_nextConsig);
        // This may be empty when no number could be drawn. saveDirectShipment then draws one or
        // throws.
        s.contractId = m_contractId;
        s.payDay = *payDay;
        s.nextOrderId = m_nextOrder;
        s.nextConsigId = m_nextConsig;

        cs::db::Transaction tx;
        // Stored by another program since the number was checked: said once the lock is let go.
        if (shipmentNumberTaken(s.header.consigId)) {
            taken = true;
            return;
        }
        saveDirectShipment(s);
        // Emptied in the same transaction, so the lines disappear only with the commit.
        cs::db::execute(QStringLiteral("DELETE FROM Temp_ConsignmentList"));
        tx.commit();
        saved = true;
    });
    if (taken) {
        Messages::warning(QString::fromUtf16(kShipmentNumberTaken));
        ConsigID->setFocus();
        return;
    }
    if (!saved)
        return;

    // Only what has been committed resets the window; the salesman, the price list, the
    // discount and the payment days stay for the next shipment.
    resetHeader();
    Remark->clear();
    cs::ui::runAction([&] {
        NextCustomerID();
        NextContractID();
        NextLineNumbers();
        NextConsigID();
        reopenScratch();
    });
    Messages::information(QStringLiteral("恭喜你，发货完成，你可以继续进行发货操作"));
}

// Prints the shipment note without saving the shipment. As with saving, a typed new customer is
// stored by EnsureCustomer, and the salesman pairing is not checked.
void TfConsigment_Direct::ConsignmentViewClick()
{
    if (!postScratch())
        return;
    bool checked = false;
    cs::ui::runAction([&] { checked = EnsureCustomer() && CheckInput(); });
    if (!checked)
        return;
    // The note takes the customer title and salesman name as typed in the boxes.
    PrintConsigMain(this, noteHeader(*this, CustomerTitle->text(), Sales->currentText()));
}

void TfConsigment_Direct::HelpClick() { ShowHelp(QStringLiteral("Consignment001")); }

void TfConsigment_Direct::ExitFormClick() { close(); }

// The pending scratch edit is cancelled, not posted. The scratch rows stay in the table until the
// next PrepareForm deletes them.
void TfConsigment_Direct::FormClose()
{
    if (Object_Table_SendList->isEditing())
        Object_Table_SendList->cancel();
    for (cs::db::Dataset* ds : {Object_Table_One, Object_Table_Two, Object_Table_Three, Object_Table_SendList})
        ds->close();
}

void TfConsigment_Direct::closeEvent(QCloseEvent* e)
{
    FormClose();
    cs::masterdata::MasterForm::closeEvent(e);
}

// A double-click on the address, the shipment number or the customer id is handled and then passed
// on to the base. Enter without modifiers in the customer title moves focus on, runs the search
// and is consumed.
bool TfConsigment_Direct::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Addr)
            AddrDblClick();
        else if (watched == ConsigID)
            ConsigIDDblClick();
        else if (watched == ID)
            IDDblClick();
    }
    if (watched == CustomerTitle && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && ke->modifiers() == Qt::NoModifier) {
            focusNextChild();
            FindCusClick();
            return true;
        }
    }
    return cs::masterdata::MasterForm::eventFilter(watched, event);
}

// Opens the window modally through the shared fConsigment_Direct pointer.
void OpenConsigment_Direct(QWidget* owner) { cs::ui::openModal(fConsigment_Direct, owner); }

} // namespace cs::sales
