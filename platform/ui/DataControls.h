#pragma once
#include "platform/db/Dataset.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTextEdit>

namespace cs::ui {

// A grid over a dataset. Its current row is the dataset's current record. Keyboard: Enter moves
// to the next column and, on the last column, posts the row being edited and goes to the first
// column of the next record (a row not being edited only returns to the first column); Esc
// cancels the pending edit or insert; Insert inserts and Down on the last row appends, when the
// grid may edit.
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
    // The column the cursor is in, as a field name.
    QString currentField() const;
    // Moves the cursor to a column by field name.
    void setCurrentField(const QString& name);

signals:
    void rowDoubleClicked(int row);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // Puts the record into edit before a cell editor opens, so that BeforeEdit can lock a field
    // (or refuse the edit) before the first key reaches it.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    void followDataset(int row);
    void enterKey();
    void escapeKey();
    void moveToColumn(int row, int col);
    QPointer<cs::db::Dataset> m_ds;
    bool m_editing = true;
    bool m_appendOnDown = true;
    bool m_enterMovesDown = false;
    bool m_syncing = false;
};

// A line edit bound to one field of the current record. Shows the display format, and the edit
// format while it has the focus; typing puts the dataset into edit; the value is written into the
// record when the edit is left or before the record is posted.
class DbEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DbEdit(QWidget* parent = nullptr);
    void bind(cs::db::Dataset* ds, const QString& field);
    QString fieldName() const { return m_field; }
    // Writes pending text into the record; false (with a warning) when it is not a number a
    // numeric field can take.
    bool flush();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void load();
    bool numeric() const;
    QPointer<cs::db::Dataset> m_ds;
    QString m_field;
    bool m_dirty = false;
    bool m_loading = false;
};

// A memo bound to a field. Rich text is stored as Qt rich text (HTML); a stored value that is
// plain text still displays as it is.
class DbMemo : public QTextEdit {
    Q_OBJECT
public:
    explicit DbMemo(QWidget* parent = nullptr);
    void bind(cs::db::Dataset* ds, const QString& field, bool rich = false);
    void flush();

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    void load();
    QPointer<cs::db::Dataset> m_ds;
    QString m_field;
    bool m_rich = false;
    bool m_dirty = false;
    bool m_loading = false;
};

// A drop-down bound to a key field, listing (key, caption) pairs from a statement such as
// "SELECT SalesID, Name FROM sale_Sales ORDER BY SalesID". Shows the caption of the key.
class DbLookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DbLookupCombo(QWidget* parent = nullptr);
    void bind(cs::db::Dataset* ds, const QString& keyField, const QString& listSql);
    void reloadList();
    QVariant currentKey() const;

private:
    void load();
    QPointer<cs::db::Dataset> m_ds;
    QString m_field, m_sql;
    bool m_loading = false;
};

// Fills a plain combo box with (key, caption) rows of a statement; the key is the item data.
void fillCombo(QComboBox* box, const QString& sql, const cs::db::Params& params = {});

} // namespace cs::ui
