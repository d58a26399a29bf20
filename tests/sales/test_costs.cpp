#include "common/HelpList.h"
#include "platform/db/Clock.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"
#include "sales/TfFeeManager_Main.h"
#include "sales/TfTrafficList_Main.h"
#include "support/CellEditor.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace cs::sales;
using cs::db::Dataset;
using cs::db::DsState;
using cs::test::find;
using cs::test::MessageScript;
using cs::test::ModalScript;
using cs::test::TestDb;

namespace {

// 张三 (S1) has customers K1 and K4, 李四 (S2) has K2; K3's salesman S9 does not exist. K1 has
// shipments D1 (two lines) and D2, K2 has D3, K4 none. K1 already has 100 of freight on D1 and an
// expense of 200 (差旅费, shares 60 / 40).
const char* kFixture =
    "INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '张三'), ('S2', '李四');"
    "INSERT INTO sale_Customer (CustomerID, Title, SalesID) VALUES ('K1', '甲公司', 'S1'), ('K2', '乙公司', 'S2'),"
    " ('K3', '丙公司', 'S9'), ('K4', '丁公司', 'S1');"
    "INSERT INTO sale_Consignment (ConsigID, SalesID, CustomerID, RecordDate, Target) VALUES"
    " ('D1', 'S1', 'K1', '2026-02-01', '广州'), ('D2', 'S1', 'K1', '2026-03-01', '上海'), ('D3', 'S2', 'K2', '2026-03-05', '北京');"
    "INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, CustomerID, ContractID, Name, Num, Price) VALUES"
    " ('D1', 1, 'K1', 'C1', '阀门', 2, 10), ('D1', 2, 'K1', 'C1', '水泵', 1, 5.5), ('D3', 3, 'K2', 'C2', '阀门', 1, 1);"
    "INSERT INTO sale_TrafficList (ConsigID, SalesID, CustomerID, RecordDate, TrafficType, TrafficKind, Fee) VALUES"
    " ('D1', 'S1', 'K1', '2026-02-02', '汽运', '供方负担', 100);"
    "INSERT INTO sale_FeeType (FeeID, Name) VALUES ('F1', '差旅费'), ('F2', '招待费');"
    "INSERT INTO sale_FeeManager (SalesID, CustomerID, FeeID, RecordDate, FeeFund, ScaleCompany, ScaleSales) VALUES"
    " ('S1', 'K1', 'F1', '2026-04-01', 200, 60, 40);";

// Opens the cell editor of a column on the current row; its line edit (a drop-down's own one).
QLineEdit* cellEditor(cs::ui::DbGrid* g, const QString& field)
{
    g->setCurrentField(field);
    return cs::test::openCellEditor(*g);
}

QStringList column(Dataset* ds, const char* field)
{
    QStringList out;
    ds->fetchAll();
    for (int i = 0; i < ds->rowCount(); ++i)
        out << ds->valueAt(i, QString::fromLatin1(field)).toString();
    return out;
}

class CostsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.exec(kFixture);
        cs::Clock::setToday(QDate(2026, 5, 6));
    }
    void TearDown() override
    {
        if (t)
            t->close();
        if (f)
            f->close();
        cs::test::settle();
        cs::Clock::setToday(QDate());
    }
    TfTrafficList_Main* openTraffic()
    {
        t = new TfTrafficList_Main;
        t->PrepareForm();
        t->show();
        QApplication::setActiveWindow(t);
        cs::test::settle();
        return t;
    }
    TfFeeManager_Main* openFee()
    {
        f = new TfFeeManager_Main;
        f->PrepareForm();
        f->show();
        QApplication::setActiveWindow(f);
        cs::test::settle();
        return f;
    }
    template <typename T = Dataset>
    T* in(QWidget* w, const char* name) { return find<T>(w, QString::fromLatin1(name)); }
    void click(QWidget* w, const char* button) { in<QPushButton>(w, button)->click(); cs::test::settle(); }

    TestDb db;
    MessageScript msgs;
    QPointer<TfTrafficList_Main> t;
    QPointer<TfFeeManager_Main> f;
};

