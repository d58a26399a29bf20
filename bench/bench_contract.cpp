// The contract windows on a large database: opening the contract centre, its searches and sorts
// over every contract, and opening one contract of many lines.
//   bench_contract [database]     (default: a fresh database of 100000 contracts, 300000 lines)
// Targets: the centre opens and searches in under 300 ms; a contract of 200 lines opens in under
// 100 ms, in the analysis window and in the contract window. Each figure is the median of several runs, with the first (cold) run beside it.
#include "bench/data/BenchDb.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"
#include "sales/Openers.h"
#include "sales/TfContract_Add.h"
#include "sales/TfContract_Main.h"
#include "sales/TfContract_View.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// Seven runs per figure, so the median is ms[3], the fourth time after sorting.
constexpr int kRuns = 7;

// Three rounds of flushing deferred deletes and handling events, since one round can post more.
// Windows waiting for deletion are gone before the next run starts.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

// Runs prepare (untimed), then action and the painting it causes (timed), kRuns times.
void measure(const char* what, const std::function<void()>& action, const std::function<void()>& prepare = {},
             double target = 0)
{
    // prepare runs outside the timer, and the unsorted first time is kept as the cold run. A
    // target of 0 prints no verdict; otherwise a median of 250 ms against 300 prints ok, and 320
    // prints OVER TARGET.
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer t;
        t.start();
        action();
        // Handles the events action posted, such as paints, so they count in its time.
        QApplication::processEvents();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    const double first = ms.front();
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    std::printf("  %-58s %8.1f ms  (first %7.1f)%s\n", what, median, first,
                target > 0 ? (median < target ? "  ok" : "  OVER TARGET") : "");
}

// May be null; closeCentre tests for that before closing.
cs::sales::TfContract_Main* centre() { return cs::sales::fContract_Main.data(); }

void openCentre()
{
    cs::sales::OpenContract_Main(nullptr);
}

void closeCentre()
{
    if (centre())
        centre()->close();
    settle();
}

