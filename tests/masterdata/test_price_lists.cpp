/*
 * Tests price lists built from the three-level product tree (product, model, specification) held
 * in sale_ProductOne, sale_ProductTwo and sale_ProductThree. CreatePriceList and UpdatePriceList
 * are called directly and checked through the rows helper, which prints every sale_ProductPriceSub
 * row of one list. The dialog TInit_PriceAdd, the window TInit_Price and the report
 * TNark_PriceList are then driven through their buttons, datasets and grids. MessageScript records
 * every message box and supplies scripted answers to questions. Each test makes its own TestDb and
 * seeds kTree, and cs::Clock::setToday fixes the default and print dates.
 */
#include "support/TestSupport.h"
#include "support/CellEditor.h"
#include "masterdata/PriceLists.h"
#include "masterdata/TInit_Price.h"
#include "masterdata/TInit_PriceAdd.h"
#include "masterdata/TNark_PriceList.h"
#include "platform/db/Clock.h"
#include "platform/db/Dataset.h"
#include "platform/report/Preview.h"
#include "platform/ui/DataControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QRadioButton>

using namespace cs::masterdata;
using cs::db::DsState;
using cs::test::MessageScript;
using cs::test::ModalScript;
using cs::test::TestDb;

namespace {
// A product without models, and a product with two models, one of which has three specifications.
const char* kTree =
    "INSERT INTO sale_ProductOne (OneID, Name) VALUES ('101', '阀门'), ('102', '水泵');"
    "INSERT INTO sale_ProductTwo (OneID, TwoID, Model) VALUES ('102', '10201', 'A型'), ('102', '10202', 'B型');"
    "INSERT INTO sale_ProductThree (TwoID, ThreeID, Spec) VALUES ('10201', '1020101', '小'), ('10201', '1020102', '中'),"
    " ('10201', '1020103', '大');";

// Prints each row of list id as "One/Two/Three Name Model Spec =Price", ordered by UniqueID. Null
// Model and Spec print as empty, so a product-only row has three blanks before "=".
// QString::number prints the price, so 12.5 shows as "12.5" and 0 as "0".
QStringList rows(const TestDb& db, const QString& id)
{
    QStringList out;
    cs::db::Query q("SELECT OneID, TwoID, ThreeID, Name, COALESCE(Model, ''), COALESCE(Spec, ''), Price "
                    "FROM sale_ProductPriceSub WHERE PriceID = :id ORDER BY UniqueID", cs::db::Params{{"id", id}});
    q.exec();
    while (q.next())
        out << QStringLiteral("%1/%2/%3 %4 %5 %6 =%7").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                         q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                                                         QString::number(q.value(6).toDouble()));
    return out;
}

// Matches on PriceID, ThreeID and TwoID but not OneID. So ("0","0") hits every product-only row of
// the list; in kTree that is only product 101.
void setPrice(const QString& id, const QString& three, const QString& two, double price)
{
    cs::db::execute("UPDATE sale_ProductPriceSub SET Price = :p WHERE PriceID = :id AND ThreeID = :t AND TwoID = :w",
                    {{"p", price}, {"id", id}, {"t", three}, {"w", two}});
}
} // namespace

// Product 101 has no models and gives one row with TwoID and ThreeID "0". Model 10202 has no specs
// and gives one row with ThreeID "0". Model 10201 gives one row per spec and none of its own: 1 +
// 3 + 1 = 5 rows, all priced 0.
TEST(PriceLists, RowsAreGeneratedFromEveryPathOfTheTree)
{
    TestDb db;
    db.exec(kTree);
    CreatePriceList("P1", "标准价", QDate(2024, 1, 5));
    EXPECT_EQ(rows(db, "P1"), (QStringList{
        "101/0/0 阀门   =0",
        "102/10201/1020101 水泵 A型 小 =0",
        "102/10201/1020102 水泵 A型 中 =0",
        "102/10201/1020103 水泵 A型 大 =0",
        "102/10202/0 水泵 B型  =0",
    }));
    // The date is stored as ISO text.
    EXPECT_EQ(db.scalar("SELECT RecordDate FROM sale_ProductPrice WHERE PriceID = 'P1'").toString(), "2024-01-05");
}

