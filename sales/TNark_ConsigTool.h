#pragma once
#include "platform/report/PrintForm.h"

namespace cs::sales {

// "发货通知单 附件": the tools lent with one shipment, on A4.
class TNark_ConsigTool : public cs::report::PrintForm {
    Q_OBJECT
public:
    explicit TNark_ConsigTool(QWidget* opener = nullptr);
    void SetConsigID(const QString& consigId) { m_consigId = consigId; }
    // Opens the shipment's tools, fills the company block and counts the pages. Throws
    // cs::db::DbError.
    void BuildReport();
    void SetHeader(const QString& customerTitle, const QString& consigId, const QString& addr, const QString& tel,
                   const QString& rel, const QString& dateText);

private:
    void layOut();
    QString m_consigId;
};

inline QPointer<TNark_ConsigTool> Nark_ConsigTool;

} // namespace cs::sales
