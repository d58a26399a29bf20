#pragma once
#include "masterdata/CodeList.h"

namespace cs::masterdata {

// Customer groups.
class TInit_CustomerGroup : public TInitCodeList {
    Q_OBJECT
public:
    explicit TInit_CustomerGroup(QWidget* parent = nullptr);
    static CodeListSpec Spec();
};

// The window's single instance while it is open.
inline QPointer<TInit_CustomerGroup> Init_CustomerGroup;

} // namespace cs::masterdata