// ---------------------------------------------------------------- transport costs

TEST_F(CostsTest, TrafficOpensOnTheFirstCustomerWithItsShipmentsAndTotals)
{
    openTraffic();
    Dataset* customers = in(t, "Object_Query_Customer");
    // K3's salesman does not exist; 张三 sorts before 李四.
    EXPECT_EQ(column(customers, "CustomerID"), (QStringList{"K1", "K4", "K2"}));
    EXPECT_EQ(column(customers, "FeeSum"), (QStringList{"100", "", ""}));
    customers->first();
    EXPECT_EQ(in<QLabel>(t, "CustomerName")->text(), "甲公司");
    EXPECT_EQ(column(in(t, "Object_Query_Consig"), "ConsigID"), (QStringList{"D2", "D1"}));
    EXPECT_EQ(column(in(t, "Object_Table_Traffic"), "ConsigID"), QStringList{"D1"});
    EXPECT_TRUE(in<QPushButton>(t, "Add")->isEnabled());
    EXPECT_FALSE(in<QPushButton>(t, "Save")->isEnabled());

    // The lines follow the shipment, the lists follow the customer.
    Dataset* shipments = in(t, "Object_Query_Consig");
    shipments->locate("ConsigID", "D1");
    EXPECT_EQ(column(in(t, "Object_Query_List"), "Amount"), (QStringList{"20", "5.5"}));
    customers->locate("CustomerID", "K2");
    EXPECT_EQ(column(shipments, "ConsigID"), QStringList{"D3"});
    EXPECT_TRUE(column(in(t, "Object_Table_Traffic"), "ConsigID").isEmpty());
    EXPECT_EQ(in<QLabel>(t, "CustomerName")->text(), "乙公司");
}

TEST_F(CostsTest, TrafficRowsComeOnlyThroughAddAndSave)
{
    openTraffic();
    auto* grid = in<cs::ui::DbGrid>(t, "Object_DBGrid_Traffic");
    Dataset* freight = in(t, "Object_Table_Traffic");

    // The grid's own insert key and Down on the last row add nothing, silently.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(freight->state(), DsState::Browse);
    EXPECT_EQ(freight->rowCount(), 1);

    // 增加 presets the row from the selected customer and shipment (D2, the newest).
    click(t, "Add");
    ASSERT_EQ(freight->state(), DsState::Insert);
    EXPECT_EQ(freight->value("CustomerID").toString(), "K1");
    EXPECT_EQ(freight->value("SalesID").toString(), "S1");
    EXPECT_EQ(freight->value("ConsigID").toString(), "D2");
    EXPECT_EQ(freight->value("RecordDate").toString(), "2026-03-01");
    EXPECT_EQ(grid->currentField(), "Fee");
    EXPECT_FALSE(in<QPushButton>(t, "Add")->isEnabled());
    EXPECT_TRUE(in<QPushButton>(t, "Save")->isEnabled());

    // Without amount, type or kind the row is refused and stays.
    click(t, "Save");
    EXPECT_EQ(msgs.texts(), QStringList{"输入不完整，不能保存。"});
    EXPECT_EQ(freight->state(), DsState::Insert);

    // Typed in the grid; the pick lists take free text too; an empty remark is fine. Enter on
    // the last column saves as 保存 does.
    cs::test::typeIntoCell(*grid, "Fee", "50.5");
    cs::test::typeIntoCell(*grid, "TrafficType", "汽运");
    cs::test::typeIntoCell(*grid, "TrafficKind", "客户自提");
    cs::test::typeIntoCell(*grid, "Backup", "");
    EXPECT_EQ(msgs.texts().size(), 1);
    EXPECT_EQ(freight->state(), DsState::Browse);
    EXPECT_EQ(db.scalar("SELECT TrafficKind || '/' || TrafficType || '/' || Fee FROM sale_TrafficList WHERE ConsigID = 'D2'").toString(),
              "客户自提/汽运/50.5");
    EXPECT_EQ(grid->currentIndex().column(), 0);
    EXPECT_EQ(freight->value("ConsigID").toString(), "D2");  // on the last row
    EXPECT_TRUE(in<QPushButton>(t, "Add")->isEnabled());
    // The customer's total and the company page follow.
    Dataset* customers = in(t, "Object_Query_Customer");
    EXPECT_EQ(customers->value("CustomerID").toString(), "K1");
    EXPECT_DOUBLE_EQ(customers->number("FeeSum"), 150.5);
    EXPECT_EQ(column(in(t, "Object_Query_All"), "ConsigID"), (QStringList{"D1", "D2"}));
    EXPECT_EQ(column(in(t, "Object_Query_All"), "Name"), (QStringList{"张三", "张三"}));
}

