#include "sales/TfConsignment_Main.h"
#include "sales/Openers.h"
#include "sales/ShipmentStore.h"
#include "platform/db/Clock.h"
#include "platform/report/Preview.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"
#include "support/TestSupport.h"
#include "support/CellEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace cs::sales;
using cs::test::MessageScript;
using cs::test::ModalScript;
using cs::test::TestDb;

namespace {

// Customer K1 belongs to 张三 (S1); its contract C1 was signed by 李四 (S2). C1's line 1 has 4
// of 10 shipped, line 2 is fully shipped, both by shipment 20260101-001 (lines 7 and 8, one
// settlement). C3 of K1 has only a remainder below four places. K2 has the open contract C2.
const char* kFixture =
    "INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '张三'), ('S2', '李四');"
    "INSERT INTO sale_Customer (CustomerID, SalesID, Title, Addr, Rel, Tel) VALUES"
    " ('K1', 'S1', '甲公司', '甲地址', '甲联系人', NULL), ('K2', 'S2', '乙%公司', '乙地址', NULL, '123');"
    "INSERT INTO sale_ProductOne (OneID, Name, Unit) VALUES ('101', '阀门', '台');"
    "INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, RecordDate) VALUES"
    " ('C1', 'S2', 'K1', '2026-01-05'), ('C2', 'S2', 'K2', '2026-01-06'), ('C3', 'S1', 'K1', '2026-01-07');"
    "INSERT INTO sale_ContractList (ContractID, UniqueOrderID, OneID, Name, Model, Spec, Num, Price, HaveSend) VALUES"
    " ('C1', 1, '101', '阀门', NULL, NULL, 10, 12.5, 4), ('C1', 2, '999', '水泵', 'A型', '大', 5, 100, 5),"
    " ('C2', 3, '101', '阀门', 'B', 'S', 8, 3, 0), ('C3', 4, '101', '阀门', 'B', 'S', 1, 1, 0.99999);"
    "INSERT INTO sale_Consignment (ConsigID, SalesID, CustomerID, RecordDate, Days, Target, Addr, Tel, Rel, Remark)"
    " VALUES ('20260101-001', 'S2', 'K1', '2026-01-01', 5, '杭州', '-', '-', '-', '旧备注');"
    "INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, SalesID, CustomerID, ContractID, UniqueOrderID, OneID,"
    " Name, Unit, Num, Price, Days, RecordDate) VALUES"
    " ('20260101-001', 7, 'S2', 'K1', 'C1', 1, '101', '阀门', '台', 4, 12.5, 5, '2026-01-01'),"
    " ('20260101-001', 8, 'S2', 'K1', 'C1', 2, '999', '水泵', '个', 5, 100, 5, '2026-01-01');"
    "INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, Days, SendNum, SendAmount, Arrearage)"
    " VALUES ('OLD', 'OLD', '20260101-001', '2026-01-01', 5, 9, 550, 550);"
    "INSERT INTO sale_ReckonCollection (ConsigID, UniqueCollection, Amount, ReckonAmount) VALUES ('20260101-001', 1, 0, 0);";

const char* kOld = "20260101-001";

class Shipping : public cs::test::WindowTest<TfConsignment_Main> {
protected:
    void SetUp() override
    {
        cs::Clock::setToday(QDate(2026, 3, 5));
        db.exec(kFixture);
    }

    TfConsignment_Main* open(int mode = 1, const QString& id = {})
    {
        w = new TfConsignment_Main;
        w->SetParams(mode, id);
        w->PrepareForm();
        return w;
    }
    cs::ui::DbGrid* grid(const char* name) { return cs::test::find<cs::ui::DbGrid>(w, name); }
    cs::db::Dataset* ds(const char* grid) { return this->grid(grid)->dataset(); }
    QLineEdit* edit(const char* name) { return cs::test::find<QLineEdit>(w, name); }
    void click(const char* name) { cs::test::find<QPushButton>(w, name)->click(); }

