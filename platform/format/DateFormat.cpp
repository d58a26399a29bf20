/*
 * Reads a date a clerk typed in one of three shapes, checks it through QDate and writes it back as
 * yyyy-MM-dd text; the default query period runs from 1 January to a given or clock-supplied
 * today.
 */
#include "platform/format/DateFormat.h"
#include "platform/db/Clock.h"

#include <QRegularExpression>

namespace cs::fmt {

std::optional<QDate> parseDate(const QString& text)
{
    // Full-width digits and separators from a Chinese input method read as their ASCII forms.
    const QString t = text.normalized(QString::NormalizationForm_KC).trimmed();
    // The back-reference \2 makes the second separator repeat the first, so "2024-3/5" matches no
    // pattern.
    static const QRegularExpression separated(
        QStringLiteral(R"(^([0-9]{4})([-/.])([0-9]{1,2})\2([0-9]{1,2})$)"));
    // Month and day need exactly two digits each here, so "2024035" is refused.
    static const QRegularExpression compact(QStringLiteral(R"(^([0-9]{4})([0-9]{2})([0-9]{2})$)"));
    // The closing 日 is optional: "2024年3月5" reads as 5 March 2024.
    static const QRegularExpression chinese(
        QStringLiteral(u"^([0-9]{4})年([0-9]{1,2})月([0-9]{1,2})日?$"));

    int y = 0, m = 0, d = 0;
    if (const auto s = separated.match(t); s.hasMatch()) {
        y = s.captured(1).toInt();
        m = s.captured(3).toInt();
        d = s.captured(4).toInt();
    } else if (const auto c = compact.match(t); c.hasMatch()) {
        y = c.captured(1).toInt();
        m = c.captured(2).toInt();
        d = c.captured(3).toInt();
    } else if (const auto z = chinese.match(t); z.hasMatch()) {
        y = z.captured(1).toInt();
        m = z.captured(2).toInt();
        d = z.captured(3).toInt();
    } else {
        return std::nullopt;
    }
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QString> normalizeDate(const QString& text)
{
    const auto d = parseDate(text);
    if (!d)
        return std::nullopt;
    return formatDate(*d);
}

QString formatDate(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QDate firstDayOfYear(const QDate& date)
{
    return QDate(date.year(), 1, 1);
}

Period defaultPeriod()
{
    return defaultPeriod(cs::Clock::today());
}

// For today 2024-05-10 this gives 2024-01-01 to 2024-05-10; on 1 January both ends are the same
// day.
Period defaultPeriod(const QDate& today)
{
    return {firstDayOfYear(today), today};
}

} // namespace cs::fmt
