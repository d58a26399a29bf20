/*
 * Splits a tax-inclusive line into gross, net and tax, rounding at each step, and registers that
 * same split as two statement functions so that SQL totals match the windows.
 */
#include "sales/InvoiceTax.h"
#include "platform/db/Database.h"
#include "platform/format/NumberFormat.h"

namespace cs::sales {

TaxSplit SplitTax(double num, double price)
{
    using cs::fmt::roundHalfUp;
    TaxSplit s;
    s.gross = roundHalfUp(num * price, 2);
    s.net = roundHalfUp(s.gross / kVatDivisor, 2);
    // Example: 3 × 10 gives gross 30.00, net 25.64, and tax 25.6410 × 0.17 = 4.35897, so 4.36.
    s.tax = roundHalfUp(roundHalfUp(s.gross / kVatDivisor, 4) * kVatRate, 2);
    return s;
}

void registerTaxFunctions()
{
    // The static initialiser registers both functions only on the first call.
    static const bool once = [] {
        cs::db::addSqlFunction("InvoiceNet", 2, [](const QVariantList& a) {
            return QVariant(SplitTax(a.value(0).toDouble(), a.value(1).toDouble()).net);
        });
        cs::db::addSqlFunction("InvoiceTax", 2, [](const QVariantList& a) {
            return QVariant(SplitTax(a.value(0).toDouble(), a.value(1).toDouble()).tax);
        });
        return true;
    }();
    (void)once;
}

} // namespace cs::sales