    // The rows of a grid's dataset, columns joined by '/'.
    QStringList rows(const char* grid, const QStringList& fields)
    {
        cs::db::Dataset* d = ds(grid);
        QStringList out;
        for (int r = 0; r < d->recordCount(); ++r) {
            QStringList row;
            for (const QString& f : fields)
                row << d->valueAt(r, f).toString();
            out << row.join('/');
        }
        return out;
    }
    void clickContract(const QString& contractId)
    {
        cs::db::Dataset* d = ds("Object_DBGrid_Customer");
        ASSERT_TRUE(d->locate("ContractID", contractId));
        emit grid("Object_DBGrid_Customer")->clicked(d->index(d->recNo(), 0));
    }
    void takeLine(int uniqueOrderId, bool all = false)
    {
        cs::test::find<QCheckBox>(w, "SendAll")->setChecked(all);
        ASSERT_TRUE(ds("Object_DBGrid_OrderList")->locate("UniqueOrderID", uniqueOrderId));
        click("SendRight");
    }
    void setScratchNum(int uniqueOrderId, const QVariant& num)
    {
        cs::db::Dataset* d = ds("Object_DBGrid_InvoiceList");
        ASSERT_TRUE(d->locate("UniqueOrderID", uniqueOrderId));
        d->setValue("Num", num);
        ASSERT_TRUE(d->post());
    }

    QString table(const QString& sql) { return cs::test::rowsOf(sql); }
    // Every table a shipment save writes, as it stands.
    QString everything()
    {
        QString s;
        for (const char* t : {"sale_Consignment", "sale_ConsignmentList", "sale_ReckonCenter", "sale_ReckonCollection",
                              "sale_ContractList", "Temp_ConsignmentList"})
            s += table(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(t))) + "\n--\n";
        return s;
    }
    double haveSend(int order)
    {
        return db.scalar("SELECT HaveSend FROM sale_ContractList WHERE UniqueOrderID = :o", {{"o", order}}).toDouble();
    }
};

TEST_F(Shipping, ContractListShowsTheCustomersSalesmanAndOnlyWhatIsLeftToShip)
{
    open();
    // C3's remainder of 0.00001 is nothing once rounded to four places.
    EXPECT_EQ(rows("Object_DBGrid_Customer", {"Name", "Title", "ContractID", "Unless"}),
              QStringList({"张三/甲公司/C1/6", "李四/乙%公司/C2/8"}));
    EXPECT_EQ(cs::test::find<QLabel>(w, "CompanyName")->text(), "收货单位：甲公司");
    EXPECT_EQ(edit("TotalOrderListNum")->text(), "15.00");
    EXPECT_EQ(edit("TotalHaveSend")->text(), "9.00");
    EXPECT_EQ(edit("TotalUnSend")->text(), "6.00");
    EXPECT_EQ(edit("ConsigID")->text(), "20260305-001");
    EXPECT_EQ(edit("Days")->text(), "3");
    EXPECT_EQ(edit("RecordDate")->text(), "2026-03-05");

    // The find: the salesman's open contracts, any contract whose title holds the text, a number.
    const struct { const char* key; QStringList contracts; } finds[] = {
        {"张三", {"C1"}},      // C3 is his as well, but has nothing left
        {"甲", {"C1", "C3"}},  // a title match lists contracts with nothing left too
        {"%", {"C2"}},         // the typed % is a letter of the title, not a wildcard
        {"_", {}},
        {"C3", {"C3"}},
    };
    for (const auto& f : finds) {
        edit("Find_Customer")->setText(QString::fromUtf8(f.key));
        click("Customer_Find");
        EXPECT_EQ(rows("Object_DBGrid_Customer", {"ContractID"}), f.contracts) << f.key;
    }
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
}

