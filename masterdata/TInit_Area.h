#pragma once
#include "masterdata/CodeList.h"

namespace cs::masterdata {

// Sales areas that customers belong to.
class TInit_Area : public TInitCodeList {
    Q_OBJECT
public:
    explicit TInit_Area(QWidget* parent = nullptr);
    static CodeListSpec Spec();
};

// The window's single instance while it is open.
inline QPointer<TInit_Area> Init_Area;

} // namespace cs::masterdata