// Types the text into the search box and clicks the search button, so the search runs through the
// button's handler just as a user would trigger it.
void searchContracts(const QString& text)
{
    centre()->findChild<QLineEdit*>("strFind_Contract")->setText(text);
    centre()->findChild<QAbstractButton*>("FindContract")->click();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);

    QTemporaryDir dir;
    QString path;
    // A file given on the command line is used as it is; without one, a default-scale database is
    // built and its build time is printed.
    if (argc > 1) {
        path = QString::fromLocal8Bit(argv[1]);
        if (!QFileInfo(path).isFile()) {
            std::fprintf(stderr, "bench_contract: %s is not a file\n", argv[1]);
            return 2;
        }
    } else {
        path = dir.filePath("bench.db");
        const cs::bench::Scale scale;
        std::printf("generating %d contracts with %d lines:\n", scale.contracts, scale.lines);
        QElapsedTimer t;
        t.start();
        cs::bench::generateDatabase(path, scale);
        std::printf("  %-58s %8.1f s\n", "whole database", t.elapsed() / 1000.0);
    }
    cs::db::openConnection(path);
    const int contracts = cs::db::scalar("SELECT count(*) FROM sale_Contract").toInt();
    const int lines = cs::db::scalar("SELECT count(*) FROM sale_ContractList").toInt();
    const QString big = cs::bench::bigContractId();
    const int bigLines =
        cs::db::scalar("SELECT count(*) FROM sale_ContractList WHERE ContractID = :c", {{"c", big}}).toInt();
    std::printf("\n%d contracts, %d lines; contract %s has %d lines\n\n", contracts, lines, qPrintable(big), bigLines);

    std::printf("contract centre (TfContract_Main):\n");
    // Passing closeCentre as prepare makes each run open the centre from closed; when nothing is
    // open it only settles.
    measure("open (first salesman's customers and contracts)", openCentre, closeCentre, 300);
    // Opens the centre for the timings that follow, at a fixed size and with pending events
    // handled, so they start from an idle, laid-out window.
    openCentre();
    centre()->resize(1280, 800);
    settle();
    measure("所有合同: every contract", [] { centre()->findChild<QAbstractButton*>("AllContract")->click(); }, {},
            300);
    measure("搜索 a title found once (scans every contract)", [] { searchContracts("第54321号"); }, {}, 300);
    measure("搜索 a title found nowhere", [] { searchContracts("没有这个合同"); }, {}, 300);
    measure("搜索 a text every title holds (first page)", [] { searchContracts("供货合同"); }, {}, 300);
    measure("搜索 a contract number", [&] { searchContracts(big); }, {}, 300);
    auto* header = centre()->findChild<cs::ui::DbGrid*>("Object_DBGrid_Contract")->horizontalHeader();
    // Lists every contract first, so the header clicks sort all of them. Each click on section 1
    // flips the order, as the label says.
    centre()->findChild<QAbstractButton*>("AllContract")->click();
    measure("sort every contract by title (ascending, then descending)", [&] { emit header->sectionClicked(1); },
            {}, 300);
    // prepare fetches pages until 20,000 rows are loaded or none remain. The list keeps its rows
    // between runs, so later runs already start beyond 20,000, and each timed action adds one
    // page.
    measure("one more page after 20,000 rows, sorted by title",
            [] { centre()->contractList()->fetchMore({}); },
            [] {
                cs::db::Dataset* list = centre()->contractList();
                while (list->rowCount() < 20000 && list->canFetchMore({}))
                    list->fetchMore({});
            });
    measure("click a salesman", [] { centre()->Object_DbGrid_SalesCellClick(); }, {}, 300);
    measure("查找 a customer, then its contracts",
            [] {
                centre()->findChild<QLineEdit*>("strFind_Customer")->setText("客户04242");
                centre()->findChild<QAbstractButton*>("FindCustomer")->click();
            },
            {}, 300);
    closeCentre();

    std::printf("\none contract of %d lines:\n", bigLines);
    // Each run opens a new view of the large contract into the shared pointer; prepare first
    // closes the previous view and settles.
    measure("TfContract_View: open (PrepareForm and show)",
            [&] {
                cs::sales::fContract_View = new cs::sales::TfContract_View;
                cs::sales::fContract_View->SetContractID(big);
                cs::sales::fContract_View->PrepareForm();
                cs::sales::fContract_View->show();
            },
            [] {
                if (cs::sales::fContract_View)
                    cs::sales::fContract_View->close();
                settle();
            },
            100);
    // Closes the view the last run left open.
    if (cs::sales::fContract_View)
        cs::sales::fContract_View->close();
    settle();

    // The large contract's salesman and customer, which the contract window gets along with the
    // contract id and mode.
    const QString salesId =
        cs::db::scalar("SELECT SalesID FROM sale_Contract WHERE ContractID = :c", {{"c", big}}).toString();
    const QString customerId =
        cs::db::scalar("SELECT CustomerID FROM sale_Contract WHERE ContractID = :c", {{"c", big}}).toString();
    // Builds an action that opens the contract window with a given id and mode. The inner lambda
    // copies its captures, so each measure call keeps its own id and mode.
    const auto contractWindow = [&](const QString& contractId, int mode) {
        return [=] {
            cs::sales::fContract_Add = new cs::sales::TfContract_Add;
            cs::sales::fContract_Add->SetParams(salesId, customerId, contractId, mode);
            cs::sales::fContract_Add->PrepareForm();
            cs::sales::fContract_Add->show();
        };
    };
    // Deletes the window directly, then settles; delete on a null pointer does nothing, so a run
    // with no window left over is fine.
    const auto closeContractWindow = [] {
        delete cs::sales::fContract_Add.data();
        settle();
    };
    measure("TfContract_Add: modify it (PrepareForm and show)", contractWindow(big, cs::sales::TfContract_Add::Modify),
            closeContractWindow, 100);
    measure("TfContract_Add: view it", contractWindow(big, cs::sales::TfContract_Add::View), closeContractWindow, 100);
    measure("TfContract_Add: a new contract (proposes today's number)",
            contractWindow(QStringLiteral("0"), cs::sales::TfContract_Add::New), closeContractWindow, 100);
    // Deletes the window the last run left before the connection closes.
    closeContractWindow();
    cs::db::closeConnection();
    return 0;
}
