/*
 * Tests the invoicing centre, the invoice manager and the tax split behind them against a seeded
 * database. In the centre, shipped lines not yet invoiced are taken into the scratch table
 * Temp_InvoiceList and extra items are added through an attachment dialog. A save then writes
 * sale_Invoice and sale_InvoiceList and raises each shipment line's InvoiceNum. The manager lists
 * saved invoices and voids or deletes them, giving the quantities back. Cases compare the one-line
 * state() summary before and after refused or failing saves, and read printed reports through the
 * preview's waiting driver.
 */
#include "common/HelpList.h"
#include "common/AmountInCapitals.h"
#include "platform/db/Clock.h"
#include "platform/db/Dataset.h"
#include "platform/report/Preview.h"
#include "platform/ui/DataControls.h"
#include "sales/InvoiceStore.h"
#include "sales/InvoiceTax.h"
#include "sales/TNark_InvoiceList.h"
#include "sales/TfInvoice_Main.h"
#include "sales/TfInvoice_Manager.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTest>

using namespace cs::sales;
using cs::test::allTexts;
using cs::test::column;
using cs::test::find;
using cs::test::MessageScript;
using cs::test::ModalScript;
using cs::test::TestDb;
using cs::ui::Answer;
using cs::ui::MsgKind;

namespace {

// Customer K1 belongs to salesman S1, but its contract C1 was made by S2: invoices of K1 carry S2.
// Shipment A of K1: line 1 (no model, no spec) shipped 10, 4 invoiced by FP1; line 2 not invoiced;
// line 3 fully invoiced by FP2. Shipment B of K2: line 4.
const char* kFixture =
    "INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '张三'), ('S2', '李四');"
    "INSERT INTO sale_Customer (CustomerID, Title, SalesID, BankName, BankAcc, BankTax, Addr, Tel) VALUES"
    " ('K1', '甲客户', 'S1', '工行', '6222', 'T123', '西路2号', '020-9'),"
    " ('K2', '乙客户', 'S2', '农行', NULL, NULL, '东路1号', NULL);"
    "INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, RecordDate) VALUES ('C1', 'S2 ', 'K1', '2026-01-05'),"
    " ('C2', 'S2', 'K2', '2026-01-06');"
    "INSERT INTO sale_Consignment (ConsigID, SalesID, CustomerID, RecordDate) VALUES ('A', 'S2', 'K1', '2026-02-01'),"
    " ('B', 'S2', 'K2', '2026-02-07');"
    "INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, SalesID, CustomerID, ContractID, OneID, TwoID, ThreeID,"
    " Name, Model, Spec, Unit, Num, Price, InvoiceNum, RecordDate) VALUES"
    " ('A', 1, 'S2', 'K1', 'C1', '01', '0101', '010101', '阀门', NULL, NULL, '个', 10, 12.345678, 4, '2026-02-01'),"
    " ('A', 2, 'S2', 'K1', 'C1', '02', '0201', '020101', '水泵', 'P1', 'S', '台', 3, 100, 0, '2026-02-01'),"
    " ('A', 3, 'S2', 'K1', 'C1', '02', '0201', '020101', '水泵', 'P2', 'S', '台', 5, 10, 5, '2026-02-01'),"
    " ('B', 4, 'S2', 'K2', 'C2', '01', '0101', '010101', '阀门', 'DN9', '', '个', 2, 50, 0, '2026-02-07');"
    "INSERT INTO sale_Invoice (InvoiceID, SalesID, CustomerID, RecordDate) VALUES ('FP1', 'S2', 'K1', '2026-03-01'),"
    " ('FP2', 'S2', 'K1', '2026-04-01');"
    "INSERT INTO sale_InvoiceList (InvoiceID, RecordDate, SalesID, CustomerID, ContractID, ConsigID, UniqueConsigID, OneID,"
    " Name, Num, Price) VALUES"
    " ('FP1', '2026-03-01', 'S2', 'K1', 'C1', 'A', 1, '01', '阀门', 4, 12),"
    " ('FP1', '2026-03-01', '0', '0', '0', '0', 0, '0', '运费', 1, 20),"
    " ('FP2', '2026-04-01', 'S2', 'K1', 'C1', 'A', 3, '02', '水泵', 5, 10);";

// Fixture for both windows: w is the invoicing centre and m the manager, held by a guarded pointer
// so a manager already closed is skipped at tear-down.
class InvoiceTest : public cs::test::WindowTest<TfInvoice_Main> {
protected:
    void SetUp() override
    {
        db.exec(kFixture);
        // Today is set after the fixture, and the invoicing date field shows it as its default.
        cs::Clock::setToday(QDate(2026, 5, 6));
    }
    void TearDown() override
    {
        // The base tear-down runs first, then the manager is closed and events settle. The waiting
        // driver is cleared so no later test receives this test's preview handler.
        WindowTest::TearDown();
        if (m)
            m->close();
        cs::test::settle();
        cs::report::PreviewDialog::setWaitingDriver({});
    }
    void openMain()
    {
        w = new TfInvoice_Main;
        // The window is also stored in the global fInvoice_Main before PrepareForm runs.
        fInvoice_Main = w;
        w->PrepareForm();
    }
    void openManager()
    {
        m = new TfInvoice_Manager;
        m->PrepareForm();
    }
    cs::db::Dataset* ds(QObject* o, const char* name) { return o->findChild<cs::db::Dataset*>(QString::fromLatin1(name)); }
    QString text(QObject* o, const char* name) { return find<QLineEdit>(o, QString::fromLatin1(name))->text(); }
    void type(const char* name, const QString& t) { find<QLineEdit>(w, QString::fromLatin1(name))->setText(t); }
    void take(int uniqueConsigId, bool all = false)
    {
        // SendAll decides whether SendRightClick takes the current line alone or every offered
        // line, and it is set on each call so an earlier take cannot leave it checked.
        find<QCheckBox>(w, "SendAll")->setChecked(all);
        ASSERT_TRUE(ds(w, "Object_Query_SendList")->locate("UniqueConsigID", uniqueConsigId));
        w->SendRightClick();
    }
    double invoiced(int uniqueConsigId)
    {
        // InvoiceNum is how much of a shipment line has been invoiced: saves raise it, and voids
        // or deletes lower it again.
        return db.scalar("SELECT InvoiceNum FROM sale_ConsignmentList WHERE UniqueConsigID = :u", {{"u", uniqueConsigId}})
            .toDouble();
    }
    QString state()
    {
        // Joins the invoice numbers, the invoice-line count, every shipment line's InvoiceNum and
        // the scratch count into one string, so a write to any of these shows as a change.
        return db.scalar("SELECT (SELECT group_concat(InvoiceID) FROM sale_Invoice) || '|' || "
                         "(SELECT count(*) FROM sale_InvoiceList) || '|' || "
                         "(SELECT group_concat(InvoiceNum) FROM sale_ConsignmentList) || '|' || "
                         "(SELECT count(*) FROM Temp_InvoiceList)").toString();
    }
    void addExtra(const char* name, const char* num, const char* price)
    {
        ModalScript modal;
        modal.then([&](QDialog* d) {
            find<QLineEdit>(d, "Name")->setText(QString::fromUtf8(name));
            // keyClicks types one character at a time, so anything the field drops while typing is
            // dropped here too.
            QTest::keyClicks(find<QLineEdit>(d, "Num"), QString::fromLatin1(num));
            QTest::keyClicks(find<QLineEdit>(d, "Price"), QString::fromLatin1(price));
            find<QPushButton>(d, "Save")->click();
        });
        w->ToolsClick();
        // Exactly one dialog must have been shown, and it must be the attachment form.
        EXPECT_EQ(modal.shown(), QStringList{"TfInvoice_Attachment"});
    }

