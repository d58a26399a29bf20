/*
 * Exercises the customer card in its Add, Modify and View modes, which SetParams sets before
 * PrepareForm, and exercises OpenCustomer_Add, which shows the card modally and on exit hands a
 * customer number to the opener's callback. The tests check the order of the save checks, the
 * preset and locked salesman, how a credit limit that is not a number is handled, when the
 * opener's list is refreshed, the tab order, the input-method hints, returning to the earlier row
 * after a cancelled add, and that the close box and Esc act like 退出. All tests start from kSeed.
 */
#include "support/TestSupport.h"
#include "masterdata/Openers.h"
#include "masterdata/TfCustomer_Add.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <functional>
#include <vector>

using namespace cs::masterdata;
using cs::db::DsState;
using cs::test::MessageScript;
using cs::test::ModalScript;
using cs::test::TestDb;

namespace {
// One area, two salesmen and one group; the only customer, C001, belongs to S1 in A1, so S2 is
// free for choosing and has no customers.
const char* kSeed =
    "INSERT INTO sale_Area (AreaID, Name) VALUES ('A1', '华东');"
    "INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '张三'), ('S2', '李四');"
    "INSERT INTO sale_CustomerGroup (GroupID, GroupName) VALUES ('G1', '重点');"
    "INSERT INTO sale_Customer (CustomerID, SalesID, AreaID, Title) VALUES ('C001', 'S1', 'A1', '东方机械厂');";

// setText does not emit textEdited, so the signal is sent by hand to make the bound edit treat the
// change as typed input.
void type(QLineEdit* e, const QString& text)
{
    e->setText(text);
    emit e->textEdited(text);
}

// Looks the item up by its data, the stored key rather than the shown name, and fails the test if
// it is missing. It emits activated because setCurrentIndex alone does not send the signal Qt uses
// for a user's choice.
void choose(QComboBox* box, const QString& key)
{
    const int i = box->findData(key);
    ASSERT_GE(i, 0) << key.toStdString();
    box->setCurrentIndex(i);
    emit box->activated(i);
}
} // namespace

TEST(CustomerCard, SaveChecksInOrder)
{
    TestDb db;
    db.exec(kSeed);
    MessageScript msgs;
    TfCustomer_Add w;
    // The arguments are the calling centre, a salesman to preset, a customer number to open and
    // the mode; here both strings are empty for a blank add.
    w.SetParams(TfCustomer_Add::CustomerCentre, QString(), QString(), TfCustomer_Add::Add);
    w.PrepareForm();
    auto* id = cs::test::find<QLineEdit>(&w, "CustomerID");
    auto* sales = cs::test::find<QComboBox>(&w, "SalesID");
    auto* area = cs::test::find<QComboBox>(&w, "AreaID");
    auto* save = cs::test::find<QAbstractButton>(&w, "Customer_Save");

    // 1. No number: nothing at all, even with salesman and area missing.
    save->click();
    // With no number typed, Save returns without any message, even though salesman and area are
    // missing too.
    EXPECT_TRUE(msgs.texts().isEmpty());
    // 2. Only the salesman message while both are missing; 3. then the area.
    type(id, "c001");
    // These three saves yield one message each: salesman first, then area once a salesman is
    // chosen, then the duplicate, because lowercase c001 matches the stored C001.
    save->click();
    choose(sales, "S2");
    save->click();
    choose(area, "A1");
    // 4. A number that differs from a stored one only in letter case is taken.
    save->click();
    EXPECT_EQ(msgs.texts(), (QStringList{"没有选择销售员，请重新输入", "没有选择地区，请重新输入", "客户编号重复，请重新输入"}));
    // A refused save leaves the insert pending and Save enabled, so the clerk can correct the
    // input and try again.
    EXPECT_EQ(w.table()->state(), DsState::Insert);
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Customer").toInt(), 1);
    // 5. A number with a direction mark in it could not be typed into a find again.
    msgs.clear();
    // U+202E is a right-to-left override; a number containing it is refused with its own message
    // before anything is written.
    type(id, QStringLiteral("C\u202E002"));
    save->click();
    EXPECT_EQ(msgs.texts(), QStringList{"客户编号不能含有控制字符、换行、文字方向字符或零宽空格等看不见的字符。"});
    EXPECT_EQ(w.table()->state(), DsState::Insert);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Customer").toInt(), 1);

    msgs.clear();
    type(id, "C002");
    save->click();
    EXPECT_TRUE(msgs.texts().isEmpty());
    // The concatenation confirms that the chosen S2 and A1 were saved with C002.
    EXPECT_EQ(db.scalar("SELECT SalesID || AreaID FROM sale_Customer WHERE CustomerID = 'C002'").toString(), "S2A1");
    // View state after the save.
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(cs::test::find<QAbstractButton>(&w, "Customer_Add")->isEnabled());
    EXPECT_FALSE(id->isEnabled());

    // 增加 starts a fresh row without a preset salesman.
    w.Customer_AddClick();
    // The new row has a null SalesID and an empty combo, so the S2 chosen for C002 is not carried
    // into the next add.
    EXPECT_EQ(w.table()->state(), DsState::Insert);
    EXPECT_TRUE(w.table()->value("SalesID").isNull());
    EXPECT_EQ(sales->currentIndex(), -1);
    EXPECT_TRUE(id->isEnabled());
}