// P1 is rebuilt from the changed tree and prices follow the (OneID, TwoID, ThreeID) path. 1020102
// is gone, so its row goes. 10202 now has spec 1020201, so its path changes from ".../0" (price
// 20) to a new path priced 0. Product 101 keeps 100 under its new name.
TEST(PriceLists, UpdateKeepsThePricesOfPathsThatStillExist)
{
    TestDb db;
    db.exec(kTree);
    CreatePriceList("P1", "标准价", QDate(2024, 1, 5));
    CreatePriceList("P2", "批发价", QDate(2024, 1, 5));
    setPrice("P1", "0", "0", 100);
    setPrice("P1", "1020101", "10201", 11);
    setPrice("P1", "1020103", "10201", 13);
    setPrice("P1", "0", "10202", 20);
    setPrice("P2", "0", "0", 55);
    // Model A's middle spec goes, model B gets its first spec, names change.
    db.exec("DELETE FROM sale_ProductThree WHERE ThreeID = '1020102';"
            "INSERT INTO sale_ProductThree (TwoID, ThreeID, Spec) VALUES ('10202', '1020201', '特');"
            "UPDATE sale_ProductOne SET Name = '球阀' WHERE OneID = '101'");
    UpdatePriceList("P1");
    EXPECT_EQ(rows(db, "P1"), (QStringList{
        "101/0/0 球阀   =100",
        "102/10201/1020101 水泵 A型 小 =11",
        "102/10201/1020103 水泵 A型 大 =13",
        "102/10202/1020201 水泵 B型 特 =0",
    }));
    // Only P1 was rebuilt, so P2 still carries the old product name with its own price 55.
    EXPECT_EQ(rows(db, "P2").first(), "101/0/0 阀门   =55");

    // An update that fails part-way leaves the list as it was.
    const QStringList before = rows(db, "P1");
    // The temporary trigger makes every delete from the price rows fail. Product 103 gives the
    // next update something to change, so the update must reach that failure.
    db.exec("CREATE TEMP TRIGGER refuse BEFORE DELETE ON sale_ProductPriceSub BEGIN SELECT RAISE(ABORT, 'refused'); END");
    db.exec("INSERT INTO sale_ProductOne (OneID, Name) VALUES ('103', '管件')");
    EXPECT_THROW(UpdatePriceList("P1"), cs::db::DbError);
    EXPECT_EQ(rows(db, "P1"), before);
}

// P2 is created from P1 after product 103 was added. It has 6 rows: the 5 paths of P1 plus 103.
// Only the path priced in P1 (1020102, 12.5) carries a price across.
TEST(PriceLists, InheritedListTakesThePricesOfTheSamePaths)
{
    TestDb db;
    db.exec(kTree);
    CreatePriceList("P1", "标准价", QDate(2024, 1, 5));
    setPrice("P1", "1020102", "10201", 12.5);
    db.exec("INSERT INTO sale_ProductOne (OneID, Name) VALUES ('103', '管件')");
    CreatePriceList("P2", "新价", QDate(2024, 2, 1), "P1");
    const QStringList p2 = rows(db, "P2");
    ASSERT_EQ(p2.size(), 6);
    EXPECT_EQ(p2[2], "102/10201/1020102 水泵 A型 中 =12.5");
    EXPECT_EQ(p2[1], "102/10201/1020101 水泵 A型 小 =0");
    EXPECT_EQ(p2[5], "103/0/0 管件   =0");
}

