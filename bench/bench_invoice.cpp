// The invoicing windows over a large database: 100,000 shipments of three lines each (by default)
// over ten years, the first half of them invoiced (one invoice per shipment), and one shipment of
// 50 open lines. Times opening the invoicing centre and the invoice manager (first rows on
// screen), and saving an invoice of the 50 lines. Usage: bench_invoice [shipments]
#include "data/BenchDb.h"
#include "platform/db/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"
#include "sales/TfInvoice_Main.h"
#include "sales/TfInvoice_Manager.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Fills the fresh database inside one transaction, so the generated rows land in a single commit.
// Shipments take a customer as K(i % 5000), and the salesperson follows from that customer, so
// they agree with the customer rows.
void fill(int shipments)
{
    cs::db::Transaction t;
    cs::db::execute("INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '张三'), ('S2', '李四'), ('S3', '王五')");
    // Inserts 5000 customers, K0 to K4999. Each gets salesperson S(1 + i % 3); for example, K7
    // gets S2.
    cs::db::execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 4999) "
                    "INSERT INTO sale_Customer (CustomerID, Title, SalesID, BankName, BankAcc) "
                    "SELECT 'K' || i, '客户' || i || '有限公司', 'S' || (1 + i % 3), '工行', '6222' || i FROM n");
    cs::db::execute("INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, RecordDate) "
                    "SELECT 'HT' || substr(CustomerID, 2), SalesID, CustomerID, '2016-12-01' FROM sale_Customer");
    // Spreads the shipment dates evenly over 3650 days from 2017-01-01. For example, with 100000
    // shipments, i = 50000 gives 50000 * 3650 / 100000 = 1825 days.
    cs::db::execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < :count - 1) "
        "INSERT INTO sale_Consignment (ConsigID, SalesID, CustomerID, RecordDate, Days, Target) "
        "SELECT 'D' || i, 'S' || (1 + (i % 5000) % 3), 'K' || (i % 5000), date('2017-01-01', '+' || (i * 3650 / :count) || ' days'), "
        "3, '广州' FROM n", {{"count", shipments}});
    // Creates three lines per shipment, with UniqueConsigID = UniqueID * 3 + k for k from 0 to 2.
    // Only shipments whose UniqueID is at most half get a nonzero InvoiceNum.
    cs::db::execute(
        "INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, SalesID, CustomerID, ContractID, OneID, TwoID, ThreeID, "
        "Name, Model, Spec, Unit, Num, Price, RecordDate, Days, InvoiceNum) "
        "SELECT c.ConsigID, c.UniqueID * 3 + k.k, c.SalesID, c.CustomerID, 'HT' || substr(c.CustomerID, 2), '01', '0101', "
        "'010101', '水泵', 'P-100', '220V', '台', 1 + (c.UniqueID + k.k) % 17, 100.5 + (c.UniqueID + k.k) % 50, c.RecordDate, 3, "
        "CASE WHEN c.UniqueID <= :half THEN 1 + (c.UniqueID + k.k) % 17 ELSE 0 END "
        "FROM sale_Consignment AS c CROSS JOIN (SELECT 0 AS k UNION ALL SELECT 1 UNION ALL SELECT 2) AS k "
        "ORDER BY c.UniqueID, k.k", {{"half", shipments / 2}});
    // Creates one invoice header, FP plus the UniqueID, for each shipment that has invoiced lines.
    cs::db::execute("INSERT INTO sale_Invoice (InvoiceID, SalesID, CustomerID, RecordDate) "
                    "SELECT 'FP' || UniqueID, SalesID, CustomerID, RecordDate FROM sale_Consignment WHERE UniqueID <= :half",
                    {{"half", shipments / 2}});
    // Integer division recovers each line's invoice header. For example, UniqueID 7 with k = 2
    // gives 23 / 3 = 7, which is FP7.
    cs::db::execute("INSERT INTO sale_InvoiceList (InvoiceID, RecordDate, SalesID, CustomerID, ContractID, ConsigID, "
                    "UniqueConsigID, Name, Model, Spec, OneID, TwoID, ThreeID, Num, Price, Unit) "
                    "SELECT 'FP' || (UniqueConsigID / 3), RecordDate, SalesID, CustomerID, ContractID, ConsigID, UniqueConsigID, "
                    "Name, Model, Spec, OneID, TwoID, ThreeID, Num, Price, Unit FROM sale_ConsignmentList WHERE InvoiceNum <> 0");
    // The shipment to invoice: 50 open lines of customer K7.
    cs::db::execute("INSERT INTO sale_Consignment (ConsigID, SalesID, CustomerID, RecordDate) VALUES ('BIG', 'S2', 'K7', '2026-11-30')");
    // Starts the open lines at 10000001, above the generated line numbers; with the default size,
    // the highest generated number is 300002.
    cs::db::execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
                    "INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, SalesID, CustomerID, ContractID, OneID, Name, "
                    "Num, Price, RecordDate) SELECT 'BIG', 10000000 + i, 'S2', 'K7', 'HT7', '01', '阀门' || i, i, 9.99, "
                    "'2026-11-30' FROM n");
    // Nothing is visible to the windows until this commit.
    t.commit();
}

