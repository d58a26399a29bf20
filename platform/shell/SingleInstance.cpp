#include "platform/shell/SingleInstance.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace cs::shell {

SingleInstance::SingleInstance(const QString& key, const QString& folder, QObject* parent)
    : QObject(parent)
{
    QString dir = folder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    const QString base = QDir(dir).filePath(QStringLiteral("%1-%2").arg(key).arg(::getuid()));
    m_lockPath = base + QStringLiteral(".lock");
    m_name = base + QStringLiteral(".socket");
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    // The lock file stays: removing it would let a start that opened it just now lock a file
    // that no longer has a name, beside a start that makes a new one.
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

bool SingleInstance::claim(int waitMs)
{
    // flock belongs to the open file, not to the process: two claims in one process exclude
    // each other too, and the lock goes with the last descriptor when the process dies.
    // Close-on-exec keeps the programs this one starts from holding it after it ends.
    const int fd = ::open(QFile::encodeName(m_lockPath).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (fd >= 0) {
        int rc;
        do
            rc = ::flock(fd, LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(fd);
            // The holder listens right after it locks; give it the moment it needs.
            const QDeadlineTimer deadline(waitMs);
            while (!notifyRunning(int(qBound(qint64(50), deadline.remainingTime(), qint64(500)))) && !deadline.hasExpired())
                QThread::msleep(20);
            return false;
        }
        m_lockFd = fd;
    } else if (notifyRunning()) {
        // Without a lock file (the folder cannot be written) the socket alone decides.
        return false;
    }
    return listen();
}

bool SingleInstance::notifyRunning(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QDataStream out(&socket);
    out << kRestoreMessage;
    socket.flush();
    socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen()
{
    // A socket that answers belongs to a running program (one of a build without the lock): it
    // is told to come forward and stays. Qt would put a new socket in its place rather than
    // fail, so it is asked first. One that does not answer was left by a program that died;
    // whoever holds the lock may clear it.
    if (QFileInfo::exists(m_name)) {
        if (notifyRunning(200))
            return false;
        QLocalServer::removeServer(m_name);
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name))
        return true;   // this process still holds the instance; it just cannot be knocked on
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server->nextPendingConnection()) {
            // A knock is four bytes; whatever else arrives is ignored.
            auto read = [this, s] {
                if (s->bytesAvailable() < qint64(sizeof(quint32)))
                    return;
                QDataStream in(s);
                quint32 msg = 0;
                in >> msg;
                if (in.status() == QDataStream::Ok && msg == kRestoreMessage)
                    emit restoreRequested();
                s->disconnectFromServer();
            };
            connect(s, &QLocalSocket::readyRead, this, read);
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            read();
        }
    });
    return true;
}

} // namespace cs::shell
