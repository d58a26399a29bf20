/*
 * Drives the company settings window and the contract sample window against a test database, with
 * MessageScript capturing every message box shown. The company tests start from an empty table and
 * cover the input-ready state, the required name, the checks on paper size and decimal places, and
 * the browse and modify/cancel states after a save. The contract sample tests cover the required
 * title and text, typing that starts an insert on its own, and rich-text formatting stored as
 * HTML: bold, colour and font from scripted modal dialogs, and exclusive alignment buttons. They
 * also cover moving between records and deleting one.
 */
#include "support/TestSupport.h"
#include "masterdata/TInit_Company.h"
#include "masterdata/TInit_ContractSample.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QFontDialog>
#include <QTest>
#include <QTextCursor>

using namespace cs::masterdata;
using cs::db::DsState;
using cs::test::MessageScript;
using cs::test::TestDb;

namespace {
// QLineEdit::setText does not emit textEdited, which Qt sends only for user edits, so the signal
// is emitted by hand to make the data-aware edit react as if the text had been typed.
void type(QLineEdit* e, const QString& text)
{
    e->setText(text);
    emit e->textEdited(text);
}
} // namespace

TEST(CompanyWindow, EmptyTableOpensReadyForInputAndExitStoresNothing)
{
    // Each test builds its own TestDb and MessageScript, so the row counts and the message lists
    // it checks hold only what that test caused.
    TestDb db;
    MessageScript msgs;
    // Held in a QPointer because exiting destroys the window; the later EXPECT_FALSE(w) passes
    // only once the pointer has been nulled.
    QPointer<TInit_Company> w = new TInit_Company;
    w->PrepareForm();
    EXPECT_FALSE(cs::test::find<QAbstractButton>(w, "Modify")->isEnabled());
    EXPECT_TRUE(cs::test::find<QAbstractButton>(w, "Save")->isEnabled());
    EXPECT_FALSE(cs::test::find<QAbstractButton>(w, "Cancel")->isEnabled());
    EXPECT_FALSE(cs::test::find<QLineEdit>(w, "name")->isReadOnly());
    // A phone number is typed but no name, and then the window is exited: no row is written and no
    // message is shown.
    type(cs::test::find<QLineEdit>(w, "Tel"), "021-1234");
    cs::test::find<QAbstractButton>(w, "Form_Exit")->click();
    // Lets queued events, such as a deferred delete, run before the pointer is checked.
    cs::test::settle();
    EXPECT_FALSE(w);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Company").toInt(), 0);
    EXPECT_TRUE(msgs.texts().isEmpty());
}

TEST(CompanyWindow, NameIsRequiredAndNumbersMustBeNumbers)
{
    TestDb db;
    MessageScript msgs;
    TInit_Company w;
    w.PrepareForm();
    auto* save = cs::test::find<QAbstractButton>(&w, "Save");
    type(cs::test::find<QLineEdit>(&w, "Tel"), "021-1234");
    // With only Tel filled in, Save is refused with the name message alone, and nothing is
    // written.
    save->click();
    EXPECT_EQ(msgs.texts(), QStringList{"必须输入单位名称方可保存"});
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Company").toInt(), 0);

    type(cs::test::find<QLineEdit>(&w, "name"), "澄穗机械有限公司");
    // Each case types one bad value into one edit and expects exactly that edit's message and
    // still no row. The edit is then cleared, so that only the name carries over to the next case.
    struct Case {
        const char* edit;
        QString text, message;
    };
    const Case cases[] = {
        {"DBEdit1", "八寸", "发货单纸张的宽度和高度必须是数字，请重新输入。"},
        {"DBEdit2", "-1", "发货单纸张的宽度和高度必须是数字，请重新输入。"},
        {"DBEdit3", "2.5", "小数位必须是0到10之间的整数，请重新输入。"},
        {"DBEdit3", "abc", "小数位必须是0到10之间的整数，请重新输入。"},
    };
    for (const Case& c : cases) {
        msgs.clear();
        auto* e = cs::test::find<QLineEdit>(&w, c.edit);
        type(e, c.text);
        save->click();
        EXPECT_EQ(msgs.texts(), QStringList{c.message}) << c.edit;
        EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Company").toInt(), 0);
        // Empty again, so that this bad value cannot trigger the message expected for the next
        // case.
        type(e, QString());
    }

    msgs.clear();
    // Width 8.5 is accepted, so paper sizes may have decimals, while the digit count must be a
    // whole number from 0 to 10.
    type(cs::test::find<QLineEdit>(&w, "DBEdit1"), "8.5");
    type(cs::test::find<QLineEdit>(&w, "DBEdit3"), "3");
    save->click();
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
    // SQLite's || joins the three stored columns, which shows that DBEdit1 feeds PageWidth and
    // DBEdit3 feeds Digit.
    EXPECT_EQ(db.scalar("SELECT Name || '|' || PageWidth || '|' || Digit FROM sale_Company").toString(), "澄穗机械有限公司|8.5|3");
    // Browsing: Modify on, Save and Cancel off, edits read-only.
    EXPECT_TRUE(cs::test::find<QAbstractButton>(&w, "Modify")->isEnabled());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(cs::test::find<QLineEdit>(&w, "name")->isReadOnly());

    // ModifyClick turns Cancel on; CancelClick then puts back the stored name and turns Cancel off
    // again.
    w.ModifyClick();
    EXPECT_TRUE(cs::test::find<QAbstractButton>(&w, "Cancel")->isEnabled());
    type(cs::test::find<QLineEdit>(&w, "name"), "别的名字");
    w.CancelClick();
    EXPECT_EQ(cs::test::find<QLineEdit>(&w, "name")->text(), "澄穗机械有限公司");
    EXPECT_FALSE(cs::test::find<QAbstractButton>(&w, "Cancel")->isEnabled());
}

