#pragma once
// A large, consistent database for the benchmarks: master data, customers, price lists and
// contracts with their lines and payment terms, filled by set-based statements (recursive
// row generators and INSERT ... SELECT) so that a hundred thousand contracts take seconds.
//
// The filling is a list of stages run in order; each stage may rely on the rows of the earlier
// ones. Shipments, invoices and receipts come as further stages appended to stages(), reading the
// contracts and lines already there and keeping the cross-table quantities (HaveSend, InvoiceNum,
// the ledger's Payment and Arrearage) as the windows would.
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace cs::bench {

struct Scale {
    int salesmen = 50;
    int customers = 10000;
    int productOnes = 20;      // level-1 codes; each has productTwos level-2 codes ...
    int productTwos = 5;       // ... and each of those productThrees level-3 codes
    int productThrees = 10;
    int priceLists = 3;
    int contracts = 100000;
    int lines = 300000;        // contract lines in all, the big contract's included
    int bigContractLines = 200; // lines of the first contract (the one a bench opens)
    QDate firstDay{2023, 1, 1}; // contracts are spread over the days from here ...
    int days = 1095;            // ... at most 999 a day, as the daily numbers allow
};

struct Stage {
    const char* name;
    std::function<void(const QSqlDatabase&, const Scale&)> fill;
};

// The default scale, with the contracts and lines a bench program was given: [contracts [lines]].
Scale scaleFromArgs(int argc, char** argv);

// The stages in the order they run.
const std::vector<Stage>& stages();

// A rule the generated rows keep, as a statement counting the rows that break it. Later stages
// add the rules of the tables they fill.
struct Rule {
    const char* name;
    const char* violations;
};
const std::vector<Rule>& rules();
// The rules that the database on the connection breaks, with the number of offending rows.
QStringList brokenRules(const QSqlDatabase& db);

// A new, empty database file at path built from the schema, connected as the program's one
// connection ("Chengsui1.0"). Like generateDatabase, it never replaces a file: a path that
// exists already throws cs::db::DbError.
void openFreshDatabase(const QString& path);

// Builds a new database file at path from the schema, runs every stage on it and checks the
// rules; not connected afterwards. Prints each stage's time when verbose. Throws
// cs::db::DbError, also when a rule is broken, and when path exists already: a bench makes its
// own files and never removes or rewrites one it was given.
void generateDatabase(const QString& path, const Scale& scale, bool verbose = true);

// A copy of the database file given to a bench that changes rows, made in dir, so the file
// given stays as it was. Throws cs::db::DbError when it cannot be copied.
QString copyOfDatabase(const QString& given, const QString& dir);

// The database file of a bench that changes rows, from its optional argument: without one, a new
// database generated in dir; a path that does not exist yet, a new database generated there and
// kept; an existing file, a copy of it in dir, so the file given stays as it was.
QString databaseToChange(const char* arg, const QString& dir, const Scale& scale, bool verbose = true);

// The contract with bigContractLines lines, read from a connected database ("Chengsui1.0").
QString bigContractId();

} // namespace cs::bench
