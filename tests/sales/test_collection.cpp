#include "LedgerFixture.h"
#include "common/HelpList.h"
#include "platform/db/Clock.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"
#include "sales/TfCollection_Main.h"
#include "support/CellEditor.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

using namespace cs::sales;
using cs::db::Dataset;
using cs::db::DsState;
using cs::test::addLedgerRow;
using cs::test::find;
using cs::test::ledger;
using cs::test::MessageScript;
using cs::test::TestDb;

namespace {

const char* kModifyRefused = "本到帐已经冲减到应收帐款中，不能修改。";
const char* kDeleteRefused = "本到帐已经冲减到应收帐款中，不能删除。";

class Collection : public ::testing::Test {
protected:
    void SetUp() override
    {
        cs::Clock::setToday(QDate(2026, 3, 5));
        db.exec("INSERT INTO sale_Sales (SalesID, Name) VALUES ('S01', '张三');"
                "INSERT INTO sale_Customer (CustomerID, SalesID, Title) VALUES ('C1', 'S01', '东方机械厂'), "
                "('C2', 'S01', '西山水泥厂'), ('C3', 'X9', '无主客户')");
        // The opening row was entered first; the shipments follow in entry order.
        addLedgerRow("C1", "InitC1", 50);
        addLedgerRow("C1", "K1", 30);
        addLedgerRow("C1", "K2", 40);
        addLedgerRow("C2", "K9", 70);
        w.reset(new TfCollection_Main);
        w->PrepareForm();
    }
    void TearDown() override { cs::Clock::setToday(QDate()); }

    Dataset* ds(const char* name) { return find<Dataset>(w.get(), QLatin1String(name)); }
    Dataset* receipts() { return ds("Object_Table_Payment"); }
    Dataset* ledgerRows() { return ds("Table_Paytotal"); }
    QAbstractButton* button(const char* name) { return find<QAbstractButton>(w.get(), QLatin1String(name)); }
    QString label(const char* name) { return find<QLabel>(w.get(), QLatin1String(name))->text(); }

    void chooseCustomer(const QString& id)
    {
        ASSERT_TRUE(ds("Object_Query_Customer")->locate("CustomerID", id));
        w->Object_DBGrid_CustomerCellClick();
    }
    // 增加, the amount typed, 保存.
    void saveReceipt(double amount)
    {
        w->AddClick();
        receipts()->setValue("Amount", amount);
        w->SaveClick();
    }
    // A click on a ledger row's cell, then a double-click on it.
    void doubleClick(const QString& consig, const QString& field)
    {
        ASSERT_TRUE(ledgerRows()->locate("ConsigID", consig));
        w->Object_DBGrid_PayTotalCellClick(ledgerRows()->index(ledgerRows()->recNo(), ledgerRows()->columnOfField(field)));
        w->Object_DBGrid_PayTotalDblClick();
    }
    bool typeSettled(const QString& consig, double amount)
    {
        if (!ledgerRows()->locate("ConsigID", consig) || !ledgerRows()->edit())
            return false;
        ledgerRows()->setValue("RushAmount", amount);
        return ledgerRows()->post();
    }

    TestDb db;
    MessageScript msgs;
    std::unique_ptr<TfCollection_Main> w;
};

} // namespace

TEST_F(Collection, PreparedWithCustomersArrearsAndTotals)
{
    Dataset* customers = ds("Object_Query_Customer");
    customers->fetchAll();
    ASSERT_EQ(customers->recordCount(), 2);   // a customer whose salesman is unknown is not listed
    EXPECT_EQ(customers->text("Name"), "张三");
    EXPECT_EQ(customers->value("CustomerID").toString(), "C1");
    EXPECT_EQ(customers->text("Amount"), "120.00");
    EXPECT_EQ(label("TotalAmount"), "190.00");
    EXPECT_EQ(label("CustomerName"), "东方机械厂 可用冲减余额：.00");
    EXPECT_EQ(ledgerRows()->recordCount(), 3);
    EXPECT_TRUE(button("Add")->isEnabled());
    EXPECT_FALSE(button("Save")->isEnabled());
    EXPECT_EQ(w->ClickedColumn, 0);

    find<QLineEdit>(w.get(), "Edit_Customer")->setText("水泥");
    w->Find_CustomerClick();
    EXPECT_EQ(customers->recordCount(), 1);
    EXPECT_EQ(label("CustomerName"), "西山水泥厂 可用冲减余额：.00");
    find<QLineEdit>(w.get(), "Edit_Customer")->setText("%");   // no wildcard: nobody's name has it
    w->Find_CustomerClick();
    EXPECT_EQ(customers->recordCount(), 0);
    EXPECT_TRUE(msgs.texts().isEmpty());
}

