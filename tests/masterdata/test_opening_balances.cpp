/*
 * Tests the opening-balance window TfCustomer_Arrearage against three customers, two salesmen and
 * one contract. SetUp pins today to 2026-03-10, loads the fixture, prepares the form and keeps the
 * dataset behind its grid DBGrid1. Tests drive the form through its named buttons and read sums
 * from its named line edits, while MessageScript collects message texts and supplies answers.
 * TearDown deletes the form through a QPointer, which is null if the window has already been
 * destroyed, so deleting it is then a no-op.
 */
#include "masterdata/Openers.h"
#include "masterdata/TfCustomer_Arrearage.h"
#include "platform/db/Clock.h"
#include "platform/db/Dataset.h"
#include "platform/report/Preview.h"
#include "platform/ui/DataControls.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace cs::masterdata;
using cs::test::find;
using cs::test::MessageScript;
using cs::test::ModalScript;
using cs::test::TestDb;
using cs::ui::Answer;

namespace {

// Only the first customer has a ConsigID starting with "Init". Its number is the pinned day plus
// sequence 001, and K2 owns contract C1.
const char* kFixture =
    "INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '张三'), ('S2', '李四');"
    "INSERT INTO sale_Customer (CustomerID, Title, SalesID, ConsigID, SendNum, SendAmount, Payment, InitArrearage, ReceDate) VALUES"
    " ('20260310-001', '甲公司', 'S1', 'Init20260310-001', 1, 100.1, 40, 60.2, '2026-01-01'),"
    " ('K2', '乙公司', 'S2', NULL, 2, 200.2, 0, 0.1, NULL),"
    " ('K3', '丙公司', 'S1', NULL, 0, 0, 0, 0, NULL);"
    "INSERT INTO sale_Contract (ContractID, CustomerID) VALUES ('C1', 'K2');";

class OpeningBalances : public ::testing::Test {
protected:
    void SetUp() override
    {
        cs::Clock::setToday(QDate(2026, 3, 10));
        db.exec(QString::fromUtf8(kFixture));
        w = new TfCustomer_Arrearage;
        w->PrepareForm();
        // The grid's dataset is the table the buttons act on; tests read and set its fields
        // directly.
        t = find<cs::ui::DbGrid>(w, "DBGrid1")->dataset();
    }
    void TearDown() override
    {
        delete w.data();
        cs::Clock::setToday({});
    }
    void click(const char* name) { find<QPushButton>(w, name)->click(); }
    QString total(const char* name) { return find<QLineEdit>(w, name)->text(); }

