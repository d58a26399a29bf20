/*
 * Tests for the project window, its printed project sheet, the letter register and the letter
 * search, driven through named buttons and checked against the database, the captured messages and
 * the built report documents. The Projects fixture seeds two projects and two contacts before it
 * opens the window, so the window starts on GC-01 with both contacts. The Letters fixture pins
 * today to 2024-05-06, which fixes the preset dates and the print stamp. Each test resets the
 * hooks it sets (clock, preview driver, save-path asker) so they do not leak into the next test.
 */
#include "support/TestSupport.h"
#include "platform/XlsxReader.h"
#include "masterdata/Openers.h"
#include "masterdata/TNark_ProjectList.h"
#include "masterdata/TfLetterRegist.h"
#include "masterdata/TfProject_Main.h"
#include "platform/db/Clock.h"
#include "platform/db/Dataset.h"
#include "platform/report/Preview.h"
#include "platform/sheet/SavePath.h"
#include "platform/ui/DataControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace cs::masterdata;
using cs::db::Dataset;
using cs::db::DsState;
using cs::report::Document;
using cs::report::Primitive;
using cs::test::allTexts;
using cs::test::column;
using cs::test::MessageScript;
using cs::test::ModalScript;
using cs::test::TestDb;
using cs::ui::MsgKind;

namespace {

// Finds the button by its object name anywhere under w and clicks it, so the form's own handler
// runs as if the user pressed it.
void click(QWidget* w, const char* name) { cs::test::find<QAbstractButton>(w, name)->click(); }

// Both seeded contacts belong to GC-01 and GC-02 has null dates and body, which gives the print
// test one project with contacts and one bare project.
class Projects : public cs::test::WindowTest<TfProject_Main> {
protected:
    void SetUp() override
    {
        db.exec("INSERT INTO sale_Project (ProjectID, Name, Area, Begindate, Enddate, Body, Remark) VALUES"
                " ('GC-01', '东湖大桥', '武汉', '2024年3月', '年底', '<p>主桥<b>钢结构</b>，引桥混凝土</p>', '备注不打印'),"
                " ('GC-02', '西站改造', '成都', NULL, NULL, NULL, NULL);"
                "INSERT INTO sale_ProjectList (ProjectID, Name, Tel, Mobile, fax, Email) VALUES"
                " ('GC-01', '赵工', '027-1', '139-1', '027-2', 'zhao@x.cn'), ('GC-01', '钱工', '027-3', NULL, NULL, NULL);");
        // Built only after the inserts so that PrepareForm opens its datasets on the seeded rows.
        w = new TfProject_Main;
        w->PrepareForm();
        w->show();
    }
    void TearDown() override
    {
        // The base teardown runs first; the preview hook is cleared afterwards so a later test
        // that prints shows a real preview instead of feeding this test's vector.
        WindowTest::TearDown();
        cs::report::PreviewDialog::setWaitingDriver({});
    }
    Dataset* project() { return w->tableProject(); }
    Dataset* contacts() { return w->tableList(); }
    // A new project typed into the window, not saved.
    void typeNewProject(const QString& code, const QString& name)
    {
        // An ASSERT inside this void helper ends only the helper, so a test calling it goes on
        // even when Add did not enter Insert.
        click(w, "Add");
        ASSERT_EQ(project()->state(), DsState::Insert);
        project()->setValue("ProjectID", code);
        project()->setValue("Name", name);
    }
};

} // namespace

