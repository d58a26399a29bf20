#include "support/TestSupport.h"
#include "common/HelpList.h"
#include "masterdata/Openers.h"
#include "masterdata/TfCustomer_Add.h"
#include "masterdata/TfCustomer_Area.h"
#include "masterdata/TfCustomer_Group.h"
#include "masterdata/TfCustomer_Manager.h"
#include "masterdata/TfCustomer_View.h"
#include "platform/db/Dataset.h"
#include "platform/report/Preview.h"
#include "platform/ui/DataControls.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

using namespace cs::masterdata;
using cs::db::Dataset;
using cs::test::allTexts;
using cs::test::column;
using cs::test::MessageScript;
using cs::test::ModalScript;
using cs::test::TestDb;

namespace {

// Salesmen S1, S2, and S3 without receivable rows. The ledger rows carry the salesman they were
// entered under (K7's row is S2's although K7 now belongs to S3).
//   K1 甲公司  limit 1000    opening 300 + shipment 800 owed (200 paid; overdue 100 + 50) -> over
//   K2 乙公司  limit 0       shipment paid in full (0 owed)                                -> neither
//   K3 丙公司  no limit      50 owed                                                      -> owing
//   K4 丁_%公司 limit 10     no ledger rows                                               -> neither
//   K5 戊公司  limit 0.3     0.1 + 0.2 owed: equal to the cent                            -> owing only
//   K6 (no title)           salesman S3
//   K7 庚公司  limit 0       5 owed                                                       -> over
const char* kFixture =
    "INSERT INTO sale_Company (Name, Addr, Tel, Fax) VALUES ('澄穗公司', '东街1号', '010-1', NULL);"
    "INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '张三'), ('S2', '李四'), ('S3', '王五');"
    "INSERT INTO sale_Area (AreaID, Name) VALUES ('A1', '华东'), ('A2', '华北'), ('A3', '西南');"
    "INSERT INTO sale_CustomerGroup (GroupID, GroupName) VALUES ('G1', '重点'), ('G2', '普通');"
    "INSERT INTO sale_Customer (CustomerID, SalesID, AreaID, GroupID, Title, Arrearage, Post, Addr, Person, Rel) VALUES"
    " ('K1', 'S1', 'A1', 'G1', '甲公司', 1000, '200001', '南路3号', '赵总', '钱经理'),"
    " ('K2', 'S1', 'A2', 'G2', '乙公司', 0, '1000', '北路4号', '周总', '吴经理'),"
    " ('K3', 'S2', 'A1', 'G1', '丙公司', NULL, NULL, NULL, NULL, NULL),"
    " ('K4', 'S2', 'A3', 'G2', '丁_%公司', 10, NULL, NULL, NULL, NULL),"
    " ('K5', 'S2', 'A1', NULL, '戊公司', 0.3, NULL, NULL, NULL, NULL),"
    " ('K6', 'S3', NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL),"
    " ('K7', 'S3', NULL, NULL, '庚公司', 0, NULL, NULL, NULL, NULL);"
    "INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, SendNum, SendAmount, Payment, Arrearage,"
    " OverDue30, OverDueUp) VALUES"
    " ('S1', 'K1', 'InitK1', '2024-01-01', 0, 300, 0, 300, 0, 0),"
    " ('S1', 'K1', 'X1', '2024-02-01', 10, 1000, 200, 800, 100, 50),"
    " ('S1', 'K2', 'X2', '2024-02-02', 5, 500, 500, 0, 0, 0),"
    " ('S2', 'K3', 'X3', '2024-02-03', 1, 50, 0, 50, 0, 0),"
    " ('S2', 'K5', 'X5a', '2024-02-04', 1, 0.1, 0, 0.1, 0, 0),"
    " ('S2', 'K5', 'X5b', '2024-02-05', 1, 0.2, 0, 0.2, 0, 0),"
    " ('S2', 'K7', 'X7', '2024-02-06', 1, 5, 0, 5, 0, 0);"
    "INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, SalesID, CustomerID, Num, Price) VALUES"
    " ('X1', 1, 'S1', 'K1', 10, 100), ('X2', 2, 'S1', 'K2', 5, 100), ('X3', 3, 'S2', 'K3', 1, 50);"
    "INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, Title, RecordDate) VALUES"
    " ('C1', 'S1', 'K1', '购销合同', '2024-01-10'), ('C2', 'S1', 'K1', '空合同', '2024-01-20');";

QStringList shownTexts(Dataset* ds, const QString& field)
{
    QStringList out;
    ds->fetchAll();
    for (int r = 0; r < ds->fetchedCount(); ++r) {
        ds->setRecNo(r);
        out << ds->text(field);
    }
    return out;
}

void selectLeft(TCustomerCentre& w, int row)
{
    ASSERT_TRUE(w.salesList()->setRecNo(row));
    w.Object_DBGrid_SalesCellClick();
}

void selectCustomer(TCustomerCentre& w, const QString& id)
{
    ASSERT_TRUE(w.customerList()->locate("CustomerID", id)) << id.toStdString();
}

class CustomerCentre : public ::testing::Test {
protected:
    void SetUp() override { db.exec(kFixture); }
    // Every preview shown meanwhile, by its pages.
    void capturePreviews()
    {
        cs::report::PreviewDialog::setWaitingDriver(
            [this](cs::report::PreviewDialog* d) { previews.push_back(d->document()); });
    }
    void TearDown() override { cs::report::PreviewDialog::setWaitingDriver({}); }

