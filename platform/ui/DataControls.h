#pragma once
#include "platform/db/Dataset.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTextEdit>
#include <functional>

namespace cs::ui {

// A grid over a dataset. Its current row is the dataset's current record. Keyboard: Enter moves
// to the next column and, on the last column, posts the row being edited and goes to the first
// column of the next record (a row not being edited only returns to the first column); Esc
// cancels the pending edit or insert; Insert inserts and Down on the last row appends, when the
// grid may edit. Cell editors take their limits from the field (cs::db::fieldRule): text no
// longer than the column's width; in number and date columns only the characters of a number or
// a date. A text that still cannot be stored is refused with a message (once, see Refusal), and
// the cell opens again on it (Enter does not move on); the record's post is refused until the
// text is put right or the edit is cancelled. Columns are as wide as their heading and the values
// shown need (the rows first read, then each row as it is typed, stored, recomputed or added; at
// most a cap), a field's displayWidth on top where the grid has room, and the name column takes
// the width the others leave; where the room is short, the longest names give way (to no fewer
// than eight characters, the whole name in the tooltip) before an amount leaves sight; the user
// can drag them.
class DbGrid : public QTableView {
    Q_OBJECT
public:
    explicit DbGrid(QWidget* parent = nullptr);
    void setDataset(cs::db::Dataset* ds);
    cs::db::Dataset* dataset() const { return m_ds; }
    // Off: the grid only browses (no editing, inserting or appending).
    void setEditing(bool on);
    bool editingAllowed() const { return m_editing; }
    void setAppendOnDown(bool on) { m_appendOnDown = on; }
    // On: Enter goes to the same column of the next record, which posts the row being edited; on
    // the last record it posts the row in place. For grids where one column is typed row after
    // row. Off (the default): Enter walks the columns.
    void setEnterMovesDown(bool on) { m_enterMovesDown = on; }
    // Windows whose save button checks a row before it is stored: Enter on the last column of a
    // row being edited or added saves through this (true when saved) instead of posting the
    // record, then goes to the first column.
    void setSaveOnEnter(std::function<bool()> save) { m_saveOnEnter = std::move(save); }
    // Fields typed in Latin letters (codes): their cell editors ask the input method for Latin
    // input instead of Chinese. Number and date columns always do.
    void setLatinFields(const QStringList& names) { m_latin = names; }
    QStringList latinFields() const { return m_latin; }
    // The column the cursor is in, as a field name.
    QString currentField() const;
    // Moves the cursor to a column by field name.
    void setCurrentField(const QString& name);
    // The column that takes the width the other columns leave (a customer's or product's name).
    // Unset: the widest text column.
    void setNameField(const QString& name);
    // A column's width without the spare width the name column was given: what its heading and
    // the values shown need (with its declared width where there was room), or what the user
    // dragged it to. Prints follow these widths.
    int contentWidth(int column) const;
    // On: the grid asks its layout for the width its columns need (what they show, its frame and
    // room for the upright scroll bar) as the window is first laid out, so a list laid out beside
    // others without a stretch of its own gets room for every column. Rows read once the window
    // is up do not move its neighbours.
    void setWidthFromColumns(bool on);
    QSize sizeHint() const override;

signals:
    void rowDoubleClicked(int row);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // Puts the record into edit before a cell editor opens, so that BeforeEdit can lock a field
    // (or refuse the edit) before the first key reaches it.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void followDataset(int row);
    void enterKey();
    void escapeKey();
    void moveToColumn(int row, int col);
    void applyColumnWidths();
    void growColumns(int first, int last);
    void layoutColumns();
    int cellWidth(int row, int column) const;
    // The width a swatch takes before the text of a cell that shows one, else 0.
    int swatchWidth(const QModelIndex& index) const;
    int chooseNameColumn() const;
    bool isNameColumn(int column) const;
    QVector<int> yieldNames(const QVector<int>& widths, int room) const;
    QPointer<cs::db::Dataset> m_ds;
    QStringList m_latin;
    bool m_editing = true;
    bool m_appendOnDown = true;
    bool m_enterMovesDown = false;
    bool m_syncing = false;
    std::function<bool()> m_saveOnEnter;
    QString m_nameField;
    // Per column: what the heading and the values shown need (it only grows until the rows are
    // read anew), the field's declared width, and the width laid out without the name column's
    // spare room.
    QVector<int> m_contentWidths, m_declaredWidths, m_baseWidths;
    QVector<bool> m_dragged;       // widths the user dragged: the grid leaves them alone
    int m_nameColumn = -1;
    bool m_sizing = false;         // the grid itself is setting widths
    bool m_widthFromColumns = false;
};

// A text a field cannot take is said once. The refusal remembers the text it told last and
// refuses it again without a word (leaving the control again, the post of a save button, another
// save) until the text changes or the record is shown anew: the clerk has read why, and each
// further attempt only brings the text back to be put right. A different text is told again.
class Refusal {
public:
    void say(const QString& text, const QString& message);
    void forget() { m_told = false; }
private:
    QString m_text, m_message;
    bool m_told = false;
};

// The field a text control is bound to, and the text typed into it not yet stored.
class FieldBinding {
protected:
    // Binds to another field; the control no longer follows the dataset it was bound to.
    void rebind(QObject* control, cs::db::Dataset* ds, const QString& field);
    // Typed text waits for the record in edit.
    bool pending() const { return m_dirty && m_ds && m_ds->isEditing(); }
    // Stores the text into the field; false, with the refusal said (once, see Refusal), when the
    // field cannot take it; refused while the record is updated for a post, the focus goes back
    // to the control. A refusal names the field by its label, else by the caption the window
    // puts before the control.
    bool store(QWidget* control, const QString& text, bool updating);
    QPointer<cs::db::Dataset> m_ds;
    QString m_field;
    Refusal m_refusal;
    bool m_dirty = false;
    bool m_loading = false;
    bool m_multiLine = false;   // the control takes several lines: they are kept
};

// A line edit bound to one field of the current record. Shows the display format, and the edit
// format while it has the focus. Typing puts the dataset into edit (or starts a record in an
// empty table) and keeps the key typed; with the dataset's auto edit off, the edit is read-only
// unless the record is new or in edit. Text takes at most the column's width; numbers and dates
// are read when the edit is left or before the record is posted, and a text that is no number
// or date of the column refuses the post with a message, keeping the record in edit.
class DbEdit : public QLineEdit, private FieldBinding {
    Q_OBJECT
public:
    explicit DbEdit(QWidget* parent = nullptr);
    void bind(cs::db::Dataset* ds, const QString& field);
    QString fieldName() const { return m_field; }
    // Writes pending text into the record; false (with a warning) when the field cannot take it.
    bool flush() { return write(false); }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void load();
    void updateAccess();
    bool write(bool updating);
};

// A memo bound to a field. Rich text is stored as Qt rich text (HTML); a stored value that is
// plain text still displays as it is. Its lines are kept, whatever the column. Typing and auto
// edit as DbEdit; a text longer than the column takes refuses the post with a message.
class DbMemo : public QTextEdit, private FieldBinding {
    Q_OBJECT
public:
    explicit DbMemo(QWidget* parent = nullptr);
    void bind(cs::db::Dataset* ds, const QString& field, bool rich = false);
    bool flush() { return write(false); }

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    void load();
    void updateAccess();
    bool write(bool updating);
    bool m_rich = false;
};

// A drop-down bound to a key field, listing (key, caption) pairs from a statement such as
// "SELECT SalesID, Name FROM sale_Sales ORDER BY SalesID", or from the rows of a list dataset of
// the window. Shows the caption of the key. With the dataset's auto edit off it is disabled
// unless the record is new or in edit.
class DbLookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DbLookupCombo(QWidget* parent = nullptr);
    void bind(cs::db::Dataset* ds, const QString& keyField, const QString& listSql);
    // The list is read from the rows of `list` (listKey, listCaption), again whenever it is
    // reopened; reloadList() reopens it.
    void bind(cs::db::Dataset* ds, const QString& keyField, cs::db::Dataset* list, const QString& listKey,
              const QString& listCaption);
    void reloadList();
    QVariant currentKey() const;

private:
    void bindRecord(cs::db::Dataset* ds, const QString& keyField);
    void fillFromList();
    void load();
    QPointer<cs::db::Dataset> m_ds;
    QPointer<cs::db::Dataset> m_list;
    QString m_field, m_sql, m_listKey, m_listCaption;
    bool m_loading = false;
};

// Fills a plain combo box with (key, caption) rows of a statement; the key is the item data.
void fillCombo(QComboBox* box, const QString& sql, const cs::db::Params& params = {});

// Writes the pending edit of a grid's dataset, the text still in a cell editor included, before
// an action that reads the table. False when it was refused (a veto, or the database's refusal
// told in the error box); true when nothing was pending.
bool postPendingEdit(cs::db::Dataset& ds);

} // namespace cs::ui
