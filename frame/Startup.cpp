#include "frame/Startup.h"
#include "frame/Backup.h"
#include "frame/DataModule.h"
#include "frame/HelpList.h"
#include "frame/MainBoard.h"
#include "frame/PassCheck.h"
#include "frame/StartScreen.h"
#include "platform/db/Database.h"
#include "platform/shell/SingleInstance.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QDir>
#include <memory>

void CheckDatabaseFile(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (!cs::frame::isSystemDatabase(path))
        throw cs::db::DbError(QStringLiteral("文件“%1”不是本系统的数据库：其中的数据表与本系统的不符。").arg(shown));
    // A database that cannot be written still opens for reading; the clerk hears it now rather
    // than at the first refused save.
    switch (cs::db::fileAccess(path)) {
    case cs::db::FileAccess::ReadOnlyFile:
        cs::ui::Messages::warning(
            QStringLiteral("数据库文件“%1”是只读的：可以查看数据，但不能保存任何修改。").arg(shown));
        break;
    case cs::db::FileAccess::ReadOnlyFolder:
        cs::ui::Messages::warning(
            QStringLiteral("数据库文件“%1”所在的文件夹是只读的：可以查看数据，但不能保存任何修改。").arg(shown));
        break;
    case cs::db::FileAccess::Writable:
        break;
    }
}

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
        CheckDatabaseFile(dataModule.DatabaseFile());
        goOn = CheckStartupPassword();
    } catch (const cs::db::DbError& e) {
        splash.reset();
        dataModule.Disconnect();
        cs::ui::Messages::critical(e.message(), e.detail());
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

void BringChengsuiForward()
{
    // While start-up still asks for the password the main window stays hidden: the prompt
    // comes forward instead.
    if (MainBoard && MainBoard->isVisible()) {
        MainBoard->WMRestoreInstance();
    } else if (QWidget* prompt = QApplication::activeModalWidget()) {
        prompt->raise();
        prompt->activateWindow();
    }
}

int RunChengsui(int argc, char** argv)
{
    QApplication app(argc, argv);

    // The single-instance key is the main window's class name of the original. It is held from
    // here on, through the password prompt, so a second start always finds this one.
    cs::shell::SingleInstance instance(QString::fromLatin1(cs::db::kAlias));
    if (!instance.claim())
        return 0;
    QObject::connect(&instance, &cs::shell::SingleInstance::restoreRequested, &app, &BringChengsuiForward);

    QApplication::setApplicationName(QStringLiteral("Chengsui"));
    QApplication::setApplicationDisplayName(QStringLiteral("澄穗销售管理系统"));
    cs::ui::Messages::setTitle(QStringLiteral("澄穗销售管理系统"));
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSize(10);
    QApplication::setFont(font);

    TDataModuleConnection dataModule(cs::db::Settings::load());
    if (!StartChengsui(dataModule))
        return 1;
    const int rc = app.exec();
    dataModule.Disconnect();
    DataModuleConnection = nullptr;
    return rc;
}
