#include "support/TestSupport.h"
#include "masterdata/Openers.h"
#include "masterdata/TfCustomer_View.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"

#include <QAbstractButton>
#include <QChartView>
#include <QLegend>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QRadioButton>
#include <QTest>

using namespace cs::masterdata;
using cs::db::Dataset;
using cs::test::MessageScript;
using cs::test::ModalScript;
using cs::test::TestDb;

namespace {

// K1 has two contracts (C2 without lines), a ledger with its opening balance, an invoice with an
// attachment line, instalments, receipts and fees of two items. K2 owes exactly nothing; K3 has
// no rows anywhere and a salesman that does not exist.
const char* kFixture =
    "INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '张三');"
    "INSERT INTO sale_FeeType (FeeID, Name) VALUES ('F1', '差旅费'), ('F2', '招待费');"
    "INSERT INTO sale_Customer (CustomerID, SalesID, Title, Tel, Arrearage, Overdue) VALUES"
    " ('K1', 'S1', '甲公司', '020-1', 1000, 500), ('K2', 'S1', '乙公司', NULL, 0, 0),"
    " ('K3', 'S9', '丙公司', NULL, 0, 0);"
    "INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, Title, RecordDate) VALUES"
    " ('C1', 'S1', 'K1', '购销合同', '2024-01-10'), ('C2', 'S1', 'K1', '空合同', '2024-01-20');"
    "INSERT INTO sale_ContractList (ContractID, UniqueOrderID, Name, Num, Price, HaveSend) VALUES"
    " ('C1', 1, '阀门', 10, 100, 10), ('C1', 2, '管件', 5, 20, 2), ('C1', 3, '垫片', 2, 0, 3),"
    " ('C1', 4, '螺栓', 0.3, 10, 0.1 + 0.2);"
    "INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, SendNum, SendAmount, Payment, Arrearage) VALUES"
    " ('S1', 'K1', 'InitK1', '2024-01-01', 0, 300, 0, 300), ('S1', 'K1', 'X1', '2024-02-01', 10, 1000, 200, 800),"
    " ('S1', 'K2', 'X2', '2024-02-02', 5, 500, 500, 0);"
    "INSERT INTO sale_ReckonReceivable (CustomerID, ConsigID, Arrearage) VALUES ('K1', 'X1', 100), ('K1', 'X1', 0);"
    "INSERT INTO sale_Invoice (InvoiceID, SalesID, CustomerID, RecordDate) VALUES ('INV1', 'S1', 'K1', '2024-03-01');"
    "INSERT INTO sale_InvoiceList (InvoiceID, CustomerID, OneID, Num, Price) VALUES"
    " ('INV1', 'K1', '101', 3, 100), ('INV1', '0', '0', 1, 50);"
    "INSERT INTO sale_Payment (UniqueCollection, SalesID, CustomerID, RecordDate, Amount) VALUES (1, 'S1', 'K1', '2024-03-05', 200);"
    "INSERT INTO sale_FeeManager (SalesID, CustomerID, FeeID, RecordDate, FeeFund) VALUES"
    " ('S1', 'K1', 'F1', '2024-01-05', 100), ('S1', 'K1', 'F1', '2024-01-06', 50), ('S1', 'K1', 'F2', '2024-01-07', 50);";

QString box(QWidget* w, const char* name) { return cs::test::find<QLineEdit>(w, name)->text(); }

} // namespace

TEST(CustomerView, TotalsIndicatorAndPages)
{
    TestDb db;
    db.exec(kFixture);
    MessageScript msgs;
    TfCustomer_View w;
    w.SetCustomerID("K1");
    w.PrepareForm();

    EXPECT_EQ(cs::test::find<QLineEdit>(&w, "DBEdit_Name")->text(), "张三");
    EXPECT_EQ(cs::test::find<QLineEdit>(&w, "DBEdit_Arrearage")->text(), "1,000.00");
    const std::pair<const char*, const char*> totals[] = {
        {"ContractNum", "17.30"}, {"ContractAmount", "1,103.00"}, {"UnLessNum", "2.00"},
        {"InvoiceNum", "3.00"}, {"InvoiceAmount", "300.00"},    // the attachment line counts in neither
        {"SendNum", "10.00"}, {"SendAmount", "1,300.00"}, {"PaymentAmount", "200.00"},
        {"ArrageAmount", "1,100.00"}, {"FeeAmount", "200.00"}};
    for (const auto& [name, text] : totals)
        EXPECT_EQ(box(&w, name), text) << name;
    // 1,100.00 owed against a limit of 1,000.00.
    auto* over = cs::test::find<QRadioButton>(&w, "RadioButton_Over");
    auto* notOver = cs::test::find<QRadioButton>(&w, "RadioButton_NotOver");
    EXPECT_TRUE(over->isChecked());
    EXPECT_FALSE(over->isHidden());
    EXPECT_TRUE(notOver->isHidden());

    auto rows = [&](const char* query) { Dataset* ds = w.query(query); ds->fetchAll(); return ds->fetchedCount(); };
    // A contract without lines is listed with empty sums.
    EXPECT_EQ(rows("Object_Query_Contract"), 2);
    w.query("Object_Query_Contract")->last();
    EXPECT_EQ(w.query("Object_Query_Contract")->value("ContractID").toString(), "C2");
    EXPECT_TRUE(w.query("Object_Query_Contract")->value("NumSum").isNull());
    // The opening balance is a receivable row like the others.
    EXPECT_EQ(rows("Object_Query_Send"), 2);
    // Fully shipped lines are absent, also one whose remainder is only rounding; a line shipped
    // beyond its quantity is listed.
    EXPECT_EQ(rows("Object_Query_UnLess"), 2);
    EXPECT_EQ(rows("Object_Query_Payment"), 1);
    // The invoice page sums every line of the invoice, the attachment line included.
    w.query("Object_Query_Invoice")->first();
    EXPECT_EQ(w.query("Object_Query_Invoice")->text("Amount"), "350.00");
    EXPECT_EQ(rows("Object_Query_Money"), 1);
    EXPECT_EQ(rows("Object_Query_Fee"), 3);

    // The fee pie: one slice per item, named with its share. The fee totals' list is its legend:
    // each item beside a swatch of its slice's colour, with its share.
    QPieSeries* pie = w.feePie();
    ASSERT_EQ(pie->count(), 2);
    EXPECT_EQ(pie->slices()[0]->label(), "差旅费 75.00%");
    EXPECT_DOUBLE_EQ(pie->slices()[0]->value(), 150);
    EXPECT_FALSE(cs::test::find<QChartView>(&w, "DBChart1")->chart()->legend()->isVisible());
    auto* list = cs::test::find<cs::ui::DbGrid>(&w, "DBGrid8");
    const QAbstractItemModel* m = list->model();
    ASSERT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "占比");
    EXPECT_EQ(m->index(1, 0).data().toString() + ' ' + m->index(1, 2).data().toString(), "招待费 25.00%");
    EXPECT_EQ(m->index(1, 0).data(Qt::DecorationRole).value<QColor>(), pie->slices()[1]->color());
    EXPECT_NE(pie->slices()[0]->color(), pie->slices()[1]->color());
    EXPECT_TRUE(msgs.texts().isEmpty());
}

