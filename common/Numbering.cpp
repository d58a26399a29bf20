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

int nextAfterTop(const char* sql)
{
    const QVariant top = cs::db::scalar(QString::fromLatin1(sql));
    return top.isNull() ? 1 : top.toInt() + 1;
}

} // namespace

std::optional<QString> nextDailyNumber(DailyKey key, const QDate& day)
{
    const KeyColumn k = keyColumn(key);
    const QString prefix = day.toString(QStringLiteral("yyyyMMdd"));
    cs::db::Query q(QStringLiteral("SELECT %1 FROM %2 WHERE %1 LIKE :pattern")
                        .arg(QString::fromLatin1(k.column), QString::fromLatin1(k.table)),
                    cs::db::Params{{QStringLiteral("pattern"), QString(u'%' + prefix + u'%')}});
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