TEST(CustomerCard, AddPresetsTheSalesman)
{
    TestDb db;
    db.exec(kSeed);
    MessageScript msgs;
    TfCustomer_Add w;
    // ContractCentre with S1 shows that salesman by name but leaves the combo enabled, so the
    // preset can still be changed.
    w.SetParams(TfCustomer_Add::ContractCentre, "S1", QString(), TfCustomer_Add::Add);
    w.PrepareForm();
    EXPECT_EQ(cs::test::find<QComboBox>(&w, "SalesID")->currentText(), "张三");
    EXPECT_TRUE(cs::test::find<QComboBox>(&w, "SalesID")->isEnabled());
}

TEST(CustomerCard, ModifyKeepsNumberAndSalesmanAndSkipsTheDuplicateTest)
{
    TestDb db;
    db.exec(kSeed);
    MessageScript msgs;
    TfCustomer_Add w;
    // Lowercase c001 still opens C001, which the next line confirms from the stored value.
    w.SetParams(TfCustomer_Add::CustomerCentre, QString(), "c001", TfCustomer_Add::Modify);
    w.PrepareForm();
    ASSERT_EQ(w.table()->value("CustomerID").toString(), "C001");
    EXPECT_EQ(w.table()->state(), DsState::Edit);
    EXPECT_FALSE(cs::test::find<QLineEdit>(&w, "CustomerID")->isEnabled());
    EXPECT_FALSE(cs::test::find<QComboBox>(&w, "SalesID")->isEnabled());
    EXPECT_TRUE(cs::test::find<QLineEdit>(&w, "Title")->isEnabled());
    type(cs::test::find<QLineEdit>(&w, "Title"), "东方机械集团");
    type(cs::test::find<QLineEdit>(&w, "Arrearage"), "50000");
    w.Customer_SaveClick();
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
    // Arrearage reads back as 50000.0 because SQLite renders a stored real that way when
    // concatenated.
    EXPECT_EQ(db.scalar("SELECT CustomerID || SalesID || Title || Arrearage FROM sale_Customer").toString(),
              "C001S1东方机械集团50000.0");
    // After the save the edit shows the limit with group separators and two decimals.
    EXPECT_EQ(cs::test::find<QLineEdit>(&w, "Arrearage")->text(), "50,000.00");

    // View: everything disabled until 修改.
    TfCustomer_Add v;
    // In View mode every field is disabled until 修改; the number stays disabled even after it.
    v.SetParams(TfCustomer_Add::CustomerCentre, QString(), "C001", TfCustomer_Add::View);
    v.PrepareForm();
    EXPECT_FALSE(cs::test::find<QLineEdit>(&v, "Title")->isEnabled());
    EXPECT_FALSE(cs::test::find<QComboBox>(&v, "GroupList")->isEnabled());
    v.Customer_ModifyClick();
    EXPECT_TRUE(cs::test::find<QComboBox>(&v, "GroupList")->isEnabled());
    EXPECT_FALSE(cs::test::find<QLineEdit>(&v, "CustomerID")->isEnabled());
}

