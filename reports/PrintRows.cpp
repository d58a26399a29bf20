/*
 * Lays out one boxed total row across a report table's columns.
 */
#include "reports/PrintRows.h"

namespace cs::reports {
using namespace cs::report;

void addSumRow(Band& band, const QString& caption, const std::vector<PrintColumn>& columns, int firstSum,
               const QStringList& sums, double rowH)
{
    band.setHeight(rowH);
    double x = 0;
    // x ends as the width of the columns before firstSum. For widths 30 and 20 with firstSum 2,
    // the caption box is 50 wide and its text sits 1 inside each edge.
    for (int i = 0; i < firstSum && i < int(columns.size()); ++i)
        x += columns[size_t(i)].width;
    band.box({0, 0, x, rowH});
    band.label(caption, {1, 0, x - 2, rowH}).right().bold();
    for (size_t i = size_t(firstSum); i < columns.size(); ++i) {
        const PrintColumn& c = columns[i];
        band.box({x, 0, c.width, rowH});
        const QString field = QString::fromLatin1(c.field);
        if (sums.contains(field))
            band.expr(QStringLiteral("SUM(%1)").arg(field), {x + 1, 0, c.width - 2, rowH})
                .mask(QStringLiteral("#,###.00")).right().shrinkToFit();
        x += c.width;
    }
}

} // namespace cs::reports
