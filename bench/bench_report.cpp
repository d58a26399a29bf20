// Builds 10,000 rows in memory and lays them out as a grouped report with subtotals, a summary
// and the page line, twice (page count, then the pages), as a print form does; then saves and
// reopens the result. Prints the times.
#include "platform/report/Report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace cs::report;

int main(int argc, char** argv)
{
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
    const qint64 buildMs = t.restart();

    Report rep;
    rep.setPaper(Paper::A4);
    rep.setData(std::move(ds));
    rep.title().setHeight(20).label("合同订单汇总报表", {0, 0, 190, 10}).size(18).bold().center();
    rep.columnHeader().setHeight(8);
    const char* heads[] = {"销售员", "客户", "合同号", "订单数量", "金额"};
    const char* cols[] = {"Name", "Title", "ContractID", "NumSum", "Amount"};
    const double xs[] = {0, 30, 80, 120, 155};
    const double ws[] = {30, 50, 40, 35, 35};
    rep.detail().setHeight(6);
    for (int c = 0; c < 5; ++c) {
        rep.columnHeader().label(heads[c], {xs[c], 1, ws[c], 6});
        Element& f = rep.detail().field(cols[c], {xs[c], 0, ws[c], 6});
        if (c >= 3)
            f.mask("#,###.00").right();
    }
    Group& g = rep.addGroup("Name");
    g.footer().setHeight(7).label("销售员小计：", {30, 0, 40, 6});
    g.footer().expr("SUM(NumSum)", {120, 0, 35, 6}).mask("#,###.00").right();
    g.footer().expr("SUM(Amount)", {155, 0, 35, 6}).mask("#,###.00").right();
    rep.summary().setHeight(8).label("报表总计：", {30, 1, 40, 6});
    rep.summary().expr("SUM(Amount)", {155, 1, 35, 6}).mask("#,###.00").right();
    rep.pageFooter().setHeight(8);
    rep.pageFooter().label("第", {70, 1, 6, 6});
    rep.pageFooter().sysData(SysData::PageNumber, {76, 1, 10, 6}).center();
    rep.pageFooter().label("页 共", {86, 1, 12, 6});
    rep.pageFooter().label("", {98, 1, 10, 6}).name("TotalPage").center();
    rep.pageFooter().label("页", {108, 1, 6, 6});
    const qint64 defineMs = t.restart();

    rep.setText("TotalPage", QString::number(rep.countPages()));
    const qint64 countMs = t.restart();
    const Document doc = rep.prepare();
    const qint64 layoutMs = t.restart();

    QTemporaryDir dir;
    const QString path = dir.filePath("bench.qrp");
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
    return ok ? 0 : 1;
}
