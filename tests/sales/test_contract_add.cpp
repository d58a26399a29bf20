/*
 * Exercises the contract entry window TfContract_Add against a seeded TestDb, with today fixed so
 * that proposed numbers and dates can be compared exactly. Each test opens the window in New,
 * Modify or View mode through the fixture's open helper, which calls SetParams and then
 * PrepareForm. The test then drives the window by button clicks, QAction triggers, edited line
 * text and direct calls on its named datasets and slots. Checks read both the named child widgets
 * and the rows left in the sale_ tables. MessageScript records every message box in order and
 * supplies queued answers to questions, so expectations compare the exact sequence of message
 * texts.
 */
#include "support/TestSupport.h"
#include "platform/db/Clock.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"
#include "sales/Openers.h"
#include "sales/TfContract_Add.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

using namespace cs::sales;
using cs::db::DsState;
using cs::test::MessageScript;
using cs::test::TestDb;
using cs::test::find;
using cs::ui::Answer;

namespace {

// Seed data: salesman S1, customer C001 of S1, two sample payment terms (30 % on day 0, 70 % on
// day 90) that a first save copies, and one sample contract text. It also holds stored contract
// HT-001 with two lines, 2 at 10.5 with nothing shipped and 3 at 100 with 1 shipped, so its totals
// are 5 pieces and 2*10.5 + 3*100 = 321.
const char* kSeed =
    "INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '张三');"
    "INSERT INTO sale_Customer (CustomerID, SalesID, Title) VALUES ('C001', 'S1', '东方机械厂');"
    "INSERT INTO sale_ContractPay_1Sample (PayScale, Payday) VALUES (30, 0), (70, 90);"
    "INSERT INTO sale_ContractExample (Title, Content) VALUES ('购销合同范本', '第一条 供方负责运输');"
    "INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, Title, RecordDate, Content) "
    "  VALUES ('HT-001', 'S1', 'C001', '机床订货', '2026-01-10', '原条款');"
    "INSERT INTO sale_ContractList (ContractID, UniqueOrderID, OneID, TwoID, ThreeID, Name, Model, Spec, Num, Price, HaveSend) VALUES "
    "  ('HT-001', 1, '001', '00101', '0010101', '车床', 'C6140', '1米', 2, 10.5, 0),"
    "  ('HT-001', 2, '0', '0', '0', '铣刀', '', '', 3, 100, 1);";

// gtest builds a new fixture per test, so each test gets its own TestDb and MessageScript members
// and starts from the seed alone.
class ContractAdd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The row counts asserted later (one contract, no sale_ContractPay_1 rows) rely on this
        // seed being the only data before each test body runs.
        db.exec(kSeed);
        // The proposed number 20260305-001 and every default RecordDate or PlanSendDate checked
        // below come from this fixed date.
        cs::Clock::setToday(QDate(2026, 3, 5));
    }

    // A window prepared as its openers prepare it; freed by the test (or by its own close).
    TfContract_Add* open(int mode, const QString& contractId = QStringLiteral("0"))
    {
        // The salesman and customer are always S1 and C001; contractId "0" is what a new contract
        // is opened with.
        auto* w = new TfContract_Add;
        // SetParams must come before PrepareForm, which reads these values to load or propose the
        // record and to fill the label and totals.
        w->SetParams("S1", "C001", contractId, mode);
        w->PrepareForm();
        return w;
    }

    static void type(QLineEdit* e, const QString& text)
    {
        // setText alone does not emit textEdited, and the window reacts only to user edits, so the
        // signal is emitted by hand after it.
        e->setText(text);
        emit e->textEdited(text);
    }

    // find looks the action up by object name, so this works for actions in menus or popups that
    // have no button.
    static void trigger(QObject* w, const char* action) { find<QAction>(w, QLatin1String(action))->trigger(); }

    TestDb db;
    // Queued answers are consumed one per question in the order asked; the texts shown accumulate
    // until cleared.
    MessageScript msgs;
};

// Reads the first column of the first row and converts it, so a count(*) or sum() query gives an
// int.
int count(const TestDb& db, const QString& sql) { return db.scalar(sql).toInt(); }

} // namespace

