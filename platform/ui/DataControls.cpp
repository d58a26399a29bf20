#include "platform/ui/DataControls.h"
#include "platform/db/FieldRules.h"
#include "platform/format/NumberFormat.h"
#include "platform/ui/KeyFilters.h"
#include "platform/ui/Messages.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <QStyledItemDelegate>
#include <algorithm>

namespace cs::ui {
using cs::db::Dataset;
using cs::db::DsState;
using RuleKind = cs::db::FieldRule::Kind;

namespace {
// Whether typing into a control may change the current record.
bool typingAllowed(const Dataset* ds)
{
    return ds && ds->isActive() && !ds->isReadOnly() && (ds->autoEdit() || ds->isEditing());
}

// Set on a cell editor whose text the last commit refused.
constexpr const char* kRefused = "cs_refused";

// The editors of a grid's cells: limits from the field's rule, the text read by it on commit. A
// refused text is held for its record: a post of that record is refused as well (the editor
// may have closed as the focus left the grid), and the cell opens again on the text.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(DbGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        auto* edit = qobject_cast<QLineEdit*>(w);
        Dataset* ds = m_grid ? m_grid->dataset() : nullptr;
        if (!edit || !ds)
            return w;
        const QString name = ds->fieldAtColumn(index.column());
        const cs::db::FieldRule rule = cs::db::fieldRule(*ds, name);
        if (rule.kind == RuleKind::Text && rule.maxLength > 0)
            edit->setMaxLength(rule.maxLength);
        // Full-width forms from a Chinese input method are read as their ASCII forms.
        if (rule.numeric()) {
            const bool whole = rule.kind == RuleKind::Integer;
            edit->setValidator(new CharFilter(edit, [whole](QChar c) {
                const QChar a = ascii(c);
                return (a >= u'0' && a <= u'9') || a == u'-' || a == u'+' || a == u',' || (!whole && a == u'.');
            }));
        } else if (rule.kind == RuleKind::Date) {
            edit->setValidator(new CharFilter(edit, [](QChar c) {
                const QChar a = ascii(c);
                return (a >= u'0' && a <= u'9') || a == u'-' || a == u'/' || a == u'.' || a == u'年' || a == u'月'
                    || a == u'日';
            }));
        }
        if (rule.numeric() || rule.kind == RuleKind::Date || m_grid->latinFields().contains(name, Qt::CaseInsensitive))
            edit->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
        return w;
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* edit = qobject_cast<QLineEdit*>(editor);
        Dataset* ds = m_grid ? m_grid->dataset() : nullptr;
        if (!edit || !ds || model != ds) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        const cs::db::TypedValue v =
            cs::db::readTyped(cs::db::fieldRule(*ds, ds->fieldAtColumn(index.column())), edit->text());
        editor->setProperty(kRefused, !v.ok);
        auto* self = const_cast<CellDelegate*>(this);
        if (!v.ok) {
            self->hold(ds, index.column(), edit->text(), v.message);
            return;
        }
        if (index.column() == m_held.column)
            self->release();
        runAction([&] { model->setData(index, v.value, Qt::EditRole); });
    }

protected:
    // Enter and Esc in a cell editor are the grid's keys (DbGrid::eventFilter); the delegate's own
    // handling would commit and close the editor a second time, later, even a refused one.
    bool eventFilter(QObject* editor, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
                return false;
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }

private:
    static QChar ascii(QChar c) { return c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E ? QChar(c.unicode() - 0xFEE0) : c; }

    // A message box is never shown while a cell editor of the refusal is open: the box takes the
    // focus, and the item view would close (and commit) the editor under it. The message comes
    // after the events in hand, or with the post that follows at once, and the cell then opens
    // again on the refused text.
    void hold(Dataset* ds, int column, const QString& text, const QString& message)
    {
        if (column != m_held.column)
            m_refusal.forget();
        m_held = {column, text, message};
        QMetaObject::invokeMethod(this, [this] {
            if (m_held.column < 0)
                return;   // put right or given up meanwhile
            m_refusal.say(m_held.text, m_held.message);
            reopen();
        }, Qt::QueuedConnection);
        if (m_watched == ds)
            return;
        if (m_watched)
            disconnect(m_watched, nullptr, this, nullptr);
        m_watched = ds;
        connect(ds, &Dataset::aboutToUpdateRecord, this, [this] { updating(); });
        connect(ds, &Dataset::stateChanged, this, [this](DsState s) {
            if (s == DsState::Browse || s == DsState::Inactive)
                release();
        });
    }

