#include "sales/Receivables.h"
#include "common/OpeningKey.h"
#include "platform/db/Database.h"
#include "platform/db/PlannerStatistics.h"

#include <cmath>

namespace cs::sales {

namespace {

// Half a cent: amounts closer than this are the same amount.
constexpr double kHalfCent = 0.005;

using cs::common::isOpeningRow;
using cs::common::isShipmentRow;

// The ageing columns of an instalment from its arrears and its days past due (NULL without a due
// date, which puts it in no band).
QString ageingColumns(const QString& arr, const QString& days)
{
    return QStringLiteral(
               "CASE WHEN %2 < 0 THEN %1 ELSE 0 END, "
               "CASE WHEN %2 >= 0 THEN %1 ELSE 0 END, "
               "CASE WHEN %2 BETWEEN 1 AND 30 THEN %1 ELSE 0 END, "
               "CASE WHEN %2 BETWEEN 31 AND 60 THEN %1 ELSE 0 END, "
               "CASE WHEN %2 BETWEEN 61 AND 90 THEN %1 ELSE 0 END, "
               "CASE WHEN %2 BETWEEN 91 AND 120 THEN %1 ELSE 0 END, "
               "CASE WHEN %2 > 120 THEN %1 ELSE 0 END, "
               "CASE WHEN %2 >= 0 THEN %2 ELSE 0 END")
        .arg(arr, days);
}

const char* const kAgeingTargets = "OverDueNo, OverDue, OverDue30, OverDue60, OverDue90, OverDue120, OverDueUp, OverDueDay";

// Whole days from a stored date to today (bound as :tjd, the Julian day of today's midnight).
QString daysPastDue(const QString& dateColumn)
{
    return QStringLiteral("CAST(round(:tjd - julianday(substr(%1, 1, 10))) AS INTEGER)").arg(dateColumn);
}

// The days of the first and the last date a date column holds (0001-01-01 and 9999-12-31, as
// julianday() gives them). A due date is kept between them: days in transit or until payment that
// a file edited elsewhere holds by the million give a date still, one that ages as due long ago
// or not yet due, never none.
constexpr double kFirstDay = 1721425.5;
constexpr double kLastDay = 5373483.5;

// An instalment without an amount stands for "the whole rest" in the running sums: it exceeds
// any amount owed, so every instalment after it gets nothing.
constexpr const char* kNoAmount = "1e300";

} // namespace

std::vector<double> allocateArrears(double owed, const std::vector<std::optional<double>>& amounts)
{
    std::vector<double> placed(amounts.size(), 0.0);
    if (std::fabs(owed) < kHalfCent)
        return placed;
    double rest = owed;
    for (size_t i = 0; i < amounts.size(); ++i) {
        if (i > 0 && rest < kHalfCent)
            break;
        if (amounts[i] && rest - *amounts[i] >= kHalfCent) {
            placed[i] = *amounts[i];
            rest -= *amounts[i];
        } else {
            placed[i] = rest;
            break;
        }
    }
    return placed;
}

Ageing ageInstalment(double arrearage, const std::optional<QDate>& due, const QDate& today)
{
    Ageing a;
    if (!due || !due->isValid())
        return a;
    const qint64 d = due->daysTo(today);
    if (d < 0) {
        a.notDue = arrearage;
        return a;
    }
    a.due = arrearage;
    a.overDueDay = int(d);
    if (d >= 1 && d <= 30)
        a.d30 = arrearage;
    else if (d >= 31 && d <= 60)
        a.d60 = arrearage;
    else if (d >= 61 && d <= 90)
        a.d90 = arrearage;
    else if (d >= 91 && d <= 120)
        a.d120 = arrearage;
    else if (d > 120)
        a.up = arrearage;
    return a;
}

void computeReceivables(const QDate& today)
{
    using cs::db::execute;
    // Julian day of today's midnight, as SQLite's julianday() gives it for a date.
    const cs::db::Params day{{QStringLiteral("tjd"), double(today.toJulianDay()) - 0.5}};

    cs::db::Transaction t;
    execute(QStringLiteral("DELETE FROM sale_ReckonReceivable"));
    // The per-row sums go straight into the ledger below; their holding table stays empty.
    execute(QStringLiteral("DELETE FROM sale_ReckonOverDue"));

    // An opening balance is one instalment due on the customer's opening due date, carrying the
    // opening row's current arrears. An opening row whose customer row is gone (or keys it no
    // longer) has no due date and no amount: Null, not an amount of 0.
    execute(QStringLiteral(
                "INSERT INTO sale_ReckonReceivable (SalesID, CustomerID, ConsigID, SendDate, ReceDate, ReceAmount, "
                "Arrearage, %1) "
                "SELECT SalesID, CustomerID, ConsigID, SendDate, ReceDate, ReceAmount, arr, %2 FROM ("
                " SELECT r.SalesID, r.CustomerID, r.ConsigID, r.SendDate, c.ReceDate,"
                "  c.InitArrearage AS ReceAmount,"
                "  coalesce(r.Arrearage, 0) AS arr, %3 AS d"
                " FROM sale_ReckonCenter AS r"
                " LEFT JOIN sale_Customer AS c ON c.ConsigID = r.ConsigID AND c.CustomerID = r.CustomerID"
                " WHERE %4 ORDER BY r.UniqueID)")
                .arg(QLatin1String(kAgeingTargets), ageingColumns(QStringLiteral("arr"), QStringLiteral("d")),
                     daysPastDue(QStringLiteral("c.ReceDate")), isOpeningRow(QStringLiteral("r.ConsigID"))),
            day);

    // The shipments' instalments: per shipment and contract, one per payment term, due the
    // term's days after the shipping date plus the days in transit. The arrears go on the
    // newest contract's latest instalment first (see allocateArrears).
    const QString terms = QStringLiteral(
        "SELECT s.rid, s.SalesID, s.CustomerID, s.ConsigID, s.SendDate, s.Days, s.owed, s.ContractID,"
        " s.ContractSum, s.ContractAmount, k.RecordDate AS ContractDate, p.UniqueID AS pid,"
        " CASE WHEN p.UniqueID IS NULL THEN NULL"
        "  ELSE date(min(max(julianday(s.SendDate) + coalesce(s.Days, 0) + coalesce(p.Payday, 0), %2), %3)) END"
        "  AS ReceDate,"
        " s.ContractAmount * p.PayScale / 100.0 AS ReceAmount"
        " FROM (SELECT r.UniqueID AS rid, r.SalesID, r.CustomerID, r.ConsigID, r.SendDate, r.Days,"
        "        coalesce(r.Arrearage, 0) AS owed, l.ContractID,"
        "        sum(l.Num) AS ContractSum, sum(l.Num * l.Price) AS ContractAmount"
        "       FROM sale_ReckonCenter AS r LEFT JOIN sale_ConsignmentList AS l ON l.ConsigID = r.ConsigID"
        "       WHERE %1 GROUP BY r.UniqueID, l.ContractID) AS s"
        " LEFT JOIN sale_Contract AS k ON k.ContractID = s.ContractID"
        " LEFT JOIN sale_ContractPay_1 AS p ON p.ContractID = k.ContractID")
                              .arg(isShipmentRow(QStringLiteral("r.ConsigID")), QString::number(kFirstDay, 'f', 1),
                                   QString::number(kLastDay, 'f', 1));
    const QString order = QStringLiteral("PARTITION BY rid ORDER BY ContractDate DESC, ReceDate DESC, pid DESC");
    // cum: the amounts up to and including each instalment, one without an amount counting as
    // more than anything owed. An instalment is reached when it is the first or when every one
    // before it left at least half a cent still owed (the largest earlier cum is below it).
    const QString running = QStringLiteral(
        "SELECT t.*, sum(coalesce(ReceAmount, %1)) OVER (%2 ROWS UNBOUNDED PRECEDING) AS cum FROM (%3) AS t")
                                .arg(QLatin1String(kNoAmount), order, terms);
    const QString reached = QStringLiteral(
        "SELECT u.*, coalesce(sum(coalesce(ReceAmount, 0)) OVER p, 0) AS prior,"
        " coalesce(max(cum) OVER p <= owed - %1, 1) AS reached"
        " FROM (%2) AS u WINDOW p AS (%3 ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING)")
                                .arg(kHalfCent).arg(running, order);
    const QString placed = QStringLiteral(
        "SELECT v.*, CASE WHEN abs(owed) < %1 OR NOT reached THEN 0"
        "  WHEN ReceAmount IS NOT NULL AND owed - prior - ReceAmount >= %1 THEN ReceAmount"
        "  ELSE owed - prior END AS arr, %2 AS d FROM (%3) AS v")
                               .arg(kHalfCent).arg(daysPastDue(QStringLiteral("ReceDate")), reached);
    execute(QStringLiteral(
                "INSERT INTO sale_ReckonReceivable (SalesID, CustomerID, ConsigID, SendDate, Days, ContractID,"
                " ContractNum, ContractAmount, ContractDate, ReceDate, ReceAmount, Arrearage, %1) "
                "SELECT SalesID, CustomerID, ConsigID, SendDate, Days, ContractID, ContractSum, ContractAmount,"
                " ContractDate, ReceDate, ReceAmount, arr, %2 FROM (%3)")
                .arg(QLatin1String(kAgeingTargets), ageingColumns(QStringLiteral("arr"), QStringLiteral("d")), placed),
            day);

    // Every ledger row with instalments gets their sums; a row without any keeps its last ageing.
    execute(QStringLiteral(
        "UPDATE sale_ReckonCenter SET OverDueNo = s.a, OverDue = s.b, OverDue30 = s.c, OverDue60 = s.d,"
        " OverDue90 = s.e, OverDue120 = s.f, OverDueUp = s.g"
        " FROM (SELECT ConsigID, sum(OverDueNo) AS a, sum(OverDue) AS b, sum(OverDue30) AS c, sum(OverDue60) AS d,"
        "        sum(OverDue90) AS e, sum(OverDue120) AS f, sum(OverDueUp) AS g"
        "       FROM sale_ReckonReceivable GROUP BY ConsigID) AS s"
        " WHERE sale_ReckonCenter.ConsigID = s.ConsigID"));
    t.commit();
    cs::db::keepPlannerStatistics();
}

bool monthSnapshotExists(int year, int month)
{
    return cs::db::exists(QStringLiteral("SELECT 1 FROM sale_ReckonBackup WHERE Cy = :y AND Cm = :m"),
                          {{QStringLiteral("y"), year}, {QStringLiteral("m"), month}});
}

void takeMonthSnapshot(int year, int month)
{
    const cs::db::Params p{{QStringLiteral("y"), year}, {QStringLiteral("m"), month}};
    cs::db::Transaction t;
    cs::db::execute(QStringLiteral("DELETE FROM sale_ReckonBackup WHERE Cy = :y AND Cm = :m"), p);
    // Every ledger row is read: one pass over the table and one sort beat walking an index.
    cs::db::execute(QStringLiteral(
                        "INSERT INTO sale_ReckonBackup (Cy, Cm, SalesID, CustomerID, SendNum, SendAmount, Payment,"
                        " Arrearage, OverDue, OverDueNo, OverDue30, OverDue60, OverDue90, OverDue120, OverDueUp)"
                        " SELECT :y, :m, SalesID, CustomerID, sum(SendNum), sum(SendAmount), sum(Payment), sum(Arrearage),"
                        " sum(OverDue), sum(OverDueNo), sum(OverDue30), sum(OverDue60), sum(OverDue90), sum(OverDue120),"
                        " sum(OverDueUp) FROM sale_ReckonCenter NOT INDEXED GROUP BY SalesID, CustomerID"),
                    p);
    t.commit();
}

std::optional<YearMonth> parseYearMonth(const QString& yearText, const QString& monthText, QString* message)
{
    auto fail = [&](const QString& text) -> std::optional<YearMonth> {
        if (message)
            *message = text;
        return std::nullopt;
    };
    const QString y = yearText.trimmed();
    const QString m = monthText.trimmed();
    if (y.isEmpty())
        return fail(QStringLiteral("请输入年份。"));
    if (m.isEmpty())
        return fail(QStringLiteral("请输入月份。"));
    bool okY = false, okM = false;
    const int year = y.toInt(&okY);
    const int month = m.toInt(&okM);
    if (!okY || year < 1 || year > 9999)
        return fail(QStringLiteral("年份不对，请输入1到9999之间的年份。"));
    if (!okM || month < 1 || month > 12)
        return fail(QStringLiteral("月份不对，请输入1到12之间的月份。"));
    return YearMonth{year, month};
}

} // namespace cs::sales