TEST_F(ContractAdd, NewContractIsPreparedWithTodayTheProposedNumberAndTheDefaultText)
{
    std::unique_ptr<TfContract_Add> w(open(TfContract_Add::New));
    // With no contract yet on 2026-03-05 the proposal is the date followed by sequence 001.
    EXPECT_EQ(find<QLineEdit>(w.get(), "ContractID")->text(), "20260305-001");
    EXPECT_EQ(find<QLineEdit>(w.get(), "RecordDate")->text(), "2026-03-05");
    EXPECT_EQ(find<QLineEdit>(w.get(), "ContractNumSum")->text(), "0.00");
    EXPECT_EQ(find<QLineEdit>(w.get(), "ContractAmountSum")->text(), "0.00");
    // The label is built from the names of S1 and C001 looked up in sale_Sales and sale_Customer.
    EXPECT_EQ(find<QLineEdit>(w.get(), "LableTitle")->text(), "销售员：张三  客户名称：东方机械厂");
    EXPECT_EQ(w->contract()->state(), DsState::Insert);
    // Before the first save only saving is possible: lines, and so the product buttons, need a
    // stored contract number.
    EXPECT_TRUE(find<QAbstractButton>(w.get(), "SaveContract")->isEnabled());
    EXPECT_FALSE(find<QAbstractButton>(w.get(), "ModifyContract")->isEnabled());
    for (const char* b : {"ProductAdd", "ProductModify", "ProductDelete"})
        EXPECT_FALSE(find<QAbstractButton>(w.get(), b)->isEnabled()) << b;

    // Seventeen lines: a heading, then a line of blanks to write on, and so on.
    const QStringList lines = find<QTextEdit>(w.get(), "Content")->toPlainText().split(u'\n');
    // The default terms text alternates headings with lines of spaces; the exact counts of spaces
    // are compared on a few sample lines.
    ASSERT_EQ(lines.size(), 17);
    EXPECT_EQ(lines[0], "一、质量要求技术标准,供方对质量的条件和期限");
    EXPECT_EQ(lines[1], QString(42, u' '));
    EXPECT_EQ(lines[3], QString(2, u' '));
    EXPECT_EQ(lines[12], "七、随机备品,配件,工具数量及供应办法");
    EXPECT_EQ(lines[15], QString(19, u' '));
    EXPECT_EQ(lines[16], "九、违约责任");

    auto* pages = find<QTabWidget>(w.get(), "ListPage");
    QStringList captions;
    for (int i = 0; i < pages->count(); ++i)
        captions << pages->tabText(i);
    EXPECT_EQ(captions, (QStringList{"合同订单", "合同条款", "辅助管理", "发货计划", "安排生产"}));
    EXPECT_EQ(pages->currentIndex(), 0);
    // Column 1 of the lines grid is the model; its caption is kept with the leading space.
    auto* lines1 = find<cs::ui::DbGrid>(w.get(), "DBGrid1")->model();
    EXPECT_EQ(lines1->headerData(1, Qt::Horizontal).toString(), " 型号");
}

TEST_F(ContractAdd, SaveChecksInOrderThenTheFirstSaveCopiesTheDefaultTerms)
{
    std::unique_ptr<TfContract_Add> w(open(TfContract_Add::New));
    auto* number = find<QLineEdit>(w.get(), "ContractID");
    auto* title = find<QLineEdit>(w.get(), "Title");
    auto* save = find<QAbstractButton>(w.get(), "SaveContract");

    // Three clicks give three messages in this order: an empty title, a title of blanks (treated
    // as missing), then a number equal to HT-001 but for letter case.
    save->click();                       // no title yet
    type(title, "   ");
    save->click();                       // a title of blanks only
    type(title, "数控车床订货");
    type(number, "ht-001");              // another letter case of a stored number
    save->click();
    // The duplicate test ignores case, since "ht-001" is refused against the stored "HT-001".
    EXPECT_EQ(msgs.texts(), (QStringList{"合同输入不完整，不能保存。", "必须输入合同编号和标题，才能保存合同", "合同号重复，请重新输入"}));
    // None of the refused saves leaves the Insert state, stores a contract or copies the sample
    // terms.
    EXPECT_EQ(w->contract()->state(), DsState::Insert);
    EXPECT_EQ(count(db, "SELECT count(*) FROM sale_Contract"), 1);
    EXPECT_EQ(count(db, "SELECT count(*) FROM sale_ContractPay_1"), 0);

    // A number with a character in it that shows as nothing would be stored as another number
    // that looks the same, and no find would reach it.
    for (const QString& typed : {QStringLiteral("HT-00\u034F2"), QStringLiteral("HT-002\uFE0F")}) {
        // Each typed number here holds one invisible character; the refusal comes before any row
        // is written, as the unchanged count shows.
        msgs.clear();
        type(number, typed);
        save->click();
        EXPECT_EQ(msgs.texts(), QStringList{"合同编号不能含有控制字符、换行、文字方向字符或零宽空格等看不见的字符。"});
        EXPECT_EQ(count(db, "SELECT count(*) FROM sale_Contract"), 1);
    }
    msgs.clear();
    // Surrounding ordinary and full-width blanks are trimmed before the check and the store, as
    // the lookup of 'HT-002' below shows.
    type(number, QStringLiteral(" HT-002 \u3000"));
    save->click();
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
    // The salesman and customer come from SetParams and RecordDate from the fixed today, not from
    // anything typed.
    EXPECT_EQ(db.scalar("SELECT SalesID || '/' || CustomerID || '/' || Title || '/' || RecordDate FROM sale_Contract "
                        "WHERE ContractID = 'HT-002'").toString(),
              "S1/C001/数控车床订货/2026-03-05");
    // The sample terms are copied in their stored order, so the UniqueID order gives 30@0 then
    // 70@90.
    EXPECT_EQ(db.scalar("SELECT group_concat(PayScale || '@' || Payday, ' ') FROM "
                        "(SELECT * FROM sale_ContractPay_1 WHERE ContractID = 'HT-002' ORDER BY UniqueID)").toString(),
              "30@0 70@90");
    // A successful first save from 保存合同 ends in Browse, with the head fields read-only and the
    // line and term controls enabled.
    EXPECT_EQ(w->contract()->state(), DsState::Browse);
    EXPECT_EQ(find<cs::ui::DbGrid>(w.get(), "DBGrid2")->model()->rowCount(), 2);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(find<QAbstractButton>(w.get(), "ModifyContract")->isEnabled());
    EXPECT_TRUE(find<QAbstractButton>(w.get(), "ProductAdd")->isEnabled());
    EXPECT_TRUE(title->isReadOnly());
    EXPECT_TRUE(number->isReadOnly());

    // 修改合同 keeps the number; a later save neither tests it again nor copies the terms again.
    w->ModifyContractClick();
    // Modify keeps the number box disabled, so the duplicate test and the terms copy of a first
    // save are not run again.
    EXPECT_EQ(w->mode(), TfContract_Add::Modify);
    EXPECT_FALSE(number->isEnabled());
    EXPECT_FALSE(title->isReadOnly());
    type(title, "数控车床订货（补充）");
    save->click();
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
    EXPECT_EQ(db.scalar("SELECT Title FROM sale_Contract WHERE ContractID = 'HT-002'").toString(), "数控车床订货（补充）");
    // Still the two copied terms: a second save does not copy the sample terms again.
    EXPECT_EQ(count(db, "SELECT count(*) FROM sale_ContractPay_1"), 2);
}