    QPointer<TfInvoice_Manager> m;
};

} // namespace

TEST(InvoiceTax, SplitPerLineHalfUpOnTheDecimalValue)
{
    // Every case fits a net of gross / 1.17 rounded half up to cents, with the tax being gross
    // less net. For example, 10 / 1.17 = 8.547 gives a net of 8.55 and a tax of 1.45.
    const struct {
        double num, price, gross, net, tax;
    } cases[] = {
        {1, 100, 100, 85.47, 14.53},       // 85.4701 × 0.17 = 14.529917
        {1, 9.9999, 10, 8.55, 1.45},       // the gross is rounded before the split
        {1, 1.17, 1.17, 1, 0.17},
        {1, 0.01, 0.01, 0.01, 0},          // 0.0085 × 0.17 = 0.001445
        {-1, 100, -100, -85.47, -14.53},   // a credit line splits as its magnitude
        {3, 0.335, 1.01, 0.86, 0.15},      // 1.005 is rounded up, not down as its binary value would be
        {2.5, 2.675, 6.69, 5.72, 0.97},
        {0, 55, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Gross, net and tax are each checked on their own, so a part off by one cent fails even
        // when the parts still add up.
        const TaxSplit s = SplitTax(c.num, c.price);
        EXPECT_DOUBLE_EQ(s.gross, c.gross) << c.num << " x " << c.price;
        EXPECT_DOUBLE_EQ(s.net, c.net) << c.num << " x " << c.price;
        EXPECT_DOUBLE_EQ(s.tax, c.tax) << c.num << " x " << c.price;
    }
    // The statements compute the same split.
    TestDb db;
    // After registration, InvoiceNet and InvoiceTax can be called from SQL, and the NULL quantity
    // below yields a tax of 0.
    registerTaxFunctions();
    EXPECT_DOUBLE_EQ(db.scalar("SELECT InvoiceNet(1, 9.9999)").toDouble(), 8.55);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT InvoiceTax(3, 0.335)").toDouble(), 0.15);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT InvoiceTax(NULL, 5)").toDouble(), 0);
}

