/*
 * Drives the direct-shipment window through its controls against a seeded test database, checking
 * the numbers and lists it proposes, what a save writes, and what it refuses. The DirectShipping
 * fixture sets today's date and loads the rows, then offers helpers that open a fresh window, take
 * a product into the scratch table Temp_ConsignmentList, set a line's quantity and snapshot tables
 * as text. A successful save on ConsignmentSend writes the customer, a contract made for the
 * shipment, its payment term, contract lines, the shipment, its lines and a receivable row, then
 * empties the scratch. Refusal cases compare snapshots taken before and after to show that nothing
 * was written.
 */
#include "sales/TfConsigment_Direct.h"
#include "platform/db/Clock.h"
#include "platform/db/Dataset.h"
#include "platform/format/NumberFormat.h"
#include "platform/report/Preview.h"
#include "platform/ui/DataControls.h"
#include "support/SecondProgram.h"
#include "support/TestSupport.h"
#include "support/CellEditor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QTest>

using namespace cs::sales;
using cs::test::MessageScript;
using cs::test::ModalScript;
using cs::test::TestDb;

namespace {

// Two salesmen; customer K1 of 张三. Product 101 阀门 has model A型 with spec 大; product 102 水泵
// has no models. Two price lists: "标准价" prices both, "优惠价" only the valve. Today's numbers
// taken: contract -001, shipment -004; the highest line numbers are 40 (contract lines) and 70
// (shipment lines).
const char* kFixture =
    "INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '张三'), ('S2', '李四');"
    "INSERT INTO sale_Customer (CustomerID, SalesID, Title, Addr, Rel, Tel) VALUES"
    " ('K1', 'S1', '甲公司', '甲地址', '甲联系人', NULL);"
    "INSERT INTO sale_ProductOne (OneID, Name, Unit) VALUES ('101', '阀门', '台'), ('102', '水泵', NULL);"
    "INSERT INTO sale_ProductTwo (OneID, TwoID, Model) VALUES ('101', '10101', 'A型');"
    "INSERT INTO sale_ProductThree (TwoID, ThreeID, Spec) VALUES ('10101', '1010101', '大');"
    "INSERT INTO sale_ProductPrice (PriceID, Title) VALUES ('P1', '标准价'), ('P2', '优惠价');"
    "INSERT INTO sale_ProductPriceSub (PriceID, OneID, TwoID, ThreeID, Price) VALUES"
    " ('P1', '101', '10101', '1010101', 10), ('P1', '102', '0', '0', 1), ('P2', '101', '10101', '1010101', 7);"
    "INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, RecordDate) VALUES ('20260305-001', 'S1', 'K1', '2026-03-05');"
    "INSERT INTO sale_ContractList (ContractID, UniqueOrderID, Num, HaveSend) VALUES ('20260305-001', 40, 1, 1);"
    "INSERT INTO sale_Consignment (ConsigID, SalesID, CustomerID, RecordDate, Days) VALUES"
    " ('20260305-004', 'S1', 'K1', '2026-03-05', 1);"
    "INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, ContractID, UniqueOrderID, Num) VALUES"
    " ('20260305-004', 70, '20260305-001', 40, 1);";

// The helpers below all act on the window w, so open() or ready() must run before any of them.
class DirectShipping : public cs::test::WindowTest<TfConsigment_Direct> {
public:
    // The cases' steps reach the window.
    using WindowTest::w;

    void SetUp() override
    {
        // The clock is set before the rows are loaded and before any window opens, so every
        // proposed number starts from 20260305 and the fixture's -001 contract and -004 shipment
        // count as taken.
        cs::Clock::setToday(QDate(2026, 3, 5));
        db.exec(kFixture);
    }