TEST_F(Shipping, MovingLinesIntoTheScratchAndBack)
{
    open();
    clickContract("C1");
    takeLine(1);
    // The note's customer and salesman are those of the contract shipped (李四 signed C1), not of
    // the contract the list stands on.
    clickContract("C2");
    EXPECT_EQ(scratchShipmentParty().customerTitle, "甲公司");
    EXPECT_EQ(scratchShipmentParty().salesName, "李四");
    clickContract("C1");
    takeLine(1); // already taken: nothing added, nothing said
    EXPECT_EQ(rows("Object_DBGrid_InvoiceList", {"ContractID", "UniqueOrderID", "Name", "Model", "Spec", "Unit", "Num", "Price"}),
              QStringList({"C1/1/阀门/ /  /台/6/12.5"}));
    takeLine(1, true); // all: the fully shipped line comes with 0; a code without a product has no unit
    EXPECT_EQ(rows("Object_DBGrid_InvoiceList", {"UniqueOrderID", "Model", "Spec", "Unit", "Num"}),
              QStringList({"1/ /  /台/6", "2/A型/大//0"}));
    EXPECT_EQ(edit("TotalSendListNum")->text(), "6.00");
    EXPECT_EQ(edit("TotalSendListAmount")->text(), "75.00");
    // No row can be typed into the scratch.
    cs::db::Dataset* scratch = ds("Object_DBGrid_InvoiceList");
    EXPECT_FALSE(scratch->append());
    EXPECT_EQ(scratch->recordCount(), 2);

    cs::test::find<QCheckBox>(w, "SendAll")->setChecked(false);
    ASSERT_TRUE(scratch->locate("UniqueOrderID", 1));
    click("SendLeft");
    EXPECT_EQ(rows("Object_DBGrid_InvoiceList", {"UniqueOrderID"}), QStringList({"2"}));
    cs::test::find<QCheckBox>(w, "SendAll")->setChecked(true);
    click("SendLeft");
    EXPECT_EQ(scratch->recordCount(), 0);
    EXPECT_TRUE(msgs.texts().isEmpty());

    // Esc is the exit button.
    QTest::keyClick(w, Qt::Key_Escape);
    cs::test::settle();
    EXPECT_TRUE(w.isNull());
}

// A quantity typed into a line and left with Enter: the line's amount and the shipment's totals
// follow at once, before the line is posted, and the grids show their values whole.
TEST_F(Shipping, TotalsFollowAQuantityTypedIntoALine)
{
    db.exec("UPDATE sale_ContractList SET Price = 2375 WHERE UniqueOrderID = 1");
    open();
    w->show();
    QApplication::setActiveWindow(w);
    cs::test::settle();
    clickContract("C1");
    takeLine(1);
    EXPECT_EQ(edit("TotalSendListNum")->text(), "6.00");
    EXPECT_EQ(edit("TotalSendListAmount")->text(), "14,250.00");
    cs::ui::DbGrid* lines = grid("Object_DBGrid_InvoiceList");
    cs::db::Dataset* scratch = lines->dataset();
    lines->setFocus();
    cs::test::settle();
    cs::test::typeIntoCell(*lines, "Num", "5");
    EXPECT_EQ(scratch->text("Amount"), "11,875.00");
    EXPECT_EQ(edit("TotalSendListNum")->text(), "5.00");
    EXPECT_EQ(edit("TotalSendListAmount")->text(), "11,875.00");
    for (const char* g : {"Object_DBGrid_Customer", "Object_DBGrid_OrderList", "Object_DBGrid_InvoiceList"})
        EXPECT_EQ(cs::test::cutColumns(*grid(g)), QStringList()) << g;

    // Stored, the line counts as it was typed; dropped, the totals go back with it.
    ASSERT_TRUE(scratch->post());
    EXPECT_EQ(edit("TotalSendListAmount")->text(), "11,875.00");
    ASSERT_TRUE(scratch->edit());
    scratch->setValue("Num", 1);
    EXPECT_EQ(edit("TotalSendListAmount")->text(), "2,375.00");
    ASSERT_TRUE(scratch->cancel());
    EXPECT_EQ(edit("TotalSendListNum")->text(), "5.00");
    EXPECT_EQ(edit("TotalSendListAmount")->text(), "11,875.00");
    EXPECT_TRUE(msgs.texts().isEmpty());
}

