/*
 * Turns column values into spreadsheet cells. cellKindOf is called once per column and picks a
 * CellKind from the declared type. cellValue then converts each value by that kind into a double,
 * a text, a QDate, a QTime, a QDateTime, or nothing. writeCell passes the result to the Workbook
 * according to its type. For ByValue, the kind is chosen from each value's own type and cellValue
 * calls itself with it. Any value that fails to convert is written as its text instead of being
 * lost.
 */
#include "platform/sheet/CellKind.h"
#include "platform/format/NumberFormat.h"
#include "platform/sheet/Workbook.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <QVariant>
#include <cmath>

namespace cs::sheet {

CellKind cellKindOf(const QString& declaredType, bool autoNumber)
{
    // A counter ignores whatever type is declared.
    if (autoNumber)
        return CellKind::Counter;
    // The type is trimmed and upper-cased first, so ' date ' matches DATE.
    const QString t = declaredType.trimmed().toUpper();
    if (t.isEmpty())
        return CellKind::ByValue;
    // DATETIME and TIMESTAMP match as prefixes, so 'DATETIME(3)' counts, while DATE and TIME must
    // match the whole word; 'DATE2' falls through to the checks below and ends as Text.
    if (t.startsWith(QLatin1String("DATETIME")) || t.startsWith(QLatin1String("TIMESTAMP")))
        return CellKind::DateTimeText;
    if (t == QLatin1String("DATE"))
        return CellKind::Date;
    if (t == QLatin1String("TIME"))
        return CellKind::Time;
    // These checks run before the affinity rules, so 'BOOLINT' is boolean and 'MONEYINT' is
    // currency, not integer.
    if (t.contains(QLatin1String("BOOL")))
        return CellKind::BooleanText;
    if (t.contains(QLatin1String("CURRENCY")) || t.contains(QLatin1String("MONEY")))
        return CellKind::Currency;
    // SQLite's own affinity rules, in their order.
    if (t.contains(QLatin1String("INT")))
        return CellKind::Integer;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return CellKind::Text;
    // Because INT is tested first, 'FLOATING POINT' counts as Integer: 'POINT' contains INT.
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB"))
        || t.contains(QLatin1String("NUMERIC")) || t.contains(QLatin1String("DECIMAL")) || t.contains(QLatin1String("SINGLE")))
        return CellKind::Float;
    // Any type left unmatched, such as 'BLOB', is written as text.
    return CellKind::Text;
}

// Only integer meta-types count; a double holding 3.0 or the text '3' does not.
bool isWholeNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isNumericKind(CellKind kind)
{
    switch (kind) {
    case CellKind::Integer:
    case CellKind::Float:
    case CellKind::Currency:
    case CellKind::Date:
    case CellKind::Time:
        return true;
    default:
        return false;
    }
}

namespace {

// A combined date-time as the system shows it: the date, and the time only when there is one.
QString dateTimeText(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        // A QDateTime at exactly midnight shows as its date alone.
        return dt.time() == QTime(0, 0) ? dt.date().toString(Qt::ISODate)
                                        : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    // Text is normalised: 'YYYY-MM-DDThh:mm:ss.000' becomes 'YYYY-MM-DD hh:mm:ss', and a trailing
    // ' 00:00:00' is dropped.
    QString s = v.toString().trimmed();
    s.replace(QLatin1Char('T'), QLatin1Char(' '));
    if (s.endsWith(QLatin1String(".000")))
        s.chop(4);
    if (s.endsWith(QLatin1String(" 00:00:00")))
        s.chop(9);
    return s;
}

// A date as the database stores it, e.g. a calculated column that repeats a DATE column: the
// day, and a time of day where the value carries one ('2026-03-05 00:00:00',
// '2026-03-05T10:12:00').
bool isStoredDate(const QString& s)
{
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}([ T]\\d{2}:\\d{2}(:\\d{2}(\\.\\d{1,3})?)?)?$"));
    // The pattern checks the shape, and QDate checks that the day exists, so a 30th of February is
    // rejected. A time part must also parse as an ISO date-time; a bare ten-character date needs
    // nothing more.
    if (!form.match(s).hasMatch() || !QDate::fromString(s.left(10), Qt::ISODate).isValid())
        return false;
    return s.size() == 10
        || QDateTime::fromString(QString(s).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODate).isValid();
}

