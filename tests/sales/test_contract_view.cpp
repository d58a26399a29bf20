/*
 * Exercises the contract analysis form TfContract_View against a database seeded from kSeed. Each
 * test creates a TestDb, runs the seed, then opens the form through View for one contract id. The
 * tests check the header boxes, the totals, the grid datasets, the tab captions, read-only
 * behaviour and modal opening through OpenContract_View. Shipment and invoice figures are chosen
 * so that a shipment shared by two contracts, the opening-balance ledger row and a voided invoice
 * each show up in the totals.
 */
#include "support/TestSupport.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"
#include "sales/Openers.h"
#include "sales/TfContract_View.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

using namespace cs::sales;
using cs::test::find;
using cs::test::MessageScript;
using cs::test::ModalScript;
using cs::test::TestDb;

namespace {

// HT-1 has two lines; shipment FH-1 carries 4 pumps of HT-1 and 3 pipes of HT-2, FH-2 the rest
// of HT-1's shipped goods. The opening balance of K1 is a ledger row too, and must not count.
// Invoice FP-1 bills 3 pumps of HT-1 and a pipe of HT-2; FP-2 was voided (lines set to 0).
const char* kSeed =
    "INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '张三'), ('S2', '李四');"
    "INSERT INTO sale_Customer (CustomerID, SalesID, Title) VALUES ('K1', 'S1', '东方机械厂');"
    "INSERT INTO sale_ProductPrice (PriceID, Title) VALUES ('P1', '标准价格表');"
    "INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, Title, RecordDate, Bail, PriceID, Discount,"
    " AssureAmount, AssureLimit, Content, Remark) VALUES"
    " ('HT-1', 'S2', 'K1', '水泵供货合同', '2024-03-01', 5000, 'P1', 5, 1200, '2025-03-01', '<b>条款</b>', '加急'),"
    " ('HT-2', 'S1', 'K1', '管道合同', '2024-03-02', 0, NULL, 0, 0, NULL, NULL, NULL),"
    " ('HT-3', 'S1', 'K1', '空合同', '2024-03-03', 0, NULL, 0, 0, NULL, NULL, NULL);"
    "INSERT INTO sale_ContractList (ContractID, UniqueOrderID, Name, Model, Spec, Num, Price, HaveSend) VALUES"
    " ('HT-1', 1, '泵', 'P-1', '5kW', 10, 100, 6), ('HT-1', 2, '阀', 'V-1', 'DN50', 5, 20.5, 5),"
    " ('HT-2', 3, '管', 'G-1', '2m', 3, 10, 3);"
    "INSERT INTO sale_ContractPay_1 (ContractID, PayScale, Payday) VALUES ('HT-1', 30, 0), ('HT-1', 70, 30);"
    "INSERT INTO sale_Consignment (ConsigID, SalesID, CustomerID, RecordDate) VALUES"
    " ('FH-1', 'S1', 'K1', '2024-04-01'), ('FH-2', 'S1', 'K1', '2024-05-01');"
    "INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, ContractID, UniqueOrderID, Name, Num, Price, RecordDate) VALUES"
    " ('FH-1', 1, 'HT-1', 1, '泵', 4, 100, '2024-04-01'), ('FH-1', 2, 'HT-2', 3, '管', 3, 10, '2024-04-01'),"
    " ('FH-2', 3, 'HT-1', 1, '泵', 2, 100, '2024-05-01'), ('FH-2', 4, 'HT-1', 2, '阀', 5, 20.5, '2024-05-01'),"
    " ('InitK1', 5, 'HT-1', 1, '泵', 100, 100, '2024-01-01');"
    "INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, Days, SendAmount, Payment, Arrearage) VALUES"
    " ('S1', 'K1', 'InitK1', '2024-01-01', 0, 999, 0, 999),"
    " ('S1', 'K1', 'FH-1', '2024-04-01', 3, 430, 200, 230),"
    " ('S1', 'K1', 'FH-2', '2024-05-01', 2, 302.5, 0, 302.5);"
    "INSERT INTO sale_ReckonReceivable (ConsigID, ContractID, SendDate, ReceDate, ReceAmount, Arrearage) VALUES"
    " ('FH-1', 'HT-1', '2024-04-01', '2024-04-04', 120, 0), ('FH-1', 'HT-1', '2024-04-01', '2024-05-04', 280, 230),"
    " ('FH-1', 'HT-2', '2024-04-01', '2024-04-04', 30, 0);"
    "INSERT INTO sale_Invoice (InvoiceID, CustomerID, RecordDate) VALUES ('FP-1', 'K1', '2024-06-01'), ('FP-2', 'K1', '2024-06-02');"
    "INSERT INTO sale_InvoiceList (InvoiceID, ContractID, ConsigID, Name, Num, Price) VALUES"
    " ('FP-1', 'HT-1', 'FH-1', '泵', 3, 10), ('FP-1', 'HT-2', 'FH-1', '管', 1, 10),"
    " ('FP-2', 'HT-1', 'FH-2', '阀', 0, 0);";

// Reads a line edit's text by object name; find is expected to locate the named child of the form.
QString text(QWidget* w, const char* name) { return find<QLineEdit>(w, name)->text(); }

// Owns a prepared form for one contract and deletes it on scope exit; the QPointer goes null if
// the form is deleted elsewhere first, and deleting null is a no-op.
struct View {
    explicit View(const QString& contractId)
    {
        w = new TfContract_View;
        // The id is set before PrepareForm, because PrepareForm fills the header, grids and totals
        // from it.
        w->SetContractID(contractId);
        w->PrepareForm();
    }
    ~View() { delete w.data(); }
    QPointer<TfContract_View> w;
};

} // namespace

