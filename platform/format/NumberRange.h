#pragma once
// The bound every number of the program keeps: a double holds every amount up to it exactly to
// the cent, with room for the sums of a ledger. Beyond it (or at Inf and NaN) a stored amount is
// no longer the one typed, and totals read "INF".
#include <QString>
#include <optional>

namespace cs::fmt {

inline constexpr double kLargestAmount = 1e12;

// True when the value is finite and its magnitude is at most kLargestAmount.
bool withinAmountRange(double value);

// A number typed in an edit, read as parseNumber reads it, telling a number beyond
// kLargestAmount (outOfRange, no value) from no number at all.
struct TypedNumber {
    std::optional<double> value;
    bool outOfRange = false;
};
TypedNumber readNumber(const QString& text);

} // namespace cs::fmt
