/*
 * Exercises the shipment manager window, the read-only shipment view, the shipment tools window
 * and the two shipping-note reports against a seeded test database. The ShipmentManager fixture
 * loads kFixture, fixes today's date and opens the manager. Its helpers find datasets by object
 * name and put the shipment list on a row before calling the window's click handlers, as a user's
 * click would. Tests read dataset columns, recorded message boxes, modal dialogs and preview
 * documents rather than the screen. ShippingNotes builds each report type straight from the
 * scratch table and checks the texts and geometry of its first page.
 */
#include "platform/db/Clock.h"
#include "platform/db/Dataset.h"
#include "platform/report/Preview.h"
#include "platform/ui/DataControls.h"
#include "sales/Openers.h"
#include "sales/TNark_ConsigMain.h"
#include "sales/TNark_ConsigTool.h"
#include "sales/TfConsigment_Manager.h"
#include "sales/TfConsigment_Tools.h"
#include "sales/TfConsignment_View.h"
#include "support/TestSupport.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace cs::sales;
using cs::report::Document;
using cs::test::allTexts;
using cs::test::column;
using cs::test::MessageScript;
using cs::test::ModalScript;
using cs::test::TestDb;
using cs::ui::Answer;

namespace {

// February 2026 begins on a Sunday. Customer K1 belongs to salesman S1, but contract C1 of K1 was
// made by S2, and its shipments carry S2. Shipments (newest first): D in March; C on Sunday 8
// February (second week); B on Saturday 7 and A on Sunday 1 February (first week); E in 2025.
const char* kFixture =
    "INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '张三'), ('S2', '李四');"
    "INSERT INTO sale_Customer (CustomerID, Title, SalesID, Tel, Addr) VALUES ('K1', '甲客户', 'S1', '020-9', '西路2号'),"
    " ('K2', '乙50%公司', 'S2', '', '');"
    "INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, RecordDate) VALUES ('C1', 'S2', 'K1', '2026-01-05'),"
    " ('C2', 'S2', 'K2', '2026-01-06');"
    "INSERT INTO sale_ContractList (ContractID, UniqueOrderID, Name, Num, Price, HaveSend) VALUES"
    " ('C1', 1, '阀门', 100, 10, 20), ('C2', 2, '水泵', 50, 100, 4);"
    "INSERT INTO sale_Consignment (ConsigID, SalesID, CustomerID, RecordDate, Days, Target, Addr, Tel, Rel, Remark) VALUES"
    " ('A', 'S2', 'K1', '2026-02-01', 3, '广州', '西路2号', '020-9', '王五', '小心轻放'),"
    " ('B', 'S2', 'K2', '2026-02-07', 3, '', '', '', '', ''),"
    " ('C', 'S2', 'K1', '2026-02-08', 3, '', '', '', '', ''),"
    " ('D', 'S2', 'K1', '2026-03-05', 3, '', '', '', '', ''),"
    " ('E', 'S2', 'K1', '2025-12-30', 3, '', '', '', '', ''),"
    " ('EMPTY', 'S2', 'K1', '2025-06-01', 5, '北京', '', '', '', '');"
    "INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, SalesID, CustomerID, ContractID, UniqueOrderID, Name, Model,"
    " Spec, Unit, Num, Price, RecordDate) VALUES"
    " ('A', 1, 'S2', 'K1', 'C1', 1, '阀门', 'DN50', '', '个', 5, 10, '2026-02-01'),"
    " ('A', 2, 'S2', 'K1', 'C1', 1, '阀门', 'DN80', '', '个', 5, 10.5, '2026-02-01'),"
    " ('B', 3, 'S2', 'K2', 'C2', 2, '水泵', '', '', '台', 4, 100, '2026-02-07'),"
    " ('C', 4, 'S2', 'K1', 'C1', 1, '阀门', '', '', '个', 3, 10, '2026-02-08'),"
    " ('D', 5, 'S2', 'K1', 'C1', 1, '阀门', '', '', '个', 7, 10, '2026-03-05'),"
    " ('E', 6, 'S2', 'K1', 'C1', 1, '阀门', '', '', '个', 1, 10, '2025-12-30');";

// Each test starts from a manager opened on the fixture with today fixed at 6 May 2026. So the
// year edit reads 2026 and the month totals cover only A, B and C in February and D in March.
class ShipmentManager : public cs::test::WindowTest<TfConsigment_Manager> {
protected:
    void SetUp() override
    {
        // The rows go in before the window is built, since the first test reads the lists as they
        // stand right after PrepareForm.
        db.exec(kFixture);
        // The clock is set before PrepareForm because the year edit and the month totals take this
        // year from it.
        cs::Clock::setToday(QDate(2026, 5, 6));
        w = new TfConsigment_Manager;
        w->PrepareForm();
    }
    // Names such as Object_Query_ConsigLIst must match the window's object names exactly;
    // findChild gives null for any other name.
    cs::db::Dataset* ds(const char* name) { return w->findChild<cs::db::Dataset*>(QString::fromLatin1(name)); }
    // The ConsigID of every row in the list's current order, so a test checks both what a query
    // found and how it sorted.
    QStringList listed() { return column(ds("Object_Query_Consig"), "ConsigID"); }
    void select(const QString& consigId)
    {
        // Moves the list's current row to the shipment, then runs the grid's cell-click handler so
        // the lines dataset and the later actions act on that shipment.
        ASSERT_TRUE(ds("Object_Query_Consig")->locate("ConsigID", consigId)) << consigId.toStdString();
        w->DBGrid_ConsigCellClick();
    }
    int count(const char* table, const char* consigId)
    {
        // The table name is formatted into the SQL because a placeholder can only stand for a
        // value; the shipment id goes in bound.
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ConsigID = :id").arg(QString::fromLatin1(table)),
                         {{"id", QString::fromLatin1(consigId)}}).toInt();
    }
};

} // namespace