TEST_F(InvoiceTest, TwoLinesAndAnExtraItemSavedAsOneInvoice)
{
    openMain();
    EXPECT_EQ(w->windowTitle(), "开票处理中心");
    // Customers with shipped goods by salesman; the first is selected with its shipment and lines.
    EXPECT_EQ(column(ds(w, "Object_Query_Customer"), "CustomerID"), (QStringList{"K1", "K2"}));
    EXPECT_EQ(column(ds(w, "Object_Query_Contract"), "ConsigID"), QStringList{"A"});
    // Lb_BankTax shows the selected customer's tax number from its card.
    EXPECT_EQ(find<QLabel>(w, "Lb_BankTax")->text(), "T123");
    // Fully invoiced line 3 is not offered.
    EXPECT_EQ(column(ds(w, "Object_Query_SendList"), "UniqueConsigID"), (QStringList{"1", "2"}));
    EXPECT_EQ(text(w, "TotalSendListNum"), "13.00");
    EXPECT_EQ(text(w, "TotalHaveInvoice"), "4.00");
    EXPECT_EQ(text(w, "TotalUnInvoice"), "9.00");
    EXPECT_EQ(text(w, "RecordDate"), "2026-05-06");
    // Zero is formatted without a leading digit, as .00.
    EXPECT_EQ(text(w, "TotalInvoiceListNum"), ".00");
    EXPECT_EQ(text(w, "TotalInvoiceListAmount"), ".00");
    {
        ModalScript modal;
        modal.then([](QDialog* d) { d->hide(); });
        w->HelpClick();
        EXPECT_EQ(modal.shown().size(), 1);
        // HelpClick leaves the global HelpList pointing at a help window whose text begins with
        // the window title. Deleting it stops it from outliving the test.
        ASSERT_FALSE(HelpList.isNull());
        EXPECT_TRUE(HelpList->text().startsWith("开票处理中心"));
        delete HelpList.data();
    }
    {
        ModalScript modal; // the customer's analysis for the selected customer
        modal.then([](QDialog* d) { d->close(); });
        w->Object_DBGrid_CustomerDblClick();
        EXPECT_EQ(modal.shown(), QStringList{"TfCustomer_View"});
    }

    take(1);
    take(1);      // a line is taken once
    take(1, true); // 全部 adds the rest, skipping what is listed
    cs::db::Dataset* list = ds(w, "Object_Table_InvoiceList");
    EXPECT_EQ(column(list, "UniqueConsigID"), (QStringList{"1", "2"}));
    EXPECT_EQ(column(list, "Num"), (QStringList{"6", "3"}));
    // Prices are shown to four places, so 12.345678 becomes 12.3457.
    EXPECT_EQ(column(list, "Price"), (QStringList{"12.3457", "100"}));
    // A NULL model becomes one space and a NULL spec becomes two.
    EXPECT_EQ(column(list, "Model"), (QStringList{" ", "P1"}));
    EXPECT_EQ(column(list, "Spec"), (QStringList{"  ", "S"}));
    // No row can be typed into the list.
    list->last();
    EXPECT_FALSE(list->append());
    EXPECT_EQ(list->rowCount(), 2);

    // Num "1a" becomes 1, and price "5x0.5" becomes 50.5.
    addExtra("运费", "1a", "5x0.5");   // letters are dropped as they are typed
    EXPECT_EQ(column(list, "Name"), (QStringList{"阀门", "水泵", "运费"}));
    EXPECT_EQ(db.scalar("SELECT ContractID || OneID || UniqueConsigID || ':' || Num || ':' || Price FROM Temp_InvoiceList "
                        "WHERE Name = '运费'").toString(), "000:1.0:50.5");
    // 10 is 6 + 3 + 1.
    EXPECT_EQ(text(w, "TotalInvoiceListNum"), "10.00");
    EXPECT_EQ(text(w, "TotalInvoiceListAmount"), "424.57");   // 74.0742 + 300 + 50.5

    type("InvoiceID", "FP3");
    // The date is typed without leading zeros and stored as 2026-05-04.
    type("RecordDate", "2026-5-4");
    w->InvoiceSendClick();
    EXPECT_EQ(msgs.last(), "恭喜你，开票完成，你可以继续进行开票操作。");
    // The header names the contract's salesman (trimmed) and customer; the date is stored as a date.
    EXPECT_EQ(db.scalar("SELECT SalesID || CustomerID || RecordDate FROM sale_Invoice WHERE InvoiceID = 'FP3'").toString(),
              "S2K12026-05-04");
    EXPECT_EQ(db.scalar("SELECT group_concat(UniqueConsigID || ':' || Num || ':' || Name || ':' || RecordDate, ',') "
                        "FROM sale_InvoiceList WHERE InvoiceID = 'FP3'").toString(),
              "1:6.0:阀门:2026-05-04,2:3.0:水泵:2026-05-04,0:1.0:运费:2026-05-04");
    EXPECT_DOUBLE_EQ(invoiced(1), 10);
    EXPECT_DOUBLE_EQ(invoiced(2), 3);
    EXPECT_DOUBLE_EQ(invoiced(4), 0);
    // Ready for the next invoice: the shipment stays, with nothing left to invoice.
    EXPECT_EQ(text(w, "InvoiceID"), "");
    EXPECT_EQ(text(w, "RecordDate"), "2026-05-06");
    EXPECT_EQ(list->rowCount(), 0);
    // Totals walked up from 0 over no row.
    EXPECT_EQ(text(w, "TotalInvoiceListNum"), ".00");
    EXPECT_EQ(text(w, "TotalInvoiceListAmount"), ".00");
    EXPECT_TRUE(ds(w, "Object_Query_SendList")->isEmpty());
    EXPECT_EQ(text(w, "TotalSendListNum"), ".00");
    EXPECT_EQ(text(w, "TotalUnInvoice"), ".00");
    EXPECT_EQ(column(ds(w, "Object_Query_Contract"), "ConsigID"), QStringList{"A"});
}

