#pragma once
// The start and end date edits of the report board and the export window.
#include <QDate>
#include <QString>
#include <optional>

class QLineEdit;

namespace cs::reports {

// True when both edits hold a date. Otherwise a warning: "请输入开始和结束日期" when an edit has no
// text at all, badDate (by default "请输入正确的结束日期") when a text is no date (blanks included,
// whichever edit); the focus goes to the start edit.
bool checkPeriodEdits(QLineEdit* from, QLineEdit* to, const QString& badDate = QStringLiteral("请输入正确的结束日期"));

// The first day of the month typed as year and month digits: a year from earliestYear to 9999 and
// a month from 1 to 12; nullopt otherwise (an empty text included).
std::optional<QDate> monthFromText(const QString& yearText, const QString& monthText, int earliestYear = 1);

} // namespace cs::reports