TEST_F(CostsTest, TrafficEditIsStoredOnlyBySaveAndBadInputIsSaidInChinese)
{
    openTraffic();
    auto* grid = in<cs::ui::DbGrid>(t, "Object_DBGrid_Traffic");
    Dataset* freight = in(t, "Object_Table_Traffic");
    db.exec("INSERT INTO sale_TrafficList (ConsigID, SalesID, CustomerID, RecordDate, TrafficType, TrafficKind, Fee)"
            " VALUES ('D2', 'S1', 'K1', '2026-03-02', '铁运', '代垫运费', 30)");
    t->Object_DBGrid_CustomerCellClick();
    ASSERT_EQ(freight->rowCount(), 2);
    freight->first();

    click(t, "Modify");
    ASSERT_EQ(freight->state(), DsState::Edit);
    // Not a number, not a date: said in Chinese, nothing reaches the database.
    cs::test::typeIntoCell(*grid, "Fee", "1.2.3");
    cs::test::typeIntoCell(*grid, "Fee", "80");
    grid->setCurrentField("RecordDate");
    QLineEdit* date = cellEditor(grid, "RecordDate");
    ASSERT_TRUE(date);
    date->setText("2026-02-30");
    QTest::keyClick(date, Qt::Key_Return);
    cs::test::settle();
    EXPECT_EQ(msgs.texts(), (QStringList{"“1.2.3”不是有效的数值。", "“2026-02-30”不是有效的日期。"}));
    date = cellEditor(grid, "RecordDate");
    ASSERT_TRUE(date);
    date->setText("2026/2/3");
    QTest::keyClick(date, Qt::Key_Return);
    cs::test::settle();

    // Moving to another row while editing is refused silently: the row stays in edit.
    grid->setCurrentIndex(freight->index(1, 0));
    cs::test::settle();
    EXPECT_EQ(freight->state(), DsState::Edit);
    EXPECT_EQ(freight->recNo(), 0);
    EXPECT_EQ(db.scalar("SELECT Fee FROM sale_TrafficList WHERE ConsigID = 'D1'").toDouble(), 100);
    EXPECT_EQ(msgs.texts().size(), 2);

    click(t, "Save");
    EXPECT_EQ(freight->state(), DsState::Browse);
    EXPECT_EQ(db.scalar("SELECT Fee || ' ' || RecordDate FROM sale_TrafficList WHERE ConsigID = 'D1'").toString(), "80.0 2026-02-03");
    EXPECT_DOUBLE_EQ(in(t, "Object_Query_Customer")->number("FeeSum"), 110);

    // 取消 and Esc end an edit without storing it.
    click(t, "Modify");
    cs::test::typeIntoCell(*grid, "Fee", "999");
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(freight->state(), DsState::Browse);
    EXPECT_TRUE(in<QPushButton>(t, "Add")->isEnabled());
    EXPECT_FALSE(in<QPushButton>(t, "Save")->isEnabled());

    // Deleting asks nothing and the totals follow.
    freight->first();
    click(t, "Delete");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_TrafficList").toInt(), 1);
    EXPECT_DOUBLE_EQ(in(t, "Object_Query_Customer")->number("FeeSum"), 30);
    EXPECT_EQ(column(in(t, "Object_Query_All"), "Fee"), QStringList{"30"});
    EXPECT_EQ(msgs.texts().size(), 2);
}

