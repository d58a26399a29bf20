#include "reports/GradeTable.h"
#include "common/SalesmanCode.h"
#include "platform/db/Database.h"
#include "platform/format/DateFormat.h"

namespace cs::reports {

namespace {

// One statement per measure, each document counted once, under the salesman its code stands for.
// :b and :e bound the period as [first day, last day + "~"]: a stored date that carries a time of
// day still counts on its day, and the last day of year 9999 too.
const char* const kSteps[] = {
    // Contracts without lines add 0: later arithmetic reads every measure.
    "INSERT INTO Temp_Grade (Name, OrderAmount, OrderNum) "
    "SELECT s.Name, total(l.Num * l.Price), total(l.Num) FROM sale_Contract AS c "
    "LEFT JOIN sale_ContractList AS l ON l.ContractID = c.ContractID "
    "JOIN sale_Sales AS s ON " CS_SALESMAN_BY_CODE("s", "c.SalesID") " "
    "WHERE c.RecordDate >= :b AND c.RecordDate <= :e GROUP BY s.Name",
    "INSERT INTO Temp_Grade (Name, SendNum, SendAmount) "
    "SELECT s.Name, total(l.Num), total(l.Num * l.Price) FROM sale_ConsignmentList AS l "
    "JOIN sale_Sales AS s ON " CS_SALESMAN_BY_CODE("s", "l.SalesID") " "
    "WHERE l.RecordDate >= :b AND l.RecordDate <= :e GROUP BY s.Name",
    // What is owed now, whatever the period.
    "INSERT INTO Temp_Grade (Name, Arrage, OverDue) "
    "SELECT s.Name, total(r.Arrearage), total(r.OverDue) FROM sale_ReckonCenter AS r "
    "JOIN sale_Sales AS s ON " CS_SALESMAN_BY_CODE("s", "r.SalesID") " GROUP BY s.Name",
    "INSERT INTO Temp_Grade (Name, Payment) "
    "SELECT s.Name, total(p.Amount) FROM sale_Payment AS p JOIN sale_Sales AS s ON " CS_SALESMAN_BY_CODE("s", "p.SalesID") " "
    "WHERE p.RecordDate >= :b AND p.RecordDate <= :e GROUP BY s.Name",
    "INSERT INTO Temp_Grade (Name, Traffic) "
    "SELECT s.Name, total(t.Fee) FROM sale_TrafficList AS t JOIN sale_Sales AS s ON " CS_SALESMAN_BY_CODE("s", "t.SalesID") " "
    "WHERE t.RecordDate >= :b AND t.RecordDate <= :e GROUP BY s.Name",
    "INSERT INTO Temp_Grade (Name, Fee) "
    "SELECT s.Name, total(f.FeeFund) FROM sale_FeeManager AS f JOIN sale_Sales AS s ON " CS_SALESMAN_BY_CODE("s", "f.SalesID") " "
    "WHERE f.RecordDate >= :b AND f.RecordDate <= :e GROUP BY s.Name",
};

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