TEST_F(InvoiceTest, AShippedFreeTextLineIsInvoicedOnceAndAVoidOrADeleteGivesItBack)
{
    // A contract line typed as free text carries the codes "0" and keeps them when shipped.
    db.exec("INSERT INTO sale_Consignment (ConsigID, SalesID, CustomerID, RecordDate) VALUES ('F', 'S2', 'K1', '2026-02-09');"
            "INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, SalesID, CustomerID, ContractID, OneID, TwoID,"
            " ThreeID, Name, Unit, Num, Price, InvoiceNum, RecordDate) VALUES"
            " ('F', 5, 'S2', 'K1', 'C1', '0', '0', '0', '安装调试', '次', 10, 30, 0, '2026-02-09')");
    openMain();
    // offered selects shipment F and returns the lines it offers, so each check runs against a
    // fresh query.
    auto offered = [&] {
        EXPECT_TRUE(ds(w, "Object_Query_Contract")->locate("ConsigID", "F"));
        w->Object_DBGrid_ContractCellClick();
        return column(ds(w, "Object_Query_SendList"), "UniqueConsigID");
    };
    auto invoice = [&](const char* id) {
        ASSERT_EQ(offered(), QStringList{"5"}) << id;
        // The free-text line carries codes of 0, like the extra item added next, yet only it
        // raises an InvoiceNum.
        take(5);
        addExtra("运费", "1", "20");   // an extra item on the same invoice changes nothing shipped
        type("InvoiceID", QString::fromLatin1(id));
        w->InvoiceSendClick();
        EXPECT_EQ(msgs.last(), "恭喜你，开票完成，你可以继续进行开票操作。") << id;
        EXPECT_DOUBLE_EQ(invoiced(5), 10) << id;
        // Invoiced once: the line is offered no more, so it cannot be listed again.
        EXPECT_TRUE(offered().isEmpty()) << id;
        // SendRightClick with nothing offered adds nothing to the scratch.
        w->SendRightClick();
        EXPECT_EQ(db.scalar("SELECT count(*) FROM Temp_InvoiceList").toInt(), 0) << id;
    };
    // Each case saves a new invoice and then voids or deletes it in the manager, so both ways of
    // giving the 10 back are tried on the same line.
    const struct {
        const char* id;
        void (TfInvoice_Manager::*act)();
        const char* question;
    } cases[] = {
        {"FP5", &TfInvoice_Manager::AnngelClick, "你确认要作废本张发票吗？"},
        {"FP6", &TfInvoice_Manager::Delete_InvoiceClick, "你确认要删除本张开票吗？"},
    };
    for (const auto& c : cases) {
        invoice(c.id);
        openManager();
        ASSERT_TRUE(ds(m, "Object_Query_Invoice")->locate("InvoiceID", QString::fromLatin1(c.id)));
        m->DBGrid_InvoiceCellClick();
        // The confirmation is answered yes before the action runs, and its question is the last
        // message shown.
        msgs.answer(Answer::Yes);
        (m->*c.act)();
        EXPECT_EQ(msgs.texts().last(), QString::fromUtf8(c.question));
        EXPECT_DOUBLE_EQ(invoiced(5), 0) << c.id;
        m->close();
        cs::test::settle();
    }
    // After both rounds the line is offered again.
    EXPECT_EQ(offered(), QStringList{"5"});
    // The other shipments' lines were never touched.
    EXPECT_EQ(db.scalar("SELECT group_concat(InvoiceNum) FROM sale_ConsignmentList WHERE UniqueConsigID < 5").toString(),
              "4.0,0.0,5.0,0.0");
}

