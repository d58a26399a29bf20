#include "platform/db/Dataset.h"

#include "platform/format/NumberFormat.h"

#include <QCoreApplication>
#include <QDate>
#include <QPointer>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QTimer>

#include <algorithm>
#include <bit>
#include <deque>

namespace cs::db {
namespace {
const QString kRowid = QStringLiteral("__rowid");
} // namespace

Dataset::Dataset(QObject* parent) : QAbstractTableModel(parent) {}
Dataset::~Dataset() { dropSnapshot(); }

// ---------------------------------------------------------------- source

void Dataset::setTable(const QString& table, const QString& orderBy)
{
    m_table = table;
    m_orderBy = orderBy;
    m_sql.clear();
}

void Dataset::setSql(const QString& sql)
{
    setSql(sql, QString());
}

void Dataset::setSql(const QString& sql, const QString& totalOrder)
{
    m_sql = sql;
    m_sqlOrder = totalOrder;
    m_table.clear();
}

void Dataset::setUpdateTable(const QString& table, const QString& keyColumn)
{
    m_updateTable = table;
    m_updateKey = keyColumn;
}

void Dataset::setParam(const QString& name, const QVariant& value)
{
    m_params.insert(name.startsWith(':') ? name.mid(1) : name, value);
}

void Dataset::setFilter(const QString& column, const QVariant& value)
{
    m_filterColumn = column;
    m_filterValue = value;
    m_hasFilter = true;
}

void Dataset::clearFilter() { m_hasFilter = false; }

void Dataset::setRecordFilter(std::function<bool(const Dataset&)> keep)
{
    if (isEditing() && !post())
        return;
    m_recordFilter = std::move(keep);
    m_filterField.clear();
    m_valueFilter = nullptr;
    // A dataset not read yet is filtered as it is read.
    if (isActive() && !m_deferred)
        applyRecordFilter();
}

void Dataset::setRecordFilter(const QString& fieldName, std::function<bool(const QVariant&)> keep)
{
    if (isEditing() && !post())
        return;
    m_filterField = fieldName;
    m_valueFilter = keep;
    // Also the whole-record form of the same test, for a column that is not stored (a
    // calculated or lookup field) or a snapshot that cannot be read in one pass.
    m_recordFilter = [fieldName, keep = std::move(keep)](const Dataset& d) { return keep(d.value(fieldName)); };
    if (isActive() && !m_deferred)
        applyRecordFilter();
}

void Dataset::clearRecordFilter()
{
    m_recordFilter = nullptr;
    m_filterField.clear();
    m_valueFilter = nullptr;
    if (!m_recordFiltered)
        return;
    beginResetModel();
    m_pieces = std::move(m_unfilteredPieces);
    m_unfilteredPieces.clear();
    m_recordFiltered = false;
    m_total = 0;
    for (const Piece& p : m_pieces)
        m_total += int(p.count);
    m_startsValid = false;
    m_lastRow = -1;
    m_cur = m_total == 0 ? -1 : 0;
    endResetModel();
    moveTo(m_cur);
}

// Judges every row of the result once, in order, and keeps the runs of rows that pass as the
// pieces of the view; the rows themselves stay where they are (memory or snapshot).
void Dataset::applyRecordFilter(bool notify)
{
    materialise();
    beginResetModel();
    if (!m_recordFiltered)
        m_unfilteredPieces = m_pieces;
    else
        m_pieces = m_unfilteredPieces;
    m_total = 0;
    for (const Piece& p : m_pieces)
        m_total += int(p.count);
    m_startsValid = false;
    m_lastRow = -1;
    std::vector<Piece> kept;
    int keptRows = 0;
    int row = 0;
    // A stored column is judged from its values alone, the snapshot's read in one statement.
    const int col = m_filterField.isEmpty() ? -1 : columnIndex(m_filterField);
    std::vector<char> snapKeep;
    const bool byColumn = col >= 0 && judgeSnapshotColumn(col, snapKeep);
    for (const Piece& p : m_unfilteredPieces) {
        for (qint64 i = 0; i < p.count; ++i, ++row) {
            bool keep = false;
            try {
                if (!byColumn) {
                    m_cur = row;
                    keep = m_recordFilter(*this);
                } else if (p.mem) {
                    const auto it = m_mem.constFind(p.first + i);
                    keep = m_valueFilter(it == m_mem.constEnd() ? QVariant() : it->values.value(col));
                } else if (const auto o = m_overlay.constFind(p.first + i); o != m_overlay.constEnd()) {
                    keep = m_valueFilter(o->values.value(col));
                } else {
                    keep = size_t(p.first + i) < snapKeep.size() && snapKeep[size_t(p.first + i)];
                }
            } catch (...) {
                keep = false;  // a record the filter cannot judge is not shown
            }
            if (!keep)
                continue;
            const qint64 id = p.first + i;
            Piece* last = kept.empty() ? nullptr : &kept.back();
            if (last && last->mem == p.mem && last->first + last->count == id)
                ++last->count;
            else
                kept.push_back({id, 1, p.mem});
            ++keptRows;
        }
    }
    m_pieces = std::move(kept);
    m_total = keptRows;
    m_recordFiltered = true;
    m_startsValid = false;
    m_lastRow = -1;
    m_cur = m_total == 0 ? -1 : 0;
    endResetModel();
    moveTo(m_cur, notify);
}

void Dataset::setMasterLink(Dataset* master, const QString& masterField, const QString& detailField)
{
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    m_master = master;
    m_masterField = masterField;
    m_detailField = detailField;
    if (master)
        connect(master, &Dataset::currentChanged, this, &Dataset::masterScrolled);
}

void Dataset::masterScrolled()
{
    if (!isActive() || !m_master)
        return;
    if (isEditing() && !post())
        return;
    open();
}

// ---------------------------------------------------------------- fields

Field& Dataset::field(const QString& name)
{
    for (Field& f : m_fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    Field f;
    f.name = name;
    m_fields.push_back(f);
    return m_fields.back();
}

const Field* Dataset::findField(const QString& name) const
{
    for (const Field& f : m_fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

Field& Dataset::addCalculated(const QString& name, const QString& label, std::function<QVariant(const Dataset&)> fn)
{
    Field& f = field(name);
    f.label = label;
    f.kind = Field::Kind::Calculated;
    f.calc = std::move(fn);
    f.readOnly = true;
    return f;
}

Field& Dataset::addLookup(const QString& name, const QString& label, const QString& keyField,
                          const QString& table, const QString& keyColumn, const QString& resultColumn)
{
    Field& f = field(name);
    f.label = label;
    f.kind = Field::Kind::Lookup;
    f.keyField = keyField;
    f.lookupTable = table;
    f.lookupKey = keyColumn;
    f.lookupResult = resultColumn;
    f.readOnly = true;
    return f;
}

void Dataset::setVisibleFields(const QStringList& names)
{
    beginResetModel();
    m_visible = names;
    endResetModel();
}

QStringList Dataset::visibleFields() const
{
    if (!m_visible.isEmpty())
        return m_visible;
    QStringList out;
    for (const QString& c : m_columns) {
        if (c == kRowid)
            continue;
        const Field* f = findField(c);
        if (!f || f->visible)
            out << c;
    }
    for (const Field& f : m_fields)
        if (f.kind != Field::Kind::Data && f.visible)
            out << f.name;
    return out;
}

QString Dataset::fieldAtColumn(int column) const
{
    const QStringList v = visibleFields();
    return column >= 0 && column < v.size() ? v[column] : QString();
}

int Dataset::columnOfField(const QString& name) const
{
    const QStringList v = visibleFields();
    for (int i = 0; i < v.size(); ++i)
        if (v[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// ---------------------------------------------------------------- statements

namespace {
constexpr int kSnapPage = 256;    // snapshot rows read by one statement
constexpr int kCachePages = 32;   // snapshot pages kept in memory
int g_snapshots = 0;

// Dropping a copy frees every page it holds; a copy of a million lines spilled to the temporary
// file takes more than a second for it, which a window closing must not wait for. Larger copies
// are given to the idle event loop and emptied from their end a slice of rows at a time (each a
// few milliseconds), then dropped empty, which costs nothing. A copy whose connection has gone
// went with it.
constexpr qint64 kDropAtOnceRows = 50000;
constexpr qint64 kSliceRows = 10000;

class SnapshotReaper : public QObject {
public:
    static void take(const QString& table)
    {
        // Owned by the application, and made again should the program make a new one.
        static QPointer<SnapshotReaper> reaper;
        if (!reaper) {
            reaper = new SnapshotReaper;
            reaper->moveToThread(QCoreApplication::instance()->thread());
            reaper->setParent(QCoreApplication::instance());
        }
        reaper->m_tables.push_back(table);
        if (!reaper->m_timer.isActive())
            reaper->m_timer.start();
    }

private:
    SnapshotReaper()
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] { slice(); });
    }

    void slice()
    {
        if (m_tables.empty()) {
            m_timer.stop();
            return;
        }
        // A write the program has open is left alone: the slice would become part of it.
        if (!isOpen() || inTransaction()) {
            if (!isOpen())
                m_tables.clear();
            return;
        }
        const QString table = QStringLiteral("temp.%1").arg(quotedName(m_tables.front()));
        try {
            const QVariant last = scalar(QStringLiteral("SELECT max(rowid) FROM %1").arg(table));
            if (last.isNull()) {
                execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
                m_tables.pop_front();
            } else {
                execute(QStringLiteral("DELETE FROM %1 WHERE rowid > %2").arg(table).arg(last.toLongLong() - kSliceRows));
            }
        } catch (...) {
            // Gone with an earlier connection, or left to the end of this one.
            m_tables.pop_front();
        }
    }

    std::deque<QString> m_tables;
    QTimer m_timer;
};

QString statementText(QString sql)
{
    sql = sql.trimmed();
    while (sql.endsWith(';'))
        sql = sql.chopped(1).trimmed();
    return sql;
}


// Binds the parameters the statement names (the windows' parameters may name more).
void bindUsed(Query& q, const QString& sql, const Params& p)
{
    for (auto it = p.begin(); it != p.end(); ++it)
        if (sql.contains(':' + it.key()))
            q.bind(it.key(), it.value());
}

QString keyText(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b;
}
} // namespace

Dataset::Stmt Dataset::buildStmt() const
{
    Stmt s;
    s.params = boundParams();
    if (!m_table.isEmpty()) {
        QString from = QStringLiteral("FROM %1").arg(quotedName(m_table));
        QStringList where;
        if (m_hasFilter)
            where << QStringLiteral("%1 = :__filter").arg(quotedName(m_filterColumn));
        if (m_master)
            where << QStringLiteral("%1 = :__master").arg(quotedName(m_detailField));
        if (!where.isEmpty())
            from += " WHERE " + where.join(" AND ");
        // The row id settles ties, so the first page and the snapshot agree on the order.
        const QString order = m_orderBy.isEmpty() ? QStringLiteral("rowid") : m_orderBy + QStringLiteral(", rowid");
        s.inner = QStringLiteral("SELECT rowid AS %1, * %2").arg(kRowid, from);
        s.head = s.inner + " ORDER BY " + order;
        s.keys = QStringLiteral("SELECT rowid AS r %1 ORDER BY %2").arg(from, order);
    } else {
        s.head = s.inner = statementText(m_sql);
        if (!m_sqlOrder.isEmpty())
            s.head += QStringLiteral(" ORDER BY ") + m_sqlOrder;
    }
    return s;
}

Params Dataset::boundParams() const
{
    Params p = m_params;
    if (!m_table.isEmpty()) {
        if (m_hasFilter)
            p.insert("__filter", m_filterValue);
        if (m_master)
            p.insert("__master", m_master->isActive() ? m_master->value(m_masterField) : QVariant());
    }
    return p;
}

QVariantList Dataset::aggregate(const QStringList& expressions) const
{
    const Stmt s = isActive() ? m_stmt : buildStmt();
    const QString sql = QStringLiteral("SELECT %1 FROM (%2\n)").arg(expressions.join(", "), s.inner);
    Query q(sql);
    bindUsed(q, sql, s.params);
    q.exec();
    QVariantList out;
    if (q.next())
        for (int i = 0; i < expressions.size(); ++i)
            out << q.value(i);
    return out;
}

// ---------------------------------------------------------------- rows of the view

void Dataset::resetRows()
{
    m_lastRow = -1;
    dropSnapshot();
    m_pieces.clear();
    m_starts.clear();
    m_startsValid = false;
    m_gap = -1;
    m_total = 0;
    m_mem.clear();
    m_nextMem = 1;
    m_headCount = 0;
    m_overlay.clear();
    m_touchedKeys.clear();
    m_edit = Row();
    m_recordFiltered = false;
    m_unfilteredPieces.clear();
}

int Dataset::pieceOf(int row, qint64* offset) const
{
    if (!m_startsValid) {
        m_starts.resize(m_pieces.size());
        qint64 s = 0;
        for (size_t i = 0; i < m_pieces.size(); ++i) {
            m_starts[i] = s;
            s += m_pieces[i].count;
        }
        m_startsValid = true;
    }
    const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), qint64(row));
    const int pi = int(it - m_starts.begin()) - 1;
    *offset = row - m_starts[pi];
    return pi;
}

Dataset::Ref Dataset::refAt(int row) const
{
    qint64 off = 0;
    const Piece& p = m_pieces[pieceOf(row, &off)];
    return {p.mem, p.first + off};
}

const Dataset::Row* Dataset::rowAt(int row) const
{
    if (row < 0 || row >= m_total)
        return nullptr;
    if (row == editRow() && isEditing())
        return &m_edit;
    // Fields of one record are read one after another: the row found last is kept at hand.
    if (row == m_lastRow)
        return m_lastPtr;
    const Row* found = nullptr;
    const Ref r = refAt(row);
    if (r.mem) {
        const auto it = m_mem.constFind(r.id);
        found = it == m_mem.constEnd() ? nullptr : &*it;
    } else if (const auto it = m_overlay.constFind(r.id); it != m_overlay.constEnd()) {
        found = &*it;
    } else {
        found = snapshotRow(r.id);
    }
    m_lastRow = row;
    m_lastPtr = found;
    return found;
}

const Dataset::Row* Dataset::snapshotRow(qint64 position) const
{
    const qint64 page = (position - 1) / kSnapPage;
    auto it = m_pages.find(page);
    if (it == m_pages.end()) {
        // A walk forward (a print, an export, a search) reads each page right after the one
        // before: the pages it has passed, but the last, are let go as it goes, while their
        // memory is still in the processor's cache; pages left to age out of the cache would
        // each be freed cold, which costs a walk of a million rows about a third more.
        if (m_lastPageRead == page - 1 && m_walkFirstPage <= page - 2) {
            m_pages.remove(page - 2);
            m_pageUse.remove(page - 2);
        } else if (m_lastPageRead != page - 1) {
            m_walkFirstPage = page;
        }
        m_lastPageRead = page;
        if (m_pages.size() >= kCachePages) {
            qint64 oldest = -1;
            quint64 use = ~quint64(0);
            for (auto u = m_pageUse.cbegin(); u != m_pageUse.cend(); ++u)
                if (u.value() < use) {
                    use = u.value();
                    oldest = u.key();
                }
            m_pages.remove(oldest);
            m_pageUse.remove(oldest);
        }
        const qint64 from = page * kSnapPage + 1;
        const QString sql = !m_snapKeys
            ? QStringLiteral("SELECT * FROM temp.%1 WHERE rowid BETWEEN ? AND ? ORDER BY rowid").arg(quotedName(m_snapTable))
            : QStringLiteral("SELECT k.r AS %1, b.* FROM temp.%2 AS k LEFT JOIN %3 AS b ON b.rowid = k.r"
                             " WHERE k.rowid BETWEEN ? AND ? ORDER BY k.rowid")
                  .arg(kRowid, quotedName(m_snapTable), quotedName(m_table));
        std::vector<Row> rows;
        const int cols = int(m_columns.size());
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                // Straight from the engine: a walk reads every page once, and the driver's
                // copy of each text into UTF-16 inside the engine would cost more than the
                // reading. The values are the ones a query gives.
                rows.reserve(kSnapPage);
                readRows(sql, QVariantList{from, from + kSnapPage - 1}, [&](QVariant* values, int count) {
                    Row& r = rows.emplace_back();
                    r.values.resize(cols);
                    for (int i = 0, n = qMin(cols, count); i < n; ++i)
                        r.values[i] = std::move(values[i]);
                });
                break;
            } catch (const DbError& e) {
                // A rolled-back transaction takes the snapshot with it: take it again.
                rows.clear();
                bool rebuilt = false;
                if (attempt == 0 && !m_snapCreate.isEmpty()) {
                    try {
                        if (!exists(QStringLiteral("SELECT 1 FROM sqlite_temp_master WHERE name = :n"), {{"n", m_snapTable}})) {
                            Query c(m_snapCreate);
                            bindUsed(c, m_snapCreate, m_stmt.params);
                            c.exec();
                            m_judged.clear();  // taken again from the data as it is now
                            rebuilt = true;
                        }
                    } catch (const DbError&) {
                    }
                }
                if (!rebuilt) {
                    qWarning("Dataset: snapshot page not read: %s", qPrintable(e.text()));
                    break;
                }
            }
        }
        it = m_pages.insert(page, std::move(rows));
        m_lastRow = -1;
    }
    m_pageUse[page] = ++m_useTick;
    const qint64 off = (position - 1) % kSnapPage;
    return off < qint64(it->size()) ? &(*it)[off] : nullptr;
}

