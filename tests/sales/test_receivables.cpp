#include "common/OpeningKey.h"
#include "masterdata/OpeningTransfer.h"
#include "platform/db/Clock.h"
#include "sales/Receivables.h"
#include "sales/Settlement.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QSqlRecord>
#include <cmath>

using namespace cs::sales;
using cs::masterdata::transferOpeningBalances;
using cs::test::TestDb;

namespace {


// ---- allocation

TEST(Allocation, PlacesTheArrearsOnTheNewestInstalmentsFirst)
{
    using A = std::vector<std::optional<double>>;
    const struct {
        const char* what;
        double owed;
        A amounts;
        std::vector<double> placed;
    } cases[] = {
        {"part paid: the latest carries in full", 800, {700, 300}, {700, 100}},
        {"nothing paid", 1000, {700, 300}, {700, 300}},
        {"paid", 0, {700, 300}, {0, 0}},
        {"half a cent is nothing", 0.004, {700, 300}, {0, 0}},
        {"overpaid goes whole on the first", -50, {700, 300}, {-50, 0}},
        {"terms below 100 %: the excess goes nowhere", 1000, {400, 300}, {400, 300}},
        {"terms above 100 %: the earliest gets nothing", 1000, {700, 600, 200}, {700, 300, 0}},
        {"no terms: the whole rest", 1000, {std::nullopt}, {1000}},
        {"no terms after a term", 1000, {300, std::nullopt, 200}, {300, 700, 0}},
        {"0.1 + 0.2 clears 0.3 exactly", 0.3, {0.2, 0.1}, {0.2, 0.1}},
        {"a residue below a cent opens no instalment", 0.30000000001, {0.3, 0.1}, {0.30000000001, 0}},
        {"a negative instalment is carried and raises the rest", 100, {-20, 200}, {-20, 120}},
        {"no instalments", 500, {}, {}},
    };
    for (const auto& c : cases) {
        const std::vector<double> got = allocateArrears(c.owed, c.amounts);
        ASSERT_EQ(got.size(), c.placed.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.placed[i], 1e-9) << c.what << " #" << i;
    }
}

// ---- band of one instalment

TEST(Ageing, EachBandEdge)
{
    const QDate today(2026, 6, 30);
    const struct {
        int daysPast;  // today - due date
        double notDue, due, d30, d60, d90, d120, up;
        int overDueDay;
    } cases[] = {
        {-1, 10, 0, 0, 0, 0, 0, 0, 0},   {0, 0, 10, 0, 0, 0, 0, 0, 0},     {1, 0, 10, 10, 0, 0, 0, 0, 1},
        {30, 0, 10, 10, 0, 0, 0, 0, 30}, {31, 0, 10, 0, 10, 0, 0, 0, 31},  {60, 0, 10, 0, 10, 0, 0, 0, 60},
        {61, 0, 10, 0, 0, 10, 0, 0, 61}, {90, 0, 10, 0, 0, 10, 0, 0, 90},  {91, 0, 10, 0, 0, 0, 10, 0, 91},
        {120, 0, 10, 0, 0, 0, 10, 0, 120}, {121, 0, 10, 0, 0, 0, 0, 10, 121},
    };
    for (const auto& c : cases) {
        const Ageing a = ageInstalment(10, today.addDays(-c.daysPast), today);
        EXPECT_EQ(a.notDue, c.notDue) << c.daysPast;
        EXPECT_EQ(a.due, c.due) << c.daysPast;
        EXPECT_EQ(a.d30, c.d30) << c.daysPast;
        EXPECT_EQ(a.d60, c.d60) << c.daysPast;
        EXPECT_EQ(a.d90, c.d90) << c.daysPast;
        EXPECT_EQ(a.d120, c.d120) << c.daysPast;
        EXPECT_EQ(a.up, c.up) << c.daysPast;
        EXPECT_EQ(a.overDueDay, c.overDueDay) << c.daysPast;
    }
    const Ageing none = ageInstalment(10, std::nullopt, today);
    EXPECT_EQ(none.notDue + none.due + none.d30 + none.up, 0);
}

// ---- the computation on a ledger

// Today is 2026-06-30. Contract C1 (2026-01-10): 30 % at 0 days, 70 % at 60 days. Contract C2
// (2026-03-01, newer): 100 % at 10 days. Contract C3 has no payment terms.
// Shipment A: 1000 of C1 on 2026-04-01 with 3 days in transit, 800 still owed.
// Shipment B: 200 of C1 and 100 of C2 on 2026-06-20, 2 days in transit, 250 owed.
// Shipment C: 500 of C3, 2026-01-01, all owed. Shipment D: 100 of C1, paid, owed 0.
// Shipment E: 100 of C1 on 2026-05-01, overpaid by 50. Shipment F: 1000 of C4 (2026-04-01, terms
// adding up to 130 %: 70 % at 0 days, 60 % at 30 days) on 2026-05-01, all owed.
// K1's opening balance: 120 owed, due 2026-02-01 (149 days past).
const char* kLedger =
    "INSERT INTO sale_Customer (CustomerID, Title, SalesID, ConsigID, ReceDate, InitArrearage) VALUES"
    " ('K1', '甲', 'S1', 'InitK1', '2026-02-01', 150), ('K2', '乙', 'S1', NULL, NULL, 0);"
    "INSERT INTO sale_Contract (ContractID, CustomerID, RecordDate) VALUES ('C1', 'K1', '2026-01-10'),"
    " ('C2', 'K1', '2026-03-01'), ('C3', 'K2', '2025-12-01'), ('C4', 'K1', '2026-04-01');"
    "INSERT INTO sale_ContractPay_1 (ContractID, PayScale, Payday) VALUES ('C1', 30, 0), ('C1', 70, 60), ('C2', 100, 10),"
    " ('C4', 70, 0), ('C4', 60, 30);"
    "INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, Days, SendAmount, Payment, Arrearage) VALUES"
    " ('S1', 'K1', 'InitK1', '2026-01-01', 0, 0, 30, 120),"
    " ('S1', 'K1', 'A', '2026-04-01', 3, 1000, 200, 800),"
    " ('S1', 'K1', 'B', '2026-06-20', 2, 300, 50, 250),"
    " ('S1', 'K2', 'C', '2026-01-01', 0, 500, 0, 500),"
    " ('S1', 'K1', 'D', '2026-06-01', 0, 100, 100, 0),"
    " ('S1', 'K1', 'E', '2026-05-01', 0, 100, 150, -50),"
    " ('S1', 'K1', 'F', '2026-05-01', 0, 1000, 0, 1000);"
    "INSERT INTO sale_ConsignmentList (ConsigID, ContractID, Num, Price) VALUES"
    " ('A', 'C1', 100, 10), ('B', 'C1', 20, 10), ('B', 'C2', 10, 10), ('C', 'C3', 50, 10), ('D', 'C1', 10, 10), ('E', 'C1', 10, 10),"
    " ('F', 'C4', 100, 10);";

struct Bands {
    double no, due, d30, d60, d90, d120, up;
};

class Receivables : public ::testing::Test {
protected:
    void SetUp() override
    {
        cs::Clock::setToday(QDate(2026, 6, 30));
        db.exec(QString::fromUtf8(kLedger));
    }
    void TearDown() override { cs::Clock::setToday({}); }

