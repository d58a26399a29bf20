/*
 * Gives the basic-data windows their shared behaviour. MasterForm turns Esc into a press of its
 * cancel button, both for keys the window receives and for keys typed in registered browse grids
 * whose events the window filters. RecordForm owns a one-row dataset and a tool bar whose four
 * buttons drive it, with setMode keeping the edits and buttons in step with the row's state. Free
 * functions build buttons and browse grids, attach a focus-exit hook to a grid, and replace grid
 * column editors with combo boxes that write straight into the dataset's current record.
 */
#include "common/MasterForm.h"
#include "platform/db/FieldRules.h"
#include "platform/db/Dataset.h"
#include "platform/format/NumberFormat.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace cs::masterdata {

MasterForm::MasterForm(QWidget* parent) : cs::ui::Form(parent) {}

void MasterForm::keyPressEvent(QKeyEvent* e)
{
    // Esc falls through to the base form when no cancel button is set or it is disabled.
    if (e->key() == Qt::Key_Escape && m_cancel && m_cancel->isEnabled()) {
        e->accept();
        m_cancel->click();
        return;
    }
    cs::ui::Form::keyPressEvent(e);
}

void MasterForm::setEscapeLeavesGrid(QAbstractItemView* grid) { m_browseGrids << grid; }

bool MasterForm::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps the grid from handling Esc itself; entries whose grid is gone are null
    // and skipped.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && m_cancel && m_cancel->isEnabled()) {
        for (const QPointer<QAbstractItemView>& g : std::as_const(m_browseGrids))
            if (g && g == watched) {
                event->accept();
                m_cancel->click();
                return true;
            }
    }
    return cs::ui::Form::eventFilter(watched, event);
}

// ---------------------------------------------------------------- one-row settings windows

RecordForm::RecordForm(const QString& table, const QString& tableComponent, QWidget* parent) : MasterForm(parent)
{
    // The dataset is a child of the window and is deleted with it.
    m_table = new cs::db::Dataset(this);
    m_table->setObjectName(tableComponent);
    m_table->setTable(table);

    auto* bar = new QHBoxLayout;
    m_modify = toolButton(QStringLiteral("Modify"), QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView);
    m_save = toolButton(QStringLiteral("Save"), QStringLiteral("保存"), QStyle::SP_DialogSaveButton);
    m_cancelButton = toolButton(QStringLiteral("Cancel"), QStringLiteral("取消"), QStyle::SP_DialogCancelButton);
    auto* exit = toolButton(QStringLiteral("Form_Exit"), QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{m_modify, m_save, m_cancelButton, exit})
        bar->addWidget(b);
    bar->addStretch();
    connect(m_modify, &QAbstractButton::clicked, this, &RecordForm::ModifyClick);
    connect(m_save, &QAbstractButton::clicked, this, &RecordForm::SaveClick);
    connect(m_cancelButton, &QAbstractButton::clicked, this, &RecordForm::CancelClick);
    connect(exit, &QAbstractButton::clicked, this, &RecordForm::Form_ExitClick);
    // Esc presses 退出, not 取消, so it leaves the window and drops any pending edit.
    setCancelButton(exit);

    m_top = new QVBoxLayout(this);
    m_top->addLayout(bar);
}

// For example, Creating gives writable edits, 修改 off, 保存 on and 取消 off, because only Editing
// enables 取消.
void RecordForm::setMode(Mode m)
{
    setReadOnly(m_edits, m == Mode::Browsing);
    m_modify->setEnabled(m == Mode::Browsing);
    m_save->setEnabled(m != Mode::Browsing);
    m_cancelButton->setEnabled(m == Mode::Editing);
}

void RecordForm::PrepareForm()
{
    // Call after setEdits, or the first setMode has no edits to make read-only; an empty table
    // gets its row at once and opens in Creating.
    m_table->open();
    if (m_table->isEmpty()) {
        m_table->append();
        setMode(Mode::Creating);
    } else {
        setMode(Mode::Browsing);
    }
}

void RecordForm::ModifyClick()
{
    cs::ui::runAction([&] {
        // When edit() fails, the window stays in Browsing.
        if (m_table->edit())
            setMode(Mode::Editing);
    });
}

void RecordForm::SaveClick()
{
    // A false canSave leaves the row and the mode untouched.
    if (!canSave())
        return;
    cs::ui::runAction([&] {
        // A false updateRecord stops before beforeSave and post; a failed post keeps the current
        // mode, so the user can correct the row and save again.
        if (!m_table->updateRecord())
            return;
        beforeSave();
        if (m_table->post())
            setMode(Mode::Browsing);
    });
}

