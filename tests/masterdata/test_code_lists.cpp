/*
 * Exercises the code-list maintenance windows, one kind for each of eight lists, through the calls
 * a user's clicks and keys make: PrepareForm, then AddClick, SaveClick, Button1Click, DeleteClick,
 * CancelClick, or key events sent to the grid and its cell editors. A parameterised suite runs
 * four scenarios over every member described in a Member table: refusing incomplete rows, refusing
 * duplicate codes, refusing deletes while referred to, and locking referred codes. Standalone
 * tests then cover closing with a pending row, Enter and Esc handling, column widths, and
 * cell-level input checks. Each test starts from its own TestDb and checks its effect by counting
 * rows.
 */
#include "support/TestSupport.h"
#include "support/CellEditor.h"
#include "masterdata/TInit_Area.h"
#include "masterdata/TInit_ContractGroup.h"
#include "masterdata/TInit_CustomerGroup.h"
#include "masterdata/TInit_Depart.h"
#include "masterdata/TInit_Fee.h"
#include "masterdata/TInit_PayDefault.h"
#include "masterdata/TInit_ProductGroup.h"
#include "masterdata/TInit_Sales.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QPointer>
#include <functional>
#include <memory>

using namespace cs::masterdata;
using cs::db::DsState;
using cs::test::MessageScript;
using cs::test::TestDb;

namespace {

// One member of the code lists as the tests see it.
struct Member {
    // Also used as the test-name suffix given by memberName.
    const char* name;
    // Factory for a fresh window; the test that calls it deletes the window itself.
    std::function<TInitCodeList*()> make;
    // An empty code marks a list without a code column (the payment terms), and the tests skip
    // their code checks for it.
    QString table, code;
    QString seed;                 // a stored row with code 'X1' (and what it needs)
    QVariantMap complete;         // a new row that passes the checks, code 'N1'
    QString nameField;            // emptied to make a row incomplete
    QString incomplete, duplicate;// messages; duplicate empty: no test
    QString reference;            // a row elsewhere referring to 'X1'; empty: never refused
    QString refusal;
    // True when a row that is referred to refuses edits to its code cell while still taking edits
    // to its name.
    bool lock = false;
};

// Built anew on each call, so fixtures get copies. The position in this list is the test
// parameter, and it must stay within the Range in the suite instantiation.
std::vector<Member> members()
{
    // The department, sales, customer-group and product-group seeds insert a referring row as
    // well, yet only sales has a reference entry. Departments, customer groups and product groups
    // are therefore expected to delete and recode even while rows still name them.
    return {
        {"Fee", [] { return new TInit_Fee; }, "sale_FeeType", "FeeID",
         "INSERT INTO sale_FeeType (FeeID, Name) VALUES ('X1', '运费')", {{"FeeID", "N1"}, {"Name", "招待费"}}, "Name",
         "输入不完整，不能保存。", "输入的项目编码重复了，不能保存。",
         "INSERT INTO sale_FeeManager (FeeID, FeeFund) VALUES ('X1', 10)", "该费用项目有记录，不能删除。", true},
        {"Area", [] { return new TInit_Area; }, "sale_Area", "AreaID",
         "INSERT INTO sale_Area (AreaID, Name) VALUES ('X1', '华东')", {{"AreaID", "N1"}, {"Name", "华北"}}, "Name",
         "输入不完整，不能保存。", "输入的地区编码重复了，不能保存。",
         "INSERT INTO sale_Customer (CustomerID, AreaID) VALUES ('C1', 'X1')", "该地区有客户存在，不能删除。", true},
        {"Depart", [] { return new TInit_Depart; }, "sale_Depart", "DepartID",
         "INSERT INTO sale_Depart (DepartID, Name) VALUES ('X1', '销售一部');"
         "INSERT INTO sale_Sales (SalesID, Name, DepartID) VALUES ('S9', '王', 'X1')",
         {{"DepartID", "N1"}, {"Name", "销售二部"}}, "Name", "输入不完整，不能保存。", "输入的部门编码重复了，不能保存。", {}, {}, false},
        {"Sales", [] { return new TInit_Sales; }, "sale_Sales", "SalesID",
         "INSERT INTO sale_Depart (DepartID, Name) VALUES ('D1', '销售一部');"
         "INSERT INTO sale_Sales (SalesID, Name, DepartID) VALUES ('X1', '张三', 'D1')",
         {{"DepartID", "D1"}, {"SalesID", "N1"}, {"Name", "李四"}}, "Name",
         "输入的销售员编号和名称不完成，不能保存。", "输入的销售员编号重复了，不能保存。",
         "INSERT INTO sale_Contract (ContractID, SalesID) VALUES ('K1', 'X1')", "这个销售员已经有合同，不能删除。", true},
        {"CustomerGroup", [] { return new TInit_CustomerGroup; }, "sale_CustomerGroup", "GroupID",
         "INSERT INTO sale_CustomerGroup (GroupID, GroupName) VALUES ('X1', '重点');"
         "INSERT INTO sale_Customer (CustomerID, GroupID) VALUES ('C1', 'X1')",
         {{"GroupID", "N1"}, {"GroupName", "一般"}}, "GroupName", "输入不完整，不能保存。", "输入的分类编码重复了，不能保存。", {}, {}, false},
        {"ContractGroup", [] { return new TInit_ContractGroup; }, "sale_ContractGroup", "GroupID",
         "INSERT INTO sale_ContractGroup (GroupID, Item) VALUES ('X1', '工程')", {{"GroupID", "N1"}, {"Item", "零售"}}, "Item",
         "输入不完整，不能保存。", "输入的项目编码重复了，不能保存。",
         "INSERT INTO sale_Contract (ContractID, GroupID) VALUES ('K1', 'X1')", "该合同分类有记录，不能删除。", true},
        {"ProductGroup", [] { return new TInit_ProductGroup; }, "sale_ProductGroup", "GroupName",
         "INSERT INTO sale_ProductGroup (GroupName) VALUES ('X1');"
         "INSERT INTO sale_ProductOne (OneID, Name, GroupName) VALUES ('101', '阀门', 'X1')",
         {{"GroupName", "N1"}}, "GroupName", "输入不完整，不能保存。", {}, {}, {}, false},
        {"PayDefault", [] { return new TInit_PayDefault; }, "sale_ContractPay_1Sample", {},
         "INSERT INTO sale_ContractPay_1Sample (PayScale, Payday) VALUES (30, 10)", {{"PayScale", 70}}, "PayScale",
         "输入不完整，不能保存。", {}, {}, {}, false},
    };
}

// Builds the SQL by concatenation, and where must be given without the WHERE keyword. An empty
// where counts the whole table.
int count(const TestDb& db, const QString& table, const QString& where = {})
{
    return db.scalar("SELECT count(*) FROM " + table + (where.isEmpty() ? QString() : " WHERE " + where)).toInt();
}

// Sets fields in QVariantMap key order, which is alphabetical, not the order the Member lists them
// in. For sales that is DepartID, Name, SalesID.
void fill(cs::db::Dataset* t, const QVariantMap& values)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        t->setValue(it.key(), it.value());
}

