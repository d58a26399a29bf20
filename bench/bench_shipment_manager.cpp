// The shipment manager over a large database: 100,000 shipments of three lines each (by default)
// spread over ten years. Times opening the window (first rows and this year's month totals on
// screen), a month click (the month's shipments and its weeks), a week click, a find by part of a
// customer's title, and filling the scratch table for a note. Usage: bench_shipment_manager [shipments]
#include "bench/data/BenchDb.h"
#include "bench/data/BenchUtil.h"
#include "platform/db/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"
#include "sales/TfConsigment_Manager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {
using cs::bench::timed;

// Fills the database with three salesmen, 5000 customers and the shipments with their lines, all
// in one transaction so the many single-row inserts are committed once.
void fill(int shipments)
{
    auto db = cs::db::database();
    db.transaction();
    QSqlQuery q(db);
    q.exec("INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '张三'), ('S2', '李四'), ('S3', '王五')");
    q.prepare("INSERT INTO sale_Customer (CustomerID, Title, SalesID) VALUES (?, ?, 'S1')");
    for (int i = 0; i < 5000; ++i) {
        q.addBindValue(QStringLiteral("K%1").arg(i));
        q.addBindValue(QStringLiteral("客户%1有限公司").arg(i));
        q.exec();
    }
    QSqlQuery h(db);
    h.prepare("INSERT INTO sale_Consignment (ConsigID, SalesID, CustomerID, RecordDate, Days, Target) VALUES (?, ?, ?, ?, 3, '广州')");
    QSqlQuery l(db);
    l.prepare("INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, SalesID, CustomerID, ContractID, UniqueOrderID,"
              " Name, Model, Spec, Unit, Num, Price, RecordDate, Days) VALUES (?, ?, ?, ?, ?, ?, '水泵', 'P-100', '220V', '台', ?, ?, ?, 3)");
    // Shipment i falls on day i × 3650 / shipments from this date, so the days run in order across
    // ten years; with 100,000 shipments, shipment 50,000 falls on day 1825.
    const QDate first(2017, 1, 1);
    int line = 0;
    for (int i = 0; i < shipments; ++i) {
        const QDate d = first.addDays(qint64(i) * 3650 / shipments);   // no int product: 3650 × 1M is past 2^31
        // The suffix is i modulo 1000, so shipment 1234 gets "-234". Shipments on one day have
        // consecutive i, so their numbers differ while a day holds fewer than 1000 of them.
        const QString id = d.toString("yyyyMMdd") + QStringLiteral("-%1").arg(i % 1000, 3, 10, QChar('0'));
        // Salesmen cycle through S1 to S3 and customers through K0 to K4999, which are exactly the
        // rows inserted above.
        const QString sales = QStringLiteral("S%1").arg(1 + i % 3);
        const QString customer = QStringLiteral("K%1").arg(i % 5000);
        h.addBindValue(id);
        h.addBindValue(sales);
        h.addBindValue(customer);
        h.addBindValue(d.toString(Qt::ISODate));
        h.exec();
        for (int k = 0; k < 3; ++k) {
            l.addBindValue(id);
            // The line counter runs across all shipments and starts at 1. It serves as both
            // UniqueConsigID and UniqueOrderID, so both values are distinct.
            l.addBindValue(++line);
            l.addBindValue(sales);
            l.addBindValue(customer);
            l.addBindValue(QStringLiteral("HT%1").arg(i / 3));
            l.addBindValue(line);
            // The quantity cycles from 1 to 17 and the price from 100.5 to 149.5.
            l.addBindValue(double(1 + line % 17));
            l.addBindValue(100.5 + line % 50);
            l.addBindValue(d.toString(Qt::ISODate));
            l.exec();
        }
    }
    db.commit();
}

} // namespace

int main(int argc, char** argv)
{
    // Without a display, Qt runs offscreen; a platform already set in the environment is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // A non-numeric argument reads as 0, and then no shipments are made.
    const int shipments = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.db");
    cs::bench::openFreshDatabase(path);
    const long long fillMs = timed([&] { fill(shipments); });
    // Today is pinned inside the generated range, so "this year" holds shipments and the timings
    // do not depend on the real date.
    cs::Clock::setToday(QDate(2026, 12, 1));

    auto* w = new cs::sales::TfConsigment_Manager;
    w->resize(1200, 800);
    // Forcing each grid to repaint counts the drawing of the first rows in the opening time.
    const long long openMs = timed([&] {
        w->PrepareForm();
        w->show();
        for (auto* g : w->findChildren<cs::ui::DbGrid*>())
            g->viewport()->repaint();
    });
    auto* months = w->findChild<cs::db::Dataset*>("Query_Month");
    // The month clicked is June; locate makes it the current row before the click handler reads
    // it.
    months->locate("NowMonth", 6);
    const long long monthMs = timed([&] { w->DBGrid_MonthCellClick(); });
    auto* weeks = w->findChild<cs::db::Dataset*>("Query_Week");
    weeks->setRecNo(1);
    const long long weekMs = timed([&] { w->DBGrid_WeekCellClick(); });
    // The only title containing this text is customer K4999's, so the find should return that
    // customer's shipments.
    w->findChild<QLineEdit*>("Edit_ConsigID")->setText("客户4999有");
    const long long findMs = timed([&] { w->Consig_FindClick(); });
    const int found = w->findChild<cs::db::Dataset*>("Object_Query_Consig")->recordCount();

    // Dates are stored as ISO text, so a "year-" prefix match counts the shipments of the pinned
    // year.
    std::printf("shipments %d, lines %d (fill %.1f s); %lld of them in %d, the year clicked\n", shipments, shipments * 3,
                fillMs / 1000.0,
                cs::db::scalar(QStringLiteral("SELECT count(*) FROM sale_Consignment WHERE RecordDate LIKE '%1-%'")
                                   .arg(cs::Clock::today().year())).toLongLong(),
                cs::Clock::today().year());
    std::printf("open manager      %6lld ms\n", openMs);
    std::printf("month click       %6lld ms (%d weeks)\n", monthMs, weeks->recordCount());
    std::printf("week click        %6lld ms\n", weekMs);
    std::printf("find by title     %6lld ms (%d found)\n", findMs, found);
    delete w;
    cs::db::closeConnection();
    return 0;
}
