// The order-shipping window on a large database: opening it, and saving, replacing and deleting a
// shipment of 50 lines. Usage: bench_shipping [rounds [database]]   (default 5 rounds, the median
// shown; the database is built in a temporary folder unless a file name is given, kept then)
// Targets: the window (and its find) under 300 ms, each save or delete under 100 ms.
#include "bench/gen_shipments.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"
#include "sales/ShipmentStore.h"
#include "sales/TfConsignment_Main.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void run(const QSqlDatabase& db, const QString& sql) { cs::db::executeScript(db, sql); }

// The contracts the shipments are made against: 50 salesmen, 10,000 customers, 100,000
// contracts with 300,000 lines, the first contract with 200. Stands in for the shared bench
// generator until both live on one branch; only the contract tables are needed here.
void fillContracts(const QSqlDatabase& db)
{
    run(db, QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)"
        " INSERT INTO sale_Sales (SalesID, Name) SELECT printf('S%03d', i), printf('销售员%03d', i) FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20)"
        " INSERT INTO sale_ProductOne (OneID, Name, Unit) SELECT printf('%03d', 100 + i), printf('产品%03d', i), '台' FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)"
        " INSERT INTO sale_Customer (CustomerID, SalesID, Title, Addr, Rel, Tel)"
        " SELECT printf('K%05d', i), printf('S%03d', (i - 1) % 50 + 1), printf('客户%05d有限公司', i),"
        "  printf('某省某市工业园区%d号', i), '李四', printf('0571-6%07d', i) FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)"
        " INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, Title, RecordDate)"
        " SELECT replace(date('2023-01-01', '+' || (i / 92) || ' days'), '-', '') || '-' || printf('%03d', i % 92 + 1),"
        "  printf('S%03d', (i * 7) % 50 + 1), printf('K%05d', (i * 7919) % 10000 + 1), printf('第%d号供货合同', i + 1),"
        "  date('2023-01-01', '+' || (i / 92) || ' days') FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000),"
        " l(i, c) AS (SELECT i, CASE WHEN i <= 200 THEN 1 ELSE ((i * 48271) % 2147483647) % 99999 + 2 END FROM n)"
        " INSERT INTO sale_ContractList (ContractID, UniqueOrderID, OneID, TwoID, ThreeID, Name, Model, Spec, Num, Price,"
        "  HaveSend)"
        " SELECT k.ContractID, row_number() OVER (ORDER BY l.c, l.i), printf('%03d', 101 + l.i % 20), '0', '0',"
        "  printf('产品%03d', 1 + l.i % 20), 'M-' || (l.i % 7), (l.i % 9) || 'kW', 1 + l.i % 50, 100 + (l.i * 37) % 900, 0"
        " FROM l JOIN sale_Contract k ON k.UniqueID = l.c ORDER BY l.c, l.i;"));
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

template <typename T>
T* child(QObject* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c) {
        std::fprintf(stderr, "bench_shipping: no component %s\n", name);
        std::exit(1);
    }
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    QStringList said;
    cs::ui::Messages::setHandler([&](const cs::ui::MessageRecord& r) {
        said << r.text;
        return cs::ui::Answer::Yes;
    });

    QTemporaryDir dir;
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath("bench.db");
    QFile::remove(path);
    QElapsedTimer t;
    t.start();
    {
        QSqlDatabase b = cs::db::createDatabaseFile(path, "bench_build");
        cs::db::applySchemaFolder(b, CHENGSUI_SCHEMA_DIR);
        run(b, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN");
        fillContracts(b);
        const double contractsS = t.elapsed() / 1000.0;
        t.restart();
        cs::bench::fillShipments(b);
        run(b, "COMMIT; PRAGMA journal_mode = DELETE;");
        std::printf("contracts %.1f s, shipments (100,000 headers, 300,000 lines) %.1f s\n", contractsS,
                    t.elapsed() / 1000.0);
    }
    cs::db::closeConnection("bench_build");
    cs::db::openConnection(path);
    const QString big = cs::db::scalar("SELECT ContractID FROM sale_Contract WHERE UniqueID = 1").toString();

    std::vector<double> openMs, findMs, saveMs, replaceMs, deleteMs;
    for (int round = 0; round < rounds; ++round) {
        said.clear();
        // Opening the window: PrepareForm and the first paint.
        t.restart();
        auto* w = new cs::sales::TfConsignment_Main;
        w->SetParams(1, QString());
        w->PrepareForm();
        w->show();
        QApplication::processEvents();
        openMs.push_back(t.elapsed());

        // 50 lines of the big contract into the scratch (not timed).
        child<QLineEdit>(w, "Find_Customer")->setText(big);
        t.restart();
        child<QPushButton>(w, "Customer_Find")->click();
        QApplication::processEvents();
        findMs.push_back(t.elapsed());
        cs::db::Dataset* lines = child<cs::ui::DbGrid>(w, "Object_DBGrid_OrderList")->dataset();
        for (int i = 0; i < 50; ++i) {
            lines->setRecNo(i);
            child<QPushButton>(w, "SendRight")->click();
        }
        const QString number = child<QLineEdit>(w, "ConsigID")->text();
        t.restart();
        child<QPushButton>(w, "ConsignmentSend")->click();
        saveMs.push_back(t.elapsed());
        w->close();
        delete w;

        // Replacing it: reloaded in mode 2, one quantity changed, saved (the save is timed).
        auto* m = new cs::sales::TfConsignment_Main;
        m->SetParams(2, number);
        m->PrepareForm();
        cs::db::Dataset* scratch = child<cs::ui::DbGrid>(m, "Object_DBGrid_InvoiceList")->dataset();
        scratch->first();
        scratch->setValue("Num", 0.5);
        scratch->post();
        t.restart();
        child<QPushButton>(m, "ConsignmentSend")->click();
        replaceMs.push_back(t.elapsed());
        delete m;

        t.restart();
        {
            cs::db::Transaction tx;
            cs::sales::deleteShipment(number);
            tx.commit();
        }
        deleteMs.push_back(t.elapsed());
        if (said != QStringList{"恭喜你，发货完成，你可以继续进行发货操作", "恭喜你，发货修改完成"}) {
            std::fprintf(stderr, "bench_shipping: unexpected messages: %s\n", qPrintable(said.join(" | ")));
            return 1;
        }
    }
    std::printf("%-34s %8s %8s\n", "median of rounds", "ms", "target");
    std::printf("%-34s %8.0f %8d\n", "open the shipping window", median(openMs), 300);
    std::printf("%-34s %8.0f %8d\n", "find a contract by its number", median(findMs), 300);
    std::printf("%-34s %8.0f %8d\n", "save a 50-line shipment", median(saveMs), 100);
    std::printf("%-34s %8.0f %8d\n", "replace it (mode 2 save)", median(replaceMs), 100);
    std::printf("%-34s %8.0f %8d\n", "delete it", median(deleteMs), 100);
    cs::db::closeConnection();
    return 0;
}
