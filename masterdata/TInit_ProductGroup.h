#pragma once
#include "masterdata/CodeList.h"

namespace cs::masterdata {

// Product categories, named on level-1 products.
class TInit_ProductGroup : public TInitCodeList {
    Q_OBJECT
public:
    explicit TInit_ProductGroup(QWidget* parent = nullptr);
    static CodeListSpec Spec();
};

// The window's single instance while it is open.
inline QPointer<TInit_ProductGroup> Init_ProductGroup;

} // namespace cs::masterdata