TEST_F(Collection, ASavedReceiptSettlesInEntryOrderAndCanThenBeNeitherChangedNorDeleted)
{
    saveReceipt(60);
    EXPECT_EQ(receipts()->state(), DsState::Browse);
    EXPECT_EQ(db.scalar("SELECT UniqueCollection || SalesID || CustomerID || RecordDate FROM sale_Payment").toString(),
              "1S01C12026-03-05");
    EXPECT_EQ(ledger("Arrearage", "InitC1"), 0);
    EXPECT_EQ(ledger("Arrearage", "K1"), 20);
    EXPECT_EQ(ledger("Arrearage", "K2"), 40);
    EXPECT_EQ(ledger("RushAmount", "K1"), 10);
    EXPECT_EQ(label("TotalAmount"), "130.00");
    EXPECT_EQ(label("CustomerName"), "东方机械厂 可用冲减余额：.00");
    EXPECT_EQ(ds("Query_CustomerList")->recordCount(), 1);
    EXPECT_TRUE(button("Add")->isEnabled());
    EXPECT_FALSE(button("Save")->isEnabled());
    EXPECT_EQ(w->ClickedColumn, 5);   // a double-click does nothing until a cell is clicked
    EXPECT_TRUE(msgs.texts().isEmpty());

    const QString before = cs::test::ledgerImage();
    w->ModifyClick();
    EXPECT_EQ(receipts()->state(), DsState::Browse);
    w->DeleteClick();
    EXPECT_EQ(msgs.texts(), QStringList({kModifyRefused, kDeleteRefused}));
    EXPECT_EQ(cs::test::ledgerImage(), before);

    // A second receipt, larger than what is left, keeps the rest as the available balance.
    saveReceipt(100);
    EXPECT_EQ(ledger("Arrearage", "K2"), 0);
    EXPECT_EQ(label("CustomerName"), "东方机械厂 可用冲减余额：40.00");
    EXPECT_EQ(db.scalar("SELECT max(UniqueCollection) FROM sale_Payment").toInt(), 2);
}

TEST_F(Collection, IncompleteReceiptsStayInEditAndAReceiptWithoutSettlementsIsDeletedAtOnce)
{
    w->AddClick();
    w->SaveClick();
    EXPECT_EQ(msgs.last(), "输入不完整，不能保存。");
    EXPECT_EQ(receipts()->state(), DsState::Insert);
    w->UndoClick();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Payment").toInt(), 0);

    // A customer who owes nothing keeps the whole receipt; it may be changed and deleted.
    db.exec("UPDATE sale_ReckonCenter SET Arrearage = 1e-14, Payment = SendAmount WHERE CustomerID = 'C1'");
    saveReceipt(25);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ReckonCollection").toInt(), 0);
    w->ModifyClick();
    EXPECT_EQ(receipts()->state(), DsState::Edit);
    receipts()->setValue("Amount", 30);
    w->SaveClick();
    EXPECT_EQ(db.scalar("SELECT UniqueCollection || '/' || Amount FROM sale_Payment").toString(), "1/30.0");
    EXPECT_FALSE(w->EditingReceipt);
    w->DeleteClick();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Payment").toInt(), 0);
    EXPECT_TRUE(msgs.texts() == QStringList({"输入不完整，不能保存。"}));
}

