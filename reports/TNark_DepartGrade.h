#pragma once
#include "platform/report/PrintForm.h"

namespace cs::reports {

// "部门销售业绩汇总表": the salesmen of each department as Temp_Grade holds them, with department
// subtotals and a grand total.
class TNark_DepartGrade : public cs::report::PrintForm {
    Q_OBJECT
public:
    explicit TNark_DepartGrade(QWidget* opener = nullptr);
    void SetParams(const QString& from, const QString& to);
    // Reads the rows, lays the report out and puts the page count into TotalPage. Throws
    // cs::db::DbError.
    void BuildReport();

private:
    QString m_from, m_to;
};

inline QPointer<TNark_DepartGrade> Nark_DepartGrade;

} // namespace cs::reports