TEST_F(Shipping, ShippingPartOfALineWritesTheWholeShipment)
{
    open();
    clickContract("C1");
    takeLine(1);
    setScratchNum(1, 3);
    edit("Target")->setText("宁波");
    // Printing and the tools pass the checks and save nothing: the note shows the scratch line and
    // the tools window opens for the number in the box.
    QStringList printed;
    cs::report::PreviewDialog::setWaitingDriver([&](cs::report::PreviewDialog* d) {
        for (const auto& page : d->document().pages)
            for (const auto& item : page.items)
                printed << item.text;
    });
    click("ConsignmentView");
    cs::report::PreviewDialog::setWaitingDriver({});
    for (const char* text : {"收货单位：甲公司", "发货单号：20260305-001", "37.50", "销售员：李四"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(text))) << text;
    {
        cs::test::ModalScript modal;
        modal.then([](QDialog* d) { d->close(); });
        click("Tools");
        EXPECT_EQ(modal.shown(), QStringList({"TfConsigment_Tools"}));
    }
    EXPECT_TRUE(msgs.texts().isEmpty());
    EXPECT_EQ(table("SELECT count(*) FROM sale_Consignment"), "1");
    click("ConsignmentSend");
    ASSERT_EQ(msgs.texts(), QStringList({"恭喜你，发货完成，你可以继续进行发货操作"}));

    // The contract's own salesman, not the customer's; empty texts as "-".
    EXPECT_EQ(table("SELECT ConsigID, SalesID, CustomerID, RecordDate, Days, Target, Addr, Tel, Rel, Remark"
                    " FROM sale_Consignment WHERE ConsigID = '20260305-001'"),
              "20260305-001/S2/K1/2026-03-05/3/宁波/-/-/-/-");
    // Line numbers go on from the last line entered (8).
    EXPECT_EQ(table("SELECT UniqueConsigID, SalesID, CustomerID, ContractID, UniqueOrderID, Unit, Num, Price, Days,"
                    " RecordDate, InvoiceNum FROM sale_ConsignmentList WHERE ConsigID = '20260305-001'"),
              "9/S2/K1/C1/1/台/3/12.5/3/2026-03-05/0");
    EXPECT_EQ(table("SELECT SalesID, CustomerID, SendDate, Days, SendNum, SendAmount, Payment, Arrearage, RushAmount,"
                    " OverDue FROM sale_ReckonCenter WHERE ConsigID = '20260305-001'"),
              "S2/K1/2026-03-05/3/3/37.5/0/37.5/0/0");
    EXPECT_DOUBLE_EQ(haveSend(1), 7);
    EXPECT_DOUBLE_EQ(haveSend(2), 5);
    // Ready for the next shipment.
    EXPECT_EQ(ds("Object_DBGrid_InvoiceList")->recordCount(), 0);
    EXPECT_EQ(edit("ConsigID")->text(), "20260305-002");
    EXPECT_EQ(edit("Target")->text(), "");
    EXPECT_EQ(edit("TotalUnSend")->text(), "3.00");

    // Lines of two customers' contracts: refused, nothing written.
    msgs.clear();
    clickContract("C1");
    takeLine(1);
    clickContract("C2");
    takeLine(3);
    click("ConsignmentSend");
    EXPECT_EQ(msgs.texts(), QStringList({"系统检测到本次发货的产品不是同一个客户的。"}));
    EXPECT_EQ(msgs.records().back().kind, cs::ui::MsgKind::Error);
    EXPECT_EQ(table("SELECT count(*) FROM sale_Consignment"), "2");
    EXPECT_DOUBLE_EQ(haveSend(1), 7);
    EXPECT_DOUBLE_EQ(haveSend(3), 0);
}

