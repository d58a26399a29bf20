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
#include <sys/stat.h>
#include <unistd.h>

namespace cs::shell {

namespace {

// A folder that only this user can enter and write: made when missing (and create is true),
// refused when it is not a folder (a link included) or belongs to someone else. One of ours that
// others may use is made private again.
bool privateFolder(const QString& path, bool create)
{
    const QByteArray p = QFile::encodeName(path);
    if (create && ::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    return (st.st_mode & 077) == 0 || ::chmod(p.constData(), 0700) == 0;
}

bool tryLock(int fd)
{
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

} // namespace

SingleInstance::SingleInstance(const QString& key, const QString& folder, const QString& spareFolder, QObject* parent)
    : QObject(parent)
{
    // Qt names no folder when the runtime or temporary folder it would name is unusable; a
    // place is never taken relative to wherever the program was started.
    QString dir = folder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    const QString spareDir = spareFolder.isEmpty() ? QDir::tempPath() : spareFolder;
    const QString stem = QStringLiteral("%1-%2").arg(key).arg(::getuid());
    if (!dir.isEmpty()) {
        const QString base = QDir(dir).filePath(stem);
        m_places.push_back({base + QStringLiteral(".lock"), base + QStringLiteral(".socket"), {}});
        m_places.push_back({base + QStringLiteral("-2.lock"), base + QStringLiteral("-2.socket"), {}});
    }
    if (!spareDir.isEmpty()) {
        const QString own = QDir(spareDir).filePath(stem);
        const QString spare = QDir(own).filePath(stem);
        m_places.push_back({spare + QStringLiteral(".lock"), spare + QStringLiteral(".socket"), own});
    }
    if (!m_places.empty()) {
        m_lockPath = m_places.front().lock;
        m_name = m_places.front().socket;
    }
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    // The lock files stay: removing one would let a start that opened it just now lock a file
    // that no longer has a name, beside a start that makes a new one.
    releaseLocks();
}

QStringList SingleInstance::lockPaths() const
{
    QStringList out;
    for (const Place& p : m_places)
        out << p.lock;
    return out;
}

QStringList SingleInstance::serverNames() const
{
    QStringList out;
    for (const Place& p : m_places)
        out << p.socket;
    return out;
}

int SingleInstance::openLock(const Place& place, bool create) const
{
    if (!place.privateFolder.isEmpty() && !privateFolder(place.privateFolder, create))
        return -1;
    // Only a plain file of this user's is a lock: not a link, a folder, a pipe (whose opening
    // would wait) or someone else's file.
    int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
    if (create)
        flags |= O_CREAT;
    const int fd = ::open(QFile::encodeName(place.lock).constData(), flags, 0600);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void SingleInstance::releaseLocks()
{
    for (int fd : m_lockFds)
        ::close(fd);
    m_lockFds.clear();
}

bool SingleInstance::claim(int waitMs)
{
    // flock belongs to the open file, not to the process: two claims in one process exclude
    // each other too, and the lock goes with the last descriptor when the process dies.
    // Close-on-exec keeps the programs this one starts from holding it after it ends.
    //
    // The first place that takes a lock file is this start's; the places after it are locked
    // too where a file already stands (nothing is made there), so a program that took a later
    // place while the first was blocked is still found once the first is free again.
    m_unavailable = false;
    int taken = -1;
    for (int i = 0; i < int(m_places.size()); ++i) {
        const int fd = openLock(m_places[size_t(i)], taken < 0);
        if (fd < 0)
            continue;
        if (!tryLock(fd)) {
            ::close(fd);
            releaseLocks();
            m_name = m_places[size_t(i)].socket;
            // The holder listens right after it locks; give it the moment it needs.
            const QDeadlineTimer deadline(waitMs);
            while (!notifyRunning(int(qBound(qint64(50), deadline.remainingTime(), qint64(500)))) && !deadline.hasExpired())
                QThread::msleep(20);
            return false;
        }
        m_lockFds.push_back(fd);
        if (taken < 0)
            taken = i;
    }
    if (taken < 0) {
        m_unavailable = true;
        return false;
    }
    m_lockPath = m_places[size_t(taken)].lock;
    m_name = m_places[size_t(taken)].socket;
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
        if (notifyRunning(200)) {
            releaseLocks();
            return false;
        }
        QLocalServer::removeServer(m_name);
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock alone keeps later starts out: a holder that cannot listen still runs alone, it
    // just cannot be brought forward by them.
    if (!m_server->listen(m_name))
        return true;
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
