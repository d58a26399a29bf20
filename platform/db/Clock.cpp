/*
 * Gives today and the current time from the system clock, or from a date fixed through setToday,
 * keeping the real time of day.
 */
#include "platform/db/Clock.h"

namespace cs {
namespace {
QDate g_fixed;
}

QDate Clock::today() { return g_fixed.isValid() ? g_fixed : QDate::currentDate(); }

QDateTime Clock::now()
{
    if (!g_fixed.isValid())
        return QDateTime::currentDateTime();
    return QDateTime(g_fixed, QTime::currentTime());
}

void Clock::setToday(const QDate& d) { g_fixed = d; }

} // namespace cs
