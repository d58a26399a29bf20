// Opening and refreshing the distribution and chart windows on a large database. Usage:
//   bench_charts [contracts] [lines]   (default 100000 300000)
// The generated database holds as many shipments as contracts, each with its receivable row;
// this program adds one receipt and one sales expense per shipment and ageing bands on the
// receivable rows, then times each window's opening (PrepareForm and the first paint) and a
// refresh over all three generated years.
#include "data/BenchDb.h"
#include "platform/db/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/PlannerStatistics.h"
#include "platform/db/Dataset.h"
#include "reports/Analyze.h"
#include "reports/Distribution.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Adds one receipt and one sales expense for each receivable row, all in one transaction. The
// receipt is dated twenty days after shipping and pays half the shipped amount. The expense is
// dated on the shipping day; its id is 'F0' followed by UniqueID % 5 + 1, so row 7 gets 'F03', and
// its fund runs from 50 to 349.
void addReceiptsFeesAndAgeing()
{
    cs::db::Transaction t;
    cs::db::execute("INSERT INTO sale_Payment (UniqueCollection, SalesID, CustomerID, RecordDate, Amount) "
                    "SELECT UniqueID, SalesID, CustomerID, date(SendDate, '+20 days'), SendAmount / 2 "
                    "FROM sale_ReckonCenter");
    cs::db::execute("INSERT INTO sale_FeeManager (SalesID, CustomerID, FeeID, RecordDate, FeeFund, ScaleSales, ScaleCompany) "
                    "SELECT SalesID, CustomerID, 'F0' || (UniqueID % 5 + 1), SendDate, 50 + UniqueID % 300, 40, 60 "
                    "FROM sale_ReckonCenter");
    // Puts each row's whole arrearage into exactly one of six bands, chosen by UniqueID % 6, and
    // zeroes the other five. Row 14 gives 14 % 6 = 2, so it lands in OverDue60.
    cs::db::execute("UPDATE sale_ReckonCenter SET OverDueNo = CASE WHEN UniqueID % 6 = 0 THEN Arrearage ELSE 0 END, "
                    "OverDue30 = CASE WHEN UniqueID % 6 = 1 THEN Arrearage ELSE 0 END, "
                    "OverDue60 = CASE WHEN UniqueID % 6 = 2 THEN Arrearage ELSE 0 END, "
                    "OverDue90 = CASE WHEN UniqueID % 6 = 3 THEN Arrearage ELSE 0 END, "
                    "OverDue120 = CASE WHEN UniqueID % 6 = 4 THEN Arrearage ELSE 0 END, "
                    "OverDueUp = CASE WHEN UniqueID % 6 = 5 THEN Arrearage ELSE 0 END");
    t.commit();
    // The statistics the program keeps from its start on, and no more.
    cs::db::keepPlannerStatistics();
}

// Runs fn three times and keeps the fastest run; 1e9 ms only seeds the minimum.
double bestMs(const std::function<void()>& fn)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        fn();
        // Handles the events the call posted, such as paints and deferred deletes, so their cost
        // falls inside the timed span.
        QApplication::processEvents();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

// Times opening three times, and each run deletes the window the run before left. Deleting the
// null pointer on the first run does nothing. It then times the refresh on the window the last
// opening left, and deletes that window at the end.
template <typename W>
void timeWindow(const char* name, const std::function<void(W*)>& refresh)
{
    W* w = nullptr;
    const double open = bestMs([&] {
        delete w;
        w = new W;
        // A fixed size keeps the painted area, and so the paint cost, the same on every run and
        // for every window.
        w->resize(1000, 600);
        w->PrepareForm();
        w->show();
        w->repaint();
    });
    const double again = bestMs([&] {
        refresh(w);
        w->repaint();
    });
    std::printf("%-22s open %7.1f ms   refresh %7.1f ms\n", name, open, again);
    delete w;
}

// Labels the line with the objectName of a throwaway window built outside the timed code. The
// refresh sets the dates 2023-01-01..2025-12-31, the three generated years, and reruns the query;
// the template keyword is needed because W is a dependent type.
template <typename W>
void timeDistribution()
{
    timeWindow<W>(W().objectName().toUtf8().constData(), [](W* w) {
        w->template findChild<QLineEdit*>(QStringLiteral("Bdate"))->setText(QStringLiteral("2023-01-01"));
        w->template findChild<QLineEdit*>(QStringLiteral("Edate"))->setText(QStringLiteral("2025-12-31"));
        w->RunQuery();
    });
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const cs::bench::Scale scale = cs::bench::scaleFromArgs(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.db");
    // The fill time printed below covers generation, connecting and the added rows together.
    QElapsedTimer fill;
    fill.start();
    cs::bench::generateDatabase(path, scale, false);
    cs::db::openConnection(path);
    addReceiptsFeesAndAgeing();
    std::printf("contracts %d, lines %d, shipments %s, receivable rows %s (fill %.1f s)\n", scale.contracts,
                scale.lines, qPrintable(cs::db::scalar("SELECT count(*) FROM sale_Consignment").toString()),
                qPrintable(cs::db::scalar("SELECT count(*) FROM sale_ReckonCenter").toString()),
                fill.elapsed() / 1000.0);
    // Pins today to the last day of the refresh range, so every window sees the same date.
    cs::Clock::setToday(QDate(2025, 12, 31));

    timeDistribution<cs::reports::TQAreaSend>();
    timeDistribution<cs::reports::TQProduct>();
    timeDistribution<cs::reports::TQProductGroup>();
    timeDistribution<cs::reports::TQCustomerGroupSend>();
    timeDistribution<cs::reports::TQFee>();
    timeWindow<cs::reports::TAnalyze_Company>("TAnalyze_Company", [](cs::reports::TAnalyze_Company* w) { w->RunQuery(); });
    // This window's refresh is a second PrepareForm on the window already open.
    timeWindow<cs::reports::TAnalyze_Arrage>("TAnalyze_Arrage", [](cs::reports::TAnalyze_Arrage* w) { w->PrepareForm(); });
    timeWindow<cs::reports::TAnalyze_ProductLine>("TAnalyze_ProductLine", [](cs::reports::TAnalyze_ProductLine* w) {
        w->RunQuery();
        w->DBGrid1CellClick(1);
    });
    cs::db::closeConnection();
    return 0;
}
