#pragma once
// Openers of the query, chart and analysis windows of the report side, for the main window and
// the windows that open them: create into the instance pointer, setters, PrepareForm, show.
#include <QString>

class QWidget;

namespace cs::reports {

} // namespace cs::reports