    TfConsigment_Direct* open()
    {
        // Closing the previous window and letting the event loop settle means each call starts
        // from a new window with freshly proposed numbers, which is what every refusal case relies
        // on.
        if (w)
            w->close();
        cs::test::settle();
        w = new TfConsigment_Direct;
        // PrepareForm must follow construction, because it fills the combos and proposes the
        // numbers the first case checks.
        w->PrepareForm();
        return w;
    }
    QLineEdit* edit(const char* name) { return cs::test::find<QLineEdit>(w, name); }
    QComboBox* combo(const char* name) { return cs::test::find<QComboBox>(w, name); }
    void click(const char* name) { cs::test::find<QPushButton>(w, name)->click(); }
    cs::ui::DbGrid* grid(const char* name) { return cs::test::find<cs::ui::DbGrid>(w, name); }
    // The scratch lines are the dataset of the InvoiceList grid, so setRecNo, setValue and post
    // here act on Temp_ConsignmentList rows.
    cs::db::Dataset* scratch() { return grid("Object_DBGrid_InvoiceList")->dataset(); }

    // Stands on a level-1 product as a click on it does, then takes it with ">>".
    void take(const char* oneId)
    {
        cs::ui::DbGrid* g = grid("Object_DBGrid_One");
        // locate makes the product the current row, and the clicked signal then carries that row
        // at column 0, which is what a mouse click on the grid sends.
        ASSERT_TRUE(g->dataset()->locate("OneID", oneId));
        emit g->clicked(g->dataset()->index(g->dataset()->recNo(), 0));
        click("MoveLeft");
    }
    void setNum(int row, const QVariant& num)
    {
        scratch()->setRecNo(row);
        scratch()->setValue("Num", num);
        // The quantity reaches the table only on post, and a refused post fails the case here.
        ASSERT_TRUE(scratch()->post());
    }
    // A shipment ready to save to K1, found by its title: one valve of quantity 2.
    void ready()
    {
        // Each call opens a new window, so every refusal case starts from fresh numbers and
        // nothing left over from the previous case.
        open();
        edit("CustomerTitle")->setText("甲");
        // FindCus turns the partial title into K1, the only customer in the fixture, and makes it
        // the chosen customer.
        click("FindCus");
        take("101");
        setNum(0, 2);
    }

    QString table(const QString& sql) { return cs::test::rowsOf(sql); }
    // Every table a direct shipment writes, as it stands.
    QString everything()
    {
        QString s;
        // Each table is read in rowid order and joined with a separator, so a row added, removed
        // or changed anywhere shows up as a difference from an earlier snapshot.
        for (const char* t : {"sale_Customer", "sale_Contract", "sale_ContractPay_1", "sale_ContractList",
                              "sale_Consignment", "sale_ConsignmentList", "sale_ReckonCenter", "Temp_ConsignmentList"})
            s += table(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(t))) + "\n--\n";
        return s;
    }
    QString scratchRows()
    {
        // quote(Num) tells a NULL quantity apart from zero or empty text, and UniqueID keeps the
        // rows in the order they were taken.
        return table("SELECT ContractID, OneID, TwoID, ThreeID, Name, Model, Spec, Unit, quote(Num), Price"
                     " FROM Temp_ConsignmentList ORDER BY UniqueID");
    }
};