TEST_F(ContractAdd, ModifyOpensTheStoredContractInEditAndNeverTestsItsNumber)
{
    // The lookup of the number ignores case; the box then shows the number as stored.
    std::unique_ptr<TfContract_Add> w(open(TfContract_Add::Modify, "ht-001"));
    EXPECT_EQ(w->contract()->state(), DsState::Edit);
    EXPECT_EQ(find<QLineEdit>(w.get(), "ContractID")->text(), "HT-001");
    EXPECT_FALSE(find<QLineEdit>(w.get(), "ContractID")->isEnabled());
    // Totals are computed on opening: 2 + 3 = 5 pieces and 21 + 300 = 321.00.
    EXPECT_EQ(find<QLineEdit>(w.get(), "ContractNumSum")->text(), "5.00");
    EXPECT_EQ(find<QLineEdit>(w.get(), "ContractAmountSum")->text(), "321.00");
    // A date typed without leading zeros is stored in the form yyyy-MM-dd.
    type(find<QLineEdit>(w.get(), "AssureLimit"), "2027-1-5");
    w->SaveContractClick();
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
    EXPECT_EQ(db.scalar("SELECT AssureLimit FROM sale_Contract").toString(), "2027-01-05");

    // A date that is none is refused in Chinese, and the record stays in edit.
    w->ModifyContractClick();
    // February 30 does not exist, so the save is refused with the typed text quoted and the stored
    // date stays 2026-01-10.
    type(find<QLineEdit>(w.get(), "RecordDate"), "2026-02-30");
    w->SaveContractClick();
    EXPECT_EQ(msgs.texts(), QStringList{"“2026-02-30”不是有效的日期。"});
    EXPECT_EQ(w->contract()->state(), DsState::Edit);
    EXPECT_EQ(db.scalar("SELECT RecordDate FROM sale_Contract").toString(), "2026-01-10");
}