    TestDb db;
    MessageScript msgs;
    std::vector<cs::report::Document> previews;
};

} // namespace

TEST_F(CustomerCentre, BySalesmanListsArrearsAndFollowsTheLeftList)
{
    TfCustomer_Manager w;
    w.PrepareForm();
    // Every salesman, also one without receivable rows (empty sum); the arrears by the ledger's
    // salesman, the opening balance included.
    EXPECT_EQ(column(w.salesList(), "Name"), (QStringList{"张三", "李四", "王五"}));
    EXPECT_EQ(shownTexts(w.salesList(), "Amount"), (QStringList{"1,100.00", "55.30", ""}));
    EXPECT_EQ(w.salesList()->fieldAtColumn(0), "Name");

    // Opened on the first salesman's customers, ordered by title.
    EXPECT_EQ(column(w.customerList(), "CustomerID"), (QStringList{"K2", "K1"}));
    selectCustomer(w, "K1");
    EXPECT_EQ(w.customerList()->text("Amount"), "1,100.00");
    EXPECT_EQ(w.customerList()->text("PaymentSum"), "200.00");
    EXPECT_EQ(w.customerList()->text("OverDue"), "150.00");
    EXPECT_EQ(w.customerList()->visibleFields(), (QStringList{"Title", "Amount", "PaymentSum", "OverDue"}));

    selectLeft(w, 1);
    EXPECT_EQ(column(w.customerList(), "CustomerID"), (QStringList{"K4", "K3", "K5"}));
    // A customer without receivable rows has empty sums.
    EXPECT_EQ(shownTexts(w.customerList(), "Amount"), (QStringList{"", "50.00", ".30"}));
    selectLeft(w, 2);
    EXPECT_EQ(column(w.customerList(), "CustomerID"), (QStringList{"K6", "K7"}));
    EXPECT_TRUE(msgs.texts().isEmpty());
}

// A long company name shows whole and takes the room the amounts leave; the last column keeps
// what its figures need instead of stretching over the grid.
TEST_F(CustomerCentre, NamesShowWholeAndTheLastColumnDoesNotStretch)
{
    db.exec("UPDATE sale_Customer SET Title = '宁波海天管道有限公司' WHERE CustomerID = 'K1'");
    TfCustomer_Manager w;
    w.PrepareForm();
    w.show();
    cs::test::settle();
    for (const char* g : {"Object_DBGrid_Sales", "Object_DBGrid_Customer"}) {
        SCOPED_TRACE(g);
        EXPECT_EQ(cs::test::cutColumns(*cs::test::find<cs::ui::DbGrid>(&w, g)), QStringList());
    }
    auto* customers = cs::test::find<cs::ui::DbGrid>(&w, "Object_DBGrid_Customer");
    const int last = customers->model()->columnCount() - 1;
    EXPECT_EQ(customers->columnWidth(last), customers->contentWidth(last));
    EXPECT_GT(customers->columnWidth(0), customers->contentWidth(0));
}