TEST(ContractSamples, TitleAndTextAreBothRequired)
{
    TestDb db;
    MessageScript msgs;
    TInit_ContractSample w;
    w.PrepareForm();
    EXPECT_TRUE(w.table()->isEmpty());
    auto* title = cs::test::find<QLineEdit>(&w, "Title");
    auto* content = cs::test::find<cs::ui::DbMemo>(&w, "Content");
    // Title alone and then text alone are each refused with the same message, which is why the
    // count reaches 2 with still no row.
    w.AddClick();
    type(title, "购销合同");
    w.SaveClick();
    EXPECT_EQ(msgs.texts(), QStringList{"请完整输入合同范文的标题和内容。"});
    type(title, QString());
    content->setPlainText("第一条 质量要求");
    w.SaveClick();
    EXPECT_EQ(msgs.texts().size(), 2);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ContractExample").toInt(), 0);

    // Add while a sample is pending does nothing.
    w.AddClick();
    // The pending insert is still the only row; the second AddClick did not append another.
    EXPECT_EQ(w.table()->rowCount(), 1);

    type(title, "购销合同");
    // Bold on the selected first word is kept in the stored rich text.
    QTextCursor c = content->textCursor();
    // Selects the first three characters, so that only they receive the bold applied by the
    // toolbar button.
    c.setPosition(0);
    c.setPosition(3, QTextCursor::KeepAnchor);
    content->setTextCursor(c);
    cs::test::find<QAbstractButton>(&w, "ToolButtonBold")->click();
    w.SaveClick();
    EXPECT_EQ(msgs.texts().size(), 2);
    const QString stored = db.scalar("SELECT Content FROM sale_ContractExample").toString();
    // Either of the two weight values that the rich-text export can write for bold is accepted.
    EXPECT_TRUE(Qt::mightBeRichText(stored));
    EXPECT_TRUE(stored.contains("font-weight:700") || stored.contains("font-weight:600")) << stored.toStdString();

    w.DeleteClick();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ContractExample").toInt(), 0);
}

TEST(ContractSamples, TheFirstKeyTypedIntoAnEmptyTableIsKept)
{
    TestDb db;
    MessageScript msgs;
    TInit_ContractSample w;
    w.PrepareForm();
    ASSERT_TRUE(w.table()->isEmpty());
    auto* title = cs::test::find<QLineEdit>(&w, "Title");
    auto* content = cs::test::find<cs::ui::DbMemo>(&w, "Content");
    // Real key presses into an empty table switch the dataset to Insert, and the first key stays
    // in the field.
    QTest::keyClicks(title, "Xyz");
    EXPECT_EQ(w.table()->state(), DsState::Insert);
    QTest::keyClicks(content, "Abc");
    w.SaveClick();
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
    EXPECT_EQ(db.scalar("SELECT Title FROM sale_ContractExample").toString(), "Xyz");
    EXPECT_EQ(content->toPlainText(), "Abc");
}

