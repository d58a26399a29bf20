#pragma once
#include "platform/ui/Form.h"

#include <QPointer>

class QLineEdit;
class QPushButton;

namespace cs::reports {

// "导出数据到电子表格进行分析": nine buttons, each writing one export view of the database for
// a period into a workbook the user keeps, to work the data over further in a spreadsheet.
class TfExcelMain : public cs::ui::Form {
    Q_OBJECT
public:
    explicit TfExcelMain(QWidget* parent = nullptr);

    // Bdate := 1 January of this year, Edate := today.
    void PrepareForm();
    // True when both edits hold dates; otherwise the message, focus to Bdate, false.
    bool ValidateDates();

    // One export: the view; for the views restricted to the period, the heading written over
    // their RecordDate column (null: all rows); the offered file name.
    struct Export {
        const char* button;
        const char* caption;
        const char* view;
        const char* dateHeading;
        const char* fileName;
        const char* quantities;   // its quantity columns, separated by commas (UTF-8)
    };
    static const Export kExports[9];

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void BitBtn1Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void exportView(const char* button);

    QLineEdit* Bdate = nullptr;
    QLineEdit* Edate = nullptr;
};

// The window's single instance while it is open.
inline QPointer<TfExcelMain> fExcelMain;

} // namespace cs::reports