TEST_F(CustomerCentre, FindAndTheTwoFilters)
{
    TfCustomer_Manager w;
    w.PrepareForm();
    auto* edit = cs::test::find<QLineEdit>(&w, "Edit_Customer");
    auto press = [&](const char* button) { cs::test::find<QAbstractButton>(&w, button)->click(); };

    const struct {
        const char* text;
        QStringList ids;
    } finds[] = {
        {"k3", {"K3"}},                 // the number of another salesman's customer, any case
        {"_%", {"K4"}},                 // the user's % and _ are letters
        {"公司", {"K4", "K3", "K2", "K7", "K5", "K1"}},
        {"", {"K4", "K3", "K2", "K7", "K5", "K1"}},   // every customer that has a title
        {"无此客户", {}},
    };
    for (const auto& f : finds) {
        edit->setText(QString::fromUtf8(f.text));
        press("Find_Customer");
        EXPECT_EQ(column(w.customerList(), "CustomerID"), f.ids) << f.text;
    }
    // The left list keeps its selection.
    EXPECT_EQ(w.salesList()->recNo(), 0);

    // Owing: more than nothing to the cent, the opening balance counted.
    press("QianKuan_Customer");
    EXPECT_EQ(column(w.customerList(), "CustomerID"), (QStringList{"K3", "K7", "K5", "K1"}));
    // Over the limit: no limit or no ledger rows never qualify, a limit of 0 with any debt does,
    // and 0.1 + 0.2 does not exceed 0.30.
    press("Over_Customer");
    EXPECT_EQ(column(w.customerList(), "CustomerID"), (QStringList{"K7", "K1"}));
    EXPECT_TRUE(msgs.texts().isEmpty());
}

TEST_F(CustomerCentre, GroupAndAreaListTheirSalesAndFallBackToEveryCustomer)
{
    {
        TfCustomer_Group w;
        w.PrepareForm();
        EXPECT_EQ(column(w.salesList(), "GroupName"), (QStringList{"重点", "普通"}));
        EXPECT_EQ(shownTexts(w.salesList(), "Amount"), (QStringList{"1,050.00", "500.00"}));
        w.salesList()->first();
        EXPECT_EQ(column(w.customerList(), "CustomerID"), (QStringList{"K3", "K1"}));
        EXPECT_EQ(cs::test::find<QAbstractButton>(&w, "Customer_Print")->text(), "打印(&P)");
        EXPECT_FALSE(w.findChild<QAbstractButton*>("Customer_Add"));
        EXPECT_FALSE(w.findChild<QAbstractButton*>("Button1"));
    }
    {
        // An area whose customers shipped nothing is not listed.
        TfCustomer_Area w;
        w.PrepareForm();
        EXPECT_EQ(column(w.salesList(), "AreaID"), (QStringList{"A1", "A2"}));
        EXPECT_EQ(shownTexts(w.salesList(), "Amount"), (QStringList{"1,050.00", "500.00"}));
        selectLeft(w, 1);
        EXPECT_EQ(column(w.customerList(), "CustomerID"), (QStringList{"K2"}));
    }
    db.exec("DELETE FROM sale_ConsignmentList");
    TfCustomer_Area w;
    w.PrepareForm();
    EXPECT_TRUE(w.salesList()->isEmpty());
    EXPECT_EQ(column(w.customerList(), "CustomerID").size(), 7);
    ModalScript modal;   // a click on the empty left list, and 增加, open nothing
    w.Object_DBGrid_SalesCellClick();
    EXPECT_EQ(column(w.customerList(), "CustomerID").size(), 7);
}

