#pragma once
#include "common/MasterForm.h"
#include "platform/report/PrintForm.h"

#include <QPointer>

class QLineEdit;
class QPushButton;

namespace cs::db { class Dataset; }
namespace cs::ui { class DbGrid; }

namespace cs::sales {

// "年度月份数据结存": month-end snapshots of the receivables per salesman and customer; shows a
// stored month, takes one (replacing the month after a question), exports and prints it.
class TYearEnd : public cs::masterdata::MasterForm {
    Q_OBJECT
public:
    explicit TYearEnd(QWidget* parent = nullptr);
    // Presets this year and month and shows their snapshot. Throws cs::db::DbError.
    void PrepareForm();

public slots:
    void RefreshClick();
    void JiecunClick();
    void PrintClick();
    void BitBtn1Click();
    void ExitFormClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void openQuery();

    cs::db::Dataset* Query1 = nullptr;
    cs::ui::DbGrid* Dbgried = nullptr;
    QLineEdit* cy = nullptr;
    QLineEdit* cm = nullptr;
    QPushButton* Refresh = nullptr;
    QPushButton* Jiecun = nullptr;
    QPushButton* Print = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* ExitForm = nullptr;
};

inline QPointer<TYearEnd> YearEnd;

// "结存历史数据报表": one snapshot month, grouped by salesman with subtotals and a grand total.
class TNark_YearEnd : public cs::report::PrintForm {
    Q_OBJECT
public:
    explicit TNark_YearEnd(QWidget* opener = nullptr);
    void SetPeriod(const QString& year, const QString& month);
    // Throws cs::db::DbError.
    void BuildReport();

private:
    QString m_year, m_month;
};

inline QPointer<TNark_YearEnd> Nark_YearEnd;

} // namespace cs::sales
