/*
 * Settles customer receipts against the receivables ledger. A receipt's balance is its amount less
 * every ReckonAmount stored for it in sale_ReckonCollection. Settling a row moves a take from its
 * Arrearage to its Payment in sale_ReckonCenter, sets RushAmount, and records through Writer the
 * receipt's running total for that ConsigID. The cent arithmetic (stillOwed, settleTake,
 * planAutoSettle, checkTypedAmount) decides the amounts; each ledger function reads the receipt,
 * balance and row inside its Transaction before writing, and removeZeroSettlements clears
 * settlements left at zero.
 */
#include "sales/Settlement.h"
#include "common/OpeningKey.h"
#include "platform/db/Database.h"
#include "platform/format/NumberFormat.h"

#include <QHash>
#include <algorithm>

namespace cs::sales {
using cs::db::Params;
using cs::fmt::toCents;

namespace {

// Sums and differences of amounts lose the binary noise of the addition (0.1 + 0.2 is stored as
// 0.3), without touching any digit an amount really has.
double clean(double v)
{
    // Ten places keeps every digit an amount can really carry while dropping addition noise far
    // below it: 0.30000000000000004 becomes 0.3.
    return cs::fmt::roundHalfUp(v, 10);
}

// The figures of one sale_ReckonCenter row, keyed by UniqueID, that a settlement changes.
struct LedgerRow {
    qint64 id = 0;
    QString consigId;
    double payment = 0;
    double arrearage = 0;
};

// Nullopt when no ledger row has this UniqueID; the callers then change nothing.
std::optional<LedgerRow> ledgerRow(qint64 id)
{
    cs::db::Query q(QStringLiteral("SELECT UniqueID, ConsigID, Payment, Arrearage FROM sale_ReckonCenter WHERE UniqueID = :id"),
                    Params{{QStringLiteral("id"), id}});
    q.exec();
    if (!q.next())
        return std::nullopt;
    return LedgerRow{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toDouble(), q.value(3).toDouble()};
}

// Writes one row's new figures and what the receipt has now settled on it; the settlement row
// is created on the first amount and changed afterwards.
class Writer {
public:
    explicit Writer(const Receipt& r) : m_receipt(r) {}

    // take leaves the row's arrears and enters its payment (a negative take goes back); a take
    // of the whole arrears to the cent takes them exactly and leaves 0 owed.
    void moveToPayment(const LedgerRow& row, double take, double settledNow, std::optional<bool> settlementExists = {})
    {
        // Clearing puts the stored arrears, not the take, into Payment, so a take equal to the
        // arrears in cents never leaves a sub-cent remainder owed.
        const bool clears = toCents(take) > 0 && toCents(take) == toCents(row.arrearage);
        m_ledger.bind(QStringLiteral("p"), clean(row.payment + (clears ? row.arrearage : take)));
        m_ledger.bind(QStringLiteral("a"), clears ? 0.0 : clean(row.arrearage - take));
        // RushAmount shows on the row what the current receipt has now settled on it.
        m_ledger.bind(QStringLiteral("r"), settledNow);
        m_ledger.bind(QStringLiteral("id"), row.id);
        m_ledger.exec();
        setSettled(row.consigId, settledNow, settlementExists);
    }