    void release()
    {
        m_held = {};
        m_refusal.forget();
    }

    void updating()
    {
        if (m_held.column < 0 || !m_watched || !m_grid)
            return;
        m_watched->refuseUpdate();
        m_refusal.say(m_held.text, m_held.message);
        QMetaObject::invokeMethod(this, [this] { reopen(); }, Qt::QueuedConnection);
    }

    // Back into the refused cell of the record, with the text, to put it right.
    void reopen()
    {
        if (!m_grid || !m_watched || m_held.column < 0 || m_grid->dataset() != m_watched || !m_watched->isEditing())
            return;
        const QModelIndex i = m_watched->index(m_watched->recNo(), m_held.column);
        if (!i.isValid() || m_grid->indexWidget(i))
            return;
        m_grid->setCurrentIndex(i);
        static_cast<QAbstractItemView*>(m_grid.data())->edit(i);
        if (auto* line = qobject_cast<QLineEdit*>(m_grid->indexWidget(i))) {
            line->setText(m_held.text);
            line->selectAll();
        }
    }

    struct Held {
        int column = -1;
        QString text, message;
    };
    QPointer<DbGrid> m_grid;
    QPointer<Dataset> m_watched;
    Held m_held;
    Refusal m_refusal;
};
} // namespace

// ---------------------------------------------------------------- grid

DbGrid::DbGrid(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed
                    | QAbstractItemView::EditKeyPressed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumWidth(14);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // A width the user drags stays until the rows are read anew; the other columns still grow
    // for what they show.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (m_sizing || column < 0)
            return;
        if (m_dragged.size() <= column)
            m_dragged.resize(column + 1, false);
        m_dragged[column] = true;
    });
    setItemDelegate(new CellDelegate(this));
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
    connect(ds, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnWidths();
        followDataset(m_ds ? m_ds->recNo() : -1);
    });
    // What is typed, stored, recomputed or added is measured as it changes: those rows only.
    connect(ds, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) { growColumns(from.row(), to.row()); });
    connect(ds, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { growColumns(first, last); });
    applyColumnWidths();
    followDataset(ds->recNo());
}

namespace {
// Rows measured when a grid sizes its columns: about what a maximised grid shows. Never more than
// were read with the first page, so a table of a million rows costs no more than one of fifty.
// Rows that change or arrive later are measured in runs of no more than this either.
constexpr int kMeasuredRows = 50;
// The widest a column grows for what it holds, in Chinese characters of the grid's font: a long
// company name whole, a remark cut.
constexpr int kCapCharacters = 24;
} // namespace

int DbGrid::cellWidth(int row, int column) const
{
    const int cellPad = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 8;
    const int cap = kCapCharacters * fontMetrics().horizontalAdvance(QChar(0x4E2D));
    const QModelIndex index = m_ds->index(row, column);
    const QString text = index.data(Qt::DisplayRole).toString();
    const int swatch = swatchWidth(index);
    return text.isEmpty() ? swatch : qMin(fontMetrics().horizontalAdvance(text) + cellPad, cap) + swatch;
}

// A swatch before the text takes its own width and the margin after it.
int DbGrid::swatchWidth(const QModelIndex& index) const
{
    if (!index.data(Qt::DecorationRole).isValid())
        return 0;
    const int icon = iconSize().isValid() ? iconSize().width() : style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    return icon + 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
}

