/*
 * Writes the rows of an SQLite query into a workbook, choosing per column how its values become
 * cells. cellKindOf reaches past Qt to the driver's statement handle for each column's declared
 * type and origin. DataSetToExcel works those kinds out once, before any row, then hands each
 * non-null value to writeValue. writeValue writes a number, date or time when the value parses as
 * its kind, and text otherwise. exportQuery runs the statement, stops on an empty result or a
 * cancelled save dialog, and only after both checks creates the workbook.
 */
#include "reports/ExcelExport.h"
#include "platform/sheet/SavePath.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Messages.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <cmath>
#include <sqlite3.h>

namespace cs::reports {

namespace {

// Null when the query has no result or its driver hands out something other than an SQLite
// statement; the callers then judge each value by its own type.
sqlite3_stmt* statementOf(const QSqlQuery& query)
{
    const QSqlResult* result = query.result();
    if (!result)
        return nullptr;
    const QVariant v = result->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt* const*>(v.constData());
}

// A column read straight from an AUTOINCREMENT key: an automatic counter, which goes as text.
bool isAutoNumber(sqlite3_stmt* stmt, int column)
{
    // SQLite gives no origin names for a column computed from an expression, so such a column
    // never counts as a counter, and neither does one whose table lookup fails.
    const char* db = sqlite3_column_database_name(stmt, column);
    const char* table = sqlite3_column_table_name(stmt, column);
    const char* origin = sqlite3_column_origin_name(stmt, column);
    if (!db || !table || !origin)
        return false;
    int autoinc = 0;
    if (sqlite3_table_column_metadata(sqlite3_db_handle(stmt), db, table, origin, nullptr, nullptr,
            nullptr, nullptr, &autoinc) != SQLITE_OK)
        return false;
    return autoinc != 0;
}

// The first matching rule wins: DATETIME is text, DATE only as the bare word, and FLOATING POINT
// is Integer because INT is tested before FLOA. An empty declaration leaves the choice to each
// value's type; a type no rule names becomes text.
CellKind kindOfDeclared(const QString& declared)
{
    const QString t = declared.trimmed().toUpper();
    if (t.isEmpty())
        return CellKind::ByValue;
    // Date-times and booleans are marked as text here; writeValue reads the declaration again to
    // reshape them.
    if (t.startsWith(QLatin1String("DATETIME")) || t.startsWith(QLatin1String("TIMESTAMP")))
        return CellKind::Text;
    if (t == QLatin1String("DATE"))
        return CellKind::Date;
    if (t == QLatin1String("TIME"))
        return CellKind::Time;
    if (t.contains(QLatin1String("BOOL")))
        return CellKind::Text;
    if (t.contains(QLatin1String("CURRENCY")) || t.contains(QLatin1String("MONEY")))
        return CellKind::Currency;
    // SQLite's own affinity rules, in their order.
    if (t.contains(QLatin1String("INT")))
        return CellKind::Integer;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return CellKind::Text;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB"))
        || t.contains(QLatin1String("NUMERIC")) || t.contains(QLatin1String("DECIMAL")) || t.contains(QLatin1String("SINGLE")))
        return CellKind::Float;
    return CellKind::Text;
}

// A combined date-time as the system shows it: the date, and the time only when there is one.
QString dateTimeText(const QVariant& v)
{
    // 'YYYY-MM-DDT00:00:00' becomes 'YYYY-MM-DD', while '... 14:30:00' keeps its time; 9 and 13
    // are the lengths of the two midnight endings with their space.
    QString s = v.toString().trimmed();
    s.replace(QLatin1Char('T'), QLatin1Char(' '));
    if (s.endsWith(QLatin1String(" 00:00:00")))
        s.chop(9);
    else if (s.endsWith(QLatin1String(" 00:00:00.000")))
        s.chop(13);
    return s;
}

QString booleanText(const QVariant& v)
{
    // Any nonzero number reads True, 2 as well as 1; a value that is no number is written as it
    // stands.
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok)
        return v.toString();
    return n != 0 ? QStringLiteral("True") : QStringLiteral("False");
}

