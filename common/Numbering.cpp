#include "common/Numbering.h"
#include "platform/db/Clock.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"

#include <QRegularExpression>
#include <QSet>

namespace cs::sales {

namespace {

constexpr int kLastSuffix = 999;

struct KeyColumn {
    const char* table;
    const char* column;
};

KeyColumn keyColumn(DailyKey key)
{
    switch (key) {
    case DailyKey::Contract: return {"sale_Contract", "ContractID"};
    case DailyKey::Consignment: return {"sale_Consignment", "ConsigID"};
    case DailyKey::Customer: return {"sale_Customer", "CustomerID"};
    }
    return {"sale_Contract", "ContractID"};
}

// The last three characters read as a decimal integer after any blanks, with an optional sign:
// a typed tail "-12" reads as -12.
std::optional<int> suffixOf(const QString& value)
{
    static const QRegularExpression integer(QStringLiteral("^ *[+-]?[0-9]+$"));
    const QString tail = value.right(3);
    if (!integer.match(tail).hasMatch())
        return std::nullopt;
    return tail.toInt();
}

QString numberFor(const QString& prefix, int suffix)
{
    return prefix + u'-' + QStringLiteral("%1").arg(suffix, 3, 10, QChar(u'0'));
}

// The condition of the key columns' partial indexes: a value with a run of eight digits that is
// not of the daily form, so one typed by hand that may hold a date after other text. The text is
// the indexes' own, word for word, or the engine would not use them.
QString typedWithEightDigits(const QString& column)
{
    return QStringLiteral("%1 GLOB '*[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]*'"
                          " AND %1 NOT GLOB '[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]-[0-9][0-9][0-9]'")
        .arg(column);
}

int nextAfterTop(const char* sql)
{
    const QVariant top = cs::db::scalar(QString::fromLatin1(sql));
    return top.isNull() ? 1 : top.toInt() + 1;
}

} // namespace

QString dailyNumberStatement(DailyKey key)
{
    const KeyColumn k = keyColumn(key);
    const QString column = QString::fromLatin1(k.column);
    // Every value that holds the date anywhere, read without walking the table: a value of the
    // daily form holds eight digits only at its start, so it is found in the range of the
    // column's index that begins with the date; any other value that holds the date has a run of
    // eight digits and is one of the few typed by hand that the partial index keeps.
    return QStringLiteral("SELECT %1 FROM %2 WHERE %1 >= :from AND %1 < :to"
                          " UNION ALL SELECT %1 FROM %2 WHERE %3 AND %1 LIKE :pattern")
        .arg(column, QString::fromLatin1(k.table), typedWithEightDigits(column));
}

std::optional<QString> nextDailyNumber(DailyKey key, const QDate& day)
{
    const QString prefix = day.toString(QStringLiteral("yyyyMMdd"));
    // The values that begin with the date lie from the date up to the date with its last digit
    // one higher.
    cs::db::Query q(dailyNumberStatement(key),
                    cs::db::Params{{QStringLiteral("from"), prefix},
                                   {QStringLiteral("to"), prefix.left(7) + QChar(prefix.at(7).unicode() + 1)},
                                   {QStringLiteral("pattern"), QString(u'%' + prefix + u'%')}});
    q.exec();
    int highest = 0;
    QSet<QString> taken;
    while (q.next()) {
        const QString value = q.value(0).toString();
        taken.insert(value.trimmed());
        // A hand-typed number with a tail that is no integer says nothing about the day's
        // count; passing over it keeps numbering going for everyone else that day.
        if (const auto suffix = suffixOf(value); suffix && *suffix > highest)
            highest = *suffix;
    }
    // The proposal is never a number already stored, whatever else the column holds.
    for (int suffix = highest + 1; suffix <= kLastSuffix; ++suffix) {
        const QString number = numberFor(prefix, suffix);
        if (!taken.contains(number))
            return number;
    }
    return std::nullopt;
}

std::optional<QString> NextContractID()
{
    return nextDailyNumber(DailyKey::Contract, cs::Clock::today());
}

std::optional<QString> NextConsigID()
{
    return nextDailyNumber(DailyKey::Consignment, cs::Clock::today());
}

std::optional<QString> NextCustomerID()
{
    return nextDailyNumber(DailyKey::Customer, cs::Clock::today());
}

void warnDailyNumbersUsedUp()
{
    cs::ui::Messages::warning(QString::fromUtf16(kDailyNumbersUsedUp));
}

int nextUniqueOrderID()
{
    return nextAfterTop("SELECT UniqueOrderID FROM sale_ContractList"
                        " ORDER BY UniqueOrderID DESC LIMIT 1");
}

int nextUniqueConsigIDAfterLastInserted()
{
    return nextAfterTop("SELECT UniqueConsigID FROM sale_ConsignmentList"
                        " ORDER BY UniqueID DESC LIMIT 1");
}

int nextUniqueConsigIDHighest()
{
    return nextAfterTop("SELECT UniqueConsigID FROM sale_ConsignmentList"
                        " ORDER BY UniqueConsigID DESC LIMIT 1");
}

int nextUniqueCollection()
{
    return nextAfterTop("SELECT UniqueCollection FROM sale_Payment"
                        " ORDER BY UniqueID DESC LIMIT 1");
}

} // namespace cs::sales
