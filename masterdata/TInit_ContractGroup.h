#pragma once
#include "masterdata/CodeList.h"

namespace cs::masterdata {

// Contract groups.
class TInit_ContractGroup : public TInitCodeList {
    Q_OBJECT
public:
    explicit TInit_ContractGroup(QWidget* parent = nullptr);
    static CodeListSpec Spec();
};

// The window's single instance while it is open.
inline QPointer<TInit_ContractGroup> Init_ContractGroup;

} // namespace cs::masterdata