TEST(ContractView, HeaderPagesAndTotalsOfAContractWithAShipmentSharedWithAnother)
{
    // The database is declared before the View, so it exists while the form loads and is destroyed
    // only after the form.
    TestDb db;
    db.exec(kSeed);
    View v("HT-1");
    TfContract_View* w = v.w;
    EXPECT_EQ(w->windowTitle(), "合同综合信息分析");
    // The title line names the contract's own salesman; the header shows the contract's title.
    EXPECT_EQ(find<QLabel>(w, "DisTitle")->text(), "销售员：李四 客户名称：东方机械厂");
    EXPECT_EQ(text(w, "ContractID"), "HT-1");
    EXPECT_EQ(text(w, "RecordDate"), "2024-03-01");
    EXPECT_EQ(text(w, "Title"), "水泵供货合同");
    EXPECT_EQ(text(w, "PriceTitle"), "标准价格表");
    EXPECT_EQ(text(w, "Bail"), "5,000.00");
    EXPECT_EQ(text(w, "AssureLimit"), "2025-03-01");
    EXPECT_EQ(find<QTextEdit>(w, "Content")->toPlainText(), "条款");
    // The statement's salesman is the customer's.
    EXPECT_EQ(w->contract()->value("Name").toString(), "张三");

    // Worked sums for HT-1: order 10+5 = 15 units and 10×100 + 5×20.5 = 1,102.50. Still to ship is
    // (10−6)+(5−5) = 4. Shipped is 4+2+5 = 11 units, worth 702.50, with InitK1 left out. Paid is
    // FH-1's 200 plus FH-2's 0. Arrears are 230+302.5 = 532.50. Invoiced is 3+0 = 3 units at 10,
    // so 30.
    const struct {
        const char* box;
        const char* value;
    } totals[] = {
        {"ContractNumSum", "15.00"}, {"ContractAmountSum", "1,102.50"}, {"ContractUnlessSum", "4.00"},
        {"SendNum", "11.00"},        {"SendAmount", "702.50"},          {"PaymentAmount", "200.00"},
        {"ArrageAmount", "532.50"},  {"InvoiceNum", "3.00"},            {"InvoiceAmount", "30.00"},
    };
    // Streaming the box name makes a failing comparison report which box was wrong.
    for (const auto& t : totals)
        EXPECT_EQ(text(w, t.box), QString::fromUtf8(t.value)) << t.box;

    // Shipments: one row each, with the whole payment and arrears of FH-1; no opening balance.
    cs::db::Dataset* send = w->sendList();
    // All rows are fetched first, so the rowCount check below sees every shipment rather than only
    // the rows loaded so far.
    send->fetchAll();
    ASSERT_EQ(send->rowCount(), 2);
    EXPECT_EQ(send->valueAt(0, "ConsigID").toString(), "FH-1");
    // ContractSum and ContractAmount cover only HT-1's lines in FH-1, 4 × 100 = 400. Payment and
    // Arrearage are FH-1's whole ledger figures.
    EXPECT_DOUBLE_EQ(send->valueAt(0, "ContractSum").toDouble(), 4);
    EXPECT_DOUBLE_EQ(send->valueAt(0, "ContractAmount").toDouble(), 400);
    EXPECT_DOUBLE_EQ(send->valueAt(0, "Payment").toDouble(), 200);
    EXPECT_DOUBLE_EQ(send->valueAt(0, "Arrearage").toDouble(), 230);
    // FH-2 is 2×100 + 5×20.5 = 302.5.
    EXPECT_DOUBLE_EQ(send->valueAt(1, "ContractAmount").toDouble(), 302.5);

    cs::db::Dataset* lines = w->orderList();
    EXPECT_EQ(lines->recordCount(), 2);
    // Row 1 is the valve line, 5 × 20.5 = 102.50.
    EXPECT_EQ(lines->data(lines->index(1, lines->columnOfField("Amount")), Qt::DisplayRole).toString(), "102.50");
    EXPECT_EQ(lines->data(lines->index(0, lines->columnOfField("Unless")), Qt::DisplayRole).toString(), "4.00");
    // A zero shows as ".00" with no leading digit, the same format the empty contract's totals
    // use.
    EXPECT_EQ(lines->data(lines->index(1, lines->columnOfField("Unless")), Qt::DisplayRole).toString(), ".00");
    EXPECT_EQ(w->payment()->recordCount(), 2);
    EXPECT_EQ(w->pay()->recordCount(), 2);
    // The voided invoice shows nothing billed.
    cs::db::Dataset* invoices = w->invoice();
    ASSERT_EQ(invoices->recordCount(), 2);
    // FP-1's HT-1 line is 3 × 10; its HT-2 line does not belong to this contract.
    EXPECT_DOUBLE_EQ(invoices->valueAt(0, "Amount").toDouble(), 30);
    EXPECT_DOUBLE_EQ(invoices->valueAt(1, "Num").toDouble(), 0);

    auto* pages = find<QTabWidget>(w, "ListPage");
    QStringList captions;
    for (int i = 0; i < pages->count(); ++i)
        captions << pages->tabText(i);
    EXPECT_EQ(captions, (QStringList{"合同订单(&O)", "合同发货(&S)", "应收分析(&P)", "合同开票(&I)", "合同内容(&P)",
                                     "辅助管理(&M)"}));
    // Header section 1 is the model column, which places it right after the first column.
    EXPECT_EQ(lines->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "型号");

    // The other contract of the shared shipment lists it with the same whole payment and arrears.
    View other("HT-2");
    // HT-2 ships only its 3 pipes, 3 × 10 = 30. It still reports all 200 paid and 230 owed on
    // FH-1, plus its one invoiced pipe at 10.
    EXPECT_EQ(text(other.w, "SendNum"), "3.00");
    EXPECT_EQ(text(other.w, "SendAmount"), "30.00");
    EXPECT_EQ(text(other.w, "PaymentAmount"), "200.00");
    EXPECT_EQ(text(other.w, "ArrageAmount"), "230.00");
    EXPECT_EQ(text(other.w, "InvoiceAmount"), "10.00");
}

