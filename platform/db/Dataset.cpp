#include "platform/db/Dataset.h"
#include "platform/format/NumberFormat.h"

#include <QDate>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

namespace cs::db {
namespace {
const QString kRowid = QStringLiteral("__rowid");
} // namespace

Dataset::Dataset(QObject* parent) : QAbstractTableModel(parent) {}
Dataset::~Dataset() = default;

// ---------------------------------------------------------------- source

void Dataset::setTable(const QString& table, const QString& orderBy)
{
    m_table = table;
    m_orderBy = orderBy;
    m_sql.clear();
}

void Dataset::setSql(const QString& sql)
{
    m_sql = sql;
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

// ---------------------------------------------------------------- open and fetch

QString Dataset::selectSql() const
{
    if (!m_table.isEmpty()) {
        QString sql = QStringLiteral("SELECT rowid AS %1, * FROM \"%2\"").arg(kRowid, m_table);
        QStringList where;
        if (m_hasFilter)
            where << QStringLiteral("\"%1\" = :__filter").arg(m_filterColumn);
        if (m_master)
            where << QStringLiteral("\"%1\" = :__master").arg(m_detailField);
        if (!where.isEmpty())
            sql += " WHERE " + where.join(" AND ");
        sql += " ORDER BY " + (m_orderBy.isEmpty() ? QStringLiteral("rowid") : m_orderBy);
        return sql;
    }
    return m_sql;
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

void Dataset::open()
{
    if (isActive())
        close();
    beginResetModel();
    m_rows.clear();
    m_columns.clear();
    m_colIndex.clear();
    m_allFetched = false;
    m_cur = -1;
    m_insertRow = -1;
    m_modified = false;
    m_changed.clear();
    m_lookupCache.clear();
    try {
        for (auto& r : fetchPage())
            m_rows.push_back(std::move(r));
    } catch (...) {
        endResetModel();
        throw;
    }
    m_state = DsState::Browse;
    m_cur = m_rows.empty() ? -1 : 0;
    m_eof = m_rows.empty();
    endResetModel();
    emit stateChanged(m_state);
    if (afterOpen)
        afterOpen(*this);
    emit currentChanged(m_cur);
    emit recordChanged();
    if (afterScroll)
        afterScroll(*this);
}

std::vector<Dataset::Row> Dataset::fetchPage()
{
    std::vector<Row> page;
    if (m_allFetched)
        return page;
    // Each page is its own statement: no read stays open across the windows' writes.
    const QString sql = QStringLiteral("SELECT * FROM (%1) LIMIT %2 OFFSET %3")
                            .arg(selectSql())
                            .arg(m_pageSize)
                            .arg(m_rows.size());
    Query q(sql);
    const Params p = boundParams();
    for (auto it = p.begin(); it != p.end(); ++it)
        if (sql.contains(':' + it.key()))
            q.bind(it.key(), it.value());
    q.exec();
    if (m_columns.isEmpty()) {
        const QSqlRecord rec = q.raw().record();
        m_declared.clear();
        for (int i = 0; i < rec.count(); ++i) {
            m_columns << rec.fieldName(i);
            m_colIndex.insert(rec.fieldName(i).toLower(), i);
            m_declared << cs::db::declaredColumn(q.raw(), i);
        }
    }
    int n = 0;
    const int cols = int(m_columns.size());
    while (q.next()) {
        Row r;
        r.values.resize(cols);
        for (int i = 0; i < cols; ++i)
            r.values[i] = q.value(i);
        page.push_back(std::move(r));
        ++n;
    }
    if (n < m_pageSize)
        m_allFetched = true;
    return page;
}

bool Dataset::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && isActive() && !m_allFetched && m_state != DsState::Insert;
}

void Dataset::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    std::vector<Row> page = fetchPage();
    if (page.empty())
        return;
    const int before = int(m_rows.size());
    beginInsertRows({}, before, before + int(page.size()) - 1);
    for (auto& r : page)
        m_rows.push_back(std::move(r));
    endInsertRows();
}

void Dataset::fetchAll()
{
    while (isActive() && !m_allFetched)
        fetchMore({});
}

int Dataset::recordCount()
{
    fetchAll();
    return int(m_rows.size());
}

bool Dataset::isEmpty() const { return m_rows.empty(); }

ColumnDecl Dataset::declaredColumn(const QString& name) const
{
    const int i = m_colIndex.value(name.toLower(), -1);
    return i >= 0 && i < m_declared.size() ? m_declared.at(i) : ColumnDecl{};
}

void Dataset::close()
{
    if (!isActive())
        return;
    if (beforeClose)
        beforeClose(*this);
    beginResetModel();
    m_rows.clear();
    m_cur = -1;
    m_eof = true;
    m_insertRow = -1;
    m_state = DsState::Inactive;
    endResetModel();
    emit stateChanged(m_state);
}

void Dataset::refresh()
{
    if (!isActive()) {
        open();
        return;
    }
    const int ki = keyIndex();
    const QVariant key = (m_cur >= 0 && ki >= 0) ? m_rows[m_cur].values[ki] : QVariant();
    const int oldRow = m_cur;
    open();
    if (key.isValid() && ki >= 0) {
        if (!locate(m_columns[ki], key))
            setRecNo(qMin(oldRow, int(m_rows.size()) - 1));
    }
}

// ---------------------------------------------------------------- cursor

void Dataset::moveTo(int row, bool notify)
{
    m_cur = row;
    m_eof = m_rows.empty();
    if (!notify)
        return;
    emit currentChanged(m_cur);
    emit recordChanged();
    if (afterScroll)
        afterScroll(*this);
}

bool Dataset::setRecNo(int row)
{
    // Views move their cursor while rows are inserted or removed: that is no scroll.
    if (!isActive() || m_restructuring)
        return row == m_cur;
    while (row >= int(m_rows.size()) && !m_allFetched)
        fetchMore({});
    if (row < 0 || row >= int(m_rows.size()))
        return false;
    if (row == m_cur)
        return true;
    if (isEditing() && !post())
        return false;
    // The post of an inserted row may have moved rows; the target index still stands.
    moveTo(qMin(row, int(m_rows.size()) - 1));
    return true;
}

void Dataset::last()
{
    fetchAll();
    if (!m_rows.empty())
        setRecNo(int(m_rows.size()) - 1);
}

bool Dataset::next()
{
    if (!isActive() || m_rows.empty()) {
        m_eof = true;
        return false;
    }
    if (m_cur + 1 >= int(m_rows.size()) && !m_allFetched)
        fetchMore({});
    if (m_cur + 1 >= int(m_rows.size())) {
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
    for (int r = 0;; ++r) {
        if (r >= int(m_rows.size())) {
            if (m_allFetched)
                return false;
            fetchMore({});
            if (r >= int(m_rows.size()))
                return false;
        }
        if (matches(valueAt(r, fieldName)))
            return setRecNo(r);
    }
}

// ---------------------------------------------------------------- values

int Dataset::keyIndex() const
{
    const QString key = m_table.isEmpty() ? m_updateKey : kRowid;
    return m_colIndex.value(key.toLower(), -1);
}

QVariant Dataset::rawValue(int row, int col) const
{
    if (row < 0 || row >= int(m_rows.size()) || col < 0 || col >= m_rows[row].values.size())
        return {};
    return m_rows[row].values[col];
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
        auto* self = const_cast<Dataset*>(this);
        const int saved = self->m_cur;
        self->m_cur = row;
        QVariant v;
        try {
            v = f.calc(*this);
        } catch (...) {
            v = QVariant();
        }
        self->m_cur = saved;
        return v;
    }
    return {};
}

QVariant Dataset::valueAt(int row, const QString& fieldName) const
{
    const int col = m_colIndex.value(fieldName.toLower(), -1);
    if (col >= 0)
        return rawValue(row, col);
    if (const Field* f = findField(fieldName); f && f->kind != Field::Kind::Data)
        return computed(row, *f);
    return {};
}

QVariant Dataset::value(const QString& fieldName) const { return valueAt(m_cur, fieldName); }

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
    const int col = m_colIndex.value(fieldName.toLower(), -1);
    if (col < 0)
        throw DbError(QStringLiteral("字段不存在：%1").arg(fieldName));
    QVariant stored = v;
    // An empty text is no value, as the original engine stored it.
    if (stored.typeId() == QMetaType::QString && stored.toString().isEmpty())
        stored = QVariant();
    stored = toBindable(stored);
    m_rows[m_cur].values[col] = stored;
    m_changed.insert(col);
    m_modified = true;
    const int vc = columnOfField(fieldName);
    if (vc >= 0)
        emit dataChanged(index(m_cur, 0), index(m_cur, columnCount() - 1));
    emit recordChanged();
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
    m_saved = m_rows[m_cur];
    m_changed.clear();
    m_modified = false;
    setState(DsState::Edit);
    if (afterEdit)
        afterEdit(*this);
    return true;
}

