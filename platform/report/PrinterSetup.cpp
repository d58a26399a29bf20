/*
 * Keeps the shared printer's choice between a named printer and a PDF file across runs in an INI
 * settings file, and provides the dialog that changes that choice. rememberPrinterChoice records
 * which settings file to use and loads the stored choice into the shared printer. After that,
 * every confirmed choice is written back to the same file through storeChoice, whether it comes
 * from PrinterSetupDialog::accept or from the file question asked by sharedPrinterReady. The
 * dialog only edits its own widgets and writes to its printer on accept, once the file name, its
 * folder and the page range have passed their checks.
 */
#include "platform/report/PrinterSetup.h"
#include "platform/report/Render.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Messages.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace cs::report {

namespace {

// Empty until rememberPrinterChoice sets it; while it stays empty, storeChoice writes nothing.
QString& choiceFile()
{
    static QString file;
    return file;
}

// When set, this replaces the save-file dialog in sharedPrinterReady; while empty, the dialog is
// used.
std::function<QString(QWidget*)>& fileQuestion()
{
    static std::function<QString(QWidget*)> question;
    return question;
}

const QString kPrinterKey = QStringLiteral("Printer/Name");
const QString kFileKey = QStringLiteral("Printer/File");

// A name for a PDF file as printing needs it: absolute, with ".pdf" when it has no suffix. Empty
// when it names no file.
QString pdfFileName(const QString& typed)
{
    // Example: " report " becomes "report.pdf", then an absolute path under the current directory;
    // "a.txt" keeps its suffix; the name of an existing folder gives an empty result.
    QString file = typed.trimmed();
    if (file.isEmpty() || QFileInfo(file).isDir())
        return {};
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".pdf");
    return QFileInfo(file).absoluteFilePath();
}

void printIntoFile(QPrinter& printer, const QString& file)
{
    // Both the PDF format and a non-empty file name are needed for printsToFile to count the
    // printer as writing a file.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
}

// Stores the shared printer's choice. A settings file that cannot be written is said: the choice
// still holds until the program ends.
void storeChoice(const QPrinter& printer)
{
    // Only the shared printer's choice is stored, so a dialog opened on any other printer changes
    // that printer alone.
    if (choiceFile().isEmpty() || &printer != &sharedPrinter())
        return;
    QSettings ini(choiceFile(), QSettings::IniFormat);
    const bool toFile = printsToFile(printer);
    // One key holds a value and the other is empty, so that reading it back finds either a printer
    // name or a file, never both.
    ini.setValue(kPrinterKey, toFile ? QString() : printer.printerName());
    ini.setValue(kFileKey, toFile ? printer.outputFileName() : QString());
    // Writing now makes a failed write show in status here, where it can still be reported.
    ini.sync();
    if (ini.status() != QSettings::NoError)
        cs::ui::Messages::warning(QStringLiteral("打印设置不能保存到 %1，下次启动时需要重新设置。")
                                      .arg(QDir::toNativeSeparators(choiceFile())));
}

} // namespace

void rememberPrinterChoice(const QString& settingsFile)
{
    // Recorded even when the file does not exist yet, so that the first confirmed choice creates
    // it.
    choiceFile() = settingsFile;
    // Only a regular file is read, as for the rest of the settings.
    if (settingsFile.isEmpty() || !QFileInfo(settingsFile).isFile())
        return;
    const QSettings ini(settingsFile, QSettings::IniFormat);
    QPrinter& printer = sharedPrinter();
    const QString file = pdfFileName(ini.value(kFileKey).toString());
    const QString name = ini.value(kPrinterKey).toString();
    // A stored file takes precedence over a stored name. A name that is no longer among the
    // installed printers is ignored, and the printer keeps its present setting.
    if (!file.isEmpty()) {
        printIntoFile(printer, file);
    } else if (!name.isEmpty() && QPrinterInfo::availablePrinterNames().contains(name)) {
        // Clearing the file name and returning to the native format undoes any earlier file
        // choice, so printsToFile becomes false.
        printer.setOutputFileName(QString());
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(name);
    }
}

void setPrintFileQuestion(std::function<QString(QWidget*)> question) { fileQuestion() = std::move(question); }

bool sharedPrinterReady(QWidget* parent)
{
    if (sharedPrinterUsable())
        return true;
    // The answer passes through pdfFileName whichever way it was asked. So a cancelled answer, an
    // empty one or a folder yields false and leaves the printer unchanged.
    const QString typed = fileQuestion()
        ? fileQuestion()(parent)
        : cs::ui::askSaveFileName(parent, PrinterSetupDialog::fileEntryText(), QString(),
                                  QStringLiteral("PDF 文件 (*.pdf)"));
    const QString file = pdfFileName(typed);
    if (file.isEmpty())
        return false;
    printIntoFile(sharedPrinter(), file);
    // Stored just like a choice made in the dialog, so the next start prints into the same file
    // without asking.
    storeChoice(sharedPrinter());
    return true;
}

