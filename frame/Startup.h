#pragma once
#include <QString>
#include <functional>

class TDataModuleConnection;

// The main program from start to end; returns the process exit code.
int RunChengsui(int argc, char** argv);

// Start-up after the single-instance check, with the application object made: connects, asks the
// start-up password when the database says so, creates the help window and shows the main window.
// False when the program must end instead (no database, or no matching password); then no main
// window is left.
bool StartChengsui(TDataModuleConnection& dataModule);

// What a later start's knock does: the main window comes forward, restored when minimised; while
// start-up still asks for the password, the prompt comes forward instead.
void BringChengsuiForward();

// The connected file must be this system's database of this version or an earlier one; throws
// cs::db::DbError naming the file when it is not (a later version's is named with both versions
// and left untouched). A file that can only be read is accepted with a warning, unless it must be
// upgraded first; so is one whose own objects are not as this system defines them, the warning
// naming the first that differs.
void CheckDatabaseFile(const QString& path);

// Brings the connected database of an earlier version to the present schema: a safety copy next
// to it first, then the changes in one transaction; status hears what is going on meanwhile.
// Says how it went; false (the file as it was) when it failed.
bool UpgradeDatabaseFile(const QString& path, const std::function<void(const QString&)>& status = {});
