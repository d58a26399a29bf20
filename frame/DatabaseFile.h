#pragma once
// A database file of this system seen from outside the program's connection: whether a file is
// one, which version of the schema it has, whole copies, and bringing an earlier version up to
// the current schema.
#include "frame/schema/Versions.h"
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <span>

struct sqlite3;

namespace cs::frame {

// Opens a file with SQLite directly, outside the program's connection; closed by the destructor.
// Nothing in the file's schema may run or write on our behalf.
struct RawDb {
    sqlite3* h = nullptr;
    RawDb(const QString& path, int flags);
    ~RawDb();
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    // First column of the first row as text; empty when the statement fails or has no row.
    // Throws DbError (Busy) when another program kept the file locked past the connection's wait.
    QString text(const char* sql) const;
};

// Throws cs::db::DbError (Busy, naming the file) when rc says another program held the file past
// the wait; a file in use is never taken for one that is not ours. Returns otherwise.
void throwIfBusy(sqlite3* h, int rc);

// The handle of the program's connection; null when it is not open.
sqlite3* connectedHandle();

// The checks of a file below wait for another program's lock as the program's connection does;
// past the wait they throw cs::db::DbError (Busy) rather than answer "not ours".
//
// The tables every database of this system has; a file without them is not one of ours.
bool isSystemDatabase(const QString& path);
// A database is known by this system's own objects: every table, view and index under one of this
// system's names is there exactly as the program defines it. Tables, views and indexes under
// other names are the user's own (a note table, a faster search, a view for a report tool) and are
// kept. A file that carries this system's schema so, and no trigger (a trigger would run inside the
// program's saves, whatever its name) and nothing under a name SQLite keeps for itself besides
// SQLite's own counter and statistics tables, may replace the database.
bool hasSystemSchema(const QString& path);
bool schemaMatches(sqlite3* h);
// What keeps a database from being taken for this system's as it is, so that it is neither backed
// up nor upgraded, in the clerk's words: the first of this system's tables, views and indexes that
// it lacks or has otherwise than the program defines them (索引“X”不存在, 数据表“X”的结构与本系统的
// 不同), or else an object under a name SQLite keeps for itself. A file that records no version
// is compared with the version it is nearest to (the first or the present one) and is told so;
// one of an earlier version with the present schema (what an upgrade must end with). Triggers do
// not count: a backup leaves them out. Empty when nothing keeps it.
QString schemaDifference(sqlite3* h);
// What keeps a file of this system's schema from replacing the database.
struct Strangers {
    QStringList triggers;  // every trigger, whatever its name
    QStringList reserved;  // objects under names SQLite keeps for itself that are not SQLite's own
};
Strangers strangersIn(const QString& path);
// Drops every trigger of a file (a copy being made); false when one cannot be dropped.
bool dropTriggers(const QString& path);
// Puts a file (a copy being made) in the rollback-journal mode the program works in, out of
// write-ahead-log mode; false when it stays otherwise.
bool useRollbackJournal(const QString& path);
// Writes a consistent copy of the connected database into a new file at target (SQLite's online
// backup, so a write in progress never leaves a torn copy). False, with nothing left at target,
// when it fails; busy then tells whether another program held the database past the wait.
bool backupConnectedDatabase(const QString& target, bool* busy = nullptr);
// Copies every page of src's main database into a new file at target.
bool copyDatabase(sqlite3* src, const QString& target, bool* busy = nullptr);

enum class Check { Pages, Full };
// Every page read and every b-tree and column rule checked, so a damaged page shows. The full
// check also matches every index against its table, at twice the time: for a file from outside.
bool isWhole(const QString& path, Check check);

// The schema version of a database of this system: what it records, or for a file that records
// none (0, or a number below 0) version 1 when this system's objects in it are exactly that
// version's, the current version when they are exactly the current ones, and 0 (unknown)
// otherwise.
int schemaVersion(sqlite3* h);
int schemaVersion(const QString& path);

// Moves a file or folder to a new name that must not exist; never replaces anything.
bool renameNoReplace(const QString& from, const QString& to);
// A name in folder that nothing has: stem, the present date and time, then suffix; "-2", "-3"
// ... before the suffix when that is taken.
QString freeDatedName(const QString& folder, const QString& stem, const QString& suffix);

// The steps of an upgrade; tests make one fail to prove that the file stays as it was.
enum class UpgradeStep { SafetyCopy, Changes, Commit };
inline std::optional<UpgradeStep> upgradeFailStepForTest;
// Called once the safety copy is written and the changes are about to run: what a clerk (or a
// crash) would meet in the middle of an upgrade.
inline std::function<void()> upgradeRunningForTest;
// The points on the way to a safety copy where a start may be stopped: its copy written and
// checked under its part name; the record of the copies written under its temporary name; the
// record in place, before the copy takes its own name. Tests stop a start there.
enum class SafetyCopyPoint { Written, RecordWritten, Recorded };
inline std::function<void(SafetyCopyPoint)> safetyCopyReachedForTest;

// An upgrade that an object of the user's own stands in the way of (a view of theirs that the
// changes would leave unreadable, an index of theirs that cannot be made again on a rebuilt table,
// a table, view or index under a name the changes give an object of this system). message()
// names it and says what to do.
class UpgradeBlocked : public cs::db::DbError {
public:
    explicit UpgradeBlocked(const QString& text);
};

// Brings the database open on h from version from to the current schema: the entries of changes
// above from, then the version number, checked to give exactly the program's objects, all in one
// transaction. The user's own tables, views and indexes are kept (an index of theirs on a table a
// change rebuilds is made again). When safetyCopy is given, a whole copy of the database as it was
// is written there first, under the same lock, so no other program writes in between; copies
// left by an upgrade stopped half-way beside the database are removed, and so are whole safety
// copies of this version that earlier starts stopped before their commit left, when they hold
// the very bytes of the new one. Throws cs::db::DbError (UpgradeBlocked when an object in the
// file stands at a name the changes use, or one of the user's is in the way; a message naming it
// when one of this system's objects is not as defined) with everything rolled back when any step
// fails, and no safety copy left unless it stands for earlier ones it replaced. The version is
// read again under the lock: false when another program brought the file up to date meanwhile (nothing is done, no copy written), a
// DbError when a later program took it past this one's version.
bool upgradeDatabase(sqlite3* h, int from, const QString& safetyCopy = {},
                     std::span<const cs::schema::Change> changes = cs::schema::kChanges);

// Where the safety copy of a database is put before an upgrade: next to it, named after the file,
// the version it had and the present time (Chengsui.db.v1-20260105-093000.bak).
QString safetyCopyName(const QString& databaseFile, int version);
// Where the program records the safety copies it wrote beside a database (their names and
// identities), so that it never removes a copy of the user's: Chengsui.db.safety-copies. Gone when
// none of them is left.
QString safetyCopyRecord(const QString& databaseFile);

} // namespace cs::frame
