#include "frame/MainBoard.h"

#include <QApplication>

QPointer<TMainBoard> MainBoard;

TMainBoard::TMainBoard(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("MainBoard");
    setWindowTitle(QStringLiteral("澄穗销售管理系统"));
}

void TMainBoard::WMRestoreInstance()
{
    if (isMinimized())
        showNormal(), showMaximized();
    raise();
    activateWindow();
}