TEST_F(Collection, ReceiptsAreInsertedAndStoredOnlyThroughTheButtons)
{
    // The grid's own insert key and a post from moving rows are refused without a word.
    EXPECT_FALSE(receipts()->append());
    EXPECT_FALSE(receipts()->edit());
    w->AddClick();
    receipts()->setValue("Amount", 10);
    EXPECT_FALSE(receipts()->post());
    EXPECT_EQ(receipts()->state(), DsState::Insert);
    EXPECT_FALSE(w->AllowInsert);
    w->SaveClick();
    EXPECT_EQ(receipts()->state(), DsState::Browse);
    EXPECT_FALSE(w->AllowPost);
    EXPECT_FALSE(receipts()->append());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Payment").toInt(), 1);
    EXPECT_TRUE(msgs.texts().isEmpty());
}

TEST_F(Collection, DoubleClicksAndTypedAmountsSettleOnlyWithASavedReceipt)
{
    saveReceipt(20);   // settles 20 of the opening row
    doubleClick("K1", "RushAmount");
    EXPECT_EQ(ledger("Arrearage", "K1"), 30);   // the receipt is used up; nothing of K1 was settled
    doubleClick("InitC1", "RushAmount");          // gives the 20 back
    EXPECT_EQ(ledger("Arrearage", "InitC1"), 50);
    doubleClick("K1", "RushAmount");
    EXPECT_EQ(ledger("Arrearage", "K1"), 10);
    EXPECT_EQ(ledger("RushAmount", "K1"), 20);

    // While another receipt is being added, double-clicks and typing change nothing.
    w->AddClick();
    const QString before = cs::test::ledgerImage();
    doubleClick("K1", "RushAmount");
    EXPECT_FALSE(ledgerRows()->edit());
    EXPECT_EQ(cs::test::ledgerImage(), before);
    w->UndoClick();

    // Typed: lower gives back, the refusals keep the row in edit.
    w->DBGrid_Payment_InputCellClick();
    EXPECT_TRUE(typeSettled("K1", 5));
    EXPECT_EQ(ledger("Arrearage", "K1"), 25);
    EXPECT_EQ(ledger("Payment", "K1"), 5);
    EXPECT_FALSE(typeSettled("K1", -1));
    EXPECT_EQ(ledgerRows()->state(), DsState::Edit);
    ledgerRows()->cancel();
    EXPECT_FALSE(typeSettled("K1", 26));
    ledgerRows()->cancel();
    EXPECT_FALSE(typeSettled("InitC1", 20));   // 15 left of the receipt
    ledgerRows()->cancel();
    EXPECT_EQ(msgs.texts(),
              QStringList({"当前冲减金额必须大于0", "当前冲减金额必须小于当前欠款", "本笔到帐已经无余额"}));
    EXPECT_EQ(label("CustomerName"), "东方机械厂 可用冲减余额：15.00");
}

TEST_F(Collection, ACustomerWithoutReceiptCannotSettle)
{
    chooseCustomer("C2");
    const QString before = cs::test::ledgerImage();
    EXPECT_FALSE(typeSettled("K9", 10));
    EXPECT_EQ(ledgerRows()->state(), DsState::Browse);
    EXPECT_EQ(msgs.texts(), QStringList({"本客户还没有到帐记录，不能冲减应收帐款。"}));
    doubleClick("K9", "RushAmount");
    EXPECT_EQ(cs::test::ledgerImage(), before);

    // Its first receipt settles its own row, and the window stays with it.
    saveReceipt(30);
    EXPECT_EQ(ledger("Arrearage", "K9"), 40);
    EXPECT_EQ(ledger("Arrearage", "InitC1"), 50);
    EXPECT_EQ(ds("Object_Query_Customer")->value("CustomerID").toString(), "C2");
    EXPECT_EQ(ds("Object_Query_Customer")->text("Amount"), "40.00");
    EXPECT_EQ(label("CustomerName"), "西山水泥厂 可用冲减余额：.00");
}