void Dataset::storeRow(int row, const Row& r)
{
    m_lastRow = -1;
    const Ref ref = refAt(row);
    if (ref.mem) {
        m_mem[ref.id] = r;
    } else if (m_snapKeys) {
        // A snapshot of row ids only: a page read again shows what is stored.
        const qint64 page = (ref.id - 1) / kSnapPage, off = (ref.id - 1) % kSnapPage;
        if (auto it = m_pages.find(page); it != m_pages.end() && off < qint64(it->size()))
            (*it)[off] = r;
    } else {
        m_overlay[ref.id] = r;
    }
}

void Dataset::insertMemRow(int at, qint64 id)
{
    m_lastRow = -1;
    if (at >= m_total) {
        Piece* last = m_pieces.empty() ? nullptr : &m_pieces.back();
        if (last && last->mem && last->first + last->count == id && m_gap != int(m_pieces.size()))
            ++last->count;
        else
            m_pieces.push_back({id, 1, true});
    } else {
        qint64 off = 0;
        int pi = pieceOf(at, &off);
        if (off > 0) {
            const Piece p = m_pieces[pi];
            m_pieces[pi].count = off;
            m_pieces.insert(m_pieces.begin() + pi + 1, Piece{p.first + off, p.count - off, p.mem});
            if (m_gap > pi)
                ++m_gap;
            ++pi;
        }
        m_pieces.insert(m_pieces.begin() + pi, Piece{id, 1, true});
        if (m_gap > pi)
            ++m_gap;
    }
    ++m_total;
    m_startsValid = false;
}