// Each case must produce exactly one message, in a fixed order of checks, and nothing may be
// stored until a valid entry is confirmed.
TEST(PriceListDialog, RefusesInOrderAndCreates)
{
    TestDb db;
    db.exec(kTree);
    CreatePriceList("P1", "标准价", QDate(2024, 1, 5));
    // The date field is filled from this fixed "today", as the check on the RecordDate editor
    // shows.
    cs::Clock::setToday(QDate(2024, 3, 9));
    MessageScript msgs;
    QPointer<TInit_Price> price = new TInit_Price;
    // The open price window is published through the Init_Price global before the dialog opens.
    // The end of the test expects that window to list the new list.
    Init_Price = price;
    price->PrepareForm();
    QPointer<TInit_PriceAdd> w = new TInit_PriceAdd;
    w->PrepareForm();
    auto* id = cs::test::find<QLineEdit>(w, "PriceID");
    auto* title = cs::test::find<QLineEdit>(w, "Title");
    auto* date = cs::test::find<QLineEdit>(w, "RecordDate");
    auto* old = cs::test::find<QLineEdit>(w, "OldPriceID");
    auto* inherit = cs::test::find<QRadioButton>(w, "RadioButton2");
    auto* fresh = cs::test::find<QRadioButton>(w, "RadioButton1");
    auto* config = cs::test::find<QAbstractButton>(w, "Config");
    EXPECT_EQ(date->text(), "2024-03-09");
    EXPECT_TRUE(cs::test::find<QRadioButton>(w, "RadioButton1")->isChecked());

    // One attempt: text for the four editors, the fresh/inherit choice, and the only message
    // expected after Config is clicked.
    struct Case {
        QString id, title, date;
        bool inherit;
        QString old, message;
    };
    // The cases show the order of checks. Empty fields come first, then ID length (21 refused, 20
    // passes), then title length (51 refused, 50 passes), then the date (2024-02-30 refused, leap
    // day 2024-02-29 passes), then a missing inherited ID, the reserved ID, an existing ID, and an
    // unknown inherited list. The third case breaks three rules but reports only the ID, so
    // checking stops at the first failure. "tempid" and "p1" are refused although typed in other
    // case.
    const Case cases[] = {
        {"", "", "", false, "", "请输入完整输入价格编号和标题以及日期"},
        {"P2", "T", "", false, "", "请输入完整输入价格编号和标题以及日期"},
        {QString(21, 'A'), QString(51, 'T'), "bad", true, "", "价格编号长度必须小于20"},
        {QString(20, 'A'), QString(51, 'T'), "bad", true, "", "价格表标题长度必须小于50"},
        // The length is the typed text's, blanks included.
        {" " + QString(20, 'A'), "T", "2024-02-29", false, "", "价格编号长度必须小于20"},
        {QString(20, 'A'), QString(50, 'T'), "2024-02-30", true, "", "请输入正确的编制日期"},
        {QString(20, 'A'), QString(50, 'T'), "2024-02-29", true, "", "您选择通过继承价格表来创建新价格表，但是没有输入被继承的价格表编号"},
        {"tempid", "T", "2024-02-29", false, "", "“TempID”是系统保留的编号，不能用作价格编号"},
        {"p1", "T", "2024-02-29", false, "", "价格编号已经存在，请重新输入"},
        {"P2", "T", "2024-02-29", true, "NOPE", "被继承的价格表不存在，请重新输入被继承的价格表编号"},
    };
    for (const Case& c : cases) {
        msgs.clear();
        id->setText(c.id);
        title->setText(c.title);
        date->setText(c.date);
        (c.inherit ? inherit : fresh)->setChecked(true);
        old->setText(c.old);
        config->click();
        EXPECT_EQ(msgs.texts(), QStringList{c.message}) << c.id.toStdString() << " " << c.date.toStdString();
    }
    // No refused attempt stored a list; only P1 exists.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ProductPrice").toInt(), 1);

    msgs.clear();
    // The padded " P2 " is stored as "P2", so the ID is trimmed for storage even though the length
    // check counts the blanks.
    id->setText(" P2 ");
    title->setText("新价");
    date->setText("2024-02-29");
    inherit->setChecked(true);
    old->setText("P1");
    config->click();
    // Lets queued events run, including the dialog's deferred deletion that the null QPointer
    // check relies on.
    cs::test::settle();
    EXPECT_EQ(msgs.texts(), QStringList{"价格表创建完成"});
    // A successful create closes and frees the dialog.
    EXPECT_FALSE(w);
    EXPECT_EQ(db.scalar("SELECT Title || RecordDate FROM sale_ProductPrice WHERE PriceID = 'P2'").toString(), "新价2024-02-29");
    // The open price-list window shows the lists again.
    EXPECT_EQ(price->queryPrice()->recordCount(), 2);
    delete price;
}