TEST_F(ShipmentManager, OpensNewestFirstWithTotalsAndTheLinesOfTheFirst)
{
    EXPECT_EQ(w->windowTitle(), "发货单管理中心");
    // Shipments of customers and salesmen that exist, newest first; one without lines has no totals.
    EXPECT_EQ(listed(), (QStringList{"D", "C", "B", "A", "E", "EMPTY"}));
    cs::db::Dataset* list = ds("Object_Query_Consig");
    ASSERT_TRUE(list->locate("ConsigID", "A"));
    // A has lines of 5 at 10 and 5 at 10.5, so NumSum is 10 and Amount is 50 + 52.5 = 102.5, shown
    // as 102.50.
    EXPECT_DOUBLE_EQ(list->number("NumSum"), 10);
    EXPECT_DOUBLE_EQ(list->number("Amount"), 102.5);
    EXPECT_EQ(list->text("Amount"), "102.50");
    // Name is the shipment's salesman 李四 (S2), not 张三, who owns the customer.
    EXPECT_EQ(list->value("Name").toString(), "李四");
    EXPECT_EQ(list->value("Title").toString(), "甲客户");
    // EMPTY has no lines, so its sum stays null rather than 0, yet it is still listed.
    ASSERT_TRUE(list->locate("ConsigID", "EMPTY"));
    EXPECT_TRUE(list->value("NumSum").isNull());
    // The lines shown are those of the first (newest) shipment.
    EXPECT_EQ(column(ds("Object_Query_ConsigLIst"), "ConsigID"), QStringList{"D"});
    // After A is selected the lines follow it, DN50 then DN80, the first being 5 × 10 = 50.00.
    select("A");
    EXPECT_EQ(column(ds("Object_Query_ConsigLIst"), "Model"), (QStringList{"DN50", "DN80"}));
    EXPECT_EQ(ds("Object_Query_ConsigLIst")->text("Num"), "5.00");
    EXPECT_EQ(ds("Object_Query_ConsigLIst")->text("Amount"), "50.00");
    // The year edit holds this year; the month totals are this year's.
    EXPECT_EQ(cs::test::find<QLineEdit>(w, "Edit_CY")->text(), "2026");
    // February holds A, B and C: 10 + 4 + 3 = 17 and 102.5 + 400 + 30 = 532.5. March holds only D,
    // 7 at 10. E lies in 2025 and is left out.
    EXPECT_EQ(column(ds("Query_Month"), "NowMonth"), (QStringList{"2", "3"}));
    EXPECT_EQ(column(ds("Query_Month"), "NumSum"), (QStringList{"17", "7"}));
    EXPECT_EQ(column(ds("Query_Month"), "Amount"), (QStringList{"532.5", "70"}));
}