void Dataset::removeRowAt(int at)
{
    m_lastRow = -1;
    qint64 off = 0;
    const int pi = pieceOf(at, &off);
    const Piece p = m_pieces[pi];
    if (p.mem)
        m_mem.remove(p.first + off);
    else
        m_overlay.remove(p.first + off);
    if (p.count == 1) {
        m_pieces.erase(m_pieces.begin() + pi);
        if (m_gap > pi)
            --m_gap;
    } else if (off == 0) {
        ++m_pieces[pi].first;
        --m_pieces[pi].count;
    } else if (off == p.count - 1) {
        --m_pieces[pi].count;
    } else {
        m_pieces[pi].count = off;
        m_pieces.insert(m_pieces.begin() + pi + 1, Piece{p.first + off + 1, p.count - off - 1, p.mem});
        if (m_gap > pi)
            ++m_gap;
    }
    --m_total;
    m_startsValid = false;
}

// ---------------------------------------------------------------- open and fetch

void Dataset::open() { openWith(nullptr); }

void Dataset::openDeferred()
{
    if (isActive())
        close();
    m_stmt = buildStmt();
    m_deferred = true;
    m_state = DsState::Browse;
}

void Dataset::read()
{
    if (!m_deferred)
        return;
    const Stmt stmt = m_stmt;
    m_deferred = false;
    m_state = DsState::Inactive;
    openWith(&stmt);
}

