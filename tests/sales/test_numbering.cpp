/*
 * Tests the daily key numbers (the day's date, a dash and a three-digit suffix) and the running
 * line numbers against a test database. The fixture pins today to 2024-03-05 before each test and
 * sets the clock back after it, so a test that moves the clock does not affect the next one. The
 * case table runs each key column's generator on a table holding only that case's stored values.
 * Other tests check the query plan of the daily statement, that each column is counted on its own
 * with the date taken at call time, the used-up warning, and the running numbers of contract
 * lines, shipment lines and receipts.
 */
#include "common/Numbering.h"
#include "platform/db/Clock.h"
#include "support/TestSupport.h"

#include <optional>
#include <vector>

using namespace cs::sales;

namespace {

class Numbering : public ::testing::Test {
protected:
    // Every expected key in this file starts with 20240305 because of this date.
    void SetUp() override { cs::Clock::setToday(QDate(2024, 3, 5)); }
    void TearDown() override { cs::Clock::setToday(QDate()); }

    // Table and column are pasted into the SQL text and only the value is bound, so they must be
    // literal names from the test.
    void store(const char* table, const char* column, const QString& value)
    {
        cs::db::execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (:v)").arg(table, column),
                        {{"v", value}});
    }

    cs::test::TestDb db;
};

} // namespace

TEST_F(Numbering, DailyNumberFollowsTheHighestSuffixOfTheDay)
{
    struct Case {
        const char* what;
        std::vector<const char*> stored;
        const char* next;   // nullptr: the day is used up
    };
    // The next key is one above the highest suffix stored for today; for example, 001 and 005
    // stored give 006, and a stored 999 leaves no number at all.
    const Case cases[] = {
        {"first of the day", {}, "20240305-001"},
        {"other days do not count", {"20240304-007", "20230305-002"}, "20240305-001"},
        {"gaps are not filled", {"20240305-001", "20240305-005"}, "20240305-006"},
        {"to two digits", {"20240305-009"}, "20240305-010"},
        {"to three digits", {"20240305-099"}, "20240305-100"},
        {"date after typed text", {"20240305-002", "X20240305-050"}, "20240305-051"},
        {"date inside another number", {"A20240305B-017"}, "20240305-018"},
        {"date after a digit", {"120240305-070"}, "20240305-071"},
        {"date after a blank", {" 20240305-040"}, "20240305-041"},
        {"date in lower-case text", {"ht20240305x-033"}, "20240305-034"},
        {"the date alone", {"20240305"}, "20240305-306"},
        {"date and letters", {"20240305abc-020"}, "20240305-021"},
        {"signed tail -12 counts as -12", {"20240305-12"}, "20240305-001"},
        {"signed tail beside others", {"20240305-12", "20240305-003"}, "20240305-004"},
        {"plus sign", {"20240305+12"}, "20240305-013"},
        {"non-digit tails are passed over",
         {"20240305-abc", "20240305-003", "20240305-0x1", "20240305-1a", "20240305-"},
         "20240305-004"},
        {"a stored number is never proposed again",
         {"20240305-005", "20240305-006 "}, "20240305-007"},
        {"last number of the day", {"20240305-998"}, "20240305-999"},
        {"day used up", {"20240305-001", "20240305-999"}, nullptr},
        {"day used up by a typed number", {"ABC20240305-999"}, nullptr},
    };
    // Every key column, read through its own indexes.
    const struct {
        const char* table;
        const char* column;
        // Each key column has its own generator, called with no arguments, which reads today from
        // the pinned clock.
        std::optional<QString> (*next)();
    } keys[] = {{"sale_Contract", "ContractID", NextContractID},
                {"sale_Consignment", "ConsigID", NextConsigID},
                {"sale_Customer", "CustomerID", NextCustomerID}};
    for (const auto& k : keys) {
        for (const auto& c : cases) {
            // Emptying the table first stops rows from earlier cases raising the highest suffix of
            // a later one.
            cs::db::execute(QStringLiteral("DELETE FROM %1").arg(k.table));
            for (const char* v : c.stored)
                store(k.table, k.column, QString::fromUtf8(v));
            const std::optional<QString> next = k.next();
            if (c.next) {
                ASSERT_TRUE(next.has_value()) << k.table << ": " << c.what;
                EXPECT_EQ(*next, QString::fromLatin1(c.next)) << k.table << ": " << c.what;
            } else {
                // Printing the unexpected number in the failure message shows what was proposed
                // for a day that should be used up.
                EXPECT_FALSE(next.has_value()) << k.table << ": " << c.what << ": " << next.value_or("").toStdString();
            }
        }
    }
}

