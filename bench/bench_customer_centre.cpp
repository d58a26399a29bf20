// Opening the customer centres and the customer analysis on a large database, and the centre's
// filters. Usage:
//   bench_customer_centre [customers] [shipments]   (default 100000 100000)
// 20 salesmen, 30 groups, 30 areas; each shipment has one ledger row and two shipment lines;
// every customer has an opening balance row.
#include "data/BenchDb.h"
#include "masterdata/TfCustomer_Area.h"
#include "masterdata/TfCustomer_Group.h"
#include "masterdata/TfCustomer_Manager.h"
#include "masterdata/TfCustomer_View.h"
#include "masterdata/TNark_CustomerList.h"
#include "platform/db/Database.h"
#include "platform/db/PlannerStatistics.h"
#include "platform/db/Dataset.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {
// Fills 20 salesmen, 30 groups, 30 areas, the customers, one opening receivable per customer, one
// receivable per shipment and two shipment lines per shipment, all in one transaction.
void fill(int customers, int shipments)
{
    cs::db::Transaction t;
    const cs::db::Params n{{"c", customers}, {"s", shipments}};
    cs::db::execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
                    "INSERT INTO sale_Sales (SalesID, Name) SELECT 'S' || i, '销售员' || i FROM n");
    cs::db::execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30) "
                    "INSERT INTO sale_CustomerGroup (GroupID, GroupName) SELECT 'G' || i, '分类' || i FROM n");
    cs::db::execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30) "
                    "INSERT INTO sale_Area (AreaID, Name) SELECT 'A' || i, '地区' || i FROM n");
    // Customer K i gets salesman S(i % 20 + 1) and area/group (i % 30 + 1); for i = 1 that is S2,
    // A2, G2. The title number (i × 7919) % customers scatters titles against id order: with
    // 100000 customers, K1 is 客户7919. Arrearage cycles through 0, 1000, 2000, 3000 and 4000.
    cs::db::execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :c) "
                    "INSERT INTO sale_Customer (CustomerID, SalesID, AreaID, GroupID, Title, Arrearage) "
                    "SELECT 'K' || i, 'S' || (i % 20 + 1), 'A' || (i % 30 + 1), 'G' || (i % 30 + 1), "
                    "'客户' || ((i * 7919) % :c), (i % 5) * 1000 FROM n", n);
    // Each customer's opening row is keyed 'Init' || CustomerID, so later statements can exclude
    // these rows by prefix.
    cs::db::execute("INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, SendAmount, Arrearage) "
                    "SELECT SalesID, CustomerID, 'Init' || CustomerID, '2025-01-01', 100, 100 FROM sale_Customer");
    // Shipment i goes to customer K j with j = i % customers + 1. Its salesman is S(j % 20 + 1),
    // the same formula the customer got. With 100000 customers, i = 1 gives K2 and S3, and K2's
    // own salesman is S3.
    cs::db::execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :s) "
                    "INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, SendNum, SendAmount, Payment, "
                    "Arrearage, OverDue30) SELECT 'S' || ((i % :c + 1) % 20 + 1), 'K' || (i % :c + 1), 'X' || i, "
                    "'2025-02-01', 10, 1000, 400, 600, 100 FROM n", n);
    // Only the 'X' shipment rows get lines. Numbering them UniqueID × 2 here and UniqueID × 2 + 1
    // below gives each shipment two distinct line numbers.
    cs::db::execute("INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, SalesID, CustomerID, Num, Price) "
                    "SELECT ConsigID, UniqueID * 2, SalesID, CustomerID, 5, 100 FROM sale_ReckonCenter WHERE ConsigID LIKE 'X%'");
    // This select reads sale_ReckonCenter, not the lines just written, so it adds exactly one more
    // line per shipment.
    cs::db::execute("INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, SalesID, CustomerID, Num, Price) "
                    "SELECT ConsigID, UniqueID * 2 + 1, SalesID, CustomerID, 5, 100 FROM sale_ReckonCenter WHERE ConsigID LIKE 'X%'");
    t.commit();
    // The statistics the program keeps from its start on, and no more.
    cs::db::keepPlannerStatistics();
}

