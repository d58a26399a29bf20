#pragma once
#include "masterdata/CodeList.h"

namespace cs::masterdata {

// Fee items that sales expenses are booked under.
class TInit_Fee : public TInitCodeList {
    Q_OBJECT
public:
    explicit TInit_Fee(QWidget* parent = nullptr);
    static CodeListSpec Spec();
};

// The window's single instance while it is open.
inline QPointer<TInit_Fee> Init_Fee;

} // namespace cs::masterdata