// Each parameter instance holds its own copy of the Member picked by index.
class CodeLists : public ::testing::TestWithParam<int> {
protected:
    Member m = members()[size_t(GetParam())];
};

// Gives readable instance names such as Members/CodeLists.X/Fee instead of numeric suffixes.
std::string memberName(const ::testing::TestParamInfo<int>& info) { return members()[size_t(info.param)].name; }

TEST_P(CodeLists, IncompleteRowIsRefusedAndEscDiscardsIt)
{
    TestDb db;
    // The complete sales row refers to department D1, so that department must exist before a
    // complete row can pass.
    if (m.table == "sale_Sales")
        db.exec("INSERT INTO sale_Depart (DepartID, Name) VALUES ('D1', '销售一部')");
    MessageScript msgs;
    // The window is deleted explicitly at the end; QPointer only guards the pointer.
    QPointer<TInitCodeList> w = m.make();
    w->PrepareForm();
    auto* add = cs::test::find<QAbstractButton>(w, "Add");
    w->AddClick();
    ASSERT_EQ(w->table()->state(), DsState::Insert);
    // Plain-button lists are expected to disable Add while a row is being inserted, and the other
    // lists to leave it enabled.
    const bool plain = w->spec().buttons == CodeListSpec::Buttons::Plain;
    EXPECT_EQ(add->isEnabled(), !plain);
    // Only the payment-terms list fills a default into a new row.
    if (m.name == std::string("PayDefault")) // a new payment term: 30 days, no percentage
        EXPECT_EQ(w->table()->value("Payday").toInt(), 30);
    QVariantMap values = m.complete;
    // For the product group the name field is also the code, so the row left is empty. For the
    // payment terms it is the percentage that goes missing.
    values.remove(m.nameField);
    fill(w->table(), values);
    w->SaveClick();
    EXPECT_EQ(msgs.texts(), QStringList{m.incomplete});
    EXPECT_EQ(w->table()->state(), DsState::Insert);
    // The refused row stays pending in Insert state without any write.
    EXPECT_EQ(count(db, m.table), 0);
    // A code or name of blanks alone (spaces, a tab, the full-width space) is missing as well.
    for (const QString& field : {m.code, m.nameField}) {
        // Skips lists without a code and non-text fields such as the payment percentage. For the
        // product group, code and name are the same field, so that field is tried twice.
        if (field.isEmpty() || m.complete.value(field).typeId() != QMetaType::QString)
            continue;
        msgs.clear();
        fill(w->table(), m.complete);
        // Each blank character here is whitespace, so a trimmed value is empty and must count as
        // missing.
        w->table()->setValue(field, QStringLiteral(" \t\u3000"));
        w->SaveClick();
        EXPECT_EQ(msgs.texts(), QStringList{m.incomplete}) << field.toStdString();
        EXPECT_EQ(count(db, m.table), 0) << field.toStdString();
    }

    // Esc in the grid discards the row and gives Add back.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent straight to the grid, so no editor is open and the grid's own key handling is tested.
    QCoreApplication::sendEvent(w->grid(), &esc);
    EXPECT_EQ(w->table()->state(), DsState::Browse);
    EXPECT_TRUE(add->isEnabled());

    // A complete row is written.
    w->AddClick();
    fill(w->table(), m.complete);
    // Button1Click is expected to post the complete row just like SaveClick.
    w->Button1Click();
    EXPECT_EQ(w->table()->state(), DsState::Browse);
    EXPECT_EQ(count(db, m.table), 1);
    delete w;
}

