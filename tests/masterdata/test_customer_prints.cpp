/*
 * Tests three customer printouts against a small fixture: a payment reminder, address labels and a
 * paged customer list. SetUp loads the fixture and pins today's date, so printed dates are fixed,
 * and TearDown passes a null date once each test ends. Each test fills in a report object, calls
 * BuildReport and reads the texts of its document, either as a whole or page by page, checking
 * which texts appear, in what order and, for labels, where they sit.
 */
#include "support/TestSupport.h"
#include "common/AmountInCapitals.h"
#include "masterdata/Openers.h"
#include "masterdata/TNark_CustomerLabel.h"
#include "masterdata/TNark_CustomerList.h"
#include "masterdata/TNark_CustomerNotice.h"
#include "platform/db/Clock.h"

using namespace cs::masterdata;
using cs::report::Document;
using cs::report::Primitive;
using cs::test::allTexts;
using cs::test::MessageScript;
using cs::test::TestDb;

namespace {

// K2's postcode has only two figures and K3 has no ledger rows at all. K4's salesman S9 has no row
// in sale_Sales, which the list test relies on.
const char* kFixture =
    "INSERT INTO sale_Company (Name, Addr, Tel, Fax, Post) VALUES ('澄穗公司', '东街1号', '010-1', NULL, '100000');"
    "INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '张三'), ('S2', '李四');"
    "INSERT INTO sale_Customer (CustomerID, SalesID, AreaID, GroupID, Title, Post, Addr, Person, Rel, Tel) VALUES"
    " ('K1', 'S2', 'A1', 'G1', '甲公司', '200001', '南路3号', '赵总', '钱经理', '020-1'),"
    " ('K2', 'S1', 'A2', 'G1', '乙公司', '31', '北路4号', '周总', '吴经理', NULL),"
    " ('K3', 'S1', 'A1', 'G2', '丙公司', NULL, NULL, NULL, NULL, NULL),"
    " ('K4', 'S9', 'A1', 'G2', '丁公司', NULL, NULL, NULL, NULL, NULL);"
    // K1 owes 120.50 on one row, is owed 20 on another and has a settled row: 100.50 in all.
    "INSERT INTO sale_ReckonCenter (CustomerID, ConsigID, SendDate, SendNum, SendAmount, Payment, Arrearage) VALUES"
    " ('K1', 'InitK1', '2024-01-01', 0, 120.5, 0, 120.5), ('K1', 'X1', '2024-02-01', 2, 100, 120, -20),"
    " ('K1', 'X2', '2024-02-03', 1, 80, 80, 0);";

class CustomerPrints : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.exec(kFixture);
        // With the day pinned, the reminder's date line starts with 2024-05-06 and the list header
        // shows the same day.
        cs::Clock::setToday(QDate(2024, 5, 6));
    }
    void TearDown() override { cs::Clock::setToday(QDate()); }
    TestDb db;
    MessageScript msgs;
};

} // namespace

TEST_F(CustomerPrints, ReminderStatesTheWholeDebtAndListsOnlyWhatIsOwed)
{
    TNark_CustomerNotice f;
    f.SetCustomerID("K1");
    f.BuildReport();
    const QStringList t = allTexts(f.document());
    EXPECT_TRUE(t.contains("客户催款通知函"));
    EXPECT_TRUE(t.contains("甲公司"));
    // The sentence states the whole balance, 120.5 - 20 + 0 = 100.5, in capitals and in figures
    // with two decimals, even though only one row appears in the list below it.
    EXPECT_TRUE(t.contains("贵单位共计欠我单位货款：" + cs::AmountInCapitals(100.5) + " (100.50)"));
    // Pinning the exact capitals form means a change in AmountInCapitals shows up here, not only
    // as a mismatch in the sentence above.
    EXPECT_EQ(cs::AmountInCapitals(100.5), "壹佰零拾零元伍角零分");
    // The overpaid and the settled rows are left out of the list.
    EXPECT_TRUE(t.contains("120.50"));
    // The rows with Arrearage -20 and 0 would show their send dates, so those dates must be
    // absent. The positive row's 120.50 stays.
    EXPECT_FALSE(t.contains("2024-02-01"));
    EXPECT_FALSE(t.contains("2024-02-03"));
    for (const char* s : {"发货时间", "欠款金额", "单位：澄穗公司", "地址：东街1号 邮编：100000", "电话：010-1", "传真："})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
    // Only the prefix is checked; whatever follows the date after the space is not fixed here.
    EXPECT_TRUE(std::any_of(t.begin(), t.end(), [](const QString& s) { return s.startsWith("日期：2024-05-06 "); }));

    // Without receivable rows: nothing listed, zero in capitals and ".00" in figures.
    TNark_CustomerNotice empty;
    empty.SetCustomerID("K3");
    empty.BuildReport();
    const QStringList e = allTexts(empty.document());
    // A sum over no rows prints with no leading zero, and the capitals give zero of each unit.
    EXPECT_TRUE(e.contains("贵单位共计欠我单位货款：零元零角零分 (.00)"));
    EXPECT_TRUE(e.contains("丙公司"));
    // ".00" occurs only inside the sentence, never as a cell of its own, so no row is listed for
    // K3.
    EXPECT_FALSE(e.contains(".00"));
}

