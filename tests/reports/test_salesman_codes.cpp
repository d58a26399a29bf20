/*
 * Runs every window, report and export view that joins salesmen by code against one fixture, three
 * times: with no second sale_Sales row for S1, with a second row of the same name, and with one of
 * another name. Each pass makes a TestDb, fixes today's date, loads the fixture, adds the second
 * row if any, then reads each window built by windows(). Reads from the first pass are kept by
 * window name and each later pass must equal them. Where a window gives expected rows, they must
 * also match. No message may be recorded in any pass.
 */
#include "support/TestSupport.h"
#include "masterdata/TfCustomer_Manager.h"
#include "platform/db/Clock.h"
#include "platform/db/Dataset.h"
#include "platform/report/Report.h"
#include "platform/ui/DataControls.h"
#include "reports/GradeWindows.h"
#include "reports/ProductReports.h"
#include "reports/SimpleReports.h"
#include "reports/TQArrageList.h"
#include "reports/TQDailyInfo.h"
#include "sales/TYearEnd.h"
#include "sales/TfCollection_Main.h"
#include "sales/TfConsigment_Manager.h"
#include "sales/TfConsignment_Main.h"
#include "sales/TfContract_Main.h"
#include "sales/TfFeeManager_Main.h"
#include "sales/TfInvoice_Main.h"
#include "sales/TfInvoice_Manager.h"
#include "sales/TfTrafficList_Main.h"

#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <map>

using cs::db::Dataset;
using cs::test::find;
using cs::test::TestDb;

