#pragma once
#include "masterdata/CustomerCentre.h"

namespace cs::masterdata {

// "客户信息管理": the customer centre by salesman. Opened as the direct-shipping window's customer
// picker (mode 1), it hands the selected customer over when it is left through 退出 or Esc.
class TfCustomer_Manager : public TCustomerCentre {
    Q_OBJECT
public:
    enum Mode { Picker = 1, Normal = 2 };
    using Handover = std::function<void(const QString& salesId, const QString& customerId, const QString& title)>;

    explicit TfCustomer_Manager(QWidget* parent = nullptr);
    static CustomerCentreSpec Spec();

    void SetMode(int mode) { m_mode = mode; }
    int mode() const { return m_mode; }
    // The picker's receiver (the direct-shipping window's LoadCustomer), called only while
    // receiver is still open.
    void SetHandover(QWidget* receiver, Handover load);

public slots:
    void Exit_FormClick() override;

private:
    int m_mode = Normal;
    QPointer<QWidget> m_receiver;
    bool m_hasReceiver = false;
    Handover m_load;
};

inline QPointer<TfCustomer_Manager> fCustomer_Manager;

} // namespace cs::masterdata
