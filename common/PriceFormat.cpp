/*
 * Builds the quantity display format from the Digit of the first company row and keeps the last
 * one built in PriceFormat; both setters query the database again on each call.
 */
#include "common/PriceFormat.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

QString PriceFormat;

QString QuantityFormat(const QVariant& digit)
{
    int n = digit.isNull() ? 0 : digit.toInt();
    if (n == 0)
        n = 2;
    // Digit 3 gives "#,##0.000"; a negative Digit gives "#,##0." with no zeros.
    return QStringLiteral("#,##0.") + QString(qMax(0, n), QLatin1Char('0'));
}

namespace {
QString buildFromCompany()
{
    // Only the first company row counts; an empty table means the default two places.
    PriceFormat = QuantityFormat(
        cs::db::scalar(QStringLiteral("SELECT Digit FROM sale_Company ORDER BY UniqueID LIMIT 1")));
    return PriceFormat;
}
} // namespace

QString SetPriceFormat(cs::db::Dataset& dataset, const QString& field)
{
    const QString format = buildFromCompany();
    dataset.field(field).displayFormat = format;
    return format;
}

QString SetReportPriceFormat() { return buildFromCompany(); }