TEST_P(CodeLists, NewCodeThatExistsIsRefusedInAnyLetterCase)
{
    TestDb db;
    db.exec(m.seed);
    MessageScript msgs;
    QPointer<TInitCodeList> w = m.make();
    w->PrepareForm();
    const int before = count(db, m.table);
    w->AddClick();
    QVariantMap values = m.complete;
    // The lower-case x1 against the seeded X1 checks that the duplicate test ignores letter case.
    if (!m.code.isEmpty())
        values[m.code] = "x1";
    fill(w->table(), values);
    w->SaveClick();
    // The product group and payment terms have no duplicate message, so the same row is expected
    // to be written alongside the seeded one.
    if (m.duplicate.isEmpty()) {
        EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
        EXPECT_EQ(count(db, m.table), before + 1);
    } else {
        EXPECT_EQ(msgs.texts(), QStringList{m.duplicate});
        EXPECT_EQ(w->table()->state(), DsState::Insert);
        EXPECT_EQ(count(db, m.table), before);
    }
    delete w;
}

TEST_P(CodeLists, DeleteIsRefusedOnlyWhileTheCodeIsReferred)
{
    TestDb db;
    db.exec(m.seed);
    if (!m.reference.isEmpty())
        db.exec(m.reference);
    MessageScript msgs;
    QPointer<TInitCodeList> w = m.make();
    w->PrepareForm();
    // Without a code the seeded payment term is the only row and must be current. Otherwise the
    // test moves to X1.
    ASSERT_TRUE(m.code.isEmpty() ? w->table()->recNo() == 0 : w->table()->locate(m.code, "X1"));
    const int before = count(db, m.table);
    w->DeleteClick();
    // This branch also covers departments, customer groups and product groups, whose seeds left
    // referring rows that must not block the delete.
    if (m.reference.isEmpty()) {
        EXPECT_TRUE(msgs.texts().isEmpty());
        EXPECT_EQ(count(db, m.table), before - 1);
    } else {
        EXPECT_EQ(msgs.texts(), QStringList{m.refusal});
        EXPECT_EQ(count(db, m.table), before);
        // Without the referring row the same delete goes through.
        msgs.clear();
        // Clears every referring table used by any member, whichever member is under test. The
        // retry uses the same window, whose current row is still X1.
        db.exec("DELETE FROM sale_FeeManager; DELETE FROM sale_Customer; DELETE FROM sale_Contract");
        w->DeleteClick();
        EXPECT_TRUE(msgs.texts().isEmpty());
        EXPECT_EQ(count(db, m.table), before - 1);
    }
    delete w;
}