TEST_F(Collection, AReceiptWhoseSettlementFailsIsNotSaved)
{
    const QString before = cs::test::ledgerImage();
    {
        cs::test::FailingSettlements failing;
        saveReceipt(60);
    }
    ASSERT_EQ(msgs.records().size(), 1u);
    EXPECT_EQ(msgs.records()[0].kind, cs::ui::MsgKind::Critical);
    EXPECT_EQ(cs::test::ledgerImage(), before);
    EXPECT_FALSE(cs::db::inTransaction());
    // The receipt is back as it was typed, and saves once the database takes it.
    EXPECT_EQ(receipts()->state(), DsState::Insert);
    EXPECT_EQ(receipts()->number("Amount"), 60);
    w->SaveClick();
    EXPECT_EQ(ledger("Arrearage", "K1"), 20);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Payment").toInt(), 1);

    // A double-click or a typed amount that fails changes nothing either.
    const QString settled = cs::test::ledgerImage();
    msgs.clear();
    {
        cs::test::FailingSettlements failing;
        doubleClick("InitC1", "RushAmount");
        EXPECT_THROW(typeSettled("K1", 5), cs::db::DbError);
        ledgerRows()->cancel();
    }
    ASSERT_EQ(msgs.records().size(), 1u);
    EXPECT_EQ(msgs.records()[0].kind, cs::ui::MsgKind::Critical);
    EXPECT_EQ(cs::test::ledgerImage(), settled);
    EXPECT_FALSE(cs::db::inTransaction());
}

TEST_F(Collection, HelpIsShownWithoutWaiting)
{
    w->HelpClick();
    ASSERT_FALSE(HelpList.isNull());
    EXPECT_TRUE(HelpList->isVisible());
    EXPECT_FALSE(HelpList->isModal());
    delete HelpList.data();
}

TEST_F(Collection, SelectingAReceiptShowsWhatItSettled)
{
    saveReceipt(60);   // 50 of the opening row, 10 of K1
    saveReceipt(30);   // 20 of K1, 10 of K2
    ASSERT_TRUE(receipts()->locate("UniqueCollection", 1));
    w->DBGrid_Payment_InputCellClick();
    EXPECT_EQ(ledgerRows()->valueAt(0, "RushAmount").toDouble(), 50);
    ASSERT_TRUE(ledgerRows()->locate("ConsigID", "K1"));
    EXPECT_EQ(ledgerRows()->number("RushAmount"), 10);
    ASSERT_TRUE(receipts()->locate("UniqueCollection", 2));
    w->DBGrid_Payment_InputCellClick();
    EXPECT_EQ(ledgerRows()->valueAt(0, "RushAmount").toDouble(), 0);
    ASSERT_TRUE(ledgerRows()->locate("ConsigID", "K1"));
    EXPECT_EQ(ledgerRows()->number("RushAmount"), 20);
    // Only the settled amount can be typed into.
    for (const char* f : {"SendDate", "ConsigID", "SendNum", "SendAmount", "Payment", "Arrearage"})
        EXPECT_FALSE(ledgerRows()->flags(ledgerRows()->index(0, ledgerRows()->columnOfField(f))) & Qt::ItemIsEditable) << f;
    EXPECT_TRUE(ledgerRows()->flags(ledgerRows()->index(0, ledgerRows()->columnOfField("RushAmount"))) & Qt::ItemIsEditable);
}

TEST_F(Collection, EnterOnTheLastColumnSavesTheReceipt)
{
    w->show();
    auto* grid = find<cs::ui::DbGrid>(w.get(), "DBGrid_Payment_Input");
    w->AddClick();
    receipts()->setValue("Amount", 35);
    grid->setCurrentField("Backup");
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(receipts()->state(), DsState::Browse);
    EXPECT_EQ(grid->currentField(), "RecordDate");
    EXPECT_EQ(ledger("Arrearage", "InitC1"), 15);
    // Esc drops a receipt being added, and the buttons are those of browsing again.
    w->AddClick();
    EXPECT_FALSE(button("Add")->isEnabled());
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(receipts()->state(), DsState::Browse);
    EXPECT_TRUE(button("Add")->isEnabled());
    EXPECT_FALSE(button("Save")->isEnabled());
    // On a receipt not being edited it only returns to the first column.
    grid->setCurrentField("Backup");
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentField(), "RecordDate");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Payment").toInt(), 1);
    EXPECT_TRUE(msgs.texts().isEmpty());
}