TEST_F(Projects, SaveRefusesAnIncompleteProjectThenADuplicateCodeInAnyLetterCase)
{
    ASSERT_EQ(column(project(), "ProjectID"), (QStringList{"GC-01", "GC-02"}));
    EXPECT_EQ(column(contacts(), "Name"), (QStringList{"赵工", "钱工"}));

    // The code is lower case, so the second save also checks that the duplicate test ignores
    // letter case against GC-02.
    typeNewProject("gc-02", "");
    click(w, "Save");
    project()->setValue("Name", "南港码头");
    click(w, "Save");
    // Two saves give two warnings in order: the first for the empty name, the second for the code.
    EXPECT_EQ(msgs.texts(), (QStringList{"请输入完整项目编号和项目名称，否则不能保存。", "输入的项目编号重复了，不能保存。"}));
    for (const auto& r : msgs.records())
        EXPECT_EQ(r.kind, MsgKind::Warning);
    EXPECT_EQ(project()->state(), DsState::Insert);
    // Neither refusal wrote a row, and the new row stays open for correction.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Project").toInt(), 2);

    // A fresh code saves; an existing project may then take a code already in use.
    msgs.clear();
    project()->setValue("ProjectID", "GC-03");
    click(w, "Save");
    EXPECT_EQ(project()->state(), DsState::Browse);
    // Renaming an existing row to GC-01 gives no message and two rows share that code, so the
    // duplicate check applies only to rows being inserted.
    ASSERT_TRUE(project()->locate("ProjectID", "GC-02"));
    project()->setValue("ProjectID", "GC-01");
    click(w, "Save");
    EXPECT_TRUE(msgs.texts().isEmpty());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Project WHERE ProjectID = 'GC-01'").toInt(), 2);
}

TEST_F(Projects, AContactOnAnUnsavedProjectSavesItFirstOrIsNotStarted)
{
    // Refused: the project stays in entry and no contact row begins, from the grid's own key too.
    typeNewProject("GC-09", "");
    // DBGrid2 is the contact grid; its Insert key runs the same guard as appending to the contact
    // dataset directly.
    auto* grid = cs::test::find<cs::ui::DbGrid>(w, "DBGrid2");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    EXPECT_FALSE(contacts()->append());
    // One refusal from the key and one from the explicit append, both with the incomplete-project
    // warning.
    EXPECT_EQ(msgs.texts(), (QStringList(2, "请输入完整项目编号和项目名称，否则不能保存。")));
    EXPECT_EQ(project()->state(), DsState::Insert);
    EXPECT_EQ(contacts()->state(), DsState::Browse);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ProjectList").toInt(), 2);

    // Completed, the project is saved by the contact's insert and the contact takes its code.
    msgs.clear();
    project()->setValue("Name", "北湖公园");
    // Once the project is complete, appending a contact first posts the project, which then
    // appears in the table and leaves Insert.
    ASSERT_TRUE(contacts()->append());
    EXPECT_EQ(db.scalar("SELECT Name FROM sale_Project WHERE ProjectID = 'GC-09'").toString(), "北湖公园");
    EXPECT_EQ(project()->state(), DsState::Browse);
    contacts()->setValue("Name", "孙工");
    EXPECT_TRUE(contacts()->post());
    // The posted contact took the current project's code without the test setting it.
    EXPECT_EQ(db.scalar("SELECT ProjectID FROM sale_ProjectList WHERE Name = '孙工'").toString(), "GC-09");
    EXPECT_EQ(column(contacts(), "Name"), QStringList{"孙工"});
    EXPECT_TRUE(msgs.texts().isEmpty());

    // A changed code leaves the contacts under the old one; a project entered again with that
    // code finds them.
    project()->setValue("ProjectID", "GC-10");
    // After the code changes to GC-10 the grid is empty, because the contacts still carry GC-09
    // and the list follows the project's current code.
    click(w, "Save");
    EXPECT_TRUE(column(contacts(), "Name").isEmpty());
    click(w, "Delete");
    // Re-entered in lower case, the new project still shows the old contact, so contacts are
    // matched to the project code without regard to case.
    typeNewProject("gc-09", "北湖公园二期");
    click(w, "Save");
    EXPECT_EQ(column(contacts(), "Name"), QStringList{"孙工"});
}

