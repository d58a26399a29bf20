#pragma once
#include "platform/ui/Form.h"

#include <QPointer>
#include <optional>

class QFileSystemModel;
class QPushButton;
class QTreeView;

namespace cs::frame {

// The tables every database of this system has; a file without them is not one of ours.
bool isSystemDatabase(const QString& path);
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
    // prove that the program always ends up on a whole database.
    enum class RestoreStep { Stage, SetAside, PutInPlace, Reconnect };
    static inline std::optional<RestoreStep> failStepForTest;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool backupInto(const QString& folder, const QString& fileName);
    bool restoreFrom(const QString& source);

    QTreeView* ShellTreeView1;
    QFileSystemModel* m_model;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
};

extern QPointer<TDatabaseBackup> DatabaseBackup;
