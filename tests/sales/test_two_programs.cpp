// Two programs on one database file, each with its shipping or invoicing window open: the lists
// they put together stay their own, every saved document holds only its own lines, and the line
// numbers drawn when the windows opened are drawn again when they save.
#include "platform/db/Clock.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"
#include "sales/TfConsignment_Main.h"
#include "sales/Openers.h"
#include "sales/TfInvoice_Main.h"
#include "support/SecondProgram.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QFile>
#include <QPushButton>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

using namespace cs::sales;
using cs::test::find;
using cs::test::MessageScript;
using cs::test::ModalScript;
using cs::test::SecondProgram;
using cs::test::TestDb;
using cs::test::WritesOnRead;

namespace {

// Contract C1 of customer K1 and C2 of K2, one open line each. Shipment 20260102-001 of K2 with
// line 20, then 20260101-001 of K1 with lines 7 and 8 (entered last: the next line number is 9);
// lines 20 and 7 are not invoiced, line 8 is.
const char* kFixture =
    "INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '张三');"
    "INSERT INTO sale_Customer (CustomerID, SalesID, Title) VALUES ('K1', 'S1', '甲公司'), ('K2', 'S1', '乙公司');"
    "INSERT INTO sale_ProductOne (OneID, Name, Unit) VALUES ('101', '阀门', '台');"
    "INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, RecordDate) VALUES"
    " ('C1', 'S1', 'K1', '2026-01-05'), ('C2', 'S1', 'K2', '2026-01-06');"
    "INSERT INTO sale_ContractList (ContractID, UniqueOrderID, OneID, Name, Num, Price, HaveSend) VALUES"
    " ('C1', 1, '101', '阀门', 10, 2, 0), ('C2', 2, '101', '阀门', 8, 3, 0);"
    "INSERT INTO sale_Consignment (ConsigID, SalesID, CustomerID, RecordDate) VALUES"
    " ('20260101-001', 'S1', 'K1', '2026-01-01'), ('20260102-001', 'S1', 'K2', '2026-01-02');"
    "INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, SalesID, CustomerID, ContractID, UniqueOrderID, OneID,"
    " Name, Unit, Num, Price, InvoiceNum, RecordDate) VALUES"
    " ('20260102-001', 20, 'S1', 'K2', 'C2', 2, '101', '阀门', '台', 1, 3, 0, '2026-01-02'),"
    " ('20260101-001', 7, 'S1', 'K1', 'C1', 1, '101', '阀门', '台', 1, 2, 0, '2026-01-01'),"
    " ('20260101-001', 8, 'S1', 'K1', 'C1', 1, '101', '阀门', '台', 1, 2, 1, '2026-01-01');";

class TwoPrograms : public ::testing::Test {
protected:
    void SetUp() override
    {
        cs::Clock::setToday(QDate(2026, 3, 5));
        db.exec(kFixture);
    }
    void TearDown() override
    {
        for (QWidget* w : windows)
            if (w)
                w->close();
        cs::test::settle();
    }
    QString table(const QString& sql) { return cs::test::rowsOf(sql); }
    // Closes a window of the second program while its connection is still there.
    static void closeNow(QWidget* w)
    {
        w->close();
        cs::test::settle();
    }
    static cs::db::Dataset* ds(QWidget* w, const char* grid)
    {
        return find<cs::ui::DbGrid>(w, QString::fromLatin1(grid))->dataset();
    }

    // Order shipping: a new shipment with the open line of a contract.
    TfConsignment_Main* openShipping()
    {
        auto* w = new TfConsignment_Main;
        windows.push_back(w);
        w->SetParams(1, {});
        w->PrepareForm();
        return w;
    }
    void takeContractLine(TfConsignment_Main* w, const QString& contractId)
    {
        cs::db::Dataset* contracts = ds(w, "Object_DBGrid_Customer");
        ASSERT_TRUE(contracts->locate("ContractID", contractId));
        w->Object_DBGrid_CustomerCellClick();
        find<QCheckBox>(w, "SendAll")->setChecked(true);
        w->SendRightClick();
    }
    // A field of every row of a window's list.
    static QStringList list(QWidget* w, const char* dataset, const char* field)
    {
        return cs::test::column(w->findChild<cs::db::Dataset*>(QString::fromLatin1(dataset)), QString::fromLatin1(field));
    }