TEST_F(CustomerCentre, DeleteIsRefusedOnlyWhileTheCustomerHasContracts)
{
    TfCustomer_Area w;
    w.PrepareForm();   // area A1: K3, K5, K1
    selectCustomer(w, "K1");
    w.Customer_DeleteClick();
    EXPECT_EQ(msgs.texts(), QStringList{"对不起，本客户已经有合同，不能删除"});
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Customer WHERE CustomerID = 'K1'").toInt(), 1);

    // Receivable rows and shipment lines do not stop the delete and are left as they are.
    msgs.clear();
    selectLeft(w, 1);
    selectCustomer(w, "K2");
    w.Customer_DeleteClick();
    EXPECT_TRUE(msgs.texts().isEmpty());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Customer WHERE CustomerID = 'K2'").toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ReckonCenter WHERE CustomerID = 'K2'").toInt(), 1);
    EXPECT_TRUE(w.customerList()->isEmpty());

    // On an empty list every button that acts on the customer does nothing.
    ModalScript modal;
    for (const char* b : {"Customer_Delete", "Customer_Modify", "Customer_View", "ChuiKuan_Customer", "LabelPrinter", "Total"})
        cs::test::find<QAbstractButton>(&w, b)->click();
    w.Object_DBGrid_CustomerDblClick();
    EXPECT_TRUE(modal.shown().isEmpty());
    EXPECT_TRUE(msgs.texts().isEmpty());
}

