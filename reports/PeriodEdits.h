#pragma once
// The start and end date edits of the report board and the export window.
#include <QString>

class QLineEdit;

namespace cs::reports {

// True when both edits hold a date. Otherwise a warning: "请输入开始和结束日期" when an edit has no
// text at all, badDate (by default "请输入正确的结束日期") when a text is no date (blanks included,
// whichever edit); the focus goes to the start edit.
bool checkPeriodEdits(QLineEdit* from, QLineEdit* to, const QString& badDate = QStringLiteral("请输入正确的结束日期"));

} // namespace cs::reports
