/*
 * These tests build each print form directly, with the fixture seeded and the clock fixed at
 * 2024-05-06, and check the texts placed on its pages. The forms covered are the contract print,
 * the contract list, the customer total by kind, the delivery plan, the production notice and the
 * company header block. allTexts collects the plain texts, and richTexts gathers the rich-text
 * items separately. The openers test previews each form through a driver that only counts pages,
 * then checks that every global form pointer is cleared.
 */
#include "common/AmountInCapitals.h"
#include "masterdata/Openers.h"
#include "masterdata/TNark_CustomerTotal.h"
#include "platform/db/Clock.h"
#include "platform/report/Preview.h"
#include "common/CompanyHeader.h"
#include "sales/Openers.h"
#include "sales/TNark_ContractPrint.h"
#include "sales/TNark_PlanView.h"
#include "support/TestSupport.h"

using namespace cs::sales;
using cs::masterdata::PrintCustomerTotal;
using cs::report::Document;
using cs::test::allTexts;
using cs::test::MessageScript;
using cs::test::TestDb;

namespace {

// Customer K1 belongs to salesman S1; contract C1 of K1 is stored under salesman S2. C1 has a
// product line and a free-text line (code "0", no level-1 product): 1,004.50 + 230 = 1,234.50.
const char* kFixture =
    "INSERT INTO sale_Company (Name, Addr, Tel, Fax) VALUES ('澄穗公司', '东街1号', '010-1', NULL);"
    "INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '张三'), ('S2', '李四');"
    "INSERT INTO sale_Customer (CustomerID, Title, SalesID, Tel, Addr) VALUES ('K1', '甲客户', 'S1', '020-9', '西路2号'),"
    " ('K2', '乙客户', 'S2', '', '');"
    "INSERT INTO sale_ProductOne (OneID, Name, Unit) VALUES ('101', '阀门', '个');"
    "INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, Title, RecordDate, Content, Consignment, ManuSendDate,"
    " ManuRemark) VALUES ('C1', 'S2', 'K1', '购销合同', '2024-03-05', '<p>第一条 质量要求</p>', '<p>分两批发货</p>',"
    " '2024-04-01', '<p>镀锌</p>'),"
    " ('C2', 'S2', 'K2', '空合同', '2024-03-06', '', NULL, NULL, NULL),"
    " ('C3', 'S1', 'K1', '第二份', '2024-03-07', '', NULL, NULL, NULL);"
    "INSERT INTO sale_ContractList (ContractID, UniqueOrderID, OneID, TwoID, ThreeID, Name, Model, Spec, Num, Price, HaveSend)"
    " VALUES ('C1', 1, '101', '0', '0', '阀门', 'DN50', '', 10, 100.45, 4),"
    " ('C1', 2, '0', '0', '0', '安装服务', '', '', 1, 230, 0),"
    " ('C3', 3, '101', '0', '0', '阀门', '', '', 2, 50, 0);";

class ContractPrints : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.exec(kFixture);
        // Today is fixed so that printed dates such as 打印日期 compare exactly. TearDown resets it
        // with a null date.
        cs::Clock::setToday(QDate(2024, 5, 6));
    }
    void TearDown() override { cs::Clock::setToday(QDate()); }

    // The HTML fields Content, Consignment and ManuRemark are printed as RichText items, which
    // this joins across all pages.
    static QString richTexts(const Document& doc)
    {
        QString out;
        for (const auto& p : doc.pages)
            for (const auto& item : p.items)
                if (item.kind == cs::report::Primitive::RichText)
                    out += item.text;
        return out;
    }

    TestDb db;
    MessageScript msgs;
};

} // namespace

