#pragma once
// Pieces of the read-only windows (analyses, views): their lists, their total boxes and the edits
// that show a field of the current record.
#include <QString>
#include <vector>

class QLineEdit;
class QObject;

namespace cs::db { class Dataset; }

namespace cs::ui {

class DbEdit;

struct ListColumn {
    const char* field;
    const char* title;   // UTF-8
    bool amount;         // "#,###.00", its title right-aligned
};

// A query for a read-only grid, named name (its objectName), showing columns in this order; with
// no columns every result column shows under its own name.
cs::db::Dataset* readOnlyQuery(QObject* parent, const char* name, const char* sql, const std::vector<ListColumn>& columns);
// A read-only, right-aligned box for a computed total.
QLineEdit* totalBox(const QString& name);
// A read-only edit showing one field of the dataset's current record.
DbEdit* dataBox(const QString& name, cs::db::Dataset* ds, const QString& field);

} // namespace cs::ui