    // exists: whether the receipt has a settlement on the row already, when the caller knows.
    void setSettled(const QString& consigId, double amount, std::optional<bool> exists = {})
    {
        // When the caller does not know, the update is tried first and the insert runs only if no
        // row matched; a known false goes straight to the insert.
        if (exists.value_or(true)) {
            m_update.bind(QStringLiteral("c"), consigId).bind(QStringLiteral("u"), m_receipt.uniqueCollection);
            m_update.bind(QStringLiteral("k"), amount);
            m_update.exec();
            if (m_update.numRowsAffected() > 0)
                return;
        }
        m_insert.bind(QStringLiteral("c"), consigId).bind(QStringLiteral("u"), m_receipt.uniqueCollection);
        // An empty record date is stored as Null.
        m_insert.bind(QStringLiteral("d"), m_receipt.recordDate.isEmpty() ? QVariant() : QVariant(m_receipt.recordDate));
        m_insert.bind(QStringLiteral("m"), m_receipt.amount).bind(QStringLiteral("k"), amount);
        m_insert.exec();
    }

private:
    // The receipt is held by value; the three prepared queries are reused for every row this
    // Writer writes.
    Receipt m_receipt;
    cs::db::Query m_ledger{QStringLiteral(
        "UPDATE sale_ReckonCenter SET Payment = :p, Arrearage = :a, RushAmount = :r WHERE UniqueID = :id")};
    cs::db::Query m_update{QStringLiteral(
        "UPDATE sale_ReckonCollection SET ReckonAmount = :k WHERE ConsigID = :c AND UniqueCollection = :u")};
    cs::db::Query m_insert{QStringLiteral(
        "INSERT INTO sale_ReckonCollection (ConsigID, UniqueCollection, RecordDate, Amount, ReckonAmount) "
        "VALUES (:c, :u, :d, :m, :k)")};
};

} // namespace

// ---------------------------------------------------------------- arithmetic

bool stillOwed(double arrearage)
{
    // A row owes something only from one cent on, as toCents counts it; smaller residues count as
    // settled.
    return toCents(arrearage) >= 1;
}

// The take is the smaller of the two in cents: balance 100.00 against arrears 30.50 takes 30.50,
// balance 20.00 takes 20.00; equal cents take the arrears, so the row clears exactly.
double settleTake(double balance, double arrearage)
{
    if (!stillOwed(balance) || !stillOwed(arrearage))
        return 0.0;
    return toCents(balance) >= toCents(arrearage) ? arrearage : balance;
}

// Walks the arrears in the given order as AutoSettle walks the ledger: balance 50 over arrears 30,
// 40, 10 gives takes 30, 20, 0, the loop stopping once less than a cent is left.
std::vector<double> planAutoSettle(double balance, const std::vector<double>& arrears)
{
    std::vector<double> takes(arrears.size(), 0.0);
    for (size_t i = 0; i < arrears.size() && toCents(balance) >= 1; ++i) {
        takes[i] = settleTake(balance, arrears[i]);
        balance = clean(balance - takes[i]);
    }
    return takes;
}

TypedRefusal checkTypedAmount(double settledBefore, double typed, double arrearage, double balance)
{
    // All checks are in cents; diff is negative when the typed amount raises the settlement.
    const qint64 now = toCents(typed);
    const qint64 diff = toCents(settledBefore) - now;
    if (now < 0)
        return TypedRefusal::Negative;
    // A raise is refused when the whole typed amount, not just the raise, exceeds the row's
    // current arrears; lowering passes this check.
    if (diff < 0 && now > toCents(arrearage))
        return TypedRefusal::AboveArrears;
    // Refused when the raise exceeds the balance: before 10.00, typed 25.00, balance 12.00 gives
    // −1500 + 1200 = −300 cents.
    if (diff + toCents(balance) < 0)
        return TypedRefusal::NoBalance;
    return TypedRefusal::None;
}

QString refusalText(TypedRefusal r)
{
    switch (r) {
    case TypedRefusal::Negative: return QStringLiteral("当前冲减金额必须大于0");
    case TypedRefusal::AboveArrears: return QStringLiteral("当前冲减金额必须小于当前欠款");
    case TypedRefusal::NoBalance: return QStringLiteral("本笔到帐已经无余额");
    case TypedRefusal::None: break;
    }
    // None gives an empty text.
    return {};
}

// ---------------------------------------------------------------- the ledger

std::optional<Receipt> findReceipt(int uniqueCollection)
{
    // Several sale_Payment rows may share a UniqueCollection; the one with the highest UniqueID
    // supplies the date and amount.
    cs::db::Query q(QStringLiteral("SELECT UniqueCollection, RecordDate, Amount FROM sale_Payment "
                                   "WHERE UniqueCollection = :u ORDER BY UniqueID DESC LIMIT 1"),
                    Params{{QStringLiteral("u"), uniqueCollection}});
    q.exec();
    if (!q.next())
        return std::nullopt;
    return Receipt{q.value(0).toInt(), q.value(1).toString(), q.value(2).toDouble()};
}

namespace {
double balanceOf(const Receipt& r)
{
    // total() gives 0.0 when the receipt has no settlements, so the whole amount is the balance.
    const double settled =
        cs::db::scalar(QStringLiteral("SELECT total(ReckonAmount) FROM sale_ReckonCollection WHERE UniqueCollection = :u"),
                       {{QStringLiteral("u"), r.uniqueCollection}})
            .toDouble();
    return clean(r.amount - settled);
}
} // namespace

double receiptBalance(int uniqueCollection)
{
    const auto r = findReceipt(uniqueCollection);
    // 0 when no receipt has this number.
    return r ? balanceOf(*r) : 0.0;
}

double settledAmount(const QString& consigId, int uniqueCollection)
{
    // Sums all settlement rows of this receipt and shipment; 0.0 when there are none.
    return cs::db::scalar(QStringLiteral("SELECT total(ReckonAmount) FROM sale_ReckonCollection "
                                         "WHERE ConsigID = :c AND UniqueCollection = :u"),
                          {{QStringLiteral("c"), consigId}, {QStringLiteral("u"), uniqueCollection}})
        .toDouble();
}

// Returns how many rows got an amount; 0 when the receipt is not found.
int AutoSettle(const QString& customerId, int uniqueCollection)
{
    cs::db::Transaction t;
    const auto receipt = findReceipt(uniqueCollection);
    if (!receipt)
        return 0;
    double balance = balanceOf(*receipt);
    // Rows owing less than half a cent are passed over by the statement already; the rest are
    // weighed in cents below.
    std::vector<LedgerRow> rows;
    {
        cs::db::Query q(QStringLiteral("SELECT UniqueID, ConsigID, Payment, Arrearage FROM sale_ReckonCenter "
                                       "WHERE CustomerID = :c AND Arrearage >= 0.005 ORDER BY " CS_LEDGER_ORDER("")),
                        Params{{QStringLiteral("c"), customerId}});
        q.exec();
        while (q.next())
            rows.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toDouble(), q.value(3).toDouble()});
    }
    // Keys are upper-cased so a ConsigID differing only in case still adds its earlier amount to
    // the new total.
    QHash<QString, double> before;   // what the receipt has settled already, by ConsigID
    {
        cs::db::Query q(QStringLiteral("SELECT ConsigID, ReckonAmount FROM sale_ReckonCollection WHERE UniqueCollection = :u"),
                        Params{{QStringLiteral("u"), uniqueCollection}});
        q.exec();
        while (q.next())
            before[q.value(0).toString().toUpper()] += q.value(1).toDouble();
    }
    Writer w(*receipt);
    int settled = 0;
    for (const LedgerRow& row : rows) {
        // Stops once less than a cent of the receipt is left.
        if (toCents(balance) < 1)
            break;
        const double take = settleTake(balance, row.arrearage);
        // A zero take means the row owes under a cent in cents terms; it is skipped and not
        // counted.
        if (take == 0)
            continue;
        const auto known = before.constFind(row.consigId.toUpper());
        // Passing whether a settlement exists lets setSettled skip the update for rows the receipt
        // has not touched yet.
        w.moveToPayment(row, take, clean((known == before.cend() ? 0.0 : *known) + take), known != before.cend());
        balance = clean(balance - take);
        ++settled;
    }
    // Each row is settled as a double-click settles it, and that ends by removing the zero
    // settlements (those a typed 0 left behind, of any customer) once a row was weighed.
    if (!rows.empty())
        removeZeroSettlements();
    t.commit();
    return settled;
}

