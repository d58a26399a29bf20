#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

class QLocalServer;

namespace cs::shell {

// One running instance per user and key. The first start holds a lock on a file in the user's
// runtime folder from its first moment; the system drops the lock when the process ends, however
// it ends, so a crashed program never keeps the next start out. The holder listens on a local
// socket beside the lock; a later start knocks there (the restore message) and ends.
//
// A lock that cannot be made where it belongs (something else stands at its name, the folder
// refuses writes) is taken at the next place that is this user's alone: another name beside it,
// then a folder of the user's own in the temporary folder. Every start walks the places in the
// same order, so two starts at the same moment meet at the same lock. A start that cannot make a
// lock anywhere does not run: a socket alone cannot keep two starts apart.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The message a later start sends to bring the running one forward: four bytes on the
    // socket; whatever else arrives there is ignored.
    static constexpr quint32 kRestoreMessage = 0x1400;

    // folder holds the lock and the socket; empty means the user's runtime folder
    // ($XDG_RUNTIME_DIR), which is private to the user. spareFolder is where this user's own
    // folder is made when the lock cannot be taken in folder; empty means the temporary folder.
    explicit SingleInstance(const QString& key, const QString& folder = {}, const QString& spareFolder = {},
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the instance for this process and listens for later starts: true. When another
    // process holds it, knocks on that one (waiting up to waitMs for it to listen) and returns
    // false: this process must end. False as well when no lock could be made at any place
    // (lockUnavailable() tells).
    bool claim(int waitMs = 3000);
    // Knocks on the running instance: true when it answered and was sent the restore message.
    bool notifyRunning(int timeoutMs = 500);
    // After claim() returned false: no place would take a lock file.
    bool lockUnavailable() const { return m_unavailable; }

    // The lock and the socket: where they belong, or once claimed, where they were taken.
    QString lockPath() const { return m_lockPath; }
    QString serverName() const { return m_name; }
    // Every place a lock may be taken, in the order they are tried.
    QStringList lockPaths() const;
    // The socket beside each of them, in the same order.
    QStringList serverNames() const;

signals:
    void restoreRequested();

private:
    struct Place {
        QString lock;
        QString socket;
        QString privateFolder;   // a folder this user must own alone (made when missing); empty: none
    };
    int openLock(const Place& place, bool create) const;
    void releaseLocks();
    bool listen();

    std::vector<Place> m_places;
    QString m_lockPath;
    QString m_name;   // the socket's full path
    std::vector<int> m_lockFds;
    bool m_unavailable = false;
    QLocalServer* m_server = nullptr;
};

} // namespace cs::shell