    Bands ledger(const char* consigId) const
    {
        cs::db::Query q(QStringLiteral("SELECT OverDueNo, OverDue, OverDue30, OverDue60, OverDue90, OverDue120, OverDueUp"
                                       " FROM sale_ReckonCenter WHERE ConsigID = :c"),
                        cs::db::Params{{QStringLiteral("c"), QString::fromLatin1(consigId)}});
        q.exec();
        EXPECT_TRUE(q.next());
        return {q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(),
                q.value(4).toDouble(), q.value(5).toDouble(), q.value(6).toDouble()};
    }
    // Instalments of a shipment in allocation order: due date, amount, arrears.
    QStringList instalments(const char* consigId) const
    {
        cs::db::Query q(QStringLiteral("SELECT ReceDate, ReceAmount, Arrearage, OverDueDay FROM sale_ReckonReceivable"
                                       " WHERE ConsigID = :c ORDER BY ContractDate DESC, ReceDate DESC"),
                        cs::db::Params{{QStringLiteral("c"), QString::fromLatin1(consigId)}});
        q.exec();
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                      q.value(3).toString());
        return out;
    }
    QString snapshotOfAllTables() const
    {
        QString out;
        for (const char* sql : {"SELECT * FROM sale_ReckonCenter ORDER BY UniqueID",
                                "SELECT * FROM sale_ReckonReceivable ORDER BY UniqueID",
                                "SELECT * FROM sale_ReckonOverDue", "SELECT * FROM sale_ReckonTemp",
                                "SELECT * FROM sale_ReckonBackup ORDER BY Cy, Cm, SalesID, CustomerID"}) {
            cs::db::Query q(QString::fromLatin1(sql));
            q.exec();
            const int n = q.raw().record().count();
            while (q.next()) {
                for (int i = 0; i < n; ++i)
                    out += q.value(i).toString() + '|';
                out += '\n';
            }
            out += "--\n";
        }
        return out;
    }

