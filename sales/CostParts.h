#pragma once
// What the transport-cost and expense windows share.
#include <QString>
#include <QVariantMap>
#include <initializer_list>

namespace cs::db { class Dataset; }

namespace cs::sales {

// Closes a query, gives it a new statement and its parameters, opens it again.
void reopenQuery(cs::db::Dataset* ds, const QString& sql, const QVariantMap& params);
// Reopens a query on its statement as it is.
void reopenQuery(cs::db::Dataset* ds);
// Whether every named field of the current record holds a value (blank text is none).
bool hasValues(const cs::db::Dataset& ds, std::initializer_list<const char*> fields);

} // namespace cs::sales
