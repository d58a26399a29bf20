#pragma once
#include <QFont>

namespace cs::ui {

// The font every window of the program is drawn in. Grids size their columns in it, so tests
// that measure a grid set it as the program does.
QFont programFont();

// Makes programFont() the application's font; call once the application object exists.
void useProgramFont();

} // namespace cs::ui