double settleRow(qint64 ledgerId, int uniqueCollection)
{
    cs::db::Transaction t;
    const auto receipt = findReceipt(uniqueCollection);
    const auto row = ledgerRow(ledgerId);
    if (!receipt || !row)
        return 0.0;
    // The balance is read inside this transaction, after any earlier settlement of the same
    // receipt.
    const double take = settleTake(balanceOf(*receipt), row->arrearage);
    if (take == 0)
        return 0.0;
    // The stored total becomes what the receipt settled on this ConsigID before plus this take.
    Writer(*receipt).moveToPayment(*row, take, clean(settledAmount(row->consigId, uniqueCollection) + take));
    t.commit();
    return take;
}

// Undoes the receipt's whole settlement on the row, lowering Payment and raising Arrearage by it,
// clearing RushAmount and deleting the settlement rows; returns that amount, 0 when it is under a
// cent.
double giveBack(qint64 ledgerId, int uniqueCollection)
{
    cs::db::Transaction t;
    const auto row = ledgerRow(ledgerId);
    if (!row)
        return 0.0;
    const double settled = settledAmount(row->consigId, uniqueCollection);
    if (toCents(settled) == 0)
        return 0.0;
    cs::db::execute(QStringLiteral("UPDATE sale_ReckonCenter SET Payment = :p, Arrearage = :a, RushAmount = 0 "
                                   "WHERE UniqueID = :id"),
                    {{QStringLiteral("p"), clean(row->payment - settled)},
                     {QStringLiteral("a"), clean(row->arrearage + settled)},
                     {QStringLiteral("id"), ledgerId}});
    cs::db::execute(QStringLiteral("DELETE FROM sale_ReckonCollection WHERE ConsigID = :c AND UniqueCollection = :u"),
                    {{QStringLiteral("c"), row->consigId}, {QStringLiteral("u"), uniqueCollection}});
    t.commit();
    return settled;
}

