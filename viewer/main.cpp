#include "viewer/ReportView.h"
#include "platform/ui/Messages.h"
#include "platform/shell/Memory.h"
#include "platform/ui/QtTranslations.h"

#include <QApplication>

int main(int argc, char** argv)
{
    cs::shell::keepFreedMemoryForReuse();
    cs::ui::installQtTranslationsAtStart();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    // The viewer's message boxes are warnings about the chosen file or the printer.
    cs::ui::Messages::setTitle(QStringLiteral("警告"));
    cs::viewer::TReportView view;
    view.show();
    return app.exec();
}