    TestDb db;
};

TEST_F(Receivables, SplitsPlacesAndAgesEveryShipment)
{
    computeReceivables(cs::Clock::today());
    // A: 300 due 04-04 (87 days), 700 due 06-03 (27 days); 800 owed: the 700 in full, 100 on the 300.
    EXPECT_EQ(instalments("A"), (QStringList{"2026-06-03 700 700 27", "2026-04-04 300 100 87"}));
    const Bands a = ledger("A");
    EXPECT_DOUBLE_EQ(a.due, 800);
    EXPECT_DOUBLE_EQ(a.d30, 700);
    EXPECT_DOUBLE_EQ(a.d90, 100);
    EXPECT_DOUBLE_EQ(a.no + a.d60 + a.d120 + a.up, 0);
    // B: the newer contract C2 first: 100 due 07-02 (not yet); then C1's 140 due 08-21, 60 due 06-22.
    EXPECT_EQ(instalments("B"), (QStringList{"2026-07-02 100 100 0", "2026-08-21 140 140 0", "2026-06-22 60 10 8"}));
    const Bands b = ledger("B");
    EXPECT_DOUBLE_EQ(b.no, 240);
    EXPECT_DOUBLE_EQ(b.due, 10);
    EXPECT_DOUBLE_EQ(b.d30, 10);
    // C: a contract without terms: one instalment with the whole arrears, no due date, no band.
    EXPECT_EQ(instalments("C"), (QStringList{"  500 0"}));
    const Bands c = ledger("C");
    EXPECT_DOUBLE_EQ(c.no + c.due + c.d30 + c.d60 + c.d90 + c.d120 + c.up, 0);
    // D: paid: its instalments carry nothing.
    EXPECT_EQ(instalments("D"), (QStringList{"2026-07-31 70 0 0", "2026-06-01 30 0 29"}));
    // The opening balance: one instalment due on the customer's date carrying the row's arrears.
    EXPECT_EQ(instalments("InitK1"), (QStringList{"2026-02-01 150 120 149"}));
    const Bands init = ledger("InitK1");
    EXPECT_DOUBLE_EQ(init.due, 120);
    EXPECT_DOUBLE_EQ(init.up, 120);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ReckonOverDue").toInt(), 0);
}

TEST_F(Receivables, AnOpeningRowWithoutItsCustomerRowHasNoInstalmentAmount)
{
    // K3's customer row is gone; K2's row no longer carries the opening key.
    db.exec("INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, Arrearage) VALUES"
            " ('S1', 'K3', 'InitK3', '2026-01-01', 70), ('S1', 'K2', 'InitK2', '2026-01-01', 20)");
    computeReceivables(cs::Clock::today());
    for (const char* consig : {"InitK3", "InitK2"}) {
        cs::db::Query q(QStringLiteral("SELECT ReceDate, ReceAmount, Arrearage, OverDue FROM sale_ReckonReceivable"
                                       " WHERE ConsigID = :c"),
                        cs::db::Params{{QStringLiteral("c"), QString::fromLatin1(consig)}});
        q.exec();
        ASSERT_TRUE(q.next()) << consig;
        EXPECT_TRUE(q.value(0).isNull()) << consig;
        EXPECT_TRUE(q.value(1).isNull()) << consig;   // no amount, not 0
        EXPECT_GT(q.value(2).toDouble(), 0) << consig;  // it still carries the row's arrears
        EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 0) << consig;
        EXPECT_FALSE(q.next()) << consig;
    }
    // A matched opening row keeps the customer's amount.
    EXPECT_EQ(instalments("InitK1"), (QStringList{"2026-02-01 150 120 149"}));
}

