/*
 * Builds the pieces of read-only windows: a dataset parented to a window whose fields take their
 * labels, amount format and order from a column table; a right-aligned, read-only line edit for
 * totals; and a read-only DbEdit bound to one field.
 */
#include "platform/ui/ReadOnly.h"
#include "platform/db/Dataset.h"
#include "platform/format/NumberFormat.h"
#include "platform/ui/DataControls.h"

namespace cs::ui {

cs::db::Dataset* readOnlyQuery(QObject* parent, const char* name, const char* sql, const std::vector<ListColumn>& columns)
{
    auto* ds = new cs::db::Dataset(parent);
    ds->setObjectName(QLatin1String(name));
    ds->setSql(QLatin1String(sql));
    QStringList visible;
    for (const ListColumn& c : columns) {
        cs::db::Field& f = ds->field(QLatin1String(c.field));
        f.label = QString::fromUtf8(c.title);
        // An amount column gets the shared amount display format and a right-aligned title, so its
        // heading lines up with its figures.
        if (c.amount) {
            f.displayFormat = QString::fromLatin1(cs::fmt::kAmountFormat);
            f.titleAlignment = Qt::AlignRight | Qt::AlignVCenter;
        }
        visible << QLatin1String(c.field);
    }
    // An empty column table skips setVisibleFields, which leaves every result column showing under
    // its own name.
    if (!visible.isEmpty())
        ds->setVisibleFields(visible);
    return ds;
}

QLineEdit* totalBox(const QString& name)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    return e;
}

DbEdit* dataBox(const QString& name, cs::db::Dataset* ds, const QString& field)
{
    auto* e = new DbEdit;
    e->setObjectName(name);
    e->bind(ds, field);
    e->setReadOnly(true);
    return e;
}

} // namespace cs::ui
