/*
 * Checks the SQL functions that the test database provides against the program's own code. Each
 * test opens a fresh TestDb and reads single values through scalar(), sometimes with named
 * bindings. Date, week and rounding results must match fixed expectations exactly. Rounding must
 * also match cs::fmt, so that totals made in a statement and totals made in code agree.
 */
#include "support/TestSupport.h"
#include "platform/db/Clock.h"
#include "platform/format/NumberFormat.h"

using cs::test::TestDb;

TEST(SqlFunctions, DatePartsAndLocalDate)
{
    TestDb db;
    // Fixing the clock's day makes Date() return a known value instead of the real date.
    cs::Clock::setToday(QDate(2024, 3, 5));
    EXPECT_EQ(db.scalar("SELECT Date()").toString(), "2024-03-05");
    EXPECT_EQ(db.scalar("SELECT Year('2024-03-05')").toInt(), 2024);
    EXPECT_EQ(db.scalar("SELECT Month('2024-03-05')").toInt(), 3);
    EXPECT_EQ(db.scalar("SELECT Day('2024-03-05')").toInt(), 5);
    EXPECT_TRUE(db.scalar("SELECT Year(NULL)").isNull());
    // Left is quoted so it is read as a function name, since LEFT is also a keyword.
    EXPECT_EQ(db.scalar(R"(SELECT "Left"('Init0001', 4))").toString(), "Init");
    EXPECT_EQ(db.scalar("SELECT Format('2024-03-05', 'yyyy-mm')").toString(), "2024-03");
}

TEST(SqlFunctions, SundayFirstWeeks)
{
    // Weeks start on Sunday and week 1 is the one holding 1 January. From 2 January 2022 (week 2),
    // 31 December falls 51 weeks later, giving week 53.
    TestDb db;
    // 2023-01-01 is a Sunday; 2022-01-01 a Saturday, so 2 January 2022 starts week 2.
    struct Case { const char* date; int week; } cases[] = {
        {"2023-01-01", 1}, {"2023-01-07", 1}, {"2023-01-08", 2},
        {"2022-01-01", 1}, {"2022-01-02", 2}, {"2022-12-31", 53},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db.scalar("SELECT DatePart('ww', :d)", {{"d", c.date}}).toInt(), c.week) << c.date;
}

TEST(SqlFunctions, RoundHalfUpAgreesWithTheProgramsRounding)
{
    TestDb db;
    // Values stored a hair below their decimal half (2.675 is 2.67499999…) and negative halves.
    const struct { double value; int digits; double rounded; } cases[] = {
        {0.005, 2, 0.01}, {1.005, 2, 1.01}, {2.675, 2, 2.68}, {-2.675, 2, -2.68}, {-0.125, 2, -0.13},
        {1.004999, 2, 1.0}, {0.5, 0, 1.0}, {-0.5, 0, -1.0}, {1234567.125, 2, 1234567.13}, {8.345, 2, 8.35},
    };
    for (const auto& c : cases) {
        const QVariant sql = db.scalar("SELECT RoundHalfUp(:v, :d)", {{"v", c.value}, {"d", c.digits}});
        // Exact equality with no tolerance: SQL and code must produce the very same double.
        EXPECT_EQ(sql.toDouble(), cs::fmt::roundHalfUp(c.value, c.digits)) << c.value;
        EXPECT_EQ(sql.toDouble(), c.rounded) << c.value;
    }
    EXPECT_EQ(db.scalar("SELECT RoundHalfUp(2.5)").toDouble(), 3.0);
    EXPECT_TRUE(db.scalar("SELECT RoundHalfUp(NULL, 2)").isNull());
    EXPECT_TRUE(db.scalar("SELECT RoundHalfUp('abc', 2)").isNull());

    // A total of rounded amounts in a statement is the total the program makes of the same rows.
    db.exec("CREATE TEMP TABLE t (v DOUBLE)");
    const double amounts[] = {0.005, 1.005, 2.675, -0.125, 0.015, 10.045, 3.3349999};
    double inCode = 0;
    for (double a : amounts) {
        db.scalar("INSERT INTO t VALUES (:v)", {{"v", a}});
        // 0.01+1.01+2.68−0.13+0.02+10.05+3.33 = 16.97, which is the 1697 below.
        inCode += cs::fmt::round2(a);
    }
    const double inSql = db.scalar("SELECT sum(RoundHalfUp(v, 2)) FROM t").toDouble();
    // Comparing cents absorbs any drift from summing doubles in a different order.
    EXPECT_EQ(cs::fmt::toCents(inSql), cs::fmt::toCents(inCode));
    EXPECT_EQ(cs::fmt::toCents(inSql), 1697);
}

TEST(SqlFunctions, TypedSearchTextIsLiteralInLike)
{
    TestDb db;
    const struct {
        const char* typed;
        const char* subject;
        bool matches;
    } cases[] = {
        {"%", "100%合格", true},   {"%", "全部", false},      {"_", "A_B", true},   {"_", "AB", false},
        {"\\", "C:\\temp", true},  {"\\", "C:temp", false},   {"a%b", "xa%by", true}, {"a%b", "axxb", false},
        {"abc", "xABCx", true},    {"", "任何", true},
    };
    // likeContains makes %, _ and the backslash literal under ESCAPE '\'. Empty typed text matches
    // any subject.
    for (const auto& c : cases)
        EXPECT_EQ(db.scalar("SELECT :s LIKE :p ESCAPE '\\'",
                            {{"s", QString::fromUtf8(c.subject)}, {"p", cs::db::likeContains(QString::fromUtf8(c.typed))}})
                      .toBool(),
                  c.matches)
            << c.typed << " in " << c.subject;
}
