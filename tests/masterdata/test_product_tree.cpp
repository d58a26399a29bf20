/*
 * Tests TInit_Product, which edits the product tree through three linked datasets. tableOne holds
 * products, tableTwo the models of the selected product, and tableThree the specifications of the
 * selected model. It also tests TInit_ProductDigit, which stores one row of three code lengths
 * behind Modify, Save and Cancel buttons whose enabled states follow the dataset state. The tests
 * drive the forms through their click handlers, datasets, grid editors and focus changes.
 * MessageScript records every message, and many tests require that none appear.
 */
#include "support/CellEditor.h"
#include "support/TestSupport.h"
#include "common/HelpList.h"
#include "masterdata/TInit_Price.h"
#include "masterdata/TInit_Product.h"
#include "masterdata/TInit_ProductDigit.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

using namespace cs::masterdata;
using cs::db::DsState;
using cs::test::MessageScript;
using cs::test::TestDb;

namespace {
// Product 101 has models 10101, which has spec 1010101, and 10102 with none. Product 102 has no
// models.
const char* kTree =
    "INSERT INTO sale_ProductOne (OneID, Name, Unit) VALUES ('101', '阀门', '台'), ('102', '水泵', '台');"
    "INSERT INTO sale_ProductTwo (OneID, TwoID, Model) VALUES ('101', '10101', 'DN50'), ('101', '10102', 'DN80');"
    "INSERT INTO sale_ProductThree (TwoID, ThreeID, Spec) VALUES ('10101', '1010101', '铸铁');";
} // namespace

// With no product there is no parent for a model or a spec, and each add button shows one message.
TEST(ProductTree, EmptyTreeRefusesChildren)
{
    TestDb db;
    MessageScript msgs;
    TInit_Product w;
    w.PrepareForm();
    w.Two_AddClick();
    w.Three_AddClick();
    EXPECT_EQ(msgs.texts(), (QStringList{"请先增加一级编码，然后再增加二级编码。", "请先增加二级编码，然后再增加三级编码。"}));
    // The grids' own inserts are refused silently.
    EXPECT_FALSE(w.tableTwo()->insert());
    EXPECT_FALSE(w.tableThree()->insert());
    // Still two messages: the refused dataset inserts added none.
    EXPECT_EQ(msgs.texts().size(), 2);
}

TEST(ProductTree, EachLevelRefusesIncompleteAndDuplicateRows)
{
    TestDb db;
    db.exec(kTree);
    MessageScript msgs;
    TInit_Product w;
    w.PrepareForm();
    // The first product is selected: its two models, and the specifications of the first model.
    ASSERT_EQ(w.tableOne()->value("OneID").toString(), "101");
    EXPECT_EQ(w.tableTwo()->rowCount(), 2);
    EXPECT_EQ(w.tableThree()->rowCount(), 1);

    // One level of the tree: its add handler, its dataset, its code and text fields, a code
    // already stored at that level, and the two messages expected.
    struct Case {
        std::function<void()> add;
        cs::db::Dataset* table;
        const char* code;
        const char* text;
        QString existing;   // a code of this level under another parent
        QString incomplete, duplicate;
    };
    const Case cases[] = {
        {[&] { w.One_AddClick(); }, w.tableOne(), "OneID", "Name", "102",
         "输入的一级编码和产品名称不完整，不能保存，请按ESC退出。", "输入的一级编码重复了，不能保存。"},
        {[&] { w.Two_AddClick(); }, w.tableTwo(), "TwoID", "Model", "10102",
         "输入的二级编码和规格不完整，不能保存，请按ESC退出。", "输入的二级编码重复了，不能保存。"},
        {[&] { w.Three_AddClick(); }, w.tableThree(), "ThreeID", "Spec", "1010101",
         "输入的三级编码和规格不完整，不能保存，请按ESC退出。", "输入的三级编码重复了，不能保存。"},
    };
    // Product 101 and model 10101 are reselected before each add, so every new row has the same
    // known parents.
    for (const Case& c : cases) {
        msgs.clear();
        ASSERT_TRUE(w.tableOne()->locate("OneID", "101"));
        ASSERT_TRUE(w.tableTwo()->locate("TwoID", "10101"));
        c.add();
        ASSERT_EQ(c.table->state(), DsState::Insert) << c.code;
        // Only the code is set, so the post is refused as incomplete.
        c.table->setValue(c.code, "999");
        EXPECT_FALSE(c.table->post());
        c.table->setValue(c.text, "文字");
        // With the text now filled in, the stored code makes the post fail as a duplicate.
        c.table->setValue(c.code, c.existing.toLower());
        EXPECT_FALSE(c.table->post());
        EXPECT_EQ(msgs.texts(), (QStringList{c.incomplete, c.duplicate})) << c.code;
        // A refused post keeps the row in Insert. Cancel discards it so the next level starts from
        // Browse.
        EXPECT_EQ(c.table->state(), DsState::Insert);
        c.table->cancel();
    }

    // A model takes the selected product as its parent, whatever code it is typed with.
    msgs.clear();
    // Product 102 has no models, so tableTwo is empty before the add.
    ASSERT_TRUE(w.tableOne()->locate("OneID", "102"));
    EXPECT_EQ(w.tableTwo()->rowCount(), 0);
    w.Two_AddClick();
    // "999" does not start with "102", yet the row is stored under OneID 102.
    w.tableTwo()->setValue("TwoID", "999");
    w.tableTwo()->setValue("Model", "X");
    EXPECT_TRUE(w.tableTwo()->post());
    EXPECT_EQ(db.scalar("SELECT OneID FROM sale_ProductTwo WHERE TwoID = '999'").toString(), "102");
    EXPECT_EQ(w.tableTwo()->rowCount(), 1);
    EXPECT_TRUE(msgs.texts().isEmpty());
}