namespace {

// Two salesmen of one department, each with one customer and one of every document in June
// 2024: a contract, a shipment owed in two instalments (the first) or one, an invoice, a
// receipt, a transport cost, an expense, and a snapshot of May. The company is owed 330.00.
const char* const kFixture =
    "INSERT INTO sale_Depart (DepartID, Name, Manager) VALUES ('B1', '一部', '王经理');"
    "INSERT INTO sale_Sales (SalesID, Name, DepartID) VALUES ('S1', '张三', 'B1'), ('S2', '李四', 'B1');"
    "INSERT INTO sale_Customer (CustomerID, SalesID, Title) VALUES ('C1', 'S1', '甲公司'), ('C2', 'S2', '乙公司');"
    "INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, RecordDate) VALUES"
    " ('K1', 'S1', 'C1', '2024-06-03'), ('K2', 'S2', 'C2', '2024-06-04');"
    "INSERT INTO sale_ContractList (ContractID, Name, Num, HaveSend, Price) VALUES"
    " ('K1', '水泵', 10, 4, 100), ('K2', '阀门', 5, 2, 20);"
    "INSERT INTO sale_Consignment (ConsigID, SalesID, CustomerID, RecordDate, Days) VALUES"
    " ('D1', 'S1', 'C1', '2024-06-05', 3), ('D2', 'S2', 'C2', '2024-06-06', 3);"
    "INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, SalesID, CustomerID, ContractID, Name, Num, Price,"
    " RecordDate) VALUES ('D1', 1, 'S1', 'C1', 'K1', '水泵', 4, 100, '2024-06-05'),"
    " ('D2', 2, 'S2', 'C2', 'K2', '阀门', 2, 20, '2024-06-06');"
    "INSERT INTO sale_Invoice (InvoiceID, SalesID, CustomerID, RecordDate) VALUES"
    " ('I1', 'S1', 'C1', '2024-06-07'), ('I2', 'S2', 'C2', '2024-06-08');"
    "INSERT INTO sale_InvoiceList (InvoiceID, RecordDate, SalesID, CustomerID, ContractID, ConsigID, UniqueConsigID,"
    " Name, Num, Price) VALUES ('I1', '2024-06-07', 'S1', 'C1', 'K1', 'D1', 1, '水泵', 4, 100),"
    " ('I2', '2024-06-08', 'S2', 'C2', 'K2', 'D2', 2, '阀门', 2, 20);"
    "INSERT INTO sale_Payment (UniqueCollection, SalesID, CustomerID, RecordDate, Amount) VALUES"
    " (1, 'S1', 'C1', '2024-06-08', 100), (2, 'S2', 'C2', '2024-06-09', 10);"
    "INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, SendNum, SendAmount, Payment, Arrearage,"
    " OverDue) VALUES ('S1', 'C1', 'D1', '2024-06-05', 4, 400, 100, 300, 0),"
    " ('S2', 'C2', 'D2', '2024-06-06', 2, 40, 10, 30, 0);"
    "INSERT INTO sale_ReckonReceivable (SalesID, CustomerID, ConsigID, SendDate, ContractID, ContractNum, ContractAmount,"
    " ReceDate, ReceAmount, Arrearage) VALUES"
    " ('S1', 'C1', 'D1', '2024-06-05', 'K1', 4, 400, '2024-07-05', 200, 200),"
    " ('S1', 'C1', 'D1', '2024-06-05', 'K1', 4, 400, '2024-08-05', 100, 100),"
    " ('S2', 'C2', 'D2', '2024-06-06', 'K2', 2, 40, '2024-07-06', 30, 30);"
    "INSERT INTO sale_TrafficList (ConsigID, SalesID, CustomerID, RecordDate, TrafficType, TrafficKind, Fee) VALUES"
    " ('D1', 'S1', 'C1', '2024-06-05', '汽运', '供方负担', 12.5), ('D2', 'S2', 'C2', '2024-06-06', '汽运', '供方负担', 7);"
    "INSERT INTO sale_FeeType (FeeID, Name) VALUES ('F1', '招待费');"
    "INSERT INTO sale_FeeManager (SalesID, CustomerID, FeeID, RecordDate, FeeFund, ScaleCompany, ScaleSales) VALUES"
    " ('S1', 'C1', 'F1', '2024-06-07', 50, 50, 50), ('S2', 'C2', 'F1', '2024-06-08', 5, 50, 50);"
    "INSERT INTO sale_ReckonBackup (Cy, Cm, SalesID, CustomerID, SendAmount, Arrearage) VALUES"
    " (2024, 5, 'S1', 'C1', 400, 300), (2024, 5, 'S2', 'C2', 40, 30);";

// Every row of a dataset, the fields joined by '|'.
QStringList rows(Dataset* ds, std::initializer_list<const char*> fields)
{
    QStringList out;
    ds->fetchAll();
    // An empty dataset gives an empty list. Each value goes through toString, so numbers come out
    // as the dataset holds them, such as 12.5 or 300, not in the formatted style of the line
    // edits.
    for (int r = 0; r < ds->rowCount(); ++r) {
        QStringList row;
        for (const char* f : fields)
            row << ds->valueAt(r, QString::fromLatin1(f)).toString();
        out << row.join('|');
    }
    return out;
}

// data looks up a Dataset by object name, gridData takes the dataset behind a named DbGrid, and
// box reads a line edit's text, such as a window's formatted total.
Dataset* data(QObject* w, const char* name) { return find<Dataset>(w, QString::fromLatin1(name)); }
Dataset* gridData(QObject* w, const char* grid) { return find<cs::ui::DbGrid>(w, QString::fromLatin1(grid))->dataset(); }
QString box(QObject* w, const char* name) { return find<QLineEdit>(w, QString::fromLatin1(name))->text(); }

// Opens a window as its opener does, reads it and closes it.
template <typename W>
QStringList opened(const std::function<QStringList(W*)>& read, const std::function<void(W*)>& prepare = {})
{
    // The QPointer gives prepare and read the window, and w.data() gives the raw pointer to
    // delete.
    QPointer<W> w = new W;
    // prepare runs before PrepareForm, so parameters such as those set by SetParams are in place
    // when the window loads.
    if (prepare)
        prepare(w);
    w->PrepareForm();
    const QStringList out = read(w);
    // The window is deleted once read returns, so read must copy everything it needs into the
    // returned strings.
    delete w.data();
    return out;
}

struct WindowRead {
    const char* window;
    std::function<QStringList()> read;  // what it lists and totals
    // An empty expected list skips the second check in the test, so that window is held only to
    // its read from the pass without a second row.
    QStringList expected;               // with no second row; empty: only compared across the files
};

std::vector<WindowRead> windows()
{
    using namespace cs::reports;
    using namespace cs::sales;
    return {
        {"销售业绩", [] {
             return opened<TQGrade>([](TQGrade* w) {
                 // Worked from the fixture for 张三: order 10 × 100 = 1000, sent 4 × 100 = 400, paid
                 // 100, owed 400 − 100 = 300, traffic 12.5, fee 50. The ArrageAmount box, 330.00,
                 // is appended last.
                 return rows(data(w, "Query_Grade"), {"Name", "OrderAmountSum", "SendAmountSum", "PaymentSum", "ArrageSum",
                                                      "TrafficSum", "FeeSum"})
                        << box(w, "ArrageAmount");
             });
         },
         {"张三|1000|400|100|300|12.5|50", "李四|100|40|10|30|7|5", "330.00"}},
        {"部门销售业绩", [] {
             return opened<TQDepartGrade>([](TQDepartGrade* w) {
                 // One department holds both salesmen, so 1000 + 100 = 1100, 400 + 40 = 440 and
                 // 300 + 30 = 330.
                 return rows(data(w, "Query_Grade"), {"DepartName", "OrderAmountSum", "SendAmountSum", "ArrageSum"})
                        << box(w, "ArrageAmount");
             });
         },
         {"一部|1100|440|330", "330.00"}},
        {"年度销售业绩报表", [] {
             TRep_GradeTotal form;
             form.BuildReport(2024);
             // The report is prepared and every text on its pages is gathered, so labels and
             // figures can be picked out of the flat list.
             const QStringList t = cs::test::allTexts(form.QuickRep().prepare());
             // Nine figures are taken after each name and after the total label. The fourth entry
             // is 张三二 only when a page text is exactly that name, and it must stay empty.
             return QStringList{cs::test::after(t, "张三", 9).join(' '), cs::test::after(t, "李四", 9).join(' '),
                                cs::test::after(t, "报表总计：", 9).join(' '), t.contains("张三二") ? "张三二" : ""};
         },
         {"10.00 1,000.00 4.00 400.00 100.00 300.00 .00 12.50 50.00",
          "5.00 100.00 2.00 40.00 10.00 30.00 .00 7.00 5.00",
          "15.00 1,100.00 6.00 440.00 110.00 330.00 .00 19.50 55.00", ""}},
        {"发货单管理", [] {
             // Expected order puts D2 before D1.
             return opened<TfConsigment_Manager>(
                 [](TfConsigment_Manager* w) { return rows(data(w, "Object_Query_Consig"), {"ConsigID", "Name", "Title"}); });
         },
         {"D2|李四|乙公司", "D1|张三|甲公司"}},
        {"发票管理", [] {
             return opened<TfInvoice_Manager>(
                 [](TfInvoice_Manager* w) { return rows(data(w, "Object_Query_Invoice"), {"InvoiceID", "Name", "Title"}); });
         },
         {"I2|李四|乙公司", "I1|张三|甲公司"}},
        {"年底结帐", [] {
             return opened<TYearEnd>([](TYearEnd* w) {
                 // Year 2024 and month 5 pick the May snapshot in sale_ReckonBackup, whose arrears
                 // are 300 and 30; RefreshClick must follow the two edits to read them.
                 find<QLineEdit>(w, "cy")->setText("2024");
                 find<QLineEdit>(w, "cm")->setText("5");
                 w->RefreshClick();
                 return rows(data(w, "Query1"), {"Name", "CustomerID", "Arrearage"});
             });
         },
         {"张三|C1|300", "李四|C2|30"}},
        {"销售费用", [] {
             return opened<TfFeeManager_Main>([](TfFeeManager_Main* w) {
                 // The per-salesman totals come first, then the single expense lines, joined with
                 // + into one list.
                 return rows(data(w, "Object_Query_Sales"), {"Name", "FeeFundSum"})
                        + rows(data(w, "Object_Query_List"), {"SalesName", "FeeFund"});
             });
         },
         {"张三|50", "李四|5", "张三|50", "李四|5"}},
        {"客户管理", [] {
             return opened<cs::masterdata::TfCustomer_Manager>([](cs::masterdata::TfCustomer_Manager* w) {
                 return rows(data(w, "Object_Query_Sales"), {"Name", "Amount"});
             });
         },
         {"张三|300", "李四|30"}},
        {"运输费用", [] {
             return opened<TfTrafficList_Main>([](TfTrafficList_Main* w) {
                 return rows(data(w, "Object_Query_Customer"), {"Name", "Title", "FeeSum"})
                        + rows(data(w, "Object_Query_All"), {"ConsigID", "Name", "Fee"});
             });
         },
         {"张三|甲公司|12.5", "李四|乙公司|7", "D1|张三|12.5", "D2|李四|7"}},
        {"资金到帐", [] {
             return opened<TfCollection_Main>(
                 [](TfCollection_Main* w) { return rows(data(w, "Object_Query_Customer"), {"Name", "CustomerID", "Amount"}); });
         },
         {"张三|C1|300", "李四|C2|30"}},
        {"订单发货", [] {
             // SetParams(1, QString()) is passed as prepare, so it runs before PrepareForm. Unless
             // is what remains to ship: K1 10 − 4 = 6 and K2 5 − 2 = 3.
             return opened<TfConsignment_Main>(
                 [](TfConsignment_Main* w) { return rows(data(w, "Object_Query_Customer"), {"Name", "ContractID", "Unless"}); },
                 [](TfConsignment_Main* w) { w->SetParams(1, QString()); });
         },
         {"张三|K1|6", "李四|K2|3"}},
        {"发票开具", [] {
             return opened<TfInvoice_Main>(
                 [](TfInvoice_Main* w) { return rows(data(w, "Object_Query_Customer"), {"Name", "CustomerID"}); });
         },
         {"张三|C1", "李四|C2"}},
        {"合同管理", [] {
             return opened<TfContract_Main>(
                 [](TfContract_Main* w) { return rows(data(w, "Object_Table_Sales"), {"SalesID", "Name"}); });
         },
         {"S1|张三", "S2|李四"}},
        {"应收帐款", [] {
             return opened<TQArrageList>([](TQArrageList* w) {
                 // The four grids go from instalments up to salesmen. D1 owes 200 and 100 in two
                 // instalments, D2 owes 30, and each later level sums them again to 300 and 30.
                 // TotalArrage closes the list at 330.00.
                 return rows(gridData(w, "DBGrid_List"), {"SalesName", "ConsigID", "ReceAmount"})
                        + rows(gridData(w, "DBGrid_Consig"), {"Name", "ConsigID", "Arrage"})
                        + rows(gridData(w, "DBGrid_Customer"), {"Name", "Title", "Arrage"})
                        + rows(gridData(w, "DBGrid_Sales"), {"Name", "Arrage"}) << box(w, "TotalArrage");
             });
         },
         {"张三|D1|200", "张三|D1|100", "李四|D2|30", "张三|D1|300", "李四|D2|30", "张三|甲公司|300", "李四|乙公司|30",
          "张三|300", "李四|30", "330.00"}},
        {"合同余量", [] {
             return opened<TQContractLess>([](TQContractLess* w) {
                 return rows(gridData(w, "DBGridList"), {"saleName", "ContractID", "Unless"})
                        + rows(gridData(w, "DBGridContract"), {"Name", "ContractID", "Unless"});
             });
         },
         {"张三|K1|6", "李四|K2|3", "张三|K1|6", "李四|K2|3"}},
        {"每日信息", [] {
             return opened<TQDailyInfo>([](TQDailyInfo* w) {
                 // The begin date of June 1 takes in every fixture document. Query_RefreshClick
                 // must come after it for the grids and totals to use it.
                 find<QLineEdit>(w, "Bdate")->setText("2024-06-01");
                 w->Query_RefreshClick();
                 // The expected totals are contracts 1000 + 100, shipments 400 + 40 and receipts
                 // 100 + 10, formatted with grouping and two decimals.
                 return rows(gridData(w, "DBGridOrder"), {"SalesName", "ContractID"})
                        + rows(gridData(w, "DBGridSend"), {"SalesName", "ConsigID"})
                        + rows(gridData(w, "DBGridPayment"), {"Name", "Amount"})
                        + rows(gridData(w, "DBGridFee"), {"SalesName", "Amount"})
                        << box(w, "ContractAmount") << box(w, "SendAmount") << box(w, "PaymentAmount");
             });
         },
         {"张三|K1", "李四|K2", "张三|D1", "李四|D2", "张三|100", "李四|10", "张三|50", "李四|5", "1,100.00", "440.00",
          "110.00"}},
        // The report board's reports by salesman, each of June: every text of their pages.
        {"报表中心", [] {
             QStringList out;
             // Each report of the simple family is built once. Dated reports get the whole of
             // June, and the others are built with no range.
             for (const SimpleReportDef& def : TRepSimple::family()) {
                 TRepSimple form(def);
                 if (def.dated)
                     form.BuildReport("2024-06-01", "2024-06-30");
                 else
                     form.BuildReport();
                 // Each line starts with the definition's className, so a difference points to the
                 // report that printed it.
                 out << QString::fromLatin1(def.className) + ": " + cs::test::allTexts(form.QuickRep().prepare()).join(' ');
             }
             return out;
         },
         {}},
        // The data export's views name a code's salesman as the windows do.
        {"数据导出", [] {
             // Each query's rows come back as one string, fields joined by '/' and rows by
             // newlines, as the expected strings show.
             return QStringList{cs::test::rowsOf("SELECT 发货单号, 销售员 FROM View_ExcelConsigMain ORDER BY 发货单号"),
                                cs::test::rowsOf("SELECT 销售员, 客户编号, 欠款金额 FROM View_ExcelRecv ORDER BY 发货单号")};
         },
         {"D1/张三\nD2/李四", "张三/C1/300\n李四/C2/30"}},
    };
}

} // namespace

