/*
 * These tests drive the contract centre window (TfContract_Main) against a test database seeded
 * with kSeed. SetUp seeds the tables, builds the window, prepares it and shows it. Each test then
 * clicks buttons, grid cells and header sections found by object name, and checks the listed
 * contract and customer IDs, row colours, table contents, captured message boxes and the dialogs
 * that open. MessageScript collects message texts and kinds. ModalScript records the class name of
 * each dialog shown and runs the callback given to then() on it. The window is held through a
 * QPointer, so a test that closes it leaves TearDown nothing to delete.
 */
#include "support/TestSupport.h"
#include "common/HelpList.h"
#include "masterdata/TfCustomer_Add.h"
#include "platform/db/Dataset.h"
#include "platform/report/Preview.h"
#include "platform/ui/DataControls.h"
#include "sales/Openers.h"
#include "sales/TfContract_Add.h"
#include "sales/TfContract_Main.h"
#include "sales/TfConsignment_Main.h"
#include "sales/TfContract_View.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QTest>

using namespace cs::sales;
using cs::test::column;
using cs::test::find;
using cs::test::MessageScript;
using cs::test::ModalScript;
using cs::test::TestDb;

namespace {

// Two salesmen; 张三 has two customers, one with wildcards in its name. The contracts cover the
// drawing cases: fully shipped, shipped but for float dust, a remainder of 0.0001, no lines, and
// one partly shipped; their titles hold the characters a LIKE pattern treats specially.
const char* kSeed =
    "INSERT INTO sale_Area (AreaID, Name) VALUES ('A1', '华东');"
    "INSERT INTO sale_Sales (SalesID, Name, Mobile) VALUES ('S1', '张三', '13900000001'), ('S2', '李四', NULL);"
    "INSERT INTO sale_Customer (CustomerID, SalesID, AreaID, Title) VALUES"
    " ('K1', 'S1', 'A1', '东方机械厂'), ('K2', 'S1', 'A1', '50%折扣_商行'), ('K3', 'S2', 'A1', '西方公司');"
    "INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, Title, RecordDate) VALUES"
    " ('HT-001', 'S1', 'K1', '水泵合同', '2024-03-01'),"
    " ('HT-002', 'S1', 'K1', '100%合格', '2024-01-15'),"
    " ('HT-003', 'S1', 'K1', 'A_B 合同', '2024-02-20'),"
    " ('HT-004', 'S1', 'K2', '无明细合同', '2024-04-01'),"
    " ('HT-005', 'S2', 'K3', '路径 C:\\temp 合同', '2023-12-31'),"
    " ('HT-006', 'S2', 'K3', NULL, '2023-11-30');"
    "INSERT INTO sale_ContractList (ContractID, UniqueOrderID, Name, Num, Price, HaveSend) VALUES"
    " ('HT-001', 1, '泵', 10, 100, 10), ('HT-001', 2, '阀', 2, 5, 2),"
    " ('HT-002', 3, '管', 0.3, 10, 0.1 + 0.2),"
    " ('HT-003', 4, '泵', 10, 100, 9.9999),"
    " ('HT-005', 5, '泵', 10, 100, 4), ('HT-006', 6, '泵', 1, 100, 1);"
    "INSERT INTO sale_ContractPay_1 (ContractID, PayScale, Payday) VALUES"
    " ('HT-004', 30, 0), ('HT-004', 70, 30), ('HT-001', 100, 0);"
    "INSERT INTO sale_PlanList (ContractID, Name, PlanSendNum) VALUES ('HT-004', '泵', 5), ('HT-001', '泵', 10);"
    "INSERT INTO sale_Manufacture (ContractID, Name, Num) VALUES ('HT-004', '泵', 5), ('HT-001', '泵', 10);";

// Finds the row by searching the ContractID column in its current order, so it follows any sort;
// it gives -1 when the ID is not listed.
int rowOf(cs::db::Dataset* ds, const QString& contractId)
{
    return int(column(ds, "ContractID").indexOf(contractId));
}

class ContractCentre : public ::testing::Test {
protected:
    // The seed runs before PrepareForm because PrepareForm reads the grids from the tables, as the
    // bare window in the first test shows.
    void SetUp() override
    {
        db.exec(kSeed);
        w = new TfContract_Main;
        w->PrepareForm();
        w->show();
    }
    void TearDown() override
    {
        // Deleting through data() is a no-op once the QPointer is null, which happens when a test
        // has already closed the window and it destroyed itself.
        delete w.data();
        cs::test::settle();
    }
    QAbstractButton* button(const char* name) { return find<QAbstractButton>(w, name); }
    // The text is set first because the button reads the box when clicked.
    void search(const char* box, const char* buttonName, const QString& text)
    {
        find<QLineEdit>(w, box)->setText(text);
        button(buttonName)->click();
    }
    // Both helpers return IDs in grid order, so the comparisons against them also check sorting.
    QStringList contracts() { return column(w->contractList(), "ContractID"); }
    QStringList customers() { return column(w->customerList(), "CustomerID"); }

