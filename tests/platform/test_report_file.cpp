#include "support/ReportPages.h"
#include "support/TestSupport.h"
#include "platform/report/Chart.h"
#include "platform/report/PaintCost.h"
#include "platform/report/Preview.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"

#include "platform/report/RichText.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QPieSeries>
#include <QPieSlice>
#include <QDataStream>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <functional>
#include <sys/stat.h>
#include <thread>

using namespace cs::report;
using cs::test::chartOf;
using cs::test::pageBoxes;
using cs::test::pageOf;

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

// A saved report of the given format version around a payload written by the test.
QByteArray reportFile(const QByteArray& payload, quint16 version = 2)
{
    QByteArray file("CSQRP\x1a\r\n", 8);
    QDataStream head(&file, QIODevice::Append);
    head.setVersion(QDataStream::Qt_6_0);
    head << version << quint32(payload.size()) << quint16(qChecksum(payload));
    return file + payload;
}

// Writes a payload of one A4 page holding one primitive; item writes the primitive.
QByteArray onePage(const std::function<void(QDataStream&)>& item)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << quint32(0) << quint32(1) << 210.0 << 297.0 << quint32(1);
    item(out);
    return payload;
}

void writeRect(QDataStream& out, double x, double y, double w, double h) { out << x << y << w << h; }

// A chart primitive whose drawing has one step header written, then rest.
QByteArray chartFile(quint32 steps, const std::function<void(QDataStream&)>& rest)
{
    return reportFile(onePage([&](QDataStream& out) {
        out << quint8(Primitive::Picture);
        writeRect(out, 10, 10, 100, 50);
        writeRect(out, 0, 0, 400, 200);
        out << steps;
        rest(out);
    }));
}

void stepHeader(QDataStream& out, quint8 kind)
{
    out << kind << 1.0 << 0.0 << 0.0 << 1.0 << 0.0 << 0.0;
    writeRect(out, 0, 0, 0, 0);
    out << 1.0;
}

