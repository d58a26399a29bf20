#pragma once
#include <QString>

namespace cs {

// An amount of money in Chinese capital numerals as payment reminders, contract prints and
// invoice lists state it: every digit from the highest integer digit down to the fen, each
// followed by the unit of its place, zeros written out ("零佰") and not merged.
//   1005 -> 壹千零佰零拾伍元零角零分
// The amount is first rounded half-up to the cent. Up to twelve integer digits are written.
// A negative amount is written as its magnitude after "负"; an amount that rounds to 0.00
// never carries "负". An amount of thirteen or more integer digits (from 1,000,000,000,000.00
// after rounding), and NaN or infinity, give an empty text: the unit table ends there, and
// a blank is safer on a financial document than words that misstate the figure.
QString AmountInCapitals(double amount);

} // namespace cs
