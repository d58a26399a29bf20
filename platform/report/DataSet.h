#pragma once
// The rows a report prints: column names and a snapshot of values, taken once. A report laid out
// twice (page count, then preview) sees the same rows both times.
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <vector>

namespace cs::db { class Query; }

namespace cs::report {

class DataSet {
public:
    DataSet() = default;
    explicit DataSet(const QStringList& columns) : m_columns(columns) {}

    // Reads every remaining row of an executed query (column names as the query gives them).
    static DataSet fromQuery(cs::db::Query& query);
    // Runs a statement on the "Chengsui1.0" connection with bound parameters; throws DbError.
    static DataSet fromSql(const QString& sql, const QVariantMap& params = {});

    const QStringList& columns() const { return m_columns; }
    // Case-insensitive, as the database's names are; "table.Column" finds "Column". -1 if none.
    int columnIndex(const QString& name) const;

    void addRow(QVariantList values);     // padded or cut to the column count
    int rowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    const QVariantList& row(int i) const { return m_rows[size_t(i)]; }
    QVariant value(int row, const QString& column) const;
    void reserve(int rows) { m_rows.reserve(size_t(rows)); }

private:
    QStringList m_columns;
    std::vector<QVariantList> m_rows;
};

} // namespace cs::report