TEST_P(CodeLists, CodeLockFollowsTheReferences)
{
    if (m.code.isEmpty())
        return; // the payment terms have no code
    TestDb db;
    db.exec(m.seed);
    if (!m.reference.isEmpty())
        db.exec(m.reference);
    MessageScript msgs;
    QPointer<TInitCodeList> w = m.make();
    w->PrepareForm();
    cs::db::Dataset* t = w->table();
    ASSERT_TRUE(t->locate(m.code, "X1"));
    const int codeCol = t->columnOfField(m.code);
    const int nameCol = t->columnOfField(m.nameField);
    if (!m.lock) {
        // Departments, customer groups and categories are referred to (by the seed) but never
        // locked: the rows that name them keep the old code.
        EXPECT_TRUE(t->setData(t->index(t->recNo(), codeCol), "Z9", Qt::EditRole));
        w->SaveClick();
        EXPECT_EQ(count(db, m.table, m.code + " = 'Z9'"), 1);
        delete w;
        return;
    }
    // setData returning false means the model refused the value for this cell.
    EXPECT_FALSE(t->setData(t->index(t->recNo(), codeCol), "Z9", Qt::EditRole));
    EXPECT_TRUE(t->setData(t->index(t->recNo(), nameCol), "新名", Qt::EditRole));
    w->SaveClick();
    // The name edit was written while the code stayed X1.
    EXPECT_EQ(count(db, m.table, m.code + " = 'X1' AND " + m.nameField + " = '新名'"), 1);

    // Add unlocks the code again for the new row.
    w->AddClick();
    fill(w->table(), m.complete);
    w->SaveClick();
    EXPECT_EQ(count(db, m.table, m.code + " = 'N1'"), 1);

    // An unreferred row's code may change, even to a code that exists: edits are not tested.
    ASSERT_TRUE(t->locate(m.code, "N1"));
    // N1 has no referring row, so its code accepts a new value. Renaming it to an existing code is
    // not checked, which leaves two X1 rows.
    EXPECT_TRUE(t->setData(t->index(t->recNo(), codeCol), "X1", Qt::EditRole));
    w->SaveClick();
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
    EXPECT_EQ(count(db, m.table, m.code + " = 'X1'"), 2);
    delete w;
}

// Range is half-open, so 0 to 7 covers the eight members.
INSTANTIATE_TEST_SUITE_P(Members, CodeLists, ::testing::Range(0, 8), memberName);

} // namespace

TEST(CodeListWindows, ClosingPostsAPendingRowOrStaysOpenWhenRefused)
{
    TestDb db;
    MessageScript msgs;
    QPointer<TInit_Area> w = new TInit_Area;
    w->PrepareForm();
    w->show();
    w->AddClick();
    // The name is left empty, so the row is incomplete when the window tries to post it on close.
    w->table()->setValue("AreaID", "A1");
    w->close();
    cs::test::settle();
    // QPointer becomes null once the window is destroyed. Still pointing here means the refused
    // close kept the window alive.
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(msgs.texts(), QStringList{"输入不完整，不能保存。"});
    w->table()->setValue("Name", "华南");
    w->close();
    cs::test::settle();
    // With the row now complete, the close posts it and the window is expected to be destroyed.
    EXPECT_FALSE(w);
    EXPECT_EQ(db.scalar("SELECT Name FROM sale_Area WHERE AreaID = 'A1'").toString(), "华南");

    // The payment terms discard a pending row silently.
    msgs.clear();
    QPointer<TInit_PayDefault> p = new TInit_PayDefault;
    p->PrepareForm();
    p->show();
    p->AddClick();
    // The exit button, not close(), is used for the payment terms.
    cs::test::find<QAbstractButton>(p, "Exit_Form")->click();
    cs::test::settle();
    EXPECT_FALSE(p);
    EXPECT_TRUE(msgs.texts().isEmpty());
    // The discarded pending row must leave the table empty.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ContractPay_1Sample").toInt(), 0);
}

