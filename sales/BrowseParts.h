#pragma once
// What the browsing windows of sales share: queries shown by column headings, and the date range
// of a year or one of its months for their month grids.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class QObject;
namespace cs::db { class Dataset; }

namespace cs::sales {

// A dataset showing only the given (field, heading) columns, in their order; the fields of
// amounts display "#,###.00".
cs::db::Dataset* headedQuery(QObject* parent, const QString& objectName,
                             const std::vector<std::pair<const char*, const char*>>& columns,
                             const QStringList& amounts = {});

// The days of the year in yearText (month 0) or of one of its months as the date texts
// [from, to); false when the text is no year.
bool yearMonthRange(const QString& yearText, int month, QString* from, QString* to);

} // namespace cs::sales
