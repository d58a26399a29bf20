/*
 * Shared helpers for the basic-data windows. The form base passes Esc to a cancel button. Grids
 * get key and focus-exit hooks through a single event filter per grid. Item delegates give lookup
 * columns a drop-down and limit the length of cell editors. There are also builders for tool
 * buttons, an image print of a window and display of the help window. The grid hooks run before
 * the grid itself sees the event, so they can swallow keys that the grid would otherwise handle.
 */
#include "masterdata/MasterForm.h"
#include "frame/HelpList.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QComboBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include "platform/ui/ModalHost.h"
#include <QLineEdit>
#include <QTextEdit>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace cs::masterdata {

MasterForm::MasterForm(QWidget* parent) : cs::ui::Form(parent) {}

void MasterForm::keyPressEvent(QKeyEvent* e)
{
    // The QPointer becomes null if the button is destroyed. In that case, or while the button is
    // disabled, Esc goes on to the base form.
    if (e->key() == Qt::Key_Escape && m_cancel && m_cancel->isEnabled()) {
        e->accept();
        m_cancel->click();
        return;
    }
    cs::ui::Form::keyPressEvent(e);
}

namespace {
class GridHook : public QObject {
public:
    GridHook(QAbstractItemView* grid) : QObject(grid), m_grid(grid) {}
    std::function<bool(QKeyEvent*)> keys;
    std::function<void()> exit;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The handler's result is the filter's result, so true keeps the key from ever reaching
        // the grid.
        if (e->type() == QEvent::KeyPress && keys)
            return keys(static_cast<QKeyEvent*>(e));
        if (e->type() == QEvent::FocusOut && exit) {
            // A null focus widget means the focus has left the application, and that also counts
            // as leaving the grid.
            QWidget* now = QApplication::focusWidget();
            // The cell editor taking the focus is still the grid.
            if (!now || !m_grid->isAncestorOf(now))
                exit();
        }
        return QObject::eventFilter(o, e);
    }
private:
    QAbstractItemView* m_grid;
};

// Reuses a hook already among the grid's children, so the key and exit handlers share one filter
// and setting either again replaces it rather than stacking filters. A new hook is parented to the
// grid and dies with it.
GridHook* hookOf(QAbstractItemView* grid)
{
    GridHook* h = nullptr;
    for (QObject* c : grid->children())
        if (auto* hook = dynamic_cast<GridHook*>(c))
            h = hook;
    if (!h) {
        h = new GridHook(grid);
        grid->installEventFilter(h);
    }
    return h;
}
} // namespace

void setGridKeyHandler(QAbstractItemView* grid, std::function<bool(QKeyEvent*)> fn)
{
    hookOf(grid)->keys = std::move(fn);
}

void setGridExitHandler(QAbstractItemView* grid, std::function<void()> fn)
{
    hookOf(grid)->exit = std::move(fn);
}

bool gridEnterEscKeys(cs::ui::DbGrid* grid, QKeyEvent* e, bool enterKeys)
{
    cs::db::Dataset* ds = grid->dataset();
    // Without an open dataset no key is handled and the grid keeps its own behaviour.
    if (!ds || !ds->isActive())
        return false;
    if (e->key() == Qt::Key_Escape) {
        if (ds->isEditing())
            cs::ui::runAction([&] { ds->cancel(); });
        // Esc still returns false after cancelling, so the grid also processes it.
        return false;
    }
    if (!enterKeys || (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter))
        return false;
    const int col = grid->currentIndex().column();
    const int last = ds->columnCount() - 1;
    // With four columns, last is 3: Enter on column 1 moves to column 2, and Enter on column 3
    // falls through. A column of -1 (no current cell) falls through too.
    if (col >= 0 && col < last) {
        grid->setCurrentField(ds->fieldAtColumn(col + 1));
        return true;
    }
    if (ds->isEditing()) {
        bool posted = false;
        cs::ui::runAction([&] { posted = ds->post(); });
        // A refused post keeps the row and the column, and still swallows Enter. When nothing is
        // being edited the record stays put and only the column changes.
        if (!posted)
            return true;
        cs::ui::runAction([&] { ds->next(); });
    }
    grid->setCurrentField(ds->fieldAtColumn(0));
    return true;
}

