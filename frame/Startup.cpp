#include "frame/Startup.h"
#include "frame/Backup.h"
#include "frame/DataModule.h"
#include "frame/DatabaseFile.h"
#include "common/HelpList.h"
#include "frame/MainBoard.h"
#include "frame/PassCheck.h"
#include "frame/StartScreen.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/PlannerStatistics.h"
#include "platform/report/PrinterSetup.h"
#include "platform/shell/SingleInstance.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ProgramFont.h"

#include <QApplication>
#include <QDir>
#include <memory>

namespace {

QString versionText(int version) { return QStringLiteral("第%1版").arg(version); }

} // namespace

void CheckDatabaseFile(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (!cs::frame::isSystemDatabase(path))
        throw cs::db::DbError(QStringLiteral("文件“%1”不是本系统的数据库：其中的数据表与本系统的不符。").arg(shown));
    // A later program may have changed the schema in ways this one cannot know: reading it could
    // mislead, writing it could break it. It stays exactly as it is.
    const int version = cs::frame::schemaVersion(cs::frame::connectedHandle());
    if (version > cs::schema::kVersion)
        throw cs::db::DbError(
            QStringLiteral("数据库文件“%1”是本系统%2的数据库，比本程序（%3）新，本程序不能使用它。请使用%2或更新的程序。")
                .arg(shown, versionText(version), versionText(cs::schema::kVersion)));
    const bool needsUpgrade = version > 0 && version < cs::schema::kVersion;
    // A database that cannot be written still opens for reading; the clerk hears it now rather
    // than at the first refused save.
    const cs::db::FileAccess access = cs::db::fileAccess(path);
    if (needsUpgrade && access != cs::db::FileAccess::Writable)
        throw cs::db::DbError(QStringLiteral("数据库文件“%1”是本系统%2的数据库，要升级到%3才能使用，但它（或它所在的文件夹）是只读的，"
                                             "不能升级。数据库文件没有改变。")
                                  .arg(shown, versionText(version), versionText(cs::schema::kVersion)));
    switch (access) {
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
    // A file whose own objects are not as this system defines them still opens for work, as it
    // always did; but no backup of it would restore and no upgrade could end as this system's, so
    // the clerk hears now what to put back rather than when the first backup is refused. An
    // earlier version's is named by its upgrade.
    if (version == 0 || version == cs::schema::kVersion) {
        if (const QString difference = cs::frame::schemaDifference(cs::frame::connectedHandle()); !difference.isEmpty())
            cs::ui::Messages::warning(
                QStringLiteral("数据库文件“%1”的结构与本系统的不符：%2。\n可以照常使用它，但在把它恢复成本系统规定的样子之前，"
                               "数据库不能备份，也不能升级。")
                    .arg(shown, difference));
    }
}

bool UpgradeDatabaseFile(const QString& path, const std::function<void(const QString&)>& status)
{
    const int version = cs::frame::schemaVersion(cs::frame::connectedHandle());
    // 0: a database of this system that records no version and is not exactly one we know (built
    // before versions were counted): it opens as it is, as it always did.
    if (version <= 0 || version >= cs::schema::kVersion)
        return true;
    const QString shown = QDir::toNativeSeparators(path);
    const QString from = versionText(version), to = versionText(cs::schema::kVersion);
    if (status)
        status(QStringLiteral("正在把数据库从%1升级到%2，请稍候……").arg(from, to));
    const QString copy = cs::frame::safetyCopyName(path, version);
    bool upgradedHere = false;
    try {
        upgradedHere = cs::frame::upgradeDatabase(cs::frame::connectedHandle(), version, copy);
    } catch (const cs::db::DbError& e) {
        cs::ui::Messages::critical(QStringLiteral("数据库文件“%1”从%2升级到%3失败，数据库文件没有改变。\n%4")
                                       .arg(shown, from, to, e.message()),
                                   e.detail());
        return false;
    }
    // The connection's private twins of the work tables and of the views over them were made from
    // the schema as it was: this session must read the new ones.
    cs::db::makePrivateWorkTables(cs::db::database());
    if (!upgradedHere)
        return true;   // another program upgraded it while this one waited: nothing to report
    cs::ui::Messages::information(
        QStringLiteral("数据库已从%1升级到%2，其中的数据都已保留。\n升级前的数据库保存为“%3”。")
            .arg(from, to, QDir::toNativeSeparators(copy)));
    return true;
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
        cs::frame::removeStoppedRestore(dataModule.DatabaseFile());
        goOn = UpgradeDatabaseFile(dataModule.DatabaseFile(),
                                   [&](const QString& text) {
                                       splash->setStatus(text);
                                       QApplication::processEvents();
                                   })
            && CheckStartupPassword();
        if (goOn)
            cs::db::keepPlannerStatistics();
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

    // The installation's alias keys the instance: every start of this user's Chengsui finds the
    // one that runs and brings it forward rather than open the database a second time. It is
    // held from here on, through the password prompt, so a second start always finds this one.
    cs::shell::SingleInstance instance(QString::fromLatin1(cs::db::kAlias));
    if (!instance.claim()) {
        if (!instance.lockUnavailable())
            return 0;
        // Without a lock nothing would keep a second start out: this one does not run.
        cs::ui::Messages::setTitle(QStringLiteral("澄穗销售管理系统"));
        cs::ui::Messages::critical(QStringLiteral("无法确认本系统是否已在运行：运行文件夹和临时文件夹都不能写入，程序不能启动。"),
                                   instance.lockPaths().join(QLatin1Char('\n')));
        return 1;
    }
    QObject::connect(&instance, &cs::shell::SingleInstance::restoreRequested, &app, &BringChengsuiForward);

    QApplication::setApplicationName(QStringLiteral("Chengsui"));
    QApplication::setApplicationDisplayName(QStringLiteral("澄穗销售管理系统"));
    cs::ui::Messages::setTitle(QStringLiteral("澄穗销售管理系统"));
    cs::ui::useProgramFont();

    const cs::db::Settings settings = cs::db::Settings::load();
    // The printer or PDF file chosen in an earlier session prints again without a new set-up.
    cs::report::rememberPrinterChoice(settings.settingsFile);
    TDataModuleConnection dataModule(settings);
    if (!StartChengsui(dataModule))
        return 1;
    const int rc = app.exec();
    dataModule.Disconnect();
    DataModuleConnection = nullptr;
    return rc;
}
