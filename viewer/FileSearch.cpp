/*
 * Walks a folder tree for names matching one or more wildcards and hands each hit to a callback,
 * and runs that walk on a worker thread behind a Qt object. The worker and the object share one
 * block: the worker appends hits to a mutex-guarded batch and finally sets a done flag. A 50 ms
 * timer on the owning thread swaps the batch out and emits it. Once the timer sees done, it stops,
 * joins the thread and emits finished. The stop flag is the only way to end a walk early; the walk
 * reads it before each folder and each entry.
 */
#include "viewer/FileSearch.h"
#include "platform/report/Document.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QTimer>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace cs::viewer {

// lstat reports a final symbolic link's own device, not its target's. When the path cannot be
// examined the result is quint64(-1).
quint64 deviceOfPath(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return quint64(-1);
    return quint64(st.st_dev);
}

bool searchFiles(const SearchOptions& options, const std::atomic<bool>& stop,
                 const std::function<void(const FoundFile&)>& onFound)
{
    std::vector<QRegularExpression> masks;
    // An empty mask, or one made only of ';', falls back to "*". For example "*.qrp; *.txt" gives
    // two patterns, each trimmed; the converted wildcard must cover the whole name.
    const QStringList parts = options.mask.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& part : parts.isEmpty() ? QStringList{QStringLiteral("*")} : parts)
        masks.emplace_back(QRegularExpression::wildcardToRegularExpression(part.trimmed()),
                           QRegularExpression::CaseInsensitiveOption);
    // A name counts when any one of the patterns matches it.
    auto matches = [&](const QString& name) {
        for (const auto& re : masks)
            if (re.match(name).hasMatch())
                return true;
        return false;
    };

    // The root is made absolute, so every reported path is absolute. A root that cannot be
    // examined ends the walk as complete with nothing found.
    const QByteArray root = QFile::encodeName(QFileInfo(options.root).absoluteFilePath());
    struct stat rootSt {};
    if (::lstat(root.constData(), &rootSt) != 0)
        return true;
    // Sub-folders are entered only when they report this same device, taken from the injected
    // function when one is set.
    const quint64 rootDevice = options.deviceOf ? options.deviceOf(QFile::decodeName(root)) : quint64(rootSt.st_dev);
    // An explicit stack: a deep tree cannot overflow the thread's stack.
    std::vector<QByteArray> pending{root};
    while (!pending.empty()) {
        // Stop is checked once per folder here and once per entry below, so a stop request ends
        // even a huge folder promptly.
        if (stop.load())
            return false;
        const QByteArray folder = pending.back();
        pending.pop_back();
        DIR* dir = ::opendir(folder.constData());
        // A folder that cannot be opened is skipped without a report.
        if (!dir)
            continue;
        // For a root of "/" this avoids producing "//name".
        const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
        std::vector<QByteArray> subFolders;
        while (const dirent* entry = ::readdir(dir)) {
            if (stop.load()) {
                ::closedir(dir);
                return false;
            }
            const QByteArray raw(entry->d_name);
            if (raw == "." || raw == "..")
                continue;
            // The entry itself, links not followed: only folders and regular files count.
            struct stat st {};
            // fstatat relative to the open folder handle examines the entry without building or
            // resolving its full path again.
            if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            bool isDir = S_ISDIR(st.st_mode);
            bool isFile = S_ISREG(st.st_mode);
            if (S_ISLNK(st.st_mode)) {
                // A link to a regular file is that file; a link to anything else is left alone.
                struct stat target {};
                // The second call follows the link. A broken link, or a link to a folder, leaves
                // both flags false and is skipped below.
                isFile = ::fstatat(::dirfd(dir), entry->d_name, &target, 0) == 0 && S_ISREG(target.st_mode);
                if (isFile)
                    st = target;
            }
            if (!isDir && !isFile)
                continue;
            const QByteArray path = prefix + raw;
            const QString name = cs::report::displayName(raw);
            if (matches(name))
                onFound({name, cs::report::displayName(path),
                         QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000),
                         path});
            // A hidden folder can still be reported as a match, but it is not entered.
            if (isDir && !raw.startsWith('.')) {
                const quint64 dev = options.deviceOf ? options.deviceOf(QFile::decodeName(path)) : quint64(st.st_dev);
                if (dev == rootDevice)
                    subFolders.push_back(path);
            }
        }
        ::closedir(dir);
        // Pushed in reverse, popped in the order listed: depth first, folder by folder.
        for (auto s = subFolders.rbegin(); s != subFolders.rend(); ++s)
            pending.push_back(std::move(*s));
    }
    // Reached only when every pending folder was read without a stop request.
    return true;
}

// Owned jointly by the object and the worker's lambda, so the worker never touches the object
// itself and the block outlives whichever of them ends first.
struct FileSearch::Shared {
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    // Written by the worker under the mutex before done is set.
    bool stopped = false;
    QMutex mutex;
    QList<FoundFile> batch;
    std::thread worker;
};

FileSearch::FileSearch(QObject* parent) : QObject(parent), m_timer(new QTimer(this))
{
    // Results reach the window at most every 50 ms, in batches, rather than one signal per file.
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, &FileSearch::drain);
}

// Setting stop makes the walk return at its next check, so the join waits only for the entry being
// handled.
FileSearch::~FileSearch()
{
    if (m_shared) {
        m_shared->stop = true;
        if (m_shared->worker.joinable())
            m_shared->worker.join();
    }
}

void FileSearch::start(const SearchOptions& options)
{
    // isRunning is the timer, so a second start while results are still pending is ignored.
    if (isRunning())
        return;
    // Joins any earlier worker still held before its shared block is dropped.
    if (m_shared && m_shared->worker.joinable())
        m_shared->worker.join();
    // A fresh block each time gives clear flags and an empty batch. The lambda keeps its own
    // reference to it.
    auto shared = std::make_shared<Shared>();
    m_shared = shared;
    shared->worker = std::thread([shared, options] {
        const bool complete = searchFiles(options, shared->stop, [&](const FoundFile& f) {
            QMutexLocker lock(&shared->mutex);
            shared->batch.push_back(f);
        });
        {
            // stopped is written before done, so a drain that sees done also sees the final value.
            QMutexLocker lock(&shared->mutex);
            shared->stopped = !complete;
        }
        shared->done = true;
    });
    m_timer->start();
}

void FileSearch::stop()
{
    if (m_shared)
        m_shared->stop = true;
}

// The timer runs from start until drain handles done, so this is false by the time finished is
// emitted.
bool FileSearch::isRunning() const { return m_timer->isActive(); }

void FileSearch::drain()
{
    if (!m_shared)
        return;
    // done is read before the batch is taken. If it is already true, every push has happened and
    // this swap collects the last hits; if not, a later tick does.
    const bool done = m_shared->done.load();
    QList<FoundFile> batch;
    bool stopped = false;
    {
        QMutexLocker lock(&m_shared->mutex);
        batch.swap(m_shared->batch);
        stopped = m_shared->stopped;
    }
    if (!batch.isEmpty())
        emit found(batch);
    if (done) {
        m_timer->stop();
        // done is the worker's last step, so this join returns almost at once.
        m_shared->worker.join();
        emit finished(stopped);
    }
}

} // namespace cs::viewer