bool Dataset::insert()
{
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
    const int at = m_cur < 0 ? 0 : m_cur;
    m_restructuring = true;
    beginInsertRows({}, at, at);
    Row r;
    r.values.resize(m_columns.size());
    m_rows.insert(m_rows.begin() + at, r);
    endInsertRows();
    m_restructuring = false;
    m_insertRow = at;
    m_changed.clear();
    m_modified = false;
    m_cur = at;
    m_eof = false;
    setState(DsState::Insert);
    if (m_master && !m_table.isEmpty() && m_master->isActive()) {
        const int col = m_colIndex.value(m_detailField.toLower(), -1);
        if (col >= 0) {
            m_rows[at].values[col] = toBindable(m_master->value(m_masterField));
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
    if (!isActive() || isReadOnly())
        return false;
    if (isEditing() && !post())
        return false;
    fetchAll();
    // Insert before a position one past the end.
    const int saved = m_cur;
    m_cur = int(m_rows.size());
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

void Dataset::reloadRow(int row, const QVariant& key)
{
    if (m_table.isEmpty())
        return; // a query's row stays as edited
    Query q(QStringLiteral("SELECT rowid AS %1, * FROM \"%2\" WHERE rowid = :k").arg(kRowid, m_table), Params{{"k", key}});
    q.exec();
    if (q.next())
        for (int i = 0; i < m_columns.size(); ++i)
            m_rows[row].values[i] = q.value(i);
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
            && m_rows[m_cur].values[c].isNull())
            continue;
        cols << name;
        vals << m_rows[m_cur].values[c];
    }
    const int ki = keyIndex();
    if (m_state == DsState::Insert) {
        QString sql;
        if (cols.isEmpty()) {
            sql = QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(writeTable());
        } else {
            QStringList quoted, marks;
            for (const QString& c : cols) {
                quoted << '"' + c + '"';
                marks << "?";
            }
            sql = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                      .arg(writeTable(), quoted.join(", "), marks.join(", "));
        }
        Query q(sql, vals);
        q.exec();
        const QVariant rowid = q.lastInsertId();
        if (ki >= 0)
            m_rows[m_cur].values[ki] = rowid;
        reloadRow(m_cur, rowid);
    } else if (!cols.isEmpty()) {
        if (ki < 0)
            throw DbError(QStringLiteral("数据集没有可更新的关键字段。"));
        QStringList sets;
        for (const QString& c : cols)
            sets << '"' + c + "\" = ?";
        vals << m_rows[m_cur].values[ki];
        Query q(QStringLiteral("UPDATE \"%1\" SET %2 WHERE \"%3\" = ?")
                    .arg(writeTable(), sets.join(", "), m_table.isEmpty() ? m_updateKey : QStringLiteral("rowid")),
                vals);
        q.exec();
        reloadRow(m_cur, m_rows[m_cur].values[ki]);
    }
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
        m_restructuring = true;
        beginRemoveRows({}, at, at);
        m_rows.erase(m_rows.begin() + at);
        endRemoveRows();
        m_restructuring = false;
        m_insertRow = -1;
        m_cur = m_rows.empty() ? -1 : qMin(at, int(m_rows.size()) - 1);
    } else {
        m_rows[m_cur] = m_saved;
        emit dataChanged(index(m_cur, 0), index(m_cur, qMax(0, columnCount() - 1)));
    }
    m_changed.clear();
    m_modified = false;
    m_eof = m_rows.empty();
    setState(DsState::Browse);
    emit currentChanged(m_cur);
    emit recordChanged();
    if (afterCancel)
        afterCancel(*this);
    return true;
}

bool Dataset::deleteRecord()
{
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
        m_rows[m_cur] = m_saved;
        setState(DsState::Browse);
    }
    const int ki = keyIndex();
    if (ki < 0)
        throw DbError(QStringLiteral("数据集没有可更新的关键字段。"));
    execute(QStringLiteral("DELETE FROM \"%1\" WHERE \"%2\" = :k")
                .arg(writeTable(), m_table.isEmpty() ? m_updateKey : QStringLiteral("rowid")),
            {{"k", m_rows[m_cur].values[ki]}});
    const int at = m_cur;
    m_restructuring = true;
    beginRemoveRows({}, at, at);
    m_rows.erase(m_rows.begin() + at);
    endRemoveRows();
    m_restructuring = false;
    moveTo(m_rows.empty() ? -1 : qMin(at, int(m_rows.size()) - 1));
    if (afterDelete)
        afterDelete(*this);
    return true;
}

// ---------------------------------------------------------------- model

int Dataset::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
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
    if (o == Qt::Vertical || role != Qt::DisplayRole)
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