TEST_F(Projects, ThePrintShowsEachProjectOfTheCodeWithItsRichDescriptionAndContacts)
{
    // The fixed date makes the stamp predictable, and it is cleared right after printing so later
    // tests see the real date.
    cs::Clock::setToday(QDate(2024, 5, 6));
    std::vector<Document> previews;
    // The driver receives the preview dialog in place of showing it, and keeps a copy of its
    // document for the checks below.
    cs::report::PreviewDialog::setWaitingDriver([&](cs::report::PreviewDialog* d) { previews.push_back(d->document()); });
    click(w, "Print");
    cs::Clock::setToday(QDate());
    ASSERT_EQ(previews.size(), 1u);
    const Document& doc = previews[0];
    ASSERT_EQ(doc.pageCount(), 1);
    const QStringList t = allTexts(doc);
    for (const char* s : {"工程信息表", "工程编号：", "GC-01", "东湖大桥", "施工地点：", "武汉", "开工时间：", "2024年3月",
                          "结束时间：", "年底", "工程情况说明：", "工程联系人名单：", "赵工", "027-1", "139-1", "027-2",
                          "zhao@x.cn", "钱工"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
    // Remark is stored for GC-01 but must not be printed.
    EXPECT_FALSE(t.contains("备注不打印"));
    EXPECT_TRUE(std::any_of(t.begin(), t.end(), [](const QString& s) { return s.startsWith("打印时间：2024-05-06 "); }));
    // The description keeps its formatting.
    const auto& items = doc.pages[0].items;
    auto rich = std::find_if(items.begin(), items.end(), [](const Primitive& p) { return p.kind == Primitive::RichText; });
    ASSERT_NE(rich, items.end());
    EXPECT_TRUE(rich->text.contains("钢结构"));
    // The bold run may come out either as a CSS weight or as a b tag, depending on how the rich
    // text is serialized, so both forms pass.
    EXPECT_TRUE(rich->text.contains("font-weight:700") || rich->text.contains("<b>")) << rich->text.toStdString();
    // Contacts in their order, each below the heading.
    const double heading = doc.pages[0].findText("工程联系人名单：")->rect.top();
    EXPECT_LT(heading, doc.pages[0].findText("赵工")->rect.top());
    EXPECT_LT(doc.pages[0].findText("赵工")->rect.top(), doc.pages[0].findText("钱工")->rect.top());

    // Two projects under one code: a page each, both with the code's contacts. A project without
    // contacts prints its block and nothing under the heading.
    db.exec("UPDATE sale_Project SET ProjectID = 'GC-01' WHERE Name = '西站改造'");
    TNark_ProjectList both;
    // The lower-case code still finds both projects, which gives two pages; the second page
    // repeats the code's contacts.
    both.SetProjectID("gc-01");
    both.BuildReport();
    ASSERT_EQ(both.document().pageCount(), 2);
    EXPECT_TRUE(both.document().pages[1].texts().contains("西站改造"));
    EXPECT_TRUE(both.document().pages[1].texts().contains("钱工"));

    // GC-02 has no contacts, so its page must contain nothing below the contact heading.
    db.exec("UPDATE sale_Project SET ProjectID = 'GC-02' WHERE Name = '西站改造'");
    TNark_ProjectList bare;
    bare.SetProjectID("GC-02");
    bare.BuildReport();
    ASSERT_EQ(bare.document().pageCount(), 1);
    const cs::report::Page& page = bare.document().pages[0];
    const Primitive* head = page.findText("工程联系人名单：");
    ASSERT_TRUE(head);
    const Primitive* stamp = nullptr;
    // The print-time stamp is found and excluded from the check, since its position does not
    // follow the contact list.
    for (const Primitive& p : page.items)
        if (p.kind == Primitive::Text && p.text.startsWith("打印时间："))
            stamp = &p;
    ASSERT_TRUE(stamp);
    for (const Primitive& p : page.items)
        if (&p != head && &p != stamp)
            EXPECT_LE(p.rect.top(), head->rect.top() + 1e-6) << p.text.toStdString();
}

// ------------------------------------------------------------------ the letter register

namespace {

// Letters of last year, this year up to today (2024-05-06) and after it.
const char* kLetters =
    "INSERT INTO sale_LetterRegist (ID, Item, Name, TicketCode, Amount, RecordDate, Backup) VALUES"
    " ('L1', '销售合同寄送', '张三', 'T1', 10, '2023-12-31', NULL),"
    " ('L2', '合同盖章', '李四', 'T2', 20, '2024-01-01', '加急'),"
    " ('L3', '发票寄送', '张三', 'T3', 0, '2024-03-05', NULL),"
    " ('L4', '合同变更', '张三', 'T4', 5, '2024-05-06', NULL),"
    " ('L5', '折扣50%说明', '王五', NULL, 0, '2024-02-02', NULL),"
    " ('L6', '折扣500元', '王五', NULL, 0, '2024-02-03', NULL),"
    " ('L7', 'A_B函', '王五', NULL, 0, '2024-02-04', NULL),"
    " ('L8', 'AxB函', '王五', NULL, 0, '2024-02-05', NULL),"
    " ('l2', '合同补充', '李四', NULL, 0, '2024-06-01', NULL);";

// This is a plain fixture with its own TestDb and MessageScript, because each letter test builds
// its own form (TfLetterRegist or TfLetterFind).
class Letters : public ::testing::Test {
protected:
    void SetUp() override { cs::Clock::setToday(QDate(2024, 5, 6)); }
    void TearDown() override
    {
        cs::Clock::setToday(QDate());
        // The save-path asker is cleared before settling, so nothing that is still pending can
        // reach the export test's lambda or its temporary path.
        cs::sheet::setSavePathAsker({});
        cs::test::settle();
    }
    TestDb db;
    MessageScript msgs;
};

} // namespace

TEST_F(Letters, TheRegisterPresetsNewRowsAndRefusesOnlyAMissingNumberOrAmount)
{
    db.exec("INSERT INTO sale_LetterRegist (ID, Item, Amount, RecordDate) VALUES ('L1', '旧函', 3, '2024-01-02')");
    QPointer<TfLetterRegist> w = new TfLetterRegist;
    w->PrepareForm();
    Dataset* t = w->tableLetter();
    // The amount is shown with two decimals, so the stored 3 reads back as 3.00.
    EXPECT_EQ(t->text("Amount"), "3.00");

    // Nothing happens with no row in edit.
    click(w, "Save");
    EXPECT_EQ(t->state(), DsState::Browse);

    click(w, "Add");
    ASSERT_EQ(t->state(), DsState::Insert);
    // A new row starts dated today (the pinned 2024-05-06) with amount 0.
    EXPECT_EQ(t->value("RecordDate").toString(), "2024-05-06");
    EXPECT_EQ(t->value("Amount").toInt(), 0);
    // 增加, 修改 and 删除 wait while a row is in edit.
    click(w, "Add");
    click(w, "Modify");
    click(w, "Delete");
    // Two rows means the repeated Add made no third row; Modify and Delete also left the new row
    // in Insert.
    EXPECT_EQ(t->rowCount(), 2);
    EXPECT_EQ(t->state(), DsState::Insert);

    // Moving to another row posts: refused without a number, then without an amount.
    EXPECT_FALSE(t->setRecNo(0));
    t->setValue("ID", "L1");
    t->setValue("Amount", QVariant());
    click(w, "Save");
    // With the number filled in but the amount cleared, Save gives the second message, so the
    // number is checked before the amount.
    EXPECT_EQ(msgs.texts(), (QStringList{"编号必须填写才能保存。", "请填写涉及费用，无费用填0"}));
    for (const auto& r : msgs.records())
        EXPECT_EQ(r.kind, MsgKind::Information);
    EXPECT_EQ(t->state(), DsState::Insert);

    // The same number twice is fine.
    t->setValue("Amount", 0);
    click(w, "Save");
    EXPECT_EQ(t->state(), DsState::Browse);
    // A second L1 is saved without complaint; letter numbers need not be unique.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_LetterRegist WHERE ID = 'L1'").toInt(), 2);

    click(w, "Modify");
    EXPECT_EQ(t->state(), DsState::Edit);
    t->cancel();
    // After the edit is cancelled, Delete removes the current row, leaving one of the two.
    click(w, "Delete");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_LetterRegist").toInt(), 1);

    // Leaving discards a row still being entered.
    msgs.clear();
    click(w, "Add");
    t->setValue("ID", "L9");
    // Exit with an unposted row closes the form without a question or a message. The QPointer
    // turns null once the deferred deletion has run in settle.
    click(w, "Exit_Form");
    cs::test::settle();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_LetterRegist").toInt(), 1);
    EXPECT_TRUE(msgs.texts().isEmpty());
}

TEST_F(Letters, ExportWritesEveryColumnFromRowOneOrSaysThereIsNothing)
{
    TfLetterRegist w;
    w.PrepareForm();
    QTemporaryDir dir;
    int asked = 0;
    const QString path = dir.filePath("letters.xlsx");
    // The asker counts its calls and always answers the same temporary path, so the test can tell
    // whether a path was asked for at all.
    cs::sheet::setSavePathAsker([&](const QString&) {
        ++asked;
        return path;
    });
    // On an empty table the form reports that there is nothing to export before asking for a path,
    // so no file is written.
    click(&w, "Excel");
    EXPECT_EQ(msgs.texts(), QStringList{"无数据可导出。"});
    EXPECT_EQ(msgs.records().back().kind, MsgKind::Information);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(QFile::exists(path));

    msgs.clear();
    db.exec("INSERT INTO sale_LetterRegist (ID, Item, Name, TicketCode, Amount, RecordDate, Backup) VALUES"
            " ('L1', '合同寄送', '张三', 'T1', 10, '2024-03-05', '挂号'),"
            " ('L2', '发票', NULL, NULL, 0, '2024-03-06', NULL),"
            " ('L3', '样品', '李四', NULL, 7, NULL, NULL)");
    // The same open form now exports the three rows inserted behind it.
    click(&w, "Excel");
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("已导出到电子表格文件：\n") + QDir::toNativeSeparators(path)});
    EXPECT_EQ(asked, 1);
    const cs::test::XlsxSheet s = cs::test::XlsxSheet::read(path);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    // Last row 2 means exactly three rows with no header line; record k is in row k-1 counting
    // from 0.
    EXPECT_EQ(s.lastRow(), 2);
    // Record k in row k, the table's columns in its order, the counter first.
    const int first = db.scalar("SELECT min(UniqueID) FROM sale_LetterRegist").toInt();
    // Column 0 holds the table's UniqueID counter, so the first record carries the smallest one.
    EXPECT_EQ(s.text(0, 0), QString::number(first));
    EXPECT_EQ(s.text(0, 1), "L1");
    EXPECT_TRUE(s.cell(0, 2)->isDate());
    // Dates are written as spreadsheet serial days from 1899-12-30; 2024-03-05 is 45356.
    EXPECT_EQ(s.cell(0, 2)->number(), QDate(1899, 12, 30).daysTo(QDate(2024, 3, 5)));
    // From here the order is name, item, amount as a number, ticket and note, after the counter,
    // ID and date.
    EXPECT_EQ(s.text(0, 3), "张三");
    EXPECT_EQ(s.text(0, 4), "合同寄送");
    EXPECT_EQ(s.cell(0, 5)->type, cs::test::XlsxCell::Number);
    EXPECT_EQ(s.cell(0, 5)->number(), 10);
    EXPECT_EQ(s.text(0, 6), "T1");
    EXPECT_EQ(s.text(0, 7), "挂号");
    // Empty fields leave their cells empty; the next value keeps its own column.
    EXPECT_FALSE(s.has(1, 3));
    EXPECT_EQ(s.text(1, 4), "发票");
    EXPECT_FALSE(s.has(2, 2));
    EXPECT_EQ(s.text(2, 3), "李四");
}

