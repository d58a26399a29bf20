#pragma once
#include <QObject>
#include <QString>

class QLocalServer;

namespace cs::shell {

// One running instance per user and key. A second start finds the first through a local socket
// named after the key, sends it the restore message and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The message a second start sends: 0x1400 (WM_USER + 0x1000) in the original.
    static constexpr quint32 kRestoreMessage = 0x1400;

    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;
    // True when another instance answers; it has been sent the restore message.
    bool notifyRunning(int timeoutMs = 500);
    // Starts listening for later starts. False when the key cannot be taken.
    bool listen();
    QString serverName() const { return m_name; }

signals:
    void restoreRequested();

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
};

} // namespace cs::shell