void DbGrid::applyColumnWidths()
{
    if (!m_ds)
        return;
    QHeaderView* header = horizontalHeader();
    const QFontMetrics headFm = header->fontMetrics();
    // A field's declared width in characters of the grid's font; a Chinese character takes two.
    const int perChar = qMax(1, fontMetrics().averageCharWidth());
    const int headPad = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 8;
    const int columns = m_ds->columnCount();
    const int rows = qMin(m_ds->rowCount(), kMeasuredRows);
    m_contentWidths.fill(0, columns);
    m_declaredWidths.fill(0, columns);
    m_baseWidths.fill(0, columns);
    m_dragged.fill(false, columns);
    for (int c = 0; c < columns; ++c) {
        // The header never makes a section narrower than its minimum: the sums below count it.
        int w = qMax(header->minimumSectionSize(),
                     headFm.horizontalAdvance(m_ds->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) + headPad);
        for (int r = 0; r < rows; ++r)
            w = qMax(w, cellWidth(r, c));
        m_contentWidths[c] = w;
        if (const cs::db::Field* f = m_ds->findField(m_ds->fieldAtColumn(c)); f && f->displayWidth > 0)
            m_declaredWidths[c] = f->displayWidth * perChar + 8;
    }
    m_nameColumn = chooseNameColumn();
    layoutColumns();
    if (m_widthFromColumns && !window()->isVisible())
        updateGeometry();
}

void DbGrid::growColumns(int first, int last)
{
    if (!m_ds || m_contentWidths.size() != m_ds->columnCount() || first < 0)
        return;
    last = std::min({last, first + kMeasuredRows - 1, m_ds->rowCount() - 1});
    bool grown = false;
    for (int c = 0; c < m_contentWidths.size(); ++c) {
        for (int r = first; r <= last; ++r) {
            const int w = cellWidth(r, c);
            if (w > m_contentWidths[c]) {
                m_contentWidths[c] = w;
                grown = true;
            }
        }
    }
    if (grown)
        layoutColumns();
}

int DbGrid::chooseNameColumn() const
{
    if (!m_ds)
        return -1;
    if (!m_nameField.isEmpty()) {
        const int c = int(m_ds->visibleFields().indexOf(m_nameField));
        if (c >= 0)
            return c;
    }
    // The widest column of text, chosen by its field so that an empty list chooses as a full
    // one does: numbers and dates never need the room a name does, a field called a name or a
    // title comes before other text, a code last.
    int best = -1, bestRank = -1;
    for (int c = 0; c < m_contentWidths.size(); ++c) {
        const QString field = m_ds->fieldAtColumn(c);
        const cs::db::FieldRule rule = cs::db::fieldRule(*m_ds, field);
        if (rule.numeric() || rule.kind == RuleKind::Date)
            continue;
        if (const cs::db::Field* f = m_ds->findField(field); f && !f->displayFormat.isEmpty())
            continue;
        if (m_ds->rowCount() > 0
            && (m_ds->index(0, c).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight))
            continue;
        const bool named = field.endsWith(QLatin1String("name"), Qt::CaseInsensitive)
            || field.compare(QLatin1String("Title"), Qt::CaseInsensitive) == 0;
        const int rank = named ? 2 : cs::db::isCodeColumn(field) ? 0 : 1;
        if (rank > bestRank || (rank == bestRank && m_contentWidths[c] > m_contentWidths[best])) {
            best = c;
            bestRank = rank;
        }
    }
    return best;
}