TEST_F(DirectShipping, ANewCustomerIsCreatedAndShippedToWithAContractOfItsOwn)
{
    open();
    // Fresh numbers: customer, shipment and the dummy contract of today.
    EXPECT_EQ(edit("ID")->text(), "20260305-001");
    EXPECT_EQ(edit("ConsigID")->text(), "20260305-005");
    EXPECT_EQ(w->dummyContractId(), "20260305-002");
    EXPECT_EQ(edit("RecordDate")->text(), "2026-03-05");
    EXPECT_EQ(edit("Days")->text(), "1");
    EXPECT_EQ(edit("PayDay")->text(), "1");
    EXPECT_EQ(edit("Discount")->text(), "0.00");
    QStringList lists, salesmen;
    for (int i = 0; i < combo("PriceID")->count(); ++i)
        lists << combo("PriceID")->itemText(i);
    for (int i = 0; i < combo("Sales")->count(); ++i)
        salesmen << combo("Sales")->itemText(i);
    // The first entry of the price-list combo is a prompt rather than a list, and it is the one
    // selected on opening.
    EXPECT_EQ(lists, QStringList({"选择产品价格表", "标准价", "优惠价"}));
    EXPECT_EQ(combo("PriceID")->currentText(), "选择产品价格表");
    EXPECT_EQ(salesmen, QStringList({"张三", "李四"}));
    EXPECT_EQ(edit("TotalSendListNum")->text(), "0.00");

    // The standard list prices the valve at 10, so with 15 percent off the line gets 10 × 0.85 =
    // 8.5, and the pump gets 1 × 0.85 = 0.85.
    combo("PriceID")->setCurrentText("标准价");
    edit("Discount")->setText("15");
    take("101");
    // A product without models comes without model and spec; a double-click on level 2 is ">>".
    take("102");
    // Level 1 still stands on 102, so the double-click takes the pump a second time, giving the
    // third scratch row that is removed below.
    emit grid("Object_DBGrid_Two")->doubleClicked({});
    EXPECT_EQ(scratchRows(), "20260305-002/101/10101/1010101/阀门/A型/大/台/NULL/8.5\n"
                             "20260305-002/102/0/0/水泵/ / //NULL/0.85\n"
                             "20260305-002/102/0/0/水泵/ / //NULL/0.85");
    // Row 2 is the duplicate pump. MoveRight removes the current scratch row, leaving rows 0 and 1
    // for the quantities.
    scratch()->setRecNo(2);
    click("MoveRight");
    setNum(0, 3);
    setNum(1, 2.5);
    // 5.50 is 3 + 2.5, and the amount is 3 × 8.5 + 2.5 × 0.85 = 27.625, shown to two places as
    // 27.63.
    EXPECT_EQ(edit("TotalSendListNum")->text(), "5.50");
    EXPECT_EQ(edit("TotalSendListAmount")->text(), "27.63");

    // With no customer chosen, the typed title, trimmed of its spaces, becomes a new customer of
    // the salesman picked by name, S2.
    combo("Sales")->setEditText("李四");
    edit("CustomerTitle")->setText(" 新公司 ");
    edit("Target")->setText("杭州");
    edit("PayDay")->setText("30");
    edit("Remark")->setText("急件");
    click("ConsignmentSend");
    ASSERT_EQ(msgs.texts(), QStringList({"恭喜你，发货完成，你可以继续进行发货操作"}));

    EXPECT_EQ(table("SELECT SalesID, Title FROM sale_Customer WHERE CustomerID = '20260305-001'"), "S2/新公司");
    EXPECT_EQ(table("SELECT ContractID, SalesID, CustomerID, Title, Content, RecordDate FROM sale_Contract"
                    " WHERE ContractID = '20260305-002'"),
              "20260305-002/S2/20260305-001/直接发货合同/本合同是为直接发货所虚设/2026-03-05");
    // The made-up contract gets a single payment row with PayScale 100, carrying the typed 30
    // payment days.
    EXPECT_EQ(table("SELECT ContractID, PayScale, Payday FROM sale_ContractPay_1"), "20260305-002/100/30");
    // Each contract line shipped in full, numbered on from the highest stored line.
    EXPECT_EQ(table("SELECT ContractID, UniqueOrderID, OneID, TwoID, ThreeID, Name, Model, Spec, Num, Price, HaveSend"
                    " FROM sale_ContractList WHERE UniqueOrderID > 40 ORDER BY UniqueOrderID"),
              "20260305-002/41/101/10101/1010101/阀门/A型/大/3/8.5/3\n"
              "20260305-002/42/102/0/0/水泵/ / /2.5/0.85/2.5");
    // Address, telephone and contact were left empty, so each is stored as '-'.
    EXPECT_EQ(table("SELECT ConsigID, SalesID, CustomerID, RecordDate, Days, Target, Addr, Tel, Rel, Remark"
                    " FROM sale_Consignment WHERE ConsigID = '20260305-005'"),
              "20260305-005/S2/20260305-001/2026-03-05/1/杭州/-/-/-/急件");
    EXPECT_EQ(table("SELECT UniqueConsigID, SalesID, CustomerID, ContractID, UniqueOrderID, Unit, Num, Price, Days,"
                    " RecordDate FROM sale_ConsignmentList WHERE ConsigID = '20260305-005' ORDER BY UniqueConsigID"),
              "71/S2/20260305-001/20260305-002/41/台/3/8.5/1/2026-03-05\n"
              "72/S2/20260305-001/20260305-002/42//2.5/0.85/1/2026-03-05");
    // The receivable row keeps the unrounded 27.625, both as the amount shipped and as the amount
    // still owed.
    EXPECT_EQ(table("SELECT SalesID, CustomerID, SendDate, Days, SendNum, SendAmount, Arrearage FROM sale_ReckonCenter"
                    " WHERE ConsigID = '20260305-005'"),
              "S2/20260305-001/2026-03-05/1/5.5/27.625/27.625");
    // The scratch is emptied only after everything else has been written.
    EXPECT_EQ(table("SELECT count(*) FROM Temp_ConsignmentList"), "0");

    // Ready for the next one: new numbers, the customer forgotten; salesman, list, discount and
    // payment days kept.
    EXPECT_EQ(edit("ID")->text(), "20260305-002");
    // The new customer took -001, so the next customer is -002, and the shipment and contract
    // numbers each step on by one.
    EXPECT_EQ(edit("ConsigID")->text(), "20260305-006");
    EXPECT_EQ(w->dummyContractId(), "20260305-003");
    EXPECT_TRUE(w->chosenCustomerId().isEmpty());
    for (const char* cleared : {"CustomerTitle", "Target", "Addr", "Tel", "Rel", "Remark"})
        EXPECT_TRUE(edit(cleared)->text().isEmpty()) << cleared;
    EXPECT_EQ(edit("Days")->text(), "1");
    EXPECT_EQ(combo("Sales")->currentText(), "李四");
    EXPECT_EQ(combo("PriceID")->currentText(), "标准价");
    EXPECT_EQ(edit("Discount")->text(), "15");
    EXPECT_EQ(edit("PayDay")->text(), "30");
    EXPECT_EQ(edit("TotalSendListNum")->text(), "0.00");
}

