#pragma once
#include <QMainWindow>
#include <QPointer>

// The main program's main window: opens every other window.
class TMainBoard : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainBoard(QWidget* parent = nullptr);
    // A second start of the program asks the running one to come to the front.
    void WMRestoreInstance();
};

extern QPointer<TMainBoard> MainBoard;
