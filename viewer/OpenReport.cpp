/*
 * Loads a saved report by its file system bytes, then shows it in a modal preview or sends it to
 * the shared printer, reporting any failure in a message box. Tests can replace both the printer
 * check and the printing through setter functions.
 */
#include "viewer/OpenReport.h"
#include "platform/report/Document.h"
#include "platform/report/Preview.h"
#include "platform/report/Render.h"
#include "platform/ui/Messages.h"

#include <QFile>
#include <QPrinter>
#include <sys/stat.h>

namespace cs::viewer {

namespace {
// Empty unless a test sets it; while empty, printing goes to the shared printer.
PrintSink g_sink;

bool printOut(const cs::report::Document& doc, QString* error)
{
    if (g_sink)
        return g_sink(doc, error);
    return cs::report::printDocument(doc, cs::report::readySharedPrinter(), error);
}
} // namespace

void setPrinterProbe(PrinterProbe probe) { cs::report::setPrinterProbe(std::move(probe)); }
void setPrintSink(PrintSink sink) { g_sink = std::move(sink); }

void OpenReport(QWidget* owner, const QString& fileName, int mode)
{
    OpenReport(owner, QFile::encodeName(fileName), mode);
}

// An empty path counts as missing. stat follows links, so a dangling link also counts as missing.
bool nativeFileExists(const QByteArray& nativePath)
{
    struct stat st {};
    return !nativePath.isEmpty() && ::stat(nativePath.constData(), &st) == 0;
}

void OpenReport(QWidget* owner, const QByteArray& nativePath, int mode)
{
    cs::report::Document doc;
    QString error;
    // Only a regular file is read, without waiting on a pipe or a device.
    if (!doc.loadNative(nativePath, &error)) {
        // A load that fails without text falls back to the generic invalid-file message.
        cs::ui::Messages::error(error.isEmpty() ? cs::report::invalidFileMessage() : error);
        return;
    }
    if (mode == PreviewMode) {
        cs::report::PreviewDialog preview(owner);
        preview.setDocument(std::move(doc));
        preview.showModal();
        return;
    }
    // The printer check comes before printing, so no print is attempted without one.
    if (!cs::report::sharedPrinterUsable()) {
        cs::ui::Messages::warning(QStringLiteral("请确定打印机是否安装!"));
        return;
    }
    if (!printOut(doc, &error))
        cs::ui::Messages::warning(error.isEmpty() ? QStringLiteral("请确定打印机是否安装!") : error);
}

} // namespace cs::viewer
