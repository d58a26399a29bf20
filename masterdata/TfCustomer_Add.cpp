/*
 * A customer card that edits one row of sale_Customer through a Dataset bound to edits and lookup
 * combos. The constructor builds the fields and widgets. SetParams and SetOpenerRefresh are
 * expected before PrepareForm, which binds the lookups and opens in add, modify or view mode.
 * setState switches the buttons and controls among Viewing, Adding and Modifying. Save checks the
 * entries and posts; Cancel drops the pending change. Leaving the card, by 退出 or by the window
 * system, cancels first, then passes the current customer ID to the opener's refresh.
 */
#include "masterdata/TfCustomer_Add.h"
#include "common/SalesmanCode.h"
#include "platform/db/Dataset.h"
#include "platform/db/FieldRules.h"
#include "platform/format/NumberFormat.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace cs::masterdata {
using cs::db::Dataset;
using cs::ui::Messages;

namespace {
void enable(QWidget* w, bool on)
{
    // Lookup lists re-enable themselves on every record change unless told otherwise.
    w->setProperty("forceReadOnly", !on);
    w->setEnabled(on);
}
} // namespace

TfCustomer_Add::TfCustomer_Add(QWidget* parent) : MasterForm(parent)
{
    setObjectName(QStringLiteral("TfCustomer_Add"));
    setWindowTitle(QStringLiteral("客户信息"));
    // No system menu and no close box; where the window system still offers one (or Alt+F4), and
    // with Esc, the card is left as through 退出.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Object_Table_Customer = new Dataset(this);
    Object_Table_Customer->setObjectName(QStringLiteral("Object_Table_Customer"));
    Object_Table_Customer->setTable(QStringLiteral("sale_Customer"));
    // Column lengths for the text fields, set before any control binds to them.
    const std::pair<const char*, int> sizes[] = {
        {"CustomerID", 20}, {"Title", 40}, {"Tel", 40}, {"Fax", 40}, {"Addr", 200}, {"Post", 10}, {"Person", 10},
        {"Taxi", 40}, {"BankTax", 20}, {"BankAcc", 20}, {"BankName", 20}, {"Rel", 40}, {"RelTel", 40}, {"RelMobile", 40}};
    for (const auto& [n, size] : sizes)
        Object_Table_Customer->field(QLatin1String(n)).size = size;
    // The two credit limits are displayed as amounts and edited in the edit format.
    for (const char* n : {"Arrearage", "Overdue"}) {
        cs::db::Field& f = Object_Table_Customer->field(QLatin1String(n));
        f.displayFormat = QString::fromLatin1(cs::fmt::kAmountFormat);
        f.editFormat = QString::fromLatin1(cs::fmt::kEditFormat);
    }

    auto* grid = new QGridLayout;
    int row = 0;
    // Latin input for numbers and codes; the Chinese input method for names and addresses.
    auto edit = [&](const QString& column, const QString& label, bool latin, QGridLayout* into = nullptr, int* r = nullptr) {
        QGridLayout* g = into ? into : grid;
        // A reference, so ++at advances whichever counter this call uses.
        int& at = r ? *r : row;
        auto* e = new cs::ui::DbEdit;
        e->setObjectName(column);
        e->bind(Object_Table_Customer, column);
        if (latin)
            e->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
        g->addWidget(new QLabel(label), at, 0, Qt::AlignRight);
        g->addWidget(e, at, 1);
        ++at;
        return e;
    };
    auto combo = [&](const QString& name, const QString& label) {
        auto* c = new cs::ui::DbLookupCombo;
        c->setObjectName(name);
        grid->addWidget(new QLabel(label), row, 0, Qt::AlignRight);
        grid->addWidget(c, row, 1);
        ++row;
        return c;
    };
    CustomerID = edit(QStringLiteral("CustomerID"), QStringLiteral("客户编号："), true);
    AreaID = combo(QStringLiteral("AreaID"), QStringLiteral("地区："));
    SalesID = combo(QStringLiteral("SalesID"), QStringLiteral("销售员："));
    for (QWidget* w : {static_cast<QWidget*>(AreaID), static_cast<QWidget*>(SalesID)})
        w->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
    // m_others holds every control that is editable in Adding and Modifying and read-only in
    // Viewing; CustomerID and SalesID are handled apart from it.
    m_others << AreaID;
    for (const auto& [column, label, latin] : std::initializer_list<std::tuple<const char*, const char*, bool>>{
             {"Title", "客户全称：", false}, {"Tel", "联系电话：", true}, {"Fax", "传真：", true},
             {"Addr", "通信地址：", false}, {"Post", "邮编：", true}, {"Person", "法人代表：", false},
             {"Taxi", "资信等级：", true}, {"BankTax", "税号：", false}, {"BankAcc", "帐号：", false},
             {"BankName", "开户行：", false}})
        m_others << edit(QString::fromLatin1(column), QString::fromUtf8(label), latin);

    auto* relBox = new QGroupBox(QStringLiteral("业务联系人"));
    auto* relGrid = new QGridLayout(relBox);
    int relRow = 0;
    m_others << edit(QStringLiteral("Rel"), QStringLiteral("姓名："), false, relGrid, &relRow);
    m_others << edit(QStringLiteral("RelTel"), QStringLiteral("电话："), true, relGrid, &relRow);
    m_others << edit(QStringLiteral("RelMobile"), QStringLiteral("手机："), true, relGrid, &relRow);
    auto* creditBox = new QGroupBox(QStringLiteral("企业信用度"));
    auto* creditGrid = new QGridLayout(creditBox);
    int creditRow = 0;
    m_others << edit(QStringLiteral("Arrearage"), QStringLiteral("欠款额度："), true, creditGrid, &creditRow);
    m_others << edit(QStringLiteral("Overdue"), QStringLiteral("逾期款额度："), true, creditGrid, &creditRow);

    GroupList = new cs::ui::DbLookupCombo;
    GroupList->setObjectName(QStringLiteral("GroupList"));
    m_others << GroupList;
    auto* groupRow = new QHBoxLayout;
    groupRow->addWidget(new QLabel(QStringLiteral("分类：")));
    groupRow->addWidget(GroupList, 1);

    Customer_Add = pushButton(QStringLiteral("Customer_Add"), QStringLiteral("增加(&A)"));
    Customer_Modify = pushButton(QStringLiteral("Customer_Modify"), QStringLiteral("修改(&M)"));
    auto* cancel = pushButton(QStringLiteral("Customer_Cancel"), QStringLiteral("取消(&U)"));
    Customer_Save = pushButton(QStringLiteral("Customer_Save"), QStringLiteral("保存(&S)"));
    auto* print = pushButton(QStringLiteral("Button1"), QStringLiteral("打印(&P)"));
    auto* exit = pushButton(QStringLiteral("Customer_Exit"), QStringLiteral("退出(&X)"));
    connect(Customer_Add, &QAbstractButton::clicked, this, &TfCustomer_Add::Customer_AddClick);
    connect(Customer_Modify, &QAbstractButton::clicked, this, &TfCustomer_Add::Customer_ModifyClick);
    connect(cancel, &QAbstractButton::clicked, this, &TfCustomer_Add::Customer_CancelClick);
    connect(Customer_Save, &QAbstractButton::clicked, this, &TfCustomer_Add::Customer_SaveClick);
    connect(print, &QAbstractButton::clicked, this, &TfCustomer_Add::Button1Click);
    connect(exit, &QAbstractButton::clicked, this, &TfCustomer_Add::Customer_ExitClick);
    auto* buttons = new QVBoxLayout;
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{Customer_Add, Customer_Modify, cancel, Customer_Save, print, exit})
        buttons->addWidget(b);
    buttons->addStretch();

    auto* left = new QVBoxLayout;
    left->addLayout(grid);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(relBox);
    boxes->addWidget(creditBox);
    left->addLayout(boxes);
    left->addLayout(groupRow);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addLayout(buttons);

    setCancelButton(exit);
    // The customer-group list comes after the buttons in the tab order.
    setTabOrder(exit, GroupList);
    // Fixed size: the layout's height, and a width of at least 560.
    setFixedSize(sizeHint().expandedTo(QSize(560, 0)));
}

