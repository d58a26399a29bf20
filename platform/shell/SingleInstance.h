#pragma once
#include <QObject>
#include <QString>

class QLocalServer;

namespace cs::shell {

// One running instance per user and key. The first start holds a lock on a file in the user's
// runtime folder from its first moment; the system drops the lock when the process ends, however
// it ends, so a crashed program never keeps the next start out. The holder listens on a local
// socket beside the lock; a later start knocks there (the restore message) and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The message a second start sends: 0x1400 (WM_USER + 0x1000) in the original.
    static constexpr quint32 kRestoreMessage = 0x1400;

    // folder holds the lock and the socket; empty means the user's runtime folder
    // ($XDG_RUNTIME_DIR), which is private to the user.
    explicit SingleInstance(const QString& key, const QString& folder = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the instance for this process and listens for later starts: true. When another
    // process holds it, knocks on that one (waiting up to waitMs for it to listen) and returns
    // false: this process must end.
    bool claim(int waitMs = 3000);
    // Knocks on the running instance: true when it answered and was sent the restore message.
    bool notifyRunning(int timeoutMs = 500);

    QString lockPath() const { return m_lockPath; }
    QString serverName() const { return m_name; }

signals:
    void restoreRequested();

private:
    bool listen();

    QString m_lockPath;
    QString m_name;   // the socket's full path
    int m_lockFd = -1;
    QLocalServer* m_server = nullptr;
};

} // namespace cs::shell
