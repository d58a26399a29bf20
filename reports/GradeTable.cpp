#include "reports/GradeTable.h"
#include "common/SalesmanCode.h"
#include "platform/db/Database.h"
#include "platform/format/DateFormat.h"

namespace cs::reports {

namespace {

// One statement per measure, each document counted once, under the salesman its code stands for.
// The documents are summed per code first, so each code's salesman is joined once rather than
// once a document. :b and :e bound the period as [first day, last day + "~"]: a stored date that
// carries a time of day still counts on its day, and the last day of year 9999 too.
#define CS_PER_SALESMAN(columns, sums, perCode)                                                             \
    "INSERT INTO Temp_Grade (Name, " columns ") SELECT s.Name, " sums " FROM (" perCode ") AS x"             \
    " JOIN sale_Sales AS s ON " CS_SALESMAN_BY_CODE("s", "x.SalesID") " GROUP BY s.Name"
const char* const kSteps[] = {
    // Contracts without lines add 0: later arithmetic reads every measure.
    CS_PER_SALESMAN("OrderAmount, OrderNum", "total(x.a), total(x.n)",
                    "SELECT c.SalesID, total(l.Num * l.Price) AS a, total(l.Num) AS n FROM sale_Contract AS c"
                    " LEFT JOIN sale_ContractList AS l ON l.ContractID = c.ContractID"
                    " WHERE c.RecordDate >= :b AND c.RecordDate <= :e GROUP BY c.SalesID"),
    CS_PER_SALESMAN("SendNum, SendAmount", "total(x.n), total(x.a)",
                    "SELECT l.SalesID, total(l.Num) AS n, total(l.Num * l.Price) AS a FROM sale_ConsignmentList AS l"
                    " WHERE l.RecordDate >= :b AND l.RecordDate <= :e GROUP BY l.SalesID"),
    // What is owed now, whatever the period.
    CS_PER_SALESMAN("Arrage, OverDue", "total(x.a), total(x.o)",
                    "SELECT r.SalesID, total(r.Arrearage) AS a, total(r.OverDue) AS o FROM sale_ReckonCenter AS r"
                    " GROUP BY r.SalesID"),
    CS_PER_SALESMAN("Payment", "total(x.a)",
                    "SELECT p.SalesID, total(p.Amount) AS a FROM sale_Payment AS p"
                    " WHERE p.RecordDate >= :b AND p.RecordDate <= :e GROUP BY p.SalesID"),
    CS_PER_SALESMAN("Traffic", "total(x.a)",
                    "SELECT t.SalesID, total(t.Fee) AS a FROM sale_TrafficList AS t"
                    " WHERE t.RecordDate >= :b AND t.RecordDate <= :e GROUP BY t.SalesID"),
    CS_PER_SALESMAN("Fee", "total(x.a)",
                    "SELECT f.SalesID, total(f.FeeFund) AS a FROM sale_FeeManager AS f"
                    " WHERE f.RecordDate >= :b AND f.RecordDate <= :e GROUP BY f.SalesID"),
};
#undef CS_PER_SALESMAN

} // namespace

void FillGradeTable(const GradePeriod& period)
{
    const cs::db::Params bounds{{QStringLiteral("b"), cs::fmt::formatDate(period.from)},
                                {QStringLiteral("e"), cs::fmt::formatDate(period.to) + QLatin1Char('~')}};
    cs::db::Transaction t(cs::db::TxScope::Private);
    cs::db::execute(QStringLiteral("DELETE FROM Temp_Grade"));
    for (const char* sql : kSteps) {
        const QString s = QString::fromLatin1(sql);
        cs::db::execute(s, s.contains(QLatin1String(":b")) ? bounds : cs::db::Params{});
    }
    t.commit();
}

void FillGradeTable(int year) { FillGradeTable(GradePeriod::year(year)); }

void FillGradeTable(const QDate& from, const QDate& to) { FillGradeTable(GradePeriod{from, to}); }

} // namespace cs::reports
