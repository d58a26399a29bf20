// Builds 10,000 rows in memory and lays them out as a grouped report with subtotals, a summary
// and the page line, twice (page count, then the pages), as a print form does; then saves and
// reopens the result. Then the same number of contract lines in a real database, printed by the
// contract remainder report from its query to its pages. Prints the times.
#include "bench/data/BenchDb.h"
#include "platform/db/Database.h"
#include "platform/report/Report.h"
#include "reports/SimpleReports.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

using namespace cs::report;

// Runs two benchmarks: a grouped report built from in-memory rows and timed through its count,
// layout, save and reload, then a contract remainder report read from a freshly filled database.
// Each phase is timed with one timer that is restarted between phases, and the exit code depends
// only on whether the saved document loaded back.
int main(int argc, char** argv)
{
    // The platform must be chosen before QApplication is built; a value the caller already set is
    // kept, and otherwise offscreen lets the report fonts and layout run without a display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;

    QElapsedTimer t;
    t.start();
    DataSet ds({"Name", "Title", "ContractID", "NumSum", "Amount"});
    ds.reserve(rows);
    for (int i = 0; i < rows; ++i)
        ds.addRow({QString("销售员%1").arg(i / 500, 2, 10, QChar('0')), QString("客户%1").arg(i / 20),
                   QString("20240101-%1").arg(i, 5, 10, QChar('0')), double(i % 37), 1000.0 + i * 0.37});
    // restart() returns the time since the last start and starts again, so each figure covers one
    // phase only.
    const qint64 buildMs = t.restart();

    Report rep;
    rep.setPaper(Paper::A4);
    rep.setData(std::move(ds));
    rep.title().setHeight(20).label("合同订单汇总报表", {0, 0, 190, 10}).size(18).bold().center();
    rep.columnHeader().setHeight(8);
    const char* heads[] = {"销售员", "客户", "合同号", "订单数量", "金额"};
    const char* cols[] = {"Name", "Title", "ContractID", "NumSum", "Amount"};
    // Each column begins where the one before it ends (0+30, 30+50, 80+40, 120+35, 155+35), so the
    // five columns exactly fill the 190 mm used by the title.
    const double xs[] = {0, 30, 80, 120, 155};
    const double ws[] = {30, 50, 40, 35, 35};
    rep.detail().setHeight(6);
    for (int c = 0; c < 5; ++c) {
        rep.columnHeader().label(heads[c], {xs[c], 1, ws[c], 6});
        Element& f = rep.detail().field(cols[c], {xs[c], 0, ws[c], 6});
        // Only NumSum and Amount are numeric; they get the money mask and right alignment, and the
        // three text columns wrap instead.
        if (c >= 3)
            f.mask("#,###.00").right().shrinkToFit();
        else
            f.wrap().stretch();
    }
    Group& g = rep.addGroup("Name");
    // The subtotal fields reuse the x positions 120 and 155 of the NumSum and Amount detail
    // columns, so each total sits under its own column.
    g.footer().setHeight(7).label("销售员小计：", {30, 0, 40, 6});
    g.footer().expr("SUM(NumSum)", {120, 0, 35, 6}).mask("#,###.00").right();
    g.footer().expr("SUM(Amount)", {155, 0, 35, 6}).mask("#,###.00").right();
    rep.summary().setHeight(8).label("报表总计：", {30, 1, 40, 6});
    rep.summary().expr("SUM(Amount)", {155, 1, 35, 6}).mask("#,###.00").right();
    rep.pageFooter().setHeight(8);
    rep.pageFooter().label("第", {70, 1, 6, 6});
    rep.pageFooter().sysData(SysData::PageNumber, {76, 1, 10, 6}).center();
    rep.pageFooter().label("页 共", {86, 1, 12, 6});
    // The label is empty and named so that setText can fill in the page total later; the footer
    // reads 第 N 页 共 M 页.
    rep.pageFooter().label("", {98, 1, 10, 6}).name("TotalPage").center();
    rep.pageFooter().label("页", {108, 1, 6, 6});
    const qint64 defineMs = t.restart();

    // The total only exists after a full count pass, and it must be written into TotalPage before
    // prepare() so that the laid-out pages show it.
    rep.setText("TotalPage", QString::number(rep.countPages()));
    const qint64 countMs = t.restart();
    const Document doc = rep.prepare();
    const qint64 layoutMs = t.restart();

    QTemporaryDir dir;
    const QString path = dir.filePath("bench.qrp");
    // Save and reload form a round trip of the laid-out document; on failure, load() puts its
    // message into error.
    doc.save(path);
    const qint64 saveMs = t.restart();
    Document back;
    QString error;
    const bool ok = back.load(path, &error);
    const qint64 loadMs = t.restart();

    std::printf("rows %d, pages %d, primitives on page 1: %zu\n", rows, doc.pageCount(), doc.pages[0].items.size());
    std::printf("build rows %lld ms, define %lld ms, count pass %lld ms, layout pass %lld ms\n",
                (long long)buildMs, (long long)defineMs, (long long)countMs, (long long)layoutMs);
    std::printf("save %lld ms (%lld bytes), load %lld ms (%s)\n", (long long)saveMs,
                (long long)QFileInfo(path).size(), (long long)loadMs, ok ? "ok" : qPrintable(error));

    // The real thing: query, count pass, preview pass of a member of the report family.
    {
        const QString dbPath = dir.filePath("bench.db");
        // A second database in the same temporary directory, so it is removed together with the
        // saved report.
        cs::bench::openFreshDatabase(dbPath);
        auto db = cs::db::database();
        db.transaction();
        QSqlQuery q(db);
        for (int s = 0; s < 20; ++s)
            q.exec(QString("INSERT INTO sale_Sales (SalesID, Name) VALUES ('S%1', '销售员%1')").arg(s));
        // Customer c belongs to salesman c%20, and contract k uses customer k%500 and salesman
        // k%20. Because 500 is a multiple of 20, these always agree: contract 523 goes to C23 and
        // S3.
        for (int c = 0; c < 500; ++c)
            q.exec(QString("INSERT INTO sale_Customer (CustomerID, SalesID, Title) VALUES ('C%1', 'S%2', '客户有限公司%1')")
                       .arg(c).arg(c % 20));
        // One prepared statement is reused, with its values bound in placeholder order before each
        // exec; every insert runs inside the single transaction committed below.
        q.prepare("INSERT INTO sale_Contract (ContractID, CustomerID, SalesID, RecordDate) VALUES (?, ?, ?, ?)");
        for (int k = 0; k < rows / 5; ++k) {
            q.addBindValue(QString("20240101-%1").arg(k, 4, 10, QChar('0')));
            q.addBindValue(QString("C%1").arg(k % 500));
            q.addBindValue(QString("S%1").arg(k % 20));
            q.addBindValue(QDate(2024, 1, 1).addDays(k % 365).toString(Qt::ISODate));
            q.exec();
        }
        q.prepare("INSERT INTO sale_ContractList (ContractID, Name, Model, Spec, Num, Price, HaveSend) VALUES (?, ?, 'P-100', '220V', ?, ?, ?)");
        for (int i = 0; i < rows; ++i) {
            q.addBindValue(QString("20240101-%1").arg(i / 5, 4, 10, QChar('0')));
            q.addBindValue(QString("产品%1").arg(i % 37));
            q.addBindValue(100 + i % 50);
            q.addBindValue(1234.56 + i % 100);
            q.addBindValue(i % 40);
            q.exec();
        }
        db.commit();

        t.restart();
        cs::reports::TRep_ContractUnless form;
        // As the printed text says, BuildReport covers both the query and the count pass. The
        // prepare() that follows is the preview pass, timed on its own.
        form.BuildReport();
        const qint64 buildMs2 = t.restart();
        const Document shown = form.QuickRep().prepare();
        const qint64 previewMs = t.restart();
        std::printf("contract remainder report: %d lines, %d pages; BuildReport (query and count pass) %lld ms, "
                    "preview pass %lld ms\n", form.Query_Report().rowCount(), shown.pageCount(),
                    (long long)buildMs2, (long long)previewMs);
    }
    return ok ? 0 : 1;
}