TEST_F(Shipping, TheChecksBeforeSavingInTheirOrder)
{
    const struct {
        const char* consigId;
        const char* days;
        const char* date;
        bool takeLine;
        bool clearNum;
        const char* message;
    } cases[] = {
        {"", "2.5", "", false, false, "请输入发货单号"},
        {" \t", "2.5", "", false, false, "请输入发货单号"},  // blanks are no number
        // A number that could not be found again or would print reversed or on two lines.
        {"N\u202E1", "2.5", "", false, false, "发货单号不能含有控制字符、换行、文字方向字符或零宽空格等看不见的字符。"},
        {"N1\r\n", "2.5", "", false, false, "发货单号不能含有控制字符、换行、文字方向字符或零宽空格等看不见的字符。"},
        {"N\u200B1", "2.5", "", false, false, "发货单号不能含有控制字符、换行、文字方向字符或零宽空格等看不见的字符。"},
        {"N\u034F1", "2.5", "", false, false, "发货单号不能含有控制字符、换行、文字方向字符或零宽空格等看不见的字符。"},
        {"N1\uFE0F", "2.5", "", false, false, "发货单号不能含有控制字符、换行、文字方向字符或零宽空格等看不见的字符。"},
        {"N\u30001", "2.5", "", false, false, "请输入在途天数"},  // a full-width space is a plain one
        // A no-break space at either end goes: the number is the stored one.
        {"\u00A020260101-001\u3000", "3", "", false, false, "发货单号重复，请重新输入"},
        {"N1", "", "", false, false, "请输入在途天数"},
        {"N1", "2.5", "", false, false, "请输入在途天数"},  // days are whole
        {"N1", ".", "", false, false, "请输入在途天数"},
        {"N1", "32768", "", false, false, "在途天数不能超过32767天，请重新输入"},
        {"N1", "999999999", "", false, false, "在途天数不能超过32767天，请重新输入"},
        {"N1", "32767", "", false, false, "请输入发货日期"},
        {kOld, "3", "", false, false, "发货单号重复，请重新输入"},
        {"n1", "3", "", false, false, "请输入发货日期"},
        {"N1", "3", "2026-13-01", false, false, "请输入正确的发货日期"},
        {"N1", "3", "2026-03-05", false, false, "请选择要发货的产品"},
        {"N1", "3", "2026-03-05", true, true, "请输入发货数量"},  // a cleared quantity
    };
    for (const auto& c : cases) {
        open();
        if (c.takeLine) {
            clickContract("C1");
            takeLine(1);
            if (c.clearNum)
                setScratchNum(1, QVariant());
        }
        edit("ConsigID")->setText(QString::fromUtf8(c.consigId));
        edit("Days")->setText(c.days);
        edit("RecordDate")->setText(c.date);
        msgs.clear();
        const QString before = everything();
        click("ConsignmentSend");
        EXPECT_EQ(msgs.texts(), QStringList({QString::fromUtf8(c.message)})) << c.message;
        EXPECT_EQ(everything(), before) << c.message;
        w->close();
        cs::test::settle();
    }
    // Quantity and price each within what an amount holds, their product not: 1e11 × 12.5.
    open();
    clickContract("C1");
    takeLine(1);
    setScratchNum(1, 1e11);
    msgs.clear();
    const QString before = everything();
    click("ConsignmentSend");
    EXPECT_EQ(msgs.texts(), QStringList({"金额超出了允许的范围（绝对值不能超过1,000,000,000,000）。"}));
    EXPECT_EQ(everything(), before);
    w->close();
    cs::test::settle();
    // A quantity of 0 is a quantity.
    open();
    clickContract("C1");
    takeLine(1);
    setScratchNum(1, 0);
    msgs.clear();
    click("ConsignmentSend");
    EXPECT_EQ(msgs.texts(), QStringList({"恭喜你，发货完成，你可以继续进行发货操作"}));
}

