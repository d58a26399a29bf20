#include "support/TestSupport.h"
#include "masterdata/TInit_Product.h"
#include "masterdata/TInit_ProductDigit.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"

#include <QAbstractButton>

using namespace cs::masterdata;
using cs::db::DsState;
using cs::test::MessageScript;
using cs::test::TestDb;

namespace {
const char* kTree =
    "INSERT INTO sale_ProductOne (OneID, Name, Unit) VALUES ('101', '阀门', '台'), ('102', '水泵', '台');"
    "INSERT INTO sale_ProductTwo (OneID, TwoID, Model) VALUES ('101', '10101', 'DN50'), ('101', '10102', 'DN80');"
    "INSERT INTO sale_ProductThree (TwoID, ThreeID, Spec) VALUES ('10101', '1010101', '铸铁');";
} // namespace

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
    for (const Case& c : cases) {
        msgs.clear();
        ASSERT_TRUE(w.tableOne()->locate("OneID", "101"));
        ASSERT_TRUE(w.tableTwo()->locate("TwoID", "10101"));
        c.add();
        ASSERT_EQ(c.table->state(), DsState::Insert) << c.code;
        c.table->setValue(c.code, "999");
        EXPECT_FALSE(c.table->post());
        c.table->setValue(c.text, "文字");
        c.table->setValue(c.code, c.existing.toLower());
        EXPECT_FALSE(c.table->post());
        EXPECT_EQ(msgs.texts(), (QStringList{c.incomplete, c.duplicate})) << c.code;
        EXPECT_EQ(c.table->state(), DsState::Insert);
        c.table->cancel();
    }

    // A model takes the selected product as its parent, whatever code it is typed with.
    msgs.clear();
    ASSERT_TRUE(w.tableOne()->locate("OneID", "102"));
    EXPECT_EQ(w.tableTwo()->rowCount(), 0);
    w.Two_AddClick();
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
    db.exec("INSERT INTO sale_ContractList (ContractID, OneID, TwoID, ThreeID) VALUES ('K1', '102', '0', '0')");
    MessageScript msgs;
    TInit_Product w;
    w.PrepareForm();
    w.One_DeleteClick();
    w.Two_DeleteClick();
    EXPECT_EQ(msgs.texts(), (QStringList{"有二级编码存在，不能删除。", "有三级编码存在，不能删除。"}));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ProductTwo").toInt(), 2);

    w.ThreeDeleteClick();
    w.Two_DeleteClick();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ProductThree").toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ProductTwo").toInt(), 1);

    // A product named by contracts but without models goes.
    msgs.clear();
    ASSERT_TRUE(w.tableOne()->locate("OneID", "102"));
    w.One_DeleteClick();
    EXPECT_TRUE(msgs.texts().isEmpty());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ProductOne WHERE OneID = '102'").toInt(), 0);
}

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
    w->table()->setValue("OneID", 3);
    w->table()->setValue("TwoID", 5);
    w->SaveClick();
    EXPECT_EQ(msgs.texts(), QStringList{"必须输入完整方可保存"});
    // Leaving stores nothing.
    w->Form_ExitClick();
    cs::test::settle();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ProductDigit").toInt(), 0);

    msgs.clear();
    w = new TInit_ProductDigit;
    w->PrepareForm();
    w->table()->setValue("OneID", 2);
    w->table()->setValue("TwoID", 4);
    w->table()->setValue("ThreeID", 6);
    w->SaveClick();
    EXPECT_TRUE(msgs.texts().isEmpty());
    EXPECT_TRUE(cs::test::find<QAbstractButton>(w, "Modify")->isEnabled());
    EXPECT_EQ(db.scalar("SELECT OneID || '-' || TwoID || '-' || ThreeID FROM sale_ProductDigit").toString(), "2-4-6");
    delete w;
}