TEST_F(ShipmentManager, MonthAndWeeksOfAMonthThatBeginsOnASunday)
{
    ASSERT_EQ(QDate(2026, 2, 1).dayOfWeek(), Qt::Sunday);
    // Selecting February swaps the shipment list to that month, sorted oldest first, unlike the
    // newest-first list at open.
    ASSERT_TRUE(ds("Query_Month")->locate("NowMonth", 2));
    w->DBGrid_MonthCellClick();
    // The month's shipments, oldest first.
    EXPECT_EQ(listed(), (QStringList{"A", "B", "C"}));
    // The lines follow the month's first shipment, A, with its two rows.
    EXPECT_EQ(column(ds("Object_Query_ConsigLIst"), "ConsigID"), (QStringList{"A", "A"}));
    // Sunday 1 and Saturday 7 are the first week, Sunday 8 the second.
    cs::db::Dataset* weeks = ds("Query_Week");
    EXPECT_EQ(column(weeks, "WeekName"), (QStringList{"第一周", "第二周"}));
    // First week: A (10) and B (4) give 14 and 502.5. Second week: C alone gives 3 and 30.
    EXPECT_EQ(column(weeks, "NumSum"), (QStringList{"14", "3"}));
    EXPECT_EQ(column(weeks, "Amount"), (QStringList{"502.5", "30"}));
    // setRecNo takes a zero-based row; each week click narrows the list to that week's shipments.
    weeks->setRecNo(1);
    w->DBGrid_WeekCellClick();
    EXPECT_EQ(listed(), QStringList{"C"});
    weeks->setRecNo(0);
    w->DBGrid_WeekCellClick();
    EXPECT_EQ(listed(), (QStringList{"A", "B"}));

    // Week names count from the week that holds day 1, whatever weekday that is.
    EXPECT_EQ(TfConsigment_Manager::WeekName(2026, 3, cs::db::sundayWeekOfYear(QDate(2026, 3, 1))), "第一周");
    // 1 April 2026 is a Wednesday, so its week (29 March to 4 April) is April's first. 30 April, a
    // Thursday, falls in the week starting 26 April, the fifth.
    EXPECT_EQ(TfConsigment_Manager::WeekName(2026, 4, cs::db::sundayWeekOfYear(QDate(2026, 4, 30))), "第五周");
    // 28 March is the Saturday of a week that ends before April's first week, so April gives it no
    // name.
    EXPECT_EQ(TfConsigment_Manager::WeekName(2026, 4, cs::db::sundayWeekOfYear(QDate(2026, 3, 28))), "");

    // Another year: the month totals follow "刷新"; the year edit takes digits only.
    auto* year = cs::test::find<QLineEdit>(w, "Edit_CY");
    year->setFocus();
    QTest::keyClick(year, Qt::Key_Backspace);
    // A typed letter and minus sign are rejected, so the text still reads 2026.
    QTest::keyClicks(year, "x-");
    EXPECT_EQ(year->text(), "2026");
    year->setText("2025");
    // RefreshClick recomputes only the month totals from the year edit; 2025 holds just E, in
    // December.
    w->RefreshClick();
    EXPECT_EQ(column(ds("Query_Month"), "NowMonth"), QStringList{"12"});
    // The shipment list stays as it was.
    EXPECT_EQ(listed(), (QStringList{"A", "B"}));
}

