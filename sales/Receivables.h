#pragma once
// The receivables ledger's batch work: the computation of instalments and their ageing, and the
// month snapshot. No widgets: the windows ask their questions and call these. Each is one
// transaction: a failure leaves the ledger and the work tables as they were and throws
// cs::db::DbError.
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace cs::sales {

// ---- pure rules, the reference for the statements below

// Places what a shipment still owes on its instalments, given in allocation order (newest
// contract's latest instalment first). An instalment carries its whole amount while more is
// owed than it; the first one that is not exceeded takes the rest, and the later ones nothing.
// An instalment without an amount (a contract without payment terms) takes the whole rest. A
// negative amount owed goes whole onto the first instalment. Amounts are compared in cents, so
// a floating residue never carries over.
std::vector<double> allocateArrears(double owed, const std::vector<std::optional<double>>& amounts);

// Ageing of one instalment's arrears as of today.
struct Ageing {
    double notDue = 0;   // OverDueNo
    double due = 0;      // OverDue
    double d30 = 0, d60 = 0, d90 = 0, d120 = 0, up = 0;
    int overDueDay = 0;  // days past due, 0 for an instalment not yet due
};
// An instalment without a due date falls in no band.
Ageing ageInstalment(double arrearage, const std::optional<QDate>& due, const QDate& today);

// ---- batch work

// Rebuilds sale_ReckonReceivable from the opening balances and the shipments' contracts and
// payment terms, places the arrears, ages them as of today and writes the per-row sums into the
// ageing columns of sale_ReckonCenter.
void computeReceivables(const QDate& today);

// True when the month already has a snapshot.
bool monthSnapshotExists(int year, int month);
// Replaces the month's snapshot with the ledger's current sums per salesman and customer.
void takeMonthSnapshot(int year, int month);
// The year and month typed into the snapshot window: whole numbers, year 1..9999, month 1..12.
// Empty or impossible text gives nullopt and the message to show.
struct YearMonth {
    int year = 0;
    int month = 0;
};
std::optional<YearMonth> parseYearMonth(const QString& yearText, const QString& monthText, QString* message);

} // namespace cs::sales
