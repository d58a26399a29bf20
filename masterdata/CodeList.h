#pragma once
// The shared design of the eight code-list windows: a grid bound to one table, a row of buttons,
// and dataset events that check a row before it is written and keep codes that other tables
// refer to from being deleted or changed. Each member (TInit_Fee, TInit_Area, ...) fills in a
// CodeListSpec with its own captions and messages.
#include "common/MasterForm.h"

#include <QStringList>
#include <functional>
#include <vector>

class QAbstractButton;

namespace cs::db { class Dataset; }
namespace cs::ui { class DbGrid; }

namespace cs::masterdata {

struct CodeListSpec {
    enum class Buttons { Plain, Sales, PayDefault };
    // How DeleteClick treats the current row.
    enum class DeleteRule {
        Referenced,     // refused while refTable has the code; a pending new row is discarded
        Area,           // as Referenced, but a row being edited only has its edit cancelled
        Sales,          // a row without a code is discarded; refused while refTable has the code
        CancelOrDelete, // a browsed row is deleted, a row being edited or added is cancelled
        Free            // deleted without a test
    };
    struct Column {
        QString field;
        QString title;   // empty: the field is not shown
        int size = 0;    // text width
    };

    QString className, caption, tableComponent, table, orderBy, gridName;
    std::vector<Column> fields;   // field order; shown ones in grid order via gridColumns
    QStringList gridColumns;
    bool titlesRight = false;
    QString code;                 // the first key column
    QStringList required;
    // A further test of a complete row, refused with the incomplete-row message as well.
    std::function<bool(const cs::db::Dataset&)> valid;
    QString incompleteMessage;
    QString duplicateMessage;     // empty: no duplicate test
    QString refTable, refColumn, refusalMessage;  // empty refTable: never refused, never locked
    bool codeLock = false;
    DeleteRule deleteRule = DeleteRule::Free;
    Buttons buttons = Buttons::Plain;
    std::function<void(cs::db::Dataset&)> presetNew;  // AfterInsert
};

// A payment term as new contracts copy it and contracts keep it: days after shipment a whole
// number from 0, the share of the contract a whole percentage from 0 to 100. A Null value (not
// entered) is no term either.
bool validPaymentTerm(const QVariant& days, const QVariant& percent);

class TInitCodeList : public MasterForm {
    Q_OBJECT
public:
    TInitCodeList(CodeListSpec spec, QWidget* parent);
    ~TInitCodeList() override;

    void PrepareForm();
    const CodeListSpec& spec() const { return m_spec; }
    cs::db::Dataset* table() const { return m_table; }
    cs::ui::DbGrid* grid() const { return m_grid; }

public slots:
    void AddClick();
    void DeleteClick();
    void Button1Click();   // the plain windows' save button
    void SaveClick();      // the tool-bar windows' save button
    void ModifyClick();
    void CancelClick();
    void Exit_FormClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void TableAfterInsert();
    void TableBeforeEdit();
    void TableBeforePost();
    void TableAfterPost();
    void TableBeforeCancel();
    void TableAfterCancel();
    bool referenced(const QVariant& code) const;
    void setCodeWritable(bool on);
    void enableAdd(bool on);

    CodeListSpec m_spec;
    cs::db::Dataset* m_table = nullptr;
    cs::db::Dataset* m_queryDepart = nullptr;
    cs::ui::DbGrid* m_grid = nullptr;
    QAbstractButton* m_add = nullptr;
};

} // namespace cs::masterdata
