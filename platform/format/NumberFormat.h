#pragma once
// Number display, edit parsing and money rounding with the rules the program's formats were
// written for: patterns of '#', '0', ',', '.', literal text and up to three ';' sections.
#include <QString>
#include <QVariant>
#include <optional>

namespace cs::fmt {

// Amounts and quantities in grids, report masks and computed totals: 0 shows as ".00".
inline constexpr const char* kAmountFormat = "#,###.00";
// What an empty total (no rows, or an empty sum from the database) shows.
inline constexpr const char* kEmptyTotal = "0.00";
// The edit format of amount fields.
inline constexpr const char* kEditFormat = "#.00";

// Formats a value with a display pattern:
//   '0'  digit placeholder, always written (the leftmost '0' before the point and the rightmost
//        after it fix how many digits always appear);
//   '#'  digit placeholder, written only when the value has a digit there;
//   '.'  the first one places the decimal point (written only when decimals follow);
//   ','  anywhere in a section: group the integer digits by three;
//   '…' or "…" literal text; any other character is literal as well;
//   ';'  separates the sections positive;negative;zero. An absent or empty negative or zero
//        section falls back to the first section; a negative value formatted with the first
//        section gets a leading '-'.
// The value is rounded half-up (away from zero) on its decimal value to the number of
// placeholders after the point; integer digits beyond the placeholders are written before the
// first one. A value that rounds to zero is formatted as zero (zero section, no minus sign).
// An empty first section, or more than 18 integer digits, gives the general form with 15
// significant digits; NaN and infinities give "NAN", "INF" and "-INF".
QString formatFloat(const QString& pattern, double value);

// The number formatFloat shows: the value rounded half-up to the decimals of the section that
// formats it, or read at 15 significant digits under the general form (an empty pattern). A
// spreadsheet cell written with it holds what the clerk saw, not the float dust of a product
// (200 x 34.675 is 6935, not 6934.999999999999). NaN and infinities come back as they are.
double shownValue(const QString& pattern, double value);

// The spreadsheet's number format code that shows a value as formatFloat(pattern, value) shows
// it, the value being rounded to the pattern first (shownValue): "#,###.00" stays "#,###.00"
// (0 reads ".00" in both), "##" shows nothing for 0 in both. Literal text is quoted; an empty
// negative or zero section falls back to the first section as formatFloat does; an empty pattern
// gives "General". A pattern of one section whose decimals are all optional and that groups
// nothing ("0.####") also gives "General": the spreadsheet would keep the point after a whole
// number ("5."), which formatFloat leaves out.
QString sheetNumberFormat(const QString& pattern);

// A computed total as the windows show it: the sum held as a currency value (four decimals)
// under "#,###.00", so a zero sum shows ".00"; an empty sum (Null: no rows) shows "0.00".
QString totalText(const QVariant& sum);

// Rounds half-up (away from zero) on the decimal value: 2.675 -> 2.68, -0.125 -> -0.13.
// The double is read as its 15 significant digits first, so 2.675 is rounded as 2.675 and not
// as the 2.67499999... it is stored as.
double roundHalfUp(double value, int decimals);
// The same, but an exact half goes to the even digit: 0.99985 -> 0.9998, 0.99995 -> 1.0000
// (at four places), as currency arithmetic rounds.
double roundHalfEven(double value, int decimals);
// Money to the cent.
double round2(double value);
// True when both amounts are the same to the cent after rounding.
bool moneyEquals(double a, double b);
// The amount in whole cents, rounded half-up; the safe form for sums and comparisons.
qint64 toCents(double value);

// Reads a number typed in an edit: blanks around, a sign, separators grouped by three ("1,234.50")
// and a point are taken; full-width forms of a Chinese input method count as ASCII. Empty text,
// letters, exponents, misplaced separators and what lies beyond the bound of NumberRange.h (or
// is not finite) give no value.
std::optional<double> parseNumber(const QString& text);

} // namespace cs::fmt
