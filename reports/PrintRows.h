#pragma once
// Boxed total rows under the columns of a report table (group footers, summaries).
#include "platform/report/PrintForm.h"

#include <QStringList>

namespace cs::reports {

// A caption boxed over the columns before firstSum, then one box per later column holding
// SUM(field) under "#,###.00" for the fields named in sums, empty for the others.
void addSumRow(cs::report::Band& band, const QString& caption, const std::vector<cs::report::PrintColumn>& columns,
               int firstSum, const QStringList& sums, double rowH);

} // namespace cs::reports