// Measures wall-clock milliseconds. Pending events are processed before reading the timer, so
// queued painting and work count toward the figure.
template <typename F>
long long timed(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    QApplication::processEvents();
    return t.elapsed();
}

// Uses a fixed size so every run lays out the same grid rows. Each grid's viewport is repainted
// synchronously, so the first rows are on screen before timing stops.
template <typename W>
long long openWindow(W* w)
{
    w->resize(1200, 800);
    return timed([&] {
        w->PrepareForm();
        w->show();
        for (auto* g : w->template findChildren<cs::ui::DbGrid*>())
            g->viewport()->repaint();
    });
}

} // namespace

int main(int argc, char** argv)
{
    // Defaults to the offscreen platform unless the environment already names one.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // An argument that is not a number converts to 0.
    const int shipments = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    cs::bench::openFreshDatabase(dir.filePath("bench.db"));
    const long long fillMs = timed([&] { fill(shipments); });
    // Fixes today's date only after the fill, so the windows all see the same day, the day after
    // the BIG shipment.
    cs::Clock::setToday(QDate(2026, 12, 1));
    // Prints each message and answers Ok, so no dialog waits for a user during timing.
    cs::ui::Messages::setHandler([](const cs::ui::MessageRecord& r) {
        std::printf("  message: %s\n", qPrintable(r.text));
        return cs::ui::Answer::Ok;
    });

    auto* w = new cs::sales::TfInvoice_Main;
    // Sets the global window pointer before the window is prepared.
    cs::sales::fInvoice_Main = w;
    const long long openMainMs = openWindow(w);
    // Finds the BIG shipment, selects its row and ticks SendAll. The transfer then takes all 50
    // lines at once.
    w->findChild<QLineEdit*>("Find_Contract")->setText("BIG");
    const long long findMs = timed([&] { w->Contract_FindClick(); });
    auto* shipmentsDs = w->findChild<cs::db::Dataset*>("Object_Query_Contract");
    shipmentsDs->locate("ConsigID", "BIG");
    w->Object_DBGrid_ContractCellClick();
    w->findChild<QCheckBox*>("SendAll")->setChecked(true);
    const long long takeMs = timed([&] { w->SendRightClick(); });
    // Printed beside the transfer time so that a short list shows in the result.
    const int listed = w->findChild<cs::db::Dataset*>("Object_Table_InvoiceList")->recordCount();
    w->findChild<QLineEdit*>("InvoiceID")->setText("BENCH-1");
    const long long saveMs = timed([&] { w->InvoiceSendClick(); });
    // Closes the invoicing centre before the manager opens, so the two windows are timed alone.
    delete w;

    auto* m = new cs::sales::TfInvoice_Manager;
    const long long openManagerMs = openWindow(m);
    auto* months = m->findChild<cs::db::Dataset*>("Query_Month");
    months->first();
    // Refreshes year 2021, then times a click on month 6 of it.
    m->findChild<QLineEdit*>("Edit_CY")->setText("2021");
    m->RefreshClick();
    months->locate("NowMonth", 6);
    const long long monthMs = timed([&] { m->DBGrid_MonthCellClick(); });
    // Matches the start of customer K4999's title as built in fill.
    m->findChild<QLineEdit*>("Edit_InvoiceID")->setText("客户4999有");
    const long long findInvMs = timed([&] { m->Invoice_FindClick(); });
    delete m;

    // The invoice count repeats the fill's rule of one invoice per shipment for the first half.
    std::printf("shipments %d, lines %d, invoices %d (fill %.1f s)\n", shipments, shipments * 3, shipments / 2,
                fillMs / 1000.0);
    std::printf("open invoicing centre   %6lld ms\n", openMainMs);
    std::printf("find shipment by number %6lld ms\n", findMs);
    std::printf(">> all 50 lines         %6lld ms (%d listed)\n", takeMs, listed);
    std::printf("save 50-line invoice    %6lld ms\n", saveMs);
    std::printf("open invoice manager    %6lld ms\n", openManagerMs);
    std::printf("month click             %6lld ms\n", monthMs);
    std::printf("find by title           %6lld ms\n", findInvMs);
    // Closes the connection before the temporary directory holding the file is removed.
    cs::db::closeConnection();
    return 0;
}