// The window opens on the first list and lets only prices be edited. An empty price blocks leaving
// the row, and Delete asks before removing a list.
TEST(PriceListWindow, EmptyPriceIsRefusedAndDeleteAsksFirst)
{
    TestDb db;
    db.exec(kTree);
    CreatePriceList("P1", "标准价", QDate(2024, 1, 5));
    CreatePriceList("P2", "批发价", QDate(2024, 1, 5));
    MessageScript msgs;
    TInit_Price w;
    w.PrepareForm();
    cs::db::Dataset* rowsDs = w.tablePriceSub();
    EXPECT_EQ(w.shownList(), "P1");
    // The 5 rows are the paths of kTree.
    EXPECT_EQ(rowsDs->rowCount(), 5);
    // Only the price can be typed.
    EXPECT_FALSE(rowsDs->setData(rowsDs->index(0, rowsDs->columnOfField("Name")), "X", Qt::EditRole));
    // An empty price is accepted into the cell, but leaving the row is refused with a message and
    // the row stays in Edit.
    EXPECT_TRUE(rowsDs->setData(rowsDs->index(0, rowsDs->columnOfField("Price")), "", Qt::EditRole));
    EXPECT_FALSE(rowsDs->setRecNo(1));
    EXPECT_EQ(msgs.texts(), QStringList{"请输入价格，没有请保持为0。"});
    EXPECT_EQ(rowsDs->state(), DsState::Edit);
    // Text with a thousands separator, "1,234.5", is accepted and stored as 1234.5 once moving to
    // record 1 posts the row.
    EXPECT_TRUE(rowsDs->setData(rowsDs->index(0, rowsDs->columnOfField("Price")), "1,234.5", Qt::EditRole));
    EXPECT_TRUE(rowsDs->setRecNo(1));
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Price FROM sale_ProductPriceSub WHERE PriceID = 'P1' AND OneID = '101'").toDouble(), 1234.5);
    EXPECT_EQ(rowsDs->text("Price").isEmpty(), false);
    // The grid makes no rows of its own.
    EXPECT_FALSE(rowsDs->insert());

    // Moving to the second list shows its rows.
    ASSERT_TRUE(w.queryPrice()->locate("PriceID", "P2"));
    EXPECT_EQ(w.shownList(), "P2");

    msgs.clear();
    // The first question is answered No, which keeps P2. The second box is only closed.
    msgs.answer(cs::ui::Answer::No).answer(cs::ui::Answer::Closed);
    w.DeleteClick();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ProductPrice").toInt(), 2);
    w.DeleteClick(); // closing the question box goes ahead
    // The list header and all its price rows both go.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ProductPrice WHERE PriceID = 'P2'").toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ProductPriceSub WHERE PriceID = 'P2'").toInt(), 0);
    EXPECT_EQ(msgs.texts(), (QStringList{"你确认要删除本价格表吗？", "你确认要删除本价格表吗？"}));
    // Once P2 is gone, the window shows the remaining list P1.
    EXPECT_EQ(w.shownList(), "P1");
}