    TestDb db;
    QPointer<TfCustomer_Arrearage> w;
    cs::db::Dataset* t = nullptr;
};

TEST_F(OpeningBalances, OpensWithTheTotalsOfEveryCustomer)
{
    // The sums cover every customer: 1 + 2 + 0 = 3 sent, 100.1 + 200.2 + 0 = 300.3, 40 paid and
    // 60.2 + 0.1 + 0 = 60.3 owed.
    EXPECT_EQ(total("SendNum"), "3.00");
    EXPECT_EQ(total("SendAmount"), "300.30");
    EXPECT_EQ(total("Payment"), "40.00");
    EXPECT_EQ(total("Arrearage"), "60.30");
    EXPECT_EQ(t->text("SalesName"), "张三");
}

TEST_F(OpeningBalances, ANewRowIsNumberedAndCheckedInOrder)
{
    // Each case leaves one thing wrong, and the first failing check's message is the only one
    // shown. "k2" clashing with K2 shows that the number check ignores case.
    const struct { const char* sales; const char* id; const char* title; const char* message; } cases[] = {
        {"", "K9", "丁公司", "请输入销售员。"},
        {"S1", "", "丁公司", "请输入客户编号。"},
        {"S1", "K9", "", "请输入客户名称。"},
        {"S1", "k2", "丁公司", "输入的客户编号重复了，不能保存。"},
        {"S1", "K9", "甲公司", "输入的客户名称重复了，不能保存。"},
    };
    for (const auto& c : cases) {
        MessageScript msgs;
        click("Add");
        ASSERT_EQ(t->state(), cs::db::DsState::Insert);
        EXPECT_TRUE(t->flags(t->index(t->recNo(), t->columnOfField("CustomerID"))) & Qt::ItemIsEditable);
        // A new row is numbered with the pinned day and the next sequence after 001. Both dates
        // default to 2026-01-01.
        EXPECT_EQ(t->value("CustomerID").toString(), "20260310-002");
        EXPECT_EQ(t->value("SendDate").toString(), "2026-01-01");
        EXPECT_EQ(t->value("ReceDate").toString(), "2026-01-01");
        t->setValue("SalesID", QString::fromUtf8(c.sales));
        t->setValue("CustomerID", QString::fromUtf8(c.id));
        t->setValue("Title", QString::fromUtf8(c.title));
        click("Save");
        EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(c.message)}) << c.message;
        // A refused save keeps the row in insert state, so Cancel can discard it before the next
        // case.
        EXPECT_EQ(t->state(), cs::db::DsState::Insert) << c.message;
        click("Cancel");
    }
    MessageScript msgs;
    click("Add");
    t->setValue("SalesID", "S2");
    t->setValue("Title", "丁公司");
    // The number is left at its default, so the saved opening key becomes "Init" plus
    // 20260310-002.
    t->setValue("InitArrearage", 1000);
    click("Save");
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.last().toStdString();
    EXPECT_EQ(db.scalar("SELECT ConsigID FROM sale_Customer WHERE Title = '丁公司'").toString(), "Init20260310-002");
    // 60.30 + 1000 = 1,060.30, so the totals are recomputed after the save.
    EXPECT_EQ(total("Arrearage"), "1,060.30");
    // An edited row is not compared with the others: a second 甲公司 saved through the customer card stays.
    db.exec("UPDATE sale_Customer SET Title = '甲公司' WHERE CustomerID = 'K3'");
    t->refresh();
    ASSERT_TRUE(t->locate("CustomerID", "K3"));
    click("Modify");
    // A saved customer's number is not changed here.
    EXPECT_FALSE(t->flags(t->index(t->recNo(), t->columnOfField("CustomerID"))) & Qt::ItemIsEditable);
    t->setValue("Payment", 5);
    click("Save");
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.last().toStdString();
    // Saving K3 gives it the opening key "Init" plus its number.
    EXPECT_EQ(db.scalar("SELECT ConsigID FROM sale_Customer WHERE CustomerID = 'K3'").toString(), "InitK3");
}

TEST_F(OpeningBalances, AnAmountBeyondWhatTheLedgerHoldsIsRefusedInItsCell)
{
    MessageScript msgs;
    w->show();
    QApplication::setActiveWindow(w);
    auto* grid = find<cs::ui::DbGrid>(w, "DBGrid1");
    ASSERT_TRUE(t->locate("CustomerID", "K3"));
    click("Modify");
    grid->setCurrentField("InitArrearage");
    static_cast<QAbstractItemView*>(grid)->edit(grid->currentIndex());
    auto* cell = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
    ASSERT_TRUE(cell);
    // This is "1" followed by 308 zeros, far beyond the limit named in the refusal. Return commits
    // the cell.
    const QString huge = QStringLiteral("1") + QString(308, u'0');
    cell->setText(huge);
    QTest::keyClick(cell, Qt::Key_Return);
    cs::test::settle();
    const QString refusal = QStringLiteral("“%1”超出了允许的范围（绝对值不能超过1,000,000,000,000）。").arg(huge);
    EXPECT_EQ(msgs.texts(), QStringList{refusal});
    // Saving after the cell was refused repeats the same message, and neither the stored amount
    // nor the total changes.
    click("Save");
    EXPECT_EQ(msgs.last(), refusal);
    EXPECT_EQ(db.scalar("SELECT InitArrearage FROM sale_Customer WHERE CustomerID = 'K3'").toDouble(), 0);
    EXPECT_EQ(total("Arrearage"), "60.30");
}