TEST_F(CostsTest, AFailedWriteKeepsTheRowAndGrantsNothingMore)
{
    openTraffic();
    Dataset* freight = in(t, "Object_Table_Traffic");
    db.exec("CREATE TRIGGER refuse BEFORE INSERT ON sale_TrafficList BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
    click(t, "Add");
    freight->setValue("Fee", 10.0);
    freight->setValue("TrafficType", "汽运");
    freight->setValue("TrafficKind", "供方负担");
    click(t, "Save");
    ASSERT_EQ(msgs.records().size(), 1u);
    EXPECT_EQ(msgs.records()[0].kind, cs::ui::MsgKind::Critical);
    EXPECT_EQ(freight->state(), DsState::Insert);
    EXPECT_FALSE(cs::db::inTransaction());
    // The permission 保存 granted went with the failed post: a later move stores nothing.
    db.exec("DROP TRIGGER refuse");
    freight->setRecNo(0);
    EXPECT_EQ(freight->state(), DsState::Insert);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_TrafficList").toInt(), 1);
    click(t, "Save");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_TrafficList").toInt(), 2);
    EXPECT_EQ(msgs.records().size(), 1u);
}

TEST_F(CostsTest, TrafficFindsAndACustomerWithoutShipments)
{
    openTraffic();
    Dataset* customers = in(t, "Object_Query_Customer");
    Dataset* shipments = in(t, "Object_Query_Consig");
    Dataset* freight = in(t, "Object_Table_Traffic");

    // Number exactly or name containing the text, which stands for itself in LIKE.
    for (const auto& [text, found] : std::vector<std::pair<QString, QStringList>>{
             {"k4", {"K4"}}, {"公司", {"K1", "K4", "K2"}}, {"乙", {"K2"}}, {"K", {}}, {"%", {}}}) {
        in<QLineEdit>(t, "Edit_Customer")->setText(text);
        click(t, "Find_Customer");
        EXPECT_EQ(column(customers, "CustomerID"), found) << text.toStdString();
    }

    // K4 has no shipments: 增加 does nothing.
    in<QLineEdit>(t, "Edit_Customer")->setText("K4");
    click(t, "Find_Customer");
    EXPECT_EQ(in<QLabel>(t, "CustomerName")->text(), "丁公司");
    EXPECT_TRUE(shipments->isEmpty());
    click(t, "Add");
    EXPECT_EQ(freight->state(), DsState::Browse);

    // A shipment found by number brings its customer back, in any letter case.
    in<QLineEdit>(t, "Edit_Consig")->setText("d1");
    click(t, "Find_Consig");
    EXPECT_EQ(column(shipments, "ConsigID"), QStringList{"D1"});
    EXPECT_EQ(customers->value("CustomerID").toString(), "K1");
    EXPECT_EQ(in<QLabel>(t, "CustomerName")->text(), "甲公司");
    click(t, "Add");
    EXPECT_EQ(freight->value("ConsigID").toString(), "D1");
    EXPECT_EQ(freight->value("CustomerID").toString(), "K1");
    click(t, "Undo");
    EXPECT_EQ(freight->state(), DsState::Browse);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_TrafficList").toInt(), 1);
}

TEST_F(CostsTest, CallOutsOpenTheAnalysesAndTheHelp)
{
    openTraffic();
    openFee();
    {
        // A shipment line opens its contract, a customer its analysis.
        ModalScript modal;
        modal.then([](QDialog* d) { d->close(); }).then([](QDialog* d) { d->close(); }).then([](QDialog* d) { d->close(); });
        in(t, "Object_Query_Consig")->locate("ConsigID", "D1");
        t->Object_DBGrid_ListDblClick();
        t->Object_DBGrid_CustomerDblClick();
        f->Object_DBGrid_CustomerDblClick();
        EXPECT_EQ(modal.shown(), (QStringList{"TfContract_View", "TfCustomer_View", "TfCustomer_View"}));
        cs::test::settle();
    }
    // The help shows without waiting.
    for (const auto& [window, text] : {std::pair<QWidget*, const char*>{t, "运输费用处理中心"}, {f, "销售费用管理"}}) {
        ModalScript modal;
        click(window, "Help");
        EXPECT_TRUE(modal.shown().isEmpty());
        ASSERT_FALSE(HelpList.isNull());
        EXPECT_TRUE(HelpList->isVisible());
        EXPECT_TRUE(HelpList->text().startsWith(QString::fromUtf8(text)));
        delete HelpList.data();
    }
}

// ---------------------------------------------------------------- sales expenses

TEST_F(CostsTest, FeeOpensOnTheFirstSalesmanAndCustomerWithTheirTotals)
{
    db.exec("INSERT INTO sale_FeeManager (SalesID, CustomerID, FeeID, RecordDate, FeeFund, ScaleCompany, ScaleSales) VALUES"
            " ('S2', 'K2', 'F2', '2026-01-01', 1000.25, 50, 50), ('S9', 'K3', 'F2', '2026-01-02', 7, 0, 0)");
    openFee();
    Dataset* sales = in(f, "Object_Query_Sales");
    EXPECT_EQ(column(sales, "Name"), (QStringList{"张三", "李四"}));
    EXPECT_EQ(column(sales, "FeeFundSum"), (QStringList{"200", "1000.25"}));
    sales->first();
    EXPECT_EQ(column(in(f, "Object_Query_Customer"), "CustomerID"), (QStringList{"K1", "K4"}));
    EXPECT_EQ(column(in(f, "Object_Table_ListCustomer"), "FeeItem"), QStringList{"差旅费"});
    EXPECT_EQ(column(in(f, "Object_Table_ListSales"), "FeeFund"), QStringList{"200"});
    Dataset* totals = in(f, "Object_Query_FeeTotal");
    EXPECT_EQ(column(totals, "Name"), QStringList{"差旅费"});
    EXPECT_EQ(column(totals, "FeeCompany"), QStringList{"120"});
    EXPECT_EQ(column(totals, "FeeSales"), QStringList{"80"});
    // The company list leaves out the expense of a salesman who does not exist; the totals keep it.
    EXPECT_EQ(column(in(f, "Object_Query_List"), "SalesName"), (QStringList{"李四", "张三"}));
    EXPECT_EQ(column(in(f, "Object_Query_CompanyTotal"), "FeeFundSum"), (QStringList{"200", "1007.25"}));
    EXPECT_EQ(in<QLabel>(f, "TotalFee")->text(), "1,207.25");

    // Finding a customer moves to its salesman.
    in<QLineEdit>(f, "Edit_Customer")->setText("乙");
    click(f, "Find_Customer");
    EXPECT_EQ(sales->value("SalesID").toString(), "S2");
    EXPECT_EQ(column(in(f, "Object_Table_ListCustomer"), "FeeFund"), QStringList{"1000.25"});
    EXPECT_EQ(column(totals, "FeeFundSum"), QStringList{"1000.25"});
}

TEST_F(CostsTest, FeeRowsComeOnlyThroughAddAndSaveAndTheTotalsFollow)
{
    openFee();
    auto* grid = in<cs::ui::DbGrid>(f, "Object_DBGrid_ListCustomer");
    Dataset* list = in(f, "Object_Table_ListCustomer");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(list->state(), DsState::Browse);
    EXPECT_EQ(list->rowCount(), 1);

    click(f, "Add");
    ASSERT_EQ(list->state(), DsState::Insert);
    EXPECT_EQ(list->value("SalesID").toString(), "S1");
    EXPECT_EQ(list->value("CustomerID").toString(), "K1");
    EXPECT_EQ(list->value("RecordDate").toString(), "2026-05-06");
    EXPECT_EQ(grid->currentField(), "FeeFund");

    // Without a fee item the row is refused; a share that is no whole number is said in Chinese.
    cs::test::typeIntoCell(*grid, "FeeFund", "100");
    click(f, "Save");
    cs::test::typeIntoCell(*grid, "ScaleCompany", "12.5");
    EXPECT_EQ(msgs.texts(), (QStringList{"输入不完整，不能保存。", "“12.5”不是有效的整数。"}));
    EXPECT_EQ(list->state(), DsState::Insert);
    cs::test::typeIntoCell(*grid, "ScaleCompany", "");

    // The fee item is chosen by its name; without shares the row is saved by Enter on the last column.
    grid->setCurrentField("FeeItem");
    static_cast<QAbstractItemView*>(grid)->edit(grid->currentIndex());
    auto* box = qobject_cast<QComboBox*>(grid->indexWidget(grid->currentIndex()));
    ASSERT_TRUE(box);
    box->setCurrentIndex(box->findText("招待费"));
    QTest::keyClick(box, Qt::Key_Return);
    cs::test::settle();
    QTest::keyClick(grid, Qt::Key_Return);   // on 公司比例
    QTest::keyClick(grid, Qt::Key_Return);   // on 销售员比例, the last column: saves
    cs::test::settle();
    EXPECT_EQ(list->state(), DsState::Browse);
    EXPECT_EQ(db.scalar("SELECT FeeID || '/' || FeeFund || '/' || ifnull(ScaleCompany, '-') FROM sale_FeeManager WHERE FeeFund = 100")
                  .toString(),
              "F2/100.0/-");
    EXPECT_EQ(msgs.texts().size(), 2);
    EXPECT_EQ(in(f, "Object_Query_Customer")->value("CustomerID").toString(), "K1");
    EXPECT_DOUBLE_EQ(in(f, "Object_Query_Customer")->number("FeeFundSum"), 300);
    EXPECT_DOUBLE_EQ(in(f, "Object_Query_Sales")->number("FeeFundSum"), 300);
    Dataset* totals = in(f, "Object_Query_FeeTotal");
    ASSERT_TRUE(totals->locate("Name", "招待费"));
    EXPECT_DOUBLE_EQ(totals->number("FeeFundSum"), 100);
    EXPECT_TRUE(totals->value("FeeCompany").isNull());
    EXPECT_EQ(in<QLabel>(f, "TotalFee")->text(), "300.00");

    // Shares of 60 and 60 are taken; the parts then exceed the whole. Moving rows while editing
    // stores nothing.
    list->first();
    click(f, "Modify");
    cs::test::typeIntoCell(*grid, "ScaleCompany", "70");
    grid->setCurrentIndex(list->index(1, 0));
    cs::test::settle();
    EXPECT_EQ(list->state(), DsState::Edit);
    EXPECT_EQ(list->recNo(), 0);
    EXPECT_EQ(db.scalar("SELECT ScaleCompany FROM sale_FeeManager WHERE FeeID = 'F1'").toInt(), 60);
    cs::test::typeIntoCell(*grid, "ScaleCompany", "60");
    cs::test::typeIntoCell(*grid, "ScaleSales", "60");   // the last column: Enter saves
    EXPECT_EQ(list->state(), DsState::Browse);
    ASSERT_TRUE(totals->locate("Name", "差旅费"));
    EXPECT_DOUBLE_EQ(totals->number("FeeCompany") + totals->number("FeeSales"), 240);

    // Deleting every expense leaves "0.00".
    list->first();
    click(f, "Delete");
    list->first();
    click(f, "Delete");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_FeeManager").toInt(), 0);
    EXPECT_EQ(in<QLabel>(f, "TotalFee")->text(), "0.00");
    EXPECT_TRUE(in(f, "Object_Query_CompanyTotal")->isEmpty());
    EXPECT_EQ(msgs.texts().size(), 2);
}

TEST_F(CostsTest, FeeWithoutCustomersAddsNothing)
{
    db.exec("UPDATE sale_Customer SET SalesID = 'S2' WHERE SalesID = 'S1'");
    openFee();
    EXPECT_TRUE(in(f, "Object_Query_Customer")->isEmpty());
    click(f, "Add");
    EXPECT_EQ(in(f, "Object_Table_ListCustomer")->state(), DsState::Browse);
    EXPECT_TRUE(in<QPushButton>(f, "Add")->isEnabled());
}

} // namespace
