#include "support/TestSupport.h"
#include "platform/report/Chart.h"
#include "platform/report/Preview.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"

#include <QChart>
#include <QDataStream>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

using namespace cs::report;

namespace {

// A report with every kind of primitive, over three pages.
Document sampleDocument()
{
    Report rep;
    rep.setTitle("样张");
    rep.setPaper(Paper::A4, Orientation::Landscape);
    DataSet ds({"Name", "Amount", "Memo"});
    for (int i = 0; i < 70; ++i)
        ds.addRow({QString("客户%1").arg(i), 1234.5 * i, i == 3 ? QVariant("<p><b>粗体</b>条款</p>") : QVariant()});
    rep.setData(ds);
    QImage img(20, 10, QImage::Format_ARGB32);
    img.fill(Qt::red);
    QChart chart;
    chart.setTitle("年度销售形势分析");
    auto* series = new QLineSeries;
    series->append(1, 3);
    series->append(2, 5);
    chart.addSeries(series);
    rep.title().setHeight(60);
    rep.title().label("合同汇总表", {0, 0, 277, 10}).size(18).bold().center();
    rep.title().image(img, {0, 12, 20, 10});
    rep.title().picture(chartPicture(&chart, {120, 45}), {30, 12, 120, 45});
    rep.title().box({200, 12, 40, 20}, 0.5).fill(QColor(255, 200, 200));
    rep.columnHeader().setHeight(7).label("客户", {0, 0, 40, 7}).underline();
    rep.detail().setHeight(6);
    rep.detail().field("Name", {0, 0, 40, 6}).frame(FrameAll);
    rep.detail().field("Amount", {40, 0, 40, 6}).mask("#,###.00").right().color(Qt::blue);
    rep.detail().richField("Memo", {90, 0, 80, 6}).stretch();
    rep.detail().hline(6, 0, 277, 0.1);
    rep.pageFooter().setHeight(8).sysData(SysData::PageNumber, {0, 0, 20, 8}).prefix("第").suffix("页");
    return rep.prepare();
}

void expectSamePages(const Document& a, const Document& b)
{
    EXPECT_EQ(a.title, b.title);
    ASSERT_EQ(a.pageCount(), b.pageCount());
    for (int i = 0; i < a.pageCount(); ++i) {
        const Page& x = a.pages[size_t(i)];
        const Page& y = b.pages[size_t(i)];
        EXPECT_EQ(x.size, y.size);
        ASSERT_EQ(x.items.size(), y.items.size());
        for (size_t k = 0; k < x.items.size(); ++k) {
            const Primitive& p = x.items[k];
            const Primitive& q = y.items[k];
            EXPECT_EQ(p.kind, q.kind);
            EXPECT_EQ(p.rect, q.rect);
            EXPECT_EQ(p.text, q.text);
            EXPECT_EQ(p.font, q.font);
            EXPECT_EQ(p.align, q.align);
            EXPECT_EQ(p.wrap, q.wrap);
            EXPECT_EQ(p.color, q.color);
            EXPECT_EQ(p.penWidth, q.penWidth);
            EXPECT_EQ(p.fill, q.fill);
            EXPECT_EQ(p.offset, q.offset);
            if (p.kind == Primitive::Image)
                EXPECT_EQ(p.image->convertToFormat(QImage::Format_ARGB32), q.image->convertToFormat(QImage::Format_ARGB32));
            if (p.kind == Primitive::Picture)
                EXPECT_TRUE(*p.picture == *q.picture);
        }
    }
}

QString pdfText(const QString& pdf)
{
    QProcess proc;
    proc.start("pdftotext", {"-layout", pdf, "-"});
    proc.waitForFinished(30000);
    return QString::fromUtf8(proc.readAllStandardOutput());
}

QString pdfInfo(const QString& pdf)
{
    QProcess proc;
    proc.start("pdfinfo", {pdf});
    proc.waitForFinished(30000);
    return QString::fromUtf8(proc.readAllStandardOutput());
}

// A saved report whose payload is valid in every way but claims far more pages than it holds.
QByteArray forgedHugeCount()
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << quint32(0) << quint32(0xFFFFFFF0);
    QByteArray file("CSQRP\x1a\r\n", 8);
    QDataStream head(&file, QIODevice::Append);
    head.setVersion(QDataStream::Qt_6_0);
    head << quint16(1) << quint32(payload.size()) << quint16(qChecksum(payload));
    return file + payload;
}

struct PreviewHooks {
    explicit PreviewHooks(QString path)
    {
        PreviewDialog::setFileDialogHook([path](QWidget*, bool) { return path; });
    }
    ~PreviewHooks()
    {
        PreviewDialog::setFileDialogHook({});
        PreviewDialog::setWaitingDriver({});
    }
};

} // namespace

