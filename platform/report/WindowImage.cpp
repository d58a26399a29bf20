/*
 * Prints a window's current look on the shared printer. It checks that the printer is ready, grabs
 * the window, starts painting on the printer and draws the grab scaled to fit the page. If
 * painting cannot start, the user sees a warning that names either the output file or the missing
 * printer.
 */
#include "platform/report/WindowImage.h"
#include "platform/report/PrinterSetup.h"
#include "platform/report/Render.h"
#include "platform/ui/Messages.h"

#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QWidget>

namespace cs::report {

bool printWindowImage(QWidget* window)
{
    const QString noPrinter = QStringLiteral("请确定打印机是否安装!");
    if (!sharedPrinterReady(window))
        return false;
    // Grabbed before anything else can change what the window shows.
    const QPixmap image = window->grab();
    QPrinter& printer = readySharedPrinter();
    printer.setDocName(window->windowTitle());
    QPainter p;
    if (!beginPrinting(p, printer)) {
        cs::ui::Messages::warning(printsToFile(printer)
            ? QStringLiteral("不能写入打印文件 %1。").arg(QDir::toNativeSeparators(printer.outputFileName()))
            : noPrinter);
        return false;
    }
    const QRect page = p.viewport();
    QSize size = image.size();
    // The grab is scaled to fit the page with its aspect ratio kept, and the window is mapped to
    // the grab's own rectangle, so the pixmap is drawn in its own pixels and fills the scaled
    // area. For example, an 800×600 grab on a 4000×6000 page becomes 4000×3000 at the page's top
    // left.
    size.scale(page.size(), Qt::KeepAspectRatio);
    p.setViewport(page.x(), page.y(), size.width(), size.height());
    p.setWindow(image.rect());
    p.drawPixmap(0, 0, image);
    p.end();
    return true;
}

} // namespace cs::report
