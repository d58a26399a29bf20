#pragma once
// The report board "销售报表": a date range, a year and month, and one button per report.
#include "platform/ui/Form.h"

#include <QPointer>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace cs::report { class PreviewDialog; class Report; }

namespace cs::reports {

class TRepSimple;

class TReport_Main : public cs::ui::Form {
    Q_OBJECT
public:
    explicit TReport_Main(QWidget* parent = nullptr);
    ~TReport_Main() override;

    // Bdate := 1 January of this year, Edate := today, Edit_Cy/Edit_CM := this year and month.
    void PrepareForm();
    // Both dates present and valid; otherwise a warning, focus to Bdate, false.
    bool CheckDates();

    // Waits of this board's clicks still on the stack: its previews (each click waits for its
    // own) and the windows it shows modally.
    int openPreviews() const;

public slots:
    void OrderListClick();
    void OrderTotalClick();
    void ContractTotalClick();
    void ContractUnlessClick();
    void SendListClick();
    void SendTotalClick();
    void SendCustomerTotalClick();
    void SendSaleTotalClick();
    void ReceivableListClick();
    void ReceivableTotalClick();
    void InvoiceUnClick();
    void InvoiceListClick();
    void PaymentListClick();
    void PaymentTotalClick();
    void TrafficListClick();
    void FeeListClick();
    void AreaListClick();
    void ProductYearClick();
    void ProductMonthClick();
    void GradeTotalClick();
    void Button2Click();
    void Button1Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void Exit_FormClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    template <class Form> void runDated();
    template <class Form> void runUndated();
    void previewAndWait(const cs::report::Report& report);
    // The board's year (and month) as numbers for the year and month reports.
    bool boardYear(bool withMonth, int* y, int* m);
    template <class Form, typename... Args> void runYearReport(Args... args);

    QLineEdit* Bdate = nullptr;
    QLineEdit* Edate = nullptr;
    QLineEdit* Edit_Cy = nullptr;
    QLineEdit* Edit_CM = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QCheckBox* MonthView = nullptr;
    QPushButton* Exit_Form = nullptr;

    bool m_placed = false;
};

// The board's single instance while it is open.
inline QPointer<TReport_Main> Report_Main;

} // namespace cs::reports
