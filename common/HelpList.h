#pragma once
#include <QDialog>
#include <QPointer>

class QTextEdit;

// The help window: created after the start-up check and kept until the program ends; closing it
// only hides it. It stays on top of the other windows.
class THelpList : public QDialog {
    Q_OBJECT
public:
    explicit THelpList(QWidget* parent = nullptr);
    // Puts the text of one help code from sale_help into the window; it does not show it. A code
    // with no text leaves the window empty, tells the user so and returns false. Throws
    // cs::db::DbError when the database cannot be read.
    bool LoadHelpText(const QString& helpCode);
    QString text() const;

private:
    QTextEdit* RichEdit;
};

extern QPointer<THelpList> HelpList;

// A window's help button: loads the window's help code and shows the help window, modally or
// without waiting as that code's window wants (see the table in HelpList.cpp). Nothing is shown
// when the code has no text.
void ShowHelp(const QString& helpCode);
// Whether a help code's window waits while its help is shown.
bool HelpIsModal(const QString& helpCode);