TEST(ContractSamples, PlainTextFromElsewhereStillShowsAndColourComesFromTheDialog)
{
    TestDb db;
    // Stored as plain text with angle brackets, which must display literally rather than being
    // read as tags.
    db.exec("INSERT INTO sale_ContractExample (Title, Content) VALUES ('旧范文', '第一条 <供方> 负责运输')");
    MessageScript msgs;
    cs::test::ModalScript modal;
    TInit_ContractSample w;
    w.PrepareForm();
    auto* content = cs::test::find<cs::ui::DbMemo>(&w, "Content");
    EXPECT_EQ(content->toPlainText(), "第一条 <供方> 负责运输");

    content->selectAll();
    // Queues a handler for the next modal dialog; it must be a colour dialog, and the handler
    // picks red and accepts it.
    modal.then([](QDialog* d) {
        auto* dlg = qobject_cast<QColorDialog*>(d);
        ASSERT_TRUE(dlg);
        dlg->setCurrentColor(Qt::red);
        dlg->accept();
    });
    cs::test::find<QAbstractButton>(&w, "ToolButton11")->click();
    EXPECT_TRUE(modal.done());
    // Colouring the selection counts as an edit, so the dataset is in Edit and SaveClick has
    // something to store.
    EXPECT_EQ(w.table()->state(), DsState::Edit);
    w.SaveClick();
    const QString stored = db.scalar("SELECT Content FROM sale_ContractExample").toString();
    EXPECT_TRUE(stored.contains("#ff0000")) << stored.toStdString();
    // After the save reloads the record, the visible text is unchanged; only its formatting now
    // lives in the HTML.
    EXPECT_EQ(content->toPlainText(), "第一条 <供方> 负责运输");
}

TEST(ContractSamples, BrowsingAndTheFormattingBar)
{
    TestDb db;
    db.exec("INSERT INTO sale_ContractExample (Title, Content) VALUES ('甲', '第一篇'), ('乙', '第二篇')");
    MessageScript msgs;
    cs::test::ModalScript modal;
    TInit_ContractSample w;
    w.PrepareForm();
    auto* title = cs::test::find<QLineEdit>(&w, "Title");
    auto* content = cs::test::find<cs::ui::DbMemo>(&w, "Content");
    EXPECT_EQ(title->text(), "甲");
    cs::test::find<QAbstractButton>(&w, "NextRec")->click();
    EXPECT_EQ(title->text(), "乙");
    EXPECT_EQ(content->toPlainText(), "第二篇");
    cs::test::find<QAbstractButton>(&w, "PriRec")->click();
    EXPECT_EQ(title->text(), "甲");

    // One alignment button is down at a time; each sets the paragraph's alignment.
    auto* left = cs::test::find<QAbstractButton>(&w, "ToolButtonLeftJustify");
    auto* center = cs::test::find<QAbstractButton>(&w, "ToolButtonCenterJustify");
    auto* right = cs::test::find<QAbstractButton>(&w, "ToolButtonRightJustify");
    // Left alignment is checked when the form opens; each click below moves the single checked
    // state.
    EXPECT_TRUE(left->isChecked());
    center->click();
    EXPECT_TRUE(center->isChecked());
    EXPECT_FALSE(left->isChecked());
    EXPECT_EQ(content->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    right->click();
    EXPECT_FALSE(center->isChecked());
    EXPECT_TRUE(content->alignment() & Qt::AlignRight);
    EXPECT_EQ(cs::test::find<QAbstractButton>(&w, "ToolButtonBold")->toolTip(), "Bold");
    EXPECT_EQ(cs::test::find<QAbstractButton>(&w, "ToolButtonStrikeout")->toolTip(), "Strikeout");

    // The font dialog gives the selection the chosen style and size; a cancelled dialog nothing.
    content->selectAll();
    // Two handlers are queued for the two clicks on ToolButton12. The first dialog picks a 20pt
    // italic face and is accepted; the second is rejected and must leave that formatting in place.
    modal.then([](QDialog* d) {
        auto* dlg = qobject_cast<QFontDialog*>(d);
        ASSERT_TRUE(dlg);
        // The program's CJK face has no italic: a face that has one is chosen.
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSize(20);
        f.setItalic(true);
        dlg->setCurrentFont(f);
        dlg->accept();
    });
    modal.then([](QDialog* d) { d->reject(); });
    cs::test::find<QAbstractButton>(&w, "ToolButton12")->click();
    cs::test::find<QAbstractButton>(&w, "ToolButton12")->click();
    // done() confirms that both queued handlers ran.
    EXPECT_TRUE(modal.done());
    w.SaveClick();
    const QString stored = db.scalar("SELECT Content FROM sale_ContractExample WHERE Title = '甲'").toString();
    EXPECT_TRUE(stored.contains("font-size:20pt")) << stored.toStdString();
    EXPECT_TRUE(stored.contains("font-style:italic")) << stored.toStdString();
    // The right alignment set earlier is also saved, as a paragraph attribute of the stored HTML.
    EXPECT_TRUE(stored.contains("align=\"right\"")) << stored.toStdString();
    EXPECT_TRUE(msgs.texts().isEmpty());
}