TEST(ProductTree, ParentsWithShownChildrenAreNotDeleted)
{
    TestDb db;
    db.exec(kTree);
    // Contract K1 names product 102, which matters only for the last delete.
    db.exec("INSERT INTO sale_ContractList (ContractID, OneID, TwoID, ThreeID) VALUES ('K1', '102', '0', '0')");
    MessageScript msgs;
    TInit_Product w;
    w.PrepareForm();
    // Product 101 is selected and has two models; its model 10101 has a spec, so both deletes are
    // refused.
    w.One_DeleteClick();
    w.Two_DeleteClick();
    EXPECT_EQ(msgs.texts(), (QStringList{"有二级编码存在，不能删除。", "有三级编码存在，不能删除。"}));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ProductTwo").toInt(), 2);

    // Deleting the spec shows no message and leaves model 10101 without children, so it can go.
    // Model 10102 remains.
    w.ThreeDeleteClick();
    w.Two_DeleteClick();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ProductThree").toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ProductTwo").toInt(), 1);

    // A product named by contracts but without models goes.
    msgs.clear();
    // Product 102 has no models, and the contract reference does not stop its deletion.
    ASSERT_TRUE(w.tableOne()->locate("OneID", "102"));
    w.One_DeleteClick();
    EXPECT_TRUE(msgs.texts().isEmpty());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ProductOne WHERE OneID = '102'").toInt(), 0);
}

// While a new product is being inserted, the model and spec grids show nothing.
TEST(ProductTree, NewProductEmptiesTheLowerGridsUntilSaved)
{
    TestDb db;
    db.exec(kTree);
    MessageScript msgs;
    TInit_Product w;
    w.PrepareForm();
    w.One_AddClick();
    EXPECT_EQ(w.tableTwo()->rowCount(), 0);
    EXPECT_EQ(w.tableThree()->rowCount(), 0);
    w.tableOne()->setValue("OneID", "103");
    w.tableOne()->setValue("Name", "管件");
    // Adding a model saves the new product first and gives the model that parent.
    w.Two_AddClick();
    EXPECT_EQ(w.tableOne()->state(), DsState::Browse);
    ASSERT_EQ(w.tableTwo()->state(), DsState::Insert);
    EXPECT_EQ(w.tableTwo()->value("OneID").toString(), "103");
    EXPECT_TRUE(msgs.texts().isEmpty());
}

// An empty digits table opens ready for input: only Save is enabled.
TEST(ProductDigits, EmptyTableStartsInputAndRequiresAllThree)
{
    TestDb db;
    MessageScript msgs;
    QPointer<TInit_ProductDigit> w = new TInit_ProductDigit;
    w->PrepareForm();
    auto* modify = cs::test::find<QAbstractButton>(w, "Modify");
    auto* save = cs::test::find<QAbstractButton>(w, "Save");
    auto* cancel = cs::test::find<QAbstractButton>(w, "Cancel");
    EXPECT_FALSE(modify->isEnabled());
    EXPECT_TRUE(save->isEnabled());
    EXPECT_FALSE(cancel->isEnabled());
    // ThreeID is left unset, so Save refuses with one message.
    w->table()->setValue("OneID", 3);
    w->table()->setValue("TwoID", 5);
    w->SaveClick();
    EXPECT_EQ(msgs.texts(), QStringList{"必须输入完整方可保存"});
    // Leaving stores nothing.
    w->Form_ExitClick();
    cs::test::settle();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ProductDigit").toInt(), 0);

    msgs.clear();
    // A fresh form starts from the still-empty table again.
    w = new TInit_ProductDigit;
    w->PrepareForm();
    w->table()->setValue("OneID", 2);
    w->table()->setValue("TwoID", 4);
    w->table()->setValue("ThreeID", 6);
    w->SaveClick();
    EXPECT_TRUE(msgs.texts().isEmpty());
    // After a successful save the form is back in browse, so Modify is enabled again.
    EXPECT_TRUE(cs::test::find<QAbstractButton>(w, "Modify")->isEnabled());
    EXPECT_EQ(db.scalar("SELECT OneID || '-' || TwoID || '-' || ThreeID FROM sale_ProductDigit").toString(), "2-4-6");
    delete w;
}