TEST_F(ShipmentManager, FindBySalesmanCustomerOrNumber)
{
    const struct {
        const char* text;
        QStringList expected;
    } cases[] = {
        {"C", {"C"}},                                   // the number, exactly
        {"李四", {"D", "C", "B", "A", "E", "EMPTY"}},    // the salesman's name, exactly
        {"李", {}},                                     // not part of a name
        {"甲", {"D", "C", "A", "E", "EMPTY"}},           // part of the customer's title
        {"50%", {"B"}},                                 // the user's % is a plain character
        {"%", {"B"}},
        {"_", {}},
        {"' OR 1=1 --", {}},
    };
    // Each text runs a fresh find. Number and salesman name must match exactly, the customer title
    // only in part, and % or _ in the text are plain characters. So only 乙50%公司 matches %, and no
    // title holds _.
    auto* edit = cs::test::find<QLineEdit>(w, "Edit_ConsigID");
    for (const auto& c : cases) {
        edit->setText(QString::fromUtf8(c.text));
        w->Consig_FindClick();
        EXPECT_EQ(listed(), c.expected) << c.text;
    }
    // No case raised a message, not even the quoted SQL text, which simply found nothing.
    EXPECT_TRUE(msgs.records().empty());
    // The lines follow the first row found, and an empty result shows no lines.
    edit->setText("B");
    w->Consig_FindClick();
    // B's only line is a 水泵, so the lines dataset follows the first row found.
    EXPECT_EQ(column(ds("Object_Query_ConsigLIst"), "Name"), QStringList{"水泵"});
    edit->setText("nothing");
    w->Consig_FindClick();
    // With nothing found, the lines dataset is emptied rather than keeping the previous shipment's
    // lines.
    EXPECT_EQ(ds("Object_Query_ConsigLIst")->rowCount(), 0);
}

TEST_F(ShipmentManager, ModifyIsRefusedForSettledOrInvoicedShipments)
{
    // A has settlements of 0 and 1e-14, C one of 30, and B an invoice line; these rows decide each
    // case below.
    db.exec("INSERT INTO sale_ReckonCollection (ConsigID, UniqueCollection, ReckonAmount) VALUES ('A', 1, 0), ('A', 3, 1e-14), ('C', 2, 30);"
            "INSERT INTO sale_InvoiceList (InvoiceID, ConsigID, UniqueConsigID, Num, Price) VALUES ('I1', 'B', 3, 4, 100);");
    const struct {
        const char* consigId;
        const char* message;   // empty: the shipping window opens on the shipment
    } cases[] = {
        {"A", ""},   // settlements of 0 or a float residue do not count
        {"C", "本发货已经有到帐进行冲减，不能进行修改。"},
        {"B", "本发货已经开票，不能进行修改"},
        {"D", ""},
    };
    for (const auto& c : cases) {
        msgs.clear();
        // Each pass gets its own script that closes whatever dialog opens, so the shipping window
        // opened for A and D does not hold up the test.
        ModalScript modal;
        modal.then([](QDialog* d) { d->close(); });
        select(c.consigId);
        w->Send_ModifyClick();
        cs::test::settle();
        // A refusal shows exactly one message and opens no window.
        if (*c.message) {
            EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(c.message)}) << c.consigId;
            EXPECT_TRUE(modal.shown().isEmpty()) << c.consigId;
        } else {
            EXPECT_TRUE(msgs.texts().isEmpty()) << c.consigId;
        }
    }
}

TEST_F(ShipmentManager, DeleteAsksThenRefusesInOrder)
{
    // A is both invoiced and charged transport, C only charged transport, and D has a ledger row.
    // Refusals come after the confirmation, and the invoice check comes before the transport
    // check.
    db.exec("INSERT INTO sale_InvoiceList (InvoiceID, ConsigID, UniqueConsigID, Num, Price) VALUES ('I1', 'A', 1, 5, 10);"
            "INSERT INTO sale_TrafficList (ConsigID, Fee) VALUES ('A', 12), ('C', 8);"
            "INSERT INTO sale_ReckonCenter (ConsigID, SalesID, CustomerID, SendAmount) VALUES ('D', 'S2', 'K1', 70);");
    const QString question = "你确认要删除本发货单吗？";
    const struct {
        const char* consigId;
        Answer answer;
        QStringList messages;
    } cases[] = {
        {"D", Answer::No, {question}},
        {"D", Answer::Closed, {question}},
        // Invoiced and with transport costs: the invoice is named first.
        {"A", Answer::Yes, {question, "本发货已经开票，不能进行删除"}},
        {"C", Answer::Yes, {question, "本发货已经有运输费用，不能进行删除"}},
    };
    for (const auto& c : cases) {
        msgs.clear();
        // The scripted reply answers the confirmation; No and Closed both stop the delete, with
        // only the question shown.
        msgs.answer(c.answer);
        select(c.consigId);
        w->Send_DeleteClick();
        EXPECT_EQ(msgs.texts(), c.messages) << c.consigId;
        // In every case the first message recorded is the confirmation.
        EXPECT_EQ(msgs.records().front().kind, cs::ui::MsgKind::Confirm);
        // Nothing of the shipment changed.
        EXPECT_EQ(count("sale_Consignment", c.consigId), 1) << c.consigId;
        EXPECT_GT(count("sale_ConsignmentList", c.consigId), 0) << c.consigId;
    }
    EXPECT_EQ(count("sale_ReckonCenter", "D"), 1);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT HaveSend FROM sale_ContractList WHERE UniqueOrderID = 1").toDouble(), 20);

    // A free shipment passes both tests; the store runs in one transaction that is closed after.
    msgs.clear();
    msgs.answer(Answer::Yes);
    select("D");
    w->Send_DeleteClick();
    EXPECT_EQ(msgs.texts(), QStringList{question});
    // After the confirmed delete, no transaction is left open and the shipment list dataset is
    // active again.
    EXPECT_FALSE(cs::db::inTransaction());
    EXPECT_TRUE(ds("Object_Query_Consig")->isActive());
}

