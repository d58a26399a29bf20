#pragma once
#include <QDate>
#include <QDateTime>

namespace cs {

// The one source of "today" in the program: tests set it, everything else reads it.
class Clock {
public:
    static QDate today();
    static QDateTime now();
    // A null date returns the clock to the system's local date.
    static void setToday(const QDate& d);
};

} // namespace cs
