#pragma once
#include "masterdata/CodeList.h"

namespace cs::masterdata {

// The salesmen, each in a department.
class TInit_Sales : public TInitCodeList {
    Q_OBJECT
public:
    explicit TInit_Sales(QWidget* parent = nullptr);
    static CodeListSpec Spec();
};

// The window's single instance while it is open.
inline QPointer<TInit_Sales> Init_Sales;

} // namespace cs::masterdata