TEST(CustomerCard, ACreditLimitThatIsNoNumberStopsTheSave)
{
    TestDb db;
    db.exec(kSeed);
    db.exec("UPDATE sale_Customer SET Arrearage = 5000");
    MessageScript msgs;
    TfCustomer_Add w;
    w.SetParams(TfCustomer_Add::CustomerCentre, QString(), "C001", TfCustomer_Add::Modify);
    w.PrepareForm();
    auto* limit = cs::test::find<QLineEdit>(&w, "Arrearage");
    type(cs::test::find<QLineEdit>(&w, "Title"), "东方机械集团");
    // Uses the letter O in place of zeros, so the text is not a valid number.
    type(limit, "8OOOO");
    // Leaving the edit for the save button, then the save: one message, nothing saved.
    emit limit->editingFinished();
    w.Customer_SaveClick();
    EXPECT_EQ(msgs.texts(), QStringList{"“8OOOO”不是有效的数值。"});
    EXPECT_EQ(w.table()->state(), DsState::Edit);
    EXPECT_TRUE(cs::test::find<QAbstractButton>(&w, "Customer_Save")->isEnabled());
    // The title change is not stored either: the whole save is abandoned, not just the limit.
    EXPECT_EQ(db.scalar("SELECT Title || '/' || Arrearage FROM sale_Customer").toString(), "东方机械厂/5000.0");
    type(limit, "80000");
    w.Customer_SaveClick();
    // Once the limit is corrected no further message appears, and both title and limit are stored.
    EXPECT_EQ(msgs.texts().size(), 1);
    EXPECT_EQ(db.scalar("SELECT Title || '/' || Arrearage FROM sale_Customer").toString(), "东方机械集团/80000.0");

    // A new customer with such a limit is not stored with 0.
    msgs.clear();
    w.Customer_AddClick();
    type(cs::test::find<QLineEdit>(&w, "CustomerID"), "C002");
    choose(cs::test::find<QComboBox>(&w, "SalesID"), "S1");
    choose(cs::test::find<QComboBox>(&w, "AreaID"), "A1");
    // 12abc begins with digits but is still refused; the row must not be stored with 12 or with 0.
    type(limit, "12abc");
    w.Customer_SaveClick();
    EXPECT_EQ(msgs.texts(), QStringList{"“12abc”不是有效的数值。"});
    EXPECT_EQ(w.table()->state(), DsState::Insert);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Customer").toInt(), 1);
    type(limit, "12");
    w.Customer_SaveClick();
    EXPECT_EQ(db.scalar("SELECT Arrearage FROM sale_Customer WHERE CustomerID = 'C002'").toDouble(), 12.0);
}