// Runs fn five times and returns the shortest wall-clock time in fractional milliseconds.
template <typename Fn>
double bestMs(Fn fn)
{
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        fn();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

// Unlike a plain open, this timing also includes deleting the window.
template <typename W>
double openCentre()
{
    return bestMs([] {
        auto* w = new W;
        w->PrepareForm();
        w->show();
        QApplication::processEvents();
        delete w;
    });
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int customers = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int shipments = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;
    QTemporaryDir dir;
    cs::bench::openFreshDatabase(dir.filePath("bench.db"));
    QElapsedTimer t;
    t.start();
    fill(customers, shipments);
    std::printf("%d customers, %d shipments, filled in %.1f s\n", customers, shipments, t.elapsed() / 1000.0);
    std::printf("open the centre by salesman (best of 5):  %8.1f ms\n", openCentre<cs::masterdata::TfCustomer_Manager>());
    std::printf("open the centre by group (best of 5):     %8.1f ms\n", openCentre<cs::masterdata::TfCustomer_Group>());
    std::printf("open the centre by area (best of 5):      %8.1f ms\n", openCentre<cs::masterdata::TfCustomer_Area>());

    // A single centre stays open for all the filter timings below. Each button is pressed five
    // times on the same window.
    cs::masterdata::TfCustomer_Manager w;
    w.PrepareForm();
    w.show();
    // Looks up the button by object name, clicks it and lets queued events run before the timer
    // stops.
    auto press = [&](const char* button) {
        return bestMs([&] {
            w.findChild<QAbstractButton*>(button)->click();
            QApplication::processEvents();
        });
    };
    // A partial title: with the scattered numbering, it matches every title whose number contains
    // 12.
    w.findChild<QLineEdit*>("Edit_Customer")->setText("客户12");
    std::printf("查找 a part of a title (best of 5):        %8.1f ms\n", press("Find_Customer"));
    // An empty search text is timed as the search for everyone.
    w.findChild<QLineEdit*>("Edit_Customer")->setText("");
    std::printf("查找 everyone (best of 5):                 %8.1f ms\n", press("Find_Customer"));
    std::printf("欠款客户 (best of 5):                      %8.1f ms\n", press("QianKuan_Customer"));
    std::printf("超额客户 (best of 5):                      %8.1f ms\n", press("Over_Customer"));
    // The salesman click is not timed. Only fetchAll is measured, i.e. reading the rest of that
    // salesman's customers past the first page.
    std::printf("scroll a salesman's whole list (once):     %8.1f ms\n", [&] {
        w.Object_DBGrid_SalesCellClick();
        QElapsedTimer s;
        s.start();
        w.customerList()->fetchAll();
        return s.nsecsElapsed() / 1e6;
    }());

    // The 欠款 click itself is outside the timer; only fetching its whole list is measured.
    std::printf("scroll the whole 欠款 list (once):         %8.1f ms\n", [&] {
        w.findChild<QAbstractButton*>("QianKuan_Customer")->click();
        QElapsedTimer s;
        s.start();
        w.customerList()->fetchAll();
        return s.nsecsElapsed() / 1e6;
    }());
    // K77 exists whenever there are at least 77 customers. The window is deleted inside the timed
    // run.
    std::printf("open the customer analysis (best of 5):   %8.1f ms\n", bestMs([] {
        auto* v = new cs::masterdata::TfCustomer_View;
        v->SetCustomerID("K77");
        v->PrepareForm();
        v->show();
        QApplication::processEvents();
        delete v;
    }));
    {
        QElapsedTimer p;
        p.start();
        cs::masterdata::TNark_CustomerList list;
        list.BuildReport();
        std::printf("build the customer list print (%d pages): %8.1f ms\n", list.document().pageCount(), p.nsecsElapsed() / 1e6);
    }
    return 0;
}
