#include "viewer/OpenReport.h"
#include "platform/report/Document.h"
#include "platform/report/Preview.h"
#include "platform/report/Render.h"
#include "platform/ui/Messages.h"

#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <sys/stat.h>

namespace cs::viewer {

namespace {
PrinterProbe g_probe;
PrintSink g_sink;

bool printerInstalled()
{
    // A printer set up to write a file needs no printer.
    if (cs::report::printsToFile(cs::report::sharedPrinter()))
        return true;
    if (g_probe)
        return g_probe();
    return !QPrinterInfo::availablePrinterNames().isEmpty() || !QPrinterInfo::defaultPrinter().isNull();
}

bool printOut(const cs::report::Document& doc, QString* error)
{
    if (g_sink)
        return g_sink(doc, error);
    QPrinter& printer = cs::report::sharedPrinter();
    // Naming a printer would drop a file chosen in the printer set-up.
    if (!cs::report::printsToFile(printer) && printer.printerName().isEmpty())
        printer.setPrinterName(QPrinterInfo::defaultPrinter().printerName());
    return cs::report::printDocument(doc, printer, error);
}
} // namespace

void setPrinterProbe(PrinterProbe probe) { g_probe = std::move(probe); }
void setPrintSink(PrintSink sink) { g_sink = std::move(sink); }

void OpenReport(QWidget* owner, const QString& fileName, int mode)
{
    OpenReport(owner, QFile::encodeName(fileName), mode);
}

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
        cs::ui::Messages::error(error.isEmpty() ? cs::report::invalidFileMessage() : error);
        return;
    }
    if (mode == PreviewMode) {
        cs::report::PreviewDialog preview(owner);
        preview.setDocument(std::move(doc));
        preview.showModal();
        return;
    }
    if (!printerInstalled()) {
        cs::ui::Messages::warning(QStringLiteral("请确定打印机是否安装!"));
        return;
    }
    if (!printOut(doc, &error))
        cs::ui::Messages::warning(error.isEmpty() ? QStringLiteral("请确定打印机是否安装!") : error);
}

} // namespace cs::viewer