TEST_F(CustomerPrints, LabelsShowExactlyTheChosenRecipient)
{
    // Each case picks one recipient kind and the name the label must show. The typed name is
    // passed to SetParams in every case, so TypedName has something to show.
    const struct {
        int recipient;
        const char* shown;
    } cases[] = {{TNark_CustomerLabel::LegalPerson, "赵总"}, {TNark_CustomerLabel::Contact, "钱经理"},
                 {TNark_CustomerLabel::TypedName, "孙先生"}};
    for (const auto& c : cases) {
        TNark_CustomerLabel f;
        // SelectedCustomer limits the run to K1, so exactly one label page is built.
        f.SetParams("S2", "Sales", "K1", c.recipient, TNark_CustomerLabel::SelectedCustomer, "孙先生", "内有发票");
        f.BuildReport();
        ASSERT_EQ(f.document().pageCount(), 1);
        const cs::report::Page& page = f.document().pages[0];
        const QStringList t = page.texts();
        for (const char* name : {"赵总", "钱经理", "孙先生"})
            EXPECT_EQ(t.contains(QString::fromUtf8(name)), std::string(name) == c.shown) << c.recipient << name;
        // "（收）" follows the chosen name directly: the others take no room before it.
        const Primitive* recv = page.findText(QString::fromUtf8(c.shown));
        const Primitive* mark = page.findText("（收）");
        ASSERT_TRUE(recv && mark);
        EXPECT_DOUBLE_EQ(recv->rect.right(), mark->rect.left());
        // Right alignment makes the name end where the mark begins, whatever the name's length.
        EXPECT_TRUE(recv->align & Qt::AlignRight);
        // The postcode one figure a box, the bare company name, the note.
        const int at = t.indexOf("2");
        ASSERT_GE(at, 0);
        EXPECT_EQ(t.mid(at, 6), (QStringList{"2", "0", "0", "0", "0", "1"}));
        for (const char* s : {"邮：", "南路3号", "甲公司", "澄穗公司", "地址：东街1号 邮编：100000", "传真：", "内有发票"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
        // A label carries the company's bare name and address line, but not the "单位：" line the
        // reminder prints.
        EXPECT_FALSE(t.contains("单位：澄穗公司"));
    }
}

TEST_F(CustomerPrints, LabelRangeFollowsTheKindAndKey)
{
    // CustomersOfKey filters on the column the kind names, AllCustomers ignores the key, and
    // SelectedCustomer prints only K2 whatever the kind and key.
    const struct {
        const char* key;
        const char* kind;
        int range;
        QStringList titles;
    } cases[] = {
        {"S1", "Sales", TNark_CustomerLabel::CustomersOfKey, {"乙公司", "丙公司"}},
        {"A1", "Area", TNark_CustomerLabel::CustomersOfKey, {"甲公司", "丙公司", "丁公司"}},
        {"G1", "Group", TNark_CustomerLabel::CustomersOfKey, {"甲公司", "乙公司"}},
        {"G1", "Group", TNark_CustomerLabel::AllCustomers, {"甲公司", "乙公司", "丙公司", "丁公司"}},
        {"G1", "Group", TNark_CustomerLabel::SelectedCustomer, {"乙公司"}},
    };
    for (const auto& c : cases) {
        TNark_CustomerLabel f;
        f.SetParams(c.key, c.kind, "K2", TNark_CustomerLabel::Contact, c.range, QString(), QString());
        f.BuildReport();
        const QStringList t = allTexts(f.document());
        QStringList titles;
        // Titles are gathered by their suffix, leaving out the sender's own name, so the labels'
        // order is checked as well as their set.
        for (const QString& s : t)
            if (s.endsWith("公司") && s != "澄穗公司")
                titles << s;
        EXPECT_EQ(titles, c.titles) << c.kind << c.range;
        // One "（收）" mark per label, so one label per listed customer.
        EXPECT_EQ(t.count("（收）"), c.titles.size());
    }
}

TEST_F(CustomerPrints, CustomerListNumbersPrintedRowsAcrossPages)
{
    // Enough customers for several pages; K4's salesman has no row, so it is left out.
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 90) "
            "INSERT INTO sale_Customer (CustomerID, SalesID, Title) SELECT 'M' || i, 'S2', '客户' || i FROM n");
    // S2 has K1 plus M1 to M90, which makes 91 rows, and S1 has K2 and K3, so 93 rows are
    // numbered.
    TNark_CustomerList f;
    f.BuildReport();
    const Document& doc = f.document();
    ASSERT_GE(doc.pageCount(), 2);
    const QStringList first = doc.pages[0].texts();
    for (const char* s : {"客户清单", "打印日期：2024-05-06", "编号", "销售员", "客户编码 ", "客户名称", "联系人"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(s))) << s;
    // The numbers of the first column, page after page, run 1 to the rows printed: 张三's two
    // customers first, then 李四's 91; the page-count pass did not move them.
    QStringList numbers;
    for (const auto& page : doc.pages)
        for (const Primitive& p : page.items)
            if (p.kind == Primitive::Text && qAbs(p.rect.left() - 11) < 0.01 && p.text != "编号")
                numbers << p.text;
    QStringList expected;
    for (int i = 1; i <= 93; ++i)
        expected << QString::number(i);
    EXPECT_EQ(numbers, expected);
    const int one = first.indexOf("1");
    ASSERT_GE(one, 0);
    // The text after number 1 is the salesman's name, so S1's group is printed first.
    EXPECT_EQ(first[one + 1], "张三");
    EXPECT_FALSE(allTexts(doc).contains("丁公司"));
    // The text after "页 共" is the total page count, and it must equal the document's final page
    // count even on page one.
    EXPECT_EQ(first.mid(first.indexOf("页 共") + 1, 1), QStringList{QString::number(doc.pageCount())});
}
