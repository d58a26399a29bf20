#pragma once
#include "platform/ui/Form.h"

#include <QPointer>

class QLabel;

// The about box: product name, picture, version and company lines, a notice.
class TAbout : public cs::ui::Form {
    Q_OBJECT
public:
    explicit TAbout(QWidget* parent = nullptr);
    // Adds the company line to the box; the opener calls it before showing the box.
    void AddCompanyLabel();
    // Name of the first company record; empty when there is none. Throws cs::db::DbError.
    static QString CompanyText();
    void Button1Click();

protected:
    // Enter and Esc close the box, as its one button does.
    void keyPressEvent(QKeyEvent* e) override;
};

extern QPointer<TAbout> About;
