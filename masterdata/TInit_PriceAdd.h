#pragma once
#include "common/MasterForm.h"

class QLineEdit;
class QRadioButton;

namespace cs::masterdata {

// "增加价格表": makes a new price list from the product tree, all prices 0 or taken from an
// older list.
class TInit_PriceAdd : public MasterForm {
    Q_OBJECT
public:
    explicit TInit_PriceAdd(QWidget* parent = nullptr);
    void PrepareForm();

public slots:
    void ConfigClick();
    void CancelClick();

private:
    // The checks of the dialog, in order; false after the message.
    bool checkInput();

    QLineEdit* PriceID = nullptr;
    QLineEdit* Title = nullptr;
    QLineEdit* RecordDate = nullptr;
    QLineEdit* OldPriceID = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
};

inline QPointer<TInit_PriceAdd> Init_PriceAdd;

} // namespace cs::masterdata