TEST_F(Shipping, ReplacingAShipmentKeepsItsRowsAndRedoesItsQuantities)
{
    db.exec("UPDATE sale_ReckonCenter SET UniqueID = 50");
    const QVariant headerId = db.scalar("SELECT UniqueID FROM sale_Consignment WHERE ConsigID = '20260101-001'");
    open(2, kOld);
    EXPECT_FALSE(edit("ConsigID")->isEnabled());
    EXPECT_EQ(edit("ConsigID")->text(), kOld);
    EXPECT_EQ(edit("Days")->text(), "5");
    EXPECT_EQ(edit("Remark")->text(), "旧备注");
    EXPECT_EQ(rows("Object_DBGrid_InvoiceList", {"UniqueConsigID", "UniqueOrderID", "Num"}),
              QStringList({"7/1/4", "8/2/5"}));
    // Only the shipment's customer's contracts with something left.
    EXPECT_EQ(rows("Object_DBGrid_Customer", {"ContractID"}), QStringList({"C1"}));

    setScratchNum(1, 2);
    edit("Days")->setText("10");
    edit("RecordDate")->setText("2026-03-01");
    click("ConsignmentSend");
    EXPECT_EQ(msgs.texts(), QStringList({"恭喜你，发货修改完成"}));
    cs::test::settle();
    EXPECT_TRUE(w.isNull()); // closed itself

    // 4 went back and 2 was taken again; line 2 gave back 5 and took 5.
    EXPECT_DOUBLE_EQ(haveSend(1), 2);
    EXPECT_DOUBLE_EQ(haveSend(2), 5);
    EXPECT_EQ(db.scalar("SELECT UniqueID FROM sale_Consignment WHERE ConsigID = '20260101-001'"), headerId);
    EXPECT_EQ(table("SELECT RecordDate, Days, Remark FROM sale_Consignment"), "2026-03-01/10/旧备注");
    EXPECT_EQ(table("SELECT UniqueConsigID, UniqueOrderID, Unit, Num FROM sale_ConsignmentList ORDER BY UniqueID"),
              "9/1/台/2\n10/2/个/5");
    // The ledger row keeps its place and takes the new header's customer, salesman and days.
    EXPECT_EQ(table("SELECT UniqueID, SalesID, CustomerID, SendDate, Days, SendNum, SendAmount, Arrearage"
                    " FROM sale_ReckonCenter"),
              "50/S2/K1/2026-03-01/10/7/525/525");
    EXPECT_EQ(table("SELECT count(*) FROM sale_ReckonCollection"), "0");
    EXPECT_EQ(table("SELECT count(*) FROM Temp_ConsignmentList"), "0");

    // A missing ledger row is inserted as for a new shipment.
    db.exec("DELETE FROM sale_ReckonCenter");
    msgs.clear();
    open(2, kOld);
    click("ConsignmentSend");
    EXPECT_EQ(msgs.texts(), QStringList({"恭喜你，发货修改完成"}));
    EXPECT_EQ(table("SELECT SalesID, CustomerID, SendNum, SendAmount, Payment, Arrearage FROM sale_ReckonCenter"),
              "S2/K1/7/525/0/525");
    EXPECT_DOUBLE_EQ(haveSend(1), 2);
}

TEST_F(Shipping, ReloadingForACustomerWithNothingLeftShowsNoOtherCustomersContract)
{
    db.exec("UPDATE sale_ContractList SET HaveSend = Num WHERE ContractID = 'C1'");
    open(2, kOld);
    EXPECT_EQ(ds("Object_DBGrid_Customer")->recordCount(), 0);
    EXPECT_EQ(ds("Object_DBGrid_OrderList")->recordCount(), 0);
    EXPECT_EQ(cs::test::find<QLabel>(w, "CompanyName")->text(), "收货单位：甲公司");
    EXPECT_EQ(ds("Object_DBGrid_InvoiceList")->recordCount(), 2);
    // The shipment can still be saved as it stands.
    click("ConsignmentSend");
    EXPECT_EQ(msgs.texts(), QStringList({"恭喜你，发货修改完成"}));
    EXPECT_DOUBLE_EQ(haveSend(1), 10);
}

