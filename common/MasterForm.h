#pragma once
// What the basic-data windows share: a window base with a cancel button that Esc presses, the
// grid exit hook, picture tool buttons and the one-row settings windows.
#include "platform/report/WindowImage.h"
#include "platform/ui/Form.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>

class QAbstractItemView;
class QKeyEvent;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace cs::db { class Dataset; }
namespace cs::ui { class DbGrid; }

namespace cs::masterdata {

class MasterForm : public cs::ui::Form {
    Q_OBJECT
public:
    explicit MasterForm(QWidget* parent = nullptr);
    // The button that Esc presses when no control has taken the key.
    void setCancelButton(QAbstractButton* b) { m_cancel = b; }
    // A grid that only browses leaves Esc to the window, as a list in a dialog does: Esc typed in
    // it presses the cancel button.
    void setEscapeLeavesGrid(QAbstractItemView* grid);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QAbstractButton> m_cancel;
    QList<QPointer<QAbstractItemView>> m_browseGrids;
};

// The one-row settings windows (the company record, the product code lengths): a tool bar
// 修改 保存 取消 退出 over edits bound to the row, in one of three states. Browsing: read-only
// edits, 修改 on, 保存 and 取消 off. Editing: writable edits, 保存 and 取消 on, 修改 off.
// Creating the first row of an empty table: as editing, but 取消 off. Leaving discards a pending
// edit, so an unsaved first row leaves the table empty.
class RecordForm : public MasterForm {
    Q_OBJECT
public:
    // table: the database table; tableComponent: the dataset's objectName.
    RecordForm(const QString& table, const QString& tableComponent, QWidget* parent);
    void PrepareForm();
    cs::db::Dataset* table() const { return m_table; }

public slots:
    void ModifyClick();
    void SaveClick();
    void CancelClick();
    void Form_ExitClick();

protected:
    // The window's checks before the row is written; false after the window's message.
    virtual bool canSave() = 0;
    // Last changes to the row just before it is posted.
    virtual void beforeSave() {}
    // The edits that browsing makes read-only.
    void setEdits(const QList<QWidget*>& edits) { m_edits = edits; }
    // The window's layout, with the tool bar at its top.
    QVBoxLayout* mainLayout() const { return m_top; }
    void closeEvent(QCloseEvent* e) override;

private:
    enum class Mode { Browsing, Editing, Creating };
    void setMode(Mode m);

    cs::db::Dataset* m_table = nullptr;
    QList<QWidget*> m_edits;
    QVBoxLayout* m_top = nullptr;
    QAbstractButton* m_modify = nullptr;
    QAbstractButton* m_save = nullptr;
    QAbstractButton* m_cancelButton = nullptr;
};

// A grid that only browses its dataset: no editing, inserting or appending.
cs::ui::DbGrid* browseGrid(const QString& objectName, cs::db::Dataset* ds);

// A push button that Enter does not press.
QPushButton* pushButton(const QString& objectName, const QString& caption);

// Calls fn when the focus leaves the grid for a control outside it (not for its cell editor).
void setGridExitHandler(QAbstractItemView* grid, std::function<void()> fn);

// The column of an editable lookup field offers the (key, caption) rows of listSql in a drop-down;
// choosing one stores its key in keyField of the current record.
void setLookupColumn(cs::ui::DbGrid* grid, const QString& lookupField, const QString& keyField,
                     const QString& listSql);

// The column of a text field offers the items as a drop-down whose text may also be typed freely;
// the chosen or typed text is stored, at most as many characters as the column takes.
void setPickListColumn(cs::ui::DbGrid* grid, const QString& field, const QStringList& items);

// The cell editors of latinFields (codes) ask the input method for Latin input instead of
// Chinese; every cell editor takes at most as many characters as its column.
void limitCellText(cs::ui::DbGrid* grid, const QStringList& latinFields = {});

// Makes bound edits read-only or writable; the state survives the edits' reloads.
void setReadOnly(const QList<QWidget*>& controls, bool on);

// A picture button of a tool bar, with its caption under the picture.
QToolButton* toolButton(const QString& objectName, const QString& caption, int standardIcon,
                        QWidget* parent = nullptr);

// The view windows of this subsystem print their own image through the program's one helper.
using cs::report::printWindowImage;

} // namespace cs::masterdata
