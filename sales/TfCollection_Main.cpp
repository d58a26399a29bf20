/*
 * A receipts window. The left side lists customers with their arrears and all receipts. The right
 * side holds the chosen customer's receipts in an editable grid, and below them the
 * sale_ReckonCenter ledger rows, where amounts of a saved receipt are settled against shipments.
 * Choosing a customer refilters the receipt, ledger and receivable-detail datasets; choosing a
 * receipt marks it on the ledger. Receipts change only through the buttons: AllowInsert, AllowPost
 * and m_windowEdits are raised just around the dataset call, and the dataset hooks abort anything
 * else. Saving posts inside a transaction whose after-post hook auto-settles the receipt.
 */
#include "sales/TfCollection_Main.h"
#include "common/SalesmanCode.h"
#include "common/HelpList.h"
#include "common/Numbering.h"
#include "common/OpeningKey.h"
#include "masterdata/Openers.h"
#include "platform/db/Clock.h"
#include "platform/db/Dataset.h"
#include "platform/db/FieldRules.h"
#include "platform/format/DateFormat.h"
#include "platform/format/NumberFormat.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Opener.h"
#include "sales/Openers.h"
#include "sales/Settlement.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cs::sales {
using cs::db::Abort;
using cs::db::Dataset;
using cs::db::DsState;
using cs::ui::Messages;

namespace {

// This is shown when the ledger is edited while the customer has no receipt rows at all.
const QString kNoReceipt = QStringLiteral("本客户还没有到帐记录，不能冲减应收帐款。");

// The columns of the ledger grid, in the order ClickedColumn counts them.
const QStringList kLedgerColumns = {"SendDate", "ConsigID", "SendNum", "SendAmount", "Payment", "Arrearage", "RushAmount"};
// This is the index of RushAmount in kLedgerColumns. The double-click handler settles only when
// ClickedColumn equals it.
constexpr int kRushColumn = 6;

// Customers with their salesman and what they owe; the find adds its condition.
QString customerSql(const QString& where = {})
{
    // Amount is a correlated sum over the ledger, so a customer without ledger rows gets NULL. %1
    // runs straight into GROUP BY, which is why a non-empty condition gets a trailing space.
    return QStringLiteral("SELECT s.Name, c.CustomerID, c.Title, "
                          "(SELECT sum(r.Arrearage) FROM sale_ReckonCenter r WHERE r.CustomerID = c.CustomerID) AS Amount "
                          "FROM sale_Customer c INNER JOIN sale_Sales s ON " CS_SALESMAN_BY_CODE("s", "c.SalesID") " %1"
                          "GROUP BY s.Name, c.CustomerID, c.Title ORDER BY s.Name, c.CustomerID")
        .arg(where.isEmpty() ? QString() : where + ' ');
}

void amountField(Dataset* ds, const QString& name, const QString& label)
{
    // Each amount column gets a width of 11 plus the shared display and edit formats.
    cs::db::Field& f = ds->field(name);
    f.label = label;
    f.displayWidth = 11;
    f.displayFormat = QString::fromLatin1(cs::fmt::kAmountFormat);
    f.editFormat = QString::fromLatin1(cs::fmt::kEditFormat);
}

QString amountText(const QVariant& v)
{
    // A NULL sum, which means no ledger rows at all, shows kEmptyTotal instead of a formatted
    // zero.
    return v.isNull() ? QString::fromLatin1(cs::fmt::kEmptyTotal)
                      : cs::fmt::formatFloat(QString::fromLatin1(cs::fmt::kAmountFormat), v.toDouble());
}

// The receipt grid: Enter on its last column saves the receipt being added or changed and goes
// back to the first column, instead of posting the row by itself.
class ReceiptGrid : public cs::ui::DbGrid {
public:
    // The window sets this callback. The grid calls it on Enter in the last column, before moving
    // back to column 0.
    std::function<void()> enterOnLast;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // This path handles Enter while no cell editor is open.
        if (isEnter(e) && onLastColumn()) {
            finish(nullptr);
            return;
        }
        DbGrid::keyPressEvent(e);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // While a cell editor is open, the key reaches the editor and passes through this filter
        // rather than keyPressEvent, so both paths are needed.
        if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event)) && onLastColumn()) {
            finish(qobject_cast<QWidget*>(watched));
            return true;
        }
        return DbGrid::eventFilter(watched, event);
    }

private:
    static bool isEnter(QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }
    // With no model this is false, and Enter falls through to the base grid.
    bool onLastColumn() const { return model() && currentIndex().column() == model()->columnCount() - 1; }
    void finish(QWidget* editor)
    {
        if (editor) {
            // The editor's text is committed before the callback, so the save reads the typed
            // value and not the old one.
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
        if (enterOnLast)
            enterOnLast();
        // The cursor returns to column 0 of the same row, if a current index still exists after
        // the callback.
        if (model() && currentIndex().isValid())
            setCurrentIndex(model()->index(currentIndex().row(), 0));
    }
};

} // namespace

// ---------------------------------------------------------------- building the window

