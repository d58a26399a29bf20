#pragma once
#include "masterdata/CodeList.h"

namespace cs::masterdata {

// The payment terms every new contract starts with.
class TInit_PayDefault : public TInitCodeList {
    Q_OBJECT
public:
    explicit TInit_PayDefault(QWidget* parent = nullptr);
    static CodeListSpec Spec();
};

// The window's single instance while it is open.
inline QPointer<TInit_PayDefault> Init_PayDefault;

} // namespace cs::masterdata