void Dataset::openWith(const Stmt* stmt)
{
    if (isActive())
        close();
    beginResetModel();
    resetRows();
    m_columns.clear();
    m_firstOfName.clear();
    m_nextColumn = 0;
    m_colIndex.clear();
    m_colExact.clear();
    m_declared.clear();
    m_cur = -1;
    m_insertRow = -1;
    m_modified = false;
    m_changed.clear();
    m_lookupCache.clear();
    bool more = false;
    try {
        m_stmt = stmt ? *stmt : buildStmt();
        // The first page, read from the statement itself and then let go: the rest comes from
        // one snapshot of the same statement when it is first needed. A table's order is total
        // (the row id settles ties), and so is the order given apart with a query, so its first
        // page may be sorted alone; other queries' ties are left as their one full run orders them.
        const bool totalOrder = !m_table.isEmpty() || !m_sqlOrder.isEmpty();
        const QString head = !totalOrder ? m_stmt.head
                                         : m_stmt.head + QStringLiteral(" LIMIT %1").arg(m_pageSize + 1);
        Query q(head);
        bindUsed(q, head, m_stmt.params);
        q.exec();
        const QSqlRecord rec = q.raw().record();
        for (int i = 0; i < rec.count(); ++i) {
            m_firstOfName.push_back(!m_columns.contains(rec.fieldName(i)));
            m_columns << rec.fieldName(i);
            m_colIndex.insert(rec.fieldName(i).toLower(), i);
            m_colExact.insert(rec.fieldName(i), i);
            m_declared << cs::db::declaredColumn(q.raw(), i);
        }
        const int cols = int(m_columns.size());
        qint64 n = 0;
        while (q.next()) {
            if (n == m_pageSize) {
                more = true;
                break;
            }
            Row r;
            r.values.resize(cols);
            for (int i = 0; i < cols; ++i)
                r.values[i] = q.value(i);
            m_mem.insert(++n, std::move(r));
        }
        m_headCount = n;
        m_nextMem = n + 1;
        m_lastRow = -1;
        if (n > 0)
            m_pieces.push_back({1, n, true});
        m_total = int(n);
        m_gap = more ? int(m_pieces.size()) : -1;
    } catch (...) {
        resetRows();
        endResetModel();
        throw;
    }
    m_state = DsState::Browse;
    m_cur = m_total == 0 ? -1 : 0;
    m_eof = m_total == 0;
    endResetModel();
    emit stateChanged(m_state);
    if (m_recordFilter) {
        try {
            applyRecordFilter(false);
        } catch (...) {
            close();
            throw;
        }
    }
    if (afterOpen)
        afterOpen(*this);
    emit currentChanged(m_cur);
    emit recordChanged();
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::dropSnapshot()
{
    m_pages.clear();
    m_pageUse.clear();
    m_lastPageRead = -1;
    m_lastRow = -1;
    if (m_snapTable.isEmpty())
        return;
    const QString name = m_snapTable;
    const qint64 rows = m_snapRows;
    m_snapTable.clear();
    m_snapCreate.clear();
    m_snapRows = 0;
    m_judged.clear();
    try {
        if (!isOpen())
            return;
        if (rows > kDropAtOnceRows && QCoreApplication::instance())
            SnapshotReaper::take(name);
        else
            execute(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(quotedName(name)));
    } catch (...) {
        // Left to the end of the connection, which takes every temporary table with it.
    }
}

void Dataset::materialise()
{
    if (!isActive() || m_gap < 0)
        return;
    dropSnapshot();  // left by an attempt that failed half-way
    const QString name = QStringLiteral("cs_ds_%1").arg(++g_snapshots);
    // A table in the order of its row ids is read again by row id, in that order, from a
    // snapshot of the ids; any other order is kept as whole rows, so that the rows are read in
    // sequence and not sought one by one over the whole file.
    m_snapKeys = !m_table.isEmpty() && m_orderBy.isEmpty();
    const QString body = m_snapKeys ? m_stmt.keys : m_stmt.head;
    const QString create = QStringLiteral("CREATE TEMP TABLE %1 AS %2").arg(quotedName(name), body);
    try {
        Query q(create);
        bindUsed(q, create, m_stmt.params);
        q.exec();
    } catch (const DbError& e) {
        // The copy writes only the connection's temporary space: when that fails (full, locked,
        // unreadable), the list could not be read on; nothing of the data was being saved.
        throw DbError(e.fault(), DbAction::Read, e.text());
    }
    m_snapTable = name;
    m_snapCreate = create;
    // A table made by CREATE ... AS numbers its rows 1, 2, 3 ... in the order written, which is
    // what every position below counts on; the last row id is the count, without reading the copy.
    const qint64 snapRows = scalar(QStringLiteral("SELECT max(rowid) FROM temp.%1").arg(quotedName(name))).toLongLong();
    m_snapRows = snapRows;

    // Where the rows already read end in the snapshot, and which of its rows are shown already.
    std::vector<qint64> excluded;
    qint64 anchor = 0;
    const int ki = keyIndex();
    if (ki >= 0) {
        anchor = anchorOf(snapshotKeyColumn(), &excluded);
    } else if (m_headCount > 0) {
        // Rows without a key are known by their values: the snapshot continues after the first
        // page when it starts with the same rows, else after the last row shown.
        anchor = m_headCount;
        bool same = snapRows >= m_headCount;
        for (qint64 i = 1; same && i <= m_headCount; ++i) {
            const Row* s = snapshotRow(i);
            const auto h = m_mem.constFind(i);
            same = s && h != m_mem.constEnd() && s->values.size() == h->values.size();
            for (int c = 0; same && c < s->values.size(); ++c)
                same = sameValue(s->values[c], h->values[c]);
        }
        if (!same && m_mem.contains(m_headCount)) {
            Query info(QStringLiteral("SELECT name FROM pragma_table_info(:t, 'temp') ORDER BY cid"), Params{{"t", name}});
            info.exec();
            QStringList conds;
            while (info.next())
                conds << quotedName(info.value(0).toString()) + " IS ?";
            const Row& lastRow = m_mem[m_headCount];
            if (conds.size() == lastRow.values.size()) {
                const QString sql = QStringLiteral("SELECT rowid FROM temp.%1 WHERE %2 ORDER BY rowid LIMIT 1")
                                        .arg(quotedName(name), conds.join(" AND "));
                Query find(sql, QVariantList(lastRow.values.begin(), lastRow.values.end()));
                find.exec();
                if (find.next())
                    anchor = find.value(0).toLongLong();
            }
        }
    }
    anchor = qBound<qint64>(0, anchor, snapRows);

    std::vector<Piece> rest;
    qint64 from = anchor + 1, added = 0;
    std::sort(excluded.begin(), excluded.end());
    for (qint64 x : excluded) {
        if (x < from)
            continue;
        if (x > from)
            rest.push_back({from, x - from, false});
        from = x + 1;
    }
    if (from <= snapRows)
        rest.push_back({from, snapRows - from + 1, false});
    for (const Piece& p : rest)
        added += p.count;

    const int gapRow = this->gapRow();
    if (added > 0) {
        beginInsertRows({}, int(gapRow), int(gapRow + added - 1));
        m_pieces.insert(m_pieces.begin() + m_gap, rest.begin(), rest.end());
        m_lastRow = -1;
        m_total += int(added);
        m_startsValid = false;
        m_gap = -1;
        if (m_cur >= gapRow)
            m_cur += int(added);
        if (m_insertRow >= gapRow)
            m_insertRow += int(added);
        endInsertRows();
    }
    m_gap = -1;
}

qint64 Dataset::anchorOf(const QString& keyCol, std::vector<qint64>* excluded)
{
    // Every row held in memory is shown already (the first page, and rows inserted here).
    const int ki = keyIndex();
    QVariantList keys;
    for (auto it = m_mem.cbegin(); it != m_mem.cend(); ++it)
        if (ki < it->values.size() && !it->values[ki].isNull())
            keys << it->values[ki];
    QHash<QString, QList<qint64>> at;
    constexpr int kChunk = 500;
    for (int i = 0; i < keys.size(); i += kChunk) {
        const QVariantList part = keys.mid(i, kChunk);
        QStringList marks;
        for (int j = 0; j < part.size(); ++j)
            marks << QStringLiteral("?");
        Query q(QStringLiteral("SELECT rowid, %1 FROM temp.%2 WHERE %1 IN (%3)")
                    .arg(quotedName(keyCol), quotedName(m_snapTable), marks.join(", ")),
                part);
        q.exec();
        while (q.next()) {
            at[keyText(q.value(1))] << q.value(0).toLongLong();
            excluded->push_back(q.value(0).toLongLong());
        }
    }
    // The snapshot goes on after the last row of the first page that this dataset did not
    // write (a row it wrote may have moved).
    qint64 anchor = 0;
    for (int pi = (m_gap < 0 ? int(m_pieces.size()) : m_gap) - 1; pi >= 0 && anchor == 0; --pi) {
        const Piece& p = m_pieces[pi];
        if (!p.mem)
            continue;
        for (qint64 id = p.first + p.count - 1; id >= p.first; --id) {
            if (id > m_headCount)
                continue;
            const auto row = m_mem.constFind(id);
            if (row == m_mem.constEnd() || ki >= row->values.size())
                continue;
            const QString k = keyText(row->values[ki]);
            if (k.isEmpty() || m_touchedKeys.contains(k) || !at.contains(k))
                continue;
            anchor = at.value(k).first();
            break;
        }
    }
    return anchor;
}

// Judges column col of every snapshot row, by position; false when the snapshot cannot be read
// in one pass (the rows are then judged one by one).
bool Dataset::judgeSnapshotColumn(int col, std::vector<char>& keep)
{
    if (m_snapTable.isEmpty())
        return true;
    if (m_snapKeys && col == 0)
        return false;
    const auto judge = [&](size_t pos, const QVariant& value) {
        try {
            keep[pos] = m_valueFilter(value) ? 1 : 0;
        } catch (...) {
            keep[pos] = 0;  // a record the filter cannot judge is not shown
        }
    };
    if (m_judged.col == col) {
        keep.assign(m_judged.kind.size(), 0);
        for (size_t pos = 0; pos < m_judged.kind.size(); ++pos) {
            switch (m_judged.kind[pos]) {
            case 'i': judge(pos, QVariant(qlonglong(m_judged.bits[pos]))); break;
            case 'r': judge(pos, QVariant(std::bit_cast<double>(m_judged.bits[pos]))); break;
            default: judge(pos, QVariant()); break;
            }
        }
        return true;
    }
    m_judged.clear();
    // A copy of row ids reads the table's values as they are now, so only whole rows are kept.
    bool keepValues = !m_snapKeys;
    try {
        QString sql;
        if (m_snapKeys) {
            sql = QStringLiteral("SELECT k.rowid, b.%1 FROM temp.%2 AS k LEFT JOIN %3 AS b ON b.rowid = k.r")
                      .arg(quotedName(m_columns[col]), quotedName(m_snapTable), quotedName(m_table));
        } else {
            // A snapshot's columns are the result's, renamed where the result repeats a name.
            Query info(QStringLiteral("SELECT name FROM pragma_table_info(:t, 'temp') WHERE cid = :c"),
                       Params{{"t", m_snapTable}, {"c", col}});
            info.exec();
            if (!info.next())
                return false;
            sql = QStringLiteral("SELECT rowid, %1 FROM temp.%2").arg(quotedName(info.value(0).toString()), quotedName(m_snapTable));
        }
        // Every row of a long list passes here once: read straight from the engine.
        scanRows(sql, [&](const QVariant* values, int) {
            const qint64 pos = values[0].toLongLong();
            if (pos < 0)
                return;
            if (size_t(pos) >= keep.size())
                keep.resize(size_t(pos) + 1, 0);
            judge(size_t(pos), values[1]);
            if (!keepValues)
                return;
            const QVariant& v = values[1];
            const char kind = v.typeId() == QMetaType::LongLong ? 'i' : v.typeId() == QMetaType::Double ? 'r' : 0;
            if (!kind && !v.isNull()) {
                keepValues = false;  // texts would cost memory in proportion to their length
                return;
            }
            if (size_t(pos) >= m_judged.kind.size()) {
                m_judged.kind.resize(size_t(pos) + 1, 0);
                m_judged.bits.resize(size_t(pos) + 1, 0);
            }
            m_judged.kind[size_t(pos)] = kind;
            m_judged.bits[size_t(pos)] = kind == 'i'   ? qint64(v.toLongLong())
                                         : kind == 'r' ? std::bit_cast<qint64>(v.toDouble())
                                                       : 0;
        });
        if (keepValues)
            m_judged.col = col;
        else
            m_judged.clear();
        return true;
    } catch (const DbError&) {
        keep.clear();
        m_judged.clear();
        return false;
    }
}

QString Dataset::snapshotKeyColumn() const
{
    if (m_snapKeys)
        return QStringLiteral("r");
    // A snapshot's columns are the result's, renamed where the result repeats a name.
    Query info(QStringLiteral("SELECT name FROM pragma_table_info(:t, 'temp') WHERE cid = :c"),
               Params{{"t", m_snapTable}, {"c", keyIndex()}});
    info.exec();
    return info.next() ? info.value(0).toString() : m_columns.value(keyIndex());
}

int Dataset::gapRow() const
{
    if (m_gap < 0)
        return -1;
    qint64 row = 0;
    for (int i = 0; i < m_gap; ++i)
        row += m_pieces[i].count;
    return int(row);
}

bool Dataset::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && isActive() && m_gap >= 0 && m_state != DsState::Insert;
}

