#pragma once
#include <QWidget>
#include <functional>

class QAbstractButton;
class QHBoxLayout;
class QTextEdit;
class QToolButton;

namespace cs::ui {

// The formatting bar of a rich-text memo: bold, italic, underline and strike-out toggles, one of
// left, centre and right alignment, a colour and a font dialog, all acting on the memo's
// selection. The toggles add their style when pressed down and remove it when released; they do
// not follow the text under the cursor.
class RichTextBar : public QWidget {
    Q_OBJECT
public:
    explicit RichTextBar(QTextEdit* target, QWidget* parent = nullptr);
    // Asked before each formatting tool acts; false stops the tool (the guard has told the user
    // why) and a toggle goes back to where it was.
    void setGuard(std::function<bool()> mayFormat) { m_mayFormat = std::move(mayFormat); }
    // A window's own tools (new, save, print), placed before the formatting tools.
    void addLeadingButton(QAbstractButton* button);

public slots:
    void ToolButtonBoldClick();
    void ToolButtonItalicsClick();
    void ToolButtonUnderlineClick();
    void ToolButtonStrikeoutClick();
    void ToolButtonLeftJustifyClick();
    void ToolButtonCenterJustifyClick();
    void ToolButtonRightJustifyClick();
    void ToolButton11Click();
    void ToolButton12Click();

private:
    bool mayFormat(QToolButton* toggle = nullptr);

    QTextEdit* m_target;
    std::function<bool()> m_mayFormat;
    QHBoxLayout* m_layout = nullptr;
    int m_leading = 0;
    QToolButton* ToolButtonBold = nullptr;
    QToolButton* ToolButtonItalics = nullptr;
    QToolButton* ToolButtonUnderline = nullptr;
    QToolButton* ToolButtonStrikeout = nullptr;
};

} // namespace cs::ui
