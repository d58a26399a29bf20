#pragma once
// The sales performance windows: per salesman for a year, per department for a date range. Both
// fill Temp_Grade and read it back summed.
#include "common/MasterForm.h"
#include "reports/GradeTable.h"

#include <QHash>
#include <QPointer>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace cs::db { class Dataset; }
namespace cs::ui { class DbGrid; }

namespace cs::reports {

// What the two windows share: the query over Temp_Grade, its grid and the eight total boxes.
class GradeForm : public cs::masterdata::MasterForm {
    Q_OBJECT
public:
    // Fills the eight total boxes from the open Query_Grade: one aggregate over its rows.
    void ShowTotals();

protected:
    // sql: the window's Query_Grade; firstField/firstTitle: its leading grid column.
    GradeForm(QWidget* parent, const char* sql, const char* firstField, const char* firstTitle);
    // Fills Temp_Grade for the period, reopens Query_Grade and shows the totals.
    void reload(const GradePeriod& period);
    // The total boxes, two rows of four with their labels.
    QGroupBox* totalsPanel();

    cs::db::Dataset* Query_Grade = nullptr;
    cs::ui::DbGrid* grid = nullptr;
    QHash<QString, QLineEdit*> m_totals;
};

// "销售业绩": performance per salesman for one calendar year.
class TQGrade : public GradeForm {
    Q_OBJECT
public:
    explicit TQGrade(QWidget* parent = nullptr);
    void PrepareForm();

public slots:
    void RefreshClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void Exit_FormClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QLineEdit* Edit_Year = nullptr;
};

// "片区销售业绩": performance per department for a date range.
class TQDepartGrade : public GradeForm {
    Q_OBJECT
public:
    explicit TQDepartGrade(QWidget* parent = nullptr);
    void PrepareForm();

public slots:
    void RefreshClick();
    void PrintItClick();
    void ExitFormClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QLineEdit* Bdate = nullptr;
    QLineEdit* Edate = nullptr;
    QCheckBox* IncludeSale = nullptr;
    // The period Temp_Grade holds since the last refresh that succeeded, so the print never puts
    // one period's figures under the dates typed for another; empty before the first one.
    QString m_shownFrom, m_shownTo;
};

inline QPointer<TQGrade> QGrade;
inline QPointer<TQDepartGrade> QDepartGrade;

} // namespace cs::reports