TEST_F(Numbering, TheDaysNumbersAreReadThroughIndexesNotTheWholeTable)
{
    for (const DailyKey key : {DailyKey::Contract, DailyKey::Consignment, DailyKey::Customer}) {
        // The parameters are the same ones the generator binds: a range from today to tomorrow and
        // a pattern that finds the date anywhere in a typed key.
        cs::db::Query q(QStringLiteral("EXPLAIN QUERY PLAN ") + dailyNumberStatement(key),
                        cs::db::Params{{"from", "20240305"}, {"to", "20240306"}, {"pattern", "%20240305%"}});
        q.exec();
        QStringList steps;
        while (q.next())
            steps << q.value(3).toString();
        ASSERT_FALSE(steps.isEmpty());
        // A SCAN or SEARCH step that names no index would read the whole table.
        for (const QString& step : steps)
            if (step.startsWith(QLatin1String("SCAN ")) || step.startsWith(QLatin1String("SEARCH ")))
                EXPECT_TRUE(step.contains(QLatin1String(" INDEX "))) << step.toStdString();
        EXPECT_TRUE(steps.join(' ').contains(QLatin1String("TypedDated"))) << steps.join(" | ").toStdString();
    }
}

TEST_F(Numbering, EachKeyColumnIsCountedOnItsOwnAndTheDateIsTakenWhenTheNumberIsMade)
{
    store("sale_Contract", "ContractID", "20240305-004");
    store("sale_Consignment", "ConsigID", "20240305-011");
    store("sale_Customer", "CustomerID", "20240305-020");
    EXPECT_EQ(NextContractID().value_or(""), "20240305-005");
    EXPECT_EQ(NextConsigID().value_or(""), "20240305-012");
    EXPECT_EQ(NextCustomerID().value_or(""), "20240305-021");

    // After the clock moves to the 6th, contracts restart at 001. Passing the 5th explicitly still
    // counts that day's rows: 011 stored gives 012.
    cs::Clock::setToday(QDate(2024, 3, 6));
    EXPECT_EQ(NextContractID().value_or(""), "20240306-001");
    EXPECT_EQ(nextDailyNumber(DailyKey::Consignment, QDate(2024, 3, 5)).value_or(""),
              "20240305-012");
}

TEST_F(Numbering, UsedUpDayIsToldPlainly)
{
    // The script records every message shown while it exists, so the count of one proves the
    // warning appears exactly once.
    cs::test::MessageScript messages;
    store("sale_Consignment", "ConsigID", "20240305-999");
    const auto next = NextConsigID();
    EXPECT_FALSE(next.has_value());
    // The generator itself shows nothing; the caller warns only when no number comes back.
    if (!next)
        warnDailyNumbersUsedUp();
    ASSERT_EQ(messages.records().size(), 1u);
    EXPECT_EQ(messages.records()[0].kind, cs::ui::MsgKind::Warning);
    EXPECT_EQ(messages.last(), QString::fromUtf8("今天的编号已用完（999个），请手工输入编号。"));
}

TEST_F(Numbering, RunningNumbersStartAtOneAndFollowTheLastStoredValue)
{
    // Each empty table gives 1.
    EXPECT_EQ(nextUniqueOrderID(), 1);
    EXPECT_EQ(nextUniqueConsigIDAfterLastInserted(), 1);
    EXPECT_EQ(nextUniqueConsigIDHighest(), 1);
    EXPECT_EQ(nextUniqueCollection(), 1);

    // Contract lines: the highest number, whatever the order of entry.
    db.exec("INSERT INTO sale_ContractList (UniqueOrderID) VALUES (3);"
            "INSERT INTO sale_ContractList (UniqueOrderID) VALUES (7);"
            "INSERT INTO sale_ContractList (UniqueOrderID) VALUES (5)");
    EXPECT_EQ(nextUniqueOrderID(), 8);
    db.exec("DELETE FROM sale_ContractList WHERE UniqueOrderID = 7");
    EXPECT_EQ(nextUniqueOrderID(), 6);

    // Shipment lines: the line entered last for order shipping, the highest for direct shipping.
    db.exec("INSERT INTO sale_ConsignmentList (UniqueConsigID) VALUES (9);"
            "INSERT INTO sale_ConsignmentList (UniqueConsigID) VALUES (4)");
    // Order shipping follows the line entered last, which is 4, giving 5; direct shipping follows
    // the highest, which is 9, giving 10. With 4 deleted both give 10, and with the table empty
    // both give 1.
    EXPECT_EQ(nextUniqueConsigIDAfterLastInserted(), 5);
    EXPECT_EQ(nextUniqueConsigIDHighest(), 10);
    db.exec("DELETE FROM sale_ConsignmentList WHERE UniqueConsigID = 4");
    EXPECT_EQ(nextUniqueConsigIDAfterLastInserted(), 10);
    db.exec("DELETE FROM sale_ConsignmentList WHERE UniqueConsigID = 9");
    EXPECT_EQ(nextUniqueConsigIDAfterLastInserted(), 1);
    EXPECT_EQ(nextUniqueConsigIDHighest(), 1);

    // Receipts: the receipt entered last; deleting it gives its number again.
    db.exec("INSERT INTO sale_Payment (UniqueCollection) VALUES (1);"
            "INSERT INTO sale_Payment (UniqueCollection) VALUES (2)");
    EXPECT_EQ(nextUniqueCollection(), 3);
    db.exec("DELETE FROM sale_Payment WHERE UniqueCollection = 2");
    // Deleting the last receipt makes 2 the last entered again, so its number is offered a second
    // time.
    EXPECT_EQ(nextUniqueCollection(), 2);
}