// Every column gets what it shows. A declared width is given on top where the viewport has room,
// and yields first where it has not, so that no column is pushed out of sight for it; the name
// column then takes what the viewport has to spare, so nothing scrolls sideways that need not and
// the last column does not stretch over empty room. Columns the user dragged keep their width,
// and the others only grow then.
void DbGrid::layoutColumns()
{
    if (!m_ds || m_contentWidths.size() != m_ds->columnCount())
        return;
    QHeaderView* header = horizontalHeader();
    const int columns = int(m_contentWidths.size());
    m_dragged.resize(columns, false);
    m_sizing = true;
    if (m_dragged.contains(true)) {
        for (int c = 0; c < columns; ++c) {
            if (!m_dragged[c] && header->sectionSize(c) < m_contentWidths[c]) {
                m_baseWidths[c] = m_contentWidths[c];
                header->resizeSection(c, m_contentWidths[c]);
            }
        }
        m_sizing = false;
        return;
    }
    qint64 need = 0, want = 0;
    for (int c = 0; c < columns; ++c) {
        if (header->isSectionHidden(c))
            continue;
        need += m_contentWidths[c];
        want += qMax(m_contentWidths[c], m_declaredWidths[c]);
    }
    const int room = viewport()->width();
    // Declared widths never take the room of an upright scroll bar not showing yet: a longer list
    // brings it, and its columns then keep their widths while only the name column gives way.
    const int bar = verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && !verticalScrollBar()->isVisibleTo(this)
        ? verticalScrollBar()->sizeHint().width() : 0;
    const int declaredRoom = room - bar;
    for (int c = 0; c < columns; ++c) {
        const int extra = qMax(0, m_declaredWidths[c] - m_contentWidths[c]);
        int w = m_contentWidths[c];
        if (want <= declaredRoom)
            w += extra;
        else if (need < declaredRoom && want > need)
            w += int(extra * (declaredRoom - need) / (want - need));
        m_baseWidths[c] = w;
    }
    int used = 0;
    for (int c = 0; c < columns; ++c)
        if (!header->isSectionHidden(c))
            used += m_baseWidths[c];
    const int spare = qMax(0, room - used);
    const QVector<int> shown = yieldNames(m_baseWidths, room - bar);
    for (int c = 0; c < columns; ++c)
        header->resizeSection(c, shown[c] + (c == m_nameColumn ? spare : 0));
    m_sizing = false;
}

bool DbGrid::isNameColumn(int column) const
{
    const QString field = m_ds->fieldAtColumn(column);
    const cs::db::FieldRule rule = cs::db::fieldRule(*m_ds, field);
    if (rule.numeric() || rule.kind == RuleKind::Date || cs::db::isCodeColumn(field))
        return false;
    if (const cs::db::Field* f = m_ds->findField(field); f && !f->displayFormat.isEmpty())
        return false;
    return !(m_ds->rowCount() > 0 && (m_ds->index(0, column).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight));
}

// Where the columns need more than the room there is, the longest names give way, the longest
// first and none below eight characters, so that amounts, dates and codes stay whole and in
// sight; a name shortened so ends in "…" and shows whole in its tooltip. Prints keep the
// widths the columns need.
QVector<int> DbGrid::yieldNames(const QVector<int>& widths, int room) const
{
    QVector<int> out = widths;
    int used = 0;
    for (int c = 0; c < widths.size(); ++c)
        if (!isColumnHidden(c))
            used += widths[c];
    if (used <= room)
        return out;
    const int floor = 8 * fontMetrics().horizontalAdvance(QChar(0x4E2D))
        + 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 8;
    QVector<int> names;
    for (int c = 0; c < widths.size(); ++c)
        if (!isColumnHidden(c) && widths[c] > floor && isNameColumn(c))
            names << c;
    if (names.isEmpty())
        return out;
    // The level the names are cut down to: what they give up together is the excess.
    std::sort(names.begin(), names.end(), [&](int a, int b) { return widths[a] > widths[b]; });
    const int excess = used - room;
    int level = floor;
    qint64 above = 0;   // the width of the names wider than the level tried
    for (int i = 0; i < names.size(); ++i) {
        above += widths[names[i]];
        const int next = i + 1 < names.size() ? qMax(floor, widths[names[i + 1]]) : floor;
        // Cutting the i + 1 widest down to `next` gives up this much.
        if (above - qint64(i + 1) * next >= excess) {
            level = int((above - excess) / (i + 1));
            break;
        }
    }
    level = qMax(level, floor);
    for (int c : names)
        out[c] = qMin(widths[c], level);
    return out;
}

void DbGrid::setNameField(const QString& name)
{
    m_nameField = name;
    if (m_ds) {
        m_nameColumn = chooseNameColumn();
        layoutColumns();
    }
}

int DbGrid::contentWidth(int column) const
{
    if (column >= 0 && column < m_baseWidths.size() && !(column < m_dragged.size() && m_dragged[column]))
        return m_baseWidths[column];
    return columnWidth(column);
}

void DbGrid::setWidthFromColumns(bool on)
{
    m_widthFromColumns = on;
    updateGeometry();
}

