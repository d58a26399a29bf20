#pragma once
// The value-added tax in an invoice line, whose prices include the tax. One rule for the windows,
// the print and the statements that total invoices.
#include <QString>

namespace cs::sales {

inline constexpr double kVatRate = 0.17;
inline constexpr double kVatDivisor = 1.17;   // 1 + the rate, written out so no sum rounds it

struct TaxSplit {
    double gross = 0;   // Num × Price to the cent
    double net = 0;     // gross / 1.17 to the cent
    double tax = 0;     // (gross / 1.17 to four places) × 0.17 to the cent
};
// Rounded half-up on the decimal value at each step, as the tax office's forms do. A line's net
// and tax need not add up to its gross: totals sum the rounded line values.
TaxSplit SplitTax(double num, double price);

// Gives the statements InvoiceNet(Num, Price) and InvoiceTax(Num, Price), computed by SplitTax;
// a Null quantity or price counts as 0. Call before opening a statement that uses them.
void registerTaxFunctions();

} // namespace cs::sales