quint32 pngCrc(const QByteArray& b)
{
    quint32 c = 0xFFFFFFFFu;
    for (char ch : b) {
        c ^= uchar(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

QByteArray pngOf(int w, int h)
{
    QImage small(w, h, QImage::Format_RGB32);
    small.fill(Qt::green);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    small.save(&buf, "PNG");
    return png;
}

// A PNG whose header claims the given size, with almost no data behind it.
QByteArray pngClaiming(quint32 w, quint32 h)
{
    QByteArray png = pngOf(2, 2);
    // IHDR data starts at byte 16: width and height, big-endian; its CRC follows the 13 bytes.
    QByteArray ihdr = png.mid(12, 17);
    for (int i = 0; i < 4; ++i) {
        ihdr[4 + i] = char(w >> (24 - 8 * i));
        ihdr[8 + i] = char(h >> (24 - 8 * i));
    }
    png.replace(12, 17, ihdr);
    const quint32 crc = pngCrc(ihdr);
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char(crc >> (24 - 8 * i));
    return png;
}

Document withRichText(const QString& html)
{
    Document doc;
    Page page;
    Primitive p;
    p.kind = Primitive::RichText;
    p.rect = QRectF(10, 10, 100, 50);
    p.text = html;
    page.items.push_back(p);
    doc.pages.push_back(page);
    return doc;
}

QString nestedTables(int depth)
{
    QString h;
    for (int i = 0; i < depth; ++i)
        h += "<table border=1><tr><td>a</td><td>";
    h += "x";
    for (int i = 0; i < depth; ++i)
        h += "</td></tr></table>";
    return h;
}

// Writes bytes as a saved report and expects it refused with message, the document untouched.
void expectRefused(const QTemporaryDir& dir, const QByteArray& bytes, const QString& message)
{
    const QString path = dir.filePath("bad.qrp");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    Document doc;
    doc.title = "kept";
    QString error;
    EXPECT_FALSE(doc.load(path, &error));
    EXPECT_EQ(error, message);
    EXPECT_EQ(doc.title, "kept");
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
    // The chart is kept as drawing steps, its title as text.
    const Primitive* chart = nullptr;
    for (const Primitive& p : doc.pages[0].items)
        if (p.kind == Primitive::Picture)
            chart = &p;
    ASSERT_TRUE(chart && chart->picture);
    EXPECT_GE(chart->picture->steps.size(), 3u);
    EXPECT_TRUE(std::any_of(chart->picture->steps.begin(), chart->picture->steps.end(),
                            [](const DrawStep& s) { return s.kind == DrawStep::Text && s.text == "年度销售形势分析"; }));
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
        SCOPED_TRACE(c.what);
        expectRefused(dir, c.bytes, c.message);
    }
    Document doc;
    QString error;
    EXPECT_FALSE(doc.load(dir.filePath("missing.qrp"), &error));
    EXPECT_TRUE(error.startsWith("无法打开文件"));
}

// Crafted files that once made the viewer allocate gigabytes, hang or read other files: each is
// refused as a whole before anything is painted, and the shown report stays.
TEST(SavedReport, CraftedFilesAreRefusedBeforeAnythingIsDrawn)
{
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath("pipe.png"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const QString pipe = QString::fromUtf8(fifo);
    QByteArray v1Chart = onePage([](QDataStream& out) {
        out << quint8(Primitive::Picture);
        writeRect(out, 10, 10, 100, 50);
        out << quint32(8) << quint64(0);   // a Qt picture stream of old
    });
    struct Case { const char* what; QByteArray bytes; } cases[] = {
        {"chart claiming four billion steps", chartFile(0xFFFFFFF0u, [](QDataStream&) {})},
        {"chart path claiming two billion points", chartFile(1, [](QDataStream& out) {
            stepHeader(out, DrawStep::Path);
            out << quint8(0) << quint32(0x7FFFFFFF);
        })},
        {"chart step of unknown kind", chartFile(1, [](QDataStream& out) { stepHeader(out, 9); })},
        {"chart curve without its control points", chartFile(1, [](QDataStream& out) {
            stepHeader(out, DrawStep::Path);
            out << quint8(0) << quint32(2) << quint8(QPainterPath::MoveToElement) << 0.0 << 0.0
                << quint8(QPainterPath::CurveToElement) << 1.0 << 1.0;
            out << quint8(1) << quint8(0x10) << quint8(0x40) << quint8(0) << 1.0 << quint32(0) << quint8(0) << quint32(0);
        })},
        {"image claiming 100000 x 100000 pixels", reportFile(onePage([](QDataStream& out) {
            out << quint8(Primitive::Image);
            writeRect(out, 10, 10, 100, 50);
            const QByteArray png = pngClaiming(100000, 100000);
            out << quint32(png.size());
            out.writeRawData(png.constData(), int(png.size()));
        }))},
        {"page claiming a billion items", reportFile([] {
            QByteArray payload;
            QDataStream out(&payload, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_6_0);
            out << quint32(0) << quint32(1) << 210.0 << 297.0 << quint32(1'000'000'000);
            return payload;
        }())},
        {"rich text image naming /dev/zero", withRichText("<p>x<img src=\"/dev/zero\"></p>").toBytes()},
        {"rich text image naming a pipe", withRichText("<p>x<img src=\"" + pipe + "\"></p>").toBytes()},
        {"rich text image by file address", withRichText("<p>x<img src=\"file://" + pipe + "\"></p>").toBytes()},
        {"rich text table background naming a pipe",
         withRichText("<table background=\"" + pipe + "\"><tr><td>x</td></tr></table>").toBytes()},
        {"rich text style sheet from a file", withRichText("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"" + pipe
                                                           + "\"></head><body><p>x</p></body></html>").toBytes()},
        {"tables nested twenty deep", withRichText(nestedTables(20)).toBytes()},
        {"a chart in a version 1 file", reportFile(v1Chart, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectRefused(dir, c.bytes, invalidFileMessage());
    }

    // What a page may carry still loads: an embedded image, tables nested a few deep, and a
    // version 1 file without charts.
    const QString embedded = "<p>印章<img src=\"data:image/png;base64," + QString::fromLatin1(pngOf(3, 3).toBase64()) + "\"></p>";
    Document ok;
    EXPECT_TRUE(ok.fromBytes(withRichText(embedded).toBytes()));
    EXPECT_TRUE(ok.fromBytes(withRichText(nestedTables(4)).toBytes()));
    QByteArray v1 = withRichText("<p><b>粗体</b></p>").toBytes();
    v1[9] = 1;
    EXPECT_TRUE(ok.fromBytes(v1));

    // Devices and pipes named like reports are not read.
    QString error;
    EXPECT_FALSE(ok.load(pipe, &error));
    EXPECT_TRUE(error.startsWith("无法打开文件")) << error.toStdString();
    EXPECT_FALSE(ok.load("/dev/zero", &error));
    EXPECT_TRUE(error.startsWith("无法打开文件"));
}

namespace {
// A chart of one text step under transform, drawn into the page as chartOf places it.
Document stretchedText(const QString& text, double pixelSize, const QTransform& transform,
                       const QRectF& rect = QRectF(10, 10, 100, 50))
{
    DrawStep s;
    s.kind = DrawStep::Text;
    s.at = QPointF(20, 100);
    s.text = text;
    s.family = QStringLiteral("宋体");
    s.pixelSize = pixelSize;
    s.transform = transform;
    Primitive chart = chartOf({s});
    chart.rect = rect;
    return pageOf({chart});
}

// A bar chart with labels turned as the report board turns them, and a pie with its labels.
Document ownCharts()
{
    QChart bars;
    bars.setTitle("月度销售形势分析");
    auto* set = new QBarSet("销售额");
    QStringList months;
    for (int m = 1; m <= 12; ++m) {
        *set << 1000.0 * m;
        months << QStringLiteral("2024年%1月").arg(m);
    }
    auto* series = new QBarSeries;
    series->append(set);
    bars.addSeries(series);
    auto* axis = new QBarCategoryAxis;
    axis->append(months);
    axis->setLabelsAngle(-60);
    bars.addAxis(axis, Qt::AlignBottom);
    series->attachAxis(axis);
    QChart pie;
    auto* slices = new QPieSeries;
    for (int i = 0; i < 6; ++i)
        slices->append(QStringLiteral("客户%1").arg(i), 10 + i)->setLabelVisible(true);
    pie.addSeries(slices);
    Report rep;
    rep.title().setHeight(200);
    rep.title().picture(chartPicture(&bars, {190, 95}), {10, 0, 190, 95});
    rep.title().picture(chartPicture(&pie, {120, 90}), {10, 100, 120, 90});
    rep.setData(DataSet({"x"}));
    const Document doc = rep.prepare();
    int charts = 0, turned = 0;
    for (const Primitive& p : doc.pages.at(0).items)
        if (p.kind == Primitive::Picture) {
            ++charts;
            for (const DrawStep& s : p.picture->steps)
                turned += s.kind == DrawStep::Text && s.transform.isRotating();
        }
    EXPECT_EQ(charts, 2);
    EXPECT_GT(turned, 0);
    return doc;
}
} // namespace

// Text a transform stretches far more one way than the other makes the font rasteriser fail on a
// glyph a thousand pixels wide, and the painter crash after it: such a saved report (258 bytes
// once, a chart text "合同" under scale(40, 0.025)) is refused, as is a drawing squashed into its
// place. Charts with turned labels, and the program's own, open, and paint at the preview's least,
// middle and largest scales.
TEST(SavedReport, TextStretchedUnevenlyIsRefusedAndTurnedLabelsPaint)
{
    const QString contract = QStringLiteral("合同");
    struct Case {
        const char* what;
        Document doc;
        bool opens;
    } cases[] = {
        {"pixel size 40 under scale(40, 0.025)", stretchedText(contract, 40, QTransform::fromScale(40, 0.025)), false},
        {"pixel size 40 under scale(30, 0.0333)", stretchedText(contract, 40, QTransform::fromScale(30, 0.0333)), false},
        {"pixel size 40 under scale(40, 0.05)", stretchedText(contract, 40, QTransform::fromScale(40, 0.05)), false},
        {"pixel size 12 under scale(1000, 0.001)", stretchedText(contract, 12, QTransform::fromScale(1000, 0.001)), false},
        {"Latin under scale(40, 0.025)", stretchedText("ABCD", 40, QTransform::fromScale(40, 0.025)), false},
        {"stretched along a slant", stretchedText(contract, 40, QTransform().rotate(30).scale(40, 0.025)), false},
        {"a chart squashed into a line of its place",
         stretchedText(contract, 12, {}, QRectF(10, 10, 190, 0.05)), false},
        {"flattened to nothing", stretchedText(contract, 12, QTransform::fromScale(1, 0)), false},
        {"upright", stretchedText(contract, 12, {}), true},
        {"turned 90 degrees", stretchedText(contract, 12, QTransform().rotate(-90)), true},
        {"turned 45 degrees at pixel size 40", stretchedText(contract, 40, QTransform().rotate(45)), true},
        {"mirrored and doubled", stretchedText(contract, 12, QTransform::fromScale(-2, 2)), true},
        {"a little narrower than high", stretchedText(contract, 12, QTransform::fromScale(0.8, 1)), true},
        {"the program's bar and pie charts", ownCharts(), true},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.opens) {
            expectRefused(dir, c.doc.toBytes(), invalidFileMessage());
            continue;
        }
        Document doc;
        ASSERT_TRUE(doc.fromBytes(c.doc.toBytes()));
        // Only what opened is painted: painting the refused ones is what crashed.
        for (double k : {kMinPreviewPxPerMm, 1.6, 4.0, kMaxPreviewPxPerMm}) {
            const QSizeF size = doc.pages[0].size * k;
            QImage canvas(qCeil(size.width()), qCeil(size.height()), QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::white);
            QPainter painter(&canvas);
            paintPage(painter, doc.pages[0], k);
        }
    }
}

namespace {
// Rich text that once kept a page painting for minutes, and its harmless measure.
struct HeavyText {
    const char* what;
    QString heavy;
    QString fine;
};

std::vector<HeavyText> heavyTexts()
{
    const QString png = QString::fromLatin1(pngOf(4, 4).toBase64());
    auto images = [&](int side) {
        QString h;
        for (int i = 0; i < 40; ++i)
            h += QStringLiteral("<img width=%1 height=%1 src=\"data:image/png;base64,%2\">").arg(side).arg(png);
        return h;
    };
    auto spans = [](int depth) { return QString("<span>").repeated(depth) + "字" + QString("</span>").repeated(depth); };
    auto table = [](const QString& attrs) { return "<table " + attrs + "><tr><td>条款</td><td>x</td></tr></table>"; };
    return {
        {"table cell padding of a billion", table("cellpadding=1000000000"), table("cellpadding=4")},
        {"table cell spacing of a billion", table("cellspacing=1000000000"), table("cellspacing=2")},
        {"table border of a billion", table("border=1000000000"), table("border=1")},
        {"table width of a billion pixels", table("width=1000000000"), table("width=600")},
        {"column width of a billion", "<table><tr><td width=1000000000>x</td></tr></table>",
         "<table><tr><td width=\"30%\">x</td></tr></table>"},
        {"cell spanning a million columns", "<table><tr><td colspan=1000000>x</td></tr></table>",
         "<table><tr><td colspan=3>x</td></tr></table>"},
        {"cell spanning a million rows", "<table><tr><td rowspan=1000000>x</td></tr></table>",
         "<table><tr><td rowspan=2>x</td></tr><tr><td>y</td></tr></table>"},
        {"paragraph margin of a billion", "<p style=\"margin-top:1000000000px\">x</p>", "<p style=\"margin-top:12px\">x</p>"},
        {"cell padding in a style", "<table><tr><td style=\"padding:1000000000px\">x</td></tr></table>",
         "<table><tr><td style=\"padding:3px\">x</td></tr></table>"},
        {"table margin in a style", "<table style=\"margin:1000000000px\"><tr><td>x</td></tr></table>",
         "<table style=\"margin:6px\"><tr><td>x</td></tr></table>"},
        {"indent of a billion", "<p style=\"text-indent:1000000000px\">x</p>", "<p style=\"text-indent:24px\">x</p>"},
        {"indent levels", "<p style=\"-qt-block-indent:100000\">x</p>", "<p style=\"-qt-block-indent:2\">x</p>"},
        {"line height", "<p style=\"line-height:1000000000%\">x</p>", "<p style=\"line-height:150%\">x</p>"},
        {"font of a million points", "<p style=\"font-size:1000000pt\">x</p>", "<p style=\"font-size:28pt\">x</p>"},
        {"letter spacing", "<p style=\"letter-spacing:1000000000px\">x</p>", "<p style=\"letter-spacing:1px\">x</p>"},
        {"forty images scaled to 30000 pixels", images(30000), images(200)},
        {"four million characters", "<p>" + QString("合同条款文字，").repeated(4'000'000 / 7) + "</p>",
         "<p>" + QString("合同条款文字，").repeated(20'000 / 7) + "</p>"},
        {"four million characters of plain text", QString("合同条款文字，").repeated(4'000'000 / 7),
         QString("合同条款文字，").repeated(20'000 / 7)},
        {"fifty thousand nested spans", spans(50'000), spans(40)},
        {"a thousand nested spans, short", spans(1'000), spans(60)},
        {"a thousand nested lists, short", QString("<ul><li>").repeated(1'000) + "x", QString("<ul><li>").repeated(20) + "x"},
    };
}
} // namespace

// A saved report whose rich text asks the layout for the impossible is refused before a page is
// painted; the same kind of text in a sensible measure opens.
TEST(SavedReport, RichTextThatWouldFreezeThePageIsRefused)
{
    QTemporaryDir dir;
    for (const HeavyText& c : heavyTexts()) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(richTextIsSelfContained(c.heavy));
        expectRefused(dir, withRichText(c.heavy).toBytes(), invalidFileMessage());
        EXPECT_TRUE(richTextIsSelfContained(c.fine));
        Document ok;
        EXPECT_TRUE(ok.fromBytes(withRichText(c.fine).toBytes()));
    }
    // The 159 bytes as they were found: a table with a padding of a billion.
    expectRefused(dir, withRichText("<table cellpadding=1000000000><tr><td>x</td></tr></table>").toBytes(),
                  invalidFileMessage());
}

namespace {
// Texts that keep every bound on its own and still add up to more than a page can show: each
// once took from seconds to minutes to paint.
std::vector<std::pair<const char*, QString>> textsAddingUpTooMuch()
{
    const QString png = QString::fromLatin1(pngOf(4, 4).toBase64());
    std::function<QString(int)> nested = [&](int depth) -> QString {
        if (depth == 0)
            return QStringLiteral("条款");
        const QString inner = nested(depth - 1);
        QString h = "<table border=1999 cellspacing=1999 width=1999><tr>";
        for (int c = 0; c < 8; ++c)
            h += "<td colspan=99 rowspan=99 width=1999>" + inner + "</td>";
        return h + "</tr></table>";
    };
    return {
        {"800 images of 1999 pixels",
         "<p>" + QStringLiteral("<img width=1999 height=1999 src=\"data:image/png;base64,%1\">").arg(png).repeated(800) + "</p>"},
        {"50000 characters at 499 points", "<p style=\"font-size:499pt\">" + QString(50'000, QChar('x')) + "</p>"},
        {"tables in every cell, four deep, spanning 99", nested(4)},
        {"250000 tabs that may not wrap", "<p style=\"white-space:pre\">" + QString(250'000, QChar('\t')) + "</p>"},
    };
}

// A contract clause as offices write them: headings in larger type, paragraphs, a priced table
// with a merged total row, a stamp.
QString contractClause()
{
    QString h = "<p align=center style=\"font-size:16pt\"><b>购销合同</b></p>";
    for (int k = 1; k <= 3; ++k) {
        h += QStringLiteral("<p style=\"font-size:12pt\"><b>第%1条</b> 交货与验收</p>").arg(k);
        h += "<p>" + QString("买方应于货到后七日内验收，逾期视为验收合格。").repeated(3) + "</p>";
        h += "<table border=1 cellspacing=0 cellpadding=3 width=\"100%\"><tr><th>品名</th><th>数量</th><th>金额</th></tr>";
        for (int r = 0; r < 4; ++r)
            h += QStringLiteral("<tr><td>产品%1</td><td align=right>%2</td><td align=right>1250.00</td></tr>").arg(r).arg(100 + r);
        h += "<tr><td colspan=2>合计</td><td align=right>5000.00</td></tr></table>";
    }
    return h + "<p>甲方（盖章）<img width=60 height=60 src=\"data:image/png;base64,"
        + QString::fromLatin1(pngOf(16, 16).toBase64()) + "\"></p>";
}

QImage painted(const Page& page)
{
    QImage canvas(400, 300, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    paintPage(painter, page, 3);
    return canvas;
}
} // namespace

// What the bounds add up to is bounded too: such a saved report is refused when it is opened,
// and a report printing such a text from the database prints its words instead.
TEST(SavedReport, RichTextAddingUpToMoreThanAPageShowsIsRefused)
{
    QTemporaryDir dir;
    for (const auto& [what, html] : textsAddingUpTooMuch()) {
        SCOPED_TRACE(what);
        expectRefused(dir, withRichText(html).toBytes(), invalidFileMessage());

        Report rep;
        DataSet ds({"Memo"});
        ds.addRow({html});
        rep.setData(ds);
        rep.detail().setHeight(10);
        rep.detail().richField("Memo", {0, 0, 100, 10}).stretch();
        const Document doc = rep.prepare();
        ASSERT_GE(doc.pageCount(), 1);
        for (const Page& page : doc.pages)
            for (const Primitive& p : page.items)
                if (p.kind == Primitive::RichText) {
                    EXPECT_FALSE(p.text.contains("<img") || p.text.contains("<table") || p.text.contains("499pt"));
                    EXPECT_TRUE(richTextFits(p.text, p.font, p.rect.width()));
                }
        Document back;
        EXPECT_TRUE(back.fromBytes(doc.toBytes()));
    }
}

// Laying out the rich text of a file is bounded over the whole file, not only page by page: pages
// each holding a text of tables nested six by six, two deep, each page within its budget, are
// refused when the texts all differ, and open when two texts take turns (each is laid out once
// when the file is opened, however many pages show it).
TEST(SavedReport, RichTextLaidOutOverTheWholeFileIsBounded)
{
    const auto nested = cs::test::nestedTableText;
    auto pages = [&](const std::function<QString(int)>& text) {
        Document doc;
        for (int i = 0; i < 16; ++i) {
            Document one = withRichText(text(i));
            EXPECT_LT(one.pages[0].paintCost(), kMaxPagePaintCost);
            doc.pages.push_back(one.pages[0]);
        }
        return doc;
    };
    QTemporaryDir dir;
    expectRefused(dir, pages([&](int i) { return nested(QString::number(i)); }).toBytes(), invalidFileMessage());
    const QString a = nested(QStringLiteral("甲")), b = nested(QStringLiteral("乙"));
    Document turns;
    ASSERT_TRUE(turns.fromBytes(pages([&](int i) { return i % 2 ? a : b; }).toBytes()));
    EXPECT_EQ(turns.pageCount(), 16);
    EXPECT_GT(16 * richTextLayoutWork(a), kMaxFileRichTextWork);
    EXPECT_LT(2 * richTextLayoutWork(a), kMaxFileRichTextWork);
}

// A contract clause with tables, an image and larger type still opens and paints as Qt lays it
// out unbounded; so does a long clause at the most a saved report may hold.
TEST(SavedReport, OrdinaryRichTextStillOpensAndPaintsAsBefore)
{
    const QString clause = contractClause();
    Document doc;
    ASSERT_TRUE(doc.fromBytes(withRichText(clause).toBytes()));
    // The same text laid out on the reference device without a page height, as it always was.
    QImage expected(400, 300, QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        ReportTextDocument plain;
        plain.documentLayout()->setPaintDevice(referenceDevice());
        plain.setDocumentMargin(0);
        plain.setDefaultFont(toQFont(FontSpec{}, kRefPxPerMm, kRefDpi));
        plain.setContent(clause);
        plain.setTextWidth(100 * kRefPxPerMm);
        QPainter painter(&expected);
        painter.translate(10 * 3, 10 * 3);
        const double s = 3 / kRefPxPerMm;
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.scale(s, s);
        plain.drawContents(&painter, QRectF(0, 0, 100 * 3 / s, 50 * 3 / s));
    }
    EXPECT_TRUE(painted(doc.pages[0]) == expected);
    EXPECT_EQ(printableRichText(clause, FontSpec{}, 100), clause);

    const QString longClause = "<p>" + QString("买方应于货到后七日内验收，逾期视为验收合格。").repeated(200'000 / 22) + "</p>";
    EXPECT_TRUE(doc.fromBytes(withRichText(longClause).toBytes()));
}

namespace {
Primitive textRun(const QString& text, const QRectF& rect, double points = 9)
{
    Primitive p;
    p.kind = Primitive::Text;
    p.rect = rect;
    p.text = text;
    p.font.pointSize = points;
    p.wrap = true;
    return p;
}

template <typename F>
std::vector<Primitive> repeated(int count, F make)
{
    std::vector<Primitive> items;
    items.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        items.push_back(make(i));
    return items;
}

// Pages that keep every bound of each thing they hold and whose cost lies where a bound of one
// kind would not look: in pen widths, dash patterns, glyph sizes, places off the page, fonts,
// rich text laid out again and again, images, and in what several kinds add up to.
std::vector<std::pair<const char*, Document>> pagesTooDearToPaint()
{
    const QString clauseA = "<p>" + QStringLiteral("买方应于货到后七日内验收，逾期视为验收合格。").repeated(90) + "</p>";
    const QString clauseB = "<p><b>" + QStringLiteral("卖方应按合同约定的时间交货。").repeated(140) + "</b></p>";
    auto dashed = [](int i) {
        DrawStep s;
        s.kind = DrawStep::Path;
        s.path.moveTo(0, i % 200);
        s.path.lineTo(400, (i * 7) % 200);
        s.penStyle = Qt::DashDotDotLine;
        s.penWidth = 0.01;
        return s;
    };
    std::vector<DrawStep> dashes;
    for (int i = 0; i < 2000; ++i)
        dashes.push_back(dashed(i));
    DrawStep poster;
    poster.kind = DrawStep::Text;
    poster.at = QPointF(0, 200);
    poster.text = QString(1000, QChar(u'合'));
    poster.pixelSize = 10000;
    QImage img(64, 64, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    auto image = std::make_shared<const QImage>(img);
    std::vector<Primitive> mixed = pageBoxes(10);
    mixed.push_back(textRun(QString(50'000, QChar(u'款')), QRectF(10, 10, 190, 277)));
    return {
        {"a thousand lines drawn a metre wide", pageOf(repeated(1000, [](int i) {
             Primitive p;
             p.kind = Primitive::Line;
             p.rect = QRectF(10, 10 + i % 200, 190, 0);
             p.penWidth = 1000;
             return p;
         }))},
        {"two thousand hairline dash-dot-dot lines across a chart", pageOf({chartOf(dashes)})},
        {"a chart text of a thousand glyphs at pixel size 10000", pageOf({chartOf({poster})})},
        {"a hundred thousand texts a metre off the page", pageOf(repeated(100'000, [](int i) {
             return textRun(QString::number(i), QRectF(1000, 1000 + i % 100, 20, 5));
         }))},
        {"a thousand texts each in a family of its own", pageOf(repeated(1000, [](int i) {
             Primitive p = textRun(QStringLiteral("合同"), QRectF(10, 10 + i % 50 * 5, 40, 5));
             p.font.family = QStringLiteral("Family %1").arg(i);
             return p;
         }))},
        {"three hundred rich texts, two taking turns", pageOf(repeated(300, [&](int i) {
             Primitive p;
             p.kind = Primitive::RichText;
             p.rect = QRectF(10, 10 + i % 20 * 13, 190, 12);
             p.text = i % 2 ? clauseA : clauseB;
             return p;
         }))},
        {"a hundred images over the whole page", pageOf(repeated(100, [&](int) {
             Primitive p;
             p.kind = Primitive::Image;
             p.rect = QRectF(0, 0, 210, 297);
             p.image = image;
             return p;
         }))},
        {"boxes and text that each fit, together", pageOf(mixed)},
    };
}
} // namespace

// Each such page is refused as not a saved report before anything on it is painted, and the
// shown report stays; what each of the last page's two halves holds alone still opens.
TEST(SavedReport, PagesAddingUpToMoreThanAPagePaintsAreRefused)
{
    QTemporaryDir dir;
    for (const auto& [what, doc] : pagesTooDearToPaint()) {
        SCOPED_TRACE(what);
        EXPECT_GT(doc.pages[0].paintCost(), kMaxPagePaintCost);
        expectRefused(dir, doc.toBytes(), invalidFileMessage());
    }
    const Document boxes = pageOf(pageBoxes(10));
    const Document text = pageOf({textRun(QString(50'000, QChar(u'款')), QRectF(10, 10, 190, 277))});
    for (const Document* half : {&boxes, &text}) {
        EXPECT_GT(half->pages[0].paintCost(), kMaxPagePaintCost / 2);
        Document back;
        EXPECT_TRUE(back.fromBytes(half->toBytes()));
    }
}

// Rich text as the program's own editor writes it keeps within the bounds: paragraphs, lists,
// tables three deep with merged cells, an embedded image, unclosed cells and paragraphs.
TEST(ReportRichText, TextAsTheEditorWritesItIsWithinBounds)
{
    QTextDocument doc;
    QTextCursor cur(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(14);
    cur.insertText(QStringLiteral("第一条 标的"), bold);
    cur.insertBlock();
    cur.insertList(QTextListFormat::ListDecimal);
    cur.insertText(QStringLiteral("交货地点：买方仓库"));
    cur.insertBlock();
    cur.insertText(QStringLiteral("付款方式：电汇"));
    for (int level = 0; level < 3; ++level) {
        QTextTableFormat tf;
        tf.setBorder(1);
        tf.setCellPadding(3);
        QTextTable* table = cur.insertTable(3, 4, tf);
        table->mergeCells(0, 0, 1, 2);
        cur = table->cellAt(1, 1).firstCursorPosition();
        cur.insertText(QStringLiteral("单价"));
    }
    cur.insertImage(QStringLiteral("stamp"));
    QString html = doc.toHtml();
    // The image goes inside the text, as the contract window stores it.
    html.replace(QRegularExpression("<img src=\"[^\"]*\""),
                 "<img src=\"data:image/png;base64," + QString::fromLatin1(pngOf(8, 8).toBase64()) + "\"");
    EXPECT_TRUE(richTextIsSelfContained(html)) << html.toStdString();
    // Loosely written markup: paragraphs and cells left open.
    QString loose = "<table border=1>";
    for (int r = 0; r < 200; ++r)
        loose += "<tr><td>甲<td>乙<td><p>丙<p>丁";
    loose += "</table>";
    for (int r = 0; r < 200; ++r)
        loose += "<p>段落 " + QString::number(r);
    EXPECT_TRUE(richTextIsSelfContained(loose));
}

// A report printing such a text from the database prints its words, quickly and within bounds.
TEST(ReportRichText, AReportPrintsTooHeavyTextAsItsWords)
{
    for (const HeavyText& c : heavyTexts()) {
        SCOPED_TRACE(c.what);
        const QString printed = selfContainedRichText(c.heavy);
        EXPECT_TRUE(richTextIsSelfContained(printed));
        EXPECT_LE(printed.size(), kMaxRichTextLength);
        EXPECT_TRUE(printed.contains("字") || printed.contains("x") || printed.contains("合同条款") || printed.contains("条款")
                    || c.heavy.contains("<img")) << printed.left(200).toStdString();
    }
    EXPECT_EQ(selfContainedRichText("<span><span>a &lt;b&gt; &amp; c</span></span>"),
              "<span><span>a &lt;b&gt; &amp; c</span></span>");
    const QString deep = QString("<span>").repeated(50'000) + "甲 &lt;乙&gt;" + QString("</span>").repeated(50'000);
    EXPECT_EQ(selfContainedRichText(deep), Qt::convertFromPlainText("甲 <乙>"));
}

// Rich text from the database or a report definition never reads a file either: an image it
// names draws as nothing, an embedded one draws, and a report prints such text plainly.
TEST(ReportRichText, ReadsNothingOutsideItself)
{
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath("pipe"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const QString outside = "<p>条款<img src=\"" + QString::fromUtf8(fifo) + "\"><img src=\"/dev/zero\"></p>";
    EXPECT_FALSE(richTextIsSelfContained(outside));
    EXPECT_FALSE(richTextIsSelfContained(nestedTables(kMaxRichTextNesting)));
    EXPECT_TRUE(richTextIsSelfContained(nestedTables(kMaxRichTextNesting - 1)));
    EXPECT_TRUE(richTextIsSelfContained("a < b, plain"));
    // An embedded vector image that itself names a file is not taken either.
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                           "width='10' height='10'><image width='10' height='10' xlink:href='" + fifo + "'/></svg>";
    EXPECT_FALSE(richTextIsSelfContained("<p><img src=\"data:image/svg+xml;base64," + QString::fromLatin1(svg.toBase64()) + "\"></p>"));
    EXPECT_FALSE(richTextIsSelfContained("<p><img src=\"data:image/png;base64," + QString::fromLatin1(svg.toBase64()) + "\"></p>"));

    // Painted directly, as a page from elsewhere would be: the named files draw as nothing,
    // an embedded image draws.
    auto greenPixels = [](const QString& html) {
        QImage canvas(400, 300, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        {
            QPainter painter(&canvas);
            paintPage(painter, withRichText(html).pages[0], 2);
        }
        int n = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                n += canvas.pixel(x, y) == QColor(Qt::green).rgb();
        return n;
    };
    EXPECT_EQ(greenPixels(outside), 0);
    EXPECT_GT(greenPixels("<p>章<img width=20 height=20 src=\"data:image/png;base64,"
                          + QString::fromLatin1(pngOf(4, 4).toBase64()) + "\"></p>"), 20);

    // A report prints such a text as its plain words.
    Report rep;
    DataSet ds({"Memo"});
    ds.addRow({outside});
    ds.addRow({"<p>仅<b>文字</b>&lt;b&gt;</p>"});
    rep.setData(ds);
    rep.detail().setHeight(10);
    rep.detail().richField("Memo", {0, 0, 100, 10});
    const Document doc = rep.prepare();
    std::vector<QString> texts;
    for (const Primitive& p : doc.pages[0].items)
        if (p.kind == Primitive::RichText)
            texts.push_back(p.text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(richTextIsSelfContained(texts[0]));
    EXPECT_FALSE(texts[0].contains("img"));
    EXPECT_TRUE(texts[0].contains("条款"));
    EXPECT_EQ(texts[1], "<p>仅<b>文字</b>&lt;b&gt;</p>");   // self-contained text is kept as it is
    Document back;
    EXPECT_TRUE(back.fromBytes(doc.toBytes()));
}

// Text in boxed table cells keeps clear of the rules on every ruled side, however it is
// aligned; a wrapped cell grows by the margins too.
TEST(ReportLayout, BoxedCellsKeepAnInnerMargin)
{
    Report rep;
    DataSet ds({"Name", "Price", "Memo"});
    ds.addRow({"一件产品", 1234567.5, QString("很长的说明文字。").repeated(6)});
    rep.setData(ds);
    rep.detail().setHeight(6.5);
    rep.detail().field("Name", {0, 0, 30, 6.5}).frame(FrameAll);
    rep.detail().field("Price", {30, 0, 30, 6.5}).frame(FrameAll).mask("#,###.00").right();
    rep.detail().field("Memo", {60, 0, 40, 6.5}).frame(FrameAll).wrap().stretch().top();
    const Document doc = rep.prepare();
    const Page& page = doc.pages[0];
    for (const char* text : {"一件产品", "1,234,567.50"}) {
        SCOPED_TRACE(text);
        const Primitive* cell = page.findText(text);
        ASSERT_TRUE(cell) << page.texts().join("|").toStdString();
        const double cellLeft = text[0] == '1' ? 40 : 10;   // margins are 10 mm
        EXPECT_GE(cell->rect.left(), cellLeft + 0.8);
        EXPECT_LE(cell->rect.right(), cellLeft + 30 - 0.8);
        EXPECT_GE(cell->rect.top(), 10 + 0.4);
        EXPECT_LE(cell->rect.bottom(), 10 + 6.5 - 0.4);
    }
    const Primitive* memo = nullptr;
    double lowestRule = 0;
    for (const Primitive& p : page.items) {
        if (p.kind == Primitive::Text && p.text.startsWith("很长"))
            memo = &p;
        if (p.kind == Primitive::Line && p.rect.top() == p.rect.bottom() && p.rect.left() >= 70 - 1e-9)
            lowestRule = qMax(lowestRule, p.rect.top());
    }
    ASSERT_TRUE(memo);
    EXPECT_NEAR(memo->rect.left(), 71, 1e-9);
    EXPECT_NEAR(memo->rect.width(), 38, 1e-9);
    EXPECT_GT(memo->rect.height(), 6.5);
    EXPECT_NEAR(lowestRule, memo->rect.bottom() + 0.5, 1e-9);
    EXPECT_NEAR(textHeightMm(memo->text, memo->font, memo->rect.width(), true), memo->rect.height(), 1e-6);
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

namespace {

// Shows the preview and waits until its page is painted.
bool painted(PreviewDialog& dlg)
{
    return QTest::qWaitFor([&] { return !dlg.isPainting(); }, 20000);
}

// The paper in view as the preview shows it, and the same page painted on the window's thread.
void expectShownAsPainted(PreviewDialog& dlg)
{
    auto* view = dlg.findChild<QWidget*>("PageView");
    ASSERT_TRUE(view);
    const Page& page = dlg.document().pages[size_t(dlg.currentPage() - 1)];
    const double k = dlg.pixelsPerMm();
    // The whole pixels of the paper: a part of one at its edge shows the grey around it.
    const QPoint paperAt(12, 12);
    const QRect seen = view->visibleRegion().boundingRect()
        & QRect(paperAt, QSize(int(page.size.width() * k), int(page.size.height() * k)));
    if (seen.isEmpty())
        return;
    const QImage shown = view->grab(seen).toImage().convertToFormat(QImage::Format_RGB32);
    const double dpr = dlg.devicePixelRatioF();
    QImage here(seen.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    here.setDevicePixelRatio(dpr);
    const int dpm = qRound(dlg.logicalDpiY() / 0.0254);
    here.setDotsPerMeterX(dpm);
    here.setDotsPerMeterY(dpm);
    here.fill(Qt::white);
    QPainter painter(&here);
    paintPage(painter, page, k, -QPointF(seen.topLeft() - paperAt));
    painter.end();
    const QImage expected = here.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, expected) << "at " << k << " px/mm";
}

// A page of one text run and lines: each of the lines is a step the painting takes.
Page pageSaying(const QString& text, int lines = 0)
{
    Page page = cs::test::pageOf({}).pages[0];
    Primitive t;
    t.kind = Primitive::Text;
    t.rect = QRectF(20, 20, 100, 10);
    t.text = text;
    page.items.push_back(t);
    for (int i = 0; i < lines; ++i) {
        Primitive l;
        l.kind = Primitive::Line;
        l.rect = QRectF(20, 40 + i * 0.2, 100, 0);
        page.items.push_back(l);
    }
    return page;
}

// Runs this test program again for one test, in the environment given, and expects it to pass
// and end by itself within ms.
void expectPassesAgain(const char* test, const std::vector<std::pair<QString, QString>>& environment, int ms)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : environment)
        env.insert(name, value);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    ASSERT_TRUE(child.waitForFinished(ms));
    const QString out = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

struct ZoomCase {
    const char* name;
    QSizeF paperMm;
    PreviewDialog::Zoom zoom;
};

// Every zoom the preview offers, on an A4 page and a page a tenth of a millimetre square.
const std::vector<ZoomCase>& zoomCases()
{
    static const std::vector<ZoomCase> cases{
        {"A4, page width", {210, 297}, PreviewDialog::Zoom::FitWidth},
        {"A4, whole page", {210, 297}, PreviewDialog::Zoom::FitPage},
        {"A4, 100%", {210, 297}, PreviewDialog::Zoom::Actual},
        {"0.1 mm, page width", {0.1, 0.1}, PreviewDialog::Zoom::FitWidth},
        {"0.1 mm, whole page", {0.1, 0.1}, PreviewDialog::Zoom::FitPage},
        {"0.1 mm, 100%", {0.1, 0.1}, PreviewDialog::Zoom::Actual},
    };
    return cases;
}

// A preview 3900 pixels wide (the page width of a 4K screen) shows each case at no more than
// the ceiling, the tiny page in the middle of the window, and paints it as the window's thread
// would.
void expectCeilingInAHugeWindow()
{
    for (const ZoomCase& c : zoomCases()) {
        SCOPED_TRACE(c.name);
        Document doc = cs::test::pageOf({});
        doc.pages[0] = pageSaying(QStringLiteral("合同"));
        doc.pages[0].size = c.paperMm;
        PreviewDialog dlg;
        dlg.setDocument(doc);
        dlg.resize(3900, 2300);
        dlg.show();
        dlg.setZoomMode(c.zoom);
        EXPECT_LE(dlg.devicePixelsPerMm(), kMaxPreviewPxPerMm * (1 + 1e-9));
        if (c.zoom == PreviewDialog::Zoom::FitWidth || (c.paperMm.width() < 1 && c.zoom == PreviewDialog::Zoom::FitPage))
            EXPECT_NEAR(dlg.devicePixelsPerMm(), kMaxPreviewPxPerMm, 1e-9);
        auto* scroll = cs::test::find<QScrollArea>(&dlg, "PageScroll");
        auto* view = dlg.findChild<QWidget*>("PageView");
        ASSERT_TRUE(scroll && view);
        EXPECT_LE(view->width(), c.paperMm.width() * dlg.pixelsPerMm() + 2 * 12 + 1);
        if (c.paperMm.width() < 1) {
            const QPoint middle = scroll->viewport()->rect().center();
            EXPECT_LE((view->geometry().center() - middle).manhattanLength(), 2);
        }
        ASSERT_TRUE(painted(dlg));
        expectShownAsPainted(dlg);
    }
}

} // namespace

// The zoom has a ceiling in the screen's pixels, whatever the window, the page or the screen.
TEST(ReportPreview, NoZoomShowsMoreThanTheCeiling)
{
    struct Case {
        const char* name;
        PreviewDialog::Zoom zoom;
        QSizeF paperMm;
        QSizeF room;
        double actual;
        double dpr;
        double expected;   // device pixels a millimetre
    };
    using Z = PreviewDialog::Zoom;
    const double ceiling = kMaxPreviewPxPerMm;
    const Case cases[] = {
        {"A4 at 3840 pixels page width", Z::FitWidth, {210, 297}, {3840, 2100}, 96 / 25.4, 1, ceiling},
        {"A4 whole page on 4K", Z::FitPage, {210, 297}, {3840, 2100}, 96 / 25.4, 1, 2100 / 297.0},
        {"A4 at 100%", Z::Actual, {210, 297}, {3840, 2100}, 96 / 25.4, 1, 96 / 25.4},
        {"A4 page width in the default window", Z::FitWidth, {210, 297}, {860, 600}, 96 / 25.4, 1, 860 / 210.0},
        {"0.1 mm page, page width", Z::FitWidth, {0.1, 0.1}, {860, 600}, 96 / 25.4, 1, ceiling},
        {"0.1 mm page, whole page", Z::FitPage, {0.1, 0.1}, {860, 600}, 96 / 25.4, 1, ceiling},
        {"0.1 mm page, 100%", Z::Actual, {0.1, 0.1}, {860, 600}, 96 / 25.4, 1, 96 / 25.4},
        {"A4 at 3840 pixels on a screen of 2", Z::FitWidth, {210, 297}, {3840, 2100}, 96 / 25.4, 2, ceiling},
        {"A4 page width in the default window, screen of 2", Z::FitWidth, {210, 297}, {860, 600}, 96 / 25.4, 2, 2 * 860 / 210.0},
        {"A4 page width in a 3840 pixels window, screen of 2", Z::FitWidth, {210, 297}, {3840, 2100}, 96 / 25.4, 2, ceiling},
        {"0.1 mm page, whole page, screen of 2", Z::FitPage, {0.1, 0.1}, {860, 600}, 96 / 25.4, 2, ceiling},
        {"100% on a screen of 2", Z::Actual, {210, 297}, {860, 600}, 96 / 25.4, 2, 2 * 96 / 25.4},
        {"100% on a screen of 600 dpi", Z::Actual, {210, 297}, {860, 600}, 600 / 25.4, 1, ceiling},
        {"poster, whole page", Z::FitPage, {5000, 5000}, {860, 600}, 96 / 25.4, 1, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double k = PreviewDialog::scaleFor(c.zoom, c.paperMm, c.room, c.actual, c.dpr);
        EXPECT_NEAR(k * c.dpr, c.expected, 1e-9);
        EXPECT_LE(k * c.dpr, ceiling * (1 + 1e-12));
    }
    expectCeilingInAHugeWindow();
}

// The same window on a screen of two device pixels a pixel: this test program again, scaled.
TEST(ReportPreview, NoZoomShowsMoreThanTheCeilingOnAScreenOfTwoPixelsAPixel)
{
    if (qEnvironmentVariableIsSet("CS_TEST_PREVIEW_SCALED")) {
        PreviewDialog probe;
        probe.show();
        ASSERT_DOUBLE_EQ(probe.devicePixelRatioF(), 2);
        expectCeilingInAHugeWindow();
        return;
    }
    expectPassesAgain("ReportPreview.NoZoomShowsMoreThanTheCeilingOnAScreenOfTwoPixelsAPixel",
                      {{"CS_TEST_PREVIEW_SCALED", "1"}, {"QT_SCALE_FACTOR", "2"}}, 120000);
}

// A page painted in the background is the page the window's thread paints, text included.
TEST(ReportPreview, PaintsPagesOffTheWindowThreadAsOnIt)
{
    const Document doc = sampleDocument();
    const Page& page = doc.pages[0];
    for (const double k : {2.0, 3.78, 16.0}) {
        SCOPED_TRACE(k);
        const QRect whole(0, 0, qCeil(page.size.width() * k), qCeil(page.size.height() * k));
        for (const QRect& area : {whole, QRect(100, 40, 300, 200)}) {
            QFuture<QImage> future = paintPageInBackground(page, k, area, 1, 96);
            future.waitForFinished();
            ASSERT_EQ(future.resultCount(), 1);
            const QImage there = future.result();
            QImage here(area.size(), QImage::Format_ARGB32_Premultiplied);
            here.setDotsPerMeterX(qRound(96 / 0.0254));
            here.setDotsPerMeterY(qRound(96 / 0.0254));
            here.fill(Qt::white);
            QPainter painter(&here);
            paintPage(painter, page, k, -QPointF(area.topLeft()));
            painter.end();
            EXPECT_EQ(there, here);
        }
    }
    // Its fonts are found there: the title's characters leave ink where they stand.
    const Primitive* title = page.findText("合同汇总表");
    ASSERT_TRUE(title);
    const QRectF ink = textExtentMm(*title);
    const double k = 4;
    QFuture<QImage> future = paintPageInBackground(page, k, QRect(QRectF(ink.topLeft() * k, ink.size() * k).toAlignedRect()), 1, 96);
    future.waitForFinished();
    const QImage text = future.result();
    int dark = 0;
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x)
            dark += qGray(text.pixel(x, y)) < 128;
    EXPECT_GT(dark, text.width() * text.height() / 50);

    // The preview shows that picture at every zoom.
    PreviewDialog dlg;
    dlg.setDocument(doc);
    dlg.show();
    for (const char* zoom : {"Zoom100", "ZoomWidth", "ZoomFit"}) {
        SCOPED_TRACE(zoom);
        cs::test::find<QToolButton>(&dlg, zoom)->click();
        ASSERT_TRUE(painted(dlg));
        expectShownAsPainted(dlg);
    }
}

// A page too large to keep a picture of at its zoom is painted where it is seen, again where it
// is scrolled to.
TEST(ReportPreview, APosterIsPaintedWhereItIsSeen)
{
    Document doc = cs::test::pageOf({});
    Page& poster = doc.pages[0];
    poster.size = QSizeF(2000, 2000);
    for (const QPointF at : {QPointF(20, 20), QPointF(1900, 1950)}) {
        Primitive t;
        t.kind = Primitive::Text;
        t.rect = QRectF(at, QSizeF(80, 20));
        t.text = QStringLiteral("海报");
        t.font.pointSize = 40;
        poster.items.push_back(t);
    }
    PreviewDialog dlg;
    dlg.setDocument(doc);
    dlg.show();
    dlg.setZoomMode(PreviewDialog::Zoom::Actual);
    ASSERT_TRUE(painted(dlg));
    expectShownAsPainted(dlg);
    auto* scroll = cs::test::find<QScrollArea>(&dlg, "PageScroll");
    scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    EXPECT_TRUE(dlg.isPainting());
    ASSERT_TRUE(painted(dlg));
    expectShownAsPainted(dlg);
}

// However long a page paints, the window turns, scrolls and closes meanwhile.
TEST(ReportPreview, ASlowPageNeverHoldsTheWindow)
{
    // The first page stays inside one call of the painter until the test lets it go, as a call
    // the painting cannot stop in would.
    std::atomic<bool> inside{false}, release{false};
    std::atomic<int> steps{0};
    setBackgroundPaintHook([&](const Primitive& p) {
        if (p.text == QStringLiteral("慢")) {
            inside = true;
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (p.kind == Primitive::Line) {
            ++steps;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    Document doc = cs::test::pageOf({});
    doc.pages = {pageSaying(QStringLiteral("慢")), pageSaying(QStringLiteral("快")), pageSaying(QStringLiteral("长"), 5000)};
    auto* dlg = new PreviewDialog;
    dlg->setDocument(doc);
    dlg->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inside.load(); }, 20000));
    auto* progress = cs::test::find<QLabel>(dlg, "StatusProgress");
    EXPECT_TRUE(dlg->isPainting());
    EXPECT_EQ(progress->text(), "正在绘制…");
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticked; }, 1000));
    auto* scroll = cs::test::find<QScrollArea>(dlg, "PageScroll");
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());

    // The next page is painted and shown while the first one still paints.
    cs::test::find<QToolButton>(dlg, "NextPage")->click();
    EXPECT_EQ(dlg->currentPage(), 2);
    ASSERT_TRUE(painted(*dlg));
    EXPECT_EQ(progress->text(), "100%");
    expectShownAsPainted(*dlg);
    EXPECT_FALSE(release);

    // A page of thousands of steps stops between two of them when the page is turned.
    cs::test::find<QToolButton>(dlg, "NextPage")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps > 10; }, 20000));
    cs::test::find<QToolButton>(dlg, "PrevPage")->click();
    ASSERT_TRUE(painted(*dlg));
    const int stoppedAt = steps;
    EXPECT_LT(stoppedAt, 1000);

    // Closing frees the window at once; the first painting runs on unseen and its picture is
    // dropped when it ends.
    cs::test::find<QPushButton>(dlg, "CloseButton")->click();
    delete dlg;
    EXPECT_TRUE(inside && !release);
    release = true;
    EXPECT_TRUE(waitForBackgroundPainting(20000));
    EXPECT_LT(steps, 1000);
    setBackgroundPaintHook({});
}

// The program ends while a page is still inside a call that does not stop: it ends at once.
TEST(ReportPreview, TheProgramEndsWhileAPageStillPaints)
{
    if (qEnvironmentVariableIsSet("CS_TEST_PREVIEW_ENDING")) {
        std::atomic<bool> inside{false};
        setBackgroundPaintHook([&](const Primitive&) {
            inside = true;
            std::this_thread::sleep_for(std::chrono::seconds(60));
        });
        auto* dlg = new PreviewDialog;
        dlg->setDocument(cs::test::pageOf({cs::test::chartOf({cs::test::crossingPath(10)})}));
        dlg->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return inside.load(); }, 20000));
        delete dlg;
        return;
    }
    // It ends well before the painting would.
    expectPassesAgain("ReportPreview.TheProgramEndsWhileAPageStillPaints", {{"CS_TEST_PREVIEW_ENDING", "1"}}, 30000);
}