QSize DbGrid::sizeHint() const
{
    QSize hint = QTableView::sizeHint();
    if (!m_widthFromColumns || !m_ds)
        return hint;
    // What the view lays out beside the columns: its frame, the row header no narrower than its
    // minimum, and the upright scroll bar, which takes its size hint from the viewport.
    int w = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    if (!verticalHeader()->isHidden())
        w += qMax(verticalHeader()->minimumWidth(), verticalHeader()->sizeHint().width());
    // A name longer than sixteen characters (a company's full name runs to that) asks for no more:
    // a list beside others leaves them their room, and the name gives way where it must.
    const int nameCap = 16 * fontMetrics().horizontalAdvance(QChar(0x4E2D))
        + 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 8;
    for (int c = 0; c < m_contentWidths.size(); ++c) {
        if (isColumnHidden(c))
            continue;
        // A swatch beside the name is not part of the name's sixteen characters.
        const int cap = nameCap + (m_ds->rowCount() > 0 ? swatchWidth(m_ds->index(0, c)) : 0);
        w += isNameColumn(c) ? qMin(m_contentWidths[c], qMax(cap, m_declaredWidths[c])) : m_contentWidths[c];
    }
    hint.setWidth(w);
    return hint;
}

bool DbGrid::viewportEvent(QEvent* event)
{
    // A name cut short for want of room shows whole in its tooltip.
    if (event->type() == QEvent::ToolTip && m_ds) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
        const int pad = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
        if (!text.isEmpty() && fontMetrics().horizontalAdvance(text) + pad > columnWidth(index.column())) {
            QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
            return true;
        }
    }
    const bool done = QTableView::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        layoutColumns();
    return done;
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
            // Without auto edit, only the row the window put into edit (or inserted) takes keys.
            if (!m_ds->autoEdit())
                return false;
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
    if (m_saveOnEnter) {
        if (m_saveOnEnter())
            moveToColumn(m_ds->recNo(), 0);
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
            if (key != Qt::Key_Escape) {
                commitData(editor);
                // A refused text is said once the editor is closed, and the cell opens on it
                // again; the cursor stays.
                if (editor->property(kRefused).toBool()) {
                    closeEditor(editor, QAbstractItemDelegate::NoHint);
                    setFocus();
                    return true;
                }
            }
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
// text when the record is posted or cancelled, follows the state for what may be typed, and
// writes its text into the record before a post (or refuses the post).
void followDataset(QObject* control, Dataset* ds, bool& dirty, const std::function<void()>& load,
                   const std::function<void()>& access, const std::function<bool()>& update)
{
    QObject::connect(ds, &Dataset::recordChanged, control, [&dirty, load] { if (!dirty) load(); });
    QObject::connect(ds, &Dataset::stateChanged, control, [&dirty, load, access](DsState s) {
        if (s == DsState::Browse || s == DsState::Inactive) {
            dirty = false;
            load();
        } else {
            access();
        }
    });
    QObject::connect(ds, &Dataset::aboutToUpdateRecord, control, [ds, update] {
        if (!update())
            ds->refuseUpdate();
    });
}

// The user changed a control's text: the record goes into edit, or a new record starts in an
// empty table, and the control keeps what was typed; when the dataset refuses, the control shows
// the record again.
void typedInto(Dataset* ds, bool loading, bool& dirty, const std::function<void()>& load)
{
    if (!ds || loading)
        return;
    if (ds->isEditing()) {
        dirty = true;
        return;
    }
    if (!typingAllowed(ds)) {
        load();
        return;
    }
    // Starting the edit or the insert reloads the controls; a dirty one keeps its text.
    dirty = true;
    if (!ds->edit()) {
        dirty = false;
        load();
    }
}
} // namespace

void Refusal::say(const QString& text, const QString& message)
{
    if (m_told && text == m_text && message == m_message)
        return;
    m_text = text;
    m_message = message;
    m_told = true;
    Messages::warning(message);
}

DbEdit::DbEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this] {
        m_refusal.forget();
        typedInto(m_ds, m_loading, m_dirty, [this] { load(); });
    });
    connect(this, &QLineEdit::editingFinished, this, [this] { flush(); });
}

void FieldBinding::rebind(QObject* control, Dataset* ds, const QString& field)
{
    if (m_ds)
        QObject::disconnect(m_ds, nullptr, control, nullptr);
    m_ds = ds;
    m_field = field;
}