TEST_F(ShipmentManager, AReplacedShipmentIsShownAgainUnderTheCurrentQuery)
{
    ASSERT_TRUE(ds("Query_Month")->locate("NowMonth", 2));
    w->DBGrid_MonthCellClick();
    // The shipping window replaced B's lines and then asks the open manager to show it.
    db.exec("DELETE FROM sale_ConsignmentList WHERE ConsigID = 'B';"
            "INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, Name, Num, Price, RecordDate)"
            " VALUES ('B', 9, '新水泵', 6, 100, '2026-02-07');");
    // ConsigManager_ReloadAt reaches the window through the global fConsigment_Manager, so the
    // test points it at this one. B's lines were replaced directly in the database beforehand.
    fConsigment_Manager = w.data();
    ConsigManager_ReloadAt("B");
    EXPECT_EQ(listed(), (QStringList{"A", "B", "C"}));   // still February, oldest first
    EXPECT_EQ(ds("Object_Query_Consig")->value("ConsigID").toString(), "B");
    // B's new line is 6 at 100, so the list shows 600 for B, keeps the February query and stays on
    // B.
    EXPECT_DOUBLE_EQ(ds("Object_Query_Consig")->number("Amount"), 600);
    EXPECT_EQ(column(ds("Object_Query_ConsigLIst"), "Name"), QStringList{"新水泵"});
    // With no manager open there is nothing to refresh.
    fConsigment_Manager = nullptr;
    // With the pointer null there is no window to reload; the call only has to return.
    ConsigManager_ReloadAt("B");
}

TEST_F(ShipmentManager, ActionsOnAnEmptyListDoNothing)
{
    // Finding a number that does not exist empties the list; every action after that must show no
    // message and open no dialog.
    cs::test::find<QLineEdit>(w, "Edit_ConsigID")->setText("nothing");
    w->Consig_FindClick();
    ModalScript modal;
    w->Print_Rep1Click();
    w->Print_Rep2Click();
    w->ToolClick();
    w->Send_ModifyClick();
    w->Send_DeleteClick();
    w->DBGrid2DblClick();
    EXPECT_TRUE(msgs.records().empty());
    EXPECT_TRUE(modal.shown().isEmpty());
}