TfCollection_Main::TfCollection_Main(QWidget* parent) : MasterForm(parent)
{
    setObjectName(QStringLiteral("TfCollection_Main"));
    setWindowTitle(QStringLiteral("到帐处理中心"));

    Object_Query_Customer = new Dataset(this);
    Object_Query_Customer->setObjectName(QStringLiteral("Object_Query_Customer"));
    Object_Query_Customer->setSql(customerSql());
    Object_Query_Customer->field(QStringLiteral("Name")).label = QStringLiteral("销售员");
    Object_Query_Customer->field(QStringLiteral("CustomerID")).label = QStringLiteral("客户编号");
    Object_Query_Customer->field(QStringLiteral("Title")).label = QStringLiteral("客户名称");
    amountField(Object_Query_Customer, QStringLiteral("Amount"), QStringLiteral("累计欠款"));
    Object_Query_Customer->field(QStringLiteral("Name")).displayWidth = 6;
    Object_Query_Customer->field(QStringLiteral("CustomerID")).displayWidth = 8;
    Object_Query_Customer->field(QStringLiteral("Title")).displayWidth = 14;

    Query_CustomerList = new Dataset(this);
    Query_CustomerList->setObjectName(QStringLiteral("Query_CustomerList"));
    Query_CustomerList->setSql(QStringLiteral(
        "SELECT p.RecordDate, c.Title, p.Amount FROM sale_Payment p INNER JOIN sale_Customer c ON c.CustomerID = p.CustomerID "
        "WHERE p.Amount <> 0 ORDER BY p.RecordDate"));
    Query_CustomerList->field(QStringLiteral("RecordDate")).label = QStringLiteral("到帐时间");
    Query_CustomerList->field(QStringLiteral("Title")).label = QStringLiteral("客户名称");
    Query_CustomerList->field(QStringLiteral("Title")).displayWidth = 16;
    amountField(Query_CustomerList, QStringLiteral("Amount"), QStringLiteral("到帐金额"));

    Object_Table_Payment = new Dataset(this);
    Object_Table_Payment->setObjectName(QStringLiteral("Object_Table_Payment"));
    Object_Table_Payment->setTable(QStringLiteral("sale_Payment"));
    Object_Table_Payment->field(QStringLiteral("RecordDate")).label = QStringLiteral("到帐时间");
    amountField(Object_Table_Payment, QStringLiteral("Amount"), QStringLiteral("到帐金额"));
    amountField(Object_Table_Payment, QStringLiteral("TrafficFee"), QStringLiteral("其中运费"));
    Object_Table_Payment->field(QStringLiteral("Backup")).label = QStringLiteral("备注");
    Object_Table_Payment->field(QStringLiteral("Backup")).size = 100;
    Object_Table_Payment->field(QStringLiteral("Backup")).displayWidth = 30;
    Object_Table_Payment->setVisibleFields({"RecordDate", "Amount", "TrafficFee", "Backup"});
    Object_Table_Payment->beforeInsert = [this](Dataset&) { Object_Table_PaymentBeforeInsert(); };
    Object_Table_Payment->beforePost = [this](Dataset&) { Object_Table_PaymentBeforePost(); };
    Object_Table_Payment->afterPost = [this](Dataset&) { Object_Table_PaymentAfterPost(); };
    Object_Table_Payment->afterScroll = [this](Dataset&) { Object_Table_PaymentAfterScroll(); };
    // Esc in the grid drops the receipt being added or changed as 取消 does.
    Object_Table_Payment->afterCancel = [this](Dataset&) {
        // Esc leaves edit mode the same way UndoClick does: the editing flag is cleared and the
        // buttons go back to browsing.
        EditingReceipt = false;
        setBrowseButtons(true);
    };
    // Typing into the grid starts no edit: only 增加 and 修改 do.
    Object_Table_Payment->beforeEdit = [this](Dataset&) {
        // m_windowEdits is raised only by ModifyClick and reinstate, so any other start of an edit
        // is stopped by Abort.
        if (!m_windowEdits)
            throw Abort{};
    };
    // The receipt is not deleted under the window's checks by a key of the grid.
    Object_Table_Payment->beforeDelete = [this](Dataset&) {
        // Only DeleteClick raises m_windowEdits around deleteRecord, after checking the receipt
        // has no settlements.
        if (!m_windowEdits)
            throw Abort{};
    };

    Table_Paytotal = new Dataset(this);
    Table_Paytotal->setObjectName(QStringLiteral("Table_Paytotal"));
    Table_Paytotal->setTable(QStringLiteral("sale_ReckonCenter"), QStringLiteral(CS_LEDGER_ORDER("")));
    Table_Paytotal->field(QStringLiteral("SendDate")).label = QStringLiteral("发货日期");
    Table_Paytotal->field(QStringLiteral("ConsigID")).label = QStringLiteral("发货单号");
    amountField(Table_Paytotal, QStringLiteral("SendNum"), QStringLiteral("发货数量"));
    amountField(Table_Paytotal, QStringLiteral("SendAmount"), QStringLiteral("发货金额"));
    amountField(Table_Paytotal, QStringLiteral("Payment"), QStringLiteral("到帐金额"));
    amountField(Table_Paytotal, QStringLiteral("Arrearage"), QStringLiteral("欠款金额"));
    amountField(Table_Paytotal, QStringLiteral("RushAmount"), QStringLiteral("冲减金额"));
    Table_Paytotal->field(QStringLiteral("SendDate")).displayWidth = 10;
    Table_Paytotal->field(QStringLiteral("ConsigID")).displayWidth = 13;
    Table_Paytotal->setVisibleFields(kLedgerColumns);
    // Ledger rows are never added or removed from this window. Only RushAmount on an existing row
    // is typed.
    Table_Paytotal->beforeInsert = [](Dataset&) { throw Abort{}; };
    Table_Paytotal->beforeDelete = [](Dataset&) { throw Abort{}; };
    // The edit and post of a typed settled amount go through the checks and the store in the
    // member functions.
    Table_Paytotal->beforeEdit = [this](Dataset&) { Table_PaytotalBeforeEdit(); };
    Table_Paytotal->beforePost = [this](Dataset&) { Table_PaytotalBeforePost(); };
    Table_Paytotal->afterPost = [this](Dataset&) { Table_PaytotalAfterPost(); };

    Object_Query_PayList = new Dataset(this);
    Object_Query_PayList->setObjectName(QStringLiteral("Object_Query_PayList"));
    // The receivable detail is bound to :cCustomerID and reopened whenever the customer changes.
    Object_Query_PayList->setSql(
        QStringLiteral("SELECT * FROM sale_ReckonReceivable WHERE CustomerID = :cCustomerID ORDER BY UniqueID"));
    Object_Query_PayList->field(QStringLiteral("SendDate")).label = QStringLiteral("发货日期");
    Object_Query_PayList->field(QStringLiteral("ConsigID")).label = QStringLiteral("发货单号");
    Object_Query_PayList->field(QStringLiteral("ContractID")).label = QStringLiteral("合同编号");
    amountField(Object_Query_PayList, QStringLiteral("ContractNum"), QStringLiteral("发货数量"));
    amountField(Object_Query_PayList, QStringLiteral("ContractAmount"), QStringLiteral("发货金额"));
    amountField(Object_Query_PayList, QStringLiteral("Arrearage"), QStringLiteral("欠款金额"));
    Object_Query_PayList->field(QStringLiteral("ReceDate")).label = QStringLiteral("应收款日期");
    amountField(Object_Query_PayList, QStringLiteral("ReceAmount"), QStringLiteral("应收金额"));
    Object_Query_PayList->setVisibleFields(
        {"SendDate", "ConsigID", "ContractID", "ContractNum", "ContractAmount", "Arrearage", "ReceDate", "ReceAmount"});

    // Every grid starts read-only, and pressing Down past the last row appends nothing. Passing an
    // existing grid, as the receipt grid does, applies the same settings to it.
    auto grid = [this](const QString& name, Dataset* ds, cs::ui::DbGrid* g = nullptr) {
        if (!g)
            g = new cs::ui::DbGrid(this);
        g->setObjectName(name);
        g->setDataset(ds);
        g->setEditing(false);
        g->setAppendOnDown(false);
        return g;
    };

    // ---- left: customers and all receipts
    auto* left = new QTabWidget;
    left->setObjectName(QStringLiteral("PageControl1"));
    Object_DBGrid_Customer = grid(QStringLiteral("Object_DBGrid_Customer"), Object_Query_Customer);
    DBGrid1 = grid(QStringLiteral("DBGrid1"), Query_CustomerList);
    left->addTab(Object_DBGrid_Customer, QStringLiteral(" 客户列表 "));
    left->addTab(DBGrid1, QStringLiteral(" 到帐清单"));
    connect(Object_DBGrid_Customer, &QAbstractItemView::clicked, this, &TfCollection_Main::Object_DBGrid_CustomerCellClick);
    connect(Object_DBGrid_Customer, &QAbstractItemView::doubleClicked, this, &TfCollection_Main::Object_DBGrid_CustomerDblClick);

    Edit_Customer = new QLineEdit;
    Edit_Customer->setObjectName(QStringLiteral("Edit_Customer"));
    Edit_Customer->setToolTip(QStringLiteral("输入客户名称或者编号查找"));
    Edit_Customer->setPlaceholderText(QStringLiteral("输入客户名称或者编号查找"));
    auto* find = cs::masterdata::pushButton(QStringLiteral("Find_Customer"), QStringLiteral("查找(&F)"));
    connect(find, &QAbstractButton::clicked, this, &TfCollection_Main::Find_CustomerClick);
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(Edit_Customer, 1);
    findRow->addWidget(find);

    auto* totalCaption = new QLabel(QStringLiteral("公司累计欠款总额："));
    totalCaption->setObjectName(QStringLiteral("Label_TotalAmount"));
    TotalAmount = new QLabel;
    TotalAmount->setObjectName(QStringLiteral("TotalAmount"));
    TotalAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(totalCaption);
    totalRow->addWidget(TotalAmount, 1);

    auto* leftBox = new QVBoxLayout;
    leftBox->addLayout(findRow);
    leftBox->addWidget(left, 1);
    leftBox->addLayout(totalRow);

    // ---- right: the customer's receipts, buttons, and its ledger rows
    CustomerName = new QLabel(QStringLiteral("单位名称："));
    CustomerName->setObjectName(QStringLiteral("CustomerName"));

    auto* receiptGrid = new ReceiptGrid;
    // Enter saves only while a receipt is being added or changed. In browse state it just moves
    // back to column 0.
    receiptGrid->enterOnLast = [this] {
        if (Object_Table_Payment->isEditing())
            SaveClick();
    };
    DBGrid_Payment_Input = grid(QStringLiteral("DBGrid_Payment_Input"), Object_Table_Payment, receiptGrid);
    // Only this grid and the ledger grid are made editable. Even here, the before-edit hooks
    // decide whether an edit starts.
    DBGrid_Payment_Input->setEditing(true);
    connect(DBGrid_Payment_Input, &QAbstractItemView::clicked, this, &TfCollection_Main::DBGrid_Payment_InputCellClick);

    Add = cs::masterdata::pushButton(QStringLiteral("Add"), QStringLiteral("增加"));
    Modify = cs::masterdata::pushButton(QStringLiteral("Modify"), QStringLiteral("修改"));
    Save = cs::masterdata::pushButton(QStringLiteral("Save"), QStringLiteral("保存"));
    Undo = cs::masterdata::pushButton(QStringLiteral("Undo"), QStringLiteral("取消"));
    Delete = cs::masterdata::pushButton(QStringLiteral("Delete"), QStringLiteral("删除"));
    auto* exit = cs::masterdata::pushButton(QStringLiteral("ExitForm"), QStringLiteral("退出"));
    auto* help = cs::masterdata::pushButton(QStringLiteral("Help"), QStringLiteral("帮助"));
    connect(Add, &QAbstractButton::clicked, this, &TfCollection_Main::AddClick);
    connect(Modify, &QAbstractButton::clicked, this, &TfCollection_Main::ModifyClick);
    connect(Save, &QAbstractButton::clicked, this, &TfCollection_Main::SaveClick);
    connect(Undo, &QAbstractButton::clicked, this, &TfCollection_Main::UndoClick);
    connect(Delete, &QAbstractButton::clicked, this, &TfCollection_Main::DeleteClick);
    connect(exit, &QAbstractButton::clicked, this, &TfCollection_Main::ExitFormClick);
    connect(help, &QAbstractButton::clicked, this, &TfCollection_Main::HelpClick);
    auto* buttons = new QHBoxLayout;
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{Add, Modify, Save, Undo, Delete, exit, help})
        buttons->addWidget(b);
    buttons->addStretch();

    auto* ledgerPages = new QTabWidget;
    ledgerPages->setObjectName(QStringLiteral("PageControl2"));
    ledgerPages->setToolTip(QStringLiteral("双点发货单号，可查看发货单"));
    Object_DBGrid_PayTotal = grid(QStringLiteral("Object_DBGrid_PayTotal"), Table_Paytotal);
    // Only the settled amount is typed; a double-click settles or opens the shipment, it opens
    // no cell editor.
    Object_DBGrid_PayTotal->setEditing(true);
    // The edit triggers exclude double-click, so a double-click reaches
    // Object_DBGrid_PayTotalDblClick instead of opening an editor.
    Object_DBGrid_PayTotal->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    // The title of the settled amount, the last column, in money green.
    Object_DBGrid_PayTotal->horizontalHeader()->setStyleSheet(QStringLiteral(
        "QHeaderView::section:horizontal:last { background-color: #C0DCC0; border: 1px solid #A0A0A0; padding: 2px; }"));
    connect(Object_DBGrid_PayTotal, &QAbstractItemView::clicked, this, &TfCollection_Main::Object_DBGrid_PayTotalCellClick);
    connect(Object_DBGrid_PayTotal, &QAbstractItemView::doubleClicked, this, &TfCollection_Main::Object_DBGrid_PayTotalDblClick);
    DBGrid4 = grid(QStringLiteral("DBGrid4"), Object_Query_PayList);
    ledgerPages->addTab(Object_DBGrid_PayTotal, QStringLiteral("应收帐款汇总"));
    ledgerPages->addTab(DBGrid4, QStringLiteral("应收帐款明细"));

    auto* rightBox = new QVBoxLayout;
    rightBox->addWidget(CustomerName);
    rightBox->addWidget(DBGrid_Payment_Input, 2);
    rightBox->addLayout(buttons);
    rightBox->addWidget(ledgerPages, 3);

    // The customers take what their columns need (a name of up to sixteen characters whole, and
    // the arrears to the cent), the receipts and the ledger the rest.
    Object_DBGrid_Customer->setWidthFromColumns(true);
    // The right side gets stretch factor 1, so it takes all width the customer side does not
    // claim.
    auto* top = new QHBoxLayout(this);
    top->addLayout(leftBox);
    top->addLayout(rightBox, 1);
    setCancelButton(exit);
    resize(1300, 680);
}

