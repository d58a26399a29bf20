#pragma once
#include "masterdata/CustomerCentre.h"

namespace cs::masterdata {

// "客户分类管理": the customers by customer group, with each group's sales.
class TfCustomer_Group : public TCustomerCentre {
    Q_OBJECT
public:
    explicit TfCustomer_Group(QWidget* parent = nullptr);
    static CustomerCentreSpec Spec();
};

inline QPointer<TfCustomer_Group> fCustomer_Group;

} // namespace cs::masterdata
