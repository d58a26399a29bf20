#pragma once
// The statistics by which SQLite chooses its plans, kept the way SQLite advises applications to:
// PRAGMA optimize, each index sampled rather than read whole (analysis_limit).
#include <QString>

namespace cs::db {

// Keeps the statistics of the file on the connection up to date: a file that never had any, or an
// index without them (one an upgrade or a user added), gets them here; otherwise only the tables
// this connection read that have grown far beyond their statistics are looked at again. The full
// indexes of a table are given one count of its rows, which samples estimate apart. From then
// on the connection keeps them once more as it closes. Called once the program has accepted the
// file (at start, after a restore) and after a receivables computation; a file the program
// refuses is never written. Nothing on a read-only connection or inside a transaction; a file
// another program holds is left for the next time. Never fails. Without a name: the connection
// statements use (database()).
void keepPlannerStatistics(const QString& connectionName = {});

} // namespace cs::db
