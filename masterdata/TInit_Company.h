#pragma once
#include "common/MasterForm.h"

namespace cs::ui { class DbEdit; }

namespace cs::masterdata {

// "用户单位信息": the one row of sale_Company (the company block of the printed documents) with
// the shipping note's paper size and the decimals shown for quantities.
class TInit_Company : public RecordForm {
    Q_OBJECT
public:
    explicit TInit_Company(QWidget* parent = nullptr);

protected:
    // The company name is required; the paper size and the decimals must be numbers a print
    // form can use.
    bool canSave() override;
    // Stores the numbers as numbers, whatever separators were typed.
    void beforeSave() override;

private:
    cs::ui::DbEdit* name = nullptr;
    cs::ui::DbEdit* DBEdit1 = nullptr;
    cs::ui::DbEdit* DBEdit2 = nullptr;
    cs::ui::DbEdit* DBEdit3 = nullptr;
};

inline QPointer<TInit_Company> Init_Company;

} // namespace cs::masterdata
