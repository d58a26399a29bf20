#include "frame/DataModule.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

TDataModuleConnection* DataModuleConnection = nullptr;

namespace {

// What stands at the database's path when it is there but not a file; empty for a file or
// nothing. SQLite would take a FIFO or a device for a file and hang or read rubbish, and "does
// not exist" would send the clerk looking for something that is there.
QString notAFile(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("一个文件夹");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("一个管道（FIFO）");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("一个设备");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("一个套接字");
    return {};
}

} // namespace

TDataModuleConnection::TDataModuleConnection(const cs::db::Settings& settings) : m_settings(settings) {}

void TDataModuleConnection::Connect()
{
    if (Connected())
        return;
    if (const QString what = notAFile(m_settings.databasePath); !what.isEmpty())
        throw cs::db::DbError(QStringLiteral("数据库文件“%1”不是文件，而是%2。请检查设置中数据库文件的位置。")
                                  .arg(QDir::toNativeSeparators(m_settings.databasePath), what));
    cs::db::openConnection(m_settings.databasePath);
}

void TDataModuleConnection::Disconnect() { cs::db::closeConnection(); }

bool TDataModuleConnection::Connected() const { return cs::db::isOpen(); }
