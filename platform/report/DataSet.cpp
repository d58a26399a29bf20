/*
 * Builds DataSet snapshots from executed queries and looks up their values by column name. fromSql
 * runs a statement and hands it to fromQuery, which copies each remaining row once, so later reads
 * never touch the database. value resolves its column through columnIndex and returns a null
 * QVariant for anything it cannot find.
 */
#include "platform/report/DataSet.h"

#include "platform/db/Database.h"

#include <QRegularExpression>
#include <QSqlRecord>

namespace cs::report {

DataSet DataSet::fromQuery(cs::db::Query& query)
{
    QSqlQuery& q = query.raw();
    const QSqlRecord rec = q.record();
    QStringList cols;
    for (int i = 0; i < rec.count(); ++i)
        cols << rec.fieldName(i);
    // SQLite names a column of a parenthesised join "RecordDate:1" when another table of the
    // join has a column of that name; the statement meant "RecordDate".
    static const QRegularExpression suffix(QStringLiteral("^(.+):\\d+$"));
    for (QString& c : cols) {
        const auto m = suffix.match(c);
        // A suffixed name is renamed only when no other column already has the bare name, so two
        // columns never end up sharing one; "RecordDate:1" stays as it is beside "RecordDate".
        if (m.hasMatch() && !cols.contains(m.captured(1), Qt::CaseInsensitive))
            c = m.captured(1);
    }
    DataSet ds(cols);
    while (q.next()) {
        QVariantList row;
        row.reserve(cols.size());
        for (int i = 0; i < cols.size(); ++i)
            row << q.value(i);
        ds.m_rows.push_back(std::move(row));
    }
    return ds;
}

DataSet DataSet::fromSql(const QString& sql, const QVariantMap& params)
{
    cs::db::Query q(sql, params);
    q.exec();
    return fromQuery(q);
}

int DataSet::columnIndex(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    // After no exact match, "t.Amount" retries as "Amount". That tail holds no dot, so the
    // recursion stops after one step.
    const qsizetype dot = name.lastIndexOf('.');
    if (dot >= 0)
        return columnIndex(name.mid(dot + 1));
    return -1;
}

void DataSet::addRow(QVariantList values)
{
    // Rows are kept exactly as long as the column list, so at(c) for any index from columnIndex
    // stays in range.
    while (values.size() < m_columns.size())
        values << QVariant();
    while (values.size() > m_columns.size())
        values.removeLast();
    m_rows.push_back(std::move(values));
}

QVariant DataSet::value(int row, const QString& column) const
{
    const int c = columnIndex(column);
    // An unknown column or a row outside 0..rowCount()-1 gives an empty QVariant rather than an
    // out-of-range access.
    if (c < 0 || row < 0 || row >= rowCount())
        return {};
    return m_rows[size_t(row)].at(c);
}

} // namespace cs::report