    // Invoicing: the open lines of a customer's first shipment.
    TfInvoice_Main* openInvoicing()
    {
        auto* w = new TfInvoice_Main;
        windows.push_back(w);
        w->PrepareForm();
        return w;
    }
    void takeCustomerLines(TfInvoice_Main* w, const QString& customerId)
    {
        cs::db::Dataset* customers = w->findChild<cs::db::Dataset*>("Object_Query_Customer");
        ASSERT_TRUE(customers->locate("CustomerID", customerId));
        w->Object_DBGrid_CustomerCellClick();
        find<QCheckBox>(w, "SendAll")->setChecked(true);
        w->SendRightClick();
    }

    TestDb db;
    MessageScript msgs;
    std::vector<QPointer<QWidget>> windows;
};

} // namespace

TEST_F(TwoPrograms, TwoShipmentsPutTogetherAtOnceEachSaveOnlyTheirOwnLinesUnderTheirOwnNumbers)
{
    SecondProgram other(db);
    TfConsignment_Main* mine = openShipping();
    takeContractLine(mine, "C1");
    // The other program opens its window (which empties its list) and takes K2's line meanwhile;
    // both windows drew line number 9 when they opened.
    TfConsignment_Main* theirs = other.run([&] { return openShipping(); });
    other.run([&] { takeContractLine(theirs, "C2"); });
    EXPECT_EQ(list(mine, "Object_Table_SendList", "ContractID"), QStringList{"C1"});
    EXPECT_EQ(other.run([&] { return list(theirs, "Object_Table_SendList", "ContractID"); }), QStringList{"C2"});

    find<QPushButton>(mine, "ConsignmentSend")->click();
    ASSERT_EQ(msgs.texts(), QStringList{"恭喜你，发货完成，你可以继续进行发货操作"});
    // The other list is still there and saves alone, under the next free line number.
    other.run([&] {
        EXPECT_EQ(list(theirs, "Object_Table_SendList", "ContractID"), QStringList{"C2"});
        find<QLineEdit>(theirs, "ConsigID")->setText("20260305-002");
        find<QPushButton>(theirs, "ConsignmentSend")->click();
    });
    ASSERT_EQ(msgs.texts().size(), 2);
    EXPECT_EQ(msgs.last(), "恭喜你，发货完成，你可以继续进行发货操作");
    EXPECT_EQ(table("SELECT ConsigID, UniqueConsigID, CustomerID, ContractID, UniqueOrderID, Num FROM sale_ConsignmentList"
                    " WHERE ConsigID LIKE '20260305%' ORDER BY ConsigID"),
              "20260305-001/9/K1/C1/1/10\n20260305-002/10/K2/C2/2/8");
    EXPECT_EQ(table("SELECT ConsigID, CustomerID, SendAmount FROM sale_ReckonCenter ORDER BY ConsigID"),
              "20260305-001/K1/20\n20260305-002/K2/24");
    EXPECT_EQ(table("SELECT UniqueOrderID, HaveSend FROM sale_ContractList ORDER BY UniqueOrderID"), "1/10\n2/8");
    other.run([&] { closeNow(theirs); });
}

TEST_F(TwoPrograms, TwoInvoicesPutTogetherAtOnceEachHoldOnlyTheirOwnLines)
{
    SecondProgram other(db);
    TfInvoice_Main* mine = openInvoicing();
    takeCustomerLines(mine, "K1");
    TfInvoice_Main* theirs = other.run([&] { return openInvoicing(); });
    other.run([&] { takeCustomerLines(theirs, "K2"); });
    EXPECT_EQ(list(mine, "Object_Table_InvoiceList", "UniqueConsigID"), QStringList{"7"});
    EXPECT_EQ(other.run([&] { return list(theirs, "Object_Table_InvoiceList", "UniqueConsigID"); }),
              QStringList{"20"});

    find<QLineEdit>(mine, "InvoiceID")->setText("FP1");
    mine->InvoiceSendClick();
    other.run([&] {
        find<QLineEdit>(theirs, "InvoiceID")->setText("FP2");
        theirs->InvoiceSendClick();
    });
    EXPECT_EQ(msgs.texts(), QStringList(2, QStringLiteral("恭喜你，开票完成，你可以继续进行开票操作。")));
    EXPECT_EQ(table("SELECT InvoiceID, CustomerID, UniqueConsigID, Num FROM sale_InvoiceList ORDER BY InvoiceID"),
              "FP1/K1/7/1\nFP2/K2/20/1");
    EXPECT_EQ(table("SELECT InvoiceID, CustomerID FROM sale_Invoice ORDER BY InvoiceID"), "FP1/K1\nFP2/K2");
    other.run([&] { closeNow(theirs); });
}

