// Builds the supplied database from the schema scripts: mkdb <output file> <schema folder>.
#include "frame/schema/Versions.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: cs_mkdb <database file> <schema folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QFile::remove(out);
    try {
        {
            QSqlDatabase db = cs::db::createDatabaseFile(out, "mkdb");
            cs::db::applySchemaFolder(db, QString::fromLocal8Bit(argv[2]));
            // The version the program upgrades from when it next changes the schema.
            cs::db::executeScript(db, QStringLiteral("PRAGMA user_version = %1").arg(cs::schema::kVersion));
        }
        cs::db::closeConnection("mkdb");
    } catch (const cs::db::DbError& e) {
        std::fprintf(stderr, "cs_mkdb: %s\n", e.what());
        QFile::remove(out);
        return 1;
    }
    return 0;
}
