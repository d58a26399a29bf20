/*
 * Builds and reopens the datasets behind the sales browsing windows, and lays out their managing
 * windows. yearMonthRange turns a year text into a half-open ISO date range, which openDateRange
 * and openYear bind as :From and :To. reopenList rebuilds a statement from its select, where and
 * order parts. The scratch-table helpers delete rows and read Num × Price with direct SQL,
 * splicing the table's name into the statement text.
 */
#include "sales/BrowseParts.h"
#include "common/MasterForm.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/format/NumberFormat.h"
#include "platform/ui/AmountChecks.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"

#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cs::sales {

// Each listed field gets its heading and joins the visible fields in the given order. A field in
// amounts gets the amount format even when it is not listed, but it is only shown if it is also in
// columns.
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

// Month 0 stands for the whole year. For example, "2023" with month 0 gives "2023-01-01" to
// "2024-01-01", and with month 2 gives "2023-02-01" to "2023-03-01". Text that is not a number, or
// a value out of range, returns false and leaves from and to untouched.
bool yearMonthRange(const QString& yearText, int month, QString* from, QString* to)
{
    bool ok = false;
    const int year = yearText.toInt(&ok);
    // The upper limit of 9998 keeps the end date, one year or one month after the start, in year
    // 9999 at most.
    if (!ok || year < 1 || year > 9998 || month < 0 || month > 12)
        return false;
    const QDate start = month == 0 ? QDate(year, 1, 1) : QDate(year, month, 1);
    const QDate end = month == 0 ? start.addYears(1) : start.addMonths(1);
    *from = start.toString(Qt::ISODate);
    *to = end.toString(Qt::ISODate);
    return true;
}

void openDateRange(cs::db::Dataset* ds, const QString& from, const QString& to)
{
    // The dataset is closed first so that the new parameter values take effect when it is opened
    // again.
    ds->close();
    ds->setParam(QStringLiteral("From"), from);
    ds->setParam(QStringLiteral("To"), to);
    ds->open();
}

bool openYear(cs::db::Dataset* months, const QString& yearText)
{
    QString from, to;
    if (!yearMonthRange(yearText, 0, &from, &to))
        return false;
    openDateRange(months, from, to);
    return true;
}

void reopenList(cs::db::Dataset* ds, const QString& select, const QString& where, const QString& order,
                const QVariantMap& params)
{
    ds->close();
    // " WHERE " is added only for a non-empty condition, while " ORDER BY " is always added. So
    // "SELECT * FROM t" with no condition and order "ID" becomes "SELECT * FROM t ORDER BY ID".
    ds->setSql(select + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where) + QStringLiteral(" ORDER BY ")
               + order);
    // Parameters are bound after setSql, against the new statement.
    for (auto it = params.begin(); it != params.end(); ++it)
        ds->setParam(it.key(), it.value());
    ds->open();
}

void layOutManager(QWidget* window, const ManagerParts& parts)
{
    auto* yearRow = new QHBoxLayout;
    yearRow->addWidget(new QLabel(QStringLiteral("年度：")));
    yearRow->addWidget(parts.year);
    yearRow->addWidget(parts.refresh);
    auto* left = new QVBoxLayout;
    left->addLayout(yearRow);
    // Each period grid gets stretch 1, so they share the left column's height equally.
    for (QWidget* grid : parts.periods)
        left->addWidget(grid, 1);

    auto* findRow = new QHBoxLayout;
    findRow->addWidget(new QLabel(parts.findCaption));
    findRow->addWidget(parts.find, 1);
    findRow->addWidget(parts.findButton);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : parts.buttons)
        buttons->addWidget(b);
    buttons->addStretch();
    auto* right = new QVBoxLayout;
    right->addLayout(findRow);
    // The list and the lines split the right column's height 3 to 2.
    right->addWidget(parts.list, 3);
    right->addWidget(parts.lines, 2);
    right->addLayout(buttons);

    // The periods take what their columns need, the documents the rest.
    for (QWidget* grid : parts.periods)
        if (auto* g = qobject_cast<cs::ui::DbGrid*>(grid))
            g->setWidthFromColumns(true);
    // Passing window as the parent installs this layout on it. The right side's stretch of 1 makes
    // it take the width the periods leave free.
    auto* top = new QHBoxLayout(window);
    top->addLayout(left);
    top->addLayout(right, 1);
}

// The three widgets are created without a parent and handed back through the out-pointers; the
// caller places them.
void newMoveButtons(QPushButton** right, QPushButton** left, QCheckBox** all)
{
    *right = cs::masterdata::pushButton(QStringLiteral("SendRight"), QStringLiteral(">>"));
    (*right)->setToolTip(QStringLiteral("发出"));
    *left = cs::masterdata::pushButton(QStringLiteral("SendLeft"), QStringLiteral("<<"));
    (*left)->setToolTip(QStringLiteral("取消发出"));
    *all = new QCheckBox(QStringLiteral("全部"));
    (*all)->setObjectName(QStringLiteral("SendAll"));
    (*all)->setToolTip(QStringLiteral("打上勾，然后点>>或者<<可成批发货"));
}

void removeScratchRows(cs::db::Dataset* scratch, const QString& table, bool all)
{
    // The deletion below goes straight to the table with SQL, not through the dataset, so an
    // unposted edit is cancelled first rather than left pending.
    if (scratch->isEditing())
        scratch->cancel();
    if (all)
        cs::db::execute(QStringLiteral("DELETE FROM %1").arg(table));
    else
        cs::db::execute(QStringLiteral("DELETE FROM %1 WHERE UniqueID = :id").arg(table),
                        cs::db::Params{{"id", scratch->value(QStringLiteral("UniqueID"))}});
}

bool scratchAmountsFit(const QString& table)
{
    std::vector<double> amounts;
    // Amounts are collected in UniqueID order, each as Num × Price in double. An empty table
    // passes an empty list to amountsFit.
    cs::db::Query q(QStringLiteral("SELECT Num, Price FROM %1 ORDER BY UniqueID").arg(table));
    q.exec();
    while (q.next())
        amounts.push_back(q.value(0).toDouble() * q.value(1).toDouble());
    return cs::ui::amountsFit(amounts);
}

cs::db::Dataset* productLevel(QObject* parent, const QString& objectName, const QString& table, const QString& key,
                              const QString& column, const QString& heading)
{
    auto* ds = new cs::db::Dataset(parent);
    ds->setObjectName(objectName);
    ds->setTable(table, key);
    ds->setReadOnly(true);
    ds->field(column).label = heading;
    ds->setVisibleFields({column});
    return ds;
}

void showUnder(cs::db::Dataset* level, cs::db::Dataset* upper, const QString& upperKey)
{
    level->close();
    // When the upper level has no rows, the filter uses empty text instead of a current key value.
    level->setFilter(upperKey, upper->isEmpty() ? QVariant(QString()) : upper->value(upperKey));
    level->open();
}

bool checkDiscount(double percent)
{
    // Both bounds are inclusive: 0 and 100 pass, while 100.5 or -1 warn. A NaN fails both
    // comparisons and warns as well.
    if (percent >= 0 && percent <= 100)
        return true;
    cs::ui::Messages::warning(QStringLiteral("请输入正确的折扣"));
    return false;
}

} // namespace cs::sales