TEST_F(OpeningBalances, ACustomerWithContractsIsNotDeleted)
{
    MessageScript msgs;
    ASSERT_TRUE(t->locate("CustomerID", "K2"));
    click("Delete");
    // K2 owns C1, so it stays. K3 owns nothing and is removed, leaving two of the three customers.
    EXPECT_EQ(msgs.texts(), QStringList{"对不起，本客户已经有合同，不能删除"});
    ASSERT_TRUE(t->locate("CustomerID", "K3"));
    click("Delete");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Customer").toInt(), 2);
}

TEST_F(OpeningBalances, TheTransferGoesAheadOnAnyAnswerButNo)
{
    // Only No stops the transfer; closing the box goes ahead like Yes. Each run starts from an
    // empty ledger, and a second message follows once rows are written.
    const struct { Answer answer; int rows; } cases[] = {{Answer::No, 0}, {Answer::Closed, 1}, {Answer::Yes, 1}};
    for (const auto& c : cases) {
        db.exec("DELETE FROM sale_ReckonCenter");
        MessageScript msgs;
        msgs.answer(c.answer);
        click("UpdateRece");
        EXPECT_EQ(msgs.texts().value(0), "你确认要现在把初始数据更新到应收帐款中吗？");
        EXPECT_EQ(msgs.texts().size(), c.rows ? 2 : 1);
        // Only the customer saved here has an opening key and gets a row.
        EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ReckonCenter").toInt(), c.rows);
    }
    // The written row takes the first customer's InitArrearage of 60.2 as its Arrearage.
    EXPECT_EQ(db.scalar("SELECT Arrearage FROM sale_ReckonCenter WHERE ConsigID = 'Init20260310-001'").toDouble(), 60.2);
}

TEST_F(OpeningBalances, ThePrintSumsBySalesmanAndOverAll)
{
    MessageScript msgs;
    QStringList texts;
    // The driver runs while the preview is open and copies every page's texts. It is cleared
    // afterwards so that later previews are not driven.
    cs::report::PreviewDialog::setWaitingDriver([&](cs::report::PreviewDialog* d) {
        for (const auto& p : d->document().pages)
            texts << p.texts();
    });
    click("Print");
    cs::test::settle();
    cs::report::PreviewDialog::setWaitingDriver({});
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.last().toStdString();
    // The report object is gone once printing ends.
    EXPECT_TRUE(Nark_CustomerInit.isNull());
    const int first = texts.indexOf("销售员小计：");
    const int second = texts.indexOf("销售员小计：", first + 1);
    const int total = texts.indexOf("合计：");
    ASSERT_TRUE(first > 0 && second > first && total > second) << texts.join('|').toStdString();
    // 张三 (甲, 丙): 1, 100.10, 40, 60.20; 李四 (乙): 2, 200.20, 0, .10.
    EXPECT_EQ(texts.mid(first + 1, 4), (QStringList{"1.00", "100.10", "40.00", "60.20"}));
    // Values below one print with no leading zero: 0 as ".00" and 0.1 as ".10".
    EXPECT_EQ(texts.mid(second + 1, 4), (QStringList{"2.00", "200.20", ".00", ".10"}));
    EXPECT_EQ(texts.mid(total + 1, 4), (QStringList{"3.00", "300.30", "40.00", "60.30"}));
    EXPECT_TRUE(texts.contains("Page 1"));
}

TEST_F(OpeningBalances, TheOpenerShowsTheWindowModally)
{
    ModalScript modal;
    modal.then([](QDialog* d) { d->close(); });
    OpenCustomer_Arrearage(nullptr);
    // The window is shown modally, and its global pointer is null once it has closed.
    EXPECT_EQ(modal.shown(), QStringList{"TfCustomer_Arrearage"});
    cs::test::settle();
    EXPECT_TRUE(fCustomer_Arrearage.isNull());
}

} // namespace
