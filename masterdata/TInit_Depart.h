#pragma once
#include "masterdata/CodeList.h"

namespace cs::masterdata {

// Sales departments that salesmen belong to.
class TInit_Depart : public TInitCodeList {
    Q_OBJECT
public:
    explicit TInit_Depart(QWidget* parent = nullptr);
    static CodeListSpec Spec();
};

// The window's single instance while it is open.
inline QPointer<TInit_Depart> Init_Depart;

} // namespace cs::masterdata
