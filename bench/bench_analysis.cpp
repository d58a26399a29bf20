// The year and month analyses and the month performance report of the report board on the bench
// database (100,000 shipments with their receivable rows, receipts and settlements), with
// invoices added for half the shipment lines. Times each work-table fill and each report build.
// Usage: bench_analysis [database file]   (default: a freshly generated one; a file without
// invoices is measured on a copy with invoices added, so the file given stays as it was)
#include "data/BenchDb.h"
#include "platform/db/Database.h"
#include "reports/MonthCollection.h"
#include "reports/YearMonthAnalysis.h"
#include "platform/sheet/SavePath.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace cs::reports;

namespace {

// Invoices for every second shipment line ten days after shipping (one attachment line per
// thousand), and the ageing of what is still owed spread over the bands.
void addInvoices()
{
    cs::db::Transaction t;
    cs::db::execute("INSERT INTO sale_InvoiceList (InvoiceID, RecordDate, SalesID, CustomerID, ContractID, ConsigID,"
                    " UniqueConsigID, Name, Num, Price)"
                    " SELECT 'I' || UniqueID, date(RecordDate, '+10 days'), SalesID, CustomerID, ContractID,"
                    " CASE WHEN UniqueID % 1000 = 0 THEN NULL ELSE ConsigID END, UniqueConsigID, Name, Num, Price"
                    " FROM sale_ConsignmentList WHERE UniqueID % 2 = 0");
    cs::db::execute("UPDATE sale_ConsignmentList SET InvoiceNum = Num WHERE UniqueID % 2 = 0");
    cs::db::execute("UPDATE sale_ReckonCenter SET OverDueNo = Arrearage * 0.4, OverDue = Arrearage * 0.6,"
                    " OverDue30 = Arrearage * 0.3, OverDueUp = Arrearage * 0.1");
    t.commit();
}

void measure(const char* what, const std::function<void()>& run)
{
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("  %-58s best %8.1f ms, median %8.1f ms, worst %8.1f ms\n", what, ms.front(), ms[2], ms.back());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QString path;
    if (argc > 1) {
        path = QString::fromLocal8Bit(argv[1]);
        if (!QFileInfo(path).isFile()) {
            std::fprintf(stderr, "bench_analysis: %s is not a file\n", argv[1]);
            return 2;
        }
    } else {
        path = dir.filePath("bench.db");
        cs::bench::generateDatabase(path, cs::bench::Scale{}, false);
    }
    cs::db::openConnection(path);
    if (cs::db::scalar("SELECT count(*) FROM sale_InvoiceList").toInt() == 0) {
        if (argc > 1) {
            cs::db::closeConnection();
            path = cs::bench::copyOfDatabase(path, dir.path());
            cs::db::openConnection(path);
        }
        addInvoices();
    }
    const QString busiest = cs::db::scalar("SELECT substr(RecordDate, 1, 7) FROM sale_ConsignmentList"
                                           " GROUP BY 1 ORDER BY count(*) DESC LIMIT 1")
                                .toString();
    const int y = busiest.left(4).toInt(), m = busiest.mid(5, 2).toInt();
    std::printf("%d shipments, %d shipment lines, %d receivable rows, %d invoice lines, %d receipts; month %d-%02d\n\n",
                cs::db::scalar("SELECT count(*) FROM sale_Consignment").toInt(),
                cs::db::scalar("SELECT count(*) FROM sale_ConsignmentList").toInt(),
                cs::db::scalar("SELECT count(*) FROM sale_ReckonCenter").toInt(),
                cs::db::scalar("SELECT count(*) FROM sale_InvoiceList").toInt(),
                cs::db::scalar("SELECT count(*) FROM sale_Payment").toInt(), y, m);

    const QString company = companyName();
    measure("FillYearAnalysis (Temp_RepYear1..4, Temp_RepMonth)", [&] { FillYearAnalysis(y); });
    measure("TRep_Year BuildReport and layout", [&] {
        TRep_Year f;
        f.SetParams(company, QString::number(y));
        f.BuildReport();
        (void)f.QuickRep().prepare();
    });
    measure("FillMonthAnalysis (Temp_RepMonth)", [&] { FillMonthAnalysis(y, m); });
    measure("TRep_Month BuildReport and layout", [&] {
        TRep_Month f;
        f.SetParams(company, QString::number(y), QString::number(m));
        f.BuildReport();
        (void)f.QuickRep().prepare();
    });
    measure("FillMonthAnalyze (Temp_MonthAnayze, ten steps)", [&] { FillMonthAnalyze(QDate(y, m, 1)); });
    int pages = 0;
    measure("TRep_MonthCollection BuildReport and layout", [&] {
        TRep_MonthCollection f;
        f.SetParams(QString::number(y), QString::number(m));
        f.BuildReport();
        pages = f.QuickRep().prepare().pageCount();
    });
    const QString sheet = dir.filePath("perf.xlsx");
    cs::sheet::setSavePathAsker([&](const QString&) { return sheet; });
    // The export ends with an information box; answered here, so the bench runs to its end.
    cs::ui::Messages::setHandler([](const cs::ui::MessageRecord&) { return cs::ui::Answer::Ok; });
    measure("spreadsheet of View_CollageMonthAll", [&] { exportMonthAnalyze(nullptr, MonthGrouping::SalesmanCustomer); });
    std::printf("\nTemp_MonthAnayze: %d rows; the report has %d pages\n",
                cs::db::scalar("SELECT count(*) FROM Temp_MonthAnayze").toInt(), pages);
    return 0;
}
