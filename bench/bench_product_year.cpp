// The board's product-year report (TRep_ProductYear) on a generated database, beside the least
// statement that gives its rows: the year's shipment lines summed per product name, every month
// and the year. Reads the file only.
//   bench_product_year <database> [both|report|least] [year] [rounds]
//     both (default): the report's build (fill, read, page count) and the statement in turn, each
//       round a pair, with min, median and max and the ratio pair by pair; then the rows of both
//       compared;
//     report, least: one of them once, for timing the whole process from outside.
//   year: default 2024; rounds: default 5.
#include "bench/data/BenchUtil.h"
#include "platform/db/Database.h"
#include "reports/ProductReports.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QString leastStatement()
{
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QStringLiteral("Sum(CASE substr(RecordDate, 6, 2) WHEN '%1' THEN coalesce(Num, 0) ELSE 0 END)")
                      .arg(m, 2, 10, QChar('0'));
    return QStringLiteral("SELECT Name, Sum(coalesce(Num, 0)), Sum(coalesce(Price * Num, 0)), %1"
                          " FROM sale_ConsignmentList WHERE RecordDate >= :b AND RecordDate < :e"
                          " GROUP BY Name ORDER BY Name")
        .arg(months.join(QStringLiteral(", ")));
}

// Every row of the statement, each value rounded to the cent as the report prints it.
std::vector<QStringList> least(int year)
{
    std::vector<QStringList> rows;
    cs::db::Query q(leastStatement(), cs::db::Params{{QStringLiteral("b"), QStringLiteral("%1-01-01").arg(year)},
                                                     {QStringLiteral("e"), QStringLiteral("%1-01-01").arg(year + 1)}});
    q.exec();
    while (q.next()) {
        QStringList r{q.value(0).toString()};
        for (int c = 1; c < 15; ++c)
            r << QString::number(std::round(q.value(c).toDouble() * 100) / 100, 'f', 2);
        rows.push_back(r);
    }
    return rows;
}

std::vector<QStringList> report(int year, int* pages = nullptr)
{
    cs::reports::TRep_ProductYear f;
    f.BuildReport(year);
    const cs::report::DataSet& d = f.QuickRep().data();
    std::vector<QStringList> rows;
    for (int i = 0; i < d.rowCount(); ++i) {
        QStringList r{d.value(i, QStringLiteral("ProductName")).toString()};
        r << QString::number(std::round(d.value(i, QStringLiteral("NumYearSum")).toDouble() * 100) / 100, 'f', 2);
        r << QString::number(std::round(d.value(i, QStringLiteral("AmountSum")).toDouble() * 100) / 100, 'f', 2);
        for (int m = 1; m <= 12; ++m)
            r << QString::number(std::round(d.value(i, QStringLiteral("Num%1Sum").arg(m)).toDouble() * 100) / 100, 'f', 2);
        rows.push_back(r);
    }
    if (pages)
        *pages = f.QuickRep().prepare().pageCount();
    return rows;
}

double ms(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

void line(const char* name, std::vector<double> v, const char* unit)
{
    std::sort(v.begin(), v.end());
    std::printf("  %-40s min %9.2f  median %9.2f  max %9.2f %s\n", name, v.front(), cs::bench::median(v), v.back(), unit);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QString what = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("both");
    if (argc < 2 || !QFileInfo(QString::fromLocal8Bit(argv[1])).isFile()
        || (what != "both" && what != "report" && what != "least")) {
        std::fprintf(stderr, "usage: bench_product_year <database> [both|report|least] [year] [rounds]\n");
        return 2;
    }
    const int year = argc > 3 ? std::atoi(argv[3]) : 2024;
    const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;
    cs::db::openConnection(QString::fromLocal8Bit(argv[1]));
    if (what == "report") {
        std::printf("%zu rows\n", report(year).size());
        return 0;
    }
    if (what == "least") {
        std::printf("%zu rows\n", least(year).size());
        return 0;
    }
    std::printf("%lld shipment lines in %d\n",
                cs::db::scalar(QStringLiteral("SELECT count(*) FROM sale_ConsignmentList WHERE RecordDate >= :b AND RecordDate < :e"),
                               {{QStringLiteral("b"), QStringLiteral("%1-01-01").arg(year)},
                                {QStringLiteral("e"), QStringLiteral("%1-01-01").arg(year + 1)}})
                    .toLongLong(),
                year);
    std::vector<double> a, b, r;
    std::vector<QStringList> byReport, byLeast;
    for (int i = 0; i < rounds; ++i) {
        a.push_back(ms([&] { byReport = report(year); }));
        b.push_back(ms([&] { byLeast = least(year); }));
        r.push_back(a.back() / std::max(b.back(), 1e-3));
    }
    line("TRep_ProductYear: fill, read, page count", a, "ms");
    line("least statement, every row read", b, "ms");
    line("ratio (pair by pair)", r, "");
    int pages = 0;
    const double layoutMs = ms([&] { report(year, &pages); });
    std::printf("  build and layout of %d pages once: %.1f ms\n", pages, layoutMs);
    const bool same = byReport == byLeast;
    std::printf("  %zu rows; the report's rows and figures %s the statement's\n", byReport.size(),
                same ? "equal" : "DIFFER FROM");
    cs::db::closeConnection();
    return same ? 0 : 1;
}