TEST_F(Collection, DoubleClickOnTheShipmentOpensItsView)
{
    saveReceipt(20);
    const QString before = cs::test::ledgerImage();
    for (const char* field : {"SendDate", "ConsigID"}) {
        cs::test::ModalScript modal;
        modal.then([](QDialog* d) { d->close(); });
        doubleClick("K1", field);
        EXPECT_EQ(modal.shown(), QStringList{"TfConsignment_View"}) << field;
        cs::test::settle();
    }
    doubleClick("K1", "SendAmount");   // other columns do nothing
    EXPECT_EQ(cs::test::ledgerImage(), before);

    // A double-click in the customer list opens the customer's analysis window.
    cs::test::ModalScript modal;
    modal.then([](QDialog* d) { d->close(); });
    w->Object_DBGrid_CustomerDblClick();
    EXPECT_EQ(modal.shown(), QStringList{"TfCustomer_View"});
    cs::test::settle();
}

TEST_F(Collection, ASettlementTypedDownToZeroNoLongerHoldsTheReceipt)
{
    saveReceipt(20);
    w->DBGrid_Payment_InputCellClick();
    ASSERT_TRUE(typeSettled("InitC1", 0));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ReckonCollection WHERE ReckonAmount = 0").toInt(), 1);
    w->DeleteClick();
    EXPECT_TRUE(msgs.texts().isEmpty());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Payment").toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ReckonCollection").toInt(), 0);
    EXPECT_EQ(ledger("Arrearage", "InitC1"), 50);
}

// The customer list reads in Chinese and shows a long company name whole; so do the ledger's
// dates, numbers and amounts.
TEST_F(Collection, ListsHaveChineseTitlesAndShowWhatTheyHoldWhole)
{
    db.exec("UPDATE sale_Customer SET Title = '宁波海天管道有限公司' WHERE CustomerID = 'C2'");
    w->Find_CustomerClick();
    chooseCustomer("C1");
    w->show();
    cs::test::settle();
    auto* customers = find<cs::ui::DbGrid>(w.get(), "Object_DBGrid_Customer");
    QStringList titles;
    for (int c = 0; c < customers->model()->columnCount(); ++c)
        titles << customers->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles, QStringList({"销售员", "客户编号", "客户名称", "累计欠款"}));
    EXPECT_TRUE(cs::test::column(ds("Object_Query_Customer"), "Title").contains("宁波海天管道有限公司"));
    for (const char* g : {"Object_DBGrid_Customer", "Object_DBGrid_PayTotal"}) {
        SCOPED_TRACE(g);
        EXPECT_EQ(cs::test::cutColumns(*find<cs::ui::DbGrid>(w.get(), g)), QStringList());
    }
}

