#pragma once
#include "platform/ui/Form.h"

#include <QPointer>

class QLineEdit;
class QPushButton;

// The start-up password prompt.
class TfPassCheck : public cs::ui::Form {
    Q_OBJECT
public:
    explicit TfPassCheck(QWidget* parent = nullptr);
    void Button2Click();  // OK
    void Button1Click();  // Cancel

private:
    QLineEdit* Pwd;
    QPushButton* Button2;
    QPushButton* Button1;
};

extern QPointer<TfPassCheck> fPassCheck;

// Decides whether the prompt is needed and shows it. False when start-up must end: the prompt
// was left without the matching password.
bool CheckStartupPassword();
