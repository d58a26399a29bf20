#include "sales/CostParts.h"
#include "platform/db/Dataset.h"

namespace cs::sales {

void reopenQuery(cs::db::Dataset* ds, const QString& sql, const QVariantMap& params)
{
    ds->close();
    ds->setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        ds->setParam(it.key(), it.value());
    ds->open();
}

void reopenQuery(cs::db::Dataset* ds)
{
    ds->close();
    ds->open();
}

bool hasValues(const cs::db::Dataset& ds, std::initializer_list<const char*> fields)
{
    for (const char* f : fields) {
        const QVariant v = ds.value(QString::fromLatin1(f));
        if (v.isNull() || v.toString().trimmed().isEmpty())
            return false;
    }
    return true;
}

} // namespace cs::sales
