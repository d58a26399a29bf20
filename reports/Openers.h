#pragma once
// Openers of the query, chart and analysis windows of the report side, for the main window and
// the windows that open them: create into the instance pointer, setters, PrepareForm, show.
#include <QString>

class QWidget;

namespace cs::reports {

// The query windows, modal and read-only.
void OpenQDailyInfo(QWidget* owner);     // TQDailyInfo
void OpenQArrageList(QWidget* owner);    // TQArrageList
void OpenQContractLess(QWidget* owner);  // TQContractLess

} // namespace cs::reports
