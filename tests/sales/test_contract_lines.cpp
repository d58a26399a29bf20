/*
 * Exercises the order line window TfOrderProductAdd together with discountedPrice,
 * readProductCodeLengths and the modal opener OpenOrderProductAdd. The fixture opens the window
 * through SetParams and then PrepareForm, with the WindowTest base supplying w, db and msgs. Tests
 * fill the product boxes by clicking product grids or choosing code combos, type the quantity and
 * price, and save. They then read sale_ContractList back through lines(), so the line number, the
 * codes, the text cleaning and the discounted list price can all be compared as one string per
 * line.
 */
#include "sales/TfOrderProductAdd.h"
#include "sales/Openers.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace cs::sales;
using cs::test::MessageScript;
using cs::test::ModalScript;
using cs::test::TestDb;

namespace {

// A valve without models; a pump with two models, the first with two specifications; a product
// whose codes are shorter than the code lengths. Price list P1: the pump A 小 at 200, the valve
// at 120. C1 has 12.5 % discount, C2 none (Null), C3 no price list.
const char* kFixture =
    "INSERT INTO sale_ProductOne (OneID, Name, Unit) VALUES ('101', '阀门', '个'), ('102', '水泵', '台'), ('7', '短码品', '件');"
    "INSERT INTO sale_ProductTwo (OneID, TwoID, Model) VALUES ('102', '10201', 'A型'), ('102', '10202', 'B型'),"
    " ('7', '7A', '短型');"
    "INSERT INTO sale_ProductThree (TwoID, ThreeID, Spec) VALUES ('10201', '1020101', '小'), ('10201', '1020102', '中');"
    "INSERT INTO sale_ProductPriceSub (PriceID, OneID, TwoID, ThreeID, Price) VALUES"
    " ('P1', '102', '10201', '1020101', 200), ('P1', '101', '0', '0', 120), ('P2', '102', '10201', '1020101', 999);"
    "INSERT INTO sale_Contract (ContractID, PriceID, Discount) VALUES ('C1', 'P1', 12.5), ('C2', 'P1', NULL), ('C3', NULL, 0);"
    "INSERT INTO sale_ContractList (ContractID, UniqueOrderID, Name, Num, Price) VALUES ('OTHER', 41, '旧', 1, 1);";

// Each test gets a fresh fixture, so the data above is all there is before a test body runs.
class ContractLines : public cs::test::WindowTest<TfOrderProductAdd> {
protected:
    void SetUp() override { db.exec(kFixture); }

    // addFlag 1 starts a new line for the contract; 0 with a UniqueID opens that stored line for
    // modifying.
    TfOrderProductAdd* open(const QString& contract, int addFlag = 1, int uniqueId = 0)
    {
        w = new TfOrderProductAdd;
        // SetParams must precede PrepareForm, which loads the line or prepares an empty one and
        // reads the contract's price list and discount.
        w->SetParams(contract, addFlag, uniqueId);
        w->PrepareForm();
        return w;
    }

    QString text(const char* name) { return cs::test::find<QLineEdit>(w, name)->text(); }
    // Sets the text without emitting edit signals; the boxes are read when saving, which is enough
    // for these tests.
    void type(const char* name, const QString& t) { cs::test::find<QLineEdit>(w, name)->setText(t); }
    QPushButton* button(const char* name) { return cs::test::find<QPushButton>(w, name); }
    QCheckBox* box(const char* name) { return cs::test::find<QCheckBox>(w, name); }
    QComboBox* combo(const char* name) { return cs::test::find<QComboBox>(w, name); }

    // Clicks the row of a product grid whose column has the value.
    void clickGrid(const char* grid, const char* column, const QString& value)
    {
        auto* g = cs::test::find<cs::ui::DbGrid>(w, grid);
        cs::db::Dataset* ds = g->dataset();
        // The assertion stops the helper when no row has the value; locate also makes that row
        // current, so recNo gives its row.
        ASSERT_TRUE(ds->locate(column, value)) << value.toStdString();
        const QModelIndex index = ds->index(ds->recNo(), 0);
        g->setCurrentIndex(index);
        // setCurrentIndex does not emit clicked, so the click the window handles is emitted by
        // hand.
        emit g->clicked(index);
    }
    // Codes come first, then names, joined with '/', so empty boxes show as adjacent slashes.
    QString product() { return QStringList{text("OneID"), text("TwoID"), text("ThreeID"), text("Name"), text("Model"), text("Spec")}.join('/'); }