// At its default size, a company named in sixteen characters and its seven-digit arrears read
// whole in the customer list, the cents in sight, also once the list is long enough for the
// upright scroll bar.
TEST_F(Collection, TheCustomerListShowsASixteenCharacterNameAndItsArrearsToTheCentAtTheDefaultSize)
{
    db.exec("UPDATE sale_Customer SET Title = '南京锦江机电设备安装股份有限公司' WHERE CustomerID = 'C2'");
    addLedgerRow("C2", "K10", 1297109.70 - 70);
    w.reset(new TfCollection_Main);
    w->PrepareForm();
    w->show();
    cs::test::settle();
    auto* customers = find<cs::ui::DbGrid>(w.get(), "Object_DBGrid_Customer");
    QStringList shown;
    for (int r = 0; r < customers->model()->rowCount(); ++r)
        shown << customers->model()->index(r, customers->dataset()->columnOfField("Amount")).data().toString();
    EXPECT_TRUE(shown.contains("1,297,109.70")) << shown.join(" ").toStdString();
    for (const bool longList : {false, true}) {
        SCOPED_TRACE(longList ? "with a vertical scroll bar" : "as the list opens");
        customers->setVerticalScrollBarPolicy(longList ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
        cs::test::settle();
        EXPECT_EQ(cs::test::cutColumns(*customers), QStringList());
        EXPECT_EQ(cs::test::columnsOutOfSight(*customers), QStringList());
    }
}

// A receipt being added shows its date and amount whole, before and after it is saved.
TEST_F(Collection, ANewReceiptShowsWhatWasTypedWhole)
{
    w->show();
    cs::test::settle();
    auto* grid = find<cs::ui::DbGrid>(w.get(), "DBGrid_Payment_Input");
    w->AddClick();
    cs::test::settle();
    EXPECT_EQ(receipts()->text("RecordDate"), "2026-03-05");
    EXPECT_EQ(cs::test::cutColumns(*grid), QStringList());
    receipts()->setValue("Amount", 100.5);
    receipts()->setValue("TrafficFee", 12.5);
    cs::test::settle();
    EXPECT_EQ(cs::test::cutColumns(*grid), QStringList());
    w->SaveClick();
    cs::test::settle();
    EXPECT_EQ(receipts()->state(), DsState::Browse);
    EXPECT_EQ(cs::test::cutColumns(*grid), QStringList());
    EXPECT_EQ(cs::test::columnsOutOfSight(*grid), QStringList());
    EXPECT_EQ(cs::test::cutColumns(*find<cs::ui::DbGrid>(w.get(), "Object_DBGrid_PayTotal")), QStringList());
}

// A receipt's date or amount its column cannot take is said once, however the clerk goes on:
// Enter in the cell and then 保存, or 保存 at once. Nothing else is said of it (the date the
// receipt held before, an amount missing), and nothing is stored.
TEST_F(Collection, ARefusedDateOrAmountIsSaidOnce)
{
    w->show();
    QApplication::setActiveWindow(w.get());
    cs::test::settle();
    auto* grid = find<cs::ui::DbGrid>(w.get(), "DBGrid_Payment_Input");
    const struct {
        const char* field;
        const char* typed;
        const char* message;
    } cases[] = {
        {"RecordDate", "2026-02-30", "“2026-02-30”不是有效的日期。"},
        {"Amount", "-1000000000000000", "“-1000000000000000”超出了允许的范围（绝对值不能超过1,000,000,000,000）。"},
    };
    for (const bool enterFirst : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.field) + (enterFirst ? " after Enter" : " at once"));
            w->AddClick();
            cs::test::settle();
            if (QLatin1String(c.field) != QLatin1String("Amount"))
                receipts()->setValue("Amount", 35);
            grid->setCurrentField(QLatin1String(c.field));
            QLineEdit* editor = cs::test::openCellEditor(*grid);
            ASSERT_TRUE(editor);
            editor->setFocus();
            QTest::keyClicks(editor, QString::fromUtf8(c.typed));
            if (enterFirst) {
                QTest::keyClick(editor, Qt::Key_Return);
                cs::test::settle();
            }
            QTest::mouseClick(button("Save"), Qt::LeftButton);
            cs::test::settle();
            EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(receipts()->state(), DsState::Insert);
            EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Payment").toInt(), 0);
            w->UndoClick();
            cs::test::settle();
            msgs.clear();
        }
    }
    // Put right, the receipt is saved.
    w->AddClick();
    cs::test::settle();
    grid->setCurrentField("Amount");
    cs::test::typeIntoCell(*grid, "Amount", "35");
    QTest::mouseClick(button("Save"), Qt::LeftButton);
    cs::test::settle();
    EXPECT_TRUE(msgs.texts().isEmpty());
    EXPECT_EQ(db.scalar("SELECT RecordDate || '/' || Amount FROM sale_Payment").toString(), "2026-03-05/35.0");
}
