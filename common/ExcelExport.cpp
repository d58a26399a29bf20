/*
 * Turns query results into workbook cells. cellKindOf takes a column's kind from its declared
 * schema type. DataSetToExcel chooses a number format for each column, may write a field-name row,
 * and then copies the rows. exportQuery runs the statement and stops with a message when it has no
 * rows. Otherwise it asks for a path, writes and saves the workbook, and reports the path through
 * sayWhereWritten.
 */
#include "common/ExcelExport.h"
#include "platform/format/NumberFormat.h"
#include "platform/sheet/SavePath.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Messages.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace cs::reports {

cs::sheet::CellKind cellKindOf(const QSqlQuery& query, int column)
{
    const cs::db::ColumnDecl decl = cs::db::declaredColumn(query, column);
    return cs::sheet::cellKindOf(decl.type, decl.autoNumber);
}

namespace {

// Lowercasing the keys makes lookups ignore case. Keys that differ only in case collapse to one,
// whichever the hash visits last.
QHash<QString, QString> byLowerName(const QHash<QString, QString>& byField)
{
    QHash<QString, QString> out;
    for (auto it = byField.begin(); it != byField.end(); ++it)
        out.insert(it.key().toLower(), it.value());
    return out;
}

} // namespace

int DataSetToExcel(QSqlQuery& query, cs::sheet::Workbook& book, const SheetLayout& layout,
                   const QHash<QString, QString>& headings, const QHash<QString, QString>& numberFormats)
{
    const QSqlRecord record = query.record();
    const int n = record.count();
    std::vector<cs::sheet::CellKind> kinds(n);
    for (int c = 0; c < n; ++c)
        kinds[c] = cellKindOf(query, c);

    // Fractions read as the windows show amounts unless the caller names the column's own
    // pattern; whole numbers read as whole numbers.
    const QHash<QString, QString> patterns = byLowerName(numberFormats);
    // A column left at 0 gets no number format. That is also the value passed for whole numbers
    // below.
    std::vector<int> formats(n);
    std::vector<bool> wholeAsIs(n);   // an expression's whole numbers keep the General form
    for (int c = 0; c < n; ++c) {
        // A caller's pattern for the field takes precedence over the kind's default.
        const QString own = patterns.value(record.fieldName(c).toLower());
        if (!own.isEmpty()) {
            formats[c] = book.numberFormat(own);
        } else if (kinds[c] == cs::sheet::CellKind::Float || kinds[c] == cs::sheet::CellKind::Currency
                   || kinds[c] == cs::sheet::CellKind::ByValue) {
            formats[c] = book.numberFormat(QString::fromLatin1(cs::fmt::kAmountFormat));
            // Only ByValue columns may keep a whole value unformatted: 3 is written as 3, while
            // 3.5 takes the amount pattern.
            wholeAsIs[c] = kinds[c] == cs::sheet::CellKind::ByValue;
        }
    }

    // The field names go into index 0, the sheet's row 1.
    if (layout.fieldNameRow) {
        const QHash<QString, QString> byName = byLowerName(headings);
        for (int c = 0; c < n; ++c)
            book.writeText(0, c, byName.value(record.fieldName(c).toLower(), record.fieldName(c)));
    }

    // Layout rows count from 1 and the workbook from 0: firstDataRow 2 writes from index 1.
    int row = layout.firstDataRow - 1;
    int written = 0;
    // A query already on a row, as exportQuery leaves it, keeps that row instead of skipping it.
    bool onRow = query.isValid() || query.next();
    while (onRow) {
        for (int c = 0; c < n; ++c) {
            const QVariant v = query.value(c);
            // The cell stays empty and c still moves on, so later values keep their columns.
            if (v.isNull())
                continue;
            const bool whole = wholeAsIs[c] && cs::sheet::isWholeNumber(v);
            cs::sheet::writeTypedCell(book, row, c, kinds[c], v, {}, whole ? 0 : formats[c]);
        }
        ++row;
        ++written;
        onRow = query.next();
    }
    // next() returns false both at the end and on an error; only lastError tells the two apart.
    if (query.lastError().isValid())
        throw cs::db::engineError(cs::db::database(), query.lastError(), cs::db::DbAction::Read);
    return written;
}

bool exportQuery(QWidget* parent, const QueryExport& job)
{
    cs::db::Query q(job.sql, job.params);
    q.exec();
    QSqlQuery& raw = q.raw();
    // This first next() both tests for rows and leaves the query on the first one for
    // DataSetToExcel. With writeWhenEmpty and no rows, that function writes no data rows.
    if (!raw.next()) {
        if (raw.lastError().isValid())
            throw cs::db::engineError(cs::db::database(), raw.lastError(), cs::db::DbAction::Read);
        if (!job.writeWhenEmpty) {
            cs::ui::Messages::information(job.emptyMessage);
            return false;
        }
    }
    const QString path = cs::sheet::chooseSavePath(parent, job.suggestedName);
    if (path.isEmpty())
        return false;
    cs::sheet::Workbook book(path);
    // beforeRows runs before any data row, with the columns' record.
    if (job.beforeRows)
        job.beforeRows(book, raw.record());
    DataSetToExcel(raw, book, job.layout, job.headings, job.numberFormats);
    book.save();
    sayWhereWritten(path);
    return true;
}

void sayWhereWritten(const QString& path, const QString& note)
{
    // Native separators show the path in the platform's own form.
    QString text = QStringLiteral("已导出到电子表格文件：\n%1").arg(QDir::toNativeSeparators(path));
    if (!note.isEmpty())
        text += QStringLiteral("\n\n") + note;
    cs::ui::Messages::information(text);
}

} // namespace cs::reports
