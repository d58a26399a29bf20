#include "platform/ui/DataControls.h"
#include "platform/format/NumberFormat.h"
#include "platform/ui/Messages.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace cs::ui {
using cs::db::Dataset;
using cs::db::DsState;

// ---------------------------------------------------------------- grid

DbGrid::DbGrid(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed
                    | QAbstractItemView::EditKeyPressed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumWidth(14);
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { emit rowDoubleClicked(i.row()); });
}

void DbGrid::setDataset(Dataset* ds)
{
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = ds;
    setModel(ds);
    if (!ds)
        return;
    connect(ds, &Dataset::currentChanged, this, &DbGrid::followDataset);
    connect(ds, &QAbstractItemModel::modelReset, this, [this] { followDataset(m_ds ? m_ds->recNo() : -1); });
    followDataset(ds->recNo());
}

void DbGrid::setEditing(bool on)
{
    m_editing = on;
    setEditTriggers(on ? (QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed
                          | QAbstractItemView::EditKeyPressed)
                       : QAbstractItemView::NoEditTriggers);
}

QString DbGrid::currentField() const
{
    return m_ds ? m_ds->fieldAtColumn(currentIndex().column()) : QString();
}

void DbGrid::setCurrentField(const QString& name)
{
    if (!m_ds)
        return;
    const int col = m_ds->columnOfField(name);
    if (col >= 0)
        moveToColumn(qMax(0, m_ds->recNo()), col);
}

void DbGrid::followDataset(int row)
{
    if (!m_ds || m_syncing)
        return;
    m_syncing = true;
    const int col = qMax(0, currentIndex().column());
    if (row >= 0 && row < m_ds->rowCount()) {
        const QModelIndex idx = m_ds->index(row, qMin(col, qMax(0, m_ds->columnCount() - 1)));
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
        scrollTo(idx);
    }
    m_syncing = false;
}

void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (!m_ds || m_syncing || !current.isValid() || current.row() == m_ds->recNo())
        return;
    bool ok = false;
    runAction([&] { ok = m_ds->setRecNo(current.row()); });
    if (!ok) // a refused post keeps the cursor on the row being edited
        QMetaObject::invokeMethod(this, [this] { followDataset(m_ds ? m_ds->recNo() : -1); }, Qt::QueuedConnection);
}

bool DbGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (m_ds && m_editing && index.isValid() && state() != QAbstractItemView::EditingState
        && (m_ds->flags(index) & Qt::ItemIsEditable) && (editTriggers() & trigger)) {
        if (index.row() != m_ds->recNo() || !m_ds->isEditing()) {
            bool ok = false;
            runAction([&] { ok = (index.row() == m_ds->recNo() || m_ds->setRecNo(index.row())) && m_ds->edit(); });
            if (!ok)
                return false;
        }
        if (!(m_ds->flags(index) & Qt::ItemIsEditable))
            return false;
    }
    if (!QTableView::edit(index, trigger, event))
        return false;
    if (QWidget* editor = indexWidget(index))
        editor->installEventFilter(this);
    return true;
}

void DbGrid::moveToColumn(int row, int col)
{
    if (!m_ds || row < 0 || row >= m_ds->rowCount())
        return;
    const QModelIndex idx = m_ds->index(row, col);
    setCurrentIndex(idx);
    scrollTo(idx);
}

void DbGrid::enterKey()
{
    if (!m_ds || !m_ds->isActive())
        return;
    const QModelIndex cur = currentIndex();
    if (m_enterMovesDown) {
        // Moving to the next record posts the row; a refused post keeps the cursor on it.
        const int row = m_ds->recNo();
        if (row + 1 < m_ds->rowCount() || m_ds->canFetchMore({}))
            runAction([&] { m_ds->setRecNo(row + 1); });
        else if (m_ds->isEditing())
            runAction([&] { m_ds->post(); });
        moveToColumn(m_ds->recNo(), qMax(0, cur.column()));
        return;
    }
    if (cur.column() < m_ds->columnCount() - 1) {
        moveToColumn(cur.row(), cur.column() + 1);
        return;
    }
    if (!m_ds->isEditing()) {
        moveToColumn(cur.row(), 0);
        return;
    }
    bool posted = false;
    runAction([&] { posted = m_ds->post(); });
    if (!posted)
        return;
    const int row = m_ds->recNo();
    if (row + 1 < m_ds->rowCount() || m_ds->canFetchMore({}))
        runAction([&] { m_ds->setRecNo(row + 1); });
    moveToColumn(m_ds->recNo(), 0);
}