TEST_F(Shipping, AnInvoicedShipmentIsNotReplaced)
{
    db.exec("UPDATE sale_ConsignmentList SET InvoiceNum = 1 WHERE UniqueConsigID = 8");
    {
        ModalScript modal; // nothing may open
        OpenConsignment_Main(nullptr, 2, kOld);
        EXPECT_TRUE(modal.shown().isEmpty());
    }
    EXPECT_EQ(msgs.texts(), QStringList({"本发货已经开票，不能进行修改"}));
    EXPECT_TRUE(fConsignment_Main.isNull());

    // Invoiced while the window stood open: the save refuses as well, and so does the store.
    db.exec("UPDATE sale_ConsignmentList SET InvoiceNum = 0");
    open(2, kOld);
    db.exec("UPDATE sale_ConsignmentList SET InvoiceNum = 1 WHERE UniqueConsigID = 8");
    const QString loaded = everything();
    msgs.clear();
    click("ConsignmentSend");
    EXPECT_EQ(msgs.texts(), QStringList({"本发货已经开票，不能进行修改"}));
    EXPECT_EQ(everything(), loaded);
    EXPECT_THROW(replaceShipment(ShipmentHeader{kOld}, {}), cs::db::DbError);
}

TEST_F(Shipping, ASettlementMadeByAnotherProgramWhileTheShipmentIsOpenKeepsIt)
{
    open(2, kOld);   // its only settlement is one of 0
    setScratchNum(1, 3);
    {
        // Meanwhile the collection centre of another workstation settles a receipt on it.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other_program"));
        other.setDatabaseName(db.path());
        ASSERT_TRUE(other.open());
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec("PRAGMA busy_timeout = 5000"));
        ASSERT_TRUE(q.exec("INSERT INTO sale_ReckonCollection (ConsigID, UniqueCollection, Amount, ReckonAmount)"
                           " VALUES ('20260101-001', 2, 100, 100)"));
        ASSERT_TRUE(q.exec("UPDATE sale_ReckonCenter SET Payment = 100, Arrearage = 450 WHERE ConsigID = '20260101-001'"));
        q.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other_program"));
    const QString settled = everything();
    click("ConsignmentSend");
    EXPECT_EQ(msgs.texts(), QStringList({"本发货已经有到帐进行冲减，不能进行修改。"}));
    EXPECT_EQ(msgs.records().back().kind, cs::ui::MsgKind::Warning);
    // The settlement and the ledger's payment stay together: nothing of the shipment changed.
    EXPECT_EQ(everything(), settled);
    EXPECT_EQ(table("SELECT SendAmount, Payment, Arrearage FROM sale_ReckonCenter"), "550/100/450");
    EXPECT_FALSE(cs::db::inTransaction());
    ASSERT_FALSE(w.isNull());   // the clerk sees the refusal in the window
    w->close();
    cs::test::settle();

    // The store refuses on its own, and the shipping window no longer opens on the shipment.
    {
        cs::db::Transaction tx;
        try {
            replaceShipment(ShipmentHeader{kOld}, {});
            ADD_FAILURE() << "a settled shipment was replaced";
        } catch (const cs::db::DbError& e) {
            EXPECT_EQ(e.text(), "本发货已经有到帐进行冲减，不能进行修改。");
        }
    }
    EXPECT_EQ(everything(), settled);
    msgs.clear();
    ModalScript modal;   // nothing may open
    OpenConsignment_Main(nullptr, 2, kOld);
    EXPECT_TRUE(modal.shown().isEmpty());
    EXPECT_EQ(msgs.texts(), QStringList({"本发货已经有到帐进行冲减，不能进行修改。"}));
}

