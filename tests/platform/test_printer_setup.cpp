/*
 * Tests the print set-up dialog and the shared printer, driven the way a user would drive them. A
 * preview's set-up sends printing into a PDF file. The dialog refuses unusable choices and leaves
 * the printer untouched. A confirmed choice is written to the installation's ini file and read
 * back from it. A machine with no printer asks for a file once. The file box fits a long path.
 * Modal dialogs, messages and file questions are answered by scripts from the test support, and
 * each test that changes the shared printer restores it through a guard object when it leaves.
 */
#include "support/TestSupport.h"
#include "platform/report/Preview.h"
#include "platform/report/PrinterSetup.h"
#include "platform/report/Render.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

using namespace cs::report;
using cs::test::find;

namespace {

// Each page carries one text item numbered from 1, so the page count of a printed PDF shows how
// many pages a page range let through.
Document pagesDocument(int pages)
{
    Document doc;
    doc.title = QStringLiteral("打印测试");
    for (int i = 1; i <= pages; ++i) {
        Page page;
        Primitive text;
        text.kind = Primitive::Text;
        text.rect = QRectF(20, 20, 100, 10);
        text.text = QStringLiteral("第 %1 页").arg(i);
        page.items.push_back(text);
        doc.pages.push_back(page);
    }
    return doc;
}

// Reads the number after "Pages:" in pdfinfo's output. It returns -1 when the tool is absent,
// fails, runs past 30 seconds or prints no such line, so a missing or broken PDF fails the
// comparison instead of stopping the test.
int pdfPages(const QString& pdf)
{
    QProcess proc;
    proc.start("pdfinfo", {pdf});
    proc.waitForFinished(30000);
    const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromUtf8(proc.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Chooses the file entry of the printer list and names the file.
void chooseFile(QDialog* d, const QString& file)
{
    auto* printers = find<QComboBox>(d, "PrinterName");
    printers->setCurrentIndex(printers->findText(PrinterSetupDialog::fileEntryText()));
    find<QLineEdit>(d, "OutputFile")->setText(file);
}

// The shared printer back as a machine without a printer has it.
struct SharedPrinterReset {
    // sharedPrinter() outlives every test, so without this a file name, page range or landscape
    // setting chosen here would carry into the next test and change what it sees.
    ~SharedPrinterReset()
    {
        sharedPrinter().setOutputFileName(QString());
        sharedPrinter().setPrintRange(QPrinter::AllPages);
        sharedPrinter().setPageOrientation(QPageLayout::Portrait);
    }
};

} // namespace

TEST(PrinterSetup, APreviewSetToAFilePrintsIntoThatFile)
{
    SharedPrinterReset reset;
    QTemporaryDir dir;
    cs::test::MessageScript messages;
    cs::test::ModalScript modals;
    PreviewDialog preview;
    preview.setDocument(pagesDocument(3));
    // Queued before the PrintSetup click that opens the dialog, so the handler is waiting when
    // that dialog appears and can fill in the fields and confirm.
    modals.then([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "打印设置");
        // A set-up, not a print: it confirms with 确定, and no button says print.
        EXPECT_EQ(find<QPushButton>(d, "OkButton")->text(), "确定");
        for (QPushButton* b : d->findChildren<QPushButton*>())
            EXPECT_FALSE(b->text().contains("Print") || b->text().contains(QStringLiteral("打印"))) << b->text().toStdString();
        chooseFile(d, dir.filePath("report"));   // ".pdf" is added
        find<QRadioButton>(d, "Landscape")->setChecked(true);
        find<QRadioButton>(d, "PageRange")->setChecked(true);
        // Pages 2 to 3 of a three-page document, so the printed PDF should have 2 pages and not 3.
        find<QSpinBox>(d, "FromPage")->setValue(2);
        find<QSpinBox>(d, "ToPage")->setValue(3);
        find<QPushButton>(d, "OkButton")->click();
    });
    find<QToolButton>(&preview, "PrintSetup")->click();
    EXPECT_EQ(modals.shown(), QStringList{"PrintSetupDialog"});
    const QString pdf = dir.filePath("report.pdf");
    EXPECT_TRUE(printsToFile(sharedPrinter()));
    EXPECT_EQ(sharedPrinter().outputFileName(), pdf);
    EXPECT_EQ(sharedPrinter().pageLayout().orientation(), QPageLayout::Landscape);

    // Printing follows the confirmed set-up: no message may appear, and the PDF must hold only the
    // chosen range.
    find<QToolButton>(&preview, "Print")->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
    EXPECT_EQ(pdfPages(pdf), 2);

    // A file that cannot be written is said to be that, not a missing printer.
    sharedPrinter().setOutputFileName(dir.filePath("gone/report.pdf"));
    find<QToolButton>(&preview, "Print")->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("不能写入打印文件 %1。").arg(dir.filePath("gone/report.pdf"))});
}