TEST_F(ContractAdd, AFailedFirstSaveLeavesNothingBehind)
{
    // The trigger aborts each insert into the terms table, so a first save fails at the step of
    // copying the sample terms.
    db.exec("CREATE TRIGGER refuse_terms BEFORE INSERT ON sale_ContractPay_1 BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    std::unique_ptr<TfContract_Add> w(open(TfContract_Add::New));
    type(find<QLineEdit>(w.get(), "Title"), "铣床订货");
    w->SaveContractClick();
    // Exactly one message, of kind Critical, reports the failure.
    ASSERT_EQ(msgs.records().size(), 1u);
    EXPECT_EQ(msgs.records()[0].kind, cs::ui::MsgKind::Critical);
    // The contract row is not kept either: the contract and its terms are written together or not
    // at all, and the window stays ready for another try.
    EXPECT_EQ(count(db, "SELECT count(*) FROM sale_Contract"), 1);
    EXPECT_EQ(w->contract()->state(), DsState::Insert);
    EXPECT_TRUE(find<QAbstractButton>(w.get(), "SaveContract")->isEnabled());
}

TEST_F(ContractAdd, PaymentTermsBeforeTheFirstSaveFollowTheSavedNumberOrGoWithTheDiscardedContract)
{
    // Messages of the popup and of storing a row.
    {
        // Messages from the terms popup are checked here; the window is discarded at the end of
        // the block without saving.
        std::unique_ptr<TfContract_Add> w(open(TfContract_Add::New));
        type(find<QLineEdit>(w.get(), "ContractID"), "");
        // With the number box emptied, PayAdd is refused because terms are stored under the
        // contract number.
        trigger(w.get(), "PayAdd");
        type(find<QLineEdit>(w.get(), "ContractID"), "HT-009");
        trigger(w.get(), "PayAdd");
        // A term with neither days nor share is refused on PaySave.
        trigger(w.get(), "PaySave");
        EXPECT_EQ(msgs.texts(), (QStringList{"请先输入合同号，然后才可输入付款方式", "请输入完成天数和比例，请按ESC取消"}));
        // Cancels the open row so that nothing remains pending when the window is freed.
        trigger(w.get(), "PayCancel");
    }

    // Entered, then the contract saved under another number than proposed: the term goes with it.
    msgs.clear();
    {
        // A term stored before the contract itself is written under the proposed number.
        std::unique_ptr<TfContract_Add> w(open(TfContract_Add::New));
        cs::db::Dataset* terms = find<cs::db::Dataset>(w.get(), "Table_PayItem");
        trigger(w.get(), "PayAdd");
        terms->setValue("Payday", 10);
        terms->setValue("PayScale", 100);
        trigger(w.get(), "PaySave");
        EXPECT_EQ(db.scalar("SELECT ContractID FROM sale_ContractPay_1").toString(), "20260305-001");
        type(find<QLineEdit>(w.get(), "Title"), "刨床订货");
        type(find<QLineEdit>(w.get(), "ContractID"), "HT-003");
        w->SaveContractClick();
        EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
        // Three rows under HT-003 are the term entered before plus the two copied samples; the
        // total of three shows none is left under the proposal.
        EXPECT_EQ(count(db, "SELECT count(*) FROM sale_ContractPay_1 WHERE ContractID = 'HT-003'"), 3);
        EXPECT_EQ(count(db, "SELECT count(*) FROM sale_ContractPay_1"), 3);
        EXPECT_EQ(terms->rowCount(), 3);
    }

    // Entered for a contract that is left unsaved: the term goes, the proposal stays free.
    QWidget opener;
    // The opener is shown and made the window's parent so that closing can reach it and call the
    // refresh.
    opener.show();
    int refreshed = 0;
    auto* w = open(TfContract_Add::New);
    w->setParent(&opener, w->windowFlags());
    // The callback counts refresh calls; ExitFormClick must call it once.
    w->SetOpenerRefresh(&opener, [&] { ++refreshed; });
    cs::db::Dataset* terms = find<cs::db::Dataset>(w, "Table_PayItem");
    trigger(w, "PayAdd");
    terms->setValue("Payday", 0);
    terms->setValue("PayScale", 99);
    trigger(w, "PaySave");
    EXPECT_EQ(count(db, "SELECT count(*) FROM sale_ContractPay_1 WHERE PayScale = 99"), 1);
    QPointer<TfContract_Add> alive(w);
    // Leaving an unsaved new contract deletes the terms stored under its proposed number and frees
    // the window once events have been processed.
    w->ExitFormClick();
    cs::test::settle();
    EXPECT_FALSE(alive);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(count(db, "SELECT count(*) FROM sale_ContractPay_1 WHERE PayScale = 99"), 0);
    // No contract row appears under the proposal, so the same number can be proposed again.
    EXPECT_EQ(count(db, "SELECT count(*) FROM sale_Contract WHERE ContractID = '20260305-001'"), 0);
}

TEST_F(ContractAdd, TermsThatDoNotAddUpToAHundredAreSaidAndKept)
{
    // The stored terms add up to 30 + 69 = 99.
    db.exec("INSERT INTO sale_ContractPay_1 (ContractID, PayScale, Payday) VALUES ('HT-001', 30, 0), ('HT-001', 69, 90);");
    std::unique_ptr<TfContract_Add> w(open(TfContract_Add::View, "HT-001"));
    cs::db::Dataset* terms = find<cs::db::Dataset>(w.get(), "Table_PayItem");
    ASSERT_EQ(terms->rowCount(), 2);
    // Leaving the terms grid with a sum other than 100 shows the message, moves back to the first
    // row and puts the cursor on PayScale.
    terms->setRecNo(1);
    w->DBGrid2Exit();
    EXPECT_EQ(msgs.texts(), QStringList{"付款方式中的付款比例之和必须=100"});
    EXPECT_EQ(terms->recNo(), 0);
    EXPECT_EQ(find<cs::ui::DbGrid>(w.get(), "DBGrid2")->currentField(), "PayScale");

    // Changed in place in view mode, and the sum is right now.
    msgs.clear();
    // In View mode a term is still edited in place; with 30 + 70 the sum is 100, so leaving the
    // grid says nothing.
    terms->setRecNo(1);
    terms->setValue("PayScale", 70);
    w->DBGrid2Exit();
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
    EXPECT_EQ(count(db, "SELECT sum(PayScale) FROM sale_ContractPay_1"), 100);

    // A term that is no whole number is refused in Chinese; the delete asks nothing.
    terms->setValue("Payday", "三十");
    // "三十" is no integer, so PaySave refuses it; the following PayCancel drops the change.
    trigger(w.get(), "PaySave");
    EXPECT_EQ(msgs.texts(), QStringList{"付款时间和付款比例只能输入整数。"});
    trigger(w.get(), "PayCancel");
    // Nor are days before the shipment or a share below nothing or beyond the whole.
    const std::pair<const char*, int> wrong[] = {{"Payday", -30}, {"PayScale", -50}, {"PayScale", 500}};
    // Negative days and shares outside 0 to 100 get the same message as non-integers, and each is
    // cancelled before the next case.
    for (const auto& [field, value] : wrong) {
        msgs.clear();
        terms->setValue(field, value);
        trigger(w.get(), "PaySave");
        EXPECT_EQ(msgs.texts(), QStringList{"付款时间和付款比例只能输入整数。"}) << field << value;
        trigger(w.get(), "PayCancel");
    }
    // None of the refused values reached the table.
    EXPECT_EQ(count(db, "SELECT count(*) FROM sale_ContractPay_1 WHERE Payday < 0 OR PayScale NOT BETWEEN 0 AND 100"), 0);
    // PayDelete removes the current term without asking, bringing the count from 2 to 1.
    trigger(w.get(), "PayDelete");
    EXPECT_EQ(count(db, "SELECT count(*) FROM sale_ContractPay_1"), 1);
}

// The discount is taken off list prices: from 0 to 100 per cent, else nothing is saved.
TEST_F(ContractAdd, ADiscountOutsideNoneToAllIsRefused)
{
    // Each refused discount leaves the record in Insert with nothing stored and no terms copied.
    std::unique_ptr<TfContract_Add> w(open(TfContract_Add::New));
    auto* save = find<QAbstractButton>(w.get(), "SaveContract");
    type(find<QLineEdit>(w.get(), "Title"), "数控车床订货");
    auto* discount = find<QLineEdit>(w.get(), "Discount");
    for (const char* d : {"150", "100.01", "-5"}) {
        msgs.clear();
        type(discount, d);
        save->click();
        EXPECT_EQ(msgs.texts(), QStringList{"请输入正确的折扣"}) << d;
        EXPECT_EQ(w->contract()->state(), DsState::Insert) << d;
        EXPECT_EQ(count(db, "SELECT count(*) FROM sale_Contract"), 1) << d;
        EXPECT_EQ(count(db, "SELECT count(*) FROM sale_ContractPay_1"), 0) << d;
    }
    msgs.clear();
    // 100 itself is accepted: the upper bound is inclusive.
    type(discount, "100");
    save->click();
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
    EXPECT_EQ(db.scalar("SELECT Discount FROM sale_Contract WHERE ContractID <> 'HT-001'").toDouble(), 100);
}

TEST_F(ContractAdd, ToolbarSaveOfANewContractIsTheFirstSaveThenModifying)
{
    // The toolbar save differs from 保存合同: on a new contract it does the first save and then moves
    // to Modify in Edit state.
    std::unique_ptr<TfContract_Add> w(open(TfContract_Add::New));
    auto* toolSave = find<QAbstractButton>(w.get(), "ToolButtonSave");
    type(find<QLineEdit>(w.get(), "Title"), "磨床订货");
    toolSave->click();
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
    EXPECT_EQ(db.scalar("SELECT SalesID || CustomerID FROM sale_Contract WHERE ContractID = '20260305-001'").toString(), "S1C001");
    // The first save through the toolbar copies the two sample terms as well.
    EXPECT_EQ(count(db, "SELECT count(*) FROM sale_ContractPay_1 WHERE ContractID = '20260305-001'"), 2);
    EXPECT_EQ(w->mode(), TfContract_Add::Modify);
    EXPECT_EQ(w->contract()->state(), DsState::Edit);
    EXPECT_TRUE(find<QAbstractButton>(w.get(), "SaveContract")->isEnabled());
    EXPECT_FALSE(find<QLineEdit>(w.get(), "ContractID")->isEnabled());

    // Saved again while modifying: stored, still in edit, no second copy of the terms.
    auto* content = find<cs::ui::DbMemo>(w.get(), "Content");
    // Editing the text and saving again by toolbar stores the change, stays in Edit and copies no
    // further terms.
    content->setPlainText("第一条 质量");
    toolSave->click();
    EXPECT_EQ(db.scalar("SELECT Content FROM sale_Contract WHERE ContractID = '20260305-001'").toString().contains("第一条 质量"), true);
    EXPECT_EQ(w->contract()->state(), DsState::Edit);
    EXPECT_EQ(count(db, "SELECT count(*) FROM sale_ContractPay_1"), 2);

    // Saved by 保存合同: the toolbar says the record is not being edited, the text tools refuse.
    w->SaveContractClick();
    // After 保存合同 the record is in Browse, so the toolbar save and the text tools each show a
    // message instead of acting.
    msgs.clear();
    toolSave->click();
    find<QAbstractButton>(w.get(), "ToolButtonBold")->click();
    find<QAbstractButton>(w.get(), "ToolButtonNew")->click();
    EXPECT_EQ(msgs.texts(), (QStringList{"当前合同不在编辑状态", "合同不在编辑状态，请先点修改合同", "合同不在编辑状态，请先点修改合同"}));
    // The refused bold click does not leave the bold button checked.
    EXPECT_FALSE(find<QAbstractButton>(w.get(), "ToolButtonBold")->isChecked());

    // 新建 clears the text only on Yes.
    w->ModifyContractClick();
    // The first 新建 gets No and keeps the text; the second gets Yes and clears it.
    msgs.answer(Answer::No).answer(Answer::Yes);
    find<QAbstractButton>(w.get(), "ToolButtonNew")->click();
    EXPECT_FALSE(content->toPlainText().isEmpty());
    find<QAbstractButton>(w.get(), "ToolButtonNew")->click();
    w->SaveContractClick();
    // An emptied text is stored as NULL, not as an empty string.
    EXPECT_TRUE(db.scalar("SELECT Content FROM sale_Contract WHERE ContractID = '20260305-001'").isNull());
}

TEST_F(ContractAdd, SampleReplacementUsesTheRecordsNumber)
{
    std::unique_ptr<TfContract_Add> w(open(TfContract_Add::New));
    type(find<QLineEdit>(w.get(), "Title"), "钻床订货");

    // Replacing before the first save is refused; after it, the sample text replaces this
    // contract's content only, and HT-001 keeps its own.
    trigger(w.get(), "SampleReplace");   // not yet saved
    w->SaveContractClick();
    trigger(w.get(), "SampleReplace");
    EXPECT_EQ(msgs.texts(), (QStringList{"必须保存合同后才可以替换合同文本内容", "替换合同文本内容完成，请到合同条款中查看"}));
    EXPECT_EQ(db.scalar("SELECT Content FROM sale_Contract WHERE ContractID = '20260305-001'").toString(), "第一条 供方负责运输");
    EXPECT_EQ(db.scalar("SELECT Content FROM sale_Contract WHERE ContractID = 'HT-001'").toString(), "原条款");
    // The memo shows the new text at once, without reopening.
    EXPECT_EQ(find<cs::ui::DbMemo>(w.get(), "Content")->toPlainText(), "第一条 供方负责运输");

    // While modifying it is refused and nothing changes.
    msgs.clear();
    // Replacing is refused while modifying as well as before the first save.
    w->ModifyContractClick();
    trigger(w.get(), "SampleReplace");
    EXPECT_EQ(msgs.texts(), QStringList{"必须保存合同后才可以替换合同文本内容"});
}

TEST_F(ContractAdd, AViewedContractRefusesTypingUntilModified)
{
    // In View mode saving is off, while modifying and deleting lines stay available.
    std::unique_ptr<TfContract_Add> w(open(TfContract_Add::View, "HT-001"));
    EXPECT_FALSE(find<QAbstractButton>(w.get(), "SaveContract")->isEnabled());
    EXPECT_TRUE(find<QAbstractButton>(w.get(), "ModifyContract")->isEnabled());
    EXPECT_TRUE(find<QAbstractButton>(w.get(), "ProductDelete")->isEnabled());
    EXPECT_EQ(find<QLineEdit>(w.get(), "ContractNumSum")->text(), "5.00");

    // In each of these controls a typed key and a backspace each give the message, and the record
    // never enters Edit.
    for (const char* name : {"Content", "Remark", "Consignment", "DBEdit1", "DBRichEdit1"}) {
        msgs.clear();
        QWidget* control = find<QWidget>(w.get(), QLatin1String(name));
        QTest::keyClick(control, Qt::Key_A);
        QTest::keyClick(control, Qt::Key_Backspace);
        EXPECT_EQ(msgs.texts(), (QStringList{"必须在修改合同状态下在可以输入。", "必须在修改合同状态下在可以输入。"})) << name;
        EXPECT_EQ(w->contract()->state(), DsState::Browse) << name;
    }
    // The content text is unchanged by the refused keys.
    EXPECT_EQ(find<cs::ui::DbMemo>(w.get(), "Content")->toPlainText(), "原条款");
    EXPECT_TRUE(find<QLineEdit>(w.get(), "Title")->isReadOnly());

    // The contract group stays selectable, but choosing does not change the record.
    msgs.clear();
    // The group is inserted after opening, so reloadList is needed before the combo lists it.
    db.exec("INSERT INTO sale_ContractGroup (GroupID, Item) VALUES ('G1', '设备');");
    auto* group = find<cs::ui::DbLookupCombo>(w.get(), "ContractGroup");
    group->reloadList();
    ASSERT_EQ(group->count(), 1);
    group->setCurrentIndex(0);
    // activated is emitted by hand as a user choice would; the window puts the selection back to
    // none and stays in Browse.
    emit group->activated(0);
    EXPECT_EQ(w->contract()->state(), DsState::Browse);
    EXPECT_EQ(group->currentIndex(), -1);

    // After ModifyContractClick typing is accepted and the typed "a" is saved to ManuRemark.
    w->ModifyContractClick();
    QTest::keyClick(find<QWidget>(w.get(), "DBRichEdit1"), Qt::Key_A);
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
    w->SaveContractClick();
    EXPECT_FALSE(db.scalar("SELECT ManuRemark FROM sale_Contract").isNull());
    EXPECT_EQ(find<cs::ui::DbMemo>(w.get(), "DBRichEdit1")->toPlainText(), "a");
}

TEST_F(ContractAdd, TheGroupAndPriceListBoxesReadThroughTheirQueries)
{
    // GroupID is stored in lower case as 'g1', yet the box below shows 设备 of 'G1', so matching
    // against the group query ignores case.
    db.exec("INSERT INTO sale_ContractGroup (GroupID, Item) VALUES ('G1', '设备');"
            "INSERT INTO sale_ProductPrice (PriceID, Title) VALUES ('P1', '出厂价'), ('P2', '批发价');"
            "UPDATE sale_Contract SET GroupID = 'g1', PriceID = 'P2'");
    std::unique_ptr<TfContract_Add> w(open(TfContract_Add::View, "HT-001"));
    auto* groups = find<cs::db::Dataset>(w.get(), "Query_ContractGroup");
    auto* prices = find<cs::db::Dataset>(w.get(), "Query_PriceID");
    ASSERT_TRUE(groups->isActive());
    ASSERT_TRUE(prices->isActive());
    auto* group = find<cs::ui::DbLookupCombo>(w.get(), "ContractGroup");
    auto* price = find<cs::ui::DbLookupCombo>(w.get(), "PriceID");
    EXPECT_EQ(group->currentText(), "设备");
    EXPECT_EQ(price->count(), 2);
    EXPECT_EQ(price->currentText(), "批发价");
    // A price list entered meanwhile is offered once the query is read again; the choice stays.
    db.exec("INSERT INTO sale_ProductPrice (PriceID, Title) VALUES ('P3', '零售价')");
    // A price list added after opening is not listed until Query_PriceID is opened again;
    // reopening keeps the current choice.
    EXPECT_EQ(price->count(), 2);
    prices->open();
    EXPECT_EQ(price->count(), 3);
    EXPECT_EQ(price->currentText(), "批发价");
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
}

TEST_F(ContractAdd, TotalsFollowLinesAddedChangedInTheGridAndDeleted)
{
    std::unique_ptr<TfContract_Add> w(open(TfContract_Add::Modify, "HT-001"));
    // The line window's notifier ContractAdd_LinesChanged reaches this window through
    // fContract_Add, which is reset at the end because w is freed.
    fContract_Add = w.get();
    auto* num = find<QLineEdit>(w.get(), "ContractNumSum");
    auto* amount = find<QLineEdit>(w.get(), "ContractAmountSum");
    cs::db::Dataset* lines = find<cs::db::Dataset>(w.get(), "Object_Table_Product");
    ASSERT_EQ(lines->rowCount(), 2);
    // Amount is Num times Price: 2 * 10.5 = 21.00.
    EXPECT_EQ(lines->text("Amount"), "21.00");

    // A line saved by the line window.
    db.exec("INSERT INTO sale_ContractList (ContractID, UniqueOrderID, Name, Num, Price) VALUES ('HT-001', 3, '钻头', 1000, 0.125);");
    // Adding 1000 at 0.125 gives 5 + 1000 = 1,005.00 pieces, shown with a thousands separator, and
    // 321 + 125 = 446.00.
    ContractAdd_LinesChanged();
    EXPECT_EQ(num->text(), "1,005.00");
    EXPECT_EQ(amount->text(), "446.00");
    EXPECT_EQ(lines->rowCount(), 3);

    // A quantity typed into the grid.
    auto* grid = find<cs::ui::DbGrid>(w.get(), "DBGrid1");
    ASSERT_TRUE(lines->setRecNo(0));
    // Column 3 is the quantity; changing 2 to 4 adds 2 pieces and 2 * 10.5 = 21, giving 1,007.00
    // and 467.00 once posted.
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(0, 3), "4", Qt::EditRole));
    ASSERT_TRUE(lines->post());
    EXPECT_EQ(num->text(), "1,007.00");
    EXPECT_EQ(amount->text(), "467.00");
    // No new line is started in the grid.
    EXPECT_FALSE(lines->append());

    // Shipped lines stay; others go without a question.
    lines->setRecNo(1);
    // Row 1 is 铣刀 with HaveSend 1, so the delete is refused and the row count stays 3.
    w->ProductDeleteClick();
    EXPECT_EQ(msgs.texts(), QStringList{"订单产品已经发货，不可以进行删除"});
    EXPECT_EQ(lines->rowCount(), 3);
    // Row 2 is the 1000 钻头 at 0.125, so the totals drop to 7.00 and 467 - 125 = 342.00.
    lines->setRecNo(2);
    w->ProductDeleteClick();
    EXPECT_EQ(num->text(), "7.00");
    EXPECT_EQ(amount->text(), "342.00");
    db.exec("DELETE FROM sale_ContractList");
    // With no lines left both totals show 0.00 and the grid is empty.
    ContractAdd_LinesChanged();
    EXPECT_EQ(num->text(), "0.00");
    EXPECT_EQ(amount->text(), "0.00");
    EXPECT_EQ(lines->rowCount(), 0);
    fContract_Add = nullptr;
}

