/*
 * Tests of the report viewer: the main view's file list, preview, printing, menus, drive and
 * folder choice; the file search, both as a plain walk and in its window; and the refusal of files
 * that are not regular, are damaged, or would take too long to draw. Reports are written fresh
 * into temporary folders with writeReport, or as raw bytes with writeFile and writeNative, and
 * windows are driven by object name through find. Modal windows go through ModalScript steps and
 * messages through MessageScript. PrinterScript replaces the printer check and the print call
 * until it is destroyed, and waitFor lets tests wait on background work.
 */
#include "viewer/AboutBox.h"
#include "viewer/FileSearch.h"
#include "viewer/OpenReport.h"
#include "viewer/ReportSearch.h"
#include "viewer/ReportView.h"
#include "platform/report/Document.h"
#include "platform/report/PaintCost.h"
#include "platform/report/Preview.h"
#include "platform/report/PrinterSetup.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "support/ReportPages.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using namespace cs::viewer;
using cs::test::find;

namespace {

// A saved report of the given number of pages, each page showing "第 n 页".
void writeReport(const QString& path, int pages)
{
    // The parent folders are made first, so a nested path such as deep/er/found.qrp can be written
    // in one call.
    QDir().mkpath(QFileInfo(path).absolutePath());
    cs::report::Document doc;
    doc.title = QStringLiteral("测试报表");
    // Pages are numbered from 1; each carries a single text primitive at the same place.
    for (int i = 1; i <= pages; ++i) {
        cs::report::Page page;
        cs::report::Primitive text;
        text.kind = cs::report::Primitive::Text;
        text.rect = QRectF(20, 20, 100, 10);
        text.text = QStringLiteral("第 %1 页").arg(i);
        page.items.push_back(text);
        doc.pages.push_back(page);
    }
    QString error;
    // An ASSERT inside a helper only leaves the helper; the calling test goes on with the failure
    // recorded.
    ASSERT_TRUE(doc.save(path, &error)) << error.toStdString();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Writes a file under a name given as the file system's own bytes.
void writeNative(const QByteArray& path, const QByteArray& bytes)
{
    // The raw bytes go straight to the system call, so the name reaches the disk exactly as given,
    // with no conversion by Qt.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    // A short write fails just as an error does.
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fd);
}

QByteArray reportBytes(int pages)
{
    // The report is written into a temporary folder and read back; the bytes returned outlive the
    // folder, which is removed on return.
    QTemporaryDir tmp;
    writeReport(tmp.filePath("r.qrp"), pages);
    QFile f(tmp.filePath("r.qrp"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The pages of the preview that open shows (0 when none opens); the preview is closed.
int previewedPages(cs::test::ModalScript& modal, const std::function<void()>& open)
{
    // One step is queued that reads the page count and rejects the preview; if open shows no
    // preview, pages stays 0.
    int pages = 0;
    modal.then([&](QDialog* d) {
        pages = qobject_cast<cs::report::PreviewDialog*>(d)->document().pageCount();
        d->reject();
    });
    open();
    return pages;
}

void setModified(const QString& path, const QDateTime& when)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Setting a file's time needs the file open, hence ReadWrite.
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// Runs the event loop until cond holds or ten seconds pass.
bool waitFor(const std::function<bool()>& cond)
{
    // Polls in slices of up to 20 ms for ten seconds; cond is checked once more at the end, so a
    // condition met in the last slice still counts.
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return cond();
}

QStringList names(const std::vector<FoundFile>& found)
{
    QStringList out;
    for (const auto& f : found)
        out << QDir(f.path).path();
    return out;
}

std::vector<FoundFile> search(const SearchOptions& o)
{
    // The stop flag stays false, so the walk runs to its end before returning; searchFiles returns
    // false only when stopped, as the later stop test shows.
    std::atomic<bool> stop{false};
    std::vector<FoundFile> found;
    EXPECT_TRUE(searchFiles(o, stop, [&](const FoundFile& f) { found.push_back(f); }));
    return found;
}

// Counts prints and keeps the page count of the last one; the print call reports success without
// producing output.
struct PrinterScript {
    // Starts false, so a print first meets the missing-printer message until a test sets it.
    bool installed = false;
    int printed = 0;
    int pages = 0;
    PrinterScript()
    {
        setPrinterProbe([this] { return installed; });
        setPrintSink([this](const cs::report::Document& d, QString*) {
            ++printed;
            pages = d.pageCount();
            return true;
        });
    }
    ~PrinterScript()
    {
        // Both hooks are cleared, so later tests get the default printer check and print call
        // again.
        setPrinterProbe({});
        setPrintSink({});
    }
};

} // namespace

// ------------------------------------------------------------------ opening and printing

TEST(Velmora, OpensASavedReportAndPagesThroughIt)
{
    QTemporaryDir dir;
    writeReport(dir.filePath("月报.qrp"), 3);
    writeFile(dir.filePath("notes.txt"), "not a report");
    cs::test::MessageScript messages;
    cs::test::ModalScript modal;

    TReportView view;
    ASSERT_TRUE(view.setFolder(dir.path()));
    auto* list = find<QListWidget>(&view, "FileList");
    ASSERT_EQ(list->count(), 1);   // only *.qrp files
    // Before anything is chosen, the name field shows the mask.
    EXPECT_EQ(find<QLineEdit>(&view, "FileSelect")->text(), "*.qrp");
    list->setCurrentRow(0);
    EXPECT_EQ(find<QLineEdit>(&view, "FileSelect")->text(), "月报.qrp");

    QStringList seen;
    // Traces the page moves: the preview starts on 1, Next gives 2, Last 3, Prev 2.
    modal.then([&](QDialog* d) {
        auto* preview = qobject_cast<cs::report::PreviewDialog*>(d);
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(preview->isModal());
        EXPECT_EQ(preview->windowTitle(), "澄穗销售报表");
        EXPECT_EQ(preview->document().pageCount(), 3);
        seen << QString::number(preview->currentPage());
        find<QToolButton>(d, "NextPage")->click();
        seen << QString::number(preview->currentPage());
        find<QToolButton>(d, "LastPage")->click();
        seen << QString::number(preview->currentPage());
        find<QToolButton>(d, "PrevPage")->click();
        seen << QString::number(preview->currentPage());
        EXPECT_EQ(preview->document().pages[2].texts(), QStringList{"第 3 页"});
        d->reject();
    });
    find<QPushButton>(&view, "BtPreview")->click();
    EXPECT_EQ(seen, QStringList({"1", "2", "3", "2"}));
    EXPECT_TRUE(modal.done());
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();

    // A double click in the file list previews too; the menu item shares the button's handler.
    modal.then([](QDialog* d) { d->reject(); }).then([](QDialog* d) { d->reject(); });
    // The signal is emitted directly instead of simulating mouse clicks; the button's preview
    // already used the first step, so the two queued here serve the double click and the menu
    // item.
    emit list->itemDoubleClicked(list->item(0));
    find<QAction>(&view, "N4")->trigger();
    // Three previews in all: the button, the double click and the menu item.
    EXPECT_EQ(modal.shown(), QStringList({"ReportPreview", "ReportPreview", "ReportPreview"}));
}

// A report the main program shows in its preview and saves with "保存报表" opens here as it was
// saved: every page and every primitive, the paper and the title.
// Velmora's preview is the main program's: it paints in the background, and a page a tenth of
// a millimetre wide in a window 3900 pixels wide is shown at no more than the ceiling.
TEST(Velmora, PreviewPaintsInTheBackgroundBelowTheZoomCeiling)
{
    QTemporaryDir dir;
    cs::report::Document doc = cs::test::pageOf({});
    // A page a tenth of a millimetre square: fitting it into 3900 pixels would ask for 3900 / 0.1
    // = 39000 pixels per millimetre, far above any ceiling.
    doc.pages[0].size = QSizeF(0.1, 0.1);
    QString error;
    ASSERT_TRUE(doc.save(dir.filePath("tiny.qrp"), &error)) << error.toStdString();
    cs::test::MessageScript messages;
    cs::test::ModalScript modal;
    QStringList seen;
    modal.then([&](QDialog* d) {
        auto* preview = qobject_cast<cs::report::PreviewDialog*>(d);
        ASSERT_NE(preview, nullptr);
        preview->resize(3900, 2300);
        preview->show();
        // Each zoom mode is tried in turn; the ceiling must hold for all three.
        for (const char* zoom : {"ZoomFit", "Zoom100", "ZoomWidth"}) {
            find<QToolButton>(d, zoom)->click();
            EXPECT_LE(preview->devicePixelsPerMm(), cs::report::kMaxPreviewPxPerMm) << zoom;
            // Painting goes on in the background; the status is read only after it finishes, or
            // after 20 seconds.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !preview->isPainting(); }, 20000)) << zoom;
            seen << find<QLabel>(d, "StatusProgress")->text();
        }
        d->reject();
    });
    OpenReport(nullptr, dir.filePath("tiny.qrp"), PreviewMode);
    // The progress label reads 100% after each finished paint.
    EXPECT_EQ(seen, QStringList({"100%", "100%", "100%"}));
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST(Velmora, AReportSavedFromThePreviewOpensUnchanged)
{
    // Seventy rows make at least three landscape pages. IDs are padded to four digits (70 gives
    // HT0070); row 1's amount is 1000.5, which the mask shows as 1,000.50.
    cs::report::DataSet rows({"ContractID", "Title", "Amount"});
    for (int i = 1; i <= 70; ++i)
        rows.addRow({QStringLiteral("HT%1").arg(i, 4, 10, QChar('0')), QStringLiteral("合同%1").arg(i), i * 1000.5});
    cs::report::Report rep;
    rep.setPaper(cs::report::Paper::A4, cs::report::Orientation::Landscape);
    rep.setTitle(QStringLiteral("合同汇总表"));
    rep.setData(std::move(rows));
    rep.title().setHeight(14);
    rep.title().label(QStringLiteral("合同汇总表"), {0, 0, 270, 10}).size(18).bold().center();
    rep.columnHeader().setHeight(8).setFrame(cs::report::FrameTop | cs::report::FrameBottom);
    rep.columnHeader().label(QStringLiteral("合同编号"), {0, 1, 40, 6});
    rep.columnHeader().label(QStringLiteral("金额"), {200, 1, 40, 6}).right();
    rep.detail().setHeight(6);
    rep.detail().field("ContractID", {0, 0, 40, 6});
    rep.detail().field("Title", {45, 0, 100, 6}).italic();
    rep.detail().field("Amount", {200, 0, 40, 6}).mask("#,###.00").right();
    rep.detail().box({150, 1, 4, 4}, 0.3);
    rep.pageFooter().setHeight(8);
    rep.pageFooter().sysData(cs::report::SysData::PageNumber, {230, 1, 40, 6}).prefix("第").suffix("页").right();
    // The prepared document is the reference the reopened file must match.
    const cs::report::Document printed = rep.prepare();
    ASSERT_GE(printed.pageCount(), 3);

    // Saved the main program's way: its waiting preview, the save button, a name without suffix.
    QTemporaryDir dir;
    cs::test::MessageScript messages;
    // Save is answered with a name without suffix; the listing later shows it with .qrp added.
    // Opening is answered with no name.
    cs::report::PreviewDialog::setFileDialogHook([&](QWidget*, bool save) {
        return save ? dir.filePath("月度合同") : QString();
    });
    // The driver clicks save while the preview waits; both hooks are cleared right after the
    // preview returns.
    cs::report::PreviewDialog::setWaitingDriver([](cs::report::PreviewDialog* d) {
        find<QToolButton>(d, "SaveReport")->click();
    });
    cs::report::PreviewDialog::preview(printed);
    cs::report::PreviewDialog::setWaitingDriver({});
    cs::report::PreviewDialog::setFileDialogHook({});
    ASSERT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();

    cs::test::ModalScript modal;
    TReportView view;
    ASSERT_TRUE(view.setFolder(dir.path()));
    auto* list = find<QListWidget>(&view, "FileList");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "月度合同.qrp");
    list->setCurrentRow(0);
    bool shown = false;
    modal.then([&](QDialog* d) {
        auto* preview = qobject_cast<cs::report::PreviewDialog*>(d);
        ASSERT_NE(preview, nullptr);
        const cs::report::Document& opened = preview->document();
        shown = true;
        // The reopened document must give the same bytes as the one prepared, not merely the same
        // texts.
        EXPECT_EQ(opened.toBytes(), printed.toBytes());
        EXPECT_EQ(opened.title, QStringLiteral("合同汇总表"));
        ASSERT_EQ(opened.pageCount(), printed.pageCount());
        // A4 in landscape: 297 by 210 millimetres.
        EXPECT_EQ(opened.pages[0].size, QSizeF(297, 210));
        EXPECT_TRUE(opened.pages[0].texts().contains(QStringLiteral("1,000.50")));
        // Prefix and suffix are joined to the number without spaces.
        EXPECT_TRUE(opened.pages[0].texts().contains(QStringLiteral("第1页")));
        find<QToolButton>(d, "LastPage")->click();
        EXPECT_EQ(preview->currentPage(), printed.pageCount());
        EXPECT_TRUE(opened.pages.back().texts().contains(QStringLiteral("HT0070")));
        d->reject();
    });
    find<QPushButton>(&view, "BtPreview")->click();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
}

TEST(Velmora, RefusesMissingAndCorruptFiles)
{
    QTemporaryDir dir;
    writeReport(dir.filePath("good.qrp"), 2);
    QFile good(dir.filePath("good.qrp"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    // Four damaged copies: the first half of the bytes, one byte near the end changed, plain text,
    // and an empty file.
    writeFile(dir.filePath("truncated.qrp"), bytes.left(bytes.size() / 2));
    QByteArray flipped = bytes;
    flipped[flipped.size() - 3] = char(flipped[flipped.size() - 3] ^ 0x5a);
    writeFile(dir.filePath("flipped.qrp"), flipped);
    writeFile(dir.filePath("text.qrp"), "hello, this is not a report");
    writeFile(dir.filePath("empty.qrp"), "");

    cs::test::MessageScript messages;
    cs::test::ModalScript modal;   // no preview may open
    PrinterScript printer;
    printer.installed = true;
    TReportView view;
    ASSERT_TRUE(view.setFolder(dir.path()));
    auto* list = find<QListWidget>(&view, "FileList");

    // Pressing 浏览 while FileSelect still shows the mask.
    find<QPushButton>(&view, "BtPreview")->click();
    // FileSelect still holds "*.qrp", which names no file, so a warning comes and nothing opens.
    EXPECT_EQ(messages.texts(), QStringList{"指定的文件不存在!"});
    EXPECT_EQ(messages.records().front().kind, cs::ui::MsgKind::Warning);

    // For each damaged file, preview and print each give one error: two records, no preview and no
    // print.
    for (const char* name : {"truncated.qrp", "flipped.qrp", "text.qrp", "empty.qrp"}) {
        SCOPED_TRACE(name);
        messages.clear();
        list->setCurrentItem(list->findItems(name, Qt::MatchExactly).value(0));
        find<QPushButton>(&view, "BtPreview")->click();
        find<QPushButton>(&view, "BitPrinter")->click();
        ASSERT_EQ(messages.records().size(), 2u);
        for (const auto& r : messages.records()) {
            EXPECT_EQ(r.kind, cs::ui::MsgKind::Error);
            EXPECT_FALSE(r.text.isEmpty());
        }
    }
    EXPECT_TRUE(modal.shown().isEmpty());
    EXPECT_EQ(printer.printed, 0);

    // A file that vanished after it was listed.
    list->setCurrentItem(list->findItems("good.qrp", Qt::MatchExactly).value(0));
    // The file is still selected in the list; it is removed from the disk only afterwards.
    QFile::remove(dir.filePath("good.qrp"));
    messages.clear();
    find<QPushButton>(&view, "BitPrinter")->click();
    // Printing it gives the missing-file warning, not a read error.
    EXPECT_EQ(messages.texts(), QStringList{"指定的文件不存在!"});
}

// Saved reports whose formatted text would keep the page painting (found by an outside check)
// are refused with the message of a file that is not a saved report; nothing is previewed.
TEST(Velmora, RefusesReportsWhoseTextWouldFreezeThePage)
{
    // One page holding one rich-text primitive; the bytes are returned without being written.
    auto withText = [](const QString& html) {
        cs::report::Document doc;
        cs::report::Page page;
        cs::report::Primitive p;
        p.kind = cs::report::Primitive::RichText;
        p.rect = QRectF(20, 20, 170, 100);
        p.text = html;
        page.items.push_back(p);
        doc.pages.push_back(page);
        return doc.toBytes();
    };
    // Forty images, each declared 30000 by 30000 pixels around the same inline data.
    QString images;
    for (int i = 0; i < 40; ++i)
        images += "<img width=30000 height=30000 src=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAf"
                  "FcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==\">";
    QTemporaryDir dir;
    // A cell padding of a thousand million units.
    writeFile(dir.filePath("padding.qrp"), withText("<table cellpadding=1000000000><tr><td>x</td></tr></table>"));
    writeFile(dir.filePath("images.qrp"), withText(images));
    // 2,000,000 repetitions of a two-character word: four million characters in one paragraph.
    writeFile(dir.filePath("long.qrp"), withText("<p>" + QString("条款").repeated(2'000'000) + "</p>"));
    // 50,000 spans nested inside one another around a single letter.
    writeFile(dir.filePath("spans.qrp"), withText(QString("<span>").repeated(50'000) + "x" + QString("</span>").repeated(50'000)));
    writeFile(dir.filePath("good.qrp"), withText("<table cellpadding=3 border=1><tr><td><b>条款</b></td></tr></table>"));

    cs::test::MessageScript messages;
    cs::test::ModalScript modal;   // a preview would fail the test where it is not expected
    TReportView view;
    ASSERT_TRUE(view.setFolder(dir.path()));
    auto* list = find<QListWidget>(&view, "FileList");
    for (const char* name : {"padding.qrp", "images.qrp", "long.qrp", "spans.qrp"}) {
        SCOPED_TRACE(name);
        messages.clear();
        list->setCurrentItem(list->findItems(name, Qt::MatchExactly).value(0));
        find<QPushButton>(&view, "BtPreview")->click();
        // Exactly one message per file, from preview alone, and it is the invalid-file text.
        ASSERT_EQ(messages.records().size(), 1u);
        EXPECT_EQ(messages.records()[0].kind, cs::ui::MsgKind::Error);
        EXPECT_EQ(messages.last(), cs::report::invalidFileMessage());
    }
    EXPECT_TRUE(modal.shown().isEmpty());
    // A sensible table opens.
    messages.clear();
    // The good file gets one step that closes the preview.
    modal.then([](QDialog* d) { d->close(); });
    list->setCurrentItem(list->findItems("good.qrp", Qt::MatchExactly).value(0));
    find<QPushButton>(&view, "BtPreview")->click();
    EXPECT_TRUE(messages.texts().isEmpty());
    // Only the good file reached a preview.
    EXPECT_EQ(modal.shown().size(), 1);
}

// Saved reports whose page would keep the preview painting for seconds (a chart path of
// thousands of crossing segments, thousands of boxes the size of the page) are refused before
// anything is shown or printed; the same chart with a few segments opens.
TEST(Velmora, RefusesReportsWhosePageWouldTakeTooLongToPaint)
{
    using cs::test::chartOf, cs::test::crossingPath, cs::test::pageBoxes, cs::test::pageOf;
    QTemporaryDir dir;
    // 3000 crossing segments in one chart path; the good file has 12.
    writeFile(dir.filePath("crossing.qrp"), pageOf({chartOf({crossingPath(3000)})}).toBytes());
    // 10,000 boxes the size of the page; the good file has one.
    writeFile(dir.filePath("boxes.qrp"), pageOf(pageBoxes(10'000)).toBytes());
    writeFile(dir.filePath("good.qrp"), pageOf({chartOf({crossingPath(12)}), pageBoxes(1)[0]}).toBytes());

    cs::test::MessageScript messages;
    cs::test::ModalScript modal;   // a preview would fail the test where it is not expected
    PrinterScript printer;
    printer.installed = true;
    TReportView view;
    ASSERT_TRUE(view.setFolder(dir.path()));
    auto* list = find<QListWidget>(&view, "FileList");
    for (const char* name : {"crossing.qrp", "boxes.qrp"}) {
        SCOPED_TRACE(name);
        messages.clear();
        list->setCurrentItem(list->findItems(name, Qt::MatchExactly).value(0));
        find<QPushButton>(&view, "BtPreview")->click();
        find<QPushButton>(&view, "BitPrinter")->click();
        // Preview and print are both refused with the same invalid-file text.
        EXPECT_EQ(messages.texts(), QStringList({cs::report::invalidFileMessage(), cs::report::invalidFileMessage()}));
        for (const auto& r : messages.records())
            EXPECT_EQ(r.kind, cs::ui::MsgKind::Error);
    }
    EXPECT_TRUE(modal.shown().isEmpty());
    EXPECT_EQ(printer.printed, 0);
    messages.clear();
    modal.then([](QDialog* d) { d->close(); });
    list->setCurrentItem(list->findItems("good.qrp", Qt::MatchExactly).value(0));
    find<QPushButton>(&view, "BtPreview")->click();
    find<QPushButton>(&view, "BitPrinter")->click();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(modal.shown().size(), 1);
    // The good file both previews and prints once.
    EXPECT_EQ(printer.printed, 1);
}

TEST(Velmora, PrintsOnlyWithAPrinter)
{
    QTemporaryDir dir;
    writeReport(dir.filePath("r.qrp"), 2);
    cs::test::MessageScript messages;
    PrinterScript printer;
    TReportView view;
    ASSERT_TRUE(view.setFolder(dir.path()));
    find<QListWidget>(&view, "FileList")->setCurrentRow(0);

    // installed is still false, so the print call is never reached.
    find<QPushButton>(&view, "BitPrinter")->click();
    EXPECT_EQ(messages.texts(), QStringList{"请确定打印机是否安装!"});
    EXPECT_EQ(printer.printed, 0);

    printer.installed = true;
    messages.clear();
    // Enter presses 打印, the default button.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return is sent to the view itself rather than to a button; the default button takes it.
    QApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(printer.printed, 1);
    // The printed document carried both pages of the file.
    EXPECT_EQ(printer.pages, 2);
}

TEST(Velmora, PrintsIntoTheFileChosenInThePreviewsPrinterSetUp)
{
    QTemporaryDir dir;
    writeReport(dir.filePath("r.qrp"), 2);
    // The probe reports no printer, so printing goes through the file chosen in the setup.
    setPrinterProbe([] { return false; });   // no printer on this machine
    cs::test::MessageScript messages;
    cs::test::ModalScript modals;
    TReportView view;
    ASSERT_TRUE(view.setFolder(dir.path()));
    find<QListWidget>(&view, "FileList")->setCurrentRow(0);

    const QString pdf = dir.filePath("out.pdf");
    // The setup window opens from inside the preview, while the preview's step is still running
    // its click; steps are taken in that order.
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
    // Reset by hand, so later tests neither see a missing printer nor print into this folder.
    setPrinterProbe({});
    cs::report::sharedPrinter().setOutputFileName(QString());
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
    EXPECT_GT(QFileInfo(pdf).size(), 0);
}

TEST(Velmora, WindowsMenusAndTheVisitPage)
{
    cs::test::MessageScript messages;
    TReportView view;
    EXPECT_EQ(view.windowTitle(), "澄穗-报表浏览器");
    struct Item {
        const char* name;
        const char* caption;
    };
    // Button captions, checked by object name.
    for (const Item& i : {Item{"BtPreview", "浏览"}, Item{"BitPrinter", "打印"}, Item{"BtSearch", "检索"},
             Item{"BtHelp", "帮助"}, Item{"BtExit", "退出"}})
        EXPECT_EQ(find<QPushButton>(&view, i.name)->text(), QString::fromUtf8(i.caption));
    // Menu captions with their & shortcut letters.
    for (const Item& i : {Item{"N4", "浏览(&B)"}, Item{"N5", "打印(&P)"}, Item{"N6", "退出(&X)"},
             Item{"N7", "检索(&S)"}, Item{"N9", "使用说明(&U)"}, Item{"N10", "访问我们(&V)"}, Item{"N11", "关于(&A)"}})
        EXPECT_EQ(find<QAction>(&view, i.name)->text(), QString::fromUtf8(i.caption));
    EXPECT_TRUE(find<QPushButton>(&view, "BitPrinter")->isDefault());

    // About box and help window: modeless, kept after closing.
    find<QAction>(&view, "N11")->trigger();
    // The about box is modeless: it shows without a modal step and stays after its OK button hides
    // it.
    ASSERT_TRUE(view.aboutBox()->isVisible());
    EXPECT_EQ(view.aboutBox()->windowTitle(), "关于");
    EXPECT_FALSE(view.aboutBox()->isModal());
    find<QPushButton>(view.aboutBox(), "OKButton")->click();
    EXPECT_FALSE(view.aboutBox()->isVisible());
    // The help window is reached from the button; its memo must hold both section headings.
    find<QPushButton>(&view, "BtHelp")->click();
    ASSERT_TRUE(view.helpWindow()->isVisible());
    EXPECT_EQ(view.helpWindow()->windowTitle(), "帮助信息");
    const QString help = find<QPlainTextEdit>(view.helpWindow(), "Memo1")->toPlainText();
    EXPECT_TRUE(help.contains("概述：") && help.contains("操作向导："));

    // 访问我们 opens only web addresses from the settings.
    QTemporaryDir dir;
    // Counts settings files, giving each case a fresh name.
    int files = 0;
    QList<QUrl> opened;
    // Addresses are collected instead of opened; returning true reports success.
    TReportView::setUrlOpener([&](const QUrl& u) { opened << u; return true; });
    struct Case {
        const char* address;
        bool opens;
    };
    // Only http and https addresses open; a file URL, a bare path, a javascript address and an
    // empty one each open nothing and give one message.
    for (const Case& c : {Case{"https://www.example.com/velmora", true}, Case{"http://example.com", true},
             Case{"file:///etc/passwd", false}, Case{"/usr/bin/xterm", false}, Case{"javascript:alert(1)", false},
             Case{"", false}}) {
        SCOPED_TRACE(c.address);
        // A file of its own each time: the settings reader caches a file by name, size and time.
        const QString ini = dir.filePath(QStringLiteral("Chengsui%1.ini").arg(++files));
        writeFile(ini, QByteArray("[Web]\nViewer=") + c.address + "\n");
        // The environment variable points the settings reader at this case's file.
        qputenv("CHENGSUI_SETTINGS", QFile::encodeName(ini));
        opened.clear();
        messages.clear();
        find<QAction>(&view, "N10")->trigger();
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0);
        // A refused address gives exactly one message; an opened one gives none.
        EXPECT_EQ(messages.texts().size(), c.opens ? 0 : 1);
        if (c.opens)
            EXPECT_EQ(opened.value(0).toString(), QString::fromLatin1(c.address));
    }
    TReportView::setUrlOpener({});
    qunsetenv("CHENGSUI_SETTINGS");
}

TEST(Velmora, DriveListFallsBackWhenAVolumeCannotBeShown)
{
    QTemporaryDir dir;
    TReportView view;
    ASSERT_TRUE(view.setFolder(dir.path()));
    auto* drives = find<QComboBox>(&view, "DriveComboBox");
    ASSERT_GT(drives->count(), 0);
    const int before = drives->currentIndex();
    // An entry whose folder does not exist is added and chosen.
    drives->addItem("gone", dir.filePath("no-such-volume"));
    drives->setCurrentIndex(drives->count() - 1);
    // The change handler is called directly; the view must fall back to the entry and folder it
    // had before.
    view.DriveComboBoxChange();
    EXPECT_EQ(drives->currentIndex(), before);
    // Compared in canonical form, the form currentFolder is checked against here.
    EXPECT_EQ(view.currentFolder(), QFileInfo(dir.path()).canonicalFilePath());
}

// The folder tree shows and selects the folder whose reports are listed, also after the tree
// has loaded the folders above it in the background.
TEST(Velmora, FolderTreeShowsAndSelectsTheListedFolder)
{
    QTemporaryDir dir;
    // Two levels below the canonical root, so the tree must expand through folders it loads in the
    // background.
    const QString deep = QFileInfo(dir.path()).canonicalFilePath() + "/年度/十二月";
    writeReport(deep + "/月报.qrp", 1);
    TReportView view;
    // Shown, so the tree has a real viewport to scroll the folder into.
    view.show();
    auto* tree = find<QTreeView>(&view, "DirectoryList");
    auto* model = qobject_cast<QFileSystemModel*>(tree->model());
    ASSERT_TRUE(model);
    QStringList loaded;
    // Records each folder the model finishes loading.
    QObject::connect(model, &QFileSystemModel::directoryLoaded, [&](const QString& p) { loaded << p; });
    ASSERT_TRUE(view.setFolder(deep));
    QStringList above;
    // Every folder above deep, stopping before "/": for root/年度/十二月 that is root/年度, then root,
    // then the folders above root.
    for (QString p = QFileInfo(deep).path(); p != "/" && !p.isEmpty(); p = QFileInfo(p).path())
        above << p;
    // Waits until every folder above has loaded; the result is not checked, since the checks below
    // tell what went wrong.
    waitFor([&] {
        for (const QString& p : above)
            if (!loaded.contains(p))
                return false;
        return true;
    });
    // Rows keep arriving and being sorted for a while; the folder comes back into sight.
    EXPECT_TRUE(waitFor([&] { return tree->viewport()->rect().contains(tree->visualRect(tree->currentIndex())); }));

    const QModelIndex current = tree->currentIndex();
    EXPECT_EQ(model->filePath(current), deep);
    EXPECT_TRUE(tree->selectionModel()->isSelected(current));
    // Each folder between the current one and the tree's root must be expanded.
    for (QModelIndex p = current.parent(); p.isValid() && p != tree->rootIndex(); p = p.parent())
        EXPECT_TRUE(tree->isExpanded(p)) << model->filePath(p).toStdString();
    EXPECT_TRUE(tree->viewport()->rect().contains(tree->visualRect(current)))
        << tree->visualRect(current).y() << " of " << tree->viewport()->height();
    auto* list = find<QListWidget>(&view, "FileList");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "月报.qrp");
}

// Pipes, devices and links to them named like reports are neither listed nor read; opening
// one by name is refused at once.
TEST(Velmora, ListsAndOpensOnlyRegularFiles)
{
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    writeReport(root + "/good.qrp", 1);
    // A pipe named like a report.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/pipe.qrp").constData(), 0600), 0);
    // A link to a device.
    ASSERT_TRUE(QFile::link("/dev/zero", root + "/zero.qrp"));
    // A link to a regular report, which counts as a report.
    ASSERT_TRUE(QFile::link(root + "/good.qrp", root + "/link.qrp"));
    // A folder named like a report.
    QDir(root).mkpath("folder.qrp");

    cs::test::MessageScript messages;
    cs::test::ModalScript modal;   // no preview may open
    TReportView view;
    ASSERT_TRUE(view.setFolder(root));
    auto* list = find<QListWidget>(&view, "FileList");
    QStringList listed;
    for (int i = 0; i < list->count(); ++i)
        listed << list->item(i)->text();
    // The list shows only the regular file and the link to it; the pipe, the device link and the
    // folder are left out.
    EXPECT_EQ(listed, QStringList({"good.qrp", "link.qrp"}));

    SearchOptions o;
    o.root = root;
    o.mask = "*.qrp";
    QStringList found;
    for (const FoundFile& f : search(o))
        found << f.name;
    found.sort();
    // The search lists names matching the mask, including the folder and the link to the regular
    // file, but not the pipe or the device link.
    EXPECT_EQ(found, QStringList({"folder.qrp", "good.qrp", "link.qrp"}));

    for (const char* name : {"pipe.qrp", "zero.qrp"}) {
        SCOPED_TRACE(name);
        messages.clear();
        // Opening by full path bypasses the list; each gives a single error that starts with the
        // can't-open text.
        OpenReport(&view, root + "/" + name, PreviewMode);
        ASSERT_EQ(messages.records().size(), 1u);
        EXPECT_EQ(messages.records()[0].kind, cs::ui::MsgKind::Error);
        EXPECT_TRUE(messages.last().startsWith("无法打开文件")) << messages.last().toStdString();
    }
    EXPECT_TRUE(modal.shown().isEmpty());
}

// ------------------------------------------------------------------ the search

TEST(FileSearch, FindsByNameDepthFirstWithoutLoopsOrOtherFileSystems)
{
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    writeFile(root + "/a.qrp", "x");
    writeFile(root + "/B.QRP", "x");                 // letter case does not matter
    writeFile(root + "/readme.txt", "x");
    writeFile(root + "/sub/c.qrp", "x");
    writeFile(root + "/sub/deeper/d.qrp", "x");
    writeFile(root + "/.hidden/e.qrp", "x");          // hidden folders are not entered
    writeFile(root + "/mounted/f.qrp", "x");          // reported as another file system below
    QDir(root).mkpath("named.qrp");                   // a folder whose name matches is listed
    writeFile(root + "/named.qrp/g.qrp", "x");
    ASSERT_TRUE(QFile::link(root, root + "/sub/loop"));            // a link back to the top
    ASSERT_TRUE(QFile::link(root + "/sub", root + "/sub/deeper/up"));

    SearchOptions o;
    o.root = root;
    o.mask = "*.qrp";
    // The mounted folder reports device 99 and every other folder the root's device, so the walk
    // treats mounted as another file system and does not enter it.
    o.deviceOf = [root](const QString& folder) -> quint64 {
        return folder == root + "/mounted" ? 99 : deviceOfPath(root);
    };
    // The two links that loop back into the tree must not make files appear twice or the walk run
    // forever.
    const auto found = search(o);
    QStringList paths = names(found);
    // Paths are made relative to the root for comparison.
    for (QString& p : paths)
        p = p.mid(root.size() + 1);
    QStringList sorted = paths;
    sorted.sort();
    // The default sort is case-sensitive, so "B.QRP" comes before "a.qrp".
    EXPECT_EQ(sorted, QStringList({"B.QRP", "a.qrp", "named.qrp", "named.qrp/g.qrp", "sub/c.qrp", "sub/deeper/d.qrp"}));
    // Depth first: everything under sub/ comes after sub's own entries and before nothing else of sub.
    EXPECT_LT(paths.indexOf("sub/c.qrp"), paths.indexOf("sub/deeper/d.qrp"));
    // A file directly in the root is reported before anything found in sub.
    EXPECT_LT(paths.indexOf("a.qrp"), paths.indexOf("sub/c.qrp"));
    // Each result's name is the last part of its path.
    for (const auto& f : found)
        EXPECT_EQ(f.name, QFileInfo(f.path).fileName());

    // A stop ends the walk at once.
    std::atomic<bool> stop{true};
    // The stop flag is already set when the walk starts.
    int calls = 0;
    // searchFiles returns false when stopped, and the callback is never called.
    EXPECT_FALSE(searchFiles(o, stop, [&](const FoundFile&) { ++calls; }));
    EXPECT_EQ(calls, 0);
}

namespace {

// A view and its search window; the view owns the window.
struct SearchWindow {
    TReportView view;
    TReportSearch* w;
    SearchWindow() : w(view.searchWindow()) {}
    // Adds root as the chosen drive entry, types the mask, picks the name or date page, clicks
    // search and waits for searchFinished.
    void run(const QString& root, const char* mask, bool byDate)
    {
        auto* drive = find<QComboBox>(w, "drive");
        drive->addItem(root, root);
        drive->setCurrentIndex(drive->count() - 1);
        find<QComboBox>(w, "cbFileToFind")->setCurrentText(mask);
        auto* pages = find<QTabWidget>(w, "PgctlFind");
        pages->setCurrentWidget(find<QWidget>(w, byDate ? "FindbyDate" : "Findbyname"));
        bool finished = false;
        auto c = QObject::connect(w, &TReportSearch::searchFinished, [&] { finished = true; });
        find<QPushButton>(w, "btSearch")->click();
        EXPECT_TRUE(waitFor([&] { return finished; }));
        // Disconnected here, since the handler refers to finished, a local of this call.
        QObject::disconnect(c);
    }
    QStringList results() const
    {
        QStringList out;
        if (QTreeWidget* list = w->resultList())
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                out << list->topLevelItem(i)->text(0);
        // Names from the first column, sorted; empty while the window has no result list.
        out.sort();
        return out;
    }
};

} // namespace

TEST(ReportSearch, FindsByNameAndByModificationDate)
{
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    writeFile(root + "/old.qrp", "x");
    writeFile(root + "/x/first.qrp", "x");
    writeFile(root + "/x/y/last.qrp", "x");
    writeFile(root + "/x/y/later.qrp", "x");
    writeFile(root + "/x/other.txt", "x");
    // Dates straddle midnights: old is a second before the 13th, first a second after; last is
    // late on the 20th, later a second into the 21st.
    setModified(root + "/old.qrp", QDateTime(QDate(2002, 11, 12), QTime(23, 59, 59)));
    setModified(root + "/x/first.qrp", QDateTime(QDate(2002, 11, 13), QTime(0, 0, 1)));
    setModified(root + "/x/y/last.qrp", QDateTime(QDate(2002, 11, 20), QTime(23, 0)));
    setModified(root + "/x/y/later.qrp", QDateTime(QDate(2002, 11, 21), QTime(0, 0, 1)));

    cs::test::ModalScript modal;
    SearchWindow s;
    EXPECT_EQ(s.w->windowTitle(), "查找文件");
    EXPECT_EQ(s.w->resultList(), nullptr);
    // Before any search the first date already reads the 13th.
    EXPECT_EQ(find<QDateEdit>(s.w, "FirstDateTime")->date(), QDate(2002, 11, 13));
    const int height = s.w->height();

    s.run(root, "*.qrp", false);
    EXPECT_EQ(s.results(), QStringList({"first.qrp", "last.qrp", "later.qrp", "old.qrp"}));
    EXPECT_GT(s.w->height(), height);   // the result list makes the window taller
    auto* list = s.w->resultList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->headerItem()->text(0), "名称");
    EXPECT_EQ(list->headerItem()->text(1), "所在路径");
    EXPECT_EQ(list->headerItem()->text(2), "修改时间");

    // The mask matches regardless of letter case: both files starting with l are found.
    s.run(root, "l*.QRP", false);
    EXPECT_EQ(s.results(), QStringList({"last.qrp", "later.qrp"}));

    // Date mode compares whole days, both ends included; a second date before the first is
    // moved up to it.
    find<QDateEdit>(s.w, "FirstDateTime")->setDate(QDate(2002, 11, 13));
    // Whole days 13 to 20, both included: first and last, not old or later.
    find<QDateEdit>(s.w, "SecondDateTime")->setDate(QDate(2002, 11, 20));
    s.run(root, "*.qrp", true);
    EXPECT_EQ(s.results(), QStringList({"first.qrp", "last.qrp"}));
    // The first date is set after the second, the 20th.
    find<QDateEdit>(s.w, "FirstDateTime")->setDate(QDate(2002, 11, 21));
    s.run(root, "*.qrp", true);
    // The second date has moved up to the 21st, so only later is found.
    EXPECT_EQ(find<QDateEdit>(s.w, "SecondDateTime")->date(), QDate(2002, 11, 21));
    EXPECT_EQ(s.results(), QStringList({"later.qrp"}));

    // Closing drops the list and the extra height; the next search makes a fresh list.
    s.w->reject();
    // Rejecting the window drops the list and returns to its earlier height.
    EXPECT_EQ(s.w->resultList(), nullptr);
    EXPECT_EQ(s.w->height(), height);
}

TEST(ReportSearch, ResultsOpenByDoubleClickAndAVanishedFileIsReported)
{
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    writeReport(root + "/deep/er/found.qrp", 2);
    cs::test::MessageScript messages;
    cs::test::ModalScript modal;
    SearchWindow s;
    s.run(root, "found.qrp", false);
    ASSERT_EQ(s.results(), QStringList{"found.qrp"});
    QTreeWidget* list = s.w->resultList();
    list->setCurrentItem(list->topLevelItem(0));
    // The double click previews the selected result; the report has two pages.
    EXPECT_EQ(previewedPages(modal, [&] { s.w->FileListViewDblClick(); }), 2);

    // The result stays listed after its file is removed.
    QFile::remove(root + "/deep/er/found.qrp");
    s.w->FileListViewDblClick();
    // A double click then gives the missing-file warning and no preview.
    EXPECT_EQ(messages.texts(), QStringList{"指定的文件不存在!"});
}

TEST(ReportSearch, ALongSearchKeepsTheWindowRespondingAndCanBeStopped)
{
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    // A tree whose walk takes a while: many folders, each with a few files.
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 30; ++j)
            writeFile(QStringLiteral("%1/f%2/g%3/r.qrp").arg(root).arg(i).arg(j), "x");

    SearchWindow s;
    auto* drive = find<QComboBox>(s.w, "drive");
    drive->addItem(root, root);
    drive->setCurrentIndex(drive->count() - 1);
    // stopped is true when the walk ended through the stop button.
    bool finished = false, stopped = false;
    QObject::connect(s.w, &TReportSearch::searchFinished, [&](bool st) {
        finished = true;
        stopped = st;
    });
    find<QPushButton>(s.w, "btSearch")->click();
    // The click returned at once: the walk runs beside the window.
    EXPECT_TRUE(s.w->isSearching() || finished);
    // On a fast machine the walk may already be over, and the stop is skipped.
    if (!finished) {
        EXPECT_TRUE(find<QPushButton>(s.w, "btStop")->isEnabled());
        EXPECT_FALSE(find<QPushButton>(s.w, "btSearch")->isEnabled());
        find<QPushButton>(s.w, "btStop")->click();
    }
    // Finishing also ends the stop path: the buttons swap back.
    ASSERT_TRUE(waitFor([&] { return finished; }));
    EXPECT_FALSE(s.w->isSearching());
    EXPECT_TRUE(find<QPushButton>(s.w, "btSearch")->isEnabled());
    EXPECT_FALSE(find<QPushButton>(s.w, "btStop")->isEnabled());
    // 60 × 30 folders hold 1800 reports; a stopped walk lists fewer.
    if (stopped)
        EXPECT_LT(s.results().size(), 1800);
}

TEST(FileSearch, RunsBesideTheEventLoopAndStopsPromptly)
{
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    // A chain of nested folders, a report in each.
    QString folder = root;
    // 150 folders, each inside the one before, a report in each.
    for (int i = 0; i < 150; ++i) {
        folder += QStringLiteral("/d%1").arg(i);
        writeFile(folder + "/r.qrp", "x");
    }

    // Each folder takes 20 ms to look at, as on a slow disk: the whole walk would take seconds.
    SearchOptions o;
    o.root = root;
    o.mask = "*.qrp";
    // 20 ms per folder: 150 × 20 = 3000 ms at the least for the whole walk.
    o.deviceOf = [](const QString& folder) {
        QThread::msleep(20);
        return deviceOfPath(folder);
    };
    FileSearch search;
    int batches = 0, ticks = 0;
    bool finished = false, stopped = false;
    QObject::connect(&search, &FileSearch::found, [&](const QList<FoundFile>&) { ++batches; });
    QObject::connect(&search, &FileSearch::finished, [&](bool s) {
        finished = true;
        stopped = s;
    });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    // A 10 ms timer proves the event loop keeps running during the walk.
    tick.start(10);

    QElapsedTimer clock;
    clock.start();
    // start returns at once; the walk runs beside the loop.
    search.start(o);
    EXPECT_TRUE(search.isRunning());
    // The window's own events go on while the walk runs, and first results arrive.
    ASSERT_TRUE(waitFor([&] { return batches > 0 && ticks > 5; }));
    // The first results arrived before the walk ended.
    EXPECT_FALSE(finished);
    // A stop after the first batches must end the walk early.
    search.stop();
    ASSERT_TRUE(waitFor([&] { return finished; }));
    EXPECT_TRUE(stopped);
    // Well under the 3000 ms a whole walk takes, so the stop cut it short.
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(search.isRunning());
}

// Names in the local encoding of Chinese systems (GBK), not UTF-8: the search finds the report
// in a GBK-named folder, matches and shows the name decoded, and opens it; the file list does
// the same for a GBK-named file.
TEST(Velmora, FindsAndOpensNamesInTheLocalEncoding)
{
    QTemporaryDir dir;
    // Names are built from raw bytes so that no conversion applies.
    const QByteArray root = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath());
    const QByteArray folder = root + "/\xB1\xA8\xB1\xED";           // 报表
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    writeNative(folder + "/\xD4\xC2\xB1\xA8.qrp", reportBytes(2));  // 月报.qrp
    writeNative(root + "/\xB1\xA8\xB1\xED.qrp", reportBytes(3));    // 报表.qrp

    cs::test::MessageScript messages;
    cs::test::ModalScript modal;
    SearchWindow s;
    // The mask is matched against the decoded name.
    s.run(QString::fromUtf8(root), "月*.qrp", false);
    ASSERT_EQ(s.results(), QStringList{"月报.qrp"});
    QTreeWidget* results = s.w->resultList();
    // The path column shows the folder and file names decoded.
    EXPECT_TRUE(results->topLevelItem(0)->text(1).endsWith("/报表/月报.qrp")) << results->topLevelItem(0)->text(1).toStdString();
    results->setCurrentItem(results->topLevelItem(0));
    // The GBK-named result opens with its two pages.
    EXPECT_EQ(previewedPages(modal, [&] { s.w->FileListViewDblClick(); }), 2);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();

    TReportView view;
    // The file list reads the same root; the GBK folder holds no report of its own at the top
    // level.
    ASSERT_TRUE(view.setFolder(QString::fromUtf8(root)));
    auto* list = find<QListWidget>(&view, "FileList");
    ASSERT_EQ(list->count(), 1);
    // The file name is shown decoded, and it previews with three pages.
    EXPECT_EQ(list->item(0)->text(), "报表.qrp");
    list->setCurrentRow(0);
    EXPECT_EQ(previewedPages(modal, [&] { find<QPushButton>(&view, "BtPreview")->click(); }), 3);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
}
