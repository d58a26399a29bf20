#pragma once
// "产品销售对比表分析表": per salesman, two chosen products this year against last year, and the
// sales against the collections of the year; each printed, or copied into a workbook.
#include "platform/ui/Form.h"
#include "reports/Comparison.h"

#include <QPointer>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace cs::reports {

class TRep_CompartFace : public cs::ui::Form {
    Q_OBJECT
public:
    explicit TRep_CompartFace(QWidget* parent = nullptr);

    // cy and cm := this year and month; the product lists from the level-1 product names.
    void PrepareForm();
    // Report_MonthCol and Report_MonthColTot from the window's year, month and products.
    void FillMonthComparison();

public slots:
    void ViewItClick();
    void BitBtn1Click();
    void ExitFormClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The year, month and products; a warning and nullopt when the year and month form no date
    // (for this year and the year before).
    std::optional<ComparisonChoice> choice();
    // Report or workbook, as Excel says.
    void printOrExport(TRepComparison& form, const QString& exportSql, const QString& fileName);

    QLineEdit* cy = nullptr;
    QLineEdit* cm = nullptr;
    QComboBox* ProductOne = nullptr;
    QComboBox* ProductTwo = nullptr;
    QPushButton* ViewIt = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QCheckBox* IncludeCustomer = nullptr;
    QCheckBox* Excel = nullptr;
    QPushButton* ExitForm = nullptr;
};

inline QPointer<TRep_CompartFace> Rep_CompartFace;

} // namespace cs::reports