    TestDb db;
    // The window is a QPointer so that it reads as null after it deletes itself on Escape.
    QPointer<TfContract_Main> w;
};

} // namespace

TEST_F(ContractCentre, OpensOnTheFirstSalesmanAndListsEveryoneWithoutSalesmen)
{
    EXPECT_EQ(w->windowTitle(), "合同管理中心");
    // Only 张三's customers K1 and K2 are listed, and the contract list holds every contract of the
    // salesman across both customers.
    EXPECT_EQ(w->salesList()->value("Name").toString(), "张三");
    EXPECT_EQ(customers(), (QStringList{"K1", "K2"}));
    EXPECT_EQ(contracts(), (QStringList{"HT-001", "HT-002", "HT-003", "HT-004"}));
    // The grids show the named columns only.
    EXPECT_EQ(w->contractList()->visibleFields(), (QStringList{"ContractID", "Title", "RecordDate"}));
    EXPECT_EQ(w->contractList()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "签订时间");
    EXPECT_EQ(w->customerList()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              "客户名称 Customers  List");
    EXPECT_EQ(w->salesList()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "手机Mobile");

    // Clicking the other salesman, then one of his customers.
    auto* sales = find<cs::ui::DbGrid>(w, "Object_DbGrid_Sales");
    // Row 1 of the sales grid is S2 李四, the second seeded salesman.
    QTest::mouseClick(sales->viewport(), Qt::LeftButton, {}, sales->visualRect(w->salesList()->index(1, 0)).center());
    EXPECT_EQ(customers(), QStringList{"K3"});
    EXPECT_EQ(contracts(), (QStringList{"HT-005", "HT-006"}));
    // HT-007 belongs to S1 but to customer K3. It is inserted after the salesman click, so it can
    // only show if the customer click rereads the table and lists by customer rather than by
    // salesman.
    db.exec("INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, Title) VALUES ('HT-007', 'S1', 'K3', '转交');");
    auto* customerGrid = find<cs::ui::DbGrid>(w, "Object_DbGrid_Customer");
    QTest::mouseClick(customerGrid->viewport(), Qt::LeftButton, {},
                      customerGrid->visualRect(w->customerList()->index(0, 0)).center());
    EXPECT_EQ(contracts(), (QStringList{"HT-005", "HT-006", "HT-007"}));

    // No salesman at all: every customer, newest first, and every contract.
    db.exec("DELETE FROM sale_Sales");
    TfContract_Main bare;
    bare.PrepareForm();
    // 7 counts the six seeded contracts plus HT-007 added above.
    EXPECT_EQ(column(bare.customerList(), "CustomerID"), (QStringList{"K3", "K2", "K1"}));
    EXPECT_EQ(column(bare.contractList(), "ContractID").size(), 7);
}

