#pragma once
#include "platform/ui/Form.h"

#include <QPointer>
#include <functional>
#include <optional>

class QFileSystemModel;
class QPushButton;
class QTreeView;

namespace cs::frame {

// The tables every database of this system has; a file without them is not one of ours.
bool isSystemDatabase(const QString& path);
// A file whose schema is exactly the one the program is built for: every table with its columns
// and rules, every view and index, and nothing more (no trigger, no other program's table). Only
// such a file may replace the database.
bool hasSystemSchema(const QString& path);
// Writes a consistent copy of the connected database into a new file at target (SQLite's online
// backup, so a write in progress never leaves a torn copy). False, with nothing left at target,
// when it fails.
bool backupConnectedDatabase(const QString& target);

} // namespace cs::frame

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
    // False when the copy failed; damaged tells that the copy was made but is not whole.
    bool backupInto(const QString& folder, const QString& fileName, bool* damaged);
    bool restoreFrom(const QString& source);

    QTreeView* ShellTreeView1;
    QFileSystemModel* m_model;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
};

extern QPointer<TDatabaseBackup> DatabaseBackup;