TEST_F(ContractAdd, DeliveryPlanRowsComeFromTheLinesByDoubleClick)
{
    std::unique_ptr<TfContract_Add> w(open(TfContract_Add::View, "HT-001"));
    // Page 3 is the delivery plan; Query_HaveSend and Table_PlanList are expected active once it
    // is shown.
    find<QTabWidget>(w.get(), "ListPage")->setCurrentIndex(3);
    cs::db::Dataset* open = find<cs::db::Dataset>(w.get(), "Query_HaveSend");
    cs::db::Dataset* plan = find<cs::db::Dataset>(w.get(), "Table_PlanList");
    ASSERT_TRUE(open->isActive());
    ASSERT_EQ(open->rowCount(), 2);
    open->setRecNo(1);
    // Unless is the unshipped remainder of a line: 3 ordered less 1 shipped gives 2.00 for 铣刀.
    EXPECT_EQ(open->text("Unless"), "2.00");

    // The first row: the remainder of the line, today, the contract's salesman and customer.
    w->DBGrid4DblClick();
    ASSERT_EQ(plan->rowCount(), 1);
    EXPECT_EQ(db.scalar("SELECT PlanSendNum || '/' || PlanSendDate || '/' || SalesID || '/' || CustomerID || '/' || UniqueOrderID || '/' || Name "
                        "FROM sale_PlanList").toString(),
              "2.0/2026-03-05/S1/C001/2/铣刀");

    // A further row takes the date of the plan row in view; a fully shipped line plans 0.
    plan->setValue("PlanSendDate", "2026-4-1");
    ASSERT_TRUE(plan->post());
    db.exec("UPDATE sale_ContractList SET HaveSend = Num WHERE UniqueOrderID = 1");
    w->DBGrid4DblClick();   // still on the second line
    open->setRecNo(0);
    w->DBGrid4DblClick();
    EXPECT_EQ(db.scalar("SELECT group_concat(PlanSendDate || ':' || PlanSendNum, ' ') FROM (SELECT * FROM sale_PlanList ORDER BY UniqueID)").toString(),
              "2026-04-01:2.0 2026-04-01:2.0 2026-04-01:0.0");
    EXPECT_EQ(plan->recNo(), 2);

    // A row without a date or a name is not stored; no row is started in the grid.
    plan->setValue("PlanSendDate", QVariant());
    // Posting a plan row without a date, then without a name, is refused with one message each;
    // cancel drops each change.
    EXPECT_FALSE(plan->post());
    plan->cancel();
    plan->setValue("Name", QVariant());
    EXPECT_FALSE(plan->post());
    plan->cancel();
    EXPECT_EQ(msgs.texts(), (QStringList{"必须输入计划日期", "必须输入产品名称"}));
    EXPECT_FALSE(plan->append());

    // A double-click on a plan row deletes it only on Yes.
    msgs.clear();
    // Double-clicking a plan row asks first: No keeps all three rows, Yes deletes the current one.
    msgs.answer(Answer::No).answer(Answer::Yes);
    w->DBGrid5DblClick();
    EXPECT_EQ(count(db, "SELECT count(*) FROM sale_PlanList"), 3);
    w->DBGrid5DblClick();
    EXPECT_EQ(msgs.texts(), (QStringList{"你确认要删除吗？", "你确认要删除吗？"}));
    EXPECT_EQ(count(db, "SELECT count(*) FROM sale_PlanList"), 2);
    EXPECT_EQ(plan->rowCount(), 2);
}