void DbGrid::escapeKey()
{
    if (!m_ds || !m_ds->isActive())
        return;
    if (m_ds->isEditing())
        runAction([&] { m_ds->cancel(); });
    followDataset(m_ds->recNo());
}

bool DbGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Enter and Esc typed in a cell editor are the grid's keys: the editor hands over its text
    // (Enter) or drops it (Esc), then the grid moves on, posts or cancels the row as it would.
    auto* editor = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress && editor && viewport()->isAncestorOf(editor)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            if (key != Qt::Key_Escape)
                commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
            setFocus();
            if (key == Qt::Key_Escape)
                escapeKey();
            else
                enterKey();
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void DbGrid::keyPressEvent(QKeyEvent* e)
{
    if (!m_ds || !m_ds->isActive()) {
        QTableView::keyPressEvent(e);
        return;
    }
    const QModelIndex cur = currentIndex();
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        e->accept();
        enterKey();
        return;
    case Qt::Key_Escape:
        e->accept();
        escapeKey();
        return;
    case Qt::Key_Insert:
        e->accept();
        if (m_editing)
            runAction([&] { m_ds->insert(); });
        return;
    case Qt::Key_End:
    case Qt::Key_Home:
        // Ctrl+End goes to the last record of the whole result, not of the rows read so far.
        if (e->modifiers() & Qt::ControlModifier) {
            e->accept();
            runAction([&] {
                if (e->key() == Qt::Key_End)
                    m_ds->last();
                else
                    m_ds->first();
            });
            moveToColumn(m_ds->recNo(), qMax(0, cur.column()));
            return;
        }
        break;
    case Qt::Key_Down:
        if (m_editing && m_appendOnDown && cur.row() == m_ds->rowCount() - 1 && !m_ds->canFetchMore({})
            && m_ds->state() != DsState::Insert) {
            e->accept();
            runAction([&] { m_ds->append(); });
            moveToColumn(m_ds->recNo(), qMax(0, cur.column()));
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(e);
}

// ---------------------------------------------------------------- edit

namespace {
// Keeps a data-aware control in step with its dataset: it shows each record, drops its pending
// text when the record is posted or cancelled, and writes that text into the record before a post.
void followDataset(QObject* control, Dataset* ds, bool& dirty, const std::function<void()>& load,
                   const std::function<void()>& flush)
{
    QObject::connect(ds, &Dataset::recordChanged, control, [&dirty, load] { if (!dirty) load(); });
    QObject::connect(ds, &Dataset::stateChanged, control, [&dirty, load](DsState s) {
        if (s == DsState::Browse || s == DsState::Inactive) {
            dirty = false;
            load();
        }
    });
    QObject::connect(ds, &Dataset::aboutToUpdateRecord, control, flush);
}

// The user changed a control's text: the record goes into edit, or, when the dataset refuses,
// the control shows the record again.
void typedInto(Dataset* ds, bool loading, bool& dirty, const std::function<void()>& load)
{
    if (!ds || loading)
        return;
    if (!ds->isEditing() && !ds->edit()) {
        load();
        return;
    }
    dirty = true;
}
} // namespace

DbEdit::DbEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this] { typedInto(m_ds, m_loading, m_dirty, [this] { load(); }); });
    connect(this, &QLineEdit::editingFinished, this, [this] { flush(); });
}

void DbEdit::bind(Dataset* ds, const QString& field)
{
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = ds;
    m_field = field;
    if (const cs::db::Field* f = ds->findField(field); f && f->size > 0)
        setMaxLength(f->size);
    followDataset(this, ds, m_dirty, [this] { load(); }, [this] { flush(); });
    load();
}

bool DbEdit::numeric() const
{
    const cs::db::Field* f = m_ds ? m_ds->findField(m_field) : nullptr;
    return f && (!f->displayFormat.isEmpty() || !f->editFormat.isEmpty());
}

void DbEdit::load()
{
    if (!m_ds)
        return;
    m_loading = true;
    const cs::db::Field* f = m_ds->findField(m_field);
    const QVariant v = m_ds->isActive() ? m_ds->value(m_field) : QVariant();
    QString t;
    if (!v.isNull()) {
        const QString mask = f ? (hasFocus() && !f->editFormat.isEmpty() ? f->editFormat : f->displayFormat) : QString();
        t = mask.isEmpty() ? (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15) : v.toString())
                           : cs::fmt::formatFloat(mask, v.toDouble());
    }
    setText(t);
    const bool ro = !m_ds->isActive() || m_ds->isReadOnly() || (f && f->readOnly);
    setReadOnly(ro || property("forceReadOnly").toBool());
    m_loading = false;
}