void RecordForm::CancelClick()
{
    cs::ui::runAction([&] {
        // Only reachable from Editing, since 取消 is enabled only there.
        m_table->cancel();
        setMode(Mode::Browsing);
    });
}

void RecordForm::Form_ExitClick()
{
    cs::ui::runAction([&] { m_table->cancel(); });
    close();
}

void RecordForm::closeEvent(QCloseEvent* e)
{
    // Covers closes that do not pass through 退出, such as the title-bar button; the dataset is
    // closed on every close.
    if (m_table->isEditing())
        m_table->cancel();
    m_table->close();
    MasterForm::closeEvent(e);
}

QPushButton* pushButton(const QString& objectName, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(objectName);
    // With autoDefault off, Enter in a dialog does not press this button.
    b->setAutoDefault(false);
    return b;
}

namespace {
// The grid's OnExit. A cell editor belongs to the grid: the grid is left only when the focus goes
// from the grid or its editor to a control outside it. The grid handles its own keys, Enter and
// Esc typed in a cell editor included.
class GridExitHook : public QObject {
public:
    GridExitHook(QAbstractItemView* grid) : QObject(grid), m_grid(grid) {}
    std::function<void()> exit;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Every path returns false, so focus events still reach their targets; nothing happens
        // until a handler is set.
        if (e->type() != QEvent::FocusOut || !exit)
            return false;
        auto* f = static_cast<QFocusEvent*>(e);
        // A cell editor is a descendant of the grid, so focus moving from the grid into its editor
        // finds the focus still inside and does not exit.
        if (o == m_grid) {
            if (leftBy(f) && !focusInside())
                exit();
            return false;
        }
        // Of the other widgets, only the grid's cell editors are of interest. What was typed in
        // the editor belongs to the row that leaving the grid saves: the editor hands its text
        // to the row first, as it loses the focus.
        auto* w = qobject_cast<QWidget*>(o);
        // Queued, so the check runs after the focus has settled on its new widget; focus going
        // from the editor back to the grid then counts as inside.
        if (w && m_grid->viewport()->isAncestorOf(w) && leftBy(f))
            QMetaObject::invokeMethod(this, [this] { if (exit && !focusInside()) exit(); }, Qt::QueuedConnection);
        return false;
    }

private:
    // A drop-down list or another window taking the focus does not leave the grid.
    static bool leftBy(QFocusEvent* e)
    {
        // Combo drop-downs and switches to another window do not count as leaving.
        return e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason;
    }
    bool focusInside() const
    {
        QWidget* now = QApplication::focusWidget();
        return now && m_grid->isAncestorOf(now);
    }
    QAbstractItemView* m_grid;
};
} // namespace

void setGridExitHandler(QAbstractItemView* grid, std::function<void()> fn)
{
    // An existing hook is reused, so a second call replaces the handler instead of installing a
    // second filter that would call exit twice.
    GridExitHook* h = nullptr;
    for (QObject* c : grid->children())
        if (auto* hook = dynamic_cast<GridExitHook*>(c))
            h = hook;
    if (!h) {
        // On the application rather than the grid, so that the cell editors are seen as well;
        // the filter goes with the grid.
        h = new GridExitHook(grid);
        qApp->installEventFilter(h);
    }
    h->exit = std::move(fn);
}

QToolButton* toolButton(const QString& objectName, const QString& caption, int standardIcon, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setText(caption);
    // standardIcon is a QStyle::StandardPixmap value passed as int.
    b->setIcon(QApplication::style()->standardIcon(QStyle::StandardPixmap(standardIcon)));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setMinimumWidth(52);
    return b;
}

cs::ui::DbGrid* browseGrid(const QString& objectName, cs::db::Dataset* ds)
{
    auto* g = new cs::ui::DbGrid;
    g->setObjectName(objectName);
    g->setEditing(false);
    g->setAppendOnDown(false);
    g->setDataset(ds);
    return g;
}