TEST(PrinterSetup, NothingChangesUntilAUsableChoiceIsConfirmed)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("before.pdf"));
    // Every case must produce exactly its one message, leave the dialog rejected and keep the
    // printer's earlier file. Blank text and a folder path both count as a missing file name.
    const struct { const char* name; QString file; bool range; const char* message; } cases[] = {
        {"no file name", "  ", false, "请输入打印文件的名称。"},
        {"a folder that is not there", dir.filePath("missing/out.pdf"), false, "打印文件的文件夹不存在。"},
        {"a folder as the file", dir.path(), false, "请输入打印文件的名称。"},
        {"first page after the last", dir.filePath("out.pdf"), true, "起始页不能大于结束页。"},
    };
    for (const auto& c : cases) {
        cs::test::MessageScript messages;
        PrinterSetupDialog d(&printer);
        // With five pages the range controls are available, so a From of 4 and a To of 2 fail only
        // because the first page comes after the last.
        d.setPageCount(5);
        chooseFile(&d, c.file);
        if (c.range) {
            find<QRadioButton>(&d, "PageRange")->setChecked(true);
            find<QSpinBox>(&d, "FromPage")->setValue(4);
            find<QSpinBox>(&d, "ToPage")->setValue(2);
        }
        find<QPushButton>(&d, "OkButton")->click();
        EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.message)}) << c.name;
        EXPECT_EQ(d.result(), QDialog::Rejected) << c.name;
        EXPECT_EQ(printer.outputFileName(), dir.filePath("before.pdf")) << c.name;
    }
    // Cancel keeps the old choice too.
    PrinterSetupDialog d(&printer);
    chooseFile(&d, dir.filePath("other.pdf"));
    find<QPushButton>(&d, "CancelButton")->click();
    EXPECT_EQ(printer.outputFileName(), dir.filePath("before.pdf"));
    // Without a page count (the main window's set-up) there is no page range to choose.
    EXPECT_FALSE(find<QRadioButton>(&d, "AllPages")->isVisibleTo(&d));
}

TEST(PrinterSetup, TheChoiceIsKeptInTheInstallationsSettingsAndReadBackAtStart)
{
    SharedPrinterReset reset;
    QTemporaryDir dir;
    const QString ini = dir.filePath("Chengsui.ini");
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // An unrelated section is written first, so the test can show that saving the printer
        // choice keeps the rest of the file.
        f.write("[Database]\nVornStandLoc3=Chengsui.db\n");
    }
    cs::test::MessageScript messages;
    rememberPrinterChoice(ini);
    const QString pdf = dir.filePath("每月报表.pdf");
    {
        PrinterSetupDialog d(&sharedPrinter());
        chooseFile(&d, pdf);
        find<QPushButton>(&d, "OkButton")->click();
    }
    EXPECT_TRUE(messages.texts().isEmpty());
    {
        const QSettings stored(ini, QSettings::IniFormat);
        EXPECT_EQ(stored.value("Printer/File").toString(), pdf);
        EXPECT_EQ(stored.value("Database/VornStandLoc3").toString(), "Chengsui.db");   // the rest stays
    }

    // The next start: the shared printer begins as Qt makes it, and the settings give the file back.
    sharedPrinter().setOutputFileName(QString());
    rememberPrinterChoice(ini);
    EXPECT_TRUE(printsToFile(sharedPrinter()));
    EXPECT_EQ(sharedPrinter().outputFileName(), pdf);

    // Not remembering: a confirmed choice changes the printer only.
    rememberPrinterChoice(QString());
    {
        PrinterSetupDialog d(&sharedPrinter());
        chooseFile(&d, dir.filePath("other.pdf"));
        find<QPushButton>(&d, "OkButton")->click();
    }
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value("Printer/File").toString(), pdf);

    // A settings path that is no regular file is not read.
    sharedPrinter().setOutputFileName(QString());
    // A folder is not a regular file, so nothing is read and the printer stays off file output.
    rememberPrinterChoice(dir.path());
    EXPECT_FALSE(printsToFile(sharedPrinter()));
    rememberPrinterChoice(QString());
}

TEST(PrinterSetup, PrintingWithoutPrinterOrFileAsksForTheFile)
{
    SharedPrinterReset reset;
    QTemporaryDir dir;
    const QString ini = dir.filePath("Chengsui.ini");
    // The probe reports no printer, so Print has to ask for a file name instead of printing.
    setPrinterProbe([] { return false; });   // no printer on this machine
    cs::test::MessageScript messages;
    PreviewDialog preview;
    preview.setDocument(pagesDocument(2));
    {
        // Cancelled: nothing printed, nothing said.
        cs::test::PrintFileScript question;
        find<QToolButton>(&preview, "Print")->click();
        EXPECT_EQ(question.asked(), 1);
        EXPECT_FALSE(printsToFile(sharedPrinter()));
    }
    rememberPrinterChoice(ini);
    {
        cs::test::PrintFileScript question(dir.filePath("asked"));
        find<QToolButton>(&preview, "Print")->click();
        // The second click reuses the name from the first answer, so the question count stays at
        // 1. The settings file then holds the answered name with ".pdf" added.
        find<QToolButton>(&preview, "Print")->click();   // the name is kept: asked once
        EXPECT_EQ(question.asked(), 1);
    }
    rememberPrinterChoice(QString());
    setPrinterProbe({});
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
    EXPECT_EQ(pdfPages(dir.filePath("asked.pdf")), 2);
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value("Printer/File").toString(), dir.filePath("asked.pdf"));
}

TEST(PrinterSetup, TheFileBoxShowsAWholePath)
{
    PrinterSetupDialog d(&sharedPrinter());
    d.show();
    auto* file = find<QLineEdit>(&d, "OutputFile");
    // A long path with CJK characters: the box must be at least as wide as the text's advance in
    // the box's own font.
    const QString path = QStringLiteral("/home/销售部/文档/报表/2024年度/合同订单明细报表-宁波海天.pdf");
    EXPECT_GE(file->width(), file->fontMetrics().horizontalAdvance(path)) << file->width();
}