bool DbEdit::flush()
{
    if (!m_dirty || !m_ds || !m_ds->isEditing())
        return true;
    QVariant v = text();
    if (numeric()) {
        const QString t = text().trimmed();
        if (t.isEmpty()) {
            v = QVariant();
        } else if (const auto d = cs::fmt::parseNumber(t)) {
            v = *d;
        } else {
            Messages::warning(QStringLiteral("“%1”不是有效的数值。").arg(t));
            return false;
        }
    }
    m_dirty = false;
    m_loading = true;
    m_ds->setValue(m_field, v);
    m_loading = false;
    return true;
}

void DbEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    if (!m_dirty)
        load();
}

void DbEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (!m_dirty)
        load();
}

// ---------------------------------------------------------------- memo

DbMemo::DbMemo(QWidget* parent) : QTextEdit(parent)
{
    connect(this, &QTextEdit::textChanged, this, [this] { typedInto(m_ds, m_loading, m_dirty, [this] { load(); }); });
}

void DbMemo::bind(Dataset* ds, const QString& field, bool rich)
{
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = ds;
    m_field = field;
    m_rich = rich;
    setAcceptRichText(rich);
    followDataset(this, ds, m_dirty, [this] { load(); }, [this] { flush(); });
    load();
}

void DbMemo::load()
{
    if (!m_ds)
        return;
    m_loading = true;
    const QString t = m_ds->isActive() ? m_ds->value(m_field).toString() : QString();
    if (m_rich && Qt::mightBeRichText(t))
        setHtml(t);
    else
        setPlainText(t);
    setReadOnly(!m_ds->isActive() || m_ds->isReadOnly() || property("forceReadOnly").toBool());
    m_loading = false;
}

void DbMemo::flush()
{
    if (!m_dirty || !m_ds || !m_ds->isEditing())
        return;
    m_dirty = false;
    m_loading = true;
    const bool empty = toPlainText().isEmpty();
    m_ds->setValue(m_field, empty ? QVariant() : QVariant(m_rich ? toHtml() : toPlainText()));
    m_loading = false;
}

void DbMemo::focusOutEvent(QFocusEvent* e)
{
    QTextEdit::focusOutEvent(e);
    flush();
}

// ---------------------------------------------------------------- lookup combo

void fillCombo(QComboBox* box, const QString& sql, const cs::db::Params& params)
{
    const QVariant keep = box->currentData();
    box->blockSignals(true);
    box->clear();
    cs::db::Query q(sql, params);
    q.exec();
    while (q.next())
        box->addItem(q.value(q.raw().record().count() > 1 ? 1 : 0).toString(), q.value(0));
    const int i = keep.isValid() ? box->findData(keep) : -1;
    box->setCurrentIndex(i);
    box->blockSignals(false);
}

DbLookupCombo::DbLookupCombo(QWidget* parent) : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, [this](int i) {
        if (!m_ds || m_loading)
            return;
        if (!m_ds->isEditing() && !m_ds->edit()) {
            load();
            return;
        }
        m_ds->setValue(m_field, itemData(i));
    });
}

void DbLookupCombo::bind(Dataset* ds, const QString& keyField, const QString& listSql)
{
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = ds;
    m_field = keyField;
    m_sql = listSql;
    reloadList();
    connect(ds, &Dataset::recordChanged, this, [this] { load(); });
    connect(ds, &Dataset::stateChanged, this, [this] { load(); });
}

void DbLookupCombo::reloadList()
{
    m_loading = true;
    fillCombo(this, m_sql);
    m_loading = false;
    load();
}

QVariant DbLookupCombo::currentKey() const { return currentData(); }

void DbLookupCombo::load()
{
    if (!m_ds)
        return;
    m_loading = true;
    const QVariant key = m_ds->isActive() ? m_ds->value(m_field) : QVariant();
    int found = -1;
    for (int i = 0; i < count() && !key.isNull(); ++i)
        if (itemData(i).toString().compare(key.toString(), Qt::CaseInsensitive) == 0)
            found = i;
    setCurrentIndex(found);
    setEnabled(m_ds->isActive() && !m_ds->isReadOnly() && !property("forceReadOnly").toBool());
    m_loading = false;
}

} // namespace cs::ui