TEST_F(Shipping, AFailureAtTheLastStatementOfASaveLeavesEverythingAsItWas)
{
    for (int mode : {1, 2}) {
        msgs.clear();
        open(mode, mode == 2 ? QString(kOld) : QString());
        if (mode == 1) {
            clickContract("C1");
            takeLine(1);
        } else {
            setScratchNum(1, 1);
        }
        const QString before = everything();
        const QString number = edit("ConsigID")->text();
        // Emptying the scratch is the save's last statement.
        cs::db::execute("CREATE TEMP TRIGGER fail_last BEFORE DELETE ON Temp_ConsignmentList"
                        " BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
        click("ConsignmentSend");
        cs::db::execute("DROP TRIGGER temp.fail_last");
        ASSERT_EQ(msgs.records().size(), 1u) << mode;
        EXPECT_EQ(msgs.records()[0].kind, cs::ui::MsgKind::Critical);
        EXPECT_EQ(everything(), before) << mode;
        EXPECT_FALSE(cs::db::inTransaction());
        // Nothing landed, so the window still holds the shipment.
        ASSERT_FALSE(w.isNull());
        EXPECT_EQ(edit("ConsigID")->text(), number);
        EXPECT_EQ(ds("Object_DBGrid_InvoiceList")->recordCount(), mode == 1 ? 1 : 2);
        w->close();
        cs::test::settle();
    }
}

TEST_F(Shipping, DeletingAShipmentGivesItsQuantitiesBack)
{
    {
        cs::db::Transaction tx;
        deleteShipment(kOld);
        tx.commit();
    }
    EXPECT_DOUBLE_EQ(haveSend(1), 0);
    EXPECT_DOUBLE_EQ(haveSend(2), 0);
    for (const char* t : {"sale_Consignment", "sale_ConsignmentList", "sale_ReckonCenter", "sale_ReckonCollection"})
        EXPECT_EQ(table(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(t))), "0") << t;
}

TEST_F(Shipping, HeaderEdits)
{
    open();
    // A double-click on the address takes the selected contract's customer's address and
    // contact; an empty column leaves its edit as it was.
    edit("Tel")->setText("原电话");
    QTest::mouseDClick(edit("Addr"), Qt::LeftButton);
    EXPECT_EQ(edit("Addr")->text(), "甲地址");
    EXPECT_EQ(edit("Rel")->text(), "甲联系人");
    EXPECT_EQ(edit("Tel")->text(), "原电话");
    // A double-click on the number draws a new one.
    edit("ConsigID")->setText("手工");
    QTest::mouseDClick(edit("ConsigID"), Qt::LeftButton);
    EXPECT_EQ(edit("ConsigID")->text(), "20260305-001");
    // Days take digits and the point only.
    edit("Days")->clear();
    QTest::keyClicks(edit("Days"), "1a.-2");
    EXPECT_EQ(edit("Days")->text(), "1.2");
    EXPECT_FALSE(edit("RecordDate")->focusPolicy() & Qt::TabFocus);
    // The texts print on the note each on its line: a pasted line break is a blank there, a
    // direction mark nothing.
    edit("Addr")->clear();
    edit("Addr")->insert(QStringLiteral("北京市\r\n海淀区\u202E1号"));
    EXPECT_EQ(edit("Addr")->text(), "北京市 海淀区1号");
    edit("Remark")->setText(QStringLiteral("\u2067急件\u2069\t轻放"));
    EXPECT_EQ(edit("Remark")->text(), "急件 轻放");
    EXPECT_TRUE(msgs.texts().isEmpty());
}

TEST_F(Shipping, NumberChecks)
{
    EXPECT_EQ(wholeDays(" 12 "), 12);
    EXPECT_EQ(wholeDays("0"), 0);
    for (const char* bad : {"", "2.5", ".", "3.", "-1", "99999999999", "1e3"})
        EXPECT_FALSE(wholeDays(bad)) << bad;
    EXPECT_FALSE(scratchNumber(QVariant()));
    EXPECT_EQ(scratchNumber(0.0), 0.0);
}

} // namespace