// A salesman code stands for the first salesman row that holds it. A file edited outside the
// program may hold a second row of a code, of the same name or of another: every window that
// joins salesmen by code lists and counts each document, customer and salesman as it does
// without that row, so the company's totals agree from window to window.
TEST(SalesmanCodes, ASecondRowOfACodeChangesNoWindow)
{
    // nullptr must come first: that pass fills withoutSecondRow, and in a later pass a missing
    // entry would be an empty string to compare against.
    const char* const seconds[] = {nullptr, "张三", "张三二"};
    std::map<std::string, std::string> withoutSecondRow;
    for (const char* second : seconds) {
        SCOPED_TRACE(second ? second : "no second row");
        // The TestDb and the message script live only for one pass, so a second row inserted in
        // one pass is not part of the next pass's setup.
        TestDb db;
        cs::test::MessageScript messages;
        // Today is fixed at 2024-06-10, after every fixture date, and is cleared again at the end
        // of the pass.
        cs::Clock::setToday(QDate(2024, 6, 10));
        db.exec(QString::fromUtf8(kFixture));
        // The second row reuses code S1 in department B1 with the pass's name, either 张三 again or
        // 张三二.
        if (second)
            db.exec(QStringLiteral("INSERT INTO sale_Sales (SalesID, Name, DepartID) VALUES ('S1', '%1', 'B1')")
                        .arg(QString::fromUtf8(second)));
        for (const WindowRead& w : windows()) {
            SCOPED_TRACE(w.window);
            // Each read is turned into one string joined by "; ", so one comparison covers the
            // whole window and a failure shows every row.
            const std::string read = w.read().join("; ").toStdString();
            // Only the pass with no second row records the baseline.
            if (!second)
                withoutSecondRow[w.window] = read;
            // In the first pass this compares the read with itself. In later passes any change
            // caused by the second row fails here.
            EXPECT_EQ(read, withoutSecondRow[w.window]);
            if (!w.expected.isEmpty())
                EXPECT_EQ(read, w.expected.join("; ").toStdString());
        }
        // The message texts are printed on failure so the unexpected prompt can be seen.
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
        cs::Clock::setToday({});
    }
}