namespace {
// The caption a window puts before a control: the label whose buddy it is, else the label to its
// left in the layout that holds it ("合同编号：" gives "合同编号"); empty when there is none.
QString captionBefore(const QWidget* control)
{
    const QWidget* parent = control->parentWidget();
    if (!parent)
        return {};
    const QLabel* label = nullptr;
    for (const QLabel* l : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (l->buddy() == control)
            label = l;
    const std::function<bool(const QLayout*)> search = [&](const QLayout* layout) {
        const int i = layout->indexOf(const_cast<QWidget*>(control));
        if (i >= 0) {
            const QLayoutItem* before = nullptr;
            if (const auto* grid = qobject_cast<const QGridLayout*>(layout)) {
                int row = 0, column = 0, rows = 0, columns = 0;
                grid->getItemPosition(i, &row, &column, &rows, &columns);
                for (int c = column - 1; c >= 0 && !before; --c)
                    before = grid->itemAtPosition(row, c);
            } else if (i > 0) {
                before = layout->itemAt(i - 1);
            }
            label = before ? qobject_cast<const QLabel*>(before->widget()) : nullptr;
            return true;
        }
        for (int k = 0; k < layout->count(); ++k)
            if (const QLayout* inner = layout->itemAt(k)->layout(); inner && search(inner))
                return true;
        return false;
    };
    if (!label && parent->layout())
        search(parent->layout());
    if (!label)
        return {};
    QString caption = label->text().remove(u'&').trimmed();
    while (caption.endsWith(u'：') || caption.endsWith(u':'))
        caption.chop(1);
    return caption.trimmed();
}
} // namespace

bool FieldBinding::store(QWidget* control, const QString& text, bool updating)
{
    cs::db::FieldRule rule = cs::db::fieldRule(*m_ds, m_field);
    if (rule.caption.isEmpty())
        rule.caption = captionBefore(control);
    rule.multiLine = rule.multiLine || m_multiLine;
    const cs::db::TypedValue v = cs::db::readTyped(rule, text);
    if (!v.ok) {
        m_refusal.say(text, v.message);
        if (updating)
            QMetaObject::invokeMethod(control, [control] { control->setFocus(); }, Qt::QueuedConnection);
        return false;
    }
    m_dirty = false;
    m_loading = true;
    m_ds->setValue(m_field, v.value);
    m_loading = false;
    return true;
}

void DbEdit::bind(Dataset* ds, const QString& field)
{
    rebind(this, ds, field);
    followDataset(this, ds, m_dirty, [this] { load(); }, [this] { updateAccess(); }, [this] { return write(true); });
    load();
}

void DbEdit::load()
{
    if (!m_ds)
        return;
    m_loading = true;
    m_refusal.forget();
    const cs::db::Field* f = m_ds->findField(m_field);
    const cs::db::FieldRule rule = cs::db::fieldRule(*m_ds, m_field);
    // Before the text: a shorter limit set later would cut the text shown.
    setMaxLength(rule.kind == cs::db::FieldRule::Kind::Text && rule.maxLength > 0 ? rule.maxLength : 32767);
    const QVariant v = m_ds->isActive() ? m_ds->value(m_field) : QVariant();
    QString t;
    if (!v.isNull()) {
        const QString mask = f ? (hasFocus() && !f->editFormat.isEmpty() ? f->editFormat : f->displayFormat) : QString();
        t = mask.isEmpty() ? (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15) : v.toString())
                           : cs::fmt::formatFloat(mask, v.toDouble());
    }
    setText(t);
    updateAccess();
    m_loading = false;
}

void DbEdit::updateAccess()
{
    if (!m_ds)
        return;
    const cs::db::Field* f = m_ds->findField(m_field);
    setReadOnly(!typingAllowed(m_ds) || (f && f->readOnly) || property("forceReadOnly").toBool());
}

bool DbEdit::write(bool updating) { return !pending() || store(this, text(), updating); }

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
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (!m_loading)
            m_refusal.forget();
        typedInto(m_ds, m_loading, m_dirty, [this] { load(); });
    });
}