void Dataset::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    try {
        materialise();
    } catch (const DbError& e) {
        // Asked by a view while it paints: the rows stay unread and are asked for again.
        qWarning("Dataset: rows not read: %s", qPrintable(e.text()));
    }
}

void Dataset::fetchAll()
{
    read();
    materialise();
}

int Dataset::recordCount()
{
    read();
    if (!isActive())
        return 0;
    if (m_gap < 0)
        return m_total;
    return aggregate({QStringLiteral("count(*)")}).value(0).toInt() + (m_state == DsState::Insert ? 1 : 0);
}

bool Dataset::isEmpty() const
{
    readDeferred();
    return m_total == 0;
}

ColumnDecl Dataset::declaredColumn(const QString& name) const
{
    const int i = m_colIndex.value(name.toLower(), -1);
    return i >= 0 && i < m_declared.size() ? m_declared.at(i) : ColumnDecl{};
}

void Dataset::close()
{
    m_deferred = false;
    if (!isActive())
        return;
    if (beforeClose)
        beforeClose(*this);
    beginResetModel();
    resetRows();
    m_cur = -1;
    m_eof = true;
    m_insertRow = -1;
    m_state = DsState::Inactive;
    endResetModel();
    emit stateChanged(m_state);
}

void Dataset::refresh()
{
    if (!isActive() || m_deferred) {
        open();
        return;
    }
    const int ki = keyIndex();
    const QVariant key = ki >= 0 ? rawValue(m_cur, ki) : QVariant();
    const int oldRow = m_cur;
    open();
    if (key.isValid() && !key.isNull() && ki >= 0) {
        const int row = rowOfKey(key);
        if (row >= 0)
            setRecNo(row);
        else
            setRecNo(qMin(oldRow, m_total - 1));
    }
}