TEST_F(Letters, TheSearchOpensFromTheRegisterOnThisYearShowingEveryLetter)
{
    db.exec(kLetters);
    TfLetterRegist w;
    w.PrepareForm();
    ModalScript modal;
    QStringList shownItems;
    // The handler runs while the search dialog is modal. It reads the preset period and the rows
    // listed, then closes the dialog with Button3 so Find can return.
    modal.then([&](QDialog* d) {
        EXPECT_EQ(cs::test::find<QLineEdit>(d, "Bdate")->text(), "2024-01-01");
        EXPECT_EQ(cs::test::find<QLineEdit>(d, "Edate")->text(), "2024-05-06");
        shownItems = column(static_cast<TfLetterFind*>(d)->queryLetter(), "Item");
        click(d, "Button3");
    });
    click(&w, "Find");
    EXPECT_EQ(modal.shown(), QStringList{"TfLetterFind"});
    // All nine letters are listed, those outside the preset period included, so the list starts
    // unfiltered.
    EXPECT_EQ(shownItems.size(), 9);
    cs::test::settle();
    // After settling, the global form pointer fLetterFind is null, so the dialog was deleted once
    // closed.
    EXPECT_TRUE(fLetterFind.isNull());
}

TEST_F(Letters, TheSearchCombinesTheFilledConditionsAndTakesDatesOnlyInPairs)
{
    db.exec(kLetters);
    TfLetterFind f;
    f.PrepareForm();
    f.show();
    // The form is made the active window so focus can move and hasFocus can report it in the date
    // checks below.
    QApplication::setActiveWindow(&f);
    auto edit = [&](const char* name) { return cs::test::find<QLineEdit>(&f, name); };
    struct Case {
        const char* id;
        const char* item;
        const char* name;
        const char* ticket;
        const char* from;
        const char* to;
        QStringList items;
    };
    // Expected rows are item texts in table order. "合同" matches as a substring, the number L2 also
    // matches l2, and both ends of a period are included.
    const Case cases[] = {
        // The subject alone, dates cleared: whatever the date.
        {"", "合同", "", "", "", "", {"销售合同寄送", "合同盖章", "合同变更", "合同补充"}},
        // With the preset period: this year up to today, both ends included.
        {"", "合同", "", "", "2024-01-01", "2024-05-06", {"合同盖章", "合同变更"}},
        // One date alone sets no condition.
        {"", "合同", "", "", "2024-05-01", "", {"销售合同寄送", "合同盖章", "合同变更", "合同补充"}},
        {"", "", "张三", "", "", "2024-01-01", {"销售合同寄送", "发票寄送", "合同变更"}},
        // Conditions combine; the number compares without regard to case.
        {"L2", "", "李四", "", "", "", {"合同盖章", "合同补充"}},
        {"L2", "", "李四", "", "2024-01-01", "2024-05-06", {"合同盖章"}},
        {"", "", "张三", "T3", "", "", {"发票寄送"}},
        // Typed dates in the clerk's other forms.
        {"", "", "", "", "2024/2/3", "2024.2.4", {"折扣500元", "A_B函"}},
        // % and _ are the letters typed.
        {"", "50%", "", "", "", "", {"折扣50%说明"}},
        {"", "A_B", "", "", "", "", {"A_B函"}},
        // Nothing filled in: every letter.
        {"", "", "", "", "", "", {"销售合同寄送", "合同盖章", "发票寄送", "合同变更", "折扣50%说明", "折扣500元", "A_B函",
                                  "AxB函", "合同补充"}},
    };
    for (const Case& c : cases) {
        // Every edit is set in every case, so no condition carries over from the case before;
        // Button1 runs the search.
        edit("ID")->setText(c.id);
        edit("Item")->setText(QString::fromUtf8(c.item));
        edit("Name")->setText(QString::fromUtf8(c.name));
        edit("TicketCode")->setText(c.ticket);
        edit("Bdate")->setText(c.from);
        edit("Edate")->setText(c.to);
        click(&f, "Button1");
        EXPECT_EQ(column(f.queryLetter(), "Item"), c.items) << c.id << c.item << c.name << c.from << c.to;
    }
    EXPECT_TRUE(msgs.texts().isEmpty());

    // A date that does not exist in either edit: the warning, and the list stays as it was.
    for (const auto& [from, to] : {std::pair{"2024-13-01", "2024-05-06"}, std::pair{"2024-01-01", "2024-02-30"}}) {
        msgs.clear();
        edit("Item")->setText("合同");
        edit("Bdate")->setText(from);
        edit("Edate")->setText(to);
        // Focus is placed on Item first, so the check below shows that the refusal itself moves
        // focus to the start date.
        edit("Item")->setFocus();
        click(&f, "Button1");
        // Focus goes to the start date even when only the end date is wrong.
        EXPECT_TRUE(edit("Bdate")->hasFocus());
        EXPECT_EQ(msgs.texts(), QStringList{"请输入正确的开始结束日期"});
        EXPECT_EQ(msgs.records().back().kind, MsgKind::Warning);
        // Nine rows is the result of the last case in the table loop, which lists every letter;
        // the refused search left it in place.
        EXPECT_EQ(f.queryLetter()->rowCount(), 9);
    }
}
