#pragma once
// Settling receipts against the receivables ledger: the one place that moves money between a
// ledger row's Arrearage and Payment and records the pair (row, receipt) in
// sale_ReckonCollection. Used by the automatic settlement at a receipt's save, the double-click
// and the typed amount of the collection window.
//
// Money is compared in whole cents: a row is still owed when it owes at least one cent, a
// receipt has a balance when at least one cent of it is left. A settlement that clears a row
// takes exactly the row's arrears (the row is left at 0), one that uses up a receipt takes
// exactly what was left of it, and settlements that come to less than half a cent are removed,
// so no floating-point residue keeps a row open or a receipt blocked.
//
// Every function that writes runs as one transaction, or inside the caller's, and throws
// cs::db::DbError when the database refuses; nothing is then changed.
#include <QString>
#include <optional>
#include <vector>

namespace cs::sales {

// ---- the arithmetic, without the database

// At least one cent (rounded half-up) is owed.
bool stillOwed(double arrearage);
// What a receipt with balance left takes from a row owing arrearage: the whole arrears when the
// balance covers them to the cent, otherwise the balance; 0 when either is below one cent.
double settleTake(double balance, double arrearage);
// What AutoSettle takes from each row (arrears in UniqueID order) with a receipt's balance:
// rows owing less than a cent are passed over, and it stops once the balance is used up.
std::vector<double> planAutoSettle(double balance, const std::vector<double>& arrears);

// The refusals of a typed settled amount, in the order they are tested.
enum class TypedRefusal { None, Negative, AboveArrears, NoBalance };
// settledBefore: what the receipt had settled on the row; typed: the new amount; arrearage: the
// row's arrears before the change; balance: the receipt's balance before the change.
TypedRefusal checkTypedAmount(double settledBefore, double typed, double arrearage, double balance);
// The warning of a refusal; empty for None.
QString refusalText(TypedRefusal r);

// ---- the ledger

struct Receipt {
    int uniqueCollection = 0;
    QString recordDate;
    double amount = 0;
};
// The receipt with this number (the one inserted last, should the number repeat).
std::optional<Receipt> findReceipt(int uniqueCollection);
// Amount minus what the receipt has settled so far (Amount when nothing).
double receiptBalance(int uniqueCollection);
// What the receipt has settled on the ledger row with this ConsigID (0 when nothing).
double settledAmount(const QString& consigId, int uniqueCollection);

// Settles the customer's rows still owed, in UniqueID order (opening-balance rows included),
// with what is left of the receipt; stops when the receipt is used up. Returns the number of
// rows settled.
int AutoSettle(const QString& customerId, int uniqueCollection);

// The double-click on a ledger row's settled amount: settles what the receipt can still give,
// up to the row's arrears; when there is nothing to settle (the row is paid or the receipt used
// up) gives back what the receipt had settled on the row. Removes zero settlements afterwards.
enum class ClickOutcome { Settled, GivenBack, Nothing };
ClickOutcome settleOrGiveBack(qint64 ledgerId, int uniqueCollection);
// Settles one row (as far as the receipt reaches); returns what it took.
double settleRow(qint64 ledgerId, int uniqueCollection);
// Gives back to the row what the receipt had settled on it (the stored amount) and deletes the
// settlement; returns the amount given back.
double giveBack(qint64 ledgerId, int uniqueCollection);
// Sets what the receipt has settled on the row to typed, after the checks of checkTypedAmount
// (nothing changes on a refusal). An amount typed down to 0 keeps its settlement row, at 0,
// until the next removal of zero settlements.
TypedRefusal setSettledAmount(qint64 ledgerId, int uniqueCollection, double typed);
// Deletes every settlement below half a cent, or only those of one receipt. Returns how many.
int removeZeroSettlements(std::optional<int> uniqueCollection = std::nullopt);

// The display column RushAmount of the customer's rows: what the receipt settled on each row,
// 0 elsewhere (and 0 everywhere when uniqueCollection is 0, a receipt being added).
void showReceiptOnLedger(const QString& customerId, int uniqueCollection);

} // namespace cs::sales