int Dataset::rowOfKey(const QVariant& key)
{
    const int ki = keyIndex();
    if (ki < 0 || key.isNull())
        return -1;
    const QString want = keyText(key);
    // Rows in memory first (the first page and rows inserted here), without reading the rest.
    qint64 row = 0;
    for (const Piece& p : m_pieces) {
        if (p.mem)
            for (qint64 i = 0; i < p.count; ++i) {
                const auto it = m_mem.constFind(p.first + i);
                if (it != m_mem.constEnd() && ki < it->values.size() && keyText(it->values[ki]) == want)
                    return int(row + i);
            }
        row += p.count;
    }
    materialise();
    if (m_snapTable.isEmpty())
        return -1;
    const QString keyCol = snapshotKeyColumn();
    Query q(QStringLiteral("SELECT rowid FROM temp.%1 WHERE %2 = ? ORDER BY rowid").arg(quotedName(m_snapTable), quotedName(keyCol)),
            QVariantList{key});
    q.exec();
    QList<qint64> positions;
    while (q.next())
        positions << q.value(0).toLongLong();
    row = 0;
    for (const Piece& p : m_pieces) {
        if (!p.mem)
            for (qint64 pos : positions)
                if (pos >= p.first && pos < p.first + p.count)
                    return int(row + pos - p.first);
        row += p.count;
    }
    return -1;
}

// ---------------------------------------------------------------- cursor

void Dataset::moveTo(int row, bool notify)
{
    m_cur = row;
    m_eof = m_total == 0;
    if (!notify)
        return;
    emit currentChanged(m_cur);
    emit recordChanged();
    if (afterScroll)
        afterScroll(*this);
}

bool Dataset::setRecNo(int row)
{
    read();
    // Views move their cursor while rows are inserted or removed: that is no scroll.
    if (!isActive() || m_restructuring)
        return row == m_cur;
    if (row >= m_total && m_gap >= 0)
        materialise();
    if (row < 0 || row >= m_total)
        return false;
    if (row == m_cur)
        return true;
    if (isEditing() && !post())
        return false;
    // The post of an inserted row may have moved rows; the target index still stands.
    moveTo(qMin(row, m_total - 1));
    return true;
}

void Dataset::last()
{
    read();
    materialise();
    if (m_total > 0)
        setRecNo(m_total - 1);
}

bool Dataset::next()
{
    read();
    if (!isActive() || m_total == 0) {
        m_eof = true;
        return false;
    }
    // The rows not read yet come before rows appended meanwhile.
    if (m_gap >= 0 && m_cur + 1 >= gapRow())
        materialise();
    if (m_cur + 1 >= m_total) {
        m_eof = true;
        return false;
    }
    const bool ok = setRecNo(m_cur + 1);
    m_eof = !ok;
    return ok;
}

bool Dataset::prior()
{
    if (m_cur <= 0)
        return false;
    return setRecNo(m_cur - 1);
}

bool Dataset::locate(const QString& fieldName, const QVariant& value, bool caseInsensitive)
{
    read();
    if (!isActive())
        return false;
    auto matches = [&](const QVariant& v) {
        if (v.isNull() || value.isNull())
            return v.isNull() && value.isNull();
        if (caseInsensitive || v.typeId() == QMetaType::QString || value.typeId() == QMetaType::QString) {
            const bool numericBoth = v.typeId() != QMetaType::QString && value.typeId() != QMetaType::QString;
            if (!numericBoth)
                return v.toString().compare(value.toString(),
                                            caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
        }
        return v == value || (v.canConvert<double>() && value.canConvert<double>() && v.toDouble() == value.toDouble());
    };
    const int col = columnIndex(fieldName);
    for (int r = 0;; ++r) {
        if (m_gap >= 0 && r >= gapRow())
            materialise();
        if (r >= m_total)
            return false;
        if (matches(col >= 0 ? rawValue(r, col) : valueAt(r, fieldName)))
            return setRecNo(r);
    }
}

// ---------------------------------------------------------------- values

int Dataset::keyIndex() const
{
    const QString key = m_table.isEmpty() ? m_updateKey : kRowid;
    return m_colIndex.value(key.toLower(), -1);
}

int Dataset::columnIndex(const QString& name) const
{
    // Walks read every field of every record by name: comparing a few short names costs less
    // than hashing one. They read the fields in the same order record after record, so the
    // column after the one found last is tried first (a name the result repeats is always
    // its first column).
    const int n = int(m_columns.size());
    if (n <= 64) {
        const int hint = m_nextColumn;
        if (hint < n && m_firstOfName[size_t(hint)] && m_columns[hint].size() == name.size() && m_columns[hint] == name) {
            m_nextColumn = hint + 1;
            return hint;
        }
        for (int i = 0; i < n; ++i)
            if (m_columns[i].size() == name.size() && m_columns[i] == name) {
                m_nextColumn = i + 1;
                return i;
            }
    } else if (const auto it = m_colExact.constFind(name); it != m_colExact.constEnd()) {
        return *it;
    }
    return m_colIndex.value(name.toLower(), -1);
}

QVariant Dataset::rawValue(int row, int col) const
{
    if (row >= m_total && m_gap >= 0 && row != m_cur) {
        // A row past the first page asked for by index (an export or a print walking by
        // number): the rest of the result becomes reachable first.
        try {
            const_cast<Dataset*>(this)->materialise();
        } catch (const DbError& e) {
            qWarning("Dataset: rows not read: %s", qPrintable(e.text()));
        }
    }
    const Row* r = rowAt(row);
    if (!r || col < 0 || col >= r->values.size())
        return {};
    return r->values[col];
}

QVariant Dataset::computed(int row, const Field& f) const
{
    if (f.kind == Field::Kind::Lookup) {
        const QVariant key = valueAt(row, f.keyField);
        if (key.isNull())
            return {};
        // Lookup tables are code lists: read each once per open, keyed without letter case.
        auto it = m_lookupCache.find(f.name.toLower());
        if (it == m_lookupCache.end()) {
            QHash<QString, QVariant> map;
            try {
                Query q(QStringLiteral("SELECT \"%1\", \"%2\" FROM \"%3\"")
                            .arg(f.lookupKey, f.lookupResult, f.lookupTable));
                q.exec();
                while (q.next())
                    if (!map.contains(q.value(0).toString().toLower()))
                        map.insert(q.value(0).toString().toLower(), q.value(1));
            } catch (const DbError&) {
            }
            it = m_lookupCache.insert(f.name.toLower(), map);
        }
        return it->value(key.toString().toLower());
    }
    if (f.kind == Field::Kind::Calculated && f.calc) {
        // Calculated fields read the current record: evaluate on the asked row.
        // The record being edited stays the one whose pending values are read.
        auto* self = const_cast<Dataset*>(this);
        const int saved = self->m_cur, savedEditRow = self->m_editRow;
        self->m_editRow = editRow();
        self->m_cur = row;
        QVariant v;
        try {
            v = f.calc(*this);
        } catch (...) {
            v = QVariant();
        }
        self->m_cur = saved;
        self->m_editRow = savedEditRow;
        return v;
    }
    return {};
}

QVariant Dataset::valueAt(int row, const QString& fieldName) const
{
    readDeferred();
    const int col = columnIndex(fieldName);
    if (col >= 0)
        return rawValue(row, col);
    if (const Field* f = findField(fieldName); f && f->kind != Field::Kind::Data)
        return computed(row, *f);
    return {};
}

QVariant Dataset::value(const QString& fieldName) const
{
    readDeferred();   // the current record is known once read
    return valueAt(m_cur, fieldName);
}

QString Dataset::displayText(const QVariant& v, const Field* f, bool editing) const
{
    if (v.isNull())
        return {};
    const QString mask = f ? (editing && !f->editFormat.isEmpty() ? f->editFormat : f->displayFormat) : QString();
    if (!mask.isEmpty()) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (ok)
            return cs::fmt::formatFloat(mask, d);
    }
    if (v.typeId() == QMetaType::Double) {
        return QString::number(v.toDouble(), 'g', 15);
    }
    return v.toString();
}