    QStringList lines(const QString& contract)
    {
        QStringList out;
        // Rows come in UniqueID order and each gives its ten columns joined by '/', with NULL as
        // an empty field.
        cs::db::Query q("SELECT UniqueOrderID, OneID, TwoID, ThreeID, Name, Model, Spec, Num, Price, HaveSend "
                        "FROM sale_ContractList WHERE ContractID = :c ORDER BY UniqueID", cs::db::Params{{"c", contract}});
        q.exec();
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < 10; ++i)
                row << q.value(i).toString();
            out << row.join('/');
        }
        return out;
    }
};

} // namespace

TEST(ContractLinePrice, DiscountIsAppliedWithoutRoundingToTheCent)
{
    // The price is less the discount, with nothing rounded: 120 * 0.85 = 102, 33.33 * 0.9 =
    // 29.997, 200 * 0.875 = 175.
    EXPECT_EQ(discountedPrice(120, 15), "102");
    EXPECT_EQ(discountedPrice(33.33, 10), "29.997");
    EXPECT_EQ(discountedPrice(200, 12.5), "175");
    EXPECT_EQ(discountedPrice(200, 0), "200");
}

TEST_F(ContractLines, GridsTakeTheProductAndTheListPriceLessTheDiscount)
{
    open("C1");
    // A new line starts empty, with the codes "0", whatever the first grid row was.
    EXPECT_EQ(product(), "0/0/0///");
    // A new line can be saved at once, while adding another waits until it is.
    EXPECT_FALSE(button("AddProduct")->isEnabled());
    EXPECT_TRUE(button("SaveProduct")->isEnabled());

    // Without "自动价格" the price is left alone.
    type("Price", "9");
    // Clicking a product fills its first model and first spec, but with auto price off the typed 9
    // stays.
    clickGrid("Object_DBGrid_One", "OneID", "102");
    EXPECT_EQ(product(), "102/10201/1020101/水泵/A型/小");
    EXPECT_EQ(text("Price"), "9");

    // With auto price on, P1's 200 for 水泵 A型 小 less C1's 12.5 % gives 175.
    box("CheckBox")->setChecked(true);
    clickGrid("Object_DBGrid_Three", "ThreeID", "1020101");
    EXPECT_EQ(text("Price"), "175");
    // A model without level-3 rows (规格): nothing of the model chosen before is kept.
    clickGrid("Object_DBGrid_Two", "TwoID", "10202");
    // P1 has no price for model 10202, so the price box is emptied.
    EXPECT_EQ(product(), "102/10202/0/水泵/B型/小");
    EXPECT_EQ(text("Price"), "") << "not in the price list";
    // A product without models keeps the model box and gets the codes "0".
    clickGrid("Object_DBGrid_One", "OneID", "101");
    // P1's 120 for the valve less 12.5 % gives 105.
    EXPECT_EQ(product(), "101/0/0/阀门/B型/小");
    EXPECT_EQ(text("Price"), "105");
}

TEST_F(ContractLines, PriceWithoutDiscountOrWithoutPriceList)
{
    struct Case {
        const char* contract;
        const char* price;
    };
    // C2's NULL discount counts as none, giving the full 200; C3 has no price list, so the price
    // stays empty.
    for (const Case& c : {Case{"C2", "200"}, Case{"C3", ""}}) {
        open(c.contract);
        box("CheckBox")->setChecked(true);
        clickGrid("Object_DBGrid_One", "OneID", "102");
        EXPECT_EQ(text("Price"), c.price) << c.contract;
        // Closing and settling frees the window before the next pass reopens w.
        w->close();
        cs::test::settle();
    }
}

