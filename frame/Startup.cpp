#include "frame/Startup.h"
#include "frame/DataModule.h"
#include "frame/HelpList.h"
#include "frame/MainBoard.h"
#include "frame/PassCheck.h"
#include "frame/StartScreen.h"
#include "platform/db/Database.h"
#include "platform/shell/SingleInstance.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <memory>

bool StartChengsui(TDataModuleConnection& dataModule)
{
    DataModuleConnection = &dataModule;
    MainBoard = new TMainBoard;
    auto splash = std::make_unique<TStartScreen>();
    fPassCheck = new TfPassCheck;

    splash->show();
    splash->repaint();
    QApplication::processEvents();

    bool goOn = false;
    try {
        dataModule.Connect();
        goOn = CheckStartupPassword();
    } catch (const cs::db::DbError& e) {
        splash.reset();
        cs::ui::Messages::critical(e.text());
    }
    if (fPassCheck)
        fPassCheck->deleteLater();
    if (!goOn) {
        delete MainBoard;
        return false;
    }
    HelpList = new THelpList(MainBoard);
    splash.reset();
    MainBoard->setAttribute(Qt::WA_DeleteOnClose);
    MainBoard->showMaximized();
    return true;
}

int RunChengsui(int argc, char** argv)
{
    QApplication app(argc, argv);

    // The single-instance key is the main window's class name of the original.
    cs::shell::SingleInstance instance(QString::fromLatin1(cs::db::kAlias));
    if (instance.notifyRunning())
        return 0;

    QApplication::setApplicationName(QStringLiteral("Chengsui"));
    QApplication::setApplicationDisplayName(QStringLiteral("澄穗销售管理系统"));
    cs::ui::Messages::setTitle(QStringLiteral("澄穗销售管理系统"));
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSize(10);
    QApplication::setFont(font);

    TDataModuleConnection dataModule(cs::db::Settings::load());
    if (!StartChengsui(dataModule))
        return 1;
    instance.listen();
    QObject::connect(&instance, &cs::shell::SingleInstance::restoreRequested, MainBoard.data(),
                     &TMainBoard::WMRestoreInstance);
    const int rc = app.exec();
    dataModule.Disconnect();
    DataModuleConnection = nullptr;
    return rc;
}
