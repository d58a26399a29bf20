#pragma once
// Openers of the query, chart and analysis windows of the report side, for the main window and
// the windows that open them: create into the instance pointer, setters, PrepareForm, show.
#include <QString>

class QWidget;

namespace cs::reports {

// "综合信息查询", modal.
void OpenQCollageInfo(QWidget* owner);
// "销售业绩" (per salesman, a year) and "片区销售业绩" (per department, a date range), modal.
void OpenQGrade(QWidget* owner);
void OpenQDepartGrade(QWidget* owner);

} // namespace cs::reports