// ---------------------------------------------------------------- customers and receipts

void TfCollection_Main::PrepareForm()
{
    EditingReceipt = false;
    CustomerName->setText(QStringLiteral(" "));
    // The customer query opens first so currentCustomer returns its first row for the filters
    // below.
    Object_Query_Customer->open();
    Object_Table_Payment->setFilter(QStringLiteral("CustomerID"), currentCustomer());
    Object_Table_Payment->open();
    Table_Paytotal->setFilter(QStringLiteral("CustomerID"), currentCustomer());
    Table_Paytotal->open();
    Object_Query_PayList->setParam(QStringLiteral("cCustomerID"), currentCustomer());
    Object_Query_PayList->open();
    Query_CustomerList->open();
    selectCustomer();
    // selectCustomer reopens the receipt dataset. This cancel then leaves it in browse state
    // before the buttons are set.
    Object_Table_Payment->cancel();
    setBrowseButtons(true);
    // Both one-shot guards start lowered. Only AddClick, SaveClick and reinstate raise them.
    AllowInsert = false;
    AllowPost = false;
    ShowCompanyTotal();
    // With ClickedColumn at 0, a double-click on the ledger opens the shipment until another cell
    // is clicked.
    ClickedColumn = 0;
    // Every ledger column except RushAmount is read-only, so typing in the ledger can only change
    // the settled amount.
    for (const QString& f : kLedgerColumns)
        Table_Paytotal->field(f).readOnly = f != QLatin1String("RushAmount");
}

