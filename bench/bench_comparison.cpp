// The board's comparison, product and performance reports over the bench database (100,000
// contracts, 300,000 lines, 100,000 shipments with their receipts by default, over 2023..2025).
// Times each work-table fill and each report's build (fill, query, page count and layout).
// Usage: bench_comparison [contracts lines]
#include "bench/data/BenchDb.h"
#include "platform/db/Clock.h"
#include "platform/db/Database.h"
#include "reports/Comparison.h"
#include "reports/GradeTable.h"
#include "reports/ProductReports.h"
#include "sales/Receivables.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Best of three runs, in milliseconds.
template <typename F>
long long best(F&& f)
{
    // -1 marks that no run has been timed yet. elapsed() gives whole milliseconds, so a very fast
    // fill can show as 0.
    long long b = -1;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        const long long ms = t.elapsed();
        b = b < 0 ? ms : qMin(b, ms);
    }
    return b;
}

// Row count of a table named by the caller; the name is put into the SQL text and is always a
// literal here.
int count(const char* table) { return cs::db::scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt(); }

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const cs::bench::Scale scale = cs::bench::scaleFromArgs(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    cs::bench::generateDatabase(path, scale, false);
    cs::db::openConnection(path);
    // Pins today to 2025-06-30, so runs on any day see the same date.
    cs::Clock::setToday(QDate(2025, 6, 30));
    // Last December's snapshot, which the sales comparison carries over.
    cs::sales::takeMonthSnapshot(2024, 12);
    // Row counts of the shipment lines, the ledger and the snapshot table just written.
    std::printf("shipment lines %d, ledger rows %d, snapshot rows %d\n", count("sale_ConsignmentList"),
                count("sale_ReckonCenter"), count("sale_ReckonBackup"));

    // The two products shipped most in 2024.
    cs::db::Query q(QStringLiteral("SELECT Name FROM sale_ConsignmentList WHERE RecordDate >= '2024-01-01' AND "
                                   "RecordDate < '2025-01-01' GROUP BY Name ORDER BY count(*) DESC LIMIT 2"));
    q.exec();
    QStringList products;
    while (q.raw().next())
        products << q.raw().value(0).toString();
    // Compares the two products over 2024-12. QStringList::value gives a default string for a
    // missing index, so with fewer than two products shipped in 2024 the choice gets blank names
    // instead of failing.
    const cs::reports::ComparisonChoice choice{2024, 12, products.value(0), products.value(1)};

    using namespace cs::reports;
    // Each fill runs three times; the row counts printed are those the work tables hold after the
    // last run.
    const long long compareMs = best([&] { FillComparison(choice); });
    std::printf("FillComparison          %6lld ms  (%d rows)\n", compareMs, count("Report_Comparat"));
    const long long monthColMs = best([&] { FillMonthComparison(choice); });
    std::printf("FillMonthComparison     %6lld ms  (%d rows, %d summed)\n", monthColMs, count("Report_MonthCol"),
                count("Report_MonthColTot"));
    // Product reports for the year 2024 and for its September.
    const long long yearMs = best([] { FillProductYear(2024); });
    std::printf("FillProductYear         %6lld ms  (%d rows)\n", yearMs, count("Report_ProductYear"));
    const long long monthMs = best([] { FillProductMonth(2024, 9); });
    std::printf("FillProductMonth        %6lld ms  (%d rows)\n", monthMs, count("Report_ProductMonth"));
    const long long gradeMs = best([] { FillGradeTable(2024); });
    std::printf("FillGradeTable          %6lld ms  (%d rows)\n", gradeMs, count("Temp_Grade"));

    // Times a build callable that returns a page count. The generic lambda accepts each report's
    // own lambda type, and pages keeps the count from the last run.
    auto report = [](const char* name, auto build) {
        int pages = 0;
        const long long ms = best([&] { pages = build(); });
        std::printf("%-23s %6lld ms  (%d pages, fill included where the form fills)\n", name, ms, pages);
    };
    // Each run builds a fresh form, so construction, the report's own fill and the page layout all
    // count.
    report("TRep_GradeTotal", [] { TRep_GradeTotal f; f.BuildReport(2024); return f.QuickRep().prepare().pageCount(); });
    report("TRep_ProductYear", [] { TRep_ProductYear f; f.BuildReport(2024); return f.QuickRep().prepare().pageCount(); });
    report("TRep_ProductMonth", [] { TRep_ProductMonth f; f.BuildReport(2024, 9); return f.QuickRep().prepare().pageCount(); });
    // These forms take the year, month and both products as text before BuildReport, from the same
    // choice the fills used.
    report("TRep_CompartList", [&] {
        TRep_CompartList f;
        f.SetParams("2024", "12", choice.productOne, choice.productTwo);
        f.BuildReport();
        return f.QuickRep().prepare().pageCount();
    });
    report("TRep_MonthColOne", [&] {
        TRep_MonthColOne f;
        f.SetParams("2024", "12", choice.productOne, choice.productTwo);
        f.BuildReport();
        return f.QuickRep().prepare().pageCount();
    });
    cs::db::closeConnection();
    return 0;
}