TEST_F(Receivables, EveryInstalmentAgreesWithThePureRules)
{
    computeReceivables(cs::Clock::today());
    // Allocation: each shipment's instalments in their order against what the ledger row owes.
    for (const char* consig : {"A", "B", "C", "D", "E", "F"}) {
        cs::db::Query q(QStringLiteral("SELECT i.ReceAmount, i.Arrearage, r.Arrearage FROM sale_ReckonReceivable AS i"
                                       " JOIN sale_ReckonCenter AS r ON r.ConsigID = i.ConsigID WHERE i.ConsigID = :c"
                                       " ORDER BY i.ContractDate DESC, i.ReceDate DESC"),
                        cs::db::Params{{QStringLiteral("c"), QString::fromLatin1(consig)}});
        q.exec();
        std::vector<std::optional<double>> amounts;
        std::vector<double> placed;
        double owed = 0;
        while (q.next()) {
            amounts.push_back(q.value(0).isNull() ? std::nullopt : std::optional(q.value(0).toDouble()));
            placed.push_back(q.value(1).toDouble());
            owed = q.value(2).toDouble();
        }
        const std::vector<double> want = allocateArrears(owed, amounts);
        ASSERT_EQ(placed.size(), want.size()) << consig;
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(placed[i], want[i], 1e-9) << consig << " #" << i;
    }
    // Terms above 100 %: 1000 owed on 600 (due 05-31) and 700 (due 05-01): the later one full.
    EXPECT_EQ(instalments("F"), (QStringList{"2026-05-31 600 600 30", "2026-05-01 700 400 60"}));
    // Overpaid: the whole overpayment on the first instalment.
    EXPECT_EQ(instalments("E"), (QStringList{"2026-06-30 70 -50 0", "2026-05-01 30 0 60"}));
    // Ageing: every instalment as the band rule says.
    cs::db::Query q(QStringLiteral("SELECT ReceDate, Arrearage, OverDueNo, OverDue, OverDue30, OverDue60, OverDue90,"
                                   " OverDue120, OverDueUp, OverDueDay FROM sale_ReckonReceivable"));
    q.exec();
    int n = 0;
    while (q.next()) {
        ++n;
        const QVariant d = q.value(0);
        const std::optional<QDate> due = d.isNull() ? std::nullopt : std::optional(QDate::fromString(d.toString(), Qt::ISODate));
        const Ageing a = ageInstalment(q.value(1).toDouble(), due, cs::Clock::today());
        const double want[] = {a.notDue, a.due, a.d30, a.d60, a.d90, a.d120, a.up};
        for (int i = 0; i < 7; ++i)
            EXPECT_NEAR(q.value(2 + i).toDouble(), want[i], 1e-9) << d.toString().toStdString() << " col " << i;
        EXPECT_EQ(q.value(9).toInt(), a.overDueDay);
    }
    EXPECT_EQ(n, 13);
}