// Printing numbers the rows 1 to 5 in UniqueID order. It fills in header and print dates, formats
// prices, and prints each row's deepest non-"0" code before its name.
TEST(PriceListPrint, NumbersTheRowsAndPrintsTheirCodes)
{
    TestDb db;
    db.exec(kTree);
    CreatePriceList("P1", "标准价", QDate(2024, 1, 5));
    setPrice("P1", "0", "0", 1234.5);
    // Rows whose serials are stale from an older print.
    db.exec("UPDATE sale_ProductPriceSub SET Serial = 9");
    cs::Clock::setToday(QDate(2024, 3, 9));
    // Two passes show a second print numbers from 1 again instead of continuing.
    for (int pass = 0; pass < 2; ++pass) {
        TNark_PriceList rep;
        rep.SetPriceList("P1", "标准价", "2024-01-05");
        rep.BuildReport();
        EXPECT_EQ(db.scalar("SELECT group_concat(Serial, ',') FROM (SELECT Serial FROM sale_ProductPriceSub "
                            "WHERE PriceID = 'P1' ORDER BY UniqueID)").toString(), "1,2,3,4,5");
        ASSERT_EQ(rep.document().pageCount(), 1);
        const QStringList texts = rep.document().pages[0].texts();
        EXPECT_TRUE(texts.contains("价格编号：P1 编制日期：2024-01-05"));
        EXPECT_TRUE(texts.contains("打印日期：2024-03-09"));
        // The report shows 1234.5 with a thousands separator and two decimals.
        EXPECT_TRUE(texts.contains("1,234.50"));
        // The printed code is the deepest level the row has.
        const int first = int(texts.indexOf("阀门"));
        ASSERT_GE(first, 1);
        EXPECT_EQ(texts[first - 1], "101");
        EXPECT_TRUE(texts.contains("1020103"));
        EXPECT_TRUE(texts.contains("10202"));
        EXPECT_TRUE(texts.contains("页 共"));
    }
    // The code shown is the last level that is not "0": ("102","10202","0") gives "10202" and
    // ("101","0","0") gives "101".
    EXPECT_EQ(TNark_PriceList::Query_ReportCalcFields("102", "10202", "0"), "10202");
    EXPECT_EQ(TNark_PriceList::Query_ReportCalcFields("101", "0", "0"), "101");
}

// Clicking Print opens a preview of the report. Pressing Print again while that preview waits must
// not leave either report form alive, and must leave the Nark_PriceList global empty and show no
// message.
TEST(PriceListPrint, PrintButtonPreviewsAndClosesTheForm)
{
    TestDb db;
    db.exec(kTree);
    CreatePriceList("P1", "标准价", QDate(2024, 1, 5));
    MessageScript msgs;
    TInit_Price w;
    w.PrepareForm();
    // Print pressed again while the first preview is open: each click's form is freed, the
    // first one too.
    std::vector<QPointer<TNark_PriceList>> forms;
    // The driver runs while each preview waits and records the report form the global points to at
    // that moment. The first call clicks Print again, so the second preview opens inside the first
    // one's wait.
    cs::report::PreviewDialog::setWaitingDriver([&](cs::report::PreviewDialog* d) {
        forms.emplace_back(Nark_PriceList);
        EXPECT_EQ(d->document().pageCount(), 1);
        if (forms.size() == 1)
            cs::test::find<QAbstractButton>(&w, "Print")->click();
    });
    cs::test::find<QAbstractButton>(&w, "Print")->click();
    cs::test::settle();
    // The driver is cleared so later tests get normal previews.
    cs::report::PreviewDialog::setWaitingDriver({});
    ASSERT_EQ(forms.size(), 2u);
    EXPECT_FALSE(forms[0]);
    EXPECT_FALSE(forms[1]);
    EXPECT_FALSE(Nark_PriceList);
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
}

