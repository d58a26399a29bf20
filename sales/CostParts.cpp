/*
 * Implements the shared entry window for the cost tables, plus small query helpers. The
 * constructor creates seven buttons and wires six of them; 增加 is left to the subclass. setEntry
 * must be called before any of the click handlers run, because they dereference m_entry without
 * checking; only closeEvent tests it for null. appendEntry and save run the table's append and
 * post under the one-shot permissions insertAllowed and postAllowed, which the table's insert and
 * post hooks consume. setBrowsing moves the buttons between the browsing and editing states.
 */
#include "sales/CostParts.h"
#include "common/HelpList.h"
#include "platform/db/Dataset.h"
#include "platform/db/FieldRules.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopedValueRollback>

namespace cs::sales {
using cs::db::Dataset;

void reopenQuery(Dataset* ds, const QString& sql, const QVariantMap& params)
{
    // The dataset is closed before the new statement is set, and parameters are bound after it, so
    // they apply to the new text.
    ds->close();
    ds->setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        ds->setParam(it.key(), it.value());
    ds->open();
}

void reopenQuery(Dataset* ds)
{
    ds->close();
    ds->open();
}

bool hasValues(const Dataset& ds, const QStringList& fields)
{
    // Returns false at the first missing field; an empty field list gives true.
    for (const QString& f : fields)
        if (cs::db::isMissing(ds.value(f)))
            return false;
    return true;
}

CostEntryForm::CostEntryForm(const QString& helpCaption, const QString& helpCode, QWidget* parent)
    : cs::masterdata::MasterForm(parent), m_helpCode(helpCode)
{
    using cs::masterdata::pushButton;
    Add = pushButton(QStringLiteral("Add"), QStringLiteral("增加"));
    Modify = pushButton(QStringLiteral("Modify"), QStringLiteral("修改"));
    Save = pushButton(QStringLiteral("Save"), QStringLiteral("保存"));
    Undo = pushButton(QStringLiteral("Undo"), QStringLiteral("取消"));
    Delete = pushButton(QStringLiteral("Delete"), QStringLiteral("删除"));
    ExitForm = pushButton(QStringLiteral("ExitForm"), QStringLiteral("退出"));
    Help = pushButton(QStringLiteral("Help"), helpCaption);
    setCancelButton(ExitForm);
    // Add is not connected here; the subclass wires it, usually around appendEntry and
    // startEditing.
    connect(Modify, &QPushButton::clicked, this, &CostEntryForm::ModifyClick);
    connect(Save, &QPushButton::clicked, this, &CostEntryForm::SaveClick);
    connect(Undo, &QPushButton::clicked, this, &CostEntryForm::UndoClick);
    connect(Delete, &QPushButton::clicked, this, &CostEntryForm::DeleteClick);
    connect(ExitForm, &QPushButton::clicked, this, &CostEntryForm::ExitFormClick);
    connect(Help, &QPushButton::clicked, this, &CostEntryForm::HelpClick);
}

void CostEntryForm::setEntry(Dataset* table, cs::ui::DbGrid* grid, const QStringList& required,
                             const QList<Dataset*>& datasets)
{
    m_entry = table;
    m_entryGrid = grid;
    m_required = required;
    m_datasets = datasets;
}

QHBoxLayout* CostEntryForm::buttonRow()
{
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {Add, Modify, Save, Undo, Delete, ExitForm, Help})
        row->addWidget(b);
    row->addStretch();
    return row;
}

void CostEntryForm::setBrowsing(bool on)
{
    Add->setEnabled(on);
    Modify->setEnabled(on);
    Delete->setEnabled(on);
    Save->setEnabled(!on);
}

bool CostEntryForm::appendEntry()
{
    // The append runs while insertAllowed is granted, which lets the table's insert hook pass for
    // this one call.
    return insertAllowed.grantFor([&] { return m_entry->append(); });
}

void CostEntryForm::startEditing(const QString& field)
{
    m_entryGrid->setFocus();
    if (!field.isEmpty())
        m_entryGrid->setCurrentField(field);
    setBrowsing(false);
}

void CostEntryForm::ModifyClick()
{
    Dataset& t = *m_entry;
    // Does nothing while the table is closed, empty or already being edited. The editing state is
    // entered only if edit() succeeds.
    if (!t.isActive() || t.isEmpty() || t.isEditing())
        return;
    cs::ui::runAction([&] {
        if (t.edit())
            startEditing();
    });
}

void CostEntryForm::SaveClick() { save(); }

bool CostEntryForm::save()
{
    bool saved = false;
    cs::ui::runAction([&] {
        Dataset& t = *m_entry;
        // updateRecord takes the grid's pending input into the record before the required fields
        // are checked. Without an edit in progress, nothing happens and the result is false.
        if (!t.isEditing() || !t.updateRecord())
            return;
        if (!hasValues(t, m_required)) {
            cs::ui::Messages::warning(QStringLiteral("输入不完整，不能保存。"));
            return;
        }
        // The post runs while postAllowed is granted. If the post is refused, the row stays in
        // editing and the result is false.
        if (!postAllowed.grantFor([&] { return t.post(); }))
            return;
        saved = true;
        // After the table is reread, it is placed on its last row, and entryStored lets the window
        // refresh its lists and totals.
        t.refresh();
        t.last();
        setBrowsing(true);
        entryStored();
    });
    return saved;
}

void CostEntryForm::UndoClick()
{
    cs::ui::runAction([&] { m_entry->cancel(); });
    // The browsing buttons are restored after the cancel call, not inside the action.
    setBrowsing(true);
}

void CostEntryForm::DeleteClick()
{
    Dataset& t = *m_entry;
    if (!t.isActive() || t.isEmpty())
        return;
    cs::ui::runAction([&] {
        if (!t.deleteRecord())
            return;
        // Only 保存 is switched off here; 增加, 修改 and 删除 keep their state.
        Save->setEnabled(false);
        entryStored();
    });
}

void CostEntryForm::ExitFormClick() { close(); }

void CostEntryForm::HelpClick() { ShowHelp(m_helpCode); }

void CostEntryForm::closeEvent(QCloseEvent* e)
{
    // A pending row is discarded.
    {
        // m_quiet stays true while the row is cancelled and the datasets are closed, so selection
        // handlers do not follow. It goes back to its earlier value at the end of the block,
        // before the base class closes the window.
        QScopedValueRollback<bool> quiet(m_quiet, true);
        if (m_entry)
            cs::ui::runAction([&] { m_entry->cancel(); });
        for (Dataset* ds : m_datasets)
            ds->close();
    }
    cs::masterdata::MasterForm::closeEvent(e);
}

} // namespace cs::sales
