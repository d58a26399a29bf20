#pragma once
// Qt's own file dialog in the program's language. The program runs in the Chinese locale
// whatever the desktop's (QtTranslations.h), but Qt's file list writes its dates and sizes in the
// system's locale and names folders through a text the Chinese translations do not carry, so
// under an English or C system locale a clerk would read "Folder" and "14 Dec 2026". The dialogs
// of both programs are shown through here, so their lists follow the program's locale.
#include <QString>

class QFileDialog;
class QWidget;

namespace cs::ui {

// Asks for a file to write or to read with Qt's dialog (through execModal). Returns the chosen
// path, or an empty string when the user cancelled.
QString askSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
QString askOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);

// Makes a dialog's file list speak the program's locale: type names of folders and drives in
// Chinese, dates and sizes in the default locale. A native dialog of the desktop keeps its own.
void followProgramLocale(QFileDialog* dialog);

} // namespace cs::ui
