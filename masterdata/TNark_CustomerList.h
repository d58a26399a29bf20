#pragma once
#include "platform/report/PrintForm.h"

namespace cs::masterdata {

// "客户清单": every customer with its salesman and contact data, numbered in print order.
class TNark_CustomerList : public cs::report::PrintForm {
    Q_OBJECT
public:
    explicit TNark_CustomerList(QWidget* opener = nullptr);
    // Opens the list, numbers its rows and counts the pages. Throws cs::db::DbError.
    void BuildReport();
};

inline QPointer<TNark_CustomerList> Nark_CustomerList;

} // namespace cs::masterdata