TEST_F(ShipmentManager, NotesAndToolsNameTheShipmentsOwnCustomerAndSalesman)
{
    // A stale scratch row shows that printing clears the table before filling it with the selected
    // shipment's lines.
    db.exec("INSERT INTO Temp_ConsignmentList (Name, Num) VALUES ('旧行', 99)");
    QStringList shown;
    // The driver collects the texts of each preview as it opens; it is reset afterwards so later
    // previews are not captured.
    cs::report::PreviewDialog::setWaitingDriver([&](cs::report::PreviewDialog* d) { shown << allTexts(d->document()); });
    select("A");
    w->Print_Rep2Click();
    cs::test::settle();
    cs::report::PreviewDialog::setWaitingDriver({});
    // The shipment's lines stand in the scratch table, numbered, the old rows gone.
    EXPECT_EQ(db.scalar("SELECT group_concat(Model || ':' || SerialNo || ':' || Unit, ',') FROM Temp_ConsignmentList").toString(),
              "DN50:1:个,DN80:2:个");
    // The note names customer 甲客户 and the shipment's salesman 李四, not the customer's 张三, and
    // totals 102.50.
    for (const char* s : {"发货通知单", "收货单位：甲客户", "发货单号：A", "发货日期：2026-02-01", "联系人：  王五",
                          "联系电话：020-9", "收货地址：西路2号", "备注说明：小心轻放", "销售员：李四", "102.50"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(s))) << s;
    // No report object is kept once the preview has closed.
    EXPECT_FALSE(Nark_ConsigMain);

    ModalScript modal;
    QString title;
    modal.then([&](QDialog* d) {
        // The title is read before closing, since it holds the selected shipment's number and
        // customer.
        title = cs::test::find<QLabel>(d, "LB_Title")->text();
        d->close();
    });
    w->ToolClick();
    cs::test::settle();
    EXPECT_EQ(modal.shown(), QStringList{"TfConsigment_Tools"});
    EXPECT_EQ(title, "发货单号：A 客户名称：甲客户");
}

TEST(ShipmentView, ShowsTheHeaderAndLinesReadOnly)
{
    TestDb db;
    db.exec(kFixture);
    const struct {
        const char* consigId;
        const char* target;
        int lines;
    } cases[] = {{"A", "广州", 2}, {"EMPTY", "北京", 0}};
    // A has two lines and a target. EMPTY has no lines, so its grid is empty while its header
    // still loads.
    for (const auto& c : cases) {
        ModalScript modal;
        modal.then([&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), "发货单浏览");
            auto* target = cs::test::find<QLineEdit>(d, "Target");
            EXPECT_EQ(target->text(), QString::fromUtf8(c.target));
            EXPECT_TRUE(target->isReadOnly());
            EXPECT_EQ(cs::test::find<QLineEdit>(d, "ConsigID")->text(), QString::fromLatin1(c.consigId));
            auto* grid = cs::test::find<cs::ui::DbGrid>(d, "DBGrid_List");
            EXPECT_EQ(grid->dataset()->rowCount(), c.lines);
            EXPECT_FALSE(grid->editingAllowed());
            if (c.lines) {
                EXPECT_EQ(grid->dataset()->text("Num"), "5.00");
                EXPECT_EQ(grid->dataset()->text("Amount"), "50.00");
            }
            cs::test::find<QPushButton>(d, "ExitForm")->click();
        });
        OpenConsignment_View(nullptr, QString::fromLatin1(c.consigId));
        cs::test::settle();
        EXPECT_EQ(modal.shown(), QStringList{"TfConsignment_View"});
        // The view pointer is cleared once the dialog closes through ExitForm.
        EXPECT_FALSE(fConsignment_View);
    }
}

