#pragma once
// What the basic-data windows share: a window base with a cancel button that Esc presses, grid
// key and exit hooks, picture tool buttons and the help button.
#include "platform/ui/Form.h"

#include <QList>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QKeyEvent;
class QToolButton;
class QWidget;

namespace cs::ui { class DbGrid; }

namespace cs::masterdata {

class MasterForm : public cs::ui::Form {
    Q_OBJECT
public:
    explicit MasterForm(QWidget* parent = nullptr);
    // The button that Esc presses when no control has taken the key.
    void setCancelButton(QAbstractButton* b) { m_cancel = b; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QPointer<QAbstractButton> m_cancel;
};

// Hands every key press of the grid to fn before the grid sees it; fn returns true to swallow
// the key.
void setGridKeyHandler(QAbstractItemView* grid, std::function<bool(QKeyEvent*)> fn);
// Calls fn when the focus leaves the grid for a control outside it (not for its cell editor).
void setGridExitHandler(QAbstractItemView* grid, std::function<void()> fn);

// The editable grids' keys. Esc cancels the pending edit or insert and goes on to the grid.
// Enter selects the next column; on the last column it posts a row being edited or added and
// moves to the next record (no new row at the end), then selects the first column; a refused
// post leaves the cursor where it is. Enter is swallowed.
bool gridEnterEscKeys(cs::ui::DbGrid* grid, QKeyEvent* e, bool enterKeys = true);

// The column of an editable lookup field offers the (key, caption) rows of listSql in a drop-down;
// choosing one stores its key in keyField of the current record.
void setLookupColumn(cs::ui::DbGrid* grid, const QString& lookupField, const QString& keyField,
                     const QString& listSql);

// Line editors of the grid's cells take at most as many characters as the field's size.
void limitCellText(cs::ui::DbGrid* grid);

// Makes bound edits read-only or writable; the state survives the edits' reloads.
void setReadOnly(const QList<QWidget*>& controls, bool on);

// A picture button of a tool bar, with its caption under the picture.
QToolButton* toolButton(const QString& objectName, const QString& caption, int standardIcon,
                        QWidget* parent = nullptr);

// Prints the window's own image, scaled to the page, after the printer dialog.
void printWindowImage(QWidget* window);

// Loads the help text of code into the help window and shows it without waiting.
void showHelp(const QString& helpCode);

} // namespace cs::masterdata
