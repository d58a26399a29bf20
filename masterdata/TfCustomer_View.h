#pragma once
#include "common/MasterForm.h"

#include <QHash>

class QLineEdit;
class QRadioButton;
class QTabWidget;
QT_BEGIN_NAMESPACE
class QChartView;
class QPieSeries;
QT_END_NAMESPACE

namespace cs::common { class PieLegend; }
namespace cs::db { class Dataset; }
namespace cs::ui { class DbGrid; }

namespace cs::masterdata {

// "客户综合信息": everything known about one customer on one screen, read-only: its header and
// credit limits with whether its arrears exceed the limit, the totals of contracts, invoices,
// shipments, receipts, arrears and fees, and pages with its contracts, receivable rows, unshipped
// lines, open instalments, invoices and receipts, and sales expenses with their pie.
class TfCustomer_View : public MasterForm {
    Q_OBJECT
public:
    explicit TfCustomer_View(QWidget* parent = nullptr);
    ~TfCustomer_View() override;

    void SetCustomerID(const QString& customerId) { m_customerId = customerId; }
    // Opens the nine queries on the customer, then ShowTotals. Throws cs::db::DbError.
    void PrepareForm();
    // The totals, the credit indicator and the fee pie.
    void ShowTotals();

    cs::db::Dataset* query(const QString& name) const { return m_queries.value(name); }
    QPieSeries* feePie() const { return m_pie; }

public slots:
    void DBGrid1DblClick();
    void DBGrid3DblClick();
    void Button1Click();
    void ExitFormClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void openContractOf(const QString& queryName);
    void showFeePie();

    QString m_customerId;
    QHash<QString, cs::db::Dataset*> m_queries;
    QStringList m_order;   // the queries in the order PrepareForm opens them
    QHash<QString, QLineEdit*> m_totals;
    QRadioButton* m_over = nullptr;
    QRadioButton* m_notOver = nullptr;
    QChartView* DBChart1 = nullptr;
    QPieSeries* m_pie = nullptr;
    cs::common::PieLegend* m_feeLegend = nullptr;
};

inline QPointer<TfCustomer_View> fCustomer_View;

} // namespace cs::masterdata