TEST_F(ContractLines, CodeListsUseTheStoredCodesOfShortCodes)
{
    // With sale_ProductDigit empty the lengths fall back to 3 for level 1 and 7 for level 3.
    EXPECT_EQ(readProductCodeLengths().l1, 3);
    EXPECT_EQ(readProductCodeLengths().l3, 7);
    open("C1");
    EXPECT_FALSE(combo("ComboBox_One")->isVisibleTo(w));
    // The code combos are hidden until code input is switched on.
    box("CodeInput")->click();
    EXPECT_TRUE(combo("ComboBox_One")->isVisibleTo(w));
    EXPECT_EQ(combo("ComboBox_One")->itemText(0), "101 阀门");

    box("CheckBox")->setChecked(true);
    combo("ComboBox_One")->setCurrentIndex(combo("ComboBox_One")->findData("102"));
    // Lower level entries show only the part of the code after the parent's code, so 10201 under
    // 102 shows as 01.
    EXPECT_EQ(combo("ComboBox_Two")->itemText(0), "01 A型");
    EXPECT_EQ(combo("ComboBox_Three")->itemText(1), "02 中");
    EXPECT_EQ(product(), "102/10201/1020101/水泵/A型/小");
    // Choosing a product through the combos fills it and prices it as the grid click does: 200
    // less 12.5 % = 175.
    EXPECT_EQ(text("Price"), "175");
    combo("ComboBox_Three")->setCurrentIndex(1);
    // Spec 中 has no price in P1, so the price is emptied.
    EXPECT_EQ(product(), "102/10201/1020102/水泵/A型/中");
    EXPECT_EQ(text("Price"), "");

    // "7" is shorter than three characters: cutting the entry's text would give "7 短".
    combo("ComboBox_One")->setCurrentIndex(combo("ComboBox_One")->findData("7"));
    // The codes are taken from the stored values, so product 7 with model 7A and no spec gets
    // ThreeID 0 and an empty Spec.
    EXPECT_EQ(product(), "7/7A/0/短码品/短型/");
    type("Num", "1");
    type("Price", "3");
    button("SaveProduct")->click();
    // The line number 42 follows 41, the highest UniqueOrderID in the table, even though that line
    // belongs to contract OTHER.
    EXPECT_EQ(lines("C1"), QStringList{"42/7/7A/0/短码品/短型//1/3/0"});

    // Lengths of the table when it has a row.
    db.exec("INSERT INTO sale_ProductDigit (OneID, TwoID, ThreeID) VALUES (2, 4, 6)");
    // Once sale_ProductDigit has a row, the lengths are read from it: TwoID 4.
    EXPECT_EQ(readProductCodeLengths().l2, 4);
}

TEST_F(ContractLines, SavingChecksTheBoxesAndNumbersTheLine)
{
    open("C1");
    const int height = w->height();
    // Option shows the AutoAdd box and makes the window 30 taller; a second click undoes both; the
    // third leaves it shown for later.
    button("Option")->click();
    EXPECT_TRUE(box("AutoAdd")->isVisibleTo(w));
    EXPECT_EQ(w->height(), height + 30);
    button("Option")->click();
    EXPECT_FALSE(box("AutoAdd")->isVisibleTo(w));
    EXPECT_EQ(w->height(), height);
    button("Option")->click();

    // Free text: a typed name, no product chosen.
    type("Name", "安装服务");
    // A typed name with a quantity but no price is refused with the general message.
    type("Num", "2");
    button("SaveProduct")->click();
    EXPECT_EQ(msgs.last(), "请选择产品和完整输入数量、单价后才能保存");
    // A box that holds something, but no number, is named.
    const struct {
        const char* num;
        const char* price;
        const char* message;
    } notNumbers[] = {
        {"2", ".", "单价必须是数字，请重新输入"},
        {"12abc", "50", "数量必须是数字，请重新输入"},
        {"2", "1.5.0", "单价必须是数字，请重新输入"},
    };
    for (const auto& c : notNumbers) {
        msgs.clear();
        type("Num", c.num);
        type("Price", c.price);
        button("SaveProduct")->click();
        EXPECT_EQ(msgs.texts(), QStringList{c.message}) << c.num << " " << c.price;
    }
    // None of the refused attempts stored a line.
    EXPECT_TRUE(lines("C1").isEmpty());
    msgs.clear();
    type("Num", "2");

    type("Price", "50.5");
    button("SaveProduct")->click();
    // Free text is stored with the codes 0 and the next line number 42.
    EXPECT_EQ(lines("C1"), QStringList{"42/0/0/0/安装服务///2/50.5/0"});
    // After a save, adding is enabled and saving is not, until AddProduct starts another line.
    EXPECT_TRUE(button("AddProduct")->isEnabled());
    EXPECT_FALSE(button("SaveProduct")->isEnabled());

    // 自动增加: after the save the window is ready for the next line.
    box("AutoAdd")->setChecked(true);
    button("AddProduct")->click();
    clickGrid("Object_DBGrid_One", "OneID", "101");
    type("Num", "3");
    type("Price", "120");
    button("SaveProduct")->click();
    EXPECT_EQ(lines("C1").size(), 2);
    EXPECT_EQ(lines("C1").at(1), "43/101/0/0/阀门///3/120/0");
    EXPECT_EQ(product(), "0/0/0///");
    EXPECT_EQ(text("Num"), "");
    EXPECT_TRUE(button("SaveProduct")->isEnabled());
    EXPECT_TRUE(msgs.texts().isEmpty());
}

