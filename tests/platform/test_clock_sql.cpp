#include "support/TestSupport.h"
#include "platform/db/Clock.h"

using cs::test::TestDb;

TEST(SqlFunctions, DatePartsAndLocalDate)
{
    TestDb db;
    cs::Clock::setToday(QDate(2024, 3, 5));
    EXPECT_EQ(db.scalar("SELECT Date()").toString(), "2024-03-05");
    EXPECT_EQ(db.scalar("SELECT Year('2024-03-05')").toInt(), 2024);
    EXPECT_EQ(db.scalar("SELECT Month('2024-03-05')").toInt(), 3);
    EXPECT_EQ(db.scalar("SELECT Day('2024-03-05')").toInt(), 5);
    EXPECT_TRUE(db.scalar("SELECT Year(NULL)").isNull());
    EXPECT_EQ(db.scalar(R"(SELECT "Left"('Init0001', 4))").toString(), "Init");
    EXPECT_EQ(db.scalar("SELECT Format('2024-03-05', 'yyyy-mm')").toString(), "2024-03");
}

TEST(SqlFunctions, SundayFirstWeeks)
{
    TestDb db;
    // 2023-01-01 is a Sunday; 2022-01-01 a Saturday, so 2 January 2022 starts week 2.
    struct Case { const char* date; int week; } cases[] = {
        {"2023-01-01", 1}, {"2023-01-07", 1}, {"2023-01-08", 2},
        {"2022-01-01", 1}, {"2022-01-02", 2}, {"2022-12-31", 53},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db.scalar("SELECT DatePart('ww', :d)", {{"d", c.date}}).toInt(), c.week) << c.date;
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
    for (const auto& c : cases)
        EXPECT_EQ(db.scalar("SELECT :s LIKE :p ESCAPE '\\'",
                            {{"s", QString::fromUtf8(c.subject)}, {"p", cs::db::likeContains(QString::fromUtf8(c.typed))}})
                      .toBool(),
                  c.matches)
            << c.typed << " in " << c.subject;
}
