#pragma once
// What the transport-cost and expense windows share: a grid of rows that are added and stored
// only through the window's 增加 and 保存 (one-shot permissions), the buttons that drive it, and
// query helpers.
#include "common/MasterForm.h"
#include "sales/OneShot.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <initializer_list>

class QHBoxLayout;
class QPushButton;

namespace cs::db { class Dataset; }
namespace cs::ui { class DbGrid; }

namespace cs::sales {

// Closes a query, gives it a new statement and its parameters, opens it again.
void reopenQuery(cs::db::Dataset* ds, const QString& sql, const QVariantMap& params);
// Reopens a query on its statement as it is.
void reopenQuery(cs::db::Dataset* ds);
// Whether every named field of the current record holds a value (blank text is none).
bool hasValues(const cs::db::Dataset& ds, const QStringList& fields);

// Browsing (增加, 修改, 删除 on, 保存 off) and editing (after 增加 or 修改: 保存 on) a table through
// its grid. The window wires the table's BeforeInsert and BeforePost to insertAllowed.consume()
// and postAllowed.consume(), its AfterCancel to setBrowsing(true), and the grid's Enter on the
// last column to save().
class CostEntryForm : public cs::masterdata::MasterForm {
    Q_OBJECT
public:
    CostEntryForm(const QString& helpCaption, const QString& helpCode, QWidget* parent);

public slots:
    void ModifyClick();
    void SaveClick();
    void UndoClick();
    void DeleteClick();
    void ExitFormClick();
    void HelpClick();

protected:
    // The table rows are entered into, its grid, the fields a row needs before it is stored, and
    // every dataset of the window (closed with it).
    void setEntry(cs::db::Dataset* table, cs::ui::DbGrid* grid, const QStringList& required,
                  const QList<cs::db::Dataset*>& datasets);
    // Appends a row with one insert allowed; true when the table took it.
    bool appendEntry();
    // After 增加 or 修改: the focus on the grid (on field, when given) and the editing state.
    void startEditing(const QString& field = {});
    // 保存: "输入不完整，不能保存。" while a required field is empty, else the row is posted with
    // one post allowed, the table reread on its last row, and entryStored() called.
    bool save();
    void setBrowsing(bool on);
    // The lists and totals after a row was stored or deleted.
    virtual void entryStored() = 0;
    // 增加 修改 保存 取消 删除 退出 帮助, for the window's layout.
    QHBoxLayout* buttonRow();
    void closeEvent(QCloseEvent* e) override;

    QPushButton* Add = nullptr;
    QPushButton* Modify = nullptr;
    QPushButton* Save = nullptr;
    QPushButton* Undo = nullptr;
    QPushButton* Delete = nullptr;
    QPushButton* ExitForm = nullptr;
    QPushButton* Help = nullptr;
    OneShot insertAllowed, postAllowed;
    bool m_quiet = false;   // the lists are being reopened: selections do not follow

private:
    cs::db::Dataset* m_entry = nullptr;
    cs::ui::DbGrid* m_entryGrid = nullptr;
    QStringList m_required;
    QList<cs::db::Dataset*> m_datasets;
    QString m_helpCode;
};

} // namespace cs::sales
