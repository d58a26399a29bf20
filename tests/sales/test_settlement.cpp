/*
 * Tests settling customer receipts against ledger rows. The table-driven tests check the pure
 * arithmetic (settleTake, planAutoSettle, checkTypedAmount) with no database. The fixture tests
 * run AutoSettle, settleOrGiveBack, setSettledAmount, showReceiptOnLedger and
 * removeZeroSettlements on a test database, then read ledger columns, receipt balances and
 * settlement counts. Each fixture test ends with expectLedgerAddsUp, which checks that every
 * ledger row agrees with its settlements and that no receipt is overspent.
 */
#include "sales/Settlement.h"
#include "LedgerFixture.h"
#include "platform/format/NumberFormat.h"
#include "support/TestSupport.h"

#include <vector>

using namespace cs::sales;
using cs::fmt::toCents;
using cs::test::addLedgerRow;
using cs::test::addReceipt;
using cs::test::ledger;
using cs::test::settlementCount;

TEST(SettlementArithmetic, TakeAndPlanWeighCents)
{
    // The expected take is the smaller of balance and arrears, but 0 when either side is below
    // half a cent. {0.004, 1} gives 0 while {0.005, 1} gives 0.005. {0.30000000000000004, 0.3}
    // gives exactly 0.3, so float noise in the balance never pushes the take past the arrears.
    const struct { double balance, arrears, take; } takes[] = {
        {100, 30, 30}, {20, 30, 20}, {30, 30, 30}, {0, 30, 0}, {-5, 30, 0}, {100, 0, 0}, {100, -4, 0},
        {100, 1e-14, 0}, {1e-14, 30, 0}, {0.30000000000000004, 0.3, 0.3}, {0.004, 1, 0}, {0.005, 1, 0.005},
    };
    for (const auto& c : takes)
        EXPECT_EQ(settleTake(c.balance, c.arrears), c.take) << c.balance << " " << c.arrears;

    // One take is expected per arrears entry, in order, as the balance shrinks. 50 against {0, -5,
    // 0.004, 40, 40} passes the first three rows, takes 40, then gives the last row the remaining
    // 10.
    const struct { const char* what; double balance; std::vector<double> arrears, takes; } plans[] = {
        {"covers all, rest stays", 100, {30, 20}, {30, 20}},
        {"smaller than the first row", 10, {30, 20}, {10, 0}},
        {"rows owing nothing or less than a cent are passed", 50, {0, -5, 0.004, 40, 40}, {0, 0, 0, 40, 10}},
        {"0.10 + 0.20 uses up 0.30 exactly", 0.3, {0.1, 0.2, 5}, {0.1, 0.2, 0}},
        {"a receipt of 0", 0, {10}, {0}},
    };
    for (const auto& p : plans)
        EXPECT_EQ(planAutoSettle(p.balance, p.arrears), p.takes) << p.what;
}