QString Dataset::text(const QString& fieldName) const
{
    return displayText(value(fieldName), findField(fieldName), false);
}

void Dataset::setValue(const QString& fieldName, const QVariant& v)
{
    if (!isActive())
        throw DbError(QStringLiteral("数据集未打开。"));
    if (!isEditing() && !edit())
        return;
    const int col = columnIndex(fieldName);
    if (col < 0)
        throw DbError(QStringLiteral("字段不存在：%1").arg(fieldName));
    QVariant stored = v;
    // A cleared text stores no value (NULL), not an empty text: the checks for a missing value and
    // the statements that test IS NULL then see the field as not filled in.
    if (stored.typeId() == QMetaType::QString && stored.toString().isEmpty())
        stored = QVariant();
    stored = toBindable(stored);
    if (m_edit.values.size() < m_columns.size())
        m_edit.values.resize(m_columns.size());
    m_edit.values[col] = stored;
    m_changed.insert(col);
    m_modified = true;
    if (columnOfField(fieldName) >= 0)
        emit dataChanged(index(m_cur, 0), index(m_cur, columnCount() - 1));
    else
        signalDependents(fieldName);
    emit recordChanged();
}

// A key kept out of sight (a department's code behind its name) still changes what its row shows:
// the lookups keyed on it, through it the lookups keyed on those, and any calculated field, which
// may read it. Each of their columns says so, so that a view repaints and refits them.
void Dataset::signalDependents(const QString& fieldName)
{
    QStringList changed{fieldName};
    for (qsizetype i = 0; i < changed.size(); ++i)
        for (const Field& f : m_fields)
            if (f.kind == Field::Kind::Lookup && f.keyField.compare(changed[i], Qt::CaseInsensitive) == 0
                && !changed.contains(f.name, Qt::CaseInsensitive))
                changed << f.name;
    const QStringList shown = visibleFields();
    for (int c = 0; c < shown.size(); ++c) {
        const Field* f = findField(shown[c]);
        if (!f || f->kind == Field::Kind::Data)
            continue;
        if (f->kind == Field::Kind::Calculated || changed.contains(f->name, Qt::CaseInsensitive))
            emit dataChanged(index(m_cur, c), index(m_cur, c));
    }
}

// ---------------------------------------------------------------- editing

void Dataset::setState(DsState s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

bool Dataset::edit()
{
    read();
    if (!isActive() || isReadOnly())
        return false;
    if (isEditing())
        return true;
    if (m_cur < 0)
        return insert();
    try {
        if (beforeEdit)
            beforeEdit(*this);
    } catch (const Abort&) {
        return false;
    }
    const Row* r = rowAt(m_cur);
    m_edit = r ? *r : Row();
    m_edit.values.resize(m_columns.size());
    m_changed.clear();
    m_modified = false;
    setState(DsState::Edit);
    if (afterEdit)
        afterEdit(*this);
    return true;
}

bool Dataset::insert()
{
    read();
    if (!isActive() || isReadOnly())
        return false;
    if (isEditing() && !post())
        return false;
    try {
        if (beforeInsert)
            beforeInsert(*this);
    } catch (const Abort&) {
        return false;
    }
    const int at = qBound(0, m_cur, m_total);
    const qint64 id = m_nextMem++;
    Row empty;
    empty.values.resize(m_columns.size());
    m_restructuring = true;
    beginInsertRows({}, at, at);
    m_mem.insert(id, empty);
    insertMemRow(at, id);
    endInsertRows();
    m_restructuring = false;
    m_insertRow = at;
    m_changed.clear();
    m_modified = false;
    m_cur = at;
    m_eof = false;
    m_edit = empty;
    setState(DsState::Insert);
    if (m_master && !m_table.isEmpty() && m_master->isActive()) {
        const int col = columnIndex(m_detailField);
        if (col >= 0) {
            m_edit.values[col] = toBindable(m_master->value(m_masterField));
            m_changed.insert(col);
        }
    }
    if (onNewRecord)
        onNewRecord(*this);
    m_modified = false;
    emit currentChanged(m_cur);
    emit recordChanged();
    if (afterInsert)
        afterInsert(*this);
    return true;
}

bool Dataset::append()
{
    read();
    if (!isActive() || isReadOnly())
        return false;
    if (isEditing() && !post())
        return false;
    // Insert at a position one past the end. Rows not read yet stay before it: nothing is
    // read to append.
    const int saved = m_cur;
    m_cur = m_total;
    if (!insert()) {
        m_cur = saved;
        return false;
    }
    return true;
}

QStringList Dataset::writableColumns()
{
    if (m_writable.isEmpty()) {
        Query q(QStringLiteral("SELECT name FROM pragma_table_info(:t)"), Params{{"t", writeTable()}});
        q.exec();
        while (q.next())
            m_writable << q.value(0).toString().toLower();
    }
    return m_writable;
}

bool Dataset::updateRecord()
{
    m_updateRefused = false;
    emit aboutToUpdateRecord();
    return !m_updateRefused;
}

void Dataset::reloadRow(Row& row, const QVariant& key)
{
    if (m_table.isEmpty())
        return; // a query's row stays as edited
    Query q(QStringLiteral("SELECT rowid AS %1, * FROM %2 WHERE rowid = :k").arg(kRowid, quotedName(m_table)), Params{{"k", key}});
    q.exec();
    if (q.next())
        for (int i = 0; i < m_columns.size() && i < row.values.size(); ++i)
            row.values[i] = q.value(i);
}

bool Dataset::post()
{
    if (!isEditing())
        return true;
    if (!updateRecord())
        return false;
    try {
        if (beforePost)
            beforePost(*this);
    } catch (const Abort&) {
        return false;
    }
    const QStringList writable = writableColumns();
    QStringList cols;
    QVariantList vals;
    for (int c : m_changed) {
        const QString name = m_columns[c];
        if (name == kRowid || !writable.contains(name.toLower()))
            continue;
        if (m_state == DsState::Insert && name.compare(keyColumn(), Qt::CaseInsensitive) == 0
            && m_edit.values[c].isNull())
            continue;
        cols << name;
        vals << m_edit.values[c];
    }
    const int ki = keyIndex();
    Row row = m_edit;
    if (m_state == DsState::Insert) {
        QString sql;
        if (cols.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedName(writeTable()));
        } else {
            QStringList names, marks;
            for (const QString& c : cols) {
                names << quotedName(c);
                marks << "?";
            }
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quotedName(writeTable()), names.join(", "), marks.join(", "));
        }
        Query q(sql, vals);
        q.exec();
        const QVariant rowid = q.lastInsertId();
        if (ki >= 0 && (m_table.isEmpty() ? row.values[ki].isNull() : true))
            row.values[ki] = rowid;
        reloadRow(row, rowid);
    } else if (!cols.isEmpty()) {
        if (ki < 0)
            throw DbError(QStringLiteral("数据集没有可更新的关键字段。"));
        QStringList sets;
        for (const QString& c : cols)
            sets << quotedName(c) + " = ?";
        vals << row.values[ki];
        Query q(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                    .arg(quotedName(writeTable()), sets.join(", "), m_table.isEmpty() ? quotedName(m_updateKey) : QStringLiteral("rowid")),
                vals);
        q.exec();
        reloadRow(row, row.values[ki]);
    }
    if (ki >= 0)
        m_touchedKeys.insert(keyText(row.values[ki]));
    storeRow(m_cur, row);
    m_edit = Row();
    m_insertRow = -1;
    m_changed.clear();
    m_modified = false;
    setState(DsState::Browse);
    emit dataChanged(index(m_cur, 0), index(m_cur, qMax(0, columnCount() - 1)));
    emit recordChanged();
    if (afterPost)
        afterPost(*this);
    return true;
}