TEST_F(InvoiceTest, ExtraItemsNeedNameQuantityAndPriceAsNumbers)
{
    openMain();
    const struct {
        const char* name;
        const char* num;
        const char* price;
        const char* message;
    } cases[] = {
        {"", "1", "2", "请输入完整"},
        {"运费", "", "2", "请输入完整"},
        {"运费", "1", "", "请输入完整"},
        {"运费", "1.2.3", "2", "数量必须是数字，请重新输入"},
        {"运费", "1", ".", "单价必须是数字，请重新输入"},
        {"运费", "1e308", "2", "数量必须是数字，请重新输入"},
        {"运费", "1", "10000000000000", "“10000000000000”超出了允许的范围（绝对值不能超过1,000,000,000,000）。"},
        {"运费", "2000000", "1000000", "金额超出了允许的范围（绝对值不能超过1,000,000,000,000）。"},
    };
    for (const auto& c : cases) {
        msgs.clear();
        ModalScript modal;
        modal.then([&](QDialog* d) {
            find<QLineEdit>(d, "Name")->setText(QString::fromUtf8(c.name));
            find<QLineEdit>(d, "Num")->setText(QString::fromLatin1(c.num));
            find<QLineEdit>(d, "Price")->setText(QString::fromLatin1(c.price));
            find<QPushButton>(d, "Save")->click();
            EXPECT_TRUE(d->isVisible()) << c.message;   // the window stays open
            // ExitForm closes the dialog so that ToolsClick can return.
            find<QPushButton>(d, "ExitForm")->click();
        });
        w->ToolsClick();
        EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(c.message)});
        // Nothing that is refused reaches the scratch.
        EXPECT_EQ(db.scalar("SELECT count(*) FROM Temp_InvoiceList").toInt(), 0);
    }
}

TEST_F(InvoiceTest, RefusalsInTheirOrder)
{
    // A voided invoice keeps its number with quantity and price set to 0, so FP2 still blocks that
    // number.
    db.exec("UPDATE sale_InvoiceList SET Num = 0, Price = 0 WHERE InvoiceID = 'FP2'");   // a voided invoice
    openMain();
    const QString before = state();
    // Each case gives the message expected, its kind, and the field that must receive focus, left
    // empty where focus is not checked. The refused characters include a direction override, a
    // newline, a word joiner, a variation selector and a Hangul filler. Spaces of any width around
    // the number are trimmed and case is ignored, so an em-spaced fp2 matches FP2.
    const struct {
        const char* id;
        const char* date;
        bool product, extra;
        MsgKind kind;
        const char* message;
        const char* focus;
    } cases[] = {
        {"", "", false, false, MsgKind::Warning, "请输入发票号码", ""},
        {"FP\u202E9", "", false, false, MsgKind::Warning, "发票号码不能含有控制字符、换行、文字方向字符或零宽空格等看不见的字符。", "InvoiceID"},
        {"FP\n9", "", false, false, MsgKind::Warning, "发票号码不能含有控制字符、换行、文字方向字符或零宽空格等看不见的字符。", "InvoiceID"},
        {"FP\u20609", "", false, false, MsgKind::Warning, "发票号码不能含有控制字符、换行、文字方向字符或零宽空格等看不见的字符。", "InvoiceID"},
        {"FP9\uFE0F", "", false, false, MsgKind::Warning, "发票号码不能含有控制字符、换行、文字方向字符或零宽空格等看不见的字符。", "InvoiceID"},
        {"FP\u115F9", "", false, false, MsgKind::Warning, "发票号码不能含有控制字符、换行、文字方向字符或零宽空格等看不见的字符。", "InvoiceID"},
        // A no-break space between the characters is the blank it looks like: a new number.
        {"FP\u00A09", "", false, false, MsgKind::Warning, "请输入开票日期", "RecordDate"},
        {"\u2003fp2\u00A0", "", false, false, MsgKind::Warning, "该发票号码已经存在，请重新输入发票号码。", "InvoiceID"},
        {"fp2", "", false, false, MsgKind::Warning, "该发票号码已经存在，请重新输入发票号码。", "InvoiceID"},
        {"FP9", "", false, false, MsgKind::Warning, "请输入开票日期", "RecordDate"},
        {"FP9", "2026-02-30", false, false, MsgKind::Warning, "请输入正确的开票日期", "RecordDate"},
        {"FP9", "2026-02-03", false, false, MsgKind::Warning, "请选择要开票的产品", ""},
        {"FP9", "2026-02-03", false, true, MsgKind::Error, "系统检测到本次开票不是同一个客户的发货。", ""},
    };
    // The window is shown so that focusWidget reports where the refusal put the focus.
    w->show();
    for (const auto& c : cases) {
        // Each case starts from an empty scratch refilled as the case asks, and ReopenInvoiceList
        // makes the window see the change.
        db.exec("DELETE FROM Temp_InvoiceList");
        if (c.product)
            take(2);
        if (c.extra)
            db.exec("INSERT INTO Temp_InvoiceList (CustomerID, ContractID, OneID, Name, Num, Price) VALUES ('0', '0', '0', '运费', 1, 5)");
        w->ReopenInvoiceList();
        const QString listed = state();
        type("InvoiceID", QString::fromUtf8(c.id));
        type("RecordDate", QString::fromLatin1(c.date));
        msgs.clear();
        w->InvoiceSendClick();
        ASSERT_EQ(msgs.records().size(), 1u) << c.message;
        EXPECT_EQ(msgs.records()[0].kind, c.kind) << c.message;
        EXPECT_EQ(msgs.last(), QString::fromUtf8(c.message));
        if (*c.focus)
            EXPECT_EQ(w->focusWidget(), find<QLineEdit>(w, QString::fromLatin1(c.focus))) << c.message;
        // A refusal leaves the tables, scratch included, as they were just before the save.
        EXPECT_EQ(state(), listed) << c.message;
    }
    db.exec("DELETE FROM Temp_InvoiceList");
    EXPECT_EQ(state(), before);
}

