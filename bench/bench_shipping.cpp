// The order-shipping window on a large database: opening it, and saving, replacing and deleting a
// shipment of 50 lines. Usage: bench_shipping [rounds [database]]   (default 5 rounds, the median
// shown; the database is built in a temporary folder unless a file name is given: a new one is
// built there and kept, and an existing one is measured on a copy, so it stays as it was)
// Targets: the window (and its find) under 300 ms, each save or delete under 100 ms.
#include "bench/data/BenchDb.h"
#include "bench/data/BenchUtil.h"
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

using cs::bench::child;
using cs::bench::median;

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
    const QString path = cs::bench::databaseToChange(argc > 2 ? argv[2] : nullptr, dir.path(), cs::bench::Scale{});
    QElapsedTimer t;
    t.start();
    cs::db::openConnection(path);
    const QString big = cs::bench::bigContractId();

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