TEST(CustomerCard, ExitRefreshesTheOpenerOnlyWhileItIsOpen)
{
    TestDb db;
    db.exec(kSeed);
    MessageScript msgs;
    ModalScript modal;
    QStringList refreshed;
    // The opener is shown because the card refreshes its list only while the opener is visible.
    auto opener = std::make_unique<QWidget>();
    opener->show();
    auto exitCard = [](QDialog* d) { cs::test::find<QAbstractButton>(d, "Customer_Exit")->click(); };

    // Viewed from an open opener: the list moves to the card's customer.
    modal.then(exitCard);
    OpenCustomer_Add(opener.get(), TfCustomer_Add::CustomerCentre, QString(), "C001", TfCustomer_Add::View,
                     [&](const QString& id) { refreshed << id; });
    cs::test::settle();
    // The card's global pointer is cleared once the card has closed.
    EXPECT_FALSE(fCustomer_Add);
    EXPECT_EQ(refreshed, QStringList{"C001"});

    // A cancelled add returns to the row the card showed before it.
    modal.then([&](QDialog* d) {
        auto* card = static_cast<TfCustomer_Add*>(d);
        card->Customer_AddClick();
        type(cs::test::find<QLineEdit>(d, "CustomerID"), "C009");
        exitCard(d);
    });
    OpenCustomer_Add(opener.get(), TfCustomer_Add::CustomerCentre, QString(), "C001", TfCustomer_Add::View,
                     [&](const QString& id) { refreshed << id; });
    cs::test::settle();
    EXPECT_EQ(refreshed, (QStringList{"C001", "C001"}));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Customer").toInt(), 1);

    // The opener closed meanwhile (or registered nothing): nothing is refreshed.
    modal.then([&](QDialog* d) {
        // Hiding the opener before the exit suppresses the callback; the later call passes no
        // opener and no callback, and nothing is reported.
        opener->hide();
        exitCard(d);
    });
    OpenCustomer_Add(opener.get(), TfCustomer_Add::CustomerCentre, QString(), "C001", TfCustomer_Add::Modify,
                     [&](const QString& id) { refreshed << id; });
    modal.then(exitCard);
    OpenCustomer_Add(nullptr, TfCustomer_Add::CustomerCentre, QString(), "C001", TfCustomer_Add::View);
    cs::test::settle();
    // Only the two refreshes from the earlier opens were recorded.
    EXPECT_EQ(refreshed.size(), 2);
    EXPECT_TRUE(modal.done());
    EXPECT_TRUE(msgs.texts().isEmpty());
}

TEST(CustomerCard, TabOrderPutsTheGroupListAfterTheButtons)
{
    TestDb db;
    db.exec(kSeed);
    MessageScript msgs;
    TfCustomer_Add w;
    w.SetParams(TfCustomer_Add::CustomerCentre, QString(), QString(), TfCustomer_Add::Add);
    w.PrepareForm();
    const QStringList expected{"CustomerID", "AreaID", "SalesID", "Title", "Tel", "Fax", "Addr", "Post", "Person",
                               "Taxi", "BankTax", "BankAcc", "BankName", "Rel", "RelTel", "RelMobile", "Arrearage",
                               "Overdue", "Customer_Add", "Customer_Modify", "Customer_Cancel", "Customer_Save",
                               "Button1", "Customer_Exit", "GroupList"};
    // Follows nextInFocusChain from CustomerID until it comes round again, recording each expected
    // name once in the order met and ignoring other widgets.
    QStringList chain;
    QWidget* start = cs::test::find<QWidget>(&w, "CustomerID");
    QWidget* at = start;
    // A do-while is used so that the start widget is recorded before the wrap-around test stops
    // the loop.
    do {
        if (expected.contains(at->objectName()) && !chain.contains(at->objectName()))
            chain << at->objectName();
        at = at->nextInFocusChain();
    } while (at != start);
    EXPECT_EQ(chain, expected);
    // Codes and numbers ask for Latin input; names and addresses leave the input method alone.
    for (const char* name : {"CustomerID", "AreaID", "SalesID", "Tel", "Post", "RelMobile", "Arrearage"})
        EXPECT_TRUE(cs::test::find<QWidget>(&w, name)->inputMethodHints() & Qt::ImhPreferLatin) << name;
    for (const char* name : {"Title", "Addr", "Person", "Rel"})
        EXPECT_FALSE(cs::test::find<QWidget>(&w, name)->inputMethodHints() & Qt::ImhPreferLatin) << name;
}