void writeValue(cs::sheet::Workbook& book, int row, int col, CellKind kind, const QString& declared,
    const QVariant& v)
{
    // Each case returns once it has written a cell; a value that does not parse as its kind breaks
    // out to the text write below.
    switch (kind) {
    case CellKind::Integer: {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (ok) {
            book.writeNumber(row, col, double(n));
            return;
        }
        break;
    }
    case CellKind::Float: {
        bool ok = false;
        const double x = v.toDouble(&ok);
        if (ok && std::isfinite(x)) {
            book.writeNumber(row, col, x);
            return;
        }
        break;
    }
    case CellKind::Currency: {
        bool ok = false;
        const double x = v.toDouble(&ok);
        if (ok && std::isfinite(x)) {
            // Four decimal places are kept: 12.345678 is written as 12.3457.
            book.writeNumber(row, col, std::round(x * 10000.0) / 10000.0);
            return;
        }
        break;
    }
    case CellKind::Date: {
        const QString text = v.toString().trimmed();
        // A value longer than a bare date is tried as an ISO date-time, its space made a T;
        // failing that, its first ten characters are tried as the date alone.
        if (text.size() > 10) {
            // A date column that also carries a time of day keeps it.
            const QDateTime dt = QDateTime::fromString(QString(text).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODate);
            if (dt.isValid()) {
                book.writeDateTime(row, col, dt);
                return;
            }
        }
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        if (d.isValid()) {
            book.writeDate(row, col, d);
            return;
        }
        break;
    }
    case CellKind::Time: {
        QTime t = QTime::fromString(v.toString().trimmed(), Qt::ISODate);
        if (t.isValid()) {
            book.writeTime(row, col, t);
            return;
        }
        break;
    }
    // With no declared type, integer and double values go down the number paths; any other type
    // falls to text.
    case CellKind::ByValue:
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::ULongLong:
        case QMetaType::UInt:
            writeValue(book, row, col, CellKind::Integer, declared, v);
            return;
        case QMetaType::Double:
            writeValue(book, row, col, CellKind::Float, declared, v);
            return;
        default:
            break;
        }
        break;
    case CellKind::Text: {
        const QString t = declared.trimmed().toUpper();
        if (t.startsWith(QLatin1String("DATETIME")) || t.startsWith(QLatin1String("TIMESTAMP"))) {
            book.writeText(row, col, dateTimeText(v));
            return;
        }
        if (t.contains(QLatin1String("BOOL"))) {
            book.writeText(row, col, booleanText(v));
            return;
        }
        break;
    }
    }
    // The value does not fit its column's kind (text in a number column, say): keep it as text
    // rather than lose it.
    book.writeText(row, col, v.toString());
}

} // namespace

CellKind cellKindOf(const QSqlQuery& query, int column)
{
    sqlite3_stmt* stmt = statementOf(query);
    if (!stmt || column < 0 || column >= sqlite3_column_count(stmt))
        return CellKind::ByValue;
    if (isAutoNumber(stmt, column))
        return CellKind::Text;
    const char* declared = sqlite3_column_decltype(stmt, column);
    return kindOfDeclared(declared ? QString::fromUtf8(declared) : QString());
}

int DataSetToExcel(QSqlQuery& query, cs::sheet::Workbook& book, const SheetLayout& layout)
{
    const QSqlRecord record = query.record();
    const int n = record.count();
    std::vector<CellKind> kinds(n);
    std::vector<QString> declared(n);
    sqlite3_stmt* stmt = statementOf(query);
    for (int c = 0; c < n; ++c) {
        kinds[c] = cellKindOf(query, c);
        const char* decl = stmt ? sqlite3_column_decltype(stmt, c) : nullptr;
        declared[c] = decl ? QString::fromUtf8(decl) : QString();
    }

    if (layout.fieldNameRow)
        for (int c = 0; c < n; ++c)
            book.writeText(0, c, record.fieldName(c));

    // firstDataRow counts from 1, the workbook's rows from 0 as the header's row 0 shows: a
    // firstDataRow of 2 puts the first record just below the header.
    int row = layout.firstDataRow - 1;
    int written = 0;
    // A query already on a row, as exportQuery leaves it, starts there so that row is not skipped.
    bool onRow = query.isValid() || query.next();
    while (onRow) {
        for (int c = 0; c < n; ++c) {
            const QVariant v = query.value(c);
            if (v.isNull())
                continue;
            writeValue(book, row, c, kinds[c], declared[c], v);
        }
        ++row;
        ++written;
        onRow = query.next();
    }
    // next() also returns false when a step fails, so the error tells a failure from the end of
    // the rows; rows already written stay in the book.
    if (query.lastError().isValid())
        throw cs::db::DbError(query.lastError().text());
    return written;
}

// True only when a file was written: an empty result shows the job's message and a dismissed save
// dialog ends the export, both before any workbook exists.
bool exportQuery(QWidget* parent, const QueryExport& job)
{
    cs::db::Query q(job.sql, job.params);
    q.exec();
    QSqlQuery& raw = q.raw();
    if (!raw.next()) {
        if (raw.lastError().isValid())
            throw cs::db::DbError(raw.lastError().text());
        cs::ui::Messages::information(job.emptyMessage);
        return false;
    }
    const QString path = cs::sheet::chooseSavePath(parent, job.suggestedName);
    if (path.isEmpty())
        return false;
    cs::sheet::Workbook book(path);
    // The hook sees the workbook and the result's fields before any row is written.
    if (job.beforeRows)
        job.beforeRows(book, raw.record());
    DataSetToExcel(raw, book, job.layout);
    book.save();
    return true;
}

} // namespace cs::reports
