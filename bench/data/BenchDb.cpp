#include "bench/data/BenchDb.h"
#include "bench/data/gen_costs.h"
#include "bench/data/gen_receipts.h"
#include "bench/data/gen_shipments.h"
#include "frame/schema/Versions.h"
#include "platform/db/Database.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <cstdio>

namespace cs::bench {
namespace {

void run(const QSqlDatabase& db, const QString& sql) { cs::db::executeScript(db, sql); }

// Puts numbers and dates into a statement at {name}. (QString::arg would also take the digits of
// the printf formats the statements use.) Only the generator's own values go in, never user text.
QString with(QString sql, std::initializer_list<std::pair<const char*, QString>> values)
{
    for (const auto& [name, value] : values)
        sql.replace(QLatin1Char('{') + QLatin1String(name) + QLatin1Char('}'), value);
    return sql;
}
QString num(qint64 n) { return QString::number(n); }

// A recursive row generator n(i) for i = 1 .. count, as the head of a statement.
QString numbers(const QString& name, qint64 count)
{
    return with(QStringLiteral("WITH RECURSIVE {n}(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM {n} WHERE i < {count}) "),
                {{"n", name}, {"count", num(count)}});
}

void fillSettings(const QSqlDatabase& db, const Scale&)
{
    run(db, QStringLiteral(
        "INSERT INTO sale_Company (Name, Tel, Fax, Addr, Post, Digit) VALUES"
        " ('澄穗机电设备有限公司', '0571-88880000', '0571-88880001', '杭州市西湖区文一路1号', '310000', 2);"
        "INSERT INTO sale_Depart (DepartID, Name, Manager) VALUES ('D01', '销售一部', '王经理'),"
        " ('D02', '销售二部', '李经理'), ('D03', '销售三部', '赵经理'), ('D04', '工程部', '钱经理'), ('D05', '外贸部', '孙经理');"
        "INSERT INTO sale_Area (AreaID, Name) VALUES ('A01', '华东'), ('A02', '华南'), ('A03', '华北'), ('A04', '华中'),"
        " ('A05', '西南'), ('A06', '西北'), ('A07', '东北'), ('A08', '港澳台'), ('A09', '海外'), ('A10', '本市');"
        "INSERT INTO sale_CustomerGroup (GroupID, GroupName) VALUES ('G01', '经销商'), ('G02', '工程公司'),"
        " ('G03', '设计院'), ('G04', '终端用户'), ('G05', '政府采购');"
        "INSERT INTO sale_ContractGroup (GroupID, Item) VALUES ('H01', '供货合同'), ('H02', '工程合同'),"
        " ('H03', '维修合同'), ('H04', '框架协议'), ('H05', '外贸合同');"
        "INSERT INTO sale_FeeType (FeeID, Name) VALUES ('F01', '差旅费'), ('F02', '招待费'), ('F03', '运输费'),"
        " ('F04', '通讯费'), ('F05', '佣金');"
        "INSERT INTO sale_ContractPay_1Sample (Name, PayScale, Payday) VALUES ('预付款', 30, 0), ('到货款', 70, 30);"));
}

void fillSalesmen(const QSqlDatabase& db, const Scale& s)
{
    run(db, numbers("n", s.salesmen) + QStringLiteral(
        "INSERT INTO sale_Sales (SalesID, Name, DepartID, Tel, Mobile, Email)"
        " SELECT printf('S%03d', i), printf('销售员%03d', i), printf('D%02d', (i - 1) % 5 + 1),"
        "  printf('0571-8%07d', i), printf('139%08d', i), printf('s%03d@cs.cn', i) FROM n;"));
}

// Product codes are the whole path: level 1 '101'.., level 2 one's code + '01'.., level 3 two's
// code + '01'.. (lengths 3, 5 and 7, the defaults when sale_ProductDigit is empty).
void fillProducts(const QSqlDatabase& db, const Scale& s)
{
    run(db, numbers("a", s.productOnes) + QStringLiteral(
        "INSERT INTO sale_ProductOne (OneID, Name, Unit, Package, GroupName)"
        " SELECT printf('%03d', 100 + i), printf('产品%03d', i), '台', '木箱', '机电' FROM a;"));
    run(db, numbers("b", s.productTwos) + QStringLiteral(
        "INSERT INTO sale_ProductTwo (OneID, TwoID, Model)"
        " SELECT o.OneID, o.OneID || printf('%02d', b.i), 'M-' || o.OneID || printf('%02d', b.i)"
        " FROM sale_ProductOne o CROSS JOIN b ORDER BY o.OneID, b.i;"));
    run(db, numbers("c", s.productThrees) + QStringLiteral(
        "INSERT INTO sale_ProductThree (TwoID, ThreeID, Spec)"
        " SELECT t.TwoID, t.TwoID || printf('%02d', c.i), printf('%dkW', c.i * 5)"
        " FROM sale_ProductTwo t CROSS JOIN c ORDER BY t.TwoID, c.i;"));
}

// Each list prices every full path of the tree; list k is 5 % cheaper than list k - 1.
void fillPriceLists(const QSqlDatabase& db, const Scale& s)
{
    run(db, numbers("n", s.priceLists) + with(QStringLiteral(
        "INSERT INTO sale_ProductPrice (PriceID, Title, RecordDate)"
        " SELECT printf('P%02d', i), printf('%d号价格表', i), '{first}' FROM n;"),
        {{"first", s.firstDay.toString(Qt::ISODate)}}));
    run(db, QStringLiteral(
        "INSERT INTO sale_ProductPriceSub (Serial, PriceID, OneID, TwoID, ThreeID, Name, Model, Spec, Price)"
        " SELECT row_number() OVER (PARTITION BY p.PriceID ORDER BY h.ThreeID), p.PriceID, o.OneID, t.TwoID,"
        "  h.ThreeID, o.Name, t.Model, h.Spec,"
        "  round((100 + (h.UniqueID * 37) % 900) * (1 - 0.05 * (CAST(substr(p.PriceID, 2) AS INTEGER) - 1)), 2)"
        " FROM sale_ProductPrice p CROSS JOIN sale_ProductThree h"
        " JOIN sale_ProductTwo t ON t.TwoID = h.TwoID JOIN sale_ProductOne o ON o.OneID = t.OneID"
        " ORDER BY p.PriceID, h.ThreeID;"));
}

void fillCustomers(const QSqlDatabase& db, const Scale& s)
{
    run(db, numbers("n", s.customers) + with(QStringLiteral(
        "INSERT INTO sale_Customer (CustomerID, SalesID, AreaID, GroupID, Title, Addr, Post, Tel, Fax, Person,"
        "  Rel, RelTel, RelMobile, BankTax, BankAcc, BankName, RecordDate)"
        " SELECT printf('K%05d', i), printf('S%03d', (i - 1) % {salesmen} + 1), printf('A%02d', i % 10 + 1),"
        "  printf('G%02d', i % 5 + 1), printf('客户%05d有限公司', i), printf('某省某市工业园区%d号', i),"
        "  '310000', printf('0571-6%07d', i), printf('0571-7%07d', i), '张三', '李四', printf('0571-5%07d', i),"
        "  printf('138%08d', i), printf('33010%010d', i), printf('62220%010d', i), '工商银行',"
        "  date('{first}', '+' || (i % {days}) || ' days') FROM n;"),
        {{"salesmen", num(s.salesmen)}, {"first", s.firstDay.toString(Qt::ISODate)}, {"days", num(s.days)}}));
}

// Contract i (0-based) is numbered with its day's date and its place in that day, the daily
// number's form; its customer is spread over all customers, its salesman is its customer's.
void fillContracts(const QSqlDatabase& db, const Scale& s)
{
    const int days = qMax(s.days, (s.contracts + 998) / 999);
    const int perDay = qMax(1, (s.contracts + days - 1) / days);
    run(db, numbers("n", s.contracts) + with(QStringLiteral(
        ", c(i, k, d) AS (SELECT i - 1, ((i - 1) * 7919) % {customers} + 1,"
        "   date('{first}', '+' || ((i - 1) / {perDay}) || ' days') FROM n)"
        " INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, Title, RecordDate, Bail, GroupID, PriceID,"
        "  Discount, AssureAmount, AssureLimit, Content, Remark, Consignment)"
        " SELECT replace(d, '-', '') || '-' || printf('%03d', i % {perDay} + 1),"
        "  printf('S%03d', (k - 1) % {salesmen} + 1), printf('K%05d', k), printf('客户%05d第%d号供货合同', k, i + 1),"
        "  d, (i % 10) * 100.0, printf('H%02d', i % 5 + 1), printf('P%02d', i % {lists} + 1), (i % 3) * 5.0,"
        "  (i % 7) * 1000.0, date(d, '+1 year'), '一、供货范围：见订单明细。' || char(10) || '二、交货地点：买方指定地点。',"
        "  NULL, '汽运' FROM c ORDER BY i;"),
        {{"customers", num(s.customers)}, {"first", s.firstDay.toString(Qt::ISODate)}, {"perDay", num(perDay)},
         {"salesmen", num(s.salesmen)}, {"lists", num(s.priceLists)}}));
}

// The first contract gets bigContractLines lines; the other lines fall on the other contracts
// pseudo-randomly, so some contracts have none and some several, in the same shares at every
// size: with three lines a contract, about one contract in twenty has none. (A bare i * 48271
// modulo the contracts left 22 % of them without lines at 100,000 and 0.6 % at 1,000,000, so a
// cost per contract seemed to grow faster than the file.) The line number is mixed by an
// integer hash, xor written as (a | b) - (a & b), kept below 2^32 so no product overflows.
// Lines are entered contract by contract (running UniqueOrderID), priced from the contract's
// list less its discount.
void fillContractLines(const QSqlDatabase& db, const Scale& s)
{
    const qint64 total = qMax(s.lines, s.bigContractLines);
    const qint64 products = qint64(s.productOnes) * s.productTwos * s.productThrees;
    run(db, numbers("n", qMax<qint64>(1, total)) + with(QStringLiteral(
        ", h1(i, a) AS (SELECT i, (((i >> 16) | i) - ((i >> 16) & i)) * 73244475 % 4294967296 FROM n WHERE i <= {total}),"
        " h2(i, b) AS (SELECT i, (((a >> 16) | a) - ((a >> 16) & a)) * 73244475 % 4294967296 FROM h1),"
        " l(i, c, p) AS (SELECT i,"
        "   CASE WHEN i <= {big} THEN 1 ELSE (((b >> 16) | b) - ((b >> 16) & b)) % {others} + 2 END,"
        "   (i * 31) % {products} + 1 FROM h2)"
        " INSERT INTO sale_ContractList (ContractID, UniqueOrderID, OneID, TwoID, ThreeID, Name, Model, Spec,"
        "  Num, Price, HaveSend)"
        " SELECT k.ContractID, row_number() OVER (ORDER BY l.c, l.i), q.OneID, q.TwoID, q.ThreeID, q.Name, q.Model,"
        "  q.Spec, 1 + l.i % 50, q.Price * (100 - k.Discount) / 100, 0"
        " FROM l JOIN sale_Contract k ON k.UniqueID = l.c"
        " JOIN sale_ProductThree h ON h.UniqueID = l.p JOIN sale_ProductTwo t ON t.TwoID = h.TwoID"
        " JOIN sale_ProductPriceSub q"
        "  ON q.PriceID = k.PriceID AND q.OneID = t.OneID AND q.TwoID = t.TwoID AND q.ThreeID = h.ThreeID"
        " ORDER BY l.c, l.i;"),
        {{"big", num(s.bigContractLines)}, {"others", num(qMax(1, s.contracts - 1))}, {"products", num(products)},
         {"total", num(total)}}));
}

// Every contract carries a copy of the default payment terms.
void fillContractTerms(const QSqlDatabase& db, const Scale&)
{
    run(db, QStringLiteral(
        "INSERT INTO sale_ContractPay_1 (ContractID, PayScale, Payday)"
        " SELECT c.ContractID, t.PayScale, t.Payday FROM sale_Contract c CROSS JOIN sale_ContractPay_1Sample t"
        " ORDER BY c.UniqueID, t.UniqueID;"));
}

} // namespace

Scale scaleFromArgs(int argc, char** argv)
{
    Scale scale;
    if (argc > 1) {
        scale.contracts = QString::fromLocal8Bit(argv[1]).toInt();
        scale.lines = 3 * scale.contracts;   // three lines a contract, unless told otherwise
    }
    if (argc > 2)
        scale.lines = QString::fromLocal8Bit(argv[2]).toInt();
    return scale;
}

const std::vector<Stage>& stages()
{
    static const std::vector<Stage> list{
        {"settings and code lists", fillSettings},
        {"salesmen", fillSalesmen},
        {"product tree", fillProducts},
        {"price lists", fillPriceLists},
        {"customers", fillCustomers},
        {"contracts", fillContracts},
        {"contract lines", fillContractLines},
        {"payment terms", fillContractTerms},
        {"shipments", [](const QSqlDatabase& db, const Scale& s) {
             fillShipments(db, ShipmentScale{s.contracts, s.lines, s.firstDay, s.days});
         }},
        {"transport costs and expenses", [](const QSqlDatabase& db, const Scale& s) {
             fillCosts(db, CostScale{s.contracts, s.firstDay, s.days});
         }},
        {"receipts and settlements", [](const QSqlDatabase& db, const Scale&) { fillReceipts(db); }},
    };
    return list;
}

const std::vector<Rule>& rules()
{
    static const std::vector<Rule> list{
        {"every customer's salesman exists",
         "SELECT count(*) FROM sale_Customer c WHERE NOT EXISTS (SELECT 1 FROM sale_Sales s WHERE s.SalesID = c.SalesID)"},
        {"contract numbers are unique in any letter case",
         "SELECT count(*) - count(DISTINCT upper(ContractID)) FROM sale_Contract"},
        {"a contract number is its date and a three-digit suffix",
         "SELECT count(*) FROM sale_Contract WHERE ContractID NOT GLOB '[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]-[0-9][0-9][0-9]'"
         " OR substr(ContractID, 1, 8) <> replace(RecordDate, '-', '')"},
        {"a contract's customer exists and its salesman is the customer's",
         "SELECT count(*) FROM sale_Contract k LEFT JOIN sale_Customer c ON c.CustomerID = k.CustomerID"
         " WHERE c.CustomerID IS NULL OR c.SalesID <> k.SalesID"},
        {"a contract's price list exists",
         "SELECT count(*) FROM sale_Contract k WHERE NOT EXISTS (SELECT 1 FROM sale_ProductPrice p WHERE p.PriceID = k.PriceID)"},
        {"a contract's terms add up to 100 %",
         "SELECT count(*) FROM sale_Contract k WHERE (SELECT total(PayScale) FROM sale_ContractPay_1 t"
         " WHERE t.ContractID = k.ContractID) <> 100"},
        {"every line belongs to a contract",
         "SELECT count(*) FROM sale_ContractList l WHERE NOT EXISTS (SELECT 1 FROM sale_Contract k WHERE k.ContractID = l.ContractID)"},
        {"line numbers are unique",
         "SELECT count(*) - count(DISTINCT UniqueOrderID) FROM sale_ContractList"},
        {"a line's product is a path of the tree with its texts",
         "SELECT count(*) FROM sale_ContractList l LEFT JOIN sale_ProductThree h ON h.ThreeID = l.ThreeID"
         " LEFT JOIN sale_ProductTwo t ON t.TwoID = h.TwoID LEFT JOIN sale_ProductOne o ON o.OneID = t.OneID"
         " WHERE o.OneID IS NULL OR l.TwoID <> t.TwoID OR l.OneID <> o.OneID OR l.Name <> o.Name"
         " OR l.Model <> t.Model OR l.Spec <> h.Spec"},
        {"a line's price is its contract's list price less the discount",
         "SELECT count(*) FROM sale_ContractList l JOIN sale_Contract k ON k.ContractID = l.ContractID"
         " JOIN sale_ProductPriceSub q ON q.PriceID = k.PriceID AND q.ThreeID = l.ThreeID"
         " WHERE abs(l.Price - q.Price * (100 - k.Discount) / 100) > 1e-9"},
        {"nothing is shipped beyond what was ordered",
         "SELECT count(*) FROM sale_ContractList WHERE HaveSend > Num OR HaveSend < 0"},
        {"a freight row's shipment is its customer's",
         "SELECT count(*) FROM sale_TrafficList t LEFT JOIN sale_Consignment c ON c.ConsigID = t.ConsigID"
         " WHERE c.ConsigID IS NULL OR c.CustomerID <> t.CustomerID"},
        {"an expense is booked to its customer's salesman",
         "SELECT count(*) FROM sale_FeeManager f LEFT JOIN sale_Customer c ON c.CustomerID = f.CustomerID"
         " WHERE c.CustomerID IS NULL OR c.SalesID <> f.SalesID"},
        {"a ledger row owes its amount less what was received, to the cent",
         "SELECT count(*) FROM sale_ReckonCenter WHERE abs(Arrearage - (SendAmount - Payment)) >= 0.005"},
        // Receipts and settlements are in cents, while a row's amount may carry a fraction of a
        // cent that a row paid in full receives as well: half a cent apart at most.
        {"a ledger row received what its settlements put on it, never more than its amount",
         "SELECT count(*) FROM sale_ReckonCenter r LEFT JOIN (SELECT ConsigID, total(ReckonAmount) AS s"
         " FROM sale_ReckonCollection GROUP BY ConsigID) c ON c.ConsigID = r.ConsigID"
         " WHERE abs(r.Payment - ifnull(c.s, 0)) > 0.00501 OR r.Payment > r.SendAmount + 0.00501 OR r.Payment < 0"},
        {"a receipt settles no more than its amount",
         "SELECT count(*) FROM sale_Payment p JOIN (SELECT UniqueCollection, total(ReckonAmount) AS s"
         " FROM sale_ReckonCollection GROUP BY UniqueCollection) c ON c.UniqueCollection = p.UniqueCollection"
         " WHERE c.s > p.Amount + 0.00001"},
    };
    return list;
}

QStringList brokenRules(const QSqlDatabase& db)
{
    QStringList broken;
    for (const Rule& r : rules()) {
        QSqlQuery q(db);
        if (!q.exec(QString::fromUtf8(r.violations)) || !q.next())
            throw cs::db::DbError(QStringLiteral("rule \"%1\" could not be checked").arg(QLatin1String(r.name)));
        if (const qint64 n = q.value(0).toLongLong(); n != 0)
            broken << QStringLiteral("%1 (%2 rows)").arg(QLatin1String(r.name)).arg(n);
    }
    return broken;
}

namespace {
// A new file of the current schema, recording its version as the supplied database does, so the
// program takes it for what it is and upgrades it as a clerk's file when the schema next changes.
QSqlDatabase createSchemaFile(const QString& path, const QString& name)
{
    if (QFileInfo::exists(path))
        throw cs::db::DbError(QStringLiteral("%1 exists already: a new database is made in a new file, and no file "
                                             "is replaced").arg(path));
    QSqlDatabase db = cs::db::createDatabaseFile(path, name);
    cs::db::applySchemaFolder(db, QStringLiteral(CHENGSUI_SCHEMA_DIR));
    run(db, QStringLiteral("PRAGMA user_version = %1").arg(cs::schema::kVersion));
    return db;
}
} // namespace

void openFreshDatabase(const QString& path)
{
    const QString name = QStringLiteral("cs_bench_build");
    createSchemaFile(path, name);
    cs::db::closeConnection(name);
    cs::db::openConnection(path);
}

void generateDatabase(const QString& path, const Scale& scale, bool verbose)
{
    const QString name = QStringLiteral("cs_bench_generate");
    {
        QSqlDatabase db = createSchemaFile(path, name);
        // A file made to be thrown away: no journal, no waiting for the disk.
        run(db, QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -200000;"));
        run(db, QStringLiteral("BEGIN"));
        try {
            for (const Stage& st : stages()) {
                QElapsedTimer t;
                t.start();
                st.fill(db, scale);
                if (verbose)
                    std::printf("  %-24s %8lld ms\n", st.name, static_cast<long long>(t.elapsed()));
            }
            const QStringList broken = brokenRules(db);
            if (!broken.isEmpty())
                throw cs::db::DbError(QStringLiteral("generated rows break: ") + broken.join(QStringLiteral("; ")));
            run(db, QStringLiteral("COMMIT"));
        } catch (...) {
            run(db, QStringLiteral("ROLLBACK"));
            throw;
        }
        // No ANALYZE: the supplied database has no statistics either, and the benches should meet
        // the query planner the program meets.
        run(db, QStringLiteral("PRAGMA journal_mode = DELETE;"));
    }
    cs::db::closeConnection(name);
}

QString copyOfDatabase(const QString& given, const QString& dir)
{
    const QString copy = dir + QStringLiteral("/copy-") + QFileInfo(given).fileName();
    if (!QFileInfo(given).isFile() || !QFile::copy(given, copy))
        throw cs::db::DbError(QStringLiteral("%1 could not be copied to %2").arg(given, copy));
    return copy;
}

QString databaseToChange(const char* arg, const QString& dir, const Scale& scale, bool verbose)
{
    const QString given = arg ? QString::fromLocal8Bit(arg) : QString();
    if (!given.isEmpty() && QFileInfo::exists(given)) {
        if (verbose)
            std::printf("working on a copy of %s\n", arg);
        return copyOfDatabase(given, dir);
    }
    const QString path = given.isEmpty() ? dir + QStringLiteral("/bench.db") : given;
    QElapsedTimer t;
    t.start();
    generateDatabase(path, scale, false);
    if (verbose)
        std::printf("database (%d contracts, %d lines) %.1f s\n", scale.contracts, scale.lines, t.elapsed() / 1000.0);
    return path;
}

QString bigContractId()
{
    return cs::db::scalar(QStringLiteral("SELECT ContractID FROM sale_Contract WHERE UniqueID = 1")).toString();
}

} // namespace cs::bench
