#pragma once

class QTranslator;

namespace cs::ui {

// Qt's own dialogs and buttons (file, font, colour and print dialogs, standard buttons) speak the
// program's language: Chinese, whatever the desktop's locale says.

// Makes Chinese (China) the program's locale, whatever the system's: dates, month and day names
// and numbers in Qt's widgets and dialogs follow it.
void useChineseLocale();

// Uses the Chinese locale and installs Qt's Chinese translations (qtbase_zh_CN from Qt's
// translations folder) into the running application. Returns the translator, owned by the
// application, or null when the translations are not installed (Qt's texts then stay English).
QTranslator* installQtTranslations();

// Does both as soon as the application object exists (at once when it already does), so a
// program's main() can ask for them before it creates the application.
void installQtTranslationsAtStart();

} // namespace cs::ui