void DbMemo::bind(Dataset* ds, const QString& field, bool rich)
{
    rebind(this, ds, field);
    m_multiLine = true;
    m_rich = rich;
    setAcceptRichText(rich);
    followDataset(this, ds, m_dirty, [this] { load(); }, [this] { updateAccess(); }, [this] { return write(true); });
    load();
}

void DbMemo::load()
{
    if (!m_ds)
        return;
    m_loading = true;
    m_refusal.forget();
    const QString t = m_ds->isActive() ? m_ds->value(m_field).toString() : QString();
    if (m_rich && Qt::mightBeRichText(t))
        setHtml(t);
    else
        setPlainText(t);
    updateAccess();
    m_loading = false;
}

void DbMemo::updateAccess()
{
    if (m_ds)
        setReadOnly(!typingAllowed(m_ds) || property("forceReadOnly").toBool());
}

bool DbMemo::write(bool updating)
{
    if (!pending())
        return true;
    const bool empty = toPlainText().isEmpty();
    return store(this, empty ? QString() : (m_rich ? toHtml() : toPlainText()), updating);
}

void DbMemo::focusOutEvent(QFocusEvent* e)
{
    QTextEdit::focusOutEvent(e);
    flush();
}

// ---------------------------------------------------------------- lookup combo

namespace {
// Replaces the items of a box quietly, keeping the current key when it is still listed.
void refillCombo(QComboBox* box, const std::function<void()>& addItems)
{
    const QVariant keep = box->currentData();
    box->blockSignals(true);
    box->clear();
    addItems();
    box->setCurrentIndex(keep.isValid() ? box->findData(keep) : -1);
    box->blockSignals(false);
}
} // namespace

void fillCombo(QComboBox* box, const QString& sql, const cs::db::Params& params)
{
    refillCombo(box, [&] {
        cs::db::Query q(sql, params);
        q.exec();
        while (q.next())
            box->addItem(q.value(q.raw().record().count() > 1 ? 1 : 0).toString(), q.value(0));
    });
}

DbLookupCombo::DbLookupCombo(QWidget* parent) : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, [this](int i) {
        if (!m_ds || m_loading)
            return;
        if (!typingAllowed(m_ds) || (!m_ds->isEditing() && !m_ds->edit())) {
            load();
            return;
        }
        m_ds->setValue(m_field, itemData(i));
    });
}

void DbLookupCombo::bindRecord(Dataset* ds, const QString& keyField)
{
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_ds = ds;
    m_field = keyField;
    connect(ds, &Dataset::recordChanged, this, [this] { load(); });
    connect(ds, &Dataset::stateChanged, this, [this] { load(); });
}

void DbLookupCombo::bind(Dataset* ds, const QString& keyField, const QString& listSql)
{
    bindRecord(ds, keyField);
    m_list = nullptr;
    m_sql = listSql;
    reloadList();
}

void DbLookupCombo::bind(Dataset* ds, const QString& keyField, Dataset* list, const QString& listKey,
                         const QString& listCaption)
{
    bindRecord(ds, keyField);
    m_sql.clear();
    m_list = list;
    m_listKey = listKey;
    m_listCaption = listCaption;
    fillFromList();
    connect(list, &QAbstractItemModel::modelReset, this, [this] { fillFromList(); });
}

void DbLookupCombo::fillFromList()
{
    m_loading = true;
    refillCombo(this, [this] {
        if (!m_list || !m_list->isActive())
            return;
        const int rows = m_list->recordCount();
        for (int r = 0; r < rows; ++r)
            addItem(m_list->valueAt(r, m_listCaption).toString(), m_list->valueAt(r, m_listKey));
    });
    m_loading = false;
    load();
}

void DbLookupCombo::reloadList()
{
    // A list dataset is read again; its reset fills the box.
    if (m_list) {
        m_list->open();
        return;
    }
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
    setEnabled(typingAllowed(m_ds) && !property("forceReadOnly").toBool());
    m_loading = false;
}

bool postPendingEdit(cs::db::Dataset& ds)
{
    if (!ds.isEditing())
        return true;
    bool posted = false;
    runAction([&] { posted = ds.post(); });
    return posted;
}

} // namespace cs::ui
