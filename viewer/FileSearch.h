#pragma once
// Finding saved reports by name under a folder, on a worker thread so the window stays usable
// and the user can stop a search of a large disk.
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

namespace cs::viewer {

struct FoundFile {
    QString name;         // for showing: decoded from the file system's bytes
    QString path;
    QDateTime modified;   // local time
    QByteArray nativePath;   // the file system's own bytes: opens the file whatever its encoding
};

struct SearchOptions {
    QString root;   // the folder to search, its sub-folders included
    QString mask;   // wildcards; several may be separated by ';'. Letter case does not matter.
    // The file system a folder is on. Folders on another one than the root's are not entered,
    // so a search of "/" does not wander into /proc or a network mount. Tests may replace it.
    std::function<quint64(const QString& folder)> deviceOf;
};

// Walks the tree depth first: the matching entries of a folder (regular files and folders, in
// the order the file system lists them; pipes, devices and sockets are never reported), then
// each of its sub-folders in turn. Names are taken as the file system stores them, so a name in
// a legacy encoding (GBK) is found, matched by its decoded form and opened by its own bytes.
// Symbolic links to folders are not followed (a link loop cannot trap the search), hidden
// folders are not entered, and neither are folders on another file system. Returns false when
// stopped.
bool searchFiles(const SearchOptions& options, const std::atomic<bool>& stop,
                 const std::function<void(const FoundFile&)>& onFound);

// The file system of a path (its device number), without following a final symbolic link.
quint64 deviceOfPath(const QString& path);

// A search on a worker thread. Results arrive in batches on the thread that started it.
class FileSearch : public QObject {
    Q_OBJECT
public:
    explicit FileSearch(QObject* parent = nullptr);
    ~FileSearch() override;   // stops a running search and waits for it

    void start(const SearchOptions& options);
    void stop();
    bool isRunning() const;

signals:
    void found(const QList<cs::viewer::FoundFile>& batch);
    void finished(bool stopped);

private:
    void drain();
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    class QTimer* m_timer = nullptr;
};

} // namespace cs::viewer