// HT-3 has no order lines, shipments, payments or invoices, so every total formats zero as ".00"
// and every dataset is empty. Its NULL PriceID leaves the price title blank.
TEST(ContractView, AContractWithoutLinesShowsEmptyGridsAndZeroTotals)
{
    TestDb db;
    db.exec(kSeed);
    View v("HT-3");
    for (const char* box : {"ContractNumSum", "ContractAmountSum", "ContractUnlessSum", "SendNum", "SendAmount",
                            "PaymentAmount", "ArrageAmount", "InvoiceNum", "InvoiceAmount"})
        EXPECT_EQ(text(v.w, box), ".00") << box;
    for (cs::db::Dataset* ds : {v.w->orderList(), v.w->sendList(), v.w->payment(), v.w->invoice(), v.w->pay()})
        EXPECT_TRUE(ds->isEmpty()) << ds->objectName().toStdString();
    EXPECT_EQ(text(v.w, "PriceTitle"), "");
}

TEST(ContractView, ReadOnlyAndOpenedModallyByItsOpener)
{
    TestDb db;
    db.exec(kSeed);
    View v("HT-1");
    for (cs::db::Dataset* ds : {v.w->contract(), v.w->orderList(), v.w->sendList(), v.w->payment(),
                                v.w->invoice(), v.w->pay()})
        EXPECT_TRUE(ds->isReadOnly()) << ds->objectName().toStdString();
    // The form is shown so that focus and key clicks reach the line edit. The typed "x" must leave
    // the text unchanged and the contract dataset out of edit state.
    v.w->show();
    auto* title = find<QLineEdit>(v.w, "Title");
    title->setFocus();
    QTest::keyClicks(title, "x");
    EXPECT_EQ(title->text(), "水泵供货合同");
    EXPECT_FALSE(v.w->contract()->isEditing());

    // The script runs when the modal dialog appears: it checks one total, then closes the dialog
    // with Escape, which lets OpenContract_View return.
    ModalScript modal;
    modal.then([](QDialog* d) {
        EXPECT_EQ(find<QLineEdit>(d, "ContractNumSum")->text(), "15.00");
        QTest::keyClick(d, Qt::Key_Escape);
    });
    OpenContract_View(nullptr, "HT-1");
    // The dialog is recorded by class name, which proves the opener showed it modally.
    EXPECT_EQ(modal.shown(), QStringList{"TfContract_View"});
    // Pending events are processed first, so the closed form's deferred deletion runs and the
    // global fContract_View pointer becomes null.
    cs::test::settle();
    EXPECT_TRUE(fContract_View.isNull());
}