TEST_F(DirectShipping, ThePriceComesFromTheListChosenByTitleLessTheDiscount)
{
    // Four places, an exact half to the even digit.
    const struct { double price, discount, expected; } cases[] = {
        {10, 15, 8.5}, {1, 33.333, 0.6667}, {1, 0.015, 0.9998}, {1, 0.005, 1.0}, {3, 0, 3}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(discountedListPrice(c.price, c.discount), c.expected) << c.price << " " << c.discount;
    EXPECT_DOUBLE_EQ(cs::fmt::roundHalfEven(-0.00025, 4), -0.0002);
    // 2.675 is stored in binary just below the half, yet it rounds to 2.68, so the rounding
    // follows the decimal digits.
    EXPECT_DOUBLE_EQ(cs::fmt::roundHalfEven(2.675, 2), 2.68);

    open();
    const struct { const char* list; const char* discount; const char* product; const char* price; } picks[] = {
        {"优惠价", "0.00", "101", "7.0"},             // the list by its title, not the first one
        {"优惠价", "", "102", "0.0"},                 // no price in that list; an empty discount is 0
        {"选择产品价格表", "10", "101", "0.0"},       // no list chosen
        {"标准价", "33.333", "102", "0.6667"},
    };
    for (const auto& p : picks) {
        combo("PriceID")->setCurrentText(QString::fromUtf8(p.list));
        edit("Discount")->setText(QString::fromUtf8(p.discount));
        take(p.product);
        // The newest scratch row is the one just taken, and quote() shows 7.0 or 0.0, so a real
        // price can be told apart from NULL.
        EXPECT_EQ(table("SELECT quote(Price) FROM Temp_ConsignmentList ORDER BY UniqueID DESC LIMIT 1"), p.price)
            << p.list << " " << p.product;
    }
    // Moved to by the keyboard, a product comes with its own model and spec.
    combo("PriceID")->setCurrentText("标准价");
    edit("Discount")->setText("0");
    // The product is located without the clicked signal, as a keyboard move leaves it, and the
    // level-2 and level-3 codes still come from the valve's own model and spec.
    ASSERT_TRUE(grid("Object_DBGrid_One")->dataset()->locate("OneID", "101"));
    click("MoveLeft");
    EXPECT_EQ(table("SELECT OneID, TwoID, ThreeID, Price FROM Temp_ConsignmentList ORDER BY UniqueID DESC LIMIT 1"),
              "101/10101/1010101/10");
    // A discount that is no number, or no share of the price, adds nothing: beyond 100 the price
    // would turn negative.
    for (const char* d : {".", "150", "100.01", "-5", "1e2"}) {
        msgs.clear();
        edit("Discount")->setText(d);
        click("MoveLeft");
        // Each refusal shows exactly one message, and the scratch keeps its five rows: the four
        // picks plus the keyboard take. 1e2 is 100 in exponent form and is still refused.
        EXPECT_EQ(msgs.texts(), QStringList({"请输入正确的折扣"})) << d;
        EXPECT_EQ(table("SELECT count(*) FROM Temp_ConsignmentList"), "5") << d;
    }
    // All of it off is a discount.
    edit("Discount")->setText("100");
    // Exactly 100 is accepted and gives a price of 10 × 0 = 0.
    click("MoveLeft");
    EXPECT_EQ(table("SELECT quote(Price) FROM Temp_ConsignmentList ORDER BY UniqueID DESC LIMIT 1"), "0.0");
}

TEST_F(DirectShipping, EachRefusalInTurnWritesNothing)
{
    // This snapshot is taken before any window opens, and every case must bring the database back
    // to it once the scratch is emptied.
    const QString before = everything();
    // Each entry pairs the single message expected with a change that spoils a shipment otherwise
    // ready to save.
    const struct { const char* message; std::function<void(DirectShipping&)> spoil; } cases[] = {
        {"没有完整输入客户信息", [](DirectShipping& t) { t.edit("CustomerTitle")->clear(); }},
        {"没有完整输入客户信息", [](DirectShipping& t) { t.combo("Sales")->setEditText(""); }},
        {"客户编号重复，请重新输入", [](DirectShipping& t) {
             t.edit("CustomerTitle")->setText("新公司");
             // K1 is already a stored customer number, so a new customer cannot take it.
             t.edit("ID")->setText("K1");
         }},
        {"客户编号不能含有控制字符、换行、文字方向字符或零宽空格等看不见的字符。", [](DirectShipping& t) {
             t.edit("CustomerTitle")->setText("新公司");
             // U+202E is a text-direction override, which cannot be seen on screen.
             t.edit("ID")->setText(QStringLiteral("K\u202E9"));
         }},
        {"没有找到销售员编号", [](DirectShipping& t) {
             t.edit("CustomerTitle")->setText("新公司");
             t.edit("ID")->setText("K9");
             // The typed salesman name matches neither stored salesman.
             t.combo("Sales")->setEditText("王五");
         }},
        {"请输入发货单号", [](DirectShipping& t) { t.edit("ConsigID")->clear(); }},
        {"请输入发货单号", [](DirectShipping& t) { t.edit("ConsigID")->setText("\u3000 "); }},
        {"请输入在途天数", [](DirectShipping& t) { t.edit("Days")->clear(); }},
        {"请输入在途天数", [](DirectShipping& t) { t.edit("Days")->setText("2.5"); }},
        {"在途天数不能超过32767天，请重新输入", [](DirectShipping& t) { t.edit("Days")->setText("999999999"); }},
        {"发货单号不能含有控制字符、换行、文字方向字符或零宽空格等看不见的字符。",
         [](DirectShipping& t) { t.edit("ConsigID")->setText(QStringLiteral("20260305-\u2066009")); }},
        {"发货单号重复，请重新输入", [](DirectShipping& t) { t.edit("ConsigID")->setText("20260305-004"); }},
        {"请输入发货日期", [](DirectShipping& t) { t.edit("RecordDate")->clear(); }},
        {"请输入正确的发货日期", [](DirectShipping& t) { t.edit("RecordDate")->setText("2026-13-01"); }},
        {"请选择要发货的产品", [](DirectShipping& t) {
             t.scratch()->first();
             // Removing the only scratch line leaves nothing to ship.
             t.click("MoveRight");
         }},
        // A typed title that exists is not chosen by itself.
        {"没有输入客户信息，请先选择客户。", [](DirectShipping& t) {
             t.open();
             t.take("101");
             t.setNum(0, 2);
             t.edit("CustomerTitle")->setText("甲公司");
             t.combo("Sales")->setEditText("张三");
         }},
        {"请输入发货数量", [](DirectShipping& t) { t.take("102"); }},
        // Quantity and price each within what an amount holds, their product not: 2e11 × 10.
        {"金额超出了允许的范围（绝对值不能超过1,000,000,000,000）。", [](DirectShipping& t) {
             t.scratch()->setRecNo(0);
             t.scratch()->setValue("Price", 10);
             // Price and Num are set on the same row before a single post, and a successful post
             // shows each value fits on its own.
             t.scratch()->setValue("Num", 2e11);
             EXPECT_TRUE(t.scratch()->post());
         }},
        {"系统检测到本次发货的客户和销售员以及合同之间的对应关系不正确。",
         [](DirectShipping& t) { t.w->LoadCustomer("S2", "K1", "甲公司"); }},
        {"付款天数必须是整数，请重新输入", [](DirectShipping& t) { t.edit("PayDay")->setText("1.5"); }},
        {"付款天数必须是整数，请重新输入", [](DirectShipping& t) { t.edit("PayDay")->setText("40000"); }},
    };
    for (const auto& c : cases) {
        ready();
        // The spoiling change runs in a fresh window from ready(), so no change carries over into
        // the next case.
        c.spoil(*this);
        const QString scratchBefore = scratchRows();
        msgs.clear();
        click("ConsignmentSend");
        // All messages are joined, so a case passes only when its single message is the only one
        // shown.
        EXPECT_EQ(msgs.texts().join('|').toStdString(), c.message);
        // Nothing written; the scratch as it was (before it was put in the fixture's state).
        EXPECT_EQ(scratchRows(), scratchBefore) << c.message;
        // ready() filled the scratch, so it is cleared before the comparison, since everything()
        // also covers Temp_ConsignmentList.
        db.exec("DELETE FROM Temp_ConsignmentList");
        EXPECT_EQ(everything(), before) << c.message;
    }
}

TEST_F(DirectShipping, AFailureAtTheLastStatementLeavesNothingButTheNewCustomer)
{
    open();
    take("101");
    setNum(0, 4);
    edit("CustomerTitle")->setText("新公司");
    combo("Sales")->setEditText("张三");
    const QString scratchBefore = scratchRows();
    // The trigger aborts any delete from the scratch, the last thing a save does, so every earlier
    // write of the save runs first.
    db.exec("CREATE TRIGGER fail_last BEFORE DELETE ON Temp_ConsignmentList BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const QString before = everything();
    click("ConsignmentSend");
    // There is exactly one message, it is critical, and the transaction must be closed afterwards.
    ASSERT_EQ(msgs.records().size(), 1u);
    EXPECT_EQ(msgs.records()[0].kind, cs::ui::MsgKind::Critical);
    EXPECT_FALSE(cs::db::inTransaction());
    // The customer keeps its own commit; the contract, term, lines, shipment and receivable row
    // are all gone with the failure, and the window keeps what was typed.
    EXPECT_EQ(table("SELECT CustomerID, SalesID, Title FROM sale_Customer WHERE Title = '新公司'"),
              "20260305-001/S1/新公司");
    db.exec("DROP TRIGGER fail_last");
    EXPECT_EQ(scratchRows(), scratchBefore);
    // Removing the committed customer must leave the database exactly as it was before the save.
    db.exec("DELETE FROM sale_Customer WHERE Title = '新公司'");
    EXPECT_EQ(everything(), before);
    // A failed save does not move the shipment number on.
    EXPECT_EQ(edit("ConsigID")->text(), "20260305-005");

    // Saved again, it finds the customer by its title and ships.
    msgs.clear();
    click("ConsignmentSend");
    EXPECT_EQ(msgs.texts(), QStringList({"恭喜你，发货完成，你可以继续进行发货操作"}));
}

TEST_F(DirectShipping, ANumberTakenMeanwhileGivesWayToTheNextFreeOne)
{
    ready();
    ASSERT_EQ(w->dummyContractId(), "20260305-002");
    // Another workstation stores a contract under the proposed number, and a line numbered 50.
    db.exec("INSERT INTO sale_Contract (ContractID, Title) VALUES ('20260305-002', '别人的合同');"
            "INSERT INTO sale_ContractList (ContractID, UniqueOrderID, Num) VALUES ('20260305-002', 50, 9)");
    click("ConsignmentSend");
    ASSERT_EQ(msgs.texts(), QStringList({"恭喜你，发货完成，你可以继续进行发货操作"}));
    EXPECT_EQ(table("SELECT ContractID, Title FROM sale_Contract WHERE ContractID LIKE '20260305-00%' ORDER BY UniqueID"),
              "20260305-001/\n20260305-002/别人的合同\n20260305-003/直接发货合同");
    // HaveSend 2 is the quantity 2 from ready(), shipped in full.
    EXPECT_EQ(table("SELECT ContractID, UniqueOrderID, HaveSend FROM sale_ContractList ORDER BY UniqueID"),
              "20260305-001/40/1\n20260305-002/50/0\n20260305-003/51/2");
    // The shipment line points at the contract under its new number and line, for the chosen
    // customer K1.
    EXPECT_EQ(table("SELECT ContractID, UniqueOrderID, CustomerID FROM sale_ConsignmentList WHERE ConsigID = '20260305-005'"),
              "20260305-003/51/K1");
    EXPECT_EQ(table("SELECT count(*) FROM sale_ContractPay_1 WHERE ContractID = '20260305-003'"), "1");
}

TEST_F(DirectShipping, AShipmentNumberStoredByAnotherProgramDuringTheSaveIsRefused)
{
    ready();
    const QString number = edit("ConsigID")->text();
    const QString before = everything();
    {
        // Stored when the save, its checks passed, reads the lines it is about to write.
        cs::test::WritesOnRead other(db, "Temp_ConsignmentList", "Spec",
                                     QStringLiteral("INSERT INTO sale_Consignment (ConsigID, CustomerID) VALUES ('%1', 'K9')")
                                         .arg(number));
        click("ConsignmentSend");
        // SQLITE_OK shows the competing insert really happened, so the refusal comes from the save
        // seeing it.
        ASSERT_EQ(other.result(), SQLITE_OK) << other.error().toStdString();
    }
    EXPECT_EQ(msgs.texts(), QStringList({"发货单号重复，请重新输入"}));
    db.exec(QStringLiteral("DELETE FROM sale_Consignment WHERE CustomerID = 'K9'"));
    // Once the marker row is gone, nothing of the refused save remains.
    EXPECT_EQ(everything(), before);
    EXPECT_FALSE(cs::db::inTransaction());
}

TEST_F(DirectShipping, TheCustomerComesFromThePickerTheFindOrTheCard)
{
    open();
    // The picker hands over by its exit button; the title argument is not used.
    ModalScript modal;
    // The picker is searched for K1 and closed by its exit button, and the chosen customer is
    // handed back on that close.
    modal.then([](QDialog* d) {
        cs::test::find<QLineEdit>(d, "Edit_Customer")->setText("K1");
        cs::test::find<QPushButton>(d, "Find_Customer")->click();
        cs::test::find<QPushButton>(d, "Exit_Form")->click();
    });
    click("CustomerOld");
    cs::test::settle();
    EXPECT_TRUE(modal.done());
    // The chosen salesman and customer read together as S1K1.
    EXPECT_EQ(w->chosenSalesId() + w->chosenCustomerId(), "S1K1");
    EXPECT_EQ(combo("Sales")->currentText() + edit("ID")->text() + edit("CustomerTitle")->text(), "张三K1甲公司");

    // The find: a title text with a wildcard matches nothing and changes nothing.
    open();
    edit("CustomerTitle")->setText("%");
    click("FindCus");
    EXPECT_TRUE(w->chosenCustomerId().isEmpty());
    EXPECT_EQ(edit("CustomerTitle")->text(), "%");
    // A lower-case k1 still finds K1 by number.
    edit("ID")->setText("k1");
    click("FindCus");
    EXPECT_EQ(w->chosenCustomerId(), "K1");
    EXPECT_EQ(edit("CustomerTitle")->text(), "甲公司");
    // The receiver's address from the card, Null columns left as they are.
    edit("Tel")->setText("原电话");
    // AddrDblClick copies address and contact from K1's card, and its NULL telephone leaves the
    // typed one alone.
    w->AddrDblClick();
    EXPECT_EQ(edit("Addr")->text() + edit("Rel")->text() + edit("Tel")->text(), "甲地址甲联系人原电话");
    EXPECT_TRUE(msgs.texts().isEmpty());

    // Esc is the exit button.
    w->show();
    // Esc closes the window and it is deleted, which the guarded pointer w reports as null.
    QTest::keyClick(w, Qt::Key_Escape);
    cs::test::settle();
    EXPECT_TRUE(w.isNull());
}

TEST_F(DirectShipping, PrintingRunsTheChecksAndSavesOnlyTheNewCustomer)
{
    open();
    take("101");
    setNum(0, 2);
    edit("CustomerTitle")->setText("新公司");
    combo("Sales")->setEditText("李四");
    QStringList printed;
    // The waiting driver receives the preview dialog and collects every text item from every page.
    cs::report::PreviewDialog::setWaitingDriver([&](cs::report::PreviewDialog* d) {
        for (const auto& page : d->document().pages)
            for (const auto& item : page.items)
                printed << item.text;
    });
    // Previewing runs the save's checks, and the absence of any message shows they all passed.
    click("ConsignmentView");
    cs::report::PreviewDialog::setWaitingDriver({});
    EXPECT_TRUE(msgs.texts().isEmpty());
    for (const char* text : {"收货单位：新公司", "发货单号：20260305-005", "销售员：李四"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(text))) << text;
    // Only the customer is written: one new customer, while shipments and contracts keep their
    // single fixture rows.
    EXPECT_EQ(table("SELECT count(*) FROM sale_Customer WHERE Title = '新公司'"), "1");
    EXPECT_EQ(table("SELECT count(*) FROM sale_Consignment"), "1");
    EXPECT_EQ(table("SELECT count(*) FROM sale_Contract"), "1");
}

} // namespace

// A quantity typed into a line shows the line's amount whole, and the totals follow it at once.
TEST_F(DirectShipping, ALineAmountShowsWholeAndTheTotalsFollowIt)
{
    // A price of 1250 makes the line amount 3 × 1250 = 3,750, wide enough to need a thousands
    // separator.
    db.exec("UPDATE sale_ProductPriceSub SET Price = 1250 WHERE PriceID = 'P1' AND OneID = '101'");
    open();
    w->show();
    // The window is shown and made active so the grid can take focus and receive typed keys.
    QApplication::setActiveWindow(w);
    cs::test::settle();
    combo("PriceID")->setCurrentText("标准价");
    take("101");
    cs::ui::DbGrid* lines = grid("Object_DBGrid_InvoiceList");
    lines->setFocus();
    cs::test::settle();
    // typeIntoCell types the quantity through the cell editor, as a clerk would.
    cs::test::typeIntoCell(*lines, "Num", "3");
    EXPECT_EQ(scratch()->text("Amount"), "3,750.00");
    EXPECT_EQ(edit("TotalSendListAmount")->text(), "3,750.00");
    // Even with the wider amount, no column is cut short or scrolled out of view.
    EXPECT_EQ(cs::test::cutColumns(*lines), QStringList());
    EXPECT_EQ(cs::test::columnsOutOfSight(*lines), QStringList());
}