TEST_F(ContractCentre, SearchesTakeTypedWildcardsLiterally)
{
    // Each case types its text into the contract box and presses 查找. The "ht-001" case shows the
    // contract number is matched too, without regard to case. The empty text leaves out HT-006,
    // whose title is NULL.
    const struct {
        const char* text;
        QStringList found;
    } contractCases[] = {
        {"%", {"HT-002"}},                    // not "everything"
        {"_", {"HT-003"}},                    // not "any one character"
        {"\\", {"HT-005"}},                   // the escape character itself
        {"ht-001", {"HT-001"}},               // the number, in any letter case
        {"合同", {"HT-001", "HT-003", "HT-004", "HT-005"}},
        {"', 'x", {}},                        // quotes are text, not SQL
        {"", {"HT-001", "HT-002", "HT-003", "HT-004", "HT-005"}},  // every contract with a title
    };
    for (const auto& c : contractCases) {
        search("strFind_Contract", "FindContract", QString::fromUtf8(c.text));
        EXPECT_EQ(contracts(), c.found) << c.text;
    }
    button("AllContract")->click();
    // 全部 lists all six, including HT-006 with its NULL title.
    EXPECT_EQ(contracts().size(), 6);

    // 查找 lists the customers found and the contracts of the first one.
    search("strFind_Customer", "FindCustomer", "%");
    // Only K2's title "50%折扣_商行" holds a literal %, and the contract list follows the first
    // customer found.
    EXPECT_EQ(customers(), QStringList{"K2"});
    EXPECT_EQ(contracts(), QStringList{"HT-004"});
    // The customer number is matched regardless of letter case.
    search("strFind_Customer", "FindCustomer", "k3");
    EXPECT_EQ(customers(), QStringList{"K3"});
    EXPECT_EQ(contracts(), (QStringList{"HT-005", "HT-006"}));
    search("strFind_Customer", "FindCustomer", "_");
    EXPECT_EQ(customers(), QStringList{"K2"});
    // An empty customer search lists every customer, K3 of the other salesman included.
    search("strFind_Customer", "FindCustomer", "");
    EXPECT_EQ(customers().size(), 3);
}

TEST_F(ContractCentre, TitleClicksSortAscendingThenDescendingAndKeepTheRestriction)
{
    auto* header = find<cs::ui::DbGrid>(w, "Object_DBGrid_Contract")->horizontalHeader();
    search("strFind_Contract", "FindContract", "合同");  // HT-001, 003, 004, 005
    // The sorting rule is that a click on the remembered column sorts descending, while any other
    // column sorts ascending and becomes the remembered one. The record dates give HT-005
    // 2023-12-31, HT-003 2024-02-20, HT-001 2024-03-01 and HT-004 2024-04-01.
    const struct {
        int column;
        QStringList order;
    } clicks[] = {
        {2, {"HT-005", "HT-003", "HT-001", "HT-004"}},  // 签订时间 ascending
        {2, {"HT-004", "HT-001", "HT-003", "HT-005"}},  // the same column again: descending
        {2, {"HT-004", "HT-001", "HT-003", "HT-005"}},  // and it stays descending
        {0, {"HT-001", "HT-003", "HT-004", "HT-005"}},  // another column: ascending
        {2, {"HT-005", "HT-003", "HT-001", "HT-004"}},  // back to the first: ascending again
    };
    for (const auto& c : clicks) {
        emit header->sectionClicked(c.column);
        EXPECT_EQ(contracts(), c.order) << c.column;
    }
    // A new restriction starts unsorted; the remembered column still decides the direction.
    search("strFind_Contract", "FindContract", "HT-00");
    // "HT-00" finds nothing, because the number must match whole, unlike a title, which matches on
    // a part.
    EXPECT_EQ(contracts(), QStringList{});
    button("AllContract")->click();
    emit header->sectionClicked(2);
    // Column 2 is still remembered, so this click sorts descending, and HT-004 has the latest date
    // of all six.
    EXPECT_EQ(contracts().first(), "HT-004");

    // The customer grid sorts the same way within its salesman.
    auto* customerHeader = find<cs::ui::DbGrid>(w, "Object_DbGrid_Customer")->horizontalHeader();
    // The titles sort "50%折扣_商行" (K2) before "东方机械厂" (K1). The sorting stays within S1's
    // customers, so K3 never appears.
    emit customerHeader->sectionClicked(1);
    EXPECT_EQ(customers(), (QStringList{"K2", "K1"}));
    emit customerHeader->sectionClicked(1);
    EXPECT_EQ(customers(), (QStringList{"K1", "K2"}));
}

