/*
 * One test: with the printer probe reporting no printer, the preview's printer setup is pointed at
 * the file entry and a PDF path, and a print from the main view afterwards writes that PDF without
 * any message.
 */
#include "viewer/OpenReport.h"
#include "viewer/ReportView.h"
#include "platform/report/Document.h"
#include "platform/report/PrinterSetup.h"
#include "platform/report/Render.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using cs::test::find;

TEST(Velmora, PrintsIntoTheFileChosenInThePreviewsPrinterSetUp)
{
    QTemporaryDir dir;
    {
        cs::report::Document doc;
        for (int i = 1; i <= 2; ++i) {
            cs::report::Page page;
            cs::report::Primitive text;
            text.kind = cs::report::Primitive::Text;
            text.rect = QRectF(20, 20, 100, 10);
            text.text = QStringLiteral("第 %1 页").arg(i);
            page.items.push_back(text);
            doc.pages.push_back(page);
        }
        ASSERT_TRUE(doc.save(dir.filePath("r.qrp")));
    }
    // No printer on this machine.
    cs::viewer::setPrinterProbe([] { return false; });
    cs::test::MessageScript messages;
    cs::test::ModalScript modals;
    cs::viewer::TReportView view;
    ASSERT_TRUE(view.setFolder(dir.path()));
    find<QListWidget>(&view, "FileList")->setCurrentRow(0);

    const QString pdf = dir.filePath("out.pdf");
    // Steps match windows in the order they open: the setup dialog opens from inside the preview
    // while the preview's step is still running its click.
    modals.then([](QDialog* preview) { find<QToolButton>(preview, "PrintSetup")->click(); })
        .then([&](QDialog* setup) {
            auto* printers = find<QComboBox>(setup, "PrinterName");
            printers->setCurrentIndex(printers->findText(cs::report::PrinterSetupDialog::fileEntryText()));
            find<QLineEdit>(setup, "OutputFile")->setText(pdf);
            find<QPushButton>(setup, "OkButton")->click();
        });
    find<QPushButton>(&view, "BtPreview")->click();
    EXPECT_EQ(modals.shown(), QStringList({"ReportPreview", "PrintSetupDialog"}));

    find<QPushButton>(&view, "BitPrinter")->click();
    // The probe and the shared printer's file name are reset by hand, so later tests neither see a
    // missing printer nor print into this folder.
    cs::viewer::setPrinterProbe({});
    cs::report::sharedPrinter().setOutputFileName(QString());
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
}