bool Dataset::cancel()
{
    if (!isEditing())
        return true;
    try {
        if (beforeCancel)
            beforeCancel(*this);
    } catch (const Abort&) {
        return false;
    }
    if (m_state == DsState::Insert) {
        const int at = m_insertRow;
        m_state = DsState::Browse;  // the row leaves with its pending values
        m_restructuring = true;
        beginRemoveRows({}, at, at);
        removeRowAt(at);
        endRemoveRows();
        m_restructuring = false;
        m_insertRow = -1;
        m_cur = m_total == 0 ? -1 : qMin(at, m_total - 1);
        m_state = DsState::Insert;
    }
    m_edit = Row();
    m_changed.clear();
    m_modified = false;
    m_eof = m_total == 0;
    setState(DsState::Browse);
    if (m_cur >= 0)
        emit dataChanged(index(m_cur, 0), index(m_cur, qMax(0, columnCount() - 1)));
    emit currentChanged(m_cur);
    emit recordChanged();
    if (afterCancel)
        afterCancel(*this);
    return true;
}

bool Dataset::deleteRecord()
{
    read();
    if (!isActive() || m_cur < 0 || isReadOnly())
        return false;
    if (m_state == DsState::Insert)
        return cancel();
    try {
        if (beforeDelete)
            beforeDelete(*this);
    } catch (const Abort&) {
        return false;
    }
    if (m_state == DsState::Edit) {
        m_edit = Row();
        setState(DsState::Browse);
    }
    const int ki = keyIndex();
    if (ki < 0)
        throw DbError(QStringLiteral("数据集没有可更新的关键字段。"));
    execute(QStringLiteral("DELETE FROM %1 WHERE %2 = :k")
                .arg(quotedName(writeTable()), m_table.isEmpty() ? quotedName(m_updateKey) : QStringLiteral("rowid")),
            {{"k", rawValue(m_cur, ki)}});
    const int at = m_cur;
    m_restructuring = true;
    beginRemoveRows({}, at, at);
    removeRowAt(at);
    endRemoveRows();
    m_restructuring = false;
    moveTo(m_total == 0 ? -1 : qMin(at, m_total - 1));
    if (afterDelete)
        afterDelete(*this);
    return true;
}

// ---------------------------------------------------------------- model

int Dataset::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_total;
}

int Dataset::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(visibleFields().size());
}

QVariant Dataset::data(const QModelIndex& idx, int role) const
{
    if (!idx.isValid())
        return {};
    const QString name = fieldAtColumn(idx.column());
    const Field* f = findField(name);
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const QVariant v = valueAt(idx.row(), name);
        return displayText(v, f, role == Qt::EditRole);
    }
    if (role == Qt::DecorationRole)
        return f && f->decoration ? f->decoration(idx.row()) : QVariant();
    if (role == Qt::TextAlignmentRole) {
        const QVariant v = valueAt(idx.row(), name);
        const bool numeric = (f && !f->displayFormat.isEmpty())
            || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int;
        return QVariant::fromValue(Qt::Alignment((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    return {};
}

bool Dataset::setData(const QModelIndex& idx, const QVariant& value, int role)
{
    if (!idx.isValid() || role != Qt::EditRole)
        return false;
    if (idx.row() != m_cur && !setRecNo(idx.row()))
        return false;
    const QString name = fieldAtColumn(idx.column());
    if (const Field* rf = findField(name); rf && rf->readOnly)
        return false;
    // Starting the edit runs BeforeEdit, which may lock this very field for the edit.
    if (!isEditing() && !edit())
        return false;
    QVariant v = value;
    const Field* f = findField(name);
    if (f && f->readOnly)
        return false;
    if (f && (!f->displayFormat.isEmpty() || !f->editFormat.isEmpty()) && v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        if (t.isEmpty()) {
            v = QVariant();
        } else {
            const auto d = cs::fmt::parseNumber(t);
            if (!d)
                return false;
            v = *d;
        }
    }
    setValue(name, v);
    return true;
}

QVariant Dataset::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::TextAlignmentRole) {
        const Field* f = findField(fieldAtColumn(section));
        if (f && f->titleAlignment)
            return QVariant::fromValue(Qt::Alignment(f->titleAlignment));
    }
    // A grid's row header numbers no rows: numbers would widen it digit by digit as a list grows
    // and push the list's last columns out of sight.
    if (o == Qt::Vertical)
        return {};
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    const QString name = fieldAtColumn(section);
    const Field* f = findField(name);
    return f && !f->label.isEmpty() ? f->label : name;
}

Qt::ItemFlags Dataset::flags(const QModelIndex& idx) const
{
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!idx.isValid() || isReadOnly())
        return fl;
    const Field* f = findField(fieldAtColumn(idx.column()));
    const bool dataColumn = m_colIndex.contains(fieldAtColumn(idx.column()).toLower())
        || (f && f->kind == Field::Kind::Lookup);
    if (dataColumn && !(f && f->readOnly))
        fl |= Qt::ItemIsEditable;
    return fl;
}

} // namespace cs::db