QString TfCollection_Main::currentCustomer() const
{
    // This returns an empty string when the customer list is closed or empty. Callers check
    // isEmpty before using it.
    return Object_Query_Customer->isActive() && !Object_Query_Customer->isEmpty()
               ? Object_Query_Customer->value(QStringLiteral("CustomerID")).toString()
               : QString();
}

bool TfCollection_Main::hasReceipt() const
{
    return Object_Table_Payment->isActive() && !Object_Table_Payment->isEmpty();
}

int TfCollection_Main::savedReceipt() const
{
    // A receipt being added or changed returns 0, just like no receipt, so callers treat 0 as "no
    // saved receipt to settle".
    if (!hasReceipt() || Object_Table_Payment->state() != DsState::Browse)
        return 0;
    return Object_Table_Payment->value(QStringLiteral("UniqueCollection")).toInt();
}

bool TfCollection_Main::receiptHasSettlements()
{
    // The number is read from the current row whatever its state. Callers check hasReceipt first.
    const int number = Object_Table_Payment->value(QStringLiteral("UniqueCollection")).toInt();
    // Settlements that came to less than half a cent go first: no residue holds a receipt.
    removeZeroSettlements(number);
    // This is true while at least one settlement row still refers to the receipt.
    return cs::db::exists(QStringLiteral("SELECT 1 FROM sale_ReckonCollection WHERE UniqueCollection = :u"),
                          {{QStringLiteral("u"), number}});
}