TEST_F(ContractCentre, FullyShippedContractsAreGrey)
{
    // FullyShipped rounds the remainder to four decimals. Anything that rounds to zero, including
    // tiny negatives, is grey. A null value, meaning the contract has no lines, is not grey, nor
    // is any remainder that rounds to ±0.0001 or more.
    const struct {
        QVariant unless;
        bool grey;
    } values[] = {
        {QVariant(), false},   // no lines
        {0.0, true},           {-5.551115123125783e-17, true},  {0.00004, true},
        {0.0001, false},       {0.00005, false},  // rounds up to 0.0001
        {-0.0001, false},      {4.0, false},
    };
    for (const auto& v : values)
        EXPECT_EQ(TfContract_Main::FullyShipped(v.unless), v.grey) << v.unless.toDouble();

    button("AllContract")->click();
    cs::db::Dataset* list = w->contractList();
    const struct {
        const char* contract;
        bool grey;
    } rows[] = {
        {"HT-001", true}, {"HT-002", true},  // 0.3 - (0.1 + 0.2) is float dust
        {"HT-003", false}, {"HT-004", false}, {"HT-005", false}, {"HT-006", true},
    };
    for (const auto& r : rows)
        EXPECT_EQ(w->RowIsGrey(rowOf(list, r.contract)), r.grey) << r.contract;

    // And the grid paints them so, in every cell of the row.
    auto* grid = find<cs::ui::DbGrid>(w, "Object_DBGrid_Contract");
    // The grid is enlarged so every row is on screen before it is grabbed.
    grid->resize(600, 300);
    const QImage image = grid->viewport()->grab().toImage();
    for (const auto& r : rows) {
        const QRect cell = grid->visualRect(list->index(rowOf(list, r.contract), 2));
        // The sample point is moved two pixels into the RecordDate cell so it lands inside the
        // cell rather than on its corner.
        const QColor c = image.pixelColor(cell.topLeft() + QPoint(2, 2));
        EXPECT_EQ(c == QColor(146, 146, 146), r.grey) << r.contract;
    }
}

TEST_F(ContractCentre, DeleteRefusesAContractWithLinesAndTakesItsTermsPlansAndNoticesOtherwise)
{
    MessageScript msgs;
    cs::db::Dataset* list = w->contractList();
    ASSERT_TRUE(list->locate("ContractID", "HT-001"));
    button("DeleteContract")->click();
    // HT-001 has order lines, so the delete stops with this message and touches no table, as the
    // plan row check shows.
    EXPECT_EQ(msgs.texts(), QStringList{"本合同有订单，不能删除"});
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Contract WHERE ContractID = 'HT-001'").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_PlanList WHERE ContractID = 'HT-001'").toInt(), 1);

    msgs.clear();
    ASSERT_TRUE(list->locate("ContractID", "HT-004"));
    button("DeleteContract")->click();
    // HT-004 has no lines. It is deleted at once together with its two payment terms, its plan row
    // and its production row.
    EXPECT_TRUE(msgs.texts().isEmpty());  // no question asked
    for (const char* table : {"sale_Contract", "sale_ContractPay_1", "sale_PlanList", "sale_Manufacture"})
        EXPECT_EQ(db.scalar(QString("SELECT count(*) FROM %1 WHERE ContractID = 'HT-004'").arg(table)).toInt(), 0)
            << table;
    // The other contracts keep theirs, and the list no longer shows it.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ContractPay_1").toInt(), 1);
    // The surviving payment term and production row are HT-001's.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Manufacture").toInt(), 1);
    EXPECT_EQ(contracts(), (QStringList{"HT-001", "HT-002", "HT-003"}));
}

TEST_F(ContractCentre, ADeleteThatFailsHalfwayLeavesEverything)
{
    // The trigger makes any delete from sale_Manufacture fail, so the contract delete fails
    // partway.
    db.exec("CREATE TRIGGER refuse BEFORE DELETE ON sale_Manufacture BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;");
    MessageScript msgs;
    ASSERT_TRUE(w->contractList()->locate("ContractID", "HT-004"));
    button("DeleteContract")->click();
    ASSERT_EQ(msgs.records().size(), 1u);
    // The failure is reported as one critical message.
    EXPECT_EQ(msgs.records().front().kind, cs::ui::MsgKind::Critical);
    for (const char* table : {"sale_Contract", "sale_PlanList", "sale_Manufacture"})
        EXPECT_EQ(db.scalar(QString("SELECT count(*) FROM %1 WHERE ContractID = 'HT-004'").arg(table)).toInt(), 1)
            << table;
    // Every table, including the payment terms, still holds HT-004's rows, so the deletes were
    // undone together.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ContractPay_1 WHERE ContractID = 'HT-004'").toInt(), 2);
    // Nothing stays open on the connection.
    db.exec("BEGIN; COMMIT;");
}