TEST(SettlementArithmetic, TypedAmountRefusalsInTheirOrder)
{
    // Negative is expected before any other check. The cases show the arrears and balance checks
    // only matter on an increase: the typed total is compared with the arrears, and the increase
    // with the receipt's balance. Lowering to 4 passes even though the arrears are 0. An overshoot
    // of a float residue only is accepted.
    const struct { const char* what; double before, typed, arrears, balance; TypedRefusal r; } cases[] = {
        {"below zero", 10, -1, 5, 100, TypedRefusal::Negative},
        {"below zero is said first even without balance", 10, -1, 0, 0, TypedRefusal::Negative},
        {"new total above the arrears, though the increase fits", 10, 12, 5, 100, TypedRefusal::AboveArrears},
        {"increase above the receipt's balance", 10, 14, 50, 3, TypedRefusal::NoBalance},
        {"increase equal to the balance", 10, 13, 50, 3, TypedRefusal::None},
        {"lower amount gives back", 10, 4, 0, 0, TypedRefusal::None},
        {"down to zero", 10, 0, 0, 0, TypedRefusal::None},
        {"same amount", 10, 10, 0, 0, TypedRefusal::None},
        {"new total above the arrears by a residue only", 0.1, 0.30000000000000004, 0.3, 0.2, TypedRefusal::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkTypedAmount(c.before, c.typed, c.arrears, c.balance), c.r) << c.what;
    // The refusal texts are fixed user-facing strings, compared exactly.
    EXPECT_EQ(refusalText(TypedRefusal::Negative), "当前冲减金额必须大于0");
    EXPECT_EQ(refusalText(TypedRefusal::AboveArrears), "当前冲减金额必须小于当前欠款");
    EXPECT_EQ(refusalText(TypedRefusal::NoBalance), "本笔到帐已经无余额");
}

namespace {

// Fixture giving each test a fresh TestDb and a shared consistency check.
class Settlement : public ::testing::Test {
protected:
    // Payment + Arrearage = SendAmount and Payment = the row's settlements, on every row.
    void expectLedgerAddsUp()
    {
        // total() yields 0.0 for a row with no settlements, so an unsettled row must have Payment
        // 0. Cents are compared to absorb float noise.
        cs::db::Query q(QStringLiteral(
            "SELECT r.ConsigID, r.SendAmount, r.Payment, r.Arrearage, "
            "(SELECT total(ReckonAmount) FROM sale_ReckonCollection k WHERE k.ConsigID = r.ConsigID) FROM sale_ReckonCenter r"));
        q.exec();
        while (q.next()) {
            EXPECT_EQ(toCents(q.value(2).toDouble() + q.value(3).toDouble()), toCents(q.value(1).toDouble()))
                << q.value(0).toString().toStdString();
            EXPECT_EQ(toCents(q.value(2).toDouble()), toCents(q.value(4).toDouble())) << q.value(0).toString().toStdString();
        }
        // The smallest remainder over positive receipts must not go below zero cents, meaning no
        // receipt settled more than its amount.
        for (const QVariant& b : {cs::db::scalar("SELECT min(p.Amount - (SELECT total(ReckonAmount) FROM sale_ReckonCollection k "
                                                 "WHERE k.UniqueCollection = p.UniqueCollection)) FROM sale_Payment p "
                                                 "WHERE p.Amount > 0")})
            EXPECT_GE(toCents(b.toDouble()), 0);
    }
    cs::test::TestDb db;
};

} // namespace

// Worked trace: receipt 95 pays InitC1 50, then K2 30, passes K3, and puts the last 15 on K4,
// leaving 25. That makes 3 settled rows. K9 belongs to C2 and is untouched.
TEST_F(Settlement, AutoSettleWalksTheRowsInEntryOrder)
{
    // The opening row was entered first; the later shipment is older by date but comes after it.
    addLedgerRow("C1", "InitC1", 50, 0, "2025-05-01");
    addLedgerRow("C1", "K2", 30, 0, "2025-01-01");
    addLedgerRow("C2", "K9", 70);   // another customer's row
    addLedgerRow("C1", "K3", 0);    // owes nothing
    addLedgerRow("C1", "K4", 40);
    addReceipt("C1", 1, 95);
    EXPECT_EQ(AutoSettle("C1", 1), 3);
    EXPECT_EQ(ledger("Arrearage", "InitC1"), 0);
    EXPECT_EQ(ledger("Arrearage", "K2"), 0);
    EXPECT_EQ(ledger("Arrearage", "K4"), 25);
    EXPECT_EQ(ledger("Payment", "K4"), 15);
    EXPECT_EQ(ledger("Arrearage", "K9"), 70);
    EXPECT_EQ(settlementCount(1), 3);
    EXPECT_EQ(settledAmount("K4", 1), 15);
    // The display column is filled with what this receipt settled on each row.
    EXPECT_EQ(ledger("RushAmount", "K2"), 30);
    EXPECT_EQ(receiptBalance(1), 0);
    // The settlement rows carry the receipt's date and whole amount.
    EXPECT_EQ(db.scalar("SELECT RecordDate || '/' || Amount FROM sale_ReckonCollection WHERE ConsigID = 'K2'").toString(),
              "2025-04-01/95.0");
    expectLedgerAddsUp();

    // Another receipt that covers the rest keeps its balance for later shipments.
    addReceipt("C1", 2, 100);
    // Only K4 still owes, so one row is settled: 100 - 25 leaves a balance of 75.
    EXPECT_EQ(AutoSettle("C1", 2), 1);
    EXPECT_EQ(receiptBalance(2), 75);
    expectLedgerAddsUp();
}

TEST_F(Settlement, PartialExactAndEmptyReceipts)
{
    // Each case lists starting arrears per row, the receipt, the expected arrears left and the
    // expected receipt balance. A negative receipt keeps its -10.
    const struct { const char* what; std::vector<double> rows; double receipt; std::vector<double> left; double balance; } cases[] = {
        {"smaller than the first row", {30, 20}, 10, {20, 20}, 0},
        {"0.10 + 0.20 = 0.30 leaves nothing anywhere", {0.1, 0.2, 7}, 0.3, {0, 0, 7}, 0},
        {"a receipt of 0 settles nothing", {30}, 0, {30}, 0},
        {"a negative receipt settles nothing", {30}, -10, {30}, -10},
        {"residue rows are passed over", {1e-14, 5}, 5, {1e-14, 0}, 0},
    };
    for (const auto& c : cases) {
        // Clearing all three tables lets each case reuse receipt 1 and the names K0, K1 and so on.
        db.exec("DELETE FROM sale_ReckonCenter; DELETE FROM sale_ReckonCollection; DELETE FROM sale_Payment");
        for (size_t i = 0; i < c.rows.size(); ++i)
            addLedgerRow("C1", QStringLiteral("K%1").arg(i), c.rows[i]);
        addReceipt("C1", 1, c.receipt);
        AutoSettle("C1", 1);
        for (size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(ledger("Arrearage", QStringLiteral("K%1").arg(i)), c.left[i]) << c.what << " row " << i;
        EXPECT_EQ(receiptBalance(1), c.balance) << c.what;
        // Passed rows must not leave zero-amount settlement rows behind.
        EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ReckonCollection WHERE ReckonAmount = 0").toInt(), 0) << c.what;
        expectLedgerAddsUp();
    }
}

TEST_F(Settlement, DoubleClickSettlesMoreThenGivesBackTheStoredAmount)
{
    const qint64 row = addLedgerRow("C1", "K1", 100);
    addReceipt("C1", 1, 30);
    addReceipt("C1", 2, 50);
    // Trace: 100 owed, receipt 1 takes 30, then receipt 2 takes 50, leaving 20.
    EXPECT_EQ(settleOrGiveBack(row, 1), ClickOutcome::Settled);
    EXPECT_EQ(ledger("Arrearage", "K1"), 70);
    EXPECT_EQ(settleOrGiveBack(row, 2), ClickOutcome::Settled);
    EXPECT_EQ(ledger("Arrearage", "K1"), 20);
    // Receipt 1 is used up: the next double-click gives its 30 back, whatever the display shows.
    db.exec("UPDATE sale_ReckonCenter SET RushAmount = 999");
    EXPECT_EQ(settleOrGiveBack(row, 1), ClickOutcome::GivenBack);
    EXPECT_EQ(ledger("Arrearage", "K1"), 50);
    EXPECT_EQ(ledger("Payment", "K1"), 50);
    EXPECT_EQ(settlementCount(1), 0);
    // Now it has a balance again and settles the row as far as it reaches.
    EXPECT_EQ(settleOrGiveBack(row, 1), ClickOutcome::Settled);
    EXPECT_EQ(ledger("Arrearage", "K1"), 20);
    EXPECT_EQ(settleOrGiveBack(row, 3), ClickOutcome::Nothing);   // no such receipt
    expectLedgerAddsUp();

    // The display column shows what the chosen receipt settled, on the customer's rows only.
    addLedgerRow("C1", "K2", 10);
    // Receipt 2 settled 50 on K1 and nothing on K2. Passing receipt 0 then zeroes the column.
    showReceiptOnLedger("C1", 2);
    EXPECT_EQ(ledger("RushAmount", "K1"), 50);
    EXPECT_EQ(ledger("RushAmount", "K2"), 0);
    showReceiptOnLedger("C1", 0);
    EXPECT_EQ(ledger("RushAmount", "K1"), 0);
}

TEST_F(Settlement, TypedAmounts)
{
    const qint64 row = addLedgerRow("C1", "K1", 100);
    addLedgerRow("C1", "K2", 100);
    addReceipt("C1", 1, 50);
    // 40 of the receipt's 50 goes on K1, leaving 60 owed and a balance of 10.
    EXPECT_EQ(setSettledAmount(row, 1, 40), TypedRefusal::None);
    EXPECT_EQ(ledger("Arrearage", "K1"), 60);
    EXPECT_EQ(receiptBalance(1), 10);
    // Each refusal changes nothing.
    const QString before = cs::test::ledgerImage();
    EXPECT_EQ(setSettledAmount(row, 1, -1), TypedRefusal::Negative);
    // An increase of 15 exceeds the remaining balance of 10.
    EXPECT_EQ(setSettledAmount(row, 1, 55), TypedRefusal::NoBalance);
    // Raising the receipt's amount rules out NoBalance, so the arrears check decides. The amount
    // is restored so the ledger image still matches.
    db.exec("UPDATE sale_Payment SET Amount = 1000");
    EXPECT_EQ(setSettledAmount(row, 1, 61), TypedRefusal::AboveArrears);   // 61 > the 60 still owed
    db.exec("UPDATE sale_Payment SET Amount = 50");
    EXPECT_EQ(cs::test::ledgerImage(), before);
    // Lower gives the difference back; up to the receipt's last cent takes it exactly.
    EXPECT_EQ(setSettledAmount(row, 1, 25.5), TypedRefusal::None);
    EXPECT_EQ(ledger("Arrearage", "K1"), 74.5);
    EXPECT_EQ(ledger("Payment", "K1"), 25.5);
    EXPECT_EQ(setSettledAmount(row, 1, 50), TypedRefusal::None);
    EXPECT_EQ(receiptBalance(1), 0);
    EXPECT_EQ(ledger("Arrearage", "K1"), 50);
    // Down to 0 keeps the settlement at 0 until zero settlements are removed.
    EXPECT_EQ(setSettledAmount(row, 1, 0), TypedRefusal::None);
    EXPECT_EQ(ledger("Arrearage", "K1"), 100);
    EXPECT_EQ(settlementCount(1), 1);
    // removeZeroSettlements returns how many settlement rows it deleted.
    EXPECT_EQ(removeZeroSettlements(), 1);
    EXPECT_EQ(settlementCount(1), 0);
    expectLedgerAddsUp();
}

TEST_F(Settlement, AutoSettleRemovesTheZeroSettlementsATypedZeroLeft)
{
    const qint64 row = addLedgerRow("C1", "K1", 100);
    addLedgerRow("C2", "K2", 50);
    addReceipt("C1", 1, 40);
    addReceipt("C2", 2, 10);
    ASSERT_EQ(setSettledAmount(row, 1, 40), TypedRefusal::None);
    ASSERT_EQ(setSettledAmount(row, 1, 0), TypedRefusal::None);
    ASSERT_EQ(settlementCount(1), 1);   // kept at 0 for now
    // The next receipt saved, of another customer, settles and cleans up like a double-click.
    EXPECT_EQ(AutoSettle("C2", 2), 1);
    EXPECT_EQ(settlementCount(1), 0);
    EXPECT_EQ(settlementCount(2), 1);
    EXPECT_EQ(ledger("Arrearage", "K1"), 100);
    expectLedgerAddsUp();

    // A receipt with nothing left to give still walks an owed row, and so cleans up as well.
    ASSERT_EQ(setSettledAmount(row, 1, 5), TypedRefusal::None);
    ASSERT_EQ(setSettledAmount(row, 1, 0), TypedRefusal::None);
    // Receipt 2's 10 is spent, so nothing is settled and the call returns 0, yet the zero
    // settlement is still removed.
    EXPECT_EQ(AutoSettle("C2", 2), 0);
    EXPECT_EQ(settlementCount(1), 0);
    EXPECT_EQ(settlementCount(2), 1);
    expectLedgerAddsUp();
}

TEST_F(Settlement, ResidueSettlementsAreRemoved)
{
    addLedgerRow("C1", "K1", 10);
    db.exec("INSERT INTO sale_ReckonCollection (ConsigID, UniqueCollection, ReckonAmount) VALUES "
            "('K1', 1, 1e-14), ('K1', 2, -0.004), ('K1', 3, 0.005), ('K1', 4, NULL), ('K1', 5, 3)");
    // 1e-14, -0.004 and NULL count as zero and are deleted; 0.005 and 3 stay.
    EXPECT_EQ(removeZeroSettlements(), 3);
    EXPECT_EQ(db.scalar("SELECT group_concat(UniqueCollection) FROM sale_ReckonCollection").toString(), "3,5");
}

TEST_F(Settlement, AFailedSettlementLeavesEverythingAsItWas)
{
    const qint64 row = addLedgerRow("C1", "K1", 100);
    addLedgerRow("C1", "K2", 100);
    addReceipt("C1", 1, 150);
    addReceipt("C1", 2, 20);
    // Receipt 2 settles 20 first, so the give-back and typed paths below have an existing
    // settlement to act on.
    ASSERT_EQ(settleOrGiveBack(row, 2), ClickOutcome::Settled);
    const QString before = cs::test::ledgerImage();
    {
        // While this object lives, settlement writes throw DbError. Each operation must roll back
        // fully: the ledger image is unchanged and no transaction is left open.
        cs::test::FailingSettlements failing;
        EXPECT_THROW(AutoSettle("C1", 1), cs::db::DbError);
        EXPECT_THROW(settleOrGiveBack(row, 1), cs::db::DbError);
        EXPECT_THROW(setSettledAmount(row, 2, 10), cs::db::DbError);
    }
    EXPECT_EQ(cs::test::ledgerImage(), before);
    EXPECT_FALSE(cs::db::inTransaction());
}
