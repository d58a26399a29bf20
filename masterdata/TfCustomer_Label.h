#pragma once
#include "common/MasterForm.h"

class QButtonGroup;
class QLineEdit;

namespace cs::masterdata {

// "设置选项": the mailing-label options. Each 确定 prints the labels and leaves the dialog open
// for the next print; 取消 closes it.
class TfCustomer_Label : public MasterForm {
    Q_OBJECT
public:
    explicit TfCustomer_Label(QWidget* parent = nullptr);
    // The key of the centre's left list, the centre's kind ("Sales", "Group" or "Area") and the
    // selected customer.
    void SetParams(const QString& key, const QString& kind, const QString& customerId);
    void PrepareForm() {}

public slots:
    void BeginViewClick();
    void Exit_FormClick();

private:
    QString m_key, m_kind, m_customerId;
    QButtonGroup* m_recipient = nullptr;
    QButtonGroup* m_range = nullptr;
    QLineEdit* Edit_Recv = nullptr;
    QLineEdit* Edit_Attach = nullptr;
};

inline QPointer<TfCustomer_Label> fCustomer_Label;

} // namespace cs::masterdata
