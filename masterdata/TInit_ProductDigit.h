#pragma once
#include "common/MasterForm.h"

namespace cs::ui { class DbEdit; }

namespace cs::masterdata {

// "产品编码位数定义": the cumulative code lengths of the three product levels, one row.
class TInit_ProductDigit : public RecordForm {
    Q_OBJECT
public:
    explicit TInit_ProductDigit(QWidget* parent = nullptr);

protected:
    // All three lengths are required; nothing else is tested.
    bool canSave() override;

private:
    cs::ui::DbEdit* OneID = nullptr;
    cs::ui::DbEdit* TwoID = nullptr;
    cs::ui::DbEdit* ThreeID = nullptr;
};

inline QPointer<TInit_ProductDigit> Init_ProductDigit;

} // namespace cs::masterdata