// Adds C002 under S2, so that View on C002 shows a customer other than the table's first.
TEST(CustomerCard, CancelledAddReturnsToTheRowShownBefore)
{
    TestDb db;
    db.exec(kSeed);
    db.exec("INSERT INTO sale_Customer (CustomerID, SalesID, AreaID) VALUES ('C002', 'S2', 'A1')");
    MessageScript msgs;
    ModalScript modal;
    QStringList refreshed;
    auto opener = std::make_unique<QWidget>();
    opener->show();
    // Opened to add: a cancelled add leaves the table on its first customer.
    modal.then([](QDialog* d) {
        // Opened to add from ContractCentre with S2; after a cancel the table sits on its first
        // customer, C001.
        type(cs::test::find<QLineEdit>(d, "CustomerID"), "C009");
        cs::test::find<QAbstractButton>(d, "Customer_Cancel")->click();
        EXPECT_EQ(static_cast<TfCustomer_Add*>(d)->table()->value("CustomerID").toString(), "C001");
        cs::test::find<QAbstractButton>(d, "Customer_Exit")->click();
    });
    OpenCustomer_Add(opener.get(), TfCustomer_Add::ContractCentre, "S2", QString(), TfCustomer_Add::Add,
                     [&](const QString& id) { refreshed << id; });
    // Viewing the second customer, 增加 then 取消 comes back to it.
    modal.then([](QDialog* d) {
        // The card opened on c002 starts an add, cancels it and exits; the callback reports C002,
        // the row shown before the add.
        cs::test::find<QAbstractButton>(d, "Customer_Add")->click();
        type(cs::test::find<QLineEdit>(d, "CustomerID"), "C010");
        cs::test::find<QAbstractButton>(d, "Customer_Cancel")->click();
        cs::test::find<QAbstractButton>(d, "Customer_Exit")->click();
    });
    OpenCustomer_Add(opener.get(), TfCustomer_Add::CustomerCentre, QString(), "c002", TfCustomer_Add::View,
                     [&](const QString& id) { refreshed << id; });
    cs::test::settle();
    EXPECT_TRUE(modal.done());
    EXPECT_EQ(refreshed, (QStringList{"C001", "C002"}));
    // Both cancelled adds leave exactly the two seeded customers.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Customer").toInt(), 2);
    EXPECT_TRUE(msgs.texts().isEmpty());
}

// The card has no close box, but a window system may still offer one (or Alt+F4), and a clerk
// presses Esc: either leaves the card as 退出 does, the pending edit cancelled and the opener's
// list moved to the card's customer.
TEST(CustomerCard, TheWindowSystemsCloseAndEscLeaveTheCardAsExitDoes)
{
    // Each way of leaving runs in its own loop pass, with a fresh database, scripts and opener.
    const std::vector<std::pair<const char*, std::function<void(QDialog*)>>> ways{
        {"close box", [](QDialog* d) { d->close(); }},
        {"Esc", [](QDialog* d) { QTest::keyClick(cs::test::find<QLineEdit>(d, "Title"), Qt::Key_Escape); }},
    };
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        TestDb db;
        db.exec(kSeed);
        MessageScript msgs;
        ModalScript modal;
        QStringList refreshed;
        auto opener = std::make_unique<QWidget>();
        opener->show();
        bool gone = false;
        // The handler keeps its own copy of the leave function, edits the title, then leaves and
        // checks the result.
        modal.then([&, leave = leave](QDialog* d) {
            type(cs::test::find<QLineEdit>(d, "Title"), "改过的名称");
            // The QPointer notices if leaving deleted the card; gone holds if the card was deleted
            // or is merely hidden.
            QPointer<QDialog> card(d);
            leave(d);
            cs::test::settle();
            gone = !card || !card->isVisible();
        });
        OpenCustomer_Add(opener.get(), TfCustomer_Add::CustomerCentre, QString(), "C001", TfCustomer_Add::Modify,
                         [&](const QString& id) { refreshed << id; });
        cs::test::settle();
        EXPECT_TRUE(gone);
        EXPECT_FALSE(fCustomer_Add);
        EXPECT_EQ(refreshed, QStringList{"C001"});
        // The typed title was discarded, and the opener was still refreshed once with C001.
        EXPECT_EQ(db.scalar("SELECT Title FROM sale_Customer WHERE CustomerID = 'C001'").toString(), "东方机械厂");
        EXPECT_TRUE(msgs.texts().isEmpty());
    }
}