TEST_F(ContractCentre, ButtonsNeedTheirListAndANewContractNeedsACustomer)
{
    MessageScript msgs;
    ModalScript modal;  // nothing may open
    // Searching for a contract that does not exist empties the contract list, so none of these
    // buttons has a current row to act on, and each does nothing without a message.
    search("strFind_Contract", "FindContract", "没有这个合同");
    for (const char* b : {"ModifyContract", "ViewContract", "InfoContract", "DeleteContract", "ContractList"})
        button(b)->click();
    search("strFind_Customer", "FindCustomer", "没有这个客户");
    button("CustomerTotal")->click();
    EXPECT_TRUE(msgs.texts().isEmpty());
    // With the customer list also empty, only adding a contract complains, and it does so as a
    // warning.
    button("AddContract")->click();
    EXPECT_EQ(msgs.texts(), QStringList{"增加合同前，请先选择客户名称"});
    EXPECT_EQ(msgs.records().front().kind, cs::ui::MsgKind::Warning);
    EXPECT_TRUE(modal.shown().isEmpty());
}

TEST_F(ContractCentre, InfoOpensTheAnalysisOfTheCurrentContract)
{
    ASSERT_TRUE(w->contractList()->locate("ContractID", "HT-003"));
    ModalScript modal;
    QString shownId;
    // The callback runs while the dialog is modal. It checks that the dialog is the analysis view,
    // parented to the centre and showing HT-003, then closes it.
    modal.then([&](QDialog* d) {
        auto* view = qobject_cast<TfContract_View*>(d);
        ASSERT_TRUE(view);
        shownId = find<QLineEdit>(view, "ContractID")->text();
        EXPECT_EQ(view->parentWidget(), w.data());
        d->close();
    });
    button("InfoContract")->click();
    EXPECT_EQ(modal.shown(), QStringList{"TfContract_View"});
    EXPECT_EQ(shownId, "HT-003");
    cs::test::settle();
    // After the events settle, the global fContract_View is null again, so the view does not
    // outlive its closing.
    EXPECT_TRUE(fContract_View.isNull());
}

TEST_F(ContractCentre, TheContractWindowGetsTheCurrentContractAndItsExitRereadsTheList)
{
    MessageScript msgs;
    ModalScript modal;
    const struct {
        const char* button;
        int mode;
    } cases[] = {{"ModifyContract", TfContract_Add::Modify}, {"ViewContract", TfContract_Add::View}};
    for (const auto& c : cases) {
        ASSERT_TRUE(w->contractList()->locate("ContractID", "HT-003"));
        QString shown;
        // While each dialog is open, a contract is inserted for S1. It can only appear afterwards
        // if ExitFormClick makes the centre reread its list.
        modal.then([&](QDialog* d) {
            auto* window = qobject_cast<TfContract_Add*>(d);
            ASSERT_TRUE(window);
            EXPECT_EQ(window->mode(), c.mode);
            shown = window->contract()->value("ContractID").toString();
            // Meanwhile another contract of this salesman was entered.
            db.exec(QString("INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, Title) VALUES ('N-%1', 'S1', 'K1', '新')")
                        .arg(c.mode));
            window->ExitFormClick();
        });
        button(c.button)->click();
        EXPECT_EQ(shown, "HT-003") << c.button;
        EXPECT_TRUE(contracts().contains(QString("N-%1").arg(c.mode))) << c.button;
    }
    // 录入合同 opens a new contract.
    ASSERT_TRUE(w->customerList()->locate("CustomerID", "K2"));
    // 录入合同 with K2 current opens the same window in New mode.
    modal.then([](QDialog* d) {
        auto* window = qobject_cast<TfContract_Add*>(d);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->mode(), int(TfContract_Add::New));
        d->close();
    });
    button("AddContract")->click();
    // Three dialogs in all: Modify, View and New.
    EXPECT_EQ(modal.shown().size(), 3);
}

TEST_F(ContractCentre, AContractViewedFromTheShippingWindowRereadsTheOpenCentreOnExit)
{
    MessageScript msgs;
    // The shipping window reaches the open centre through the global fContract_Main, so it is
    // pointed at this window first.
    fContract_Main = w.data();
    auto* shipping = new TfConsignment_Main;
    shipping->SetParams(1, QString());
    shipping->PrepareForm();
    ModalScript modal;
    modal.then([&](QDialog* d) {
        auto* window = qobject_cast<TfContract_Add*>(d);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->mode(), int(TfContract_Add::View));
        // Meanwhile another contract of this salesman was entered.
        db.exec("INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, Title) VALUES ('N-9', 'S1', 'K1', '新')");
        window->ExitFormClick();
    });
    ASSERT_FALSE(contracts().contains("N-9"));
    // A double-click in the shipping window opens the contract in View mode. Its exit rereads the
    // centre registered above, so N-9 appears there.
    shipping->Object_DBGrid_CustomerDblClick();
    EXPECT_EQ(modal.shown(), QStringList{"TfContract_Add"});
    EXPECT_TRUE(contracts().contains("N-9"));
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
    delete shipping;
    cs::test::settle();
}