// Settles when both the receipt and the row still have a cent; otherwise gives back what the
// receipt settled there. Either way, zero settlements of every receipt are removed afterwards.
ClickOutcome settleOrGiveBack(qint64 ledgerId, int uniqueCollection)
{
    cs::db::Transaction t;
    ClickOutcome out = ClickOutcome::Nothing;
    if (settleRow(ledgerId, uniqueCollection) != 0)
        out = ClickOutcome::Settled;
    else if (giveBack(ledgerId, uniqueCollection) != 0)
        out = ClickOutcome::GivenBack;
    removeZeroSettlements();
    t.commit();
    return out;
}

TypedRefusal setSettledAmount(qint64 ledgerId, int uniqueCollection, double typed)
{
    cs::db::Transaction t;
    const auto receipt = findReceipt(uniqueCollection);
    const auto row = ledgerRow(ledgerId);
    if (!receipt || !row)
        return TypedRefusal::None;
    const double before = settledAmount(row->consigId, uniqueCollection);
    const double balance = balanceOf(*receipt);
    const TypedRefusal refusal = checkTypedAmount(before, typed, row->arrearage, balance);
    if (refusal != TypedRefusal::None)
        return refusal;
    // The change in cents; an unchanged amount writes nothing.
    const qint64 increase = toCents(typed) - toCents(before);
    if (increase == 0)
        return TypedRefusal::None;
    // Typed to the cent; the last cents of the row or of the receipt are taken exactly.
    double now = cs::fmt::round2(typed);
    // A raise equal in cents to the arrears adds the stored arrears instead, so moveToPayment's
    // clearing leaves exactly 0 owed; a raise equal to the balance uses it up exactly.
    if (increase > 0 && increase == toCents(row->arrearage))
        now = clean(before + row->arrearage);
    else if (increase > 0 && increase == toCents(balance))
        now = clean(before + balance);
    // A lowered amount gives a negative take, moving the difference back from Payment to
    // Arrearage.
    Writer(*receipt).moveToPayment(*row, clean(now - before), now);
    t.commit();
    return TypedRefusal::None;
}

int removeZeroSettlements(std::optional<int> uniqueCollection)
{
    // Null, or an amount that rounds half-up to 0.00, counts as zero; RoundHalfUp is a statement
    // function the database layer provides.
    const QString belowHalfACent = QStringLiteral(
        "(ReckonAmount IS NULL OR (abs(ReckonAmount) < 0.01 AND RoundHalfUp(ReckonAmount, 2) = 0))");
    // Without a receipt number, zero settlements of every receipt are deleted; returns the count
    // deleted.
    if (!uniqueCollection)
        return cs::db::execute(QStringLiteral("DELETE FROM sale_ReckonCollection WHERE ") + belowHalfACent);
    return cs::db::execute(QStringLiteral("DELETE FROM sale_ReckonCollection WHERE UniqueCollection = :u AND ") + belowHalfACent,
                           {{QStringLiteral("u"), *uniqueCollection}});
}

// First clears RushAmount on all the customer's rows, then copies each settlement of this receipt
// onto the row with its ConsigID; receipt 0 only clears.
void showReceiptOnLedger(const QString& customerId, int uniqueCollection)
{
    cs::db::Transaction t;
    cs::db::execute(QStringLiteral("UPDATE sale_ReckonCenter SET RushAmount = 0 WHERE CustomerID = :c AND RushAmount <> 0"),
                    {{QStringLiteral("c"), customerId}});
    if (uniqueCollection != 0)
        cs::db::execute(QStringLiteral(
                            "UPDATE sale_ReckonCenter SET RushAmount = k.ReckonAmount FROM sale_ReckonCollection AS k "
                            "WHERE sale_ReckonCenter.CustomerID = :c AND k.UniqueCollection = :u "
                            "AND k.ConsigID = sale_ReckonCenter.ConsigID"),
                        {{QStringLiteral("c"), customerId}, {QStringLiteral("u"), uniqueCollection}});
    t.commit();
}

} // namespace cs::sales
