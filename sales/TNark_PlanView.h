#pragma once
#include "platform/report/PrintForm.h"

namespace cs::sales {

// The two working papers of a contract: the delivery plan and the production notice. One layout:
// the contract's head with a rich-text remark, then the rows of the plan or of the production
// list in table order, with the sum of their quantities. No page count.
class TNark_ContractSheet : public cs::report::PrintForm {
    Q_OBJECT
public:
    struct Definition {
        const char* title;          // "合同发货计划单"
        const char* lineTable;      // sale_PlanList
        const char* dateHeading;    // "发货时间"
        const char* dateField;      // PlanSendDate
        const char* numField;       // PlanSendNum
        const char* remarkLabel;    // "本次发货计划说明备注："
        const char* remarkColumn;   // Consignment
        bool showSendDate;          // "发货时间：" ManuSendDate in the head
    };
    TNark_ContractSheet(const Definition& def, QWidget* opener);
    void SetParams(const QString& contractId) { m_contractId = contractId; }
    // Opens the contract's head and rows and lays the report out. Throws cs::db::DbError.
    void BuildReport();

private:
    const Definition& m_def;
    QString m_contractId;
};

class TNark_PlanView : public TNark_ContractSheet {
    Q_OBJECT
public:
    explicit TNark_PlanView(QWidget* opener = nullptr);
};

class TNark_Manufacture : public TNark_ContractSheet {
    Q_OBJECT
public:
    explicit TNark_Manufacture(QWidget* opener = nullptr);
};

inline QPointer<TNark_PlanView> Nark_PlanView;
inline QPointer<TNark_Manufacture> Nark_Manufacture;

} // namespace cs::sales
