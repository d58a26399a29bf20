/*
 * Checks the help window and the price-format helpers against a test database. Each HelpTest makes
 * a fresh global THelpList in SetUp and deletes it in TearDown, then lets pending events settle so
 * no state passes from one test to the next. The help tests load texts by code, check which codes
 * show modally and which without waiting, and check that help opened from a modal form is tied to
 * that form. The price-format test maps a company's digit setting to a display pattern and applies
 * it to an opened dataset.
 */
#include "support/TestSupport.h"
#include "common/HelpList.h"
#include "common/PriceFormat.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Form.h"

#include <QTextEdit>
#include <QWindow>

using cs::test::find;
using cs::test::MessageScript;
using cs::test::ModalScript;
using cs::test::TestDb;

namespace {
class HelpTest : public ::testing::Test {
protected:
    // ShowHelp and the checks below act on the global HelpList, so each test gets its own new
    // window here.
    void SetUp() override { HelpList = new THelpList; }
    void TearDown() override
    {
        // Deleting through data() frees the window itself, and settle then processes what is still
        // pending before the next test starts.
        delete HelpList.data();
        cs::test::settle();
    }
    // Each test gets its own database, whose help table already holds the codes used below, such
    // as Contract001.
    TestDb db;
};
} // namespace

TEST_F(HelpTest, LoadingACodeReplacesTheWholeText)
{
    EXPECT_EQ(HelpList->windowTitle(), "帮助信息");
    EXPECT_TRUE(HelpList->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(HelpList->LoadHelpText("Contract001"));
    EXPECT_TRUE(HelpList->text().startsWith("合同管理中心\n1. "));
    EXPECT_TRUE(HelpList->LoadHelpText("contract002"));  // codes compare without regard to case
    EXPECT_TRUE(HelpList->text().startsWith("合同订单处理"));
    // A second load replaces the first text rather than adding to it.
    EXPECT_FALSE(HelpList->text().contains("合同管理中心"));
    EXPECT_FALSE(HelpList->isVisible());  // loading does not show
}

TEST_F(HelpTest, ACodeWithoutTextSaysSoAndShowsNothing)
{
    // A row whose text is NULL must act like a code that has no row at all.
    db.exec("INSERT INTO sale_help (HelpCode, Text) VALUES ('Blank001', NULL)");
    // Loading a real text first shows that a failed load clears it to empty instead of leaving the
    // old text in place.
    HelpList->LoadHelpText("Contract001");
    for (const char* code : {"Nothing001", "Blank001"}) {
        MessageScript msgs;
        ModalScript modal;  // a modal show would fail the test
        EXPECT_FALSE(HelpList->LoadHelpText(code));
        EXPECT_EQ(HelpList->text(), "");
        ShowHelp(code);
        EXPECT_FALSE(HelpList->isVisible());
        // Each code gives two messages, one from the failed load and one from ShowHelp; the first
        // is a warning and the last names the code.
        ASSERT_EQ(msgs.records().size(), 2u);
        EXPECT_EQ(msgs.records()[0].kind, cs::ui::MsgKind::Warning);
        EXPECT_TRUE(msgs.last().contains(code));
    }
}

TEST_F(HelpTest, EachCodeIsShownModallyOrWithoutWaitingAsItsWindowWants)
{
    // Twelve codes: five whose windows want modal help and seven shown without waiting.
    const struct { const char* code; bool modal; } cases[] = {
        {"Contract001", true}, {"Contract002", true}, {"Product002", true}, {"Consignment002", true},
        {"Invoice001", true}, {"Consignment001", false}, {"Collection001", false}, {"Traffic001", false},
        {"Fee001", false}, {"Customer001", false}, {"Product001", false}, {"Price001", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HelpIsModal(c.code), c.modal) << c.code;
        ModalScript modal;
        if (c.modal)
            modal.then([](QDialog* d) { d->close(); });
        ShowHelp(c.code);
        EXPECT_EQ(modal.shown(), c.modal ? QStringList{"HelpList"} : QStringList{}) << c.code;
        EXPECT_EQ(HelpList->isVisible(), !c.modal) << c.code;
        EXPECT_FALSE(HelpList->text().isEmpty()) << c.code;
        HelpList->close();
        EXPECT_FALSE(HelpList.isNull());  // closing only hides it
    }
}

TEST_F(HelpTest, HelpShownFromAModalWindowBelongsToItAndOutlivesIt)
{
    auto* caller = new cs::ui::Form;
    caller->setObjectName("Caller");
    ModalScript modal;
    // The script runs while the caller is shown modally, so ShowHelp here happens inside that
    // modal session.
    modal.then([](QDialog* d) {
        ShowHelp("Consignment001");
        ASSERT_TRUE(HelpList->isVisible());
        ASSERT_TRUE(HelpList->windowHandle());
        // Tied to the modal window, so that window does not lock the help out.
        EXPECT_EQ(HelpList->windowHandle()->transientParent(), d->windowHandle());
        d->close();
    });
    caller->showModal();
    cs::test::settle();
    // After the modal caller has closed and events have settled, the help window is still visible.
    EXPECT_TRUE(HelpList->isVisible());
}

TEST(PriceFormat, DecimalPlacesComeFromTheCompanyRecord)
{
    // A null or zero digit falls back to two places, and a negative digit leaves only the point:
    // -1 gives #,##0.
    const struct { QVariant digit; const char* format; } cases[] = {
        {QVariant(), "#,##0.00"}, {0, "#,##0.00"}, {1, "#,##0.0"}, {3, "#,##0.000"}, {-1, "#,##0."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuantityFormat(c.digit), c.format) << c.digit.toString().toStdString();

    // Each row resets the company table; with two companies, digits 3 then 1, the result has three
    // places (1,234.500).
    const struct { const char* sql; const char* shown; } rows[] = {
        {"DELETE FROM sale_Company", "1,234.50"},
        {"DELETE FROM sale_Company; INSERT INTO sale_Company (Name, Digit) VALUES ('a', NULL)", "1,234.50"},
        {"DELETE FROM sale_Company; INSERT INTO sale_Company (Name, Digit) VALUES ('a', 0)", "1,234.50"},
        {"DELETE FROM sale_Company; INSERT INTO sale_Company (Name, Digit) VALUES ('a', 3), ('b', 1)", "1,234.500"},
    };
    for (const auto& r : rows) {
        // A new database per row keeps one row's company data out of the next.
        TestDb db;
        db.exec(r.sql);
        cs::db::Dataset ds;
        ds.setSql("SELECT 'x' AS Name, 1234.5 AS Num");
        ds.open();
        // SetPriceFormat returns the pattern, stores it in PriceFormat and formats the dataset's
        // Num field, and SetReportPriceFormat gives the same pattern.
        const QString format = SetPriceFormat(ds);
        EXPECT_EQ(PriceFormat, format);
        EXPECT_EQ(ds.text("Num"), r.shown) << r.sql;
        EXPECT_EQ(SetReportPriceFormat(), format);
    }
}