TEST(CodeListWindows, SalesmanNeedsAnExistingDepartment)
{
    TestDb db;
    db.exec("INSERT INTO sale_Depart (DepartID, Name) VALUES ('D1', '销售一部')");
    MessageScript msgs;
    TInit_Sales w;
    w.PrepareForm();
    w.AddClick();
    // NOPE names no department, so the row is refused with the salesman message and the department
    // lookup stays null.
    w.table()->setValue("DepartID", "NOPE");
    w.table()->setValue("SalesID", "S1");
    w.table()->setValue("Name", "张三");
    w.SaveClick();
    EXPECT_EQ(msgs.texts(), QStringList{"输入的销售员编号和名称不完成，不能保存。"});
    EXPECT_TRUE(w.table()->value("Depart").isNull());
    // The lower-case code still finds D1, so the department lookup is expected to ignore letter
    // case.
    w.table()->setValue("DepartID", "d1");
    w.SaveClick();
    EXPECT_EQ(w.table()->text("Depart"), "销售一部");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Sales").toInt(), 1);
}

// The department is picked from the cell's list by its name, which the row holds only as a code:
// the column widens for the name at once, before anything else is typed, and stays wide once saved.
TEST(CodeListWindows, ADepartmentPickedFromTheCellListShowsWhole)
{
    TestDb db;
    // One short and one long department name. The existing row shows the short one, so the column
    // starts sized for it.
    db.exec("INSERT INTO sale_Depart (DepartID, Name) VALUES ('D1', '一部'), ('D2', '华东工程销售一部');"
            "INSERT INTO sale_Sales (SalesID, Name, DepartID) VALUES ('S1', '王', 'D1')");
    MessageScript msgs;
    TInit_Sales w;
    w.PrepareForm();
    w.show();
    QApplication::setActiveWindow(&w);
    cs::test::settle();
    cs::ui::DbGrid* g = w.grid();
    // An empty list means no column's text is cut off.
    ASSERT_EQ(cs::test::cutColumns(*g), QStringList());

    w.AddClick();
    g->setCurrentField("Depart");
    // The cast reaches QAbstractItemView::edit(index), which opens the cell's editor.
    static_cast<QAbstractItemView*>(g)->edit(g->currentIndex());
    // The department column edits through a combo box listing department names.
    auto* box = qobject_cast<QComboBox*>(g->indexWidget(g->currentIndex()));
    ASSERT_TRUE(box);
    box->setCurrentIndex(box->findText("华东工程销售一部"));
    // While the list editor is open, the name picked reads whole beside its arrow.
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.editable = box->isEditable();
    opt.frame = box->hasFrame();
    opt.currentText = box->currentText();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
    // The two extra pixels leave room around the text, so a field exactly as wide as the text
    // still fails.
    EXPECT_GE(field.width(), box->fontMetrics().horizontalAdvance(box->currentText()) + 2)
        << "the editor is " << box->width() << " wide in a cell " << g->columnWidth(g->currentIndex().column());
    // The widened editor must stay inside the grid's visible area.
    EXPECT_LE(box->geometry().right(), g->viewport()->width());
    QTest::keyClick(box, Qt::Key_Return);
    cs::test::settle();
    // Picking by name stores the department's code in the row.
    EXPECT_EQ(w.table()->value("DepartID").toString(), "D2");
    EXPECT_EQ(g->indexWidget(g->currentIndex()), nullptr);
    EXPECT_EQ(cs::test::cutColumns(*g), QStringList());

    cs::test::typeIntoCell(*g, "SalesID", "S2");
    cs::test::typeIntoCell(*g, "Name", "李四");
    w.SaveClick();
    cs::test::settle();
    EXPECT_EQ(msgs.texts(), QStringList());
    EXPECT_EQ(db.scalar("SELECT DepartID FROM sale_Sales WHERE SalesID = 'S2'").toString(), "D2");
    EXPECT_EQ(cs::test::cutColumns(*g), QStringList());
    EXPECT_EQ(cs::test::columnsOutOfSight(*g), QStringList());
}

