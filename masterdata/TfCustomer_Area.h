#pragma once
#include "masterdata/CustomerCentre.h"

namespace cs::masterdata {

// "地区客户管理": the customers by sales area, with each area's sales.
class TfCustomer_Area : public TCustomerCentre {
    Q_OBJECT
public:
    explicit TfCustomer_Area(QWidget* parent = nullptr);
    static CustomerCentreSpec Spec();
};

inline QPointer<TfCustomer_Area> fCustomer_Area;

} // namespace cs::masterdata
