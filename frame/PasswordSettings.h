#pragma once
#include "platform/ui/Form.h"

#include <QPointer>

class QCheckBox;
class QLineEdit;
class QPushButton;

// Switches the start-up password on or off and sets it. The stored password is never shown.
class TfPassword : public cs::ui::Form {
    Q_OBJECT
public:
    explicit TfPassword(QWidget* parent = nullptr);
    // Presets the check box from SystemInfo; both edits stay empty. Throws cs::db::DbError.
    void PrepareForm();
    void Button1Click();  // OK
    void Button2Click();  // Cancel

private:
    void save();

    QCheckBox* InputPwd;
    QLineEdit* Pwd;
    QLineEdit* RePwd;
    QPushButton* Button1;
    QPushButton* Button2;
};

extern QPointer<TfPassword> fPassword;