QString booleanText(const QVariant& v)
{
    // Booleans, and any value that converts to an integer, become True for non-zero and False for
    // zero; other values, such as 'yes', keep their own text.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok)
        return v.toString();
    return n != 0 ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

QVariant cellValue(CellKind kind, const QVariant& v, const QString& pattern)
{
    switch (kind) {
    case CellKind::Integer: {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        // With no pattern, the integer goes out as a plain double; with a pattern, it is rounded
        // the way the pattern shows it.
        if (ok)
            return pattern.isEmpty() ? double(n) : cs::fmt::shownValue(pattern, double(n));
        // A fraction that reached an integer column (SQLite keeps what it is given).
        const double x = v.toDouble(&ok);
        // Infinity and NaN are refused, so they fall back to text.
        if (ok && std::isfinite(x))
            return cs::fmt::shownValue(pattern, x);
        break;
    }
    case CellKind::Float: {
        bool ok = false;
        const double x = v.toDouble(&ok);
        if (ok && std::isfinite(x))
            return cs::fmt::shownValue(pattern, x);
        break;
    }
    case CellKind::Currency: {
        bool ok = false;
        const double x = v.toDouble(&ok);
        if (ok && std::isfinite(x))
            return cs::fmt::shownValue(pattern, cs::fmt::roundHalfUp(x, 4));
        break;
    }
    case CellKind::Date: {
        if (v.typeId() == QMetaType::QDate) {
            return v.toDate().isValid() ? QVariant(v.toDate()) : QVariant();   // an empty date stays an empty cell
        }
        if (v.typeId() == QMetaType::QDateTime && v.toDateTime().isValid())
            return v.toDateTime();
        const QString text = v.toString().trimmed();
        // Only text longer than a bare date is tried as a date-time, with the space swapped for
        // ISO's 'T'. If that fails, the first ten characters are still read as a date alone.
        if (text.size() > 10) {
            // A date column that also carries a time of day keeps it.
            const QDateTime dt = QDateTime::fromString(QString(text).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODate);
            if (dt.isValid())
                return dt;
        }
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        if (d.isValid())
            return d;
        break;
    }
    case CellKind::Time: {
        // A value that is not a QTime is parsed as ISO text, for example '10:12:00'.
        const QTime t = v.typeId() == QMetaType::QTime ? v.toTime() : QTime::fromString(v.toString().trimmed(), Qt::ISODate);
        if (t.isValid())
            return t;
        break;
    }
    case CellKind::DateTimeText:
        return dateTimeText(v);
    case CellKind::BooleanText:
        return booleanText(v);
    case CellKind::ByValue:
        // Whole numbers and doubles keep the pattern. Dates, times and booleans are converted
        // without it. A string becomes a date only when it has the stored-date shape; otherwise it
        // stays text.
        if (isWholeNumber(v))
            return cellValue(CellKind::Integer, v, pattern);
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return cellValue(CellKind::Float, v, pattern);
        case QMetaType::QString:
            if (isStoredDate(v.toString().trimmed()))
                return cellValue(CellKind::Date, v);
            break;
        // A date is a date cell whatever its time of day, as a DATE column's is.
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            return cellValue(CellKind::Date, v);
        case QMetaType::QTime:
            return cellValue(CellKind::Time, v);
        case QMetaType::Bool:
            return cellValue(CellKind::BooleanText, v);
        default:
            break;
        }
        break;
    case CellKind::Text:
    case CellKind::Counter:
        break;
    }
    // This is the fallback for every break above, and for Text and Counter.
    return v.toString();
}

void writeCell(Workbook& book, int row, int col, const QVariant& cell, int numberFormat)
{
    // Any other type writes no cell, including the empty QVariant that an invalid date becomes.
    switch (cell.typeId()) {
    case QMetaType::Double: book.writeNumber(row, col, cell.toDouble(), numberFormat); break;
    case QMetaType::QDate: book.writeDate(row, col, cell.toDate()); break;
    case QMetaType::QTime: book.writeTime(row, col, cell.toTime()); break;
    case QMetaType::QDateTime: book.writeDateTime(row, col, cell.toDateTime()); break;
    case QMetaType::QString: book.writeText(row, col, cell.toString()); break;
    default: break;   // no cell
    }
}

void writeTypedCell(Workbook& book, int row, int col, CellKind kind, const QVariant& v, const QString& pattern,
                    int numberFormat)
{
    // Both steps run on the caller's thread.
    writeCell(book, row, col, cellValue(kind, v, pattern), numberFormat);
}

} // namespace cs::sheet
