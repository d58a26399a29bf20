#pragma once
// Dates as the program's date edits hold them ("yyyy-mm-dd" text) and as clerks type them.
#include <QDate>
#include <QString>
#include <optional>

namespace cs::fmt {

// Reads a date typed by a clerk: "2024-03-05", "2024-3-5", "2024/3/5", "2024.3.5", "20240305"
// or "2024年3月5日", with blanks around. One separator kind per date; the year has four
// digits. A day that does not exist ("2024-02-30") gives no date.
std::optional<QDate> parseDate(const QString& text);
// The typed date as 'YYYY-MM-DD', the form dates are stored and bound in; no value when the
// text is not a date.
std::optional<QString> normalizeDate(const QString& text);
// 'yyyy-MM-dd'; empty text for a null date.
QString formatDate(const QDate& date);

// 1 January of the date's year.
QDate firstDayOfYear(const QDate& date);

// A from..to range of days, both included.
struct Period {
    QDate from;
    QDate to;
};
// The default period of the query windows: 1 January of today's year to today, today taken
// from cs::Clock.
Period defaultPeriod();
Period defaultPeriod(const QDate& today);

} // namespace cs::fmt