void TfCustomer_Add::SetParams(int callerCode, const QString& salesId, const QString& customerId, int mode)
{
    m_caller = callerCode;
    m_salesId = salesId;
    m_customerId = customerId;
    m_mode = mode;
}

void TfCustomer_Add::SetOpenerRefresh(QWidget* opener, std::function<void(const QString&)> refresh)
{
    m_opener = opener;
    m_refresh = std::move(refresh);
}

void TfCustomer_Add::openOnCustomer(const QString& customerId)
{
    // The number compares as the database compares text: without regard to case.
    Object_Table_Customer->setFilter(QStringLiteral("CustomerID"), customerId);
    // If the filter finds no row, the whole table is opened, so the card is left empty only when
    // the table itself is empty.
    Object_Table_Customer->open();
    if (Object_Table_Customer->isEmpty()) {
        Object_Table_Customer->clearFilter();
        Object_Table_Customer->open();
    }
}

void TfCustomer_Add::PrepareForm()
{
    AreaID->bind(Object_Table_Customer, QStringLiteral("AreaID"), QStringLiteral("SELECT AreaID, Name FROM Sale_Area ORDER BY UniqueID"));
    SalesID->bind(Object_Table_Customer, QStringLiteral("SalesID"),
                  QStringLiteral("SELECT s.SalesID, s.Name FROM sale_Sales AS s WHERE " CS_SALESMAN_OF_ITS_CODE("s")));
    GroupList->bind(Object_Table_Customer, QStringLiteral("GroupID"), QStringLiteral("SELECT GroupID, GroupName FROM sale_CustomerGroup"));
    // In add mode the set is opened on the table's first customer, a row is appended, and the
    // salesman is preset from the caller.
    if (m_mode == Add) {
        // The row a cancelled add returns to is the table's first; the rest is not needed.
        openOnCustomer(cs::db::scalar(QStringLiteral("SELECT CustomerID FROM sale_Customer ORDER BY rowid LIMIT 1")).toString());
        // Remembers the current position, so a cancelled add can return to it.
        appendRow();
        Object_Table_Customer->setValue(QStringLiteral("SalesID"), m_salesId);
        setState(State::Adding);
    } else if (m_mode == Modify) {
        openOnCustomer(m_customerId);
        Object_Table_Customer->edit();
        setState(State::Modifying);
    } else {
        openOnCustomer(m_customerId);
        setState(State::Viewing);
    }
}