TEST(CodeListWindows, EnterWalksTheColumnsAndPostsOnTheLast)
{
    TestDb db;
    db.exec("INSERT INTO sale_Area (AreaID, Name) VALUES ('A1', '华东'), ('A2', '华北')");
    MessageScript msgs;
    TInit_Area w;
    w.PrepareForm();
    cs::ui::DbGrid* g = w.grid();
    auto enter = [&] {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(g, &e);
    };
    g->setCurrentField("AreaID");
    enter();
    EXPECT_EQ(g->currentField(), "Name");
    // Enter on the last column outside editing is expected to return to the first column without
    // posting or moving rows.
    enter(); // not editing: back to the first column of the same row
    EXPECT_EQ(g->currentField(), "AreaID");
    EXPECT_EQ(w.table()->recNo(), 0);

    // The change puts the first row into editing, so the next Enter on the last column posts it.
    w.table()->setValue("Name", "东部");
    g->setCurrentField("Name");
    enter();
    EXPECT_EQ(w.table()->state(), DsState::Browse);
    // After the post the grid moves to the next row, here A2, and to its first column.
    EXPECT_EQ(w.table()->recNo(), 1);
    EXPECT_EQ(g->currentField(), "AreaID");
    EXPECT_EQ(db.scalar("SELECT Name FROM sale_Area WHERE AreaID = 'A1'").toString(), "东部");
}

TEST(CodeListWindows, DeleteTreatsPendingAndEditedRowsByMember)
{
    TestDb db;
    db.exec("INSERT INTO sale_Area (AreaID, Name) VALUES ('A1', '华东');"
            "INSERT INTO sale_CustomerGroup (GroupID, GroupName) VALUES ('G1', '重点');"
            "INSERT INTO sale_Depart (DepartID, Name) VALUES ('D1', '销售一部')");
    MessageScript msgs;
    struct Case {
        const char* name;
        std::function<TInitCodeList*()> make;
        QString table, nameField;
    };
    const Case cases[] = {
        {"Area", [] { return new TInit_Area; }, "sale_Area", "Name"},
        {"CustomerGroup", [] { return new TInit_CustomerGroup; }, "sale_CustomerGroup", "GroupName"},
        {"Fee", [] { return new TInit_Fee; }, "sale_FeeType", "Name"},
        {"Sales", [] { return new TInit_Sales; }, "sale_Sales", "Name"},
    };
    // Only Area and CustomerGroup have seeded rows. Fee and Sales start empty, so they stop after
    // the pending-row check.
    for (const Case& c : cases) {
        std::unique_ptr<TInitCodeList> w(c.make());
        w->PrepareForm();
        cs::db::Dataset* t = w->table();
        const int before = count(db, c.table);
        // A new row not yet saved is discarded, also on an otherwise empty table.
        w->AddClick();
        t->setValue(c.nameField, "新");
        w->DeleteClick();
        EXPECT_EQ(t->state(), DsState::Browse) << c.name;
        EXPECT_EQ(count(db, c.table), before) << c.name;
        // The discarded row must not stay in the dataset either.
        EXPECT_EQ(t->rowCount(), before) << c.name;
        if (before == 0)
            continue;
        // An area or customer group being edited only has its edit cancelled and stays.
        t->first();
        const QString old = t->value(c.nameField).toString();
        // Editing a browsed row puts the dataset into edit state, and the delete below only
        // cancels that edit.
        t->setValue(c.nameField, "改");
        w->DeleteClick();
        EXPECT_EQ(t->state(), DsState::Browse) << c.name;
        EXPECT_EQ(t->value(c.nameField).toString(), old) << c.name;
        EXPECT_EQ(count(db, c.table), before) << c.name;
        // A row that is only browsed goes.
        w->DeleteClick();
        EXPECT_EQ(count(db, c.table), before - 1) << c.name;
    }
    // Deletes are expected to go through without any prompt or message.
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
}

