#pragma once
#include "platform/report/PrintForm.h"

namespace cs::masterdata {

// "工程信息表": a project on a page, its description as rich text, then its contacts in boxes.
// Every project stored under the code prints, each with the contacts filed under that code.
class TNark_ProjectList : public cs::report::PrintForm {
    Q_OBJECT
public:
    explicit TNark_ProjectList(QWidget* opener = nullptr);
    void SetProjectID(const QString& projectId) { m_projectId = projectId; }
    // Throws cs::db::DbError when the database cannot be read.
    void BuildReport();

private:
    QString m_projectId;
};

inline QPointer<TNark_ProjectList> Nark_ProjectList;

} // namespace cs::masterdata