QString PrinterSetupDialog::fileEntryText() { return QStringLiteral("打印到文件 (PDF)"); }

PrinterSetupDialog::PrinterSetupDialog(QPrinter* printer, QWidget* parent) : QDialog(parent), m_printer(printer)
{
    setObjectName("PrinterSetupDialog");
    setWindowTitle(QStringLiteral("打印设置"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // Printers by name; the last entry, with no name, writes a file.
    m_printerBox = new QComboBox(this);
    // Each item's data is the printer's name, and the file entry's data is empty; printerChanged
    // and accept recognise the file entry by that empty data.
    m_printerBox->setObjectName("PrinterName");
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        m_printerBox->addItem(name, name);
    m_printerBox->addItem(fileEntryText(), QString());
    m_file = new QLineEdit(this);
    m_file->setObjectName("OutputFile");
    // Wide enough to show a whole path, not only its last characters.
    m_file->setMinimumWidth(m_file->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 80);
    m_browse = new QPushButton(QStringLiteral("浏览..."), this);
    m_browse->setObjectName("BrowseFile");
    m_browse->setAutoDefault(false);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(m_browse);

    m_paper = new QComboBox(this);
    m_paper->setObjectName("PaperSize");
    // A fixed list of sizes; the printer's present size is appended further down when it is not
    // among them.
    for (QPageSize::PageSizeId id : {QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::B4, QPageSize::B5,
                                     QPageSize::Letter, QPageSize::Legal})
        m_paper->addItem(QPageSize::name(id), int(id));
    m_portrait = new QRadioButton(QStringLiteral("纵向"), this);
    m_portrait->setObjectName("Portrait");
    m_landscape = new QRadioButton(QStringLiteral("横向"), this);
    m_landscape->setObjectName("Landscape");
    auto* orientation = new QHBoxLayout;
    orientation->addWidget(m_portrait);
    orientation->addWidget(m_landscape);
    orientation->addStretch();

    auto* printerGroup = new QGroupBox(QStringLiteral("打印机"), this);
    auto* printerForm = new QFormLayout(printerGroup);
    printerForm->addRow(QStringLiteral("名称："), m_printerBox);
    printerForm->addRow(QStringLiteral("文件："), fileRow);
    auto* paperGroup = new QGroupBox(QStringLiteral("纸张"), this);
    auto* paperForm = new QFormLayout(paperGroup);
    paperForm->addRow(QStringLiteral("大小："), m_paper);
    paperForm->addRow(QStringLiteral("方向："), orientation);

    auto* rangeGroup = new QGroupBox(QStringLiteral("打印范围"), this);
    m_rangeBox = rangeGroup;
    m_allPages = new QRadioButton(QStringLiteral("全部"), rangeGroup);
    m_allPages->setObjectName("AllPages");
    m_pageRange = new QRadioButton(QStringLiteral("页码范围"), rangeGroup);
    m_pageRange->setObjectName("PageRange");
    m_from = new QSpinBox(rangeGroup);
    m_from->setObjectName("FromPage");
    m_to = new QSpinBox(rangeGroup);
    m_to->setObjectName("ToPage");
    auto* range = new QHBoxLayout(rangeGroup);
    range->addWidget(m_allPages);
    range->addWidget(m_pageRange);
    range->addWidget(m_from);
    range->addWidget(new QLabel(QStringLiteral("至"), rangeGroup));
    range->addWidget(m_to);
    range->addStretch();
    // Stays hidden until setPageCount is called; while it is hidden, accept neither checks nor
    // changes the print range.
    rangeGroup->hide();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName("OkButton");
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelButton");
    connect(buttons, &QDialogButtonBox::accepted, this, &PrinterSetupDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PrinterSetupDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(printerGroup);
    layout->addWidget(paperGroup);
    layout->addWidget(rangeGroup);
    layout->addWidget(buttons);

    // The printer's present choice.
    int current = m_printerBox->count() - 1;
    if (!printsToFile(*printer)) {
        QString name = printer->outputFormat() == QPrinter::NativeFormat ? printer->printerName() : QString();
        if (name.isEmpty())
            name = QPrinterInfo::defaultPrinterName();
        const int i = m_printerBox->findData(name);
        if (!name.isEmpty() && i >= 0)
            current = i;
        else if (m_printerBox->count() > 1)
            current = 0;
    }
    m_printerBox->setCurrentIndex(current);
    // Filled even when a printer is selected, so switching to the file entry offers the last file
    // again.
    m_file->setText(printer->outputFileName());
    const QPageSize page = printer->pageLayout().pageSize();
    if (m_paper->findData(int(page.id())) < 0)
        m_paper->addItem(page.name(), int(page.id()));
    m_paper->setCurrentIndex(m_paper->findData(int(page.id())));
    (printer->pageLayout().orientation() == QPageLayout::Landscape ? m_landscape : m_portrait)->setChecked(true);

    connect(m_printerBox, &QComboBox::currentIndexChanged, this, &PrinterSetupDialog::printerChanged);
    connect(m_browse, &QPushButton::clicked, this, &PrinterSetupDialog::browseFile);
    connect(m_pageRange, &QRadioButton::toggled, m_from, &QWidget::setEnabled);
    connect(m_pageRange, &QRadioButton::toggled, m_to, &QWidget::setEnabled);
    // Called once so that the file field and the browse button start enabled to match the starting
    // entry.
    printerChanged();
}

void PrinterSetupDialog::setPageCount(int pageCount)
{
    // A count of zero still gives the range 1..1. If the printer already prints a range, that
    // range is shown and the spin boxes clamp it: a stored 3..9 with five pages shows 3..5.
    // Otherwise 1..n is shown.
    const int n = qMax(1, pageCount);
    m_from->setRange(1, n);
    m_to->setRange(1, n);
    const bool range = m_printer->printRange() == QPrinter::PageRange;
    m_from->setValue(range ? m_printer->fromPage() : 1);
    m_to->setValue(range ? m_printer->toPage() : n);
    (range ? m_pageRange : m_allPages)->setChecked(true);
    m_from->setEnabled(range);
    m_to->setEnabled(range);
    m_rangeBox->show();
}

void PrinterSetupDialog::printerChanged()
{
    // Empty item data marks the file entry.
    const bool toFile = m_printerBox->currentData().toString().isEmpty();
    m_file->setEnabled(toFile);
    m_browse->setEnabled(toFile);
}

void PrinterSetupDialog::browseFile()
{
    // Opens at the path already typed; a cancelled dialog returns empty and leaves the field as it
    // was.
    const QString path = cs::ui::askSaveFileName(this, fileEntryText(), m_file->text(),
                                                 QStringLiteral("PDF 文件 (*.pdf)"));
    if (!path.isEmpty())
        m_file->setText(QDir::toNativeSeparators(path));
}

void PrinterSetupDialog::accept()
{
    // Every check comes before any change. A failing check warns, focuses the field concerned and
    // returns without closing, leaving the printer untouched.
    const QString name = m_printerBox->currentData().toString();
    QString file;
    if (name.isEmpty()) {
        file = pdfFileName(m_file->text());
        if (file.isEmpty()) {
            cs::ui::Messages::warning(QStringLiteral("请输入打印文件的名称。"));
            m_file->setFocus();
            return;
        }
        // The folder has to exist already: nothing here creates it.
        if (!QFileInfo(file).absoluteDir().exists()) {
            cs::ui::Messages::warning(QStringLiteral("打印文件的文件夹不存在。"));
            m_file->setFocus();
            return;
        }
    }
    // The page range is checked only when its group is visible, that is, after setPageCount.
    if (!m_rangeBox->isHidden() && m_pageRange->isChecked() && m_from->value() > m_to->value()) {
        cs::ui::Messages::warning(QStringLiteral("起始页不能大于结束页。"));
        m_from->setFocus();
        return;
    }

    if (name.isEmpty()) {
        printIntoFile(*m_printer, file);
    } else {
        m_printer->setOutputFileName(QString());
        m_printer->setOutputFormat(QPrinter::NativeFormat);
        m_printer->setPrinterName(name);
    }
    // The paper item's data is the page size id stored when the list was filled.
    m_printer->setPageSize(QPageSize(QPageSize::PageSizeId(m_paper->currentData().toInt())));
    m_printer->setPageOrientation(m_landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (!m_rangeBox->isHidden()) {
        if (m_pageRange->isChecked()) {
            m_printer->setPrintRange(QPrinter::PageRange);
            m_printer->setFromTo(m_from->value(), m_to->value());
        } else {
            m_printer->setPrintRange(QPrinter::AllPages);
        }
    }
    // Writes the choice to the settings file only for the shared printer and only once a settings
    // file has been named.
    storeChoice(*m_printer);
    // The dialog closes as accepted only after the printer has been changed and the choice stored.
    QDialog::accept();
}

} // namespace cs::report