void TfCollection_Main::selectCustomer()
{
    // With no customer shown, the receipt and ledger datasets keep the previous customer's rows.
    if (!Object_Query_Customer->isActive() || Object_Query_Customer->isEmpty())
        return;
    const QString customer = currentCustomer();
    // All three datasets are refiltered before selectReceipt, so the ledger it marks belongs to
    // the new customer.
    Object_Table_Payment->setFilter(QStringLiteral("CustomerID"), customer);
    Object_Table_Payment->open();
    Table_Paytotal->setFilter(QStringLiteral("CustomerID"), customer);
    Table_Paytotal->open();
    Object_Query_PayList->setParam(QStringLiteral("cCustomerID"), customer);
    Object_Query_PayList->open();
    selectReceipt();
    ShowCompanyTotal();
    ShowCustomerBalance();
}

void TfCollection_Main::selectReceipt()
{
    if (!hasReceipt())
        return;
    // The receipt is marked on the ledger; while it is being edited, 0 is passed. The ledger is
    // then reread so the marks show.
    showReceiptOnLedger(currentCustomer(), savedReceipt());
    refreshLedger();
}

void TfCollection_Main::refreshLedger()
{
    // A half-typed settled amount is cancelled before the reread so the refresh does not post it.
    if (Table_Paytotal->isEditing())
        Table_Paytotal->cancel();
    Table_Paytotal->refresh();
}

void TfCollection_Main::refreshCustomers()
{
    // The list has no key of its own: the customer is found again by its number.
    const QString customer = currentCustomer();
    // Reopening puts the cursor on the first row. locate then moves back to the customer that was
    // current.
    Object_Query_Customer->open();
    if (!customer.isEmpty())
        Object_Query_Customer->locate(QStringLiteral("CustomerID"), customer);
}

void TfCollection_Main::ShowCompanyTotal()
{
    // This is the company-wide sum over every ledger row, not just the listed customers.
    TotalAmount->setText(amountText(cs::db::scalar(QStringLiteral("SELECT sum(Arrearage) FROM sale_ReckonCenter"))));
}

void TfCollection_Main::ShowCustomerBalance()
{
    if (!Object_Query_Customer->isActive() || Object_Query_Customer->isEmpty()) {
        CustomerName->setText(QString());
        return;
    }
    const cs::db::Params p{{QStringLiteral("c"), currentCustomer()}};
    // total(), unlike sum(), gives 0.0 when there are no rows, so a customer without receipts
    // shows a balance and not an empty value.
    const double received =
        cs::db::scalar(QStringLiteral("SELECT total(Amount) FROM sale_Payment WHERE CustomerID = :c"), p).toDouble();
    const double settled = cs::db::scalar(QStringLiteral("SELECT total(k.ReckonAmount) FROM sale_ReckonCollection k "
                                                         "INNER JOIN sale_Payment p ON p.UniqueCollection = k.UniqueCollection "
                                                         "WHERE p.CustomerID = :c"),
                                          p)
                               .toDouble();
    // For example, receipts of 10,000 and settlements of 7,500 show 可用冲减余额：2,500.00 after the
    // title.
    CustomerName->setText(Object_Query_Customer->value(QStringLiteral("Title")).toString()
                          + QStringLiteral(" 可用冲减余额：")
                          + cs::fmt::formatFloat(QString::fromLatin1(cs::fmt::kAmountFormat), received - settled));
}

