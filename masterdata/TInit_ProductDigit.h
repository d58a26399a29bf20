#pragma once
#include "masterdata/MasterForm.h"

class QAbstractButton;

namespace cs::db { class Dataset; }
namespace cs::ui { class DbEdit; }

namespace cs::masterdata {

// "产品编码位数定义": the cumulative code lengths of the three product levels, one row.
class TInit_ProductDigit : public MasterForm {
    Q_OBJECT
public:
    explicit TInit_ProductDigit(QWidget* parent = nullptr);
    void PrepareForm();
    cs::db::Dataset* table() const { return Table_Digit; }

public slots:
    void ModifyClick();
    void SaveClick();
    void CancelClick();
    void Form_ExitClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // Browsing: read-only edits, Modify on; editing and creating: writable edits, Save on.
    void setEditing(bool editing, bool creating = false);

    cs::db::Dataset* Table_Digit = nullptr;
    cs::ui::DbEdit* OneID = nullptr;
    cs::ui::DbEdit* TwoID = nullptr;
    cs::ui::DbEdit* ThreeID = nullptr;
    QAbstractButton* Modify = nullptr;
    QAbstractButton* Save = nullptr;
    QAbstractButton* Cancel = nullptr;
};

inline QPointer<TInit_ProductDigit> Init_ProductDigit;

} // namespace cs::masterdata