// Button1 posts a pending price edit, then rebuilds the shown list from the current tree. It also
// clears rows left under the reserved "TempID" code.
TEST(PriceListWindow, UpdateButtonSavesTheTypedPriceAndRebuildsTheShownList)
{
    TestDb db;
    MessageScript msgs;
    {
        // Without lists the buttons do nothing.
        TInit_Price empty;
        empty.PrepareForm();
        empty.Button1Click();
        empty.DeleteClick();
        empty.PrintClick();
        EXPECT_TRUE(msgs.texts().isEmpty());
    }
    db.exec(kTree);
    CreatePriceList("P1", "标准价", QDate(2024, 1, 5));
    // Rows an interrupted update of older data left under the reserved code.
    db.exec("INSERT INTO sale_ProductPriceSub (PriceID, OneID, TwoID, ThreeID, Name, Price) VALUES ('TempID', '101', '0', '0', '阀门', 77)");
    TInit_Price w;
    w.PrepareForm();
    cs::db::Dataset* rowsDs = w.tablePriceSub();
    ASSERT_TRUE(rowsDs->locate("OneID", "101"));
    const int priceCol = rowsDs->columnOfField("Price");
    // The price 88 is typed but not posted. Model 10101 then makes path 101/0/0 obsolete, so the
    // posted 88 is dropped with that path.
    ASSERT_TRUE(rowsDs->setData(rowsDs->index(rowsDs->recNo(), priceCol), "88", Qt::EditRole));
    db.exec("INSERT INTO sale_ProductTwo (OneID, TwoID, Model) VALUES ('101', '10101', 'DN50')");
    cs::test::find<QAbstractButton>(&w, "Button1")->click();
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
    EXPECT_EQ(rowsDs->state(), DsState::Browse);
    // The product's own row gave way to its new model; the typed price went with the old path.
    EXPECT_EQ(rows(db, "P1").first(), "101/10101/0 阀门 DN50  =0");
    // The new path 101/10101/0, three specs of 10201 and 10202/0 make 5 rows.
    EXPECT_EQ(rowsDs->rowCount(), 5);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ProductPriceSub WHERE PriceID = 'TempID'").toInt(), 0);

    // A typed price of a path that stays is carried over.
    ASSERT_TRUE(rowsDs->locate("ThreeID", "1020102"));
    // Path 1020102 survives the rebuild, so its typed 12.5 is posted first and then carried into
    // the new rows.
    ASSERT_TRUE(rowsDs->setData(rowsDs->index(rowsDs->recNo(), priceCol), "12.5", Qt::EditRole));
    w.Button1Click();
    EXPECT_EQ(rows(db, "P1")[2], "102/10201/1020102 水泵 A型 中 =12.5");
}

// Return in the price cell editor commits the text, posts the row and moves to the next record,
// with no message.
TEST(PriceListWindow, EnterInThePriceEditorSavesAndGoesToTheNextRow)
{
    TestDb db;
    db.exec(kTree);
    CreatePriceList("P1", "标准价", QDate(2024, 1, 5));
    MessageScript msgs;
    TInit_Price w;
    w.PrepareForm();
    w.show();
    QApplication::setActiveWindow(&w);
    // DBGrid2 is the grid over the price rows, and the editor opens on the Price cell of record 0.
    auto* grid = cs::test::find<cs::ui::DbGrid>(&w, "DBGrid2");
    grid->setFocus();
    grid->setCurrentField("Price");
    QLineEdit* editor = cs::test::openCellEditor(*grid);
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "99.5");
    QTest::keyClick(editor, Qt::Key_Return);
    cs::test::settle();
    // Return moved from record 0 to record 1 and the row was posted (Browse).
    EXPECT_EQ(w.tablePriceSub()->recNo(), 1);
    EXPECT_EQ(w.tablePriceSub()->state(), DsState::Browse);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Price FROM sale_ProductPriceSub WHERE OneID = '101'").toDouble(), 99.5);
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
}

// Prices typed into a list that held none show whole, row after row.
TEST(PriceListWindow, TypedPricesShowWhole)
{
    TestDb db;
    db.exec(kTree);
    CreatePriceList("P1", "标准价", QDate(2024, 1, 5));
    MessageScript msgs;
    TInit_Price w;
    w.PrepareForm();
    w.show();
    QApplication::setActiveWindow(&w);
    cs::test::settle();
    auto* grid = cs::test::find<cs::ui::DbGrid>(&w, "DBGrid2");
    grid->setFocus();
    grid->setCurrentField("Price");
    // Return moves down a row after each save, so the two prices land on two consecutive rows.
    for (const char* typed : {"1250", "1850"}) {
        QLineEdit* editor = cs::test::openCellEditor(*grid);
        ASSERT_TRUE(editor);
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        cs::test::settle();
    }
    // SQLite prints these stored prices as "1250.0" and "1850.0", so they are held as reals.
    EXPECT_EQ(db.scalar("SELECT group_concat(Price, '/') FROM (SELECT Price FROM sale_ProductPriceSub WHERE Price > 0"
                        " ORDER BY Price)").toString(), "1250.0/1850.0");
    // Neither grid helper may report any column.
    EXPECT_EQ(cs::test::cutColumns(*grid), QStringList());
    EXPECT_EQ(cs::test::columnsOutOfSight(*grid), QStringList());
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
}