void TfCollection_Main::Find_CustomerClick()
{
    cs::ui::runAction([&] {
        // Searching is skipped while a receipt is being added or changed, so the receipt keeps its
        // customer.
        if (Object_Table_Payment->isEditing())
            return;
        const QString text = Edit_Customer->text();
        // The query's SQL is replaced and stays filtered until the next find. The text must equal
        // a customer id or salesman name, or appear in the title through likeContains with
        // backslash as the escape.
        Object_Query_Customer->setSql(customerSql(QStringLiteral(
            "WHERE c.CustomerID = :t OR c.Title LIKE :like ESCAPE '\\' OR s.Name = :t")));
        Object_Query_Customer->setParam(QStringLiteral("t"), text);
        Object_Query_Customer->setParam(QStringLiteral("like"), cs::db::likeContains(text));
        Object_Query_Customer->open();
        selectCustomer();
        // When nothing matches, selectCustomer returns early. This call blanks CustomerName, while
        // the receipt and ledger grids still hold the previous customer.
        if (Object_Query_Customer->isEmpty())
            ShowCustomerBalance();
    });
}

void TfCollection_Main::Object_DBGrid_CustomerCellClick()
{
    cs::ui::runAction([&] {
        // A receipt being added or changed stays with its customer until it is saved or cancelled.
        if (Object_Table_Payment->isEditing())
            return;
        selectCustomer();
    });
}

void TfCollection_Main::Object_DBGrid_CustomerDblClick()
{
    const QString customer = currentCustomer();
    // A double-click opens the customer's record; an empty list does nothing.
    if (!customer.isEmpty())
        cs::masterdata::OpenCustomer_View(this, customer);
}

void TfCollection_Main::DBGrid_Payment_InputCellClick()
{
    cs::ui::runAction([&] { selectReceipt(); });
}

void TfCollection_Main::Object_Table_PaymentAfterScroll()
{
    // Once FormClose has run, scrolling caused by closing the datasets runs no ledger query.
    if (m_closed)
        return;
    cs::ui::runAction([&] { selectReceipt(); });
}

void TfCollection_Main::setBrowseButtons(bool browsing)
{
    Add->setEnabled(browsing);
    Modify->setEnabled(browsing);
    Delete->setEnabled(browsing);
    // Save is always the opposite of the other three buttons. Undo stays enabled in both states.
    Save->setEnabled(!browsing);
}

// ---------------------------------------------------------------- the receipt's buttons

void TfCollection_Main::Object_Table_PaymentBeforeInsert()
{
    // The flag is lowered before the check, so one permission covers exactly one insert.
    const bool allowed = AllowInsert;
    AllowInsert = false;
    if (!allowed)
        throw Abort{};
}

void TfCollection_Main::Object_Table_PaymentBeforePost()
{
    // The same one-shot rule applies: each permitted post lowers AllowPost, whether it passes or
    // aborts.
    const bool allowed = AllowPost;
    AllowPost = false;
    if (!allowed)
        throw Abort{};
}

void TfCollection_Main::AddClick()
{
    cs::ui::runAction([&] {
        const QString customer = currentCustomer();
        if (customer.isEmpty() || Object_Table_Payment->isEditing())
            return;
        // The salesman is taken from the customer's record. With no record, the result is an empty
        // string that fails SaveClick's check.
        const QString salesId = cs::db::scalar(QStringLiteral("SELECT SalesID FROM sale_Customer WHERE CustomerID = :c"),
                                               {{QStringLiteral("c"), customer}})
                                    .toString();
        bool added = false;
        {
            // The rollback restores m_windowEdits when the block ends, even if append throws.
            const QScopedValueRollback<bool> edits(m_windowEdits, true);
            AllowInsert = true;
            // append returns false when the insert was refused, and then no field is filled.
            added = Object_Table_Payment->append();
            AllowInsert = false;
        }
        if (!added)
            return;
        Object_Table_Payment->setValue(QStringLiteral("CustomerID"), customer.trimmed());
        Object_Table_Payment->setValue(QStringLiteral("SalesID"), salesId.trimmed());
        // The date is entered as ISO text. SaveClick normalizes whatever text the clerk leaves
        // there.
        Object_Table_Payment->setValue(QStringLiteral("RecordDate"), cs::Clock::today().toString(Qt::ISODate));
        DBGrid_Payment_Input->setCurrentField(QStringLiteral("Amount"));
        DBGrid_Payment_Input->setFocus();
        setBrowseButtons(false);
        // In insert state savedReceipt is 0, so this only clears the ledger's receipt mark and
        // rereads it.
        selectReceipt();
    });
}

void TfCollection_Main::ModifyClick()
{
    cs::ui::runAction([&] {
        if (!hasReceipt() || Object_Table_Payment->isEditing())
            return;
        // Leftover settlements under half a cent are removed first. A receipt with real
        // settlements cannot be modified.
        if (receiptHasSettlements()) {
            Messages::warning(QStringLiteral("本到帐已经冲减到应收帐款中，不能修改。"));
            return;
        }
        bool editing = false;
        {
            const QScopedValueRollback<bool> edits(m_windowEdits, true);
            editing = Object_Table_Payment->edit();
        }
        if (!editing)
            return;
        // EditingReceipt is set only for a modify, not for an add.
        EditingReceipt = true;
        setBrowseButtons(false);
    });
}