TEST(CodeListWindows, EscAndEnterTypedInACellEditorAreTheGridKeys)
{
    TestDb db;
    MessageScript msgs;
    TInit_Fee w;
    w.PrepareForm();
    w.show();
    QApplication::setActiveWindow(&w);
    auto* add = cs::test::find<QAbstractButton>(&w, "Add");
    w.AddClick();
    cs::ui::DbGrid* g = w.grid();
    // The cell editor opens on the current cell of the new row, the fee code.
    QLineEdit* editor = cs::test::openCellEditor(*g);
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, "F9");
    // Esc in the editor is expected to reach the grid: it discards the new row, and the window
    // stays open.
    QTest::keyClick(editor, Qt::Key_Escape);
    cs::test::settle();
    EXPECT_EQ(w.table()->state(), DsState::Browse);
    EXPECT_EQ(w.table()->rowCount(), 0);
    EXPECT_TRUE(add->isEnabled());
    EXPECT_TRUE(w.isVisible());

    // Enter in the editor takes what was typed: the next column, then on the last one the post.
    auto typeInCell = [&](const QString& text) {
        QLineEdit* e = cs::test::openCellEditor(*g);
        ASSERT_TRUE(e);
        e->insert(text);
        QTest::keyClick(e, Qt::Key_Return);
        cs::test::settle();
    };
    w.AddClick();
    // The first column is the fee code, and Enter moves to the name.
    typeInCell("F1");
    EXPECT_EQ(g->currentField(), "Name");
    EXPECT_EQ(w.table()->value("FeeID").toString(), "F1");
    // Enter on the last column posts the row and returns to the first column.
    typeInCell("运费");
    EXPECT_EQ(w.table()->state(), DsState::Browse);
    EXPECT_EQ(g->currentField(), "FeeID");
    EXPECT_EQ(db.scalar("SELECT Name FROM sale_FeeType WHERE FeeID = 'F1'").toString(), "运费");
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
}

// Days and percentage of a default payment term are whole numbers from 0, the percentage at most
// 100; the rest is refused as incomplete.
TEST(CodeListWindows, PaymentTermsTakeDaysFromZeroAndAShareOfAHundred)
{
    TestDb db;
    MessageScript msgs;
    TInit_PayDefault w;
    w.PrepareForm();
    // Negative days, a negative percentage and percentages over 100 are refused. Zero days with
    // zero percent is accepted, and so are days up to 32767, the top of the range quoted by the
    // cell message later.
    const struct { int days, percent; bool taken; } cases[] = {
        {-30, 50, false}, {30, -50, false}, {30, 500, false}, {30, 101, false},
        {0, 0, true},     {30, 100, true},  {32767, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.days << " days " << c.percent << " %");
        msgs.clear();
        w.AddClick();
        w.table()->setValue("Payday", c.days);
        w.table()->setValue("PayScale", c.percent);
        w.SaveClick();
        EXPECT_EQ(msgs.texts(), c.taken ? QStringList() : QStringList{"输入不完整，不能保存。"});
        EXPECT_EQ(count(db, "sale_ContractPay_1Sample", QStringLiteral("Payday = %1 AND PayScale = %2").arg(c.days).arg(c.percent)),
                  c.taken ? 1 : 0);
        // Discards the refused row so the next AddClick starts from Browse. For accepted rows
        // nothing is pending.
        w.CancelClick();
    }
}

TEST(CodeListWindows, CellsRefuseWhatTheColumnCannotTakeBeforeTheWrite)
{
    TestDb db;
    db.exec("INSERT INTO sale_Depart (DepartID, Name) VALUES ('D1', '销售一部')");
    MessageScript msgs;
    auto cellEditor = [](cs::ui::DbGrid* g, const QString& field) -> QLineEdit* {
        g->setCurrentField(field);
        return cs::test::openCellEditor(*g);
    };

    // A salesman's name takes the column's eight characters.
    {
        TInit_Sales sales;
        sales.PrepareForm();
        sales.show();
        QApplication::setActiveWindow(&sales);
        sales.AddClick();
        QLineEdit* name = cellEditor(sales.grid(), "Name");
        ASSERT_TRUE(name);
        // Ten characters are inserted and only the first eight are kept.
        name->insert("一二三四五六七八九十");
        EXPECT_EQ(name->text(), "一二三四五六七八");
    }

    // Letters never reach the payment scale; a scale beyond the column's range is refused in
    // Chinese and nothing is written.
    TInit_PayDefault pay;
    pay.PrepareForm();
    pay.show();
    QApplication::setActiveWindow(&pay);
    cs::test::settle();
    pay.AddClick();
    QLineEdit* scale = cellEditor(pay.grid(), "PayScale");
    ASSERT_TRUE(scale);
    // The second character is the letter O, not zero, so only the digit 3 gets in.
    QTest::keyClicks(scale, "3O%x");
    EXPECT_EQ(scale->text(), "3");
    // setText puts the out-of-range value in directly, unlike typing.
    scale->setText("99999");
    QTest::keyClick(scale, Qt::Key_Return);
    cs::test::settle();
    // The refusal quotes the column's range, and the row is not written.
    EXPECT_EQ(msgs.texts(), QStringList{"“99999”超出了允许的范围（-32768至32767）。"});
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ContractPay_1Sample").toInt(), 0);
    // The cell opens again on the text to put it right.
    scale = cellEditor(pay.grid(), "PayScale");
    ASSERT_TRUE(scale);
    // The rejected text is kept in the cell so it can be put right.
    EXPECT_EQ(scale->text(), "99999");
    scale->setText("30");
    QTest::keyClick(scale, Qt::Key_Return);
    EXPECT_EQ(pay.table()->value("PayScale").toInt(), 30);
    // The corrected value is taken without a second message.
    EXPECT_EQ(msgs.texts().size(), 1);
}

