#pragma once
#include "frame/DatabaseFile.h"
#include "platform/ui/Form.h"

#include <QPointer>
#include <functional>
#include <optional>

class QFileSystemModel;
class QPushButton;
class QTreeView;


// Backs the database file up into a dated folder and restores it from a picked folder.
class TDatabaseBackup : public cs::ui::Form {
    Q_OBJECT
public:
    explicit TDatabaseBackup(QWidget* parent = nullptr);

    void BitBtn1Click();  // backup
    void BitBtn2Click();  // restore
    void BitBtn3Click();  // close

    // The folder picked in the tree; empty when none is.
    QString selectedFolder() const;
    void setSelectedFolder(const QString& path);

    // The steps of a restore after the chosen file was found good. Tests make one of them fail to
    // prove that the program always ends up on a whole database, and look at the files after
    // each one (what a crash at that moment would leave).
    enum class RestoreStep { Stage, SetAside, PutInPlace, Reconnect };
    static inline std::optional<RestoreStep> failStepForTest;
    static inline std::function<void(RestoreStep)> afterStepForTest;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Damaged: the copy was made but is not whole; NotRestorable: a restore would not take it;
    // Busy: another program held the database past the wait. notes gathers what the final
    // message adds.
    enum class BackupEnd { Done, Failed, Busy, Damaged, NotRestorable };
    BackupEnd backupInto(const QString& folder, const QString& fileName, QStringList* notes);
    // Why a file cannot be restored, in the clerk's words; empty when it can be, as it is or
    // brought up to date. versionOut receives its schema version.
    static QString refusalOf(const QString& file, int* versionOut = nullptr);
    enum class RestoreEnd { Done, Failed, Foreign };
    // notes gathers what the final message adds: an upgrade made, a file moved out of the way.
    RestoreEnd restoreFrom(const QString& source, int version, QStringList* notes);
    RestoreEnd upgradeStaged(const QString& staged, int version, QStringList* notes);

    QTreeView* ShellTreeView1;
    QFileSystemModel* m_model;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
};

extern QPointer<TDatabaseBackup> DatabaseBackup;

namespace cs::frame {

// Where a restore puts the new database together before it takes the database's place: beside
// the database, so the last step is one rename.
QString restoreStagingName(const QString& databaseFile);
// What a restore stopped while it put the new database together (the program ended, the machine
// went off) left beside the database: the part-made copy and its journal, which hold nothing that
// is not in the backup they came from. Removed at once while this program holds its share of the
// database (no restore can be at work then); without that lock, left alone while a program has the
// copy open or wrote either of them within the last minute: that may be a restore at work.
void removeStoppedRestore(const QString& databaseFile);

} // namespace cs::frame