void TfCollection_Main::DeleteClick()
{
    cs::ui::runAction([&] {
        if (!hasReceipt() || Object_Table_Payment->isEditing())
            return;
        bool held = false;
        bool deleted = false;
        {
            // The zero-settlement cleanup, the check and the delete share one transaction. It
            // commits only when the receipt holds no settlements.
            cs::db::Transaction t;
            held = receiptHasSettlements();
            if (!held) {
                const QScopedValueRollback<bool> edits(m_windowEdits, true);
                deleted = Object_Table_Payment->deleteRecord();
                t.commit();
            }
        }
        if (held)
            Messages::warning(QStringLiteral("本到帐已经冲减到应收帐款中，不能删除。"));
        // deleted stays false when the receipt is held or deleteRecord refused, so nothing is
        // refreshed.
        if (!deleted)
            return;
        Save->setEnabled(false);
        // Only the all-receipts list and the balance are refreshed here, not the ledger or the
        // customer arrears.
        Query_CustomerList->refresh();
        ShowCustomerBalance();
    });
}

void TfCollection_Main::SaveClick()
{
    Dataset* p = Object_Table_Payment;
    if (!p->isEditing())
        return;
    // updateRecord moves the grid's pending cell into the record before the checks below read it.
    if (!p->updateRecord())
        return;   // a typed text is no value of its column; the grid has said so
    auto given = [p](const char* f) { return !cs::db::isMissing(p->value(QLatin1String(f))); };
    // Every one of these four fields must hold a value. For example, an added receipt with no
    // amount typed is refused here.
    if (!given("SalesID") || !given("CustomerID") || !given("RecordDate") || !given("Amount")) {
        Messages::warning(QStringLiteral("输入不完整，不能保存。"));
        return;
    }
    // normalizeDate gives an empty optional for text that is not a date. Otherwise its canonical
    // text is written back, only when it differs.
    const auto date = cs::fmt::normalizeDate(p->value(QStringLiteral("RecordDate")).toString());
    if (!date) {
        Messages::warning(QStringLiteral("“%1”不是有效的日期。").arg(p->value(QStringLiteral("RecordDate")).toString()));
        return;
    }
    if (*date != p->value(QStringLiteral("RecordDate")).toString())
        p->setValue(QStringLiteral("RecordDate"), *date);
    // The state must be read before the post, because the post returns the dataset to browse.
    const bool wasNew = p->state() == DsState::Insert;
    // These values are a copy of the row, so reinstate can rebuild the edit if the transaction
    // rolls back.
    QVariantHash values;
    for (const char* f : {"RecordDate", "Amount", "TrafficFee", "Backup", "SalesID", "CustomerID", "UniqueCollection"})
        values.insert(QLatin1String(f), p->value(QLatin1String(f)));

    bool posted = false;
    bool saved = false;
    cs::ui::runAction([&] {
        try {
            // The receipt and its settlement land together or not at all.
            cs::db::Transaction t;
            // A new receipt draws its number inside the transaction, just before the post.
            if (wasNew)
                p->setValue(QStringLiteral("UniqueCollection"), nextUniqueCollection());
            AllowPost = true;
            // The post passes Object_Table_PaymentBeforePost only because AllowPost is raised. Its
            // after-post hook auto-settles inside this same transaction.
            posted = p->post();
            AllowPost = false;
            if (!posted)
                return;
            // The commit happens only after both the post and the auto-settlement returned.
            t.commit();
            saved = true;
        } catch (...) {
            AllowPost = false;
            EditingReceipt = false;
            // A post that went through before the settlement failed left the window on a row
            // the rollback took away; one that failed itself left the receipt in edit.
            if (p->state() == DsState::Browse)
                reinstate(values, wasNew);
            // The error is rethrown out of the handler. saved stays false, so the refresh block
            // below does not run.
            throw;
        }
    });
    if (!saved)
        return;
    cs::ui::runAction([&] {
        // Receipts, both lists, the ledger, the balance and the company total are all reread after
        // a successful save.
        p->refresh();
        setBrowseButtons(true);
        Query_CustomerList->refresh();
        refreshCustomers();
        refreshLedger();
        ShowCustomerBalance();
        ShowCompanyTotal();
    });
}

void TfCollection_Main::reinstate(const QVariantHash& values, bool wasNew)
{
    Dataset* p = Object_Table_Payment;
    cs::ui::runAction([&] {
        // The receipts are reread after the rollback, then the same insert or edit is reopened.
        p->refresh();
        refreshLedger();
        bool editing = false;
        {
            const QScopedValueRollback<bool> edits(m_windowEdits, true);
            AllowInsert = wasNew;
            editing = wasNew ? p->append() : p->edit();
            AllowInsert = false;
        }
        if (!editing)
            return;
        // EditingReceipt is true only when a modify is reopened.
        EditingReceipt = !wasNew;
        // The copied values are filled back in. A new receipt leaves out UniqueCollection, so the
        // next save draws a fresh number.
        for (auto it = values.begin(); it != values.end(); ++it)
            if (!(wasNew && it.key() == QLatin1String("UniqueCollection")))
                p->setValue(it.key(), it.value());
    });
}

void TfCollection_Main::Object_Table_PaymentAfterPost()
{
    // ClickedColumn ends at 5, the Arrearage column. A following ledger double-click then neither
    // opens the shipment nor settles until a cell is clicked.
    ClickedColumn = kRushColumn;
    AutoSettle();
    ClickedColumn = 5;
}

void TfCollection_Main::AutoSettle()
{
    // The receipt just added or modified is the one under the cursor.
    EditingReceipt = false;
    // After the post, this is the number SaveClick assigned to a new receipt, or the existing
    // number of a modified one.
    const int number = Object_Table_Payment->value(QStringLiteral("UniqueCollection")).toInt();
    cs::sales::AutoSettle(currentCustomer(), number);
}

