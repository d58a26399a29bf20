#pragma once
// The benchmarks' database: a new file built from the schema and connected as the program's
// one connection.
#include "platform/db/Database.h"

inline void openFreshDatabase(const QString& path)
{
    {
        QSqlDatabase b = cs::db::createDatabaseFile(path, "bench_build");
        cs::db::applySchemaFolder(b, CHENGSUI_SCHEMA_DIR);
    }
    cs::db::closeConnection("bench_build");
    cs::db::openConnection(path);
}