TEST_F(InvoiceTest, TwoCustomersAreRefusedAtSaveButPrint)
{
    openMain();
    take(2);
    // Finding by part of the title switches the centre to K2, and its NULL bank account shows as
    // --.
    find<QLineEdit>(w, "Find_Customer")->setText("乙");
    w->Customer_FindClick();
    EXPECT_EQ(find<QLabel>(w, "Lb_Title")->text(), "乙客户");
    EXPECT_EQ(find<QLabel>(w, "Lb_BankAcc")->text(), "--");
    take(4);
    type("InvoiceID", "FP9");
    w->InvoiceSendClick();
    EXPECT_EQ(msgs.last(), "系统检测到本次开票不是同一个客户的发货。");
    // The fixture's two invoices are still the only ones.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Invoice").toInt(), 2);

    QStringList printed;
    cs::report::PreviewDialog::setWaitingDriver([&](cs::report::PreviewDialog* d) { printed = allTexts(d->document()); });
    // Printing is not refused: the preview shows the unsaved scratch under K2 with today's default
    // date, and 400.00 is 3 × 100 + 2 × 50.
    w->InvoiceViewClick();
    // The unsaved list under the customer selected in the customer grid.
    for (const char* s : {"开票清单", "单位全称：乙客户", "发票号码：FP9", "开票日期：2026-05-06", "开户行/帐号：农行",
                          "税务登记号：  ", "地址/电话：  东路1号", "水泵", "阀门", "400.00"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(s))) << s;
    // Printing leaves both scratch rows in place.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Temp_InvoiceList").toInt(), 2);
}

