#pragma once
#include <QString>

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

// The connected file must be this system's database; throws cs::db::DbError naming the file when
// it is not. A file that can only be read is accepted with a warning.
void CheckDatabaseFile(const QString& path);