bool TfCustomer_Add::appendRow()
{
    // The position is taken before append moves to the new row; m_rowBeforeAppend changes only if
    // append succeeds.
    const int row = Object_Table_Customer->recNo();
    if (!Object_Table_Customer->append())
        return false;
    m_rowBeforeAppend = row;
    return true;
}

void TfCustomer_Add::setState(State s)
{
    Customer_Add->setEnabled(s == State::Viewing);
    Customer_Modify->setEnabled(s == State::Viewing);
    // Save is available only while adding or modifying.
    Customer_Save->setEnabled(s != State::Viewing);
    // The number and the salesman of an existing customer never change through the card.
    enable(CustomerID, s == State::Adding);
    enable(SalesID, s == State::Adding);
    for (QWidget* w : m_others)
        enable(w, s != State::Viewing);
}

void TfCustomer_Add::Customer_AddClick()
{
    cs::ui::runAction([&] {
        // If append fails, the mode and the control states stay as they were.
        if (!appendRow())
            return;
        m_mode = Add;
        setState(State::Adding);
        CustomerID->setFocus();
    });
}

void TfCustomer_Add::Customer_ModifyClick()
{
    cs::ui::runAction([&] {
        // On an empty set, or if edit fails, the card stays in Viewing.
        if (Object_Table_Customer->isEmpty() || !Object_Table_Customer->edit())
            return;
        m_mode = Modify;
        setState(State::Modifying);
    });
}

void TfCustomer_Add::Customer_SaveClick()
{
    // An ID that isMissing rejects stops the save, and no message is shown here.
    if (cs::db::isMissing(CustomerID->text()))
        return;
    // A combo index of -1 means nothing has been chosen.
    if (SalesID->currentIndex() < 0) {
        Messages::warning(QStringLiteral("没有选择销售员，请重新输入"));
        return;
    }
    if (AreaID->currentIndex() < 0) {
        Messages::warning(QStringLiteral("没有选择地区，请重新输入"));
        return;
    }
    cs::ui::runAction([&] {
        // The ID is checked for duplicates only in add mode, since the card never changes an
        // existing customer's ID; a taken ID stops the save and puts focus back on it.
        if (m_mode == Add
            && cs::db::exists(QStringLiteral("SELECT 1 FROM sale_Customer WHERE CustomerID = :c LIMIT 1"),
                              {{"c", CustomerID->text()}})) {
            Messages::warning(QStringLiteral("客户编号重复，请重新输入"));
            CustomerID->setFocus();
            return;
        }
        // If post fails, the card stays in Adding or Modifying so the entry can be corrected.
        if (Object_Table_Customer->post())
            setState(State::Viewing);
    });
}

void TfCustomer_Add::Customer_CancelClick()
{
    cs::ui::runAction([&] {
        // Read before cancel, because cancel ends the insert state.
        const bool appending = Object_Table_Customer->state() == cs::db::DsState::Insert;
        Object_Table_Customer->cancel();
        // Returns to the row shown before the append; this applies only when an insert was
        // cancelled and a position was recorded.
        if (appending && m_rowBeforeAppend >= 0)
            Object_Table_Customer->setRecNo(m_rowBeforeAppend);
        setState(State::Viewing);
    });
}

void TfCustomer_Add::Customer_ExitClick()
{
    // m_exiting is set before close, so closeEvent does not call leave a second time.
    leave();
    m_exiting = true;
    close();
}

void TfCustomer_Add::leave()
{
    // Any pending add or edit is discarded, not saved.
    Customer_CancelClick();
    const QString id = Object_Table_Customer->isActive()
        ? Object_Table_Customer->value(QStringLiteral("CustomerID")).toString() : QString();
    // The opener's list follows only while the opener is still open.
    if (!id.isEmpty() && m_refresh && m_opener && m_opener->isVisible())
        cs::ui::runAction([&] { m_refresh(id); });
}

// Prints an image of the card window.
void TfCustomer_Add::Button1Click() { printWindowImage(this); }

void TfCustomer_Add::showEvent(QShowEvent* e)
{
    MasterForm::showEvent(e);
    // Centred on the desktop, whichever window opened it.
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfCustomer_Add::closeEvent(QCloseEvent* e)
{
    // Closed by the window system: the card is left as through 退出.
    if (!m_exiting) {
        m_exiting = true;
        leave();
    }
    // The customer set is closed on every close, whichever way the card was left.
    Object_Table_Customer->close();
    MasterForm::closeEvent(e);
}

} // namespace cs::masterdata
