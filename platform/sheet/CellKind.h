#pragma once
// The one rule by which the exports turn a column's values into spreadsheet cells: the kind
// follows how the schema declares the column, so a date stored as 'YYYY-MM-DD' text in a DATE
// column becomes a real date cell, and a number column a number cell.
#include <QString>
#include <QVariant>


namespace cs::sheet {

class Workbook;

enum class CellKind {
    Text,          // text, memos and anything else: the value's text
    Integer,       // integer and small-integer columns
    Float,         // floating-point columns
    Currency,      // a number held to four decimals
    Date,          // a date-only column: a date cell
    Time,          // a time-only column: a time cell
    DateTimeText,  // a combined date-time column: its text in the system's date-time form
    BooleanText,   // "True" or "False"
    Counter,       // an automatic counter: its text
    ByValue,       // an expression without a declared type: each value by its own kind
};

// The kind of a column from its declared type ("DATE", "DOUBLE", ...; empty for an expression)
// and whether it is an automatic counter.
CellKind cellKindOf(const QString& declaredType, bool autoNumber = false);

// Kinds whose cells are numbers (dates and times included).
bool isNumericKind(CellKind kind);

// A value held as a whole number (an integer type), as an expression without a declared type
// may give one.
bool isWholeNumber(const QVariant& value);

// Writes one value that is not NULL into a cell by the column's kind. A value that does not fit
// its kind (text in a number column, say) is kept as text rather than lost. A number is written
// as it is shown: rounded to the decimals of numberPattern, the column's display pattern
// (cs::fmt::formatFloat), or read at 15 significant digits where the column has none; a number
// cell takes numberFormat (Workbook::numberFormat), so it reads as the program shows it. A value
// without a declared type that is a date (a QDate or QDateTime, or text stored as 'YYYY-MM-DD',
// with or without a time of day) becomes a date cell, as a DATE column's does; the time it
// carries is kept.
void writeTypedCell(Workbook& book, int row, int col, CellKind kind, const QVariant& value,
                    const QString& numberPattern = {}, int numberFormat = 0);

// The same in two steps, so that the first may run on another thread than the workbook's: the
// cell a value becomes (a number as double, a text, a QDate, QTime or QDateTime; no value for an
// empty cell), then writing it.
QVariant cellValue(CellKind kind, const QVariant& value, const QString& numberPattern = {});
void writeCell(Workbook& book, int row, int col, const QVariant& cell, int numberFormat = 0);

} // namespace cs::sheet