// A list opened empty gives its spare width to the name column, and a long name typed into a
// new row shows whole, typed and after the save.
TEST(CodeListWindows, ANameTypedIntoAnEmptyListShowsWhole)
{
    const struct {
        std::function<TInitCodeList*()> make;
        const char *code, *name, *typed;
    } lists[] = {
        {[] { return new TInit_Fee; }, "FeeID", "Name", "差旅费及住宿费用报销"},
        {[] { return new TInit_Area; }, "AreaID", "Name", "差旅费及住宿费用报销"},
        {[] { return new TInit_CustomerGroup; }, "GroupID", "GroupName", "差旅费及住宿费用报销"},
        {[] { return new TInit_Depart; }, "DepartID", "Name", "差旅费及住宿费用报销"},
        {[] { return new TInit_Sales; }, "SalesID", "Name", "欧阳司马上官诸葛"},
        {[] { return new TInit_ContractGroup; }, "GroupID", "Item", "差旅费及住宿费用报销"},
    };
    for (const auto& l : lists) {
        // Traces the name field in failures, and the window title is added after construction.
        SCOPED_TRACE(l.name);
        TestDb db;
        db.exec("INSERT INTO sale_Depart (DepartID, Name) VALUES ('D1', '销售一部')");
        // Removes the seeded department so the department list opens empty. The other lists need
        // D1 only for sales.
        if (QString(l.code) == "DepartID")
            db.exec("DELETE FROM sale_Depart");
        MessageScript msgs;
        std::unique_ptr<TInitCodeList> w(l.make());
        w->PrepareForm();
        w->show();
        QApplication::setActiveWindow(w.get());
        cs::test::settle();
        cs::ui::DbGrid* g = w->grid();
        cs::db::Dataset* t = w->table();
        SCOPED_TRACE(w->windowTitle().toStdString());
        // Every list must open empty for the width check to mean anything.
        ASSERT_EQ(t->rowCount(), 0);
        const int code = t->columnOfField(l.code), name = t->columnOfField(l.name);
        // With no rows, the spare width is expected to go to the name column.
        EXPECT_GT(g->columnWidth(name), g->columnWidth(code));

        w->AddClick();
        if (QString(l.code) == "SalesID")
            t->setValue("DepartID", "D1");
        t->setValue(l.code, "N1");
        g->setCurrentField(l.name);
        QLineEdit* editor = cs::test::openCellEditor(*g);
        ASSERT_TRUE(editor);
        editor->setText(QString::fromUtf8(l.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        cs::test::settle();
        EXPECT_EQ(t->text(l.name), QString::fromUtf8(l.typed));
        EXPECT_EQ(cs::test::cutColumns(*g), QStringList());
        // Plain-button lists post through Button1Click; the others through SaveClick.
        if (w->spec().buttons == CodeListSpec::Buttons::Plain)
            w->Button1Click();
        else
            w->SaveClick();
        cs::test::settle();
        EXPECT_EQ(msgs.texts(), QStringList());
        EXPECT_EQ(t->state(), DsState::Browse);
        EXPECT_EQ(cs::test::cutColumns(*g), QStringList());
        EXPECT_EQ(cs::test::columnsOutOfSight(*g), QStringList());
    }
}
