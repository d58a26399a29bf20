#include "sales/BrowseParts.h"
#include "platform/db/Dataset.h"
#include "platform/format/NumberFormat.h"

#include <QDate>

namespace cs::sales {

cs::db::Dataset* headedQuery(QObject* parent, const QString& objectName,
                             const std::vector<std::pair<const char*, const char*>>& columns, const QStringList& amounts)
{
    auto* ds = new cs::db::Dataset(parent);
    ds->setObjectName(objectName);
    QStringList visible;
    for (const auto& [field, title] : columns) {
        ds->field(QString::fromLatin1(field)).label = QString::fromUtf8(title);
        visible << QString::fromLatin1(field);
    }
    for (const QString& f : amounts)
        ds->field(f).displayFormat = QString::fromLatin1(cs::fmt::kAmountFormat);
    ds->setVisibleFields(visible);
    return ds;
}

bool yearMonthRange(const QString& yearText, int month, QString* from, QString* to)
{
    bool ok = false;
    const int year = yearText.toInt(&ok);
    if (!ok || year < 1 || year > 9998 || month < 0 || month > 12)
        return false;
    const QDate start = month == 0 ? QDate(year, 1, 1) : QDate(year, month, 1);
    const QDate end = month == 0 ? start.addYears(1) : start.addMonths(1);
    *from = start.toString(Qt::ISODate);
    *to = end.toString(Qt::ISODate);
    return true;
}

} // namespace cs::sales
