#pragma once
#include "masterdata/MasterForm.h"

class QAbstractButton;

namespace cs::db { class Dataset; }
namespace cs::ui { class DbEdit; }

namespace cs::masterdata {

// "用户单位信息": the one row of sale_Company (the company block of the printed documents) with
// the shipping note's paper size and the decimals shown for quantities.
class TInit_Company : public MasterForm {
    Q_OBJECT
public:
    explicit TInit_Company(QWidget* parent = nullptr);
    void PrepareForm();
    cs::db::Dataset* table() const { return Table_Company; }

public slots:
    void ModifyClick();
    void SaveClick();
    void CancelClick();
    void Form_ExitClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    enum class Mode { Browsing, Editing, Creating };
    void setMode(Mode m);
    // The paper size and the decimals must be numbers a print form can use; false after the
    // message.
    bool checkNumbers();

    cs::db::Dataset* Table_Company = nullptr;
    QList<cs::ui::DbEdit*> m_edits;
    cs::ui::DbEdit* name = nullptr;
    cs::ui::DbEdit* DBEdit1 = nullptr;
    cs::ui::DbEdit* DBEdit2 = nullptr;
    cs::ui::DbEdit* DBEdit3 = nullptr;
    QAbstractButton* Modify = nullptr;
    QAbstractButton* Save = nullptr;
    QAbstractButton* Cancel = nullptr;
};

inline QPointer<TInit_Company> Init_Company;

} // namespace cs::masterdata
