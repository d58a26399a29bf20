#include "platform/db/InUse.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cs::db {

// Open-file-description locks: they belong to the open file, not to the process, so two
// connections of one process count as two users of the file, and turning a shared lock exclusive
// is one step that, refused, leaves the shared lock as it was (flock would let it go first).
struct SoleUse::Lock {
    int fd = -1;
    QString path;
    bool exclusive = false;
    ~Lock()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

namespace {

using LockPtr = std::shared_ptr<SoleUse::Lock>;

// The lock each open connection holds, by connection name.
QHash<QString, LockPtr>& shares()
{
    static QHash<QString, LockPtr> locks;
    return locks;
}

// The locks this process holds exclusively, by lock file.
QHash<QString, LockPtr>& exclusives()
{
    static QHash<QString, LockPtr> locks;
    return locks;
}

// Locks the whole file without waiting: 0, or why not (EAGAIN or EACCES: another holds it).
int setLock(int fd, short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    int rc;
    do
        rc = ::fcntl(fd, F_OFD_SETLK, &fl);
    while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

bool heldByAnother(int err) { return err == EAGAIN || err == EACCES; }

// Opens the lock file, made with the database file's permissions (as SQLite makes its journal), so
// that whoever may open the database may lock it too. Writing is needed only to lock it
// exclusively: one that may only be read still counts this program. Only a plain file is a lock:
// not a link, a folder or a pipe (whose opening would wait). -1 when there is none.
int openLockFile(const QString& path, const QString& databaseFile)
{
    const QByteArray name = QFile::encodeName(path);
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
    struct stat db {};
    const mode_t mode = ::stat(QFile::encodeName(databaseFile).constData(), &db) == 0 ? (db.st_mode & 0666) : 0644;
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | flags, mode);
    if (fd >= 0)
        ::fchmod(fd, mode);  // the creator's umask would narrow it
    if (fd < 0)
        fd = ::open(name.constData(), O_RDWR | flags);
    if (fd < 0)
        fd = ::open(name.constData(), O_RDONLY | flags);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

// Whether the name still leads to the file the lock is on: a lock file removed (or replaced) while
// programs held it leaves their locks on a file nobody opening the database meets any more.
bool stillNamed(const SoleUse::Lock& lock)
{
    struct stat held {}, named {};
    return ::fstat(lock.fd, &held) == 0 && ::stat(QFile::encodeName(lock.path).constData(), &named) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

QString inUseFile(const QString& databaseFile)
{
    // Every name of the file (a link, a relative path) meets at the same lock.
    const QFileInfo info(databaseFile);
    const QString canonical = info.canonicalFilePath();
    return (canonical.isEmpty() ? info.absoluteFilePath() : canonical) + QStringLiteral(".inuse");
}

ShareEnd shareInUse(const QString& connectionName, const QString& databaseFile, int waitMs)
{
    releaseInUse(connectionName);
    const QString path = inUseFile(databaseFile);
    if (const LockPtr mine = exclusives().value(path)) {
        shares().insert(connectionName, mine);
        return ShareEnd::Shared;
    }
    auto lock = std::make_shared<SoleUse::Lock>();
    lock->fd = openLockFile(path, databaseFile);
    lock->path = path;
    if (lock->fd < 0)
        return ShareEnd::Untracked;
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        const int err = setLock(lock->fd, F_RDLCK);
        if (err == 0) {
            shares().insert(connectionName, lock);
            return ShareEnd::Shared;
        }
        // A file system without these locks: the file opens as it always did.
        if (!heldByAnother(err))
            return ShareEnd::Untracked;
        if (deadline.hasExpired())
            return ShareEnd::Restoring;
        QThread::msleep(50);
    }
}

void releaseInUse(const QString& connectionName) { shares().remove(connectionName); }

bool sharesInUse(const QString& databaseFile)
{
    const QString path = inUseFile(databaseFile);
    for (const LockPtr& lock : std::as_const(shares()))
        if (lock->path == path && stillNamed(*lock))
            return true;
    return false;
}

SoleUse::SoleUse(const QString& databaseFile)
{
    const QString path = inUseFile(databaseFile);
    for (const LockPtr& lock : std::as_const(shares()))
        if (lock->path == path) {
            m_lock = lock;
            break;
        }
    if (!m_lock || m_lock->exclusive || !stillNamed(*m_lock)) {
        m_lock.reset();
        return;
    }
    const int err = setLock(m_lock->fd, F_WRLCK);
    if (err != 0) {
        // A lock file this program may only read cannot be locked exclusively: nobody can tell.
        m_state = heldByAnother(err) ? State::InUse : State::Unsure;
        m_lock.reset();
        return;
    }
    m_lock->exclusive = true;
    exclusives().insert(path, m_lock);
    m_state = State::Held;
}

SoleUse::~SoleUse()
{
    if (m_state != State::Held)
        return;
    // Shared again in one step: no other program's restore slips in between. When the connection
    // did not open again, the lock goes with the last reference.
    setLock(m_lock->fd, F_RDLCK);
    m_lock->exclusive = false;
    exclusives().remove(m_lock->path);
}

} // namespace cs::db
