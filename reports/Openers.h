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
// The distribution windows, modal.
void OpenQAreaSend(QWidget* owner);
void OpenQProduct(QWidget* owner);
void OpenQProductGroup(QWidget* owner);
void OpenQCustomerGroupSend(QWidget* owner);
void OpenQFee(QWidget* owner);
// The chart windows: the year analysis and the product line modal; the ageing chart modeless, and
// brought to the front when it is open already.
void OpenAnalyze_Company(QWidget* owner);
void OpenAnalyze_Arrage(QWidget* owner);
void OpenAnalyze_ProductLine(QWidget* owner);
// The query windows, modal and read-only.
void OpenQDailyInfo(QWidget* owner);     // TQDailyInfo
void OpenQArrageList(QWidget* owner);    // TQArrageList
void OpenQContractLess(QWidget* owner);  // TQContractLess

} // namespace cs::reports