TEST(SavedReport, RoundTripKeepsEveryPageAndPrimitive)
{
    const Document doc = sampleDocument();
    ASSERT_EQ(doc.pageCount(), 3);
    QTemporaryDir dir;
    const QString path = dir.filePath("样张.qrp");
    QString error;
    ASSERT_TRUE(doc.save(path, &error)) << error.toStdString();
    Document back;
    ASSERT_TRUE(back.load(path, &error)) << error.toStdString();
    expectSamePages(doc, back);
    // Saving what was read gives the same bytes: nothing drifts through a round trip.
    EXPECT_EQ(back.toBytes(), doc.toBytes());
}

TEST(SavedReport, ForeignTruncatedAndDamagedFilesAreRefused)
{
    const QByteArray good = sampleDocument().toBytes();
    QByteArray flipped = good;
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x55);
    QByteArray newer = good;
    newer[9] = 9;   // format version 9
    struct Case { const char* what; QByteArray bytes; QString message; } cases[] = {
        {"empty", QByteArray(), invalidFileMessage()},
        {"foreign", QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj"), invalidFileMessage()},
        {"magic only", good.left(8), invalidFileMessage()},
        {"truncated", good.left(good.size() - 17), "报表文件不完整或已损坏。"},
        {"damaged", flipped, "报表文件不完整或已损坏。"},
        {"newer version", newer, "报表文件由更新的版本保存，本程序无法打开。"},
        {"forged count", forgedHugeCount(), invalidFileMessage()},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString path = dir.filePath("bad.qrp");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        Document doc;
        doc.title = "kept";
        QString error;
        EXPECT_FALSE(doc.load(path, &error)) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
        EXPECT_EQ(doc.title, "kept") << c.what;
    }
    Document doc;
    QString error;
    EXPECT_FALSE(doc.load(dir.filePath("missing.qrp"), &error));
    EXPECT_TRUE(error.startsWith("无法打开文件"));
}

TEST(ReportPrinting, PrintsEveryPageToPdfAtItsPaperSize)
{
    const Document doc = sampleDocument();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QString error;
    ASSERT_TRUE(printDocument(doc, printer, &error)) << error.toStdString();
    const QString info = pdfInfo(pdf);
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\b"))) << info.toStdString();
    EXPECT_TRUE(info.contains("842 x 595")) << info.toStdString();   // A4 landscape
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("合同汇总表"));
    EXPECT_TRUE(text.contains("年度销售形势分析"));   // the chart's title, drawn as text
    EXPECT_TRUE(text.contains("粗体条款"));
    EXPECT_TRUE(text.contains("12,345.00"));
    // (pdftotext may map a glyph shared by 页 and its radical form to the radical.)
    EXPECT_TRUE(text.contains("第3"));

    Document empty;
    EXPECT_FALSE(printDocument(empty, printer, &error));
}

TEST(ReportPreview, CaptionsHintsAndPageTurning)
{
    PreviewDialog dlg;
    EXPECT_EQ(dlg.windowTitle(), "澄穗销售报表");
    const std::pair<const char*, const char*> hints[] = {
        {"ZoomFit", "全页显示"}, {"Zoom100", "100%显示"}, {"ZoomWidth", "宽度显示"},
        {"FirstPage", "第一页"}, {"PrevPage", "上一页"}, {"NextPage", "下一页"}, {"LastPage", "最后一页"},
        {"PrintSetup", "打印设置"}, {"Print", "打印"}, {"SaveReport", "保存报表"}, {"LoadReport", "打开报表"}};
    for (const auto& [name, hint] : hints) {
        auto* b = cs::test::find<QToolButton>(&dlg, name);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(hint));
    }
    EXPECT_EQ(cs::test::find<QPushButton>(&dlg, "CloseButton")->text(), "关闭 (&X)");
    // Printing waits for a report.
    EXPECT_FALSE(cs::test::find<QToolButton>(&dlg, "Print")->isEnabled());
    EXPECT_FALSE(cs::test::find<QToolButton>(&dlg, "PrintSetup")->isEnabled());

    dlg.setDocument(sampleDocument());
    EXPECT_TRUE(cs::test::find<QToolButton>(&dlg, "Print")->isEnabled());
    auto* status = cs::test::find<QLabel>(&dlg, "StatusPage");
    EXPECT_EQ(status->text(), "第 1 页 共 3 页");
    cs::test::find<QToolButton>(&dlg, "NextPage")->click();
    EXPECT_EQ(dlg.currentPage(), 2);
    cs::test::find<QToolButton>(&dlg, "LastPage")->click();
    EXPECT_EQ(status->text(), "第 3 页 共 3 页");
    EXPECT_FALSE(cs::test::find<QToolButton>(&dlg, "NextPage")->isEnabled());
    cs::test::find<QToolButton>(&dlg, "PrevPage")->click();
    cs::test::find<QToolButton>(&dlg, "FirstPage")->click();
    EXPECT_EQ(dlg.currentPage(), 1);
    EXPECT_FALSE(cs::test::find<QToolButton>(&dlg, "PrevPage")->isEnabled());

    dlg.resize(800, 600);
    cs::test::find<QToolButton>(&dlg, "Zoom100")->click();
    EXPECT_NEAR(dlg.pixelsPerMm(), dlg.logicalDpiX() / 25.4, 1e-9);
    cs::test::find<QToolButton>(&dlg, "ZoomWidth")->click();
    const double width = dlg.pixelsPerMm();
    cs::test::find<QToolButton>(&dlg, "ZoomFit")->click();
    EXPECT_LE(dlg.pixelsPerMm(), width);
    // The page is painted without fault at every zoom.
    QImage shot(dlg.size(), QImage::Format_RGB32);
    dlg.render(&shot);
}