TEST_F(CustomerCentre, ThePickerHandsTheCustomerOverByEscOrExitButNotByTheCloseBox)
{
    QWidget direct;
    direct.show();
    QStringList loaded;
    auto load = [&](const QString& sales, const QString& id, const QString& title) { loaded << sales + id + title; };
    ModalScript modal;

    // Esc in the picker, on the second customer of the first salesman.
    modal.then([](QDialog* d) {
        auto* w = static_cast<TfCustomer_Manager*>(d);
        EXPECT_EQ(w->mode(), TfCustomer_Manager::Picker);
        selectCustomer(*w, "K2");
        // Typed in the customer list, where the focus is when a customer is chosen.
        QTest::keyClick(cs::test::find<QWidget>(w, "Object_DBGrid_Customer"), Qt::Key_Escape);
    });
    PickCustomer(&direct, load);
    cs::test::settle();
    EXPECT_EQ(loaded, QStringList{"S1K2乙公司"});
    EXPECT_FALSE(fCustomer_Manager);

    // 退出 after a search hands over the customer found.
    modal.then([](QDialog* d) {
        cs::test::find<QLineEdit>(d, "Edit_Customer")->setText("K7");
        cs::test::find<QAbstractButton>(d, "Find_Customer")->click();
        cs::test::find<QAbstractButton>(d, "Exit_Form")->click();
    });
    PickCustomer(&direct, load);
    cs::test::settle();
    EXPECT_EQ(loaded.last(), "S3K7庚公司");

    // The close box, an empty list, or the normal mode hand nothing over.
    loaded.clear();
    modal.then([](QDialog* d) { d->close(); });
    PickCustomer(&direct, load);
    modal.then([](QDialog* d) {
        cs::test::find<QLineEdit>(d, "Edit_Customer")->setText("无此客户");
        cs::test::find<QAbstractButton>(d, "Find_Customer")->click();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    PickCustomer(&direct, load);
    modal.then([](QDialog* d) {
        EXPECT_EQ(static_cast<TfCustomer_Manager*>(d)->mode(), TfCustomer_Manager::Normal);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    OpenCustomer_Manager(&direct);
    cs::test::settle();
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_TRUE(modal.done());
    EXPECT_TRUE(msgs.texts().isEmpty());
}

TEST_F(CustomerCentre, TheCardRefreshesOnlyTheCentreBySalesman)
{
    ModalScript modal;
    TfCustomer_Manager w;
    w.show();
    w.PrepareForm();
    selectCustomer(w, "K2");
    // The card renames the customer; its 退出 reloads the list, which stays on the customer.
    modal.then([&](QDialog* d) {
        EXPECT_EQ(d->objectName(), "TfCustomer_Add");
        EXPECT_EQ(static_cast<TfCustomer_Add*>(d)->mode(), TfCustomer_Add::Modify);
        db.exec("UPDATE sale_Customer SET Title = '丑公司' WHERE CustomerID = 'K2'");
        cs::test::find<QAbstractButton>(d, "Customer_Exit")->click();
    });
    w.Customer_ModifyClick();
    cs::test::settle();
    EXPECT_EQ(column(w.customerList(), "Title"), (QStringList{"丑公司", "甲公司"}));
    EXPECT_EQ(w.customerList()->value("CustomerID").toString(), "K2");

    TfCustomer_Group g;
    g.show();
    g.PrepareForm();   // G1: K3, K1
    selectCustomer(g, "K1");
    modal.then([&](QDialog* d) {
        db.exec("UPDATE sale_Customer SET Title = '子公司' WHERE CustomerID = 'K1'");
        cs::test::find<QAbstractButton>(d, "Customer_Exit")->click();
    });
    g.Customer_ViewClick();
    cs::test::settle();
    EXPECT_EQ(column(g.customerList(), "Title"), (QStringList{"丙公司", "甲公司"}));
    EXPECT_TRUE(modal.done());
}

TEST_F(CustomerCentre, ButtonsOpenTheAnalysisThePrintsAndTheLabelDialog)
{
    capturePreviews();
    ModalScript modal;
    TfCustomer_Manager w;
    w.PrepareForm();
    selectCustomer(w, "K1");

    modal.then([](QDialog* d) {
        EXPECT_EQ(static_cast<TfCustomer_View*>(d)->query("Object_Query_Customer")->value("CustomerID").toString(), "K1");
        d->close();
    });
    w.Object_DBGrid_CustomerDblClick();

    w.TotalClick();               // the contract summary of the customer, titled by its name
    w.ChuiKuan_CustomerClick();   // the reminder
    w.Customer_PrintClick();      // the customer list
    ASSERT_EQ(previews.size(), 3u);
    EXPECT_TRUE(allTexts(previews[0]).contains("甲公司合同汇总报表"));
    EXPECT_TRUE(allTexts(previews[0]).contains("C2"));
    EXPECT_TRUE(allTexts(previews[1]).contains("客户催款通知函"));
    EXPECT_TRUE(allTexts(previews[2]).contains("客户清单"));

    // The label dialog stays open for further prints; 取消 closes it.
    previews.clear();
    modal.then([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "设置选项");
        cs::test::find<QAbstractButton>(d, "BeginView")->click();
        cs::test::find<QAbstractButton>(d, "Range_Shown")->click();
        cs::test::find<QAbstractButton>(d, "BeginView")->click();
        EXPECT_EQ(previews.size(), 2u);
        cs::test::find<QAbstractButton>(d, "Exit_Form")->click();
    });
    w.LabelPrinterClick();
    cs::test::settle();
    ASSERT_EQ(previews.size(), 2u);
    // The selected customer, then the customers of the selected salesman (K1, K2).
    EXPECT_EQ(allTexts(previews[0]).count("（收）"), 1);
    EXPECT_EQ(allTexts(previews[1]).count("（收）"), 2);
    EXPECT_TRUE(allTexts(previews[1]).contains("吴经理"));
    EXPECT_EQ(modal.shown(), (QStringList{"TfCustomer_View", "TfCustomer_Label"}));

    // Help goes on beside the window.
    cs::test::find<QAbstractButton>(&w, "Customer_Help")->click();
    ASSERT_TRUE(HelpList);
    EXPECT_TRUE(HelpList->isVisible());
    EXPECT_EQ(HelpList->text(), db.scalar("SELECT Text FROM sale_help WHERE HelpCode = 'Customer001'").toString());
    delete HelpList.data();
    EXPECT_EQ(modal.shown().size(), 2);
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
}