// Days in transit or until payment beyond any a window takes (a file edited elsewhere, an older
// file) still give every instalment a due date, kept within the dates a date column holds, and
// its arrears a band.
TEST_F(Receivables, AbsurdDayCountsStillGiveEveryInstalmentADueDateAndABand)
{
    db.exec("INSERT INTO sale_Contract (ContractID, CustomerID, RecordDate) VALUES ('C5', 'K1', '2026-04-01'),"
            " ('C6', 'K1', '2026-04-01');"
            "INSERT INTO sale_ContractPay_1 (ContractID, PayScale, Payday) VALUES ('C5', 100, 32767), ('C6', 100, -32768);"
            "INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, Days, SendAmount, Arrearage) VALUES"
            " ('S1', 'K1', 'G', '2026-05-01', 999999999, 100, 100),"
            " ('S1', 'K1', 'H', '2026-05-01', 2147483647, 100, 100),"
            " ('S1', 'K1', 'J', '2026-05-01', -2147483648, 100, 100);"
            "INSERT INTO sale_ConsignmentList (ConsigID, ContractID, Num, Price) VALUES ('G', 'C1', 10, 10),"
            " ('H', 'C5', 10, 10), ('J', 'C6', 10, 10);");
    computeReceivables(cs::Clock::today());
    QStringList g = instalments("G");
    g.sort();
    EXPECT_EQ(g, (QStringList{"9999-12-31 30 30 0", "9999-12-31 70 70 0"}));
    EXPECT_EQ(instalments("H"), (QStringList{"9999-12-31 100 100 0"}));
    EXPECT_EQ(instalments("J"), (QStringList{"0001-01-01 100 100 739796"}));
    for (const char* consig : {"G", "H"}) {
        const Bands b = ledger(consig);
        EXPECT_DOUBLE_EQ(b.no, 100) << consig;
        EXPECT_DOUBLE_EQ(b.due + b.d30 + b.d60 + b.d90 + b.d120 + b.up, 0) << consig;
    }
    const Bands j = ledger("J");
    EXPECT_DOUBLE_EQ(j.due, 100);
    EXPECT_DOUBLE_EQ(j.up, 100);
    EXPECT_DOUBLE_EQ(j.no + j.d30 + j.d60 + j.d90 + j.d120, 0);
    // Only the instalment of a contract without payment terms has no due date.
    EXPECT_EQ(db.scalar("SELECT group_concat(ConsigID) FROM sale_ReckonReceivable WHERE ReceDate IS NULL").toString(), "C");
}

TEST_F(Receivables, RunningTwiceGivesTheSameLedger)
{
    computeReceivables(cs::Clock::today());
    const QString first = snapshotOfAllTables();
    computeReceivables(cs::Clock::today());
    // The instalments get new row numbers; everything else is the same.
    auto withoutIds = [](QString s) {
        return s.replace(QRegularExpression(QStringLiteral("(^|\\n)\\d+\\|")), QStringLiteral("\\1#|"));
    };
    EXPECT_EQ(withoutIds(snapshotOfAllTables()), withoutIds(first));
}