TEST(ReportPreview, SavesAndOpensReportsThroughTheFileHook)
{
    cs::test::MessageScript messages;
    QTemporaryDir dir;
    const QString path = dir.filePath("saved");   // no suffix: ".qrp" is added
    PreviewHooks hooks(path);
    {
        PreviewDialog dlg;
        dlg.setDocument(sampleDocument());
        cs::test::find<QToolButton>(&dlg, "SaveReport")->click();
    }
    ASSERT_TRUE(QFile::exists(path + ".qrp"));

    PreviewHooks open(path + ".qrp");
    PreviewDialog viewer;
    cs::test::find<QToolButton>(&viewer, "LoadReport")->click();
    expectSamePages(viewer.document(), sampleDocument());
    EXPECT_EQ(viewer.currentPage(), 1);

    QFile f(dir.filePath("junk.qrp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a report");
    f.close();
    PreviewHooks junk(dir.filePath("junk.qrp"));
    cs::test::find<QToolButton>(&viewer, "LoadReport")->click();
    EXPECT_EQ(messages.last(), invalidFileMessage());
    EXPECT_EQ(viewer.document().pageCount(), 3);   // the shown report stays
    EXPECT_TRUE(messages.records().size() == 1 && messages.records()[0].kind == cs::ui::MsgKind::Error);
}

TEST(ReportPreview, PrintButtonUsesTheSharedPrinter)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("shared.pdf");
    QPrinter& printer = sharedPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPrintRange(QPrinter::AllPages);
    PreviewDialog dlg;
    dlg.setDocument(sampleDocument());
    cs::test::find<QToolButton>(&dlg, "Print")->click();
    EXPECT_TRUE(pdfInfo(pdf).contains(QRegularExpression("Pages:\\s+3\\b")));

    // The printer set-up goes through the modal host.
    cs::test::ModalScript modals;
    modals.then([](QDialog* d) { d->reject(); });
    cs::test::find<QToolButton>(&dlg, "PrintSetup")->click();
    EXPECT_EQ(modals.shown(), QStringList({"PrintSetupDialog"}));
}

TEST(ReportPreview, WaitingPreviewKeepsTheProgramResponsive)
{
    // A real local event loop: other work goes on while the preview waits, and closing it
    // ends the wait.
    QPointer<PreviewDialog> dlg = new PreviewDialog;
    dlg->setDocument(sampleDocument());
    bool otherWorkRan = false;
    QTimer::singleShot(10, [&] { otherWorkRan = true; });
    QTimer::singleShot(50, [&] {
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_FALSE(dlg->isModal());
        cs::test::find<QPushButton>(dlg, "CloseButton")->click();
    });
    dlg->showWaiting();
    EXPECT_TRUE(otherWorkRan);
    ASSERT_TRUE(dlg);
    EXPECT_FALSE(dlg->isVisible());
    delete dlg.data();

    // The opener closes while its preview waits: the wait ends and nothing freed is touched.
    auto* opener = new QWidget;
    QTimer::singleShot(20, [opener] { delete opener; });
    PreviewDialog::preview(sampleDocument(), opener);
    SUCCEED();
}

TEST(ReportPreview, TestsDriveTheWaitingPreview)
{
    PreviewHooks hooks{QString()};
    int seen = 0;
    PreviewDialog::setWaitingDriver([&](PreviewDialog* d) {
        ++seen;
        EXPECT_EQ(d->document().pageCount(), 3);
        EXPECT_TRUE(d->isVisible());
    });
    PreviewDialog::preview(sampleDocument());
    EXPECT_EQ(seen, 1);
}