namespace {
// A cell's list editor is as wide as its longest entry needs beside the arrow, wider than the cell
// where it must be, so the value picked reads whole; it stays inside the grid.
void placeListEditor(QWidget* editor, const QStyleOptionViewItem& option)
{
    auto* box = static_cast<QComboBox*>(editor);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QRect r = option.rect;
    // Example: a cell 80 wide at x 200 whose box needs 140 in a 300-wide viewport ends at 339, so
    // it moves left to 160; a box wider than the viewport is pinned at 0.
    if (const int need = box->sizeHint().width(); need > r.width()) {
        r.setWidth(need);
        if (const QWidget* area = editor->parentWidget(); area && r.right() >= area->width())
            r.moveLeft(qMax(0, area->width() - r.width()));
    }
    editor->setGeometry(r);
}

class LookupDelegate : public QStyledItemDelegate {
public:
    LookupDelegate(QObject* parent, cs::db::Dataset* ds, QString keyField, QString listSql)
        : QStyledItemDelegate(parent), m_ds(ds), m_key(std::move(keyField)), m_sql(std::move(listSql)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("LookupEditor"));
        // The list is filled anew for each editor, so it shows the rows listSql returns at that
        // moment.
        cs::ui::runAction([&] { cs::ui::fillCombo(box, m_sql); });
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex&) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // Keys match the items' data case-insensitively and the last match wins; an empty or
        // unmatched key leaves the box with no selection.
        const QString key = m_ds ? m_ds->value(m_key).toString() : QString();
        int found = -1;
        for (int i = 0; i < box->count() && !key.isEmpty(); ++i)
            if (box->itemData(i).toString().compare(key, Qt::CaseInsensitive) == 0)
                found = i;
        box->setCurrentIndex(found);
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        placeListEditor(editor, option);
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // The model and index are ignored: the key goes into the dataset's current record, and
        // with no selection the stored key stays as it was.
        if (!m_ds || box->currentIndex() < 0)
            return;
        const QVariant key = box->currentData();
        cs::ui::runAction([&] { m_ds->setValue(m_key, key); });
    }

private:
    QPointer<cs::db::Dataset> m_ds;
    QString m_key, m_sql;
};
class PickListDelegate : public QStyledItemDelegate {
public:
    PickListDelegate(QObject* parent, cs::db::Dataset* ds, QString field, QStringList items)
        : QStyledItemDelegate(parent), m_ds(ds), m_field(std::move(field)), m_items(std::move(items)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("PickListEditor"));
        // Editable with NoInsert lets text be typed freely without adding it to the list.
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(m_items);
        if (m_ds)
            if (const cs::db::FieldRule rule = cs::db::fieldRule(*m_ds, m_field); rule.maxLength > 0)
                box->lineEdit()->setMaxLength(rule.maxLength);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex&) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        box->setEditText(m_ds ? m_ds->value(m_field).toString() : QString());
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        placeListEditor(editor, option);
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        if (!m_ds)
            return;
        // currentText is whatever the box shows, typed or picked, and an empty text is stored as
        // well.
        const QString text = box->currentText();
        cs::ui::runAction([&] { m_ds->setValue(m_field, text); });
    }

private:
    QPointer<cs::db::Dataset> m_ds;
    QString m_field;
    QStringList m_items;
};
} // namespace

void setPickListColumn(cs::ui::DbGrid* grid, const QString& field, const QStringList& items)
{
    cs::db::Dataset* ds = grid->dataset();
    // A field the dataset has no column for gets no delegate and no message.
    const int col = ds->columnOfField(field);
    if (col >= 0)
        grid->setItemDelegateForColumn(col, new PickListDelegate(grid, ds, field, items));
}

void limitCellText(cs::ui::DbGrid* grid, const QStringList& latinFields)
{
    // The grid's own cell editors take the columns' widths.
    grid->setLatinFields(latinFields);
}

void setReadOnly(const QList<QWidget*>& controls, bool on)
{
    for (QWidget* w : controls) {
        // The property is set on every control, but only line edits, text edits and combo boxes
        // change state here.
        w->setProperty("forceReadOnly", on);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setReadOnly(on);
        else if (auto* t = qobject_cast<QTextEdit*>(w))
            t->setReadOnly(on);
        else if (auto* c = qobject_cast<QComboBox*>(w))
            c->setEnabled(!on);
    }
}

void setLookupColumn(cs::ui::DbGrid* grid, const QString& lookupField, const QString& keyField,
                     const QString& listSql)
{
    cs::db::Dataset* ds = grid->dataset();
    const int col = ds->columnOfField(lookupField);
    // As in setPickListColumn, a missing column leaves the grid's default editor in place.
    if (col >= 0)
        grid->setItemDelegateForColumn(col, new LookupDelegate(grid, ds, keyField, listSql));
}

} // namespace cs::masterdata
