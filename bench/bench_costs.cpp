// The transport-cost and expense windows over the bench database: 100,000 contracts and shipments
// (by default), 60,000 freight rows and 100,000 expenses. Times opening each window (first rows on
// screen), a customer click, a find, 增加 and 保存 of one row.
// Usage: bench_costs [contracts] [lines]
#include "data/BenchDb.h"
#include "data/BenchUtil.h"
#include "platform/db/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"
#include "sales/TfFeeManager_Main.h"
#include "sales/TfTrafficList_Main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Sets the window's size before timing, so every window is laid out at 1200×800. It then times
// PrepareForm, show, and a synchronous repaint of each DbGrid viewport, so the figure ends with
// the first rows on screen. `template` is needed because findChildren is called on a dependent
// type.
template <typename W>
long long openWindow(W* w)
{
    w->resize(1200, 800);
    return cs::bench::timed([&] {
        w->PrepareForm();
        w->show();
        for (auto* g : w->template findChildren<cs::ui::DbGrid*>())
            g->viewport()->repaint();
    });
}

// Returns the window's Dataset with this object name. The callers below use the result without a
// null check.
cs::db::Dataset* ds(QObject* w, const char* name) { return w->findChild<cs::db::Dataset*>(name); }

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const cs::bench::Scale scale = cs::bench::scaleFromArgs(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.db");
    // Generation is timed on its own; the connection the windows use is opened only after it.
    const long long fillMs = cs::bench::timed([&] { cs::bench::generateDatabase(path, scale); });
    cs::db::openConnection(path);
    // Today is fixed, so anything the windows derive from the date is the same in each run.
    cs::Clock::setToday(QDate(2026, 12, 1));
    // Every message is printed and answered Ok, so no dialog waits for a click during the timings.
    cs::ui::Messages::setHandler([](const cs::ui::MessageRecord& r) {
        std::printf("  message: %s\n", qPrintable(r.text));
        return cs::ui::Answer::Ok;
    });
    // The table name is placed into the SQL text, so it is given only fixed table names.
    const auto count = [](const char* table) {
        return cs::db::scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toLongLong();
    };

    // The first write of a fresh connection pays for the journal and the disk; it is timed apart.
    const long long firstWriteMs = cs::bench::timed([] {
        // The row is inserted and deleted again, leaving sale_Area as it was; only the cost of the
        // first write remains.
        cs::db::execute("INSERT INTO sale_Area (AreaID, Name) VALUES ('ZZ', '预热')");
        cs::db::execute("DELETE FROM sale_Area WHERE AreaID = 'ZZ'");
    });

    auto* t = new cs::sales::TfTrafficList_Main;
    cs::sales::fTrafficList_Main = t;
    const long long openTrafficMs = openWindow(t);
    auto* customers = ds(t, "Object_Query_Customer");
    // Makes K05000 the current customer before the click handler is timed against it.
    customers->locate("CustomerID", "K05000");
    const long long trafficClickMs = cs::bench::timed([&] { t->Object_DBGrid_CustomerCellClick(); });
    // The search text is set before the timer starts, so only the find itself is measured.
    t->findChild<QLineEdit*>("Edit_Customer")->setText("客户0777");
    const long long trafficFindMs = cs::bench::timed([&] { t->Find_CustomerClick(); });
    auto* freight = ds(t, "Object_Table_Traffic");
    const long long trafficAddMs = cs::bench::timed([&] { t->AddClick(); });
    // The new row's values are set between the two timings, so 增加 and 保存 are measured without the
    // edits.
    freight->setValue("Fee", 88.5);
    freight->setValue("TrafficType", "汽运");
    freight->setValue("TrafficKind", "代垫运费");
    const long long trafficSaveMs = cs::bench::timed([&] { t->SaveClick(); });
    // The transport window is deleted before the expense window opens, so the two do not overlap.
    delete t;

    auto* f = new cs::sales::TfFeeManager_Main;
    cs::sales::fFeeManager_Main = f;
    const long long openFeeMs = openWindow(f);
    auto* sales = ds(f, "Object_Query_Sales");
    // Makes S025 the current salesman before the click handler is timed.
    sales->locate("SalesID", "S025");
    const long long salesClickMs = cs::bench::timed([&] { f->Object_DBGrid_SalesCellClick(); });
    f->findChild<QLineEdit*>("Edit_Customer")->setText("客户0777");
    const long long feeFindMs = cs::bench::timed([&] { f->Find_CustomerClick(); });
    auto* list = ds(f, "Object_Table_ListCustomer");
    const long long feeAddMs = cs::bench::timed([&] { f->AddClick(); });
    // As for freight, the expense row is filled between 增加 and 保存.
    list->setValue("FeeFund", 120.0);
    list->setValue("FeeID", "F02");
    list->setValue("ScaleCompany", 60);
    const long long feeSaveMs = cs::bench::timed([&] { f->SaveClick(); });
    delete f;

    // The counts are read after both saves, so they include the rows just added.
    std::printf("customers %lld, shipments %lld, freight rows %lld, expenses %lld (generated in %.1f s)\n",
                count("sale_Customer"), count("sale_Consignment"), count("sale_TrafficList"), count("sale_FeeManager"),
                fillMs / 1000.0);
    std::printf("first write (disk)        %6lld ms\n", firstWriteMs);
    std::printf("open transport costs      %6lld ms\n", openTrafficMs);
    std::printf("  customer click          %6lld ms\n", trafficClickMs);
    std::printf("  find customer           %6lld ms\n", trafficFindMs);
    std::printf("  增加                    %6lld ms\n", trafficAddMs);
    std::printf("  保存                    %6lld ms\n", trafficSaveMs);
    std::printf("open sales expenses       %6lld ms\n", openFeeMs);
    std::printf("  salesman click          %6lld ms\n", salesClickMs);
    std::printf("  find customer           %6lld ms\n", feeFindMs);
    std::printf("  增加                    %6lld ms\n", feeAddMs);
    std::printf("  保存                    %6lld ms\n", feeSaveMs);
    cs::db::closeConnection();
    return 0;
}