TEST_F(ContractLines, ModifyingKeepsCodesAndLineNumber)
{
    // Stored line number 7 of contract C1; its UniqueID is read back to open it.
    db.exec("INSERT INTO sale_ContractList (ContractID, UniqueOrderID, OneID, TwoID, ThreeID, Name, Model, Spec, Num, Price)"
            " VALUES ('C1', 7, '102', '10201', '1020101', '水泵', 'A型', '', 4, 175)");
    const int uid = db.scalar("SELECT UniqueID FROM sale_ContractList WHERE ContractID = 'C1'").toInt();
    open("C1", 0, uid);
    EXPECT_EQ(product(), "102/10201/1020101/水泵/A型/");
    EXPECT_EQ(text("Num"), "4");
    // When modifying, the product grid is disabled so that the product stays fixed.
    EXPECT_FALSE(cs::test::find<cs::ui::DbGrid>(w, "Object_DBGrid_One")->isEnabled());
    type("Num", "4.5");
    // A text pasted over two lines is kept on one; a direction mark goes.
    type("Spec", QStringLiteral("特\r\n急\u202E"));
    // The line number 7 and the codes are kept, the quantity becomes 4.5, and the CR LF turns into
    // one space while the direction mark is dropped.
    button("SaveProduct")->click();
    EXPECT_EQ(lines("C1"), QStringList{"7/102/10201/1020101/水泵/A型/特 急/4.5/175/0"});
}

TEST_F(ContractLines, AFailedSaveWritesNothingAndKeepsTheLine)
{
    // The trigger aborts any insert into sale_ContractList, so the save fails.
    db.exec("CREATE TRIGGER full BEFORE INSERT ON sale_ContractList BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    open("C1");
    type("Name", "安装服务");
    type("Num", "1");
    type("Price", "1");
    button("SaveProduct")->click();
    // One Critical message is shown; no line is stored, and the typed entries stay with saving
    // still enabled for another try.
    ASSERT_EQ(msgs.records().size(), 1u);
    EXPECT_EQ(msgs.records()[0].kind, cs::ui::MsgKind::Critical);
    EXPECT_TRUE(lines("C1").isEmpty());
    EXPECT_TRUE(button("SaveProduct")->isEnabled());
    EXPECT_EQ(text("Name"), "安装服务");
}

TEST_F(ContractLines, OpenerShowsTheWindowModallyAndFreesIt)
{
    ModalScript modal;
    // The callback runs on the dialog while it is shown modally: it fills a line, saves it and
    // exits.
    modal.then([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "订单产品处理");
        cs::test::find<QLineEdit>(d, "Name")->setText("调试");
        cs::test::find<QLineEdit>(d, "Num")->setText("1");
        cs::test::find<QLineEdit>(d, "Price")->setText("80");
        cs::test::find<QPushButton>(d, "SaveProduct")->click();
        cs::test::find<QPushButton>(d, "ExitForm")->click();
    });
    // The opener returns only after the modal dialog ends; settling then lets the freed window's
    // pointer be cleared.
    OpenOrderProductAdd(nullptr, "C1", 1, 0);
    cs::test::settle();
    EXPECT_TRUE(modal.done());
    // The global fOrderProductAdd is expected to be null once the window is gone.
    EXPECT_FALSE(fOrderProductAdd);
    EXPECT_EQ(lines("C1"), QStringList{"42/0/0/0/调试///1/80/0"});
}