TEST_F(ContractCentre, PrintsOfTheCurrentContractAndCustomer)
{
    MessageScript msgs;
    QStringList texts;
    // The waiting driver gathers the page texts of each preview instead of waiting for a user to
    // close it.
    cs::report::PreviewDialog::setWaitingDriver([&](cs::report::PreviewDialog* d) {
        for (const auto& page : d->document().pages)
            texts << page.texts();
    });
    ASSERT_TRUE(w->contractList()->locate("ContractID", "HT-001"));
    button("ContractList")->click();
    EXPECT_TRUE(texts.join('|').contains("HT-001")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("泵"));
    texts.clear();
    ASSERT_TRUE(w->customerList()->locate("CustomerID", "K2"));
    // The customer total covers only K2's contracts, so HT-004 is printed and HT-001 of K1 is not.
    button("CustomerTotal")->click();
    EXPECT_TRUE(texts.join('|').contains("50%折扣_商行")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.join('|').contains("HT-004"));
    EXPECT_FALSE(texts.join('|').contains("HT-001"));
    // The driver is cleared so later tests get the normal preview.
    cs::report::PreviewDialog::setWaitingDriver({});
    cs::test::settle();
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
}

TEST_F(ContractCentre, TheCustomerCardAddsForTheSalesmanAndMovesTheListToTheNewCustomer)
{
    MessageScript msgs;
    ModalScript modal;
    // setText and setCurrentIndex do not emit textEdited or activated, because Qt emits those only
    // for user input. The card reacts to those signals, so the callback emits them by hand before
    // saving.
    modal.then([](QDialog* d) {
        auto* card = qobject_cast<cs::masterdata::TfCustomer_Add*>(d);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->callerCode(), 1);
        EXPECT_EQ(card->mode(), int(cs::masterdata::TfCustomer_Add::Add));
        auto* id = find<QLineEdit>(card, "CustomerID");
        id->setText("K9");
        emit id->textEdited("K9");
        auto* area = find<QComboBox>(card, "AreaID");
        area->setCurrentIndex(area->findData("A1"));
        emit area->activated(area->currentIndex());
        find<QAbstractButton>(card, "Customer_Save")->click();
        find<QAbstractButton>(card, "Customer_Exit")->click();
    });
    button("NewCustomer")->click();
    EXPECT_EQ(modal.shown(), QStringList{"TfCustomer_Add"});
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
    // The new customer is stored under S1, the salesman current in the centre.
    EXPECT_EQ(db.scalar("SELECT SalesID FROM sale_Customer WHERE CustomerID = 'K9'").toString(), "S1");
    EXPECT_TRUE(customers().contains("K9"));
    // After the card closes, the customer list is reread and positioned on K9.
    EXPECT_EQ(w->customerList()->value("CustomerID").toString(), "K9");

    // A double-click views the current customer.
    modal.then([](QDialog* d) {
        auto* card = qobject_cast<cs::masterdata::TfCustomer_Add*>(d);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->mode(), int(cs::masterdata::TfCustomer_Add::View));
        EXPECT_EQ(find<QLineEdit>(card, "CustomerID")->text(), "K9");
        d->close();
    });
    // The double-click opens the current customer, K9, in View mode.
    w->Object_DbGrid_CustomerDblClick();
    EXPECT_EQ(modal.shown().size(), 2);
}

TEST_F(ContractCentre, HelpAndExit)
{
    ModalScript modal;
    QString text;
    modal.then([&](QDialog* d) {
        // The callback copies the text of the global HelpList when it is set, then hides the
        // dialog. The test deletes HelpList itself afterwards.
        if (HelpList)
            text = HelpList->text();
        d->hide();
    });
    button("Help")->click();
    EXPECT_EQ(modal.shown(), QStringList{"HelpList"});
    EXPECT_TRUE(text.contains("合同管理中心"));
    delete HelpList.data();

    // Escape closes the window, and the window then destroys itself, which the QPointer shows
    // after settle.
    QTest::keyClick(w, Qt::Key_Escape);
    cs::test::settle();
    EXPECT_TRUE(w.isNull());
}