TEST_F(ContractPrints, ContractPrintListsEveryLineAndStatesTheTotalTwice)
{
    TNark_ContractPrint f;
    f.SetParams("C1");
    f.BuildReport();
    ASSERT_EQ(f.document().pageCount(), 1);
    const QStringList t = allTexts(f.document());
    // The contract print names 张三, the salesman of customer K1, even though C1 is stored under S2.
    // The line sums are 10 × 100.45 = 1,004.50 and 1 × 230 = 230.00.
    for (const char* s : {"购销合同", "甲方：甲客户", "乙方：澄穗公司", "合同编号：C1", "签订时间：2024-03-05",
                          "销售员：张三", "产品名称", "单位", "阀门", "DN50", "个", "1,004.50", "安装服务", "230.00",
                          "合同总金额(大写:)", "(小写:)", "1,234.50", "甲方签字(盖章)：", "乙方签字(盖章)：",
                          "全称：甲客户", "地址：西路2号", "电话：020-9", "全称：澄穗公司", "地址：东街1号", "电话：010-1"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
    // The capitals state the same sum as the figures, the free-text line included.
    EXPECT_TRUE(t.contains(cs::AmountInCapitals(1234.5)));
    // This pins the capital form of 1,234.50, so the check above cannot pass with a wrong
    // conversion.
    EXPECT_EQ(cs::AmountInCapitals(1234.5), "壹千贰佰叁拾肆元伍角零分");
    EXPECT_TRUE(richTexts(f.document()).contains("第一条 质量要求"));
}

TEST_F(ContractPrints, ContractWithoutLinesPrintsZeroInCapitals)
{
    TNark_ContractPrint f;
    f.SetParams("C2");
    f.BuildReport();
    const QStringList t = allTexts(f.document());
    // C2 has no lines, so the total is zero in both capitals and figures.
    EXPECT_TRUE(t.contains("零"));
    EXPECT_TRUE(t.contains(".00"));
    EXPECT_TRUE(t.contains("空合同"));
    EXPECT_TRUE(t.contains("全称：乙客户"));

    // A contract whose customer row is gone still prints its own head.
    db.exec("INSERT INTO sale_Contract (ContractID, CustomerID, Title) VALUES ('C4', 'GONE', '孤立合同')");
    TNark_ContractPrint g;
    g.SetParams("C4");
    g.BuildReport();
    const QStringList u = allTexts(g.document());
    // C4's customer row does not exist. The head still prints, with 甲方 left empty.
    EXPECT_TRUE(u.contains("孤立合同"));
    EXPECT_TRUE(u.contains("合同编号：C4"));
    EXPECT_TRUE(u.contains("甲方："));
}

TEST_F(ContractPrints, ContractListCountsItsPagesBeforeThePreview)
{
    // The sixty lines of 1 × 2 push the list onto a second page, with quantity total 60.00 and
    // amount total 120.00.
    for (int i = 0; i < 60; ++i)
        cs::db::execute("INSERT INTO sale_ContractList (ContractID, UniqueOrderID, Name, Num, Price) VALUES ('C2', :n, :name, 1, 2)",
                        {{"n", 100 + i}, {"name", QStringLiteral("行%1").arg(i)}});
    TNark_ContractList f;
    f.SetParams("C2");
    f.BuildReport();
    const Document& doc = f.document();
    ASSERT_EQ(doc.pageCount(), 2);
    for (int p = 0; p < 2; ++p) {
        const QStringList t = doc.pages[size_t(p)].texts();
        // Each footer reads page number, "页 共", page count, "页". The texts around "页 共" therefore
        // hold the page number and the count, and the count is already 2 on page 1.
        const int at = int(t.indexOf("页 共"));
        ASSERT_GE(at, 1) << p;
        EXPECT_EQ(t[at - 1], QString::number(p + 1));
        EXPECT_EQ(t[at + 1], "2") << "page " << p + 1;
        EXPECT_EQ(t[at + 2], "页");
    }
    const QStringList first = doc.pages[0].texts();
    for (const char* s : {"空合同", "客户名称：乙客户", "销售专员：李四", "签订日期：2024-03-06", "合同编号：C2",
                          "打印日期：2024-05-06", "品名", "金额", "行0"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(s))) << s;
    const QStringList last = doc.pages[1].texts();
    EXPECT_TRUE(last.contains("行59"));
    EXPECT_TRUE(last.contains("报表总计："));
    EXPECT_TRUE(last.contains("60.00"));
    EXPECT_TRUE(last.contains("120.00"));
}

TEST_F(ContractPrints, ContractListNamesTheSalesmanStoredInTheContract)
{
    TNark_ContractList f;
    f.SetParams("C1");
    f.BuildReport();
    const QStringList t = allTexts(f.document());
    // Unlike the contract print, the list names 李四, the salesman stored on C1. 11.00 is the
    // quantity total of 10 + 1.
    EXPECT_TRUE(t.contains("销售专员：李四"));
    EXPECT_TRUE(t.contains("安装服务"));
    EXPECT_TRUE(t.contains("1,234.50"));
    EXPECT_TRUE(t.contains("11.00"));
}

TEST_F(ContractPrints, CustomerTotalByKind)
{
    struct Case {
        const char* key;
        const char* kind;
        const char* title;
        QStringList contracts;
        const char* orderAmount;
    };
    // "Customer" takes K1's contracts C1 and C3, with 1,234.50 + 2 × 50 = 1,334.50. "Sales" takes
    // the contracts stored under S2, C1 and C2. "All" takes every contract. The title is the
    // passed name followed by 合同汇总报表.
    const Case cases[] = {
        {"K1", "Customer", "甲客户", {"C1", "C3"}, "1,334.50"},
        {"S2", "Sales", "李四", {"C1", "C2"}, "1,234.50"},
        {"", "All", "公司", {"C1", "C2", "C3"}, "1,334.50"},
    };
    for (const Case& c : cases) {
        cs::masterdata::TNark_CustomerTotal f;
        f.SetParams(c.key, c.kind, c.title);
        f.BuildReport();
        ASSERT_EQ(f.document().pageCount(), 1) << c.kind;
        const QStringList t = allTexts(f.document());
        EXPECT_TRUE(t.contains(QString::fromUtf8(c.title) + "合同汇总报表")) << c.kind;
        for (const char* id : {"C1", "C2", "C3"})
            EXPECT_EQ(t.contains(id), c.contracts.contains(id)) << c.kind << " " << id;
        EXPECT_TRUE(t.contains("报表总计：")) << c.kind;
        EXPECT_TRUE(t.contains(c.orderAmount)) << c.kind;
        EXPECT_TRUE(t.contains("欠款总金额")) << c.kind;
        // The text after "页 共" is the page count, 1 in each case.
        EXPECT_EQ(t.mid(t.indexOf("页 共") + 1, 1), QStringList{"1"}) << c.kind;
    }
}

TEST_F(ContractPrints, PlanViewAndProductionNotice)
{
    db.exec("INSERT INTO sale_PlanList (ContractID, UniqueOrderID, Name, Model, PlanSendNum, PlanSendDate, Remark) VALUES"
            " ('C1', 1, '阀门', 'DN50', 6, '2024-04-10', '先发'), ('C1', 1, '阀门', 'DN50', 9, '2024-04-20', NULL);"
            "INSERT INTO sale_Manufacture (ContractID, MakeDate, Name, Num, Remark) VALUES ('C1', '2024-03-20', '阀门', 10, '加急');");
    {
        TNark_PlanView f;
        f.SetParams("C1");
        f.BuildReport();
        const QStringList t = allTexts(f.document());
        // The two plan rows give 6 + 9 = 15.00. Consignment prints as rich text, and no "第"
        // appears on the page.
        for (const char* s : {"合同发货计划单", "打印时间：2024-05-06", "合同编号：C1", "签订时间：2024-03-05", "销售员：张三",
                              "客户名称：甲客户", "本次发货计划说明备注：", "发货时间", "2024-04-10", "2024-04-20", "先发",
                              "6.00", "9.00", "15.00"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
        EXPECT_FALSE(t.contains("第"));
        EXPECT_TRUE(richTexts(f.document()).contains("分两批发货"));
    }
    {
        TNark_Manufacture f;
        f.SetParams("C1");
        f.BuildReport();
        const QStringList t = allTexts(f.document());
        // The production notice prints ManuSendDate as 发货时间 and ManuRemark as rich text.
        for (const char* s : {"生产通知单", "发货时间：2024-04-01", "本次生产安排说明备注：", "生产时间", "2024-03-20", "加急",
                              "10.00", "客户名称：甲客户"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
        EXPECT_TRUE(richTexts(f.document()).contains("镀锌"));
    }
    {
        // A contract without plan rows: its head, an empty list and a zero total.
        TNark_PlanView f;
        f.SetParams("C2");
        f.BuildReport();
        const QStringList t = allTexts(f.document());
        EXPECT_TRUE(t.contains("合同编号：C2"));
        // With no plan rows, the total prints as .00.
        EXPECT_TRUE(t.contains(".00"));
    }
}

TEST_F(ContractPrints, OpenersPreviewAndCloseTheirForms)
{
    QStringList shown;
    // The driver records each preview's page count, so every opener runs through to the end
    // without a user.
    cs::report::PreviewDialog::setWaitingDriver([&](cs::report::PreviewDialog* d) {
        shown << QString::number(d->document().pageCount());
    });
    PrintContract(nullptr, "C1");
    PrintContractList(nullptr, "C1");
    PrintCustomerTotal(nullptr, "K1", "Customer", "甲客户");
    PrintPlanView(nullptr, "C1");
    PrintManufacture(nullptr, "C1");
    cs::test::settle();
    cs::report::PreviewDialog::setWaitingDriver({});
    EXPECT_EQ(shown, (QStringList{"1", "1", "1", "1", "1"}));
    // After the events settle, every opener has released its global form.
    EXPECT_FALSE(Nark_ContractPrint);
    EXPECT_FALSE(Nark_ContractList);
    EXPECT_FALSE(cs::masterdata::Nark_CustomerTotal);
    EXPECT_FALSE(Nark_PlanView);
    EXPECT_FALSE(Nark_Manufacture);
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
}

TEST_F(ContractPrints, CompanyHeaderFillsTheBlockAndThePaper)
{
    auto build = [](cs::report::Report& rep) {
        // The form starts on custom paper of 8.27 × 5.69 inches with four labels holding only
        // their prefixes.
        rep.setCustomPaper({cs::report::inches(8.27), cs::report::inches(5.69)});
        for (const char* name : {"Lb_Company", "Lb_Addr", "Lb_Tel", "Lb_Fax"})
            rep.title().label(QString(), {0, 0, 50, 5}).name(name);
        rep.setText("Lb_Company", "单位：");
        rep.setText("Lb_Addr", "地址：");
        rep.setText("Lb_Tel", "电话：");
        rep.setText("Lb_Fax", "传真：");
    };
    auto caption = [](cs::report::Report& rep, const char* name) { return rep.find(name)->caption(); };
    {
        // Paper size of the record left at 0: the form's own size stays.
        cs::report::Report rep;
        build(rep);
        ShowCompanyHeader(rep, CompanyHeaderForm::Full);
        EXPECT_EQ(caption(rep, "Lb_Company"), "单位：澄穗公司");
        EXPECT_EQ(caption(rep, "Lb_Addr"), "地址：东街1号");
        EXPECT_EQ(caption(rep, "Lb_Tel"), "电话：010-1");
        // Fax is NULL, so the label keeps just its prefix. A page width of 0 in the record leaves
        // the form's paper as it is.
        EXPECT_EQ(caption(rep, "Lb_Fax"), "传真：");
        EXPECT_NEAR(rep.pageSize().width(), cs::report::inches(8.27), 0.01);
    }
    db.exec("UPDATE sale_Company SET Post = '100001', PageWidth = 8, PageHeight = 5");
    {
        cs::report::Report rep;
        build(rep);
        ShowCompanyHeader(rep, CompanyHeaderForm::Full);
        // Once Post is set, it is appended to the address, and PageWidth and PageHeight replace
        // the paper size.
        EXPECT_EQ(caption(rep, "Lb_Addr"), "地址：东街1号 邮编：100001");
        EXPECT_NEAR(rep.pageSize().width(), cs::report::inches(8), 0.01);
        EXPECT_NEAR(rep.pageSize().height(), cs::report::inches(5), 0.01);
    }
    {
        cs::report::Report rep;
        build(rep);
        // BareName writes the company name without its prefix. It leaves the paper alone even
        // though the record now sets 8 × 5.
        ShowCompanyHeader(rep, CompanyHeaderForm::BareName);
        EXPECT_EQ(caption(rep, "Lb_Company"), "澄穗公司");
        EXPECT_NEAR(rep.pageSize().width(), cs::report::inches(8.27), 0.01);
    }
}
