// The direct-shipping window on a large database: opening it, adding a product and saving a
// direct shipment of 50 lines (the contract made for it, its term and lines, the shipment and its
// receivable row). Usage: bench_direct [rounds [database]]   (default 5 rounds, the median shown;
// the database is built in a temporary folder unless a file name is given: a new one is built
// there and kept, and an existing one is measured on a copy, so it stays as it was)
// Targets: the window under 300 ms, the save under 100 ms.
#include "bench/data/BenchDb.h"
#include "bench/data/BenchUtil.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"
#include "sales/TfConsigment_Direct.h"

#include <QApplication>
#include <QComboBox>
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
    const QString customerId = cs::db::scalar(QStringLiteral("SELECT CustomerID FROM sale_Customer"
                                                             " ORDER BY UniqueID DESC LIMIT 1")).toString();

    std::vector<double> openMs, addMs, saveMs;
    for (int round = 0; round < rounds; ++round) {
        said.clear();
        t.restart();
        auto* w = new cs::sales::TfConsigment_Direct;
        w->PrepareForm();
        w->show();
        QApplication::processEvents();
        openMs.push_back(t.elapsed());

        // 50 products priced from the second list, each with a quantity; the customer by its number.
        child<QComboBox>(w, "PriceID")->setCurrentIndex(1);
        child<QLineEdit>(w, "Discount")->setText(QStringLiteral("5"));
        cs::db::Dataset* ones = child<cs::ui::DbGrid>(w, "Object_DBGrid_One")->dataset();
        cs::ui::DbGrid* onesGrid = child<cs::ui::DbGrid>(w, "Object_DBGrid_One");
        for (int i = 0; i < 50; ++i) {
            ones->setRecNo(i % qMax(1, ones->recordCount()));
            emit onesGrid->clicked(ones->index(ones->recNo(), 0));
            t.restart();
            child<QPushButton>(w, "MoveLeft")->click();
            addMs.push_back(t.elapsed());
        }
        cs::db::Dataset* scratch = child<cs::ui::DbGrid>(w, "Object_DBGrid_InvoiceList")->dataset();
        for (int i = 0; i < scratch->recordCount(); ++i) {
            scratch->setRecNo(i);
            scratch->setValue("Num", 1 + i % 7);
            scratch->post();
        }
        child<QLineEdit>(w, "ID")->setText(customerId);
        child<QLineEdit>(w, "CustomerTitle")->setText(QStringLiteral("不存在的名称"));
        child<QPushButton>(w, "FindCus")->click();
        t.restart();
        child<QPushButton>(w, "ConsignmentSend")->click();
        saveMs.push_back(t.elapsed());
        w->close();
        delete w;
        if (said != QStringList{"恭喜你，发货完成，你可以继续进行发货操作"}) {
            std::fprintf(stderr, "bench_direct: unexpected messages: %s\n", qPrintable(said.join(" | ")));
            return 1;
        }
    }
    std::printf("%-34s %8s %8s\n", "median of rounds", "ms", "target");
    std::printf("%-34s %8.0f %8d\n", "open the direct-shipping window", median(openMs), 300);
    std::printf("%-34s %8.0f %8s\n", "add a priced product (>>)", median(addMs), "-");
    std::printf("%-34s %8.0f %8d\n", "save a 50-line direct shipment", median(saveMs), 100);
    cs::db::closeConnection();
    return 0;
}