TEST(ProductTree, CategoryIsTextAndCodesAreTypedInLatin)
{
    TestDb db;
    // Group "阀类" is not in sale_ProductGroup, while "泵类" is.
    db.exec("INSERT INTO sale_ProductGroup (GroupName) VALUES ('泵类');"
            "INSERT INTO sale_ProductOne (OneID, Name, GroupName) VALUES ('101', '阀门', '阀类'), ('102', '水泵', '泵类')");
    MessageScript msgs;
    TInit_Product w;
    w.PrepareForm();
    cs::db::Dataset* one = w.tableOne();
    // A category that is no longer in the list shows an empty cell and keeps its stored text.
    ASSERT_TRUE(one->locate("OneID", "101"));
    // The GroupNameList cell shows only names found in the group table. The stored GroupName text
    // stays untouched.
    EXPECT_EQ(one->text("GroupNameList"), "");
    EXPECT_EQ(one->value("GroupName").toString(), "阀类");
    ASSERT_TRUE(one->locate("OneID", "102"));
    EXPECT_EQ(one->text("GroupNameList"), "泵类");

    // The code column's editor asks for Latin input and takes at most three characters; the
    // name column's does not.
    auto* grid = cs::test::find<cs::ui::DbGrid>(&w, "DBGrid_One");
    QWidget host;
    // Builds the editor the grid's delegate gives for the current row's column. It is parented to
    // host so it is freed with host.
    auto editorOf = [&](const QString& field) {
        const QModelIndex i = one->index(one->recNo(), one->columnOfField(field));
        return qobject_cast<QLineEdit*>(grid->itemDelegateForIndex(i)->createEditor(&host, QStyleOptionViewItem(), i));
    };
    QLineEdit* code = editorOf("OneID");
    QLineEdit* name = editorOf("Name");
    ASSERT_TRUE(code && name);
    EXPECT_TRUE(code->inputMethodHints() & Qt::ImhPreferLatin);
    // At most three characters can be typed into the product code editor.
    EXPECT_EQ(code->maxLength(), 3);
    EXPECT_FALSE(name->inputMethodHints() & Qt::ImhPreferLatin);
    EXPECT_TRUE(msgs.texts().isEmpty());
}

// Each level's name column takes the width its code leaves: whole headings and names, a typical
// name whole even before it is typed, and nothing to scroll sideways, with rows or none.
TEST(ProductTree, NameColumnsShowATypicalNameAndColumnsCanBeDragged)
{
    TestDb db;
    // The layout checks run on an empty table and again after kTree is loaded into the same
    // database.
    for (bool withRows : {false, true}) {
        SCOPED_TRACE(withRows ? "with rows" : "empty");
        if (withRows)
            db.exec(kTree);
        TInit_Product w;
        w.PrepareForm();
        w.show();
        cs::test::settle();
        for (const char* g : {"DBGrid_One", "DBGrid_Two", "DBGrid_Three"}) {
            SCOPED_TRACE(g);
            auto* grid = cs::test::find<cs::ui::DbGrid>(&w, g);
            cs::db::Dataset* ds = grid->dataset();
            // The level's text column is Name, Model or Spec, whichever field this dataset has.
            const int col = ds->columnOfField(ds->findField("Name") ? "Name" : ds->findField("Model") ? "Model" : "Spec");
            ASSERT_GE(col, 0);
            EXPECT_EQ(cs::test::cutColumns(*grid), QStringList());
            EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
            // The column must be at least as wide as a sample long product name in the grid's
            // font.
            EXPECT_GE(grid->columnWidth(col), grid->fontMetrics().horizontalAdvance("不锈钢多级离心泵组"));
            EXPECT_EQ(grid->horizontalHeader()->sectionResizeMode(col), QHeaderView::Interactive);
        }
    }
}