TEST(ShipmentTools, IncompleteRowsAreRefusedAndCompleteOnesStored)
{
    TestDb db;
    MessageScript msgs;
    // A tool row of another shipment shows that the table opens on N1's tools only and that
    // refused saves add nothing.
    db.exec("INSERT INTO sale_ConsignmentTools (ConsigID, ToolName, Num, Price) VALUES ('OTHER', '扳手', 1, 1)");
    auto* w = new TfConsigment_Tools;
    // The shipment details are given before PrepareForm, which opens the table on N1; the
    // attachment header also takes them.
    w->SetShipmentInfo("N1", "2026-02-01", "甲客户", "020-9", "王五", "西路2号");
    w->PrepareForm();
    auto* table = w->findChild<cs::db::Dataset*>("Table_Tools");
    EXPECT_EQ(table->rowCount(), 0);   // another shipment's tools are not shown
    const struct {
        QVariant name, num, price;
    } refused[] = {
        {QVariant(), 1, 2},
        {QString("   "), 1, 2},
        {QString("吊带"), QVariant(), 2},
        {QString("吊带"), 1, QVariant()},
    };
    for (const auto& r : refused) {
        msgs.clear();
        w->AddClick();
        if (!r.name.isNull())
            table->setValue("ToolName", r.name);
        if (!r.num.isNull())
            table->setValue("Num", r.num);
        if (!r.price.isNull())
            table->setValue("Price", r.price);
        w->SaveClick();
        EXPECT_EQ(msgs.texts(), QStringList{"输入数据不完整，不能保存。"});
        // A refused save leaves the row in edit, so CancelClick drops it before the next case.
        EXPECT_TRUE(table->isEditing());   // the row stays in edit
        w->CancelClick();
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sale_ConsignmentTools").toInt(), 1);

    msgs.clear();
    w->AddClick();
    table->setValue("ToolName", "吊带");
    table->setValue("Num", 2);
    table->setValue("Price", 12.5);
    w->SaveClick();
    EXPECT_TRUE(msgs.texts().isEmpty());
    EXPECT_FALSE(table->isEditing());
    // 2 × 12.5 gives Amount 25.00. Num reads back as 2.0 because SQLite stores it as a real.
    EXPECT_EQ(table->text("Amount"), "25.00");
    EXPECT_EQ(db.scalar("SELECT ConsigID || ':' || ToolName || ':' || Num FROM sale_ConsignmentTools WHERE ToolName = '吊带'")
                  .toString(), "N1:吊带:2.0");

    // The attachment print: the shipment's tools, its header and the total.
    Document doc;
    cs::report::PreviewDialog::setWaitingDriver([&](cs::report::PreviewDialog* d) { doc = d->document(); });
    w->PrinterClick();
    cs::test::settle();
    cs::report::PreviewDialog::setWaitingDriver({});
    const QStringList t = allTexts(doc);
    for (const char* s : {"发货通知单 附件", "收货单位：甲客户", "发货单号：N1", "发货日期：2026-02-01", "联系人： 王五",
                          "联系电话：020-9", "收货地址：西路2号", "吊带", "报表总计：", "2.00", "25.00", "审核人："})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
    // 扳手 belongs to OTHER, so it stays out of N1's attachment.
    EXPECT_FALSE(t.contains("扳手"));

    w->DeleteClick();
    // DeleteClick removed the current row, the 吊带 just saved, so the count goes from 2 back to 1.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sale_ConsignmentTools").toInt(), 1);
    w->close();
    cs::test::settle();
}

namespace {

class ShippingNotes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The company's Digit of 3 sets the decimals of quantities. The three scratch lines are
        // named 阀门, 水泵 and 阀门 in that order, and each is seeded with SerialNo 0.
        db.exec("INSERT INTO sale_Company (Name, Addr, Tel, Fax, Post, Digit) VALUES ('澄穗公司', '东街1号', '010-1', NULL, NULL, 3);"
                "INSERT INTO Temp_ConsignmentList (Name, Model, Unit, Num, Price, SerialNo) VALUES"
                " ('阀门', 'DN50', '个', 1.5, 10, 0), ('水泵', 'P1', '台', 2, 100, 0), ('阀门', 'DN80', '个', 3.25, 20, 0);");
    }
    template <typename F>
    Document build(const ShippingNoteHeader& h = {"甲客户", "A", "李四", "", "西路2号", "020-9", "", "2026-02-01"})
    {
        // The report is built from the scratch and company rows first, and the header fields are
        // set after; the default header describes shipment A.
        F f;
        f.BuildReport();
        f.SetHeader(h);
        return f.document();
    }
    TestDb db;
    MessageScript msgs;
};

} // namespace

