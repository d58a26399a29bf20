#include "viewer/FileSearch.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QTimer>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace cs::viewer {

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
    const QStringList parts = options.mask.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& part : parts.isEmpty() ? QStringList{QStringLiteral("*")} : parts)
        masks.emplace_back(QRegularExpression::wildcardToRegularExpression(part.trimmed()),
                           QRegularExpression::CaseInsensitiveOption);
    auto matches = [&](const QString& name) {
        for (const auto& re : masks)
            if (re.match(name).hasMatch())
                return true;
        return false;
    };
    auto deviceOf = options.deviceOf ? options.deviceOf : deviceOfPath;

    const QString root = QFileInfo(options.root).absoluteFilePath();
    const quint64 rootDevice = deviceOf(root);
    // An explicit stack: a deep tree cannot overflow the thread's stack.
    std::vector<QString> pending{root};
    while (!pending.empty()) {
        if (stop.load())
            return false;
        const QString folder = pending.back();
        pending.pop_back();
        std::vector<QString> subFolders;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            if (stop.load())
                return false;
            it.next();
            const QFileInfo info = it.fileInfo();
            const QString name = info.fileName();
            if (matches(name))
                onFound({name, info.absoluteFilePath(), info.lastModified()});
            if (info.isDir() && !info.isSymLink() && !name.startsWith(QLatin1Char('.'))
                && deviceOf(info.absoluteFilePath()) == rootDevice)
                subFolders.push_back(info.absoluteFilePath());
        }
        // Pushed in reverse, popped in the order listed: depth first, folder by folder.
        for (auto s = subFolders.rbegin(); s != subFolders.rend(); ++s)
            pending.push_back(std::move(*s));
    }
    return true;
}

struct FileSearch::Shared {
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    bool stopped = false;
    QMutex mutex;
    QList<FoundFile> batch;
    std::thread worker;
};

FileSearch::FileSearch(QObject* parent) : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, &FileSearch::drain);
}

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
    if (isRunning())
        return;
    if (m_shared && m_shared->worker.joinable())
        m_shared->worker.join();
    auto shared = std::make_shared<Shared>();
    m_shared = shared;
    shared->worker = std::thread([shared, options] {
        const bool complete = searchFiles(options, shared->stop, [&](const FoundFile& f) {
            QMutexLocker lock(&shared->mutex);
            shared->batch.push_back(f);
        });
        {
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

bool FileSearch::isRunning() const { return m_timer->isActive(); }

void FileSearch::drain()
{
    if (!m_shared)
        return;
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
        m_shared->worker.join();
        emit finished(stopped);
    }
}

} // namespace cs::viewer