// The computation rewrites the instalments whole: the planner's statistics of the ledger are kept
// after it, so the receivables window reads them by their indexes on a file that had none.
TEST_F(Receivables, KeepsThePlannersStatisticsOfTheLedgerItWrote)
{
    const auto analysed = [] {
        if (!cs::db::exists(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = 'sqlite_stat1'")))
            return 0;
        return cs::db::scalar(QStringLiteral("SELECT count(*) FROM sqlite_stat1 WHERE tbl = 'sale_ReckonReceivable'"))
            .toInt();
    };
    ASSERT_EQ(analysed(), 0);
    computeReceivables(cs::Clock::today());
    EXPECT_GT(analysed(), 0);
}

TEST_F(Receivables, AFailureInTheMiddleLeavesEverythingAsItWas)
{
    computeReceivables(QDate(2026, 1, 31));
    const QString before = snapshotOfAllTables();
    // Refused: a shipment's instalment (after the work table was emptied and the opening
    // balances written), and the write-back to the ledger, the last statement.
    for (const char* trigger : {"BEFORE INSERT ON sale_ReckonReceivable WHEN NEW.ConsigID = 'B'",
                                "BEFORE UPDATE OF OverDue ON sale_ReckonCenter"}) {
        db.exec(QStringLiteral("CREATE TEMP TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(trigger));
        EXPECT_THROW(computeReceivables(cs::Clock::today()), cs::db::DbError) << trigger;
        EXPECT_FALSE(cs::db::inTransaction());
        EXPECT_EQ(snapshotOfAllTables(), before) << trigger;
        db.exec("DROP TRIGGER refuse");
    }
}

// ---- the transfer of the opening balances

// K1 has opening data and no opening row yet; K2's opening data were cleared but its row is
// still there; K3's opening row has had a receipt settled against it; K4 never had its opening
// data saved in the opening-balance window (no opening key).
const char* kOpening =
    "INSERT INTO sale_Customer (CustomerID, Title, SalesID, ConsigID, SendDate, SendNum, SendAmount, Payment, InitArrearage) VALUES"
    " ('K1', '甲', 'S1', 'InitK1', '2026-01-01', 5, 500, 100, 400.5),"
    " ('K2', '乙', 'S1', 'InitK2', '2026-01-01', 0, 0, 0, 0),"
    " ('K3', '丙', 'S2', 'InitK3', '2026-01-01', 9, 900, 0, 900),"
    " ('K4', '丁', 'S2', NULL, '2026-01-01', 1, 10, 0, 10);"
    "INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, Days, SendNum, SendAmount, Payment, Arrearage,"
    " RushAmount, OverDueNo, OverDue, OverDue30, OverDue60, OverDue90, OverDue120, OverDueUp) VALUES"
    " ('S1', 'K1', 'F1', '2026-02-01', 3, 2, 200, 50, 150, 7, 1, 149, 100, 20, 10, 10, 9),"
    " ('S1', 'K2', 'initk2', '2025-12-01', 0, 8, 800, 0, 800, 0, 0, 0, 0, 0, 0, 0, 0),"
    " ('S2', 'K3', 'InitK3', '2025-12-01', 0, 3, 300, 300, 0, 0, 0, 0, 0, 0, 0, 0, 0),"
    " ('S2', 'K3', 'F2', '2026-03-01', 0, 1, 100, 0, 100, 0, 100, 0, 0, 0, 0, 0, 0);"
    "INSERT INTO sale_ReckonCollection (ConsigID, UniqueCollection, Amount, ReckonAmount) VALUES ('InitK3', 1, 300, 300);";

// The ledger as a clerk reads it, customer by customer, each row with its number when asked.
QStringList ledgerRows(bool withIds = false)
{
    cs::db::Query q(QStringLiteral("SELECT ConsigID, SendDate, SendNum, SendAmount, Payment, Arrearage, RushAmount, OverDueNo,"
                                   " OverDue, OverDue30, OverDue60, OverDue90, OverDue120, OverDueUp, UniqueID"
                                   " FROM sale_ReckonCenter ORDER BY CustomerID, " CS_LEDGER_ORDER("")));
    q.exec();
    QStringList out;
    while (q.next()) {
        QStringList v;
        for (int i = 0; i < (withIds ? 15 : 14); ++i)
            v << q.value(i).toString();
        out << v.join(' ');
    }
    return out;
}

// The rows of a query, in its order, as text.
QStringList rowsOf(const QString& sql)
{
    cs::db::Query q(sql);
    q.exec();
    QStringList out;
    while (q.next()) {
        QStringList v;
        for (int i = 0; i < q.raw().record().count(); ++i)
            v << q.value(i).toString();
        out << v.join(' ');
    }
    return out;
}

TEST(Transfer, WritesTheOpeningRowsAndLeavesTheShipmentRowsAsTheyAre)
{
    TestDb db;
    db.exec(QString::fromUtf8(kOpening));
    const QStringList shipmentsBefore =
        rowsOf("SELECT * FROM sale_ReckonCenter WHERE ConsigID NOT LIKE 'Init%' ORDER BY UniqueID");
    transferOpeningBalances();
    EXPECT_EQ(ledgerRows(), (QStringList{
                                // K1's new opening row reads before its shipment, entered earlier.
                                "InitK1 2026-01-01 5 500 100 400.5 0 0 0 0 0 0 0 0",
                                "F1 2026-02-01 2 200 50 150 7 1 149 100 20 10 10 9",
                                // K2's row takes the cleared figures; K3's settled row stays.
                                "initk2 2026-01-01 0 0 0 0 0 0 0 0 0 0 0 0",
                                "InitK3 2025-12-01 3 300 300 0 0 0 0 0 0 0 0 0",
                                "F2 2026-03-01 1 100 0 100 0 100 0 0 0 0 0 0",
                            }));
    // The shipment rows keep every column, their numbers included.
    EXPECT_EQ(rowsOf("SELECT * FROM sale_ReckonCenter WHERE ConsigID NOT LIKE 'Init%' ORDER BY UniqueID"),
              shipmentsBefore);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ReckonTemp").toInt(), 0);
    // Again: nothing changes, not even a number.
    const QStringList once = ledgerRows(true);
    transferOpeningBalances();
    EXPECT_EQ(ledgerRows(true), once);
}

// An opening key edited outside the program into a number that is not an opening number (a
// shipment's of another customer, in any letter case, or one no row has): the transfer writes the
// customers' opening rows and nothing else, so every shipment row keeps its figures and the key
// gets no row.
TEST(Transfer, AKeyEditedIntoAShipmentsNumberLeavesThatShipmentAsItIs)
{
    for (const char* key : {"F1", "f2", "X9"}) {
        SCOPED_TRACE(key);
        TestDb db;
        db.exec(QString::fromUtf8(kOpening));
        db.exec(QStringLiteral("INSERT INTO sale_Customer (CustomerID, Title, SalesID, ConsigID, SendDate, SendNum, SendAmount,"
                               " Payment, InitArrearage) VALUES ('K5', '戊', 'S2', '%1', '2026-01-01', 1, 70, 20, 46.4)")
                    .arg(QLatin1String(key)));
        const QStringList shipmentsBefore =
            rowsOf("SELECT * FROM sale_ReckonCenter WHERE ConsigID NOT LIKE 'Init%' ORDER BY UniqueID");
        transferOpeningBalances();
        EXPECT_EQ(rowsOf("SELECT * FROM sale_ReckonCenter WHERE ConsigID NOT LIKE 'Init%' ORDER BY UniqueID"),
                  shipmentsBefore);
        EXPECT_EQ(ledgerRows(), (QStringList{
                                    "InitK1 2026-01-01 5 500 100 400.5 0 0 0 0 0 0 0 0",
                                    "F1 2026-02-01 2 200 50 150 7 1 149 100 20 10 10 9",
                                    "initk2 2026-01-01 0 0 0 0 0 0 0 0 0 0 0 0",
                                    "InitK3 2025-12-01 3 300 300 0 0 0 0 0 0 0 0 0",
                                    "F2 2026-03-01 1 100 0 100 0 100 0 0 0 0 0 0",
                                }));
    }
}

TEST(Transfer, AFailureOnTheWayLeavesTheLedgerAsItWas)
{
    TestDb db;
    db.exec(QString::fromUtf8(kOpening));
    const QStringList before = ledgerRows(true);
    // K1's opening row is in when the update of K2's is refused.
    db.exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON sale_ReckonCenter WHEN NEW.ConsigID = 'initk2'"
            " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(transferOpeningBalances(), cs::db::DbError);
    EXPECT_FALSE(cs::db::inTransaction());
    EXPECT_EQ(ledgerRows(true), before);
}

// What a clerk gets from the ledger after a transfer: the customer's page, the receivables with
// their instalments, and a receipt settled automatically.
QStringList whatTheClerkSees()
{
    QStringList seen = rowsOf(QStringLiteral(
        "SELECT SendDate, ConsigID, SendNum, SendAmount, Payment, Arrearage FROM sale_ReckonCenter"
        " WHERE CustomerID = 'K1' ORDER BY " CS_LEDGER_ORDER("")));
    cs::Clock::setToday(QDate(2026, 6, 30));
    computeReceivables(cs::Clock::today());
    seen << rowsOf(QStringLiteral(
        "SELECT CustomerID, ConsigID, ContractID, SendDate, ReceDate, ReceAmount, Arrearage FROM sale_ReckonReceivable"
        " ORDER BY UniqueID"));
    seen << rowsOf(QStringLiteral("SELECT ConsigID, OverDueNo, OverDue, OverDue30, OverDue60, OverDue90, OverDue120,"
                                  " OverDueUp FROM sale_ReckonCenter ORDER BY ConsigID"));
    cs::db::execute(QStringLiteral("INSERT INTO sale_Payment (UniqueCollection, SalesID, CustomerID, RecordDate, Amount)"
                                   " VALUES (2, 'S1', 'K1', '2026-03-01', 450.5), (3, 'S2', 'K3', '2026-03-01', 60)"));
    AutoSettle(QStringLiteral("K1"), 2);
    AutoSettle(QStringLiteral("K3"), 3);
    seen << rowsOf(QStringLiteral("SELECT ConsigID, UniqueCollection, ReckonAmount FROM sale_ReckonCollection"
                                  " ORDER BY rowid"));
    seen << rowsOf(QStringLiteral("SELECT ConsigID, Payment, Arrearage FROM sale_ReckonCenter ORDER BY ConsigID"));
    cs::Clock::setToday({});
    return seen;
}

TEST(Transfer, TheClerkSeesWhatTheFormerRenumberingGave)
{
    // The former transfer copied the shipment rows out and back in behind the opening rows, so
    // the opening rows had the lowest numbers; the ledger's order must read the same.
    QStringList seen[2];
    for (int renumbered = 0; renumbered < 2; ++renumbered) {
        TestDb db;
        db.exec(QString::fromUtf8(kOpening));
        transferOpeningBalances();
        if (renumbered) {
            db.exec("INSERT INTO sale_ReckonTemp (SalesID, CustomerID, ConsigID, SendDate, Days, SendNum, SendAmount,"
                    " Payment, Arrearage, RushAmount, OverDueNo, OverDue, OverDue30, OverDue60, OverDue90, OverDue120,"
                    " OverDueUp) SELECT SalesID, CustomerID, ConsigID, SendDate, Days, SendNum, SendAmount, Payment,"
                    " Arrearage, RushAmount, OverDueNo, OverDue, OverDue30, OverDue60, OverDue90, OverDue120, OverDueUp"
                    " FROM sale_ReckonCenter WHERE ConsigID NOT LIKE 'Init%' ORDER BY UniqueID;"
                    "DELETE FROM sale_ReckonCenter WHERE ConsigID NOT LIKE 'Init%';"
                    "INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, Days, SendNum, SendAmount,"
                    " Payment, Arrearage, RushAmount, OverDueNo, OverDue, OverDue30, OverDue60, OverDue90, OverDue120,"
                    " OverDueUp) SELECT SalesID, CustomerID, ConsigID, SendDate, Days, SendNum, SendAmount, Payment,"
                    " Arrearage, RushAmount, OverDueNo, OverDue, OverDue30, OverDue60, OverDue90, OverDue120, OverDueUp"
                    " FROM sale_ReckonTemp ORDER BY rowid;"
                    "DELETE FROM sale_ReckonTemp;");
            ASSERT_LT(db.scalar("SELECT max(UniqueID) FROM sale_ReckonCenter WHERE ConsigID LIKE 'Init%'").toInt(),
                      db.scalar("SELECT min(UniqueID) FROM sale_ReckonCenter WHERE ConsigID NOT LIKE 'Init%'").toInt());
        } else {
            ASSERT_GT(db.scalar("SELECT UniqueID FROM sale_ReckonCenter WHERE ConsigID = 'InitK1'").toInt(),
                      db.scalar("SELECT UniqueID FROM sale_ReckonCenter WHERE ConsigID = 'F1'").toInt());
        }
        seen[renumbered] = whatTheClerkSees();
    }
    EXPECT_EQ(seen[0], seen[1]);
    // K1's receipt pays its opening balance first, then the shipment entered before it.
    EXPECT_TRUE(seen[0].contains("InitK1 500.5 0"));
    EXPECT_TRUE(seen[0].contains("F1 100 100"));
}

TEST(Transfer, AReceiptSettlesTheOpeningBalanceBeforeTheShipmentsAfterwards)
{
    TestDb db;
    db.exec(QString::fromUtf8(kOpening));
    transferOpeningBalances();
    // K1 owes 400.50 carried over and 150 on shipment F1, which was entered first.
    db.exec("INSERT INTO sale_Payment (UniqueCollection, SalesID, CustomerID, RecordDate, Amount)"
            " VALUES (2, 'S1', 'K1', '2026-03-01', 450.5)");
    AutoSettle(QStringLiteral("K1"), 2);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Arrearage FROM sale_ReckonCenter WHERE ConsigID = 'InitK1'").toDouble(), 0);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Arrearage FROM sale_ReckonCenter WHERE ConsigID = 'F1'").toDouble(), 100);
}

} // namespace