TEST_F(TwoPrograms, AShipmentSaveWaitsForAnotherProgramsWriteLock)
{
    TfConsignment_Main* mine = openShipping();
    takeContractLine(mine, "C1");
    // Another program writes for about a second; the save reads its line numbers first.
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(db.path()).constData(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, "BEGIN IMMEDIATE; UPDATE sale_Customer SET Tel = '1' WHERE CustomerID = 'K2';", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    std::thread release([h] {
        ::usleep(1000 * 1000);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    });
    find<QPushButton>(mine, "ConsignmentSend")->click();
    release.join();
    sqlite3_close(h);
    EXPECT_EQ(msgs.texts(), QStringList{"恭喜你，发货完成，你可以继续进行发货操作"});
    EXPECT_EQ(table("SELECT ConsigID, UniqueConsigID FROM sale_ConsignmentList WHERE ConsigID = '20260305-001'"),
              "20260305-001/9");
    EXPECT_EQ(table("SELECT Tel FROM sale_Customer WHERE CustomerID = 'K2'"), "1");
}

TEST_F(TwoPrograms, AShipmentNumberStoredByAnotherProgramDuringTheSaveIsRefusedAndTheListKept)
{
    TfConsignment_Main* mine = openShipping();
    takeContractLine(mine, "C1");
    ASSERT_EQ(find<QLineEdit>(mine, "ConsigID")->text(), "20260305-001");
    {
        // Stored when the save, its checks passed, first reads a contract's salesman.
        WritesOnRead other(db, "sale_Contract", "SalesID",
                           "INSERT INTO sale_Consignment (ConsigID, SalesID, CustomerID, RecordDate)"
                           " VALUES ('20260305-001', 'S1', 'K2', '2026-03-05')");
        find<QPushButton>(mine, "ConsignmentSend")->click();
        ASSERT_EQ(other.result(), SQLITE_OK);
    }
    // Checked again under the write lock: refused, nothing of it stored, its list kept.
    EXPECT_EQ(msgs.texts(), QStringList{"发货单号重复，请重新输入"});
    EXPECT_EQ(table("SELECT ConsigID, CustomerID FROM sale_Consignment WHERE ConsigID LIKE '20260305%'"), "20260305-001/K2");
    EXPECT_EQ(table("SELECT count(*) FROM sale_ConsignmentList WHERE ConsigID LIKE '20260305%'"), "0");
    EXPECT_EQ(table("SELECT UniqueOrderID, HaveSend FROM sale_ContractList ORDER BY UniqueOrderID"), "1/0\n2/0");
    EXPECT_EQ(list(mine, "Object_Table_SendList", "ContractID"), QStringList{"C1"});

    find<QLineEdit>(mine, "ConsigID")->setText("20260305-002");
    find<QPushButton>(mine, "ConsignmentSend")->click();
    EXPECT_EQ(msgs.last(), "恭喜你，发货完成，你可以继续进行发货操作");
    EXPECT_EQ(table("SELECT ConsigID, CustomerID FROM sale_Consignment WHERE ConsigID LIKE '20260305%' ORDER BY ConsigID"),
              "20260305-001/K2\n20260305-002/K1");

    // The store refuses it too, whoever calls it.
    ShipmentHeader h;
    h.consigId = QStringLiteral("20260305-002");
    h.customerId = QStringLiteral("K2");
    h.recordDate = QStringLiteral("2026-03-05");
    cs::db::Transaction tx;
    try {
        insertShipment(h, {});
        ADD_FAILURE() << "a second shipment 20260305-002 was stored";
    } catch (const cs::db::DbError& e) {
        EXPECT_EQ(e.text(), "发货单号重复，请重新输入");
    }
    EXPECT_EQ(table("SELECT count(*) FROM sale_Consignment WHERE ConsigID = '20260305-002'"), "1");
}

TEST_F(TwoPrograms, AnInvoiceNumberStoredByAnotherProgramDuringTheSaveIsRefusedAndTheListKept)
{
    TfInvoice_Main* mine = openInvoicing();
    takeCustomerLines(mine, "K1");
    find<QLineEdit>(mine, "InvoiceID")->setText("FP1");
    {
        // Stored when the save, its number checked, asks whose lines the list holds.
        WritesOnRead other(db, "Temp_InvoiceList", "CustomerID",
                           "INSERT INTO sale_Invoice (InvoiceID, SalesID, CustomerID, RecordDate)"
                           " VALUES ('fp1', 'S1', 'K2', '2026-03-05')");
        mine->InvoiceSendClick();
        ASSERT_EQ(other.result(), SQLITE_OK);
    }
    EXPECT_EQ(msgs.texts(), QStringList{"该发票号码已经存在，请重新输入发票号码。"});
    EXPECT_EQ(table("SELECT InvoiceID, CustomerID FROM sale_Invoice"), "fp1/K2");
    EXPECT_EQ(table("SELECT count(*) FROM sale_InvoiceList"), "0");
    EXPECT_EQ(table("SELECT UniqueConsigID, InvoiceNum FROM sale_ConsignmentList ORDER BY UniqueConsigID"), "7/0\n8/1\n20/0");
    EXPECT_EQ(list(mine, "Object_Table_InvoiceList", "UniqueConsigID"), QStringList{"7"});

    find<QLineEdit>(mine, "InvoiceID")->setText("FP2");
    mine->InvoiceSendClick();
    EXPECT_EQ(msgs.last(), "恭喜你，开票完成，你可以继续进行开票操作。");
    EXPECT_EQ(table("SELECT InvoiceID, CustomerID, UniqueConsigID FROM sale_InvoiceList"), "FP2/K1/7");
}

// 订单发货 opens while another program saves: the list it empties and fills is this program's own,
// so the opening waits for nobody. Where another program shuts out even reading, the window does
// not open, says why in Chinese, and leaves the list and the file as they were.
TEST_F(TwoPrograms, OrderShippingOpensWhileAnotherProgramSavesAndSaysSoWhenItCannot)
{
    // A line left in this program's list from before.
    db.exec("INSERT INTO Temp_ConsignmentList (ContractID, UniqueOrderID, Name, Num, Price) VALUES ('C2', 2, '阀门', 5, 3)");
    cs::db::execute("PRAGMA busy_timeout = 300");   // a wait for the lock would end in a refusal soon
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(db.path()).constData(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, "BEGIN IMMEDIATE; UPDATE sale_Customer SET Tel = '1' WHERE CustomerID = 'K2';", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // A new shipment (all contracts with lines left), and a stored one of K2 opened to be changed.
    struct Case { int mode; const char* consigId; const char* list; const char* contracts; };
    for (const Case& c : {Case{1, "", "", "C2,C1"}, Case{2, "20260102-001", "20", "C2"}}) {
        SCOPED_TRACE(c.mode);
        ModalScript modal;
        modal.then([&](QDialog* d) {
            EXPECT_EQ(list(d, "Object_Table_SendList", "UniqueConsigID").join(','), c.list);
            EXPECT_EQ(list(d, "Object_Query_Customer", "ContractID").join(','), c.contracts);
            d->close();
        });
        OpenConsignment_Main(nullptr, c.mode, QString::fromLatin1(c.consigId));
        EXPECT_EQ(modal.shown(), QStringList{"TfConsignment_Main"});
        EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('\n').toStdString();
        cs::test::settle();
    }
    ASSERT_EQ(sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);

    db.exec("INSERT INTO Temp_ConsignmentList (ContractID, UniqueOrderID, Name, Num, Price) VALUES ('C2', 2, '阀门', 5, 3)");
    const QString listBefore = table("SELECT ContractID, Num FROM Temp_ConsignmentList ORDER BY UniqueID");
    ASSERT_EQ(sqlite3_exec(h, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        ModalScript modal;   // nothing may show
        OpenConsignment_Main(nullptr, 1, QString());
        EXPECT_TRUE(modal.shown().isEmpty());
    }
    ASSERT_EQ(msgs.records().size(), 1u);
    EXPECT_EQ(msgs.records()[0].kind, cs::ui::MsgKind::Critical);
    EXPECT_EQ(msgs.records()[0].text,
              QStringLiteral("窗口没有打开：数据库正被其他程序使用，请稍后再试。\n数据没有任何改动。"));
    EXPECT_TRUE(msgs.records()[0].detail.contains("locked"));
    cs::test::settle();
    EXPECT_TRUE(fConsignment_Main.isNull());
    EXPECT_FALSE(cs::db::inTransaction());
    ASSERT_EQ(sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);
    EXPECT_EQ(table("SELECT ContractID, Num FROM Temp_ConsignmentList ORDER BY UniqueID"), listBefore);
    EXPECT_EQ(table("SELECT Tel FROM sale_Customer WHERE CustomerID = 'K2'"), "1");
}