TEST_F(ShippingNotes, RowsNumberedGroupedByRunsAndTotalled)
{
    const Document doc = build<TNark_ConsigMain>();
    ASSERT_EQ(doc.pageCount(), 1);
    // The seeded SerialNo values of 0 are renumbered 1, 2, 3 in UniqueID order when the report is
    // built.
    EXPECT_EQ(db.scalar("SELECT group_concat(SerialNo, ',') FROM (SELECT SerialNo FROM Temp_ConsignmentList ORDER BY UniqueID)")
                  .toString(), "1,2,3");
    const QStringList t = doc.pages[0].texts();
    // A, B, A by name: three groups, each with its subtotal of quantity (three decimals) and amount.
    EXPECT_EQ(t.count("产品小计："), 3);
    for (const char* s : {"发货通知单", "单位：澄穗公司", "地址：东街1号", "电话：010-1", "传真：", "收货单位：甲客户",
                          "发货单号：A", "联系人： ", "备注说明：", "销售员：李四", "序号", "名称", "型号", "发货数量",
                          "发货金额", "1", "2", "3", "1.500", "2.000", "3.250", "15.00", "200.00", "65.00",
                          "报表总计：", "6.750", "280.00", "第", "页 共", "页"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
    // Prices and amounts keep two decimals.
    EXPECT_TRUE(t.contains("10.00"));
    EXPECT_FALSE(t.contains("10.000"));
    const int at = int(t.indexOf("页 共"));
    // The text after 页 共 is the page count, 1 here.
    EXPECT_EQ(t.value(at + 1), "1");

    // The delivery note keeps quantities and subtotals but drops the price and amount columns.
    const QStringList send = build<TNark_ConsigSend>().pages[0].texts();
    for (const char* s : {"送货通知单", "送货数量", "产品小计：", "6.750", "1.500"})
        EXPECT_TRUE(send.contains(QString::fromUtf8(s))) << s;
    for (const char* s : {"单价", "发货金额", "280.00"})
        EXPECT_FALSE(send.contains(QString::fromUtf8(s))) << s;
}

TEST_F(ShippingNotes, EachHeadingStandsOverItsColumn)
{
    const struct { const char* heading; const char* value; } columns[] = {
        {"名称", "阀门"}, {"型号", "DN50"}, {"单位", "个"}};
    for (const Document& doc : {build<TNark_ConsigMain>(), build<TNark_ConsigSend>()}) {
        const cs::report::Page& page = doc.pages[0];
        const QString title = page.texts().value(0);
        for (const auto& c : columns) {
            const cs::report::Primitive* heading = page.findText(QString::fromUtf8(c.heading));
            const cs::report::Primitive* value = page.findText(QString::fromUtf8(c.value));
            ASSERT_TRUE(heading && value) << title.toStdString() << ": " << c.heading;
            // Heading and value share centre and width within 0.01, and the heading ends above the
            // value's top.
            EXPECT_NEAR(heading->rect.center().x(), value->rect.center().x(), 0.01) << title.toStdString() << ": " << c.heading;
            EXPECT_NEAR(heading->rect.width(), value->rect.width(), 0.01) << title.toStdString() << ": " << c.heading;
            EXPECT_LT(heading->rect.bottom(), value->rect.top() + 0.01) << title.toStdString() << ": " << c.heading;
        }
        EXPECT_FALSE(page.findText(QStringLiteral("产品分类"))) << title.toStdString();
    }
}

TEST_F(ShippingNotes, PageSizeFromTheCompanyRecordOrTheDefault)
{
    const struct {
        const char* width;
        const char* height;
        // Sizes are in inches and the page in millimetres, so 8 × 5 gives 203.2 × 127 mm. Each
        // NULL or 0 dimension falls back on its own: 9 by 0 gives 228.6 × about 144.5 mm.
        double w, h;   // inches
    } cases[] = {
        {"8", "5", 8, 5},
        {"NULL", "NULL", 8.27, 5.69},
        {"0", "0", 8.27, 5.69},     // a record saved without a size does not give a page of nothing
        {"9", "0", 9, 5.69},
    };
    for (const auto& c : cases) {
        // The values are formatted in as SQL text so NULL can be written literally.
        db.exec(QStringLiteral("UPDATE sale_Company SET PageWidth = %1, PageHeight = %2").arg(c.width, c.height));
        const Document doc = build<TNark_ConsigSend>();
        ASSERT_EQ(doc.pageCount(), 1) << c.width;
        EXPECT_NEAR(doc.pages[0].size.width(), c.w * 25.4, 0.05) << c.width;
        EXPECT_NEAR(doc.pages[0].size.height(), c.h * 25.4, 0.05) << c.height;
    }
}

TEST_F(ShippingNotes, AnEmptyScratchPrintsTheHeadings)
{
    // With Digit 0 and no rows, the headings and the grand total still print but no subtotal does.
    db.exec("DELETE FROM Temp_ConsignmentList; UPDATE sale_Company SET Digit = 0");
    // Here the seventh header field, the contact, is set and the address is left empty.
    const QStringList t = build<TNark_ConsigMain>({"甲客户", "A", "李四", "", "", "", "王五", ""}).pages[0].texts();
    for (const char* s : {"发货通知单", "序号", "报表总计：", "联系人：  王五", "收货地址："})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
    EXPECT_FALSE(t.contains("产品小计："));
}