// Modify unlocks the editors, and Cancel restores the stored value and locks them again. A
// non-integer length is refused before anything is written.
TEST(ProductDigits, ModifyCancelAndALengthThatIsNoNumber)
{
    TestDb db;
    db.exec("INSERT INTO sale_ProductDigit (OneID, TwoID, ThreeID) VALUES (3, 5, 7)");
    MessageScript msgs;
    TInit_ProductDigit w;
    w.PrepareForm();
    auto* modify = cs::test::find<QAbstractButton>(&w, "Modify");
    auto* save = cs::test::find<QAbstractButton>(&w, "Save");
    auto* cancel = cs::test::find<QAbstractButton>(&w, "Cancel");
    auto* two = cs::test::find<QLineEdit>(&w, "TwoID");
    EXPECT_TRUE(modify->isEnabled());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(cancel->isEnabled());
    // In browse the editors are read-only, which Modify undoes.
    EXPECT_TRUE(two->isReadOnly());

    modify->click();
    EXPECT_FALSE(modify->isEnabled());
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_FALSE(two->isReadOnly());
    two->setText("6");
    // setText does not emit textEdited, so the signal is raised by hand as a user edit would.
    emit two->textEdited("6");
    cancel->click();
    EXPECT_TRUE(two->isReadOnly());
    // Cancel discards the edit and shows the stored 5 again.
    EXPECT_EQ(two->text(), "5");
    EXPECT_TRUE(modify->isEnabled());

    // The column takes whole numbers only: the edit refuses the text with one message before the
    // write, the row stays in edit, and nothing is stored.
    modify->click();
    two->setText("五");
    emit two->textEdited("五");
    save->click();
    // Exactly one message is recorded, a warning naming the refused text.
    ASSERT_EQ(msgs.records().size(), 1u);
    EXPECT_EQ(msgs.records()[0].kind, cs::ui::MsgKind::Warning);
    EXPECT_EQ(msgs.records()[0].text, "“五”不是有效的整数。");
    EXPECT_EQ(w.table()->state(), DsState::Edit);
    EXPECT_TRUE(save->isEnabled());
    // The stored row still holds 5.
    EXPECT_EQ(db.scalar("SELECT TwoID FROM sale_ProductDigit").toInt(), 5);
    // Lengths in any order are stored as typed.
    two->setText("9");
    emit two->textEdited("9");
    save->click();
    EXPECT_EQ(db.scalar("SELECT OneID || '-' || TwoID || '-' || ThreeID FROM sale_ProductDigit").toString(), "3-9-7");
    EXPECT_TRUE(two->isReadOnly());
}

TEST(ProductTree, HelpButtonsShowTheirTextWithoutWaiting)
{
    TestDb db;
    MessageScript msgs;
    // Help needs the HelpList global to exist; one instance is shared by both forms.
    HelpList = new THelpList;
    TInit_Product product;
    product.PrepareForm();
    cs::test::find<QAbstractButton>(&product, "Help")->click();
    EXPECT_TRUE(HelpList->isVisible());
    // The help window is shown without being modal, so the click returns at once.
    EXPECT_FALSE(HelpList->isModal());
    EXPECT_TRUE(HelpList->text().startsWith("产品编码")) << HelpList->text().left(20).toStdString();
    TInit_Price price;
    price.PrepareForm();
    cs::test::find<QAbstractButton>(&price, "Help")->click();
    // The price window's Help reuses the same window with its own text.
    EXPECT_TRUE(HelpList->text().startsWith("价格单管理")) << HelpList->text().left(20).toStdString();
    EXPECT_TRUE(msgs.texts().isEmpty());
    // The window is deleted through the pointer's data, and settle lets pending events finish.
    delete HelpList.data();
    cs::test::settle();
}

// Moving focus from the product grid's cell editor to the model grid must post the new product row
// without a message.
TEST(ProductTree, LeavingTheGridFromACellEditorSavesTheRow)
{
    TestDb db;
    MessageScript msgs;
    TInit_Product w;
    w.PrepareForm();
    w.show();
    QApplication::setActiveWindow(&w);
    w.One_AddClick();
    w.tableOne()->setValue("Name", "阀门");
    auto* one = cs::test::find<cs::ui::DbGrid>(&w, "DBGrid_One");
    // The editor opens on the OneID cell of the inserted row, and the typed "101" becomes its
    // code.
    QLineEdit* editor = cs::test::openCellEditor(*one);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->hasFocus());
    QTest::keyClicks(editor, "101");
    // Focus moves to the model grid while the editor still holds the typed code.
    cs::test::find<cs::ui::DbGrid>(&w, "DBGrid_Two")->setFocus();
    cs::test::settle();
    EXPECT_EQ(w.tableOne()->state(), DsState::Browse);
    EXPECT_EQ(db.scalar("SELECT Name FROM sale_ProductOne WHERE OneID = '101'").toString(), "阀门");
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
}