void TfCollection_Main::UndoClick()
{
    cs::ui::runAction([&] {
        setBrowseButtons(true);
        EditingReceipt = false;
        // The cancel drops the added row or the changes. selectReceipt then remarks whichever
        // receipt is current.
        Object_Table_Payment->cancel();
        selectReceipt();
    });
}

void TfCollection_Main::ExitFormClick()
{
    close();
}

void TfCollection_Main::HelpClick()
{
    ShowHelp(QStringLiteral("Collection001"));
}

// ---------------------------------------------------------------- settling

void TfCollection_Main::Object_DBGrid_PayTotalCellClick(const QModelIndex& index)
{
    // The view column is mapped to its field name and then to its kLedgerColumns index. Any field
    // not in the list gives -1 and leaves ClickedColumn as it was.
    const int column = kLedgerColumns.indexOf(Table_Paytotal->fieldAtColumn(index.column()));
    if (column >= 0)
        ClickedColumn = column;
}

void TfCollection_Main::Object_DBGrid_PayTotalDblClick()
{
    if (Table_Paytotal->isEmpty())
        return;
    // A double-click on column 0 or 1, the date or the shipment number, opens the shipment.
    if (ClickedColumn == 0 || ClickedColumn == 1) {
        OpenConsignment_View(this, Table_Paytotal->value(QStringLiteral("ConsigID")).toString());
        return;
    }
    // Only a saved receipt settles; while one is being added or changed nothing happens.
    const int receipt = savedReceipt();
    // A double-click on any other column settles only if it is RushAmount and a saved receipt is
    // current.
    if (ClickedColumn != kRushColumn || receipt == 0)
        return;
    // While Settling is true, Table_PaytotalBeforeEdit and BeforePost return at once and do not
    // check anything.
    Settling = true;
    cs::ui::runAction([&] {
        if (Table_Paytotal->isEditing())
            Table_Paytotal->cancel();
        // The ledger row's UniqueID and the receipt number are passed on; a pending edit of the
        // row was cancelled first.
        settleOrGiveBack(Table_Paytotal->value(QStringLiteral("UniqueID")).toLongLong(), receipt);
    });
    Settling = false;
    cs::ui::runAction([&] {
        refreshLedger();
        ShowCompanyTotal();
        ShowCustomerBalance();
        refreshCustomers();
    });
}

void TfCollection_Main::Table_PaytotalBeforeEdit()
{
    // During settleOrGiveBack the checks below are skipped.
    if (Settling)
        return;
    if (!hasReceipt()) {
        Messages::warning(kNoReceipt);
        throw Abort{};
    }
    // While a receipt is being added or changed the settled amounts stay as they are.
    if (savedReceipt() == 0)
        throw Abort{};
    // The amount held before typing is kept in RushBeforeEdit.
    RushBeforeEdit = Table_Paytotal->number(QStringLiteral("RushAmount"));
}

void TfCollection_Main::Table_PaytotalBeforePost()
{
    if (Settling)
        return;
    // With no saved receipt, the typed amount is dropped and the post aborted; the warning appears
    // only when the customer has no receipts at all.
    const int receipt = savedReceipt();
    if (receipt == 0) {
        if (!hasReceipt())
            Messages::warning(kNoReceipt);
        Table_Paytotal->cancel();
        throw Abort{};
    }
    const double typed = Table_Paytotal->number(QStringLiteral("RushAmount"));
    const qint64 id = Table_Paytotal->value(QStringLiteral("UniqueID")).toLongLong();
    // setSettledAmount stores the amount for the row and receipt, or returns why it refused, which
    // is shown as refusalText.
    const TypedRefusal refusal = setSettledAmount(id, receipt, typed);
    if (refusal != TypedRefusal::None) {
        Messages::warning(refusalText(refusal));
        throw Abort{};
    }
    // The row's figures are those just stored; the post writes nothing more than the display
    // column with the amount as stored.
    Table_Paytotal->setValue(QStringLiteral("RushAmount"),
                             settledAmount(Table_Paytotal->value(QStringLiteral("ConsigID")).toString(), receipt));
}

void TfCollection_Main::Table_PaytotalAfterPost()
{
    ShowCompanyTotal();
    ShowCustomerBalance();
    // The read-only flags are set again after each post, keeping RushAmount the only editable
    // ledger column.
    for (const QString& f : kLedgerColumns)
        Table_Paytotal->field(f).readOnly = f != QLatin1String("RushAmount");
}

// ---------------------------------------------------------------- closing

void TfCollection_Main::FormClose()
{
    m_closed = true;
    // Each dataset still editing is cancelled before it is closed.
    for (Dataset* ds : {Object_Query_Customer, Query_CustomerList, Object_Table_Payment, Table_Paytotal, Object_Query_PayList}) {
        if (ds->isEditing())
            ds->cancel();
        ds->close();
    }
}

void TfCollection_Main::closeEvent(QCloseEvent* e)
{
    // FormClose sets m_closed and closes the datasets before the base class handles the close.
    FormClose();
    MasterForm::closeEvent(e);
}

void OpenCollection_Main(QWidget* owner)
{
    // The window opens modally through the global fCollection_Main pointer.
    cs::ui::openModal(fCollection_Main, owner);
}

} // namespace cs::sales