QToolButton* toolButton(const QString& objectName, const QString& caption, int standardIcon, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setText(caption);
    // The int is cast to QStyle::StandardPixmap, so callers pass that enum's value.
    b->setIcon(QApplication::style()->standardIcon(QStyle::StandardPixmap(standardIcon)));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setMinimumWidth(52);
    return b;
}

void printWindowImage(QWidget* window)
{
    // The window is grabbed before the printer dialog opens, so the dialog never appears in the
    // image.
    const QPixmap image = window->grab();
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dlg(&printer, window);
    dlg.setObjectName(QStringLiteral("PrintDialog"));
    if (cs::ui::execModal(&dlg) != QDialog::Accepted)
        return;
    QPainter p;
    if (!p.begin(&printer)) {
        cs::ui::Messages::warning(QStringLiteral("打印机不能开始打印。"));
        return;
    }
    const QRect page = p.viewport();
    QSize size = image.size();
    // An 800x600 image on a 4000x6000 viewport scales to 4000x3000. Setting the window to the
    // image's rect maps pixmap coordinates onto that scaled area at the page's origin.
    size.scale(page.size(), Qt::KeepAspectRatio);
    p.setViewport(page.x(), page.y(), size.width(), size.height());
    p.setWindow(image.rect());
    p.drawPixmap(0, 0, image);
    p.end();
}

void showHelp(const QString& helpCode)
{
    if (!HelpList)
        return;
    bool loaded = false;
    cs::ui::runAction([&] {
        HelpList->LoadHelpText(helpCode);
        loaded = true;
    });
    // loaded becomes true only after LoadHelpText returns, so a load that does not finish leaves
    // the help window hidden.
    if (!loaded)
        return;
    HelpList->show();
    HelpList->raise();
}

namespace {
class LookupDelegate : public QStyledItemDelegate {
public:
    LookupDelegate(QObject* parent, cs::db::Dataset* ds, QString keyField, QString listSql)
        : QStyledItemDelegate(parent), m_ds(ds), m_key(std::move(keyField)), m_sql(std::move(listSql)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("LookupEditor"));
        // The list is read again from listSql each time an editor opens.
        cs::ui::runAction([&] { cs::ui::fillCombo(box, m_sql); });
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex&) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        const QString key = m_ds ? m_ds->value(m_key).toString() : QString();
        int found = -1;
        for (int i = 0; i < box->count() && !key.isEmpty(); ++i)
            if (box->itemData(i).toString().compare(key, Qt::CaseInsensitive) == 0)
                found = i;
        // The key is compared case-insensitively, and the last match wins. An empty or unmatched
        // key leaves index -1, which means no selection.
        box->setCurrentIndex(found);
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // The chosen key goes into keyField of the dataset's current record, not into the model
        // cell. Nothing is written if the dataset is gone or nothing is chosen.
        if (!m_ds || box->currentIndex() < 0)
            return;
        const QVariant key = box->currentData();
        cs::ui::runAction([&] { m_ds->setValue(m_key, key); });
    }

private:
    QPointer<cs::db::Dataset> m_ds;
    QString m_key, m_sql;
};
} // namespace

namespace {
class SizedDelegate : public QStyledItemDelegate {
public:
    SizedDelegate(cs::ui::DbGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(parent, o, i);
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && m_grid && m_grid->dataset()) {
            const cs::db::Field* f = m_grid->dataset()->findField(m_grid->dataset()->fieldAtColumn(i.column()));
            // Only line editors are limited. A missing field or a size of 0 leaves the length
            // open.
            if (f && f->size > 0)
                edit->setMaxLength(f->size);
        }
        return w;
    }
private:
    QPointer<cs::ui::DbGrid> m_grid;
};
} // namespace

void limitCellText(cs::ui::DbGrid* grid) { grid->setItemDelegate(new SizedDelegate(grid)); }

void setReadOnly(const QList<QWidget*>& controls, bool on)
{
    for (QWidget* w : controls) {
        // Combo boxes have no read-only mode and are disabled instead. Other widget types only
        // receive the property.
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
    // An unknown lookup field (column -1) gets no delegate.
    if (col >= 0)
        grid->setItemDelegateForColumn(col, new LookupDelegate(grid, ds, keyField, listSql));
}

} // namespace cs::masterdata