TEST_F(ContractAdd, ANewContractHasNoPlanUntilSaved)
{
    std::unique_ptr<TfContract_Add> w(open(TfContract_Add::New));
    // An emptied number still lets the record be updated in memory, but the plan datasets stay
    // closed and a double-click stores nothing.
    type(find<QLineEdit>(w.get(), "ContractID"), "");
    EXPECT_TRUE(w->contract()->updateRecord());
    find<QTabWidget>(w.get(), "ListPage")->setCurrentIndex(3);
    EXPECT_FALSE(find<cs::db::Dataset>(w.get(), "Query_HaveSend")->isActive());
    EXPECT_FALSE(find<cs::db::Dataset>(w.get(), "Table_PlanList")->isActive());
    w->DBGrid4DblClick();
    EXPECT_EQ(count(db, "SELECT count(*) FROM sale_PlanList"), 0);
}

TEST_F(ContractAdd, ProductionRowsAreImportedFromTheLinesAndKeptByHand)
{
    std::unique_ptr<TfContract_Add> w(open(TfContract_Add::View, "HT-001"));
    // Page 4 is production; Table_Manu is open and empty for HT-001.
    find<QTabWidget>(w.get(), "ListPage")->setCurrentIndex(4);
    cs::db::Dataset* manu = find<cs::db::Dataset>(w.get(), "Table_Manu");
    ASSERT_TRUE(manu->isActive());
    EXPECT_TRUE(manu->isEmpty());

    // Each import adds one row per contract line without checking for rows already there, so two
    // imports give four.
    find<QAbstractButton>(w.get(), "ManuImport")->click();
    find<QAbstractButton>(w.get(), "ManuImport")->click();
    EXPECT_EQ(manu->rowCount(), 4);
    EXPECT_EQ(db.scalar("SELECT group_concat(Name || ':' || Num, ' ') FROM (SELECT * FROM sale_Manufacture ORDER BY UniqueID)").toString(),
              "车床:2.0 铣刀:3.0 车床:2.0 铣刀:3.0");

    // A row added by hand is stored under the contract number with the date in yyyy-MM-dd form.
    find<QAbstractButton>(w.get(), "ManuAdd")->click();
    ASSERT_EQ(manu->state(), DsState::Insert);
    manu->setValue("Name", "底座");
    manu->setValue("MakeDate", "2026/3/20");
    find<QAbstractButton>(w.get(), "ManuSave")->click();
    EXPECT_EQ(db.scalar("SELECT ContractID || ' ' || MakeDate FROM sale_Manufacture WHERE Name = '底座'").toString(), "HT-001 2026-03-20");

    // Cancelling the modification drops the typed 5, so the stored Num stays zero or empty.
    find<QAbstractButton>(w.get(), "ManuModify")->click();
    EXPECT_EQ(manu->state(), DsState::Edit);
    manu->setValue("Num", 5);
    find<QAbstractButton>(w.get(), "ManuCancel")->click();
    EXPECT_TRUE(db.scalar("SELECT Num FROM sale_Manufacture WHERE Name = '底座'").toDouble() == 0);
    // The delete removes the current hand-made row without asking, leaving the four imported rows.
    find<QAbstractButton>(w.get(), "ManuDelete")->click();
    EXPECT_EQ(count(db, "SELECT count(*) FROM sale_Manufacture"), 4);
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
}

TEST_F(ContractAdd, EscLeavesWithTheRefreshTheCloseBoxWithout)
{
    // Each window is parented to the shown opener so that closing can reach it; both ways of
    // closing must free the window.
    QWidget opener;
    opener.show();
    int refreshed = 0;
    for (bool esc : {true, false}) {
        auto* w = open(TfContract_Add::View, "HT-001");
        w->setParent(&opener, w->windowFlags());
        w->SetOpenerRefresh(&opener, [&] { ++refreshed; });
        QPointer<TfContract_Add> alive(w);
        if (esc)
            QTest::keyClick(w, Qt::Key_Escape);
        else
            w->close();
        cs::test::settle();
        EXPECT_FALSE(alive) << esc;
    }
    // Only the Esc pass called the refresh, so the count is 1 after both passes.
    EXPECT_EQ(refreshed, 1);
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
}
