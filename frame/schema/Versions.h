#pragma once
// The schema's versions. The *.sql files beside this list always build the current schema; a
// database records the version it was built to in PRAGMA user_version, and one of an earlier
// version is brought up to date by the entries above its own number, in order, in one transaction.
#include <iterator>

namespace cs::schema {

struct Change {
    int version;      // the version these statements bring a database to
    const char* sql;  // run on a database of version - 1 (several statements, ';' between them)
};

// To change the schema, change the *.sql files for new databases and add one entry at the end
// that makes the same change on a database of the version before: for example
//     {3, "CREATE UNIQUE INDEX sale_Sales_SalesID ON sale_Sales (SalesID);"},
// or, for a rewritten view, "DROP VIEW v; CREATE VIEW v AS ..." with the text of the .sql file.
// Numbers go up by one. Rows stay where they are, so a change that would refuse rows already
// stored (a new unique index, a stricter CHECK) first mends or moves them. A table whose columns or
// rules change is rebuilt: CREATE TABLE new_x, INSERT INTO new_x SELECT ..., DROP TABLE x,
// ALTER TABLE new_x RENAME TO x, then its indexes. The test "an upgraded database equals a fresh
// one" compares the result with the .sql files object by object.
// Version 1 is the schema of the databases supplied before the version was recorded (they carry
// user_version 0).
inline constexpr Change kChanges[] = {
    {2, ""},
};

// The version of a database built from the *.sql files.
inline constexpr int kVersion = kChanges[std::size(kChanges) - 1].version;

} // namespace cs::schema