TEST_F(InvoiceTest, AFailureAtTheLastStatementOfTheSaveLeavesEverythingAsItWas)
{
    openMain();
    take(1, true);
    // The trigger aborts emptying the scratch, the save's last step, which runs after the invoice
    // and its lines have been written.
    db.exec("CREATE TRIGGER refuse BEFORE DELETE ON Temp_InvoiceList BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const QString before = state();
    type("InvoiceID", "FP9");
    w->InvoiceSendClick();
    ASSERT_FALSE(msgs.records().empty());
    EXPECT_EQ(msgs.records().back().kind, MsgKind::Critical);
    EXPECT_FALSE(msgs.contains("恭喜你，开票完成，你可以继续进行开票操作。"));
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(cs::db::inTransaction());
    EXPECT_EQ(text(w, "InvoiceID"), "FP9");   // the clerk can try again
}

TEST_F(InvoiceTest, ManagerListsInvoicesWithTheirTaxNewestFirst)
{
    openManager();
    EXPECT_EQ(m->windowTitle(), "开票管理");
    cs::db::Dataset* list = ds(m, "Object_Query_Invoice");
    // FP2 is dated later than FP1, so it is listed first.
    EXPECT_EQ(column(list, "InvoiceID"), (QStringList{"FP2", "FP1"}));
    ASSERT_TRUE(list->locate("InvoiceID", "FP1"));
    // FP1 is 4 × 12 = 48 plus the 20 freight item, giving 68.
    EXPECT_EQ(list->text("Amount"), "68.00");
    EXPECT_EQ(list->text("shuijin"), "58.12");   // 41.03 + 17.09
    EXPECT_EQ(list->text("shui"), "9.88");       // 6.97 + 2.91
    // Name is the name stored in sale_Sales for salesman S2.
    EXPECT_EQ(list->value("Name").toString(), "李四");
    m->DBGrid_InvoiceCellClick();
    // After the cell click, the line grid shows FP1's two lines, each with its own tax.
    EXPECT_EQ(column(ds(m, "Object_Query_List"), "shui"), (QStringList{"6.97", "2.91"}));
    // A line's contract opens in the contract analysis.
    ASSERT_TRUE(ds(m, "Object_Query_List")->locate("ContractID", "C1"));
    ModalScript modal;
    modal.then([](QDialog* d) { d->close(); });
    m->DBGrid2DblClick();
    EXPECT_EQ(modal.shown(), QStringList{"TfContract_View"});

    // Edit_CY holds 2026, and Query_Month lists only months 3 and 4 with their amounts, 68 and 5 ×
    // 10 = 50.
    EXPECT_EQ(text(m, "Edit_CY"), "2026");
    EXPECT_EQ(column(ds(m, "Query_Month"), "NowMonth"), (QStringList{"3", "4"}));
    EXPECT_EQ(column(ds(m, "Query_Month"), "Amount"), (QStringList{"68", "50"}));

    // Find by number in another case, by salesman, by part of the title.
    const struct { const char* key; QStringList found; } finds[] = {
        {"fp1", {"FP1"}}, {"李四", {"FP2", "FP1"}}, {"甲", {"FP2", "FP1"}}, {"%", {}}};
    for (const auto& f : finds) {
        find<QLineEdit>(m, "Edit_InvoiceID")->setText(QString::fromUtf8(f.key));
        m->Invoice_FindClick();
        EXPECT_EQ(column(list, "InvoiceID"), f.found) << f.key;
    }
    // A month of the year in Edit_CY, oldest first.
    ASSERT_TRUE(ds(m, "Query_Month")->locate("NowMonth", 4));
    // Clicking month 4 narrows the list to FP2.
    m->DBGrid_MonthCellClick();
    EXPECT_EQ(column(list, "InvoiceID"), QStringList{"FP2"});
}

TEST_F(InvoiceTest, VoidAndDeleteGiveTheQuantitiesBack)
{
    openManager();
    cs::db::Dataset* list = ds(m, "Object_Query_Invoice");
    // paint asks the grid's draw handler to fill a style option for column 0 of a row, then
    // returns the background colour it chose.
    auto paint = [&](int row) {
        QStyleOptionViewItem o;
        m->DBGrid_InvoiceDrawColumnCell(o, list->index(row, 0));
        return o.backgroundBrush.color();
    };
    // Voided invoices are painted in this pink, and FP2 is not voided yet.
    const QColor pink(255, 200, 200);
    EXPECT_NE(paint(0), pink);

    // No leaves everything.
    msgs.answer(Answer::No);
    m->AnngelClick();
    EXPECT_DOUBLE_EQ(invoiced(3), 5);

    // Void FP2 (the first): quantities back, the invoice kept at 0 and painted.
    msgs.answer(Answer::Yes);
    // FP2, the first row in the list, is the current row.
    m->AnngelClick();
    EXPECT_EQ(msgs.texts().last(), "你确认要作废本张发票吗？");
    EXPECT_DOUBLE_EQ(invoiced(3), 0);
    // The voided lines keep their rows, with quantity and price set to 0.
    EXPECT_EQ(db.scalar("SELECT Num || ':' || Price FROM sale_InvoiceList WHERE InvoiceID = 'FP2'").toString(), "0.0:0.0");
    EXPECT_EQ(column(list, "InvoiceID"), (QStringList{"FP2", "FP1"}));
    EXPECT_EQ(paint(0), pink);
    EXPECT_NE(paint(1), pink);
    // Voiding again changes nothing.
    msgs.answer(Answer::Yes);
    m->AnngelClick();
    EXPECT_DOUBLE_EQ(invoiced(3), 0);

    // A delete that fails at its last statement gives nothing back.
    ASSERT_TRUE(list->locate("InvoiceID", "FP1"));
    // The trigger aborts removing the invoice header, so the whole delete must be undone.
    db.exec("CREATE TRIGGER refuse BEFORE DELETE ON sale_Invoice BEGIN SELECT RAISE(ABORT, 'locked'); END");
    const QString before = state();
    msgs.answer(Answer::Yes);
    m->Delete_InvoiceClick();
    EXPECT_EQ(msgs.records().back().kind, MsgKind::Critical);
    EXPECT_EQ(state(), before);
    db.exec("DROP TRIGGER refuse");

    // Delete FP1: its product line gives 4 back, the extra item nothing; the number is free again.
    ASSERT_TRUE(list->locate("InvoiceID", "FP1"));
    msgs.answer(Answer::Yes);
    m->Delete_InvoiceClick();
    EXPECT_EQ(msgs.texts().last(), "你确认要删除本张开票吗？");
    EXPECT_DOUBLE_EQ(invoiced(1), 0);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_InvoiceList WHERE InvoiceID = 'FP1'").toInt(), 0);
    EXPECT_EQ(column(list, "InvoiceID"), QStringList{"FP2"});

    // In the invoicing centre FP1 can be used again, FP2 cannot.
    openMain();
    take(1);
    // FP2 is still stored after its void and is refused, while FP1 is free after its delete and is
    // accepted.
    for (const char* id : {"FP2", "FP1"}) {
        type("InvoiceID", QString::fromLatin1(id));
        w->InvoiceSendClick();
    }
    EXPECT_EQ(msgs.texts().mid(msgs.texts().size() - 2),
              (QStringList{"该发票号码已经存在，请重新输入发票号码。", "恭喜你，开票完成，你可以继续进行开票操作。"}));
    EXPECT_DOUBLE_EQ(invoiced(1), 10);
}

TEST_F(InvoiceTest, ThePrintOfASavedInvoice)
{
    // A company row for the header, a leftover scratch row and a third line on FP1, 2.5 × 2.675,
    // are added. With Digit 3, quantities print as 2.500 and the total 4 + 1 + 2.5 as 7.500.
    db.exec("INSERT INTO sale_Company (Name, Addr, Tel, Digit) VALUES ('澄穗公司', '东街1号', '010-1', 3);"
            "INSERT INTO Temp_InvoiceList (Name, Num) VALUES ('旧行', 99);"
            "INSERT INTO sale_InvoiceList (InvoiceID, Name, Num, Price, OneID) VALUES ('FP1', '螺丝', 2.5, 2.675, '03')");
    openManager();
    ASSERT_TRUE(ds(m, "Object_Query_Invoice")->locate("InvoiceID", "FP1"));
    QStringList t;
    int pages = 0;
    cs::report::PreviewDialog::setWaitingDriver([&](cs::report::PreviewDialog* d) {
        t = allTexts(d->document());
        pages = d->document().pageCount();
    });
    // Printing puts the selected invoice's lines into the scratch before building the report, and
    // the driver reads back a single page.
    m->Print_RepListClick();
    ASSERT_EQ(pages, 1);
    // The invoice's lines replaced the scratch rows, numbered in order.
    EXPECT_EQ(db.scalar("SELECT group_concat(SerialNo || Name, ',') FROM Temp_InvoiceList").toString(), "1阀门,2运费,3螺丝");
    // 48 + 20 + 6.6875: net 41.03 + 17.09 + 5.72, tax 6.97 + 2.91 + 0.97.
    for (const char* s : {"开票清单", "单位：澄穗公司", "地址：东街1号", "单位全称：甲客户", "税务登记号：  T123",
                          "发票号码：FP1", "开票日期：2026-03-01", "开户行/帐号：工行 6222", "地址/电话：  西路2号 020-9",
                          "序号", "税  金", "1", "2", "3", "2.500", "报表总计：", "7.500", "74.69", "63.84", "10.85",
                          "第", "页 共"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
    // The amount in words is for the gross total 74.69, where 6.6875 was rounded to 6.69 before
    // adding.
    EXPECT_TRUE(t.contains(QStringLiteral("开票金额：") + cs::AmountInCapitals(74.69)));
    // The text after the page-count label is the number of pages, 1.
    EXPECT_EQ(t.value(int(t.indexOf("页 共")) + 1), "1");
}

TEST_F(InvoiceTest, APrintOfAVoidedInvoiceStatesZero)
{
    db.exec("UPDATE sale_InvoiceList SET Num = 0, Price = 0 WHERE InvoiceID = 'FP2'");
    // The scratch is filled from FP2's zeroed lines, and the report is built directly, without the
    // manager window.
    copyInvoiceToScratch("FP2");
    TNark_InvoiceList f;
    f.BuildReport();
    // K9 is not a stored customer, so the bank, tax and address fields print empty after their
    // labels.
    f.SetHeader("K9", "无名", "2026-04-01", "FP2");
    const QStringList t = allTexts(f.document());
    for (const char* s : {"单位全称：无名", "开户行/帐号：", "税务登记号：  ", "地址/电话：  "})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
    EXPECT_TRUE(t.contains(QStringLiteral("开票金额：") + cs::AmountInCapitals(0)));
}

TEST_F(InvoiceTest, AQuantityTypedInTheListIsANumberAndMayExceedTheRemainder)
{
    openMain();
    take(2);
    cs::db::Dataset* list = ds(w, "Object_Table_InvoiceList");
    auto* grid = find<cs::ui::DbGrid>(w, "Object_DBGrid_SendList");
    const QModelIndex num = list->index(0, list->columnOfField("Num"));
    QLineEdit editor;
    editor.setText("3件");
    // setModelData hands the editor's text to the grid's delegate, as a finished edit would.
    grid->itemDelegate()->setModelData(&editor, list, num);
    cs::test::settle();  // the grid tells the clerk once the cell editor has closed
    EXPECT_EQ(msgs.texts(), QStringList{"“3件”不是有效的数值。"});
    // The number at the start of "3件" is kept.
    EXPECT_DOUBLE_EQ(list->number("Num"), 3);
    // Taken alone, but at the price of 100 the line's amount is beyond what a money column holds.
    editor.setText("1000000000000");
    // 10^12 × 100 is far beyond what a money column holds, though the quantity alone posts.
    grid->itemDelegate()->setModelData(&editor, list, num);
    ASSERT_TRUE(list->post());
    type("InvoiceID", "FP9");
    msgs.clear();
    const QString before = state();
    w->InvoiceSendClick();
    EXPECT_EQ(msgs.texts(), QStringList{"金额超出了允许的范围（绝对值不能超过1,000,000,000,000）。"});
    // The refusal writes nothing.
    EXPECT_EQ(state(), before);
    editor.setText("5");
    grid->itemDelegate()->setModelData(&editor, list, num);
    ASSERT_TRUE(list->post());
    // 5 × 100 shows as 500.00.
    EXPECT_EQ(text(w, "TotalInvoiceListAmount"), "500.00");
    type("InvoiceID", "FP9");
    w->InvoiceSendClick();
    EXPECT_DOUBLE_EQ(invoiced(2), 5);   // beyond the 3 shipped: not checked
}
