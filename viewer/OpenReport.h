#pragma once
// Opening a saved report (*.qrp): preview it truly modally, or print it.
#include <QByteArray>
#include <QString>
#include <functional>

class QWidget;

namespace cs::report {
class Document;
}

namespace cs::viewer {

enum OpenMode { PreviewMode = 0, PrintMode = 1 };

// mode 0 previews the file modally, mode 1 prints it. A file that is not a saved report gives
// a clear error box and nothing else; printing without a usable printer warns
// "请确定打印机是否安装!" and prints nothing.
void OpenReport(QWidget* owner, const QString& fileName, int mode);
// The same by the file system's own bytes for the name (names in a legacy encoding).
void OpenReport(QWidget* owner, const QByteArray& nativePath, int mode);

// Whether something stands under the name (a file, or anything a name can show).
bool nativeFileExists(const QByteArray& nativePath);

// Tests replace the question whether a usable printer is installed and the printing itself.
using PrinterProbe = std::function<bool()>;
void setPrinterProbe(PrinterProbe probe);
using PrintSink = std::function<bool(const cs::report::Document&, QString* error)>;
void setPrintSink(PrintSink sink);

} // namespace cs::viewer