TEST(CustomerView, ZeroAndEmptySums)
{
    TestDb db;
    db.exec(kFixture);
    MessageScript msgs;
    const struct {
        const char* customer;
        const char* contract;  // no contracts: empty sums
        const char* arrears;   // rows summing to zero: ".00"; no rows: "0.00"
        const char* fees;
    } cases[] = {{"K2", "0.00", ".00", "0.00"}, {"K3", "0.00", "0.00", "0.00"}};
    for (const auto& c : cases) {
        TfCustomer_View w;
        w.SetCustomerID(c.customer);
        w.PrepareForm();
        EXPECT_EQ(box(&w, "ContractAmount"), c.contract) << c.customer;
        EXPECT_EQ(box(&w, "ArrageAmount"), c.arrears) << c.customer;
        EXPECT_EQ(box(&w, "PaymentAmount"), c.customer == std::string("K2") ? "500.00" : "0.00") << c.customer;
        EXPECT_EQ(box(&w, "FeeAmount"), c.fees) << c.customer;
        // Equal to the limit, or nothing owed: not over.
        EXPECT_TRUE(cs::test::find<QRadioButton>(&w, "RadioButton_NotOver")->isChecked()) << c.customer;
        EXPECT_TRUE(cs::test::find<QRadioButton>(&w, "RadioButton_Over")->isHidden()) << c.customer;
        EXPECT_EQ(w.feePie()->count(), 0);
    }
    // A salesman without a row leaves the header empty.
    TfCustomer_View w;
    w.SetCustomerID("K3");
    w.PrepareForm();
    EXPECT_TRUE(w.query("Object_Query_Customer")->isEmpty());
    EXPECT_EQ(cs::test::find<QLineEdit>(&w, "DBEdit_Title")->text(), "");
}

TEST(CustomerView, OpenerShowsItModallyAndEscClosesIt)
{
    TestDb db;
    db.exec(kFixture);
    MessageScript msgs;
    ModalScript modal;
    modal.then([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "客户综合信息");
        EXPECT_EQ(static_cast<TfCustomer_View*>(d)->query("Object_Query_Send")->recordCount(), 2);
        QTest::keyClick(cs::test::find<QWidget>(d, "DBGrid2"), Qt::Key_Escape);
    });
    OpenCustomer_View(nullptr, "K1");
    cs::test::settle();
    EXPECT_FALSE(fCustomer_View);
    EXPECT_TRUE(modal.done());
}

TEST(CustomerView, DoubleClicksOpenTheContractAnalysis)
{
    TestDb db;
    db.exec(kFixture);
    MessageScript msgs;
    ModalScript modal;
    TfCustomer_View w;
    w.SetCustomerID("K1");
    w.PrepareForm();
    QStringList contracts;
    auto record = [&](QDialog* d) {
        contracts << d->findChild<Dataset*>("Object_Query_Contract")->value("ContractID").toString();
        d->close();
    };
    // The contract page on its second row, the unshipped lines on their first.
    w.query("Object_Query_Contract")->setRecNo(1);
    modal.then(record).then(record);
    w.DBGrid1DblClick();
    w.DBGrid3DblClick();
    cs::test::settle();
    EXPECT_EQ(modal.shown(), (QStringList{"TfContract_View", "TfContract_View"}));
    EXPECT_EQ(contracts, (QStringList{"C2", "C1"}));

    // No rows, no window.
    TfCustomer_View empty;
    empty.SetCustomerID("K3");
    empty.PrepareForm();
    empty.DBGrid1DblClick();
    empty.DBGrid3DblClick();
    EXPECT_EQ(modal.shown().size(), 2);
}
