#pragma once
// Who has a database file open, across the programs of one machine. Every connection the program
// opens on a file holds a shared lock on a file beside it (Chengsui.db.inuse) for as long as it is
// open; a restore turns its own lock exclusive, which it gets only when no other program (and no
// other connection of this one) holds the file open. The locks belong to the open file, so the
// system drops them when a program ends, however it ends: a program killed on the spot never
// keeps a restore out.
#include <QString>
#include <memory>

namespace cs::db {

// The file beside a database whose locks tell who has it open.
QString inUseFile(const QString& databaseFile);

// How a connection about to open a file stands.
enum class ShareEnd {
    Shared,     // counted among the programs that have the file open
    Untracked,  // no lock could be made (a read-only folder, something else under the name): the
                // file opens as before, but a restore cannot count this program
    Restoring,  // another program held the file exclusively for the whole wait: it restores it
};

// Takes the connection's shared lock before it opens the file, waiting up to waitMs while another
// program holds it exclusively. A share this process holds exclusively already (the restore's own
// connection opening again) is the connection's at once. Replaces whatever the name held.
ShareEnd shareInUse(const QString& connectionName, const QString& databaseFile, int waitMs);
// Lets the connection's lock go; called once its file is closed.
void releaseInUse(const QString& connectionName);
// Whether a connection of this process holds its shared lock on the file, under the lock file's
// present name: then no other program is restoring the file, nor can start to while it is held.
bool sharesInUse(const QString& databaseFile);

// While it lives with state() Held, the file is this process's alone: its connection on the file
// may close and open again (its lock goes over to the new connection), and no other program opens
// the file until it ends, when the lock turns shared again.
class SoleUse {
public:
    enum class State {
        Held,
        InUse,   // another program, or another connection of this one, has the file open
        Unsure,  // this program holds no lock on the file, or the lock file is no longer under its
                 // name: nobody can tell who else has it open
    };
    explicit SoleUse(const QString& databaseFile);
    ~SoleUse();
    SoleUse(const SoleUse&) = delete;
    SoleUse& operator=(const SoleUse&) = delete;

    State state() const { return m_state; }
    bool held() const { return m_state == State::Held; }

    struct Lock;

private:
    std::shared_ptr<Lock> m_lock;
    State m_state = State::Unsure;
};

} // namespace cs::db
