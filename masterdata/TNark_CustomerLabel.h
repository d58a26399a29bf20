#pragma once
#include "platform/report/PrintForm.h"

namespace cs::masterdata {

// Mailing labels, one per customer: the postcode in six boxes, address, name, the chosen
// recipient with "（收）", the sender block and the envelope note.
class TNark_CustomerLabel : public cs::report::PrintForm {
    Q_OBJECT
public:
    enum Recipient { LegalPerson = 0, Contact = 1, TypedName = 2 };
    enum Range { SelectedCustomer = 0, CustomersOfKey = 1, AllCustomers = 2 };

    explicit TNark_CustomerLabel(QWidget* opener = nullptr);
    // kind "Sales", "Group" or "Area" names the column the key selects by.
    void SetParams(const QString& key, const QString& kind, const QString& customerId, int recipient, int range,
                   const QString& recipientName, const QString& note);
    // Opens the label statement, fills the sender block and shows the chosen recipient.
    // Throws cs::db::DbError.
    void BuildReport();
    void ShowCompanyHeader();

private:
    void define();
    QString m_key, m_kind, m_customerId, m_name, m_note;
    int m_recipient = Contact;
    int m_range = SelectedCustomer;
};

inline QPointer<TNark_CustomerLabel> Nark_CustomerLabel;

} // namespace cs::masterdata
