// Saved reports whose one page asks all it can of the painter, a kind and shape at a time. For
// each row the page is made as large as the page budget lets through (the shape is scaled up
// until the model refuses it; the last count accepted is kept), saved, loaded as the viewer loads
// it and painted at the preview's largest scale (16 pixels a millimetre) by a process of its own,
// so nothing another page left in the caches makes it look cheaper. Each row prints the reckoned
// cost beside the measured processor time of the first painting and their ratio; a row over 2 s
// is marked and makes the run fail. Then the program's own densest pages, on a generated database
// (the contract remainder list, the charts of the report board, the product table of the year, a
// contract with a long clause), are reckoned and painted the same way.
//   bench_pagecost                    every row at its dearest accepted size, then the program's
//                                     pages on a database of 100,000 contracts
//   bench_pagecost --quick            a smoke run: three rows, and the program's pages on a
//                                     database of 2,000 contracts (also BENCH_QUICK=1)
//   bench_pagecost --rows N           only the first N rows
//   bench_pagecost KIND [COUNT]       one row, in this process, at its dearest accepted size or a
//                                     count of one's choosing (painted whether accepted or not)
//   bench_pagecost kinds              the rows
// Options: --scale PX (pixels a millimetre, default 16, the preview's largest), --print (also
// print each page into a PDF at 600 dpi), --rounds N (paintings timed, default 2).
// Exits 1 when an accepted page paints for more than 2 s, or one of the program's pages is refused.
#include "bench/data/BenchDb.h"
#include "platform/db/Database.h"
#include "platform/report/Document.h"
#include "platform/report/PaintCost.h"
#include "platform/report/Render.h"
#include "platform/shell/Memory.h"
#include "reports/ProductReports.h"
#include "reports/SimpleReports.h"
#include "reports/YearMonthAnalysis.h"
#include "sales/TNark_ContractPrint.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <ctime>

using namespace cs::report;

namespace {

const QRectF kChartRect(10, 10, 190, 95);   // a chart as the board places one, in mm
const QRectF kChartBounds(0, 0, 720, 360);  // its drawing, in the drawing's pixels

Page pageWith(std::vector<Primitive> items)
{
    Page page;
    page.items = std::move(items);
    return page;
}

Primitive chartOf(Drawing d)
{
    Primitive p;
    p.kind = Primitive::Picture;
    p.rect = kChartRect;
    d.bounds = kChartBounds;
    p.picture = std::make_shared<const Drawing>(std::move(d));
    return p;
}

// A reproducible scatter of numbers in [0, 1).
double scatter(int i, int salt)
{
    quint32 x = quint32(i) * 2654435761u ^ quint32(salt) * 40503u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    return double(x % 100000) / 100000;
}

// A chart of one path step.
Page onePath(DrawStep s, const QTransform& t = {}, const QRectF& clip = {})
{
    s.kind = DrawStep::Path;
    s.transform = t;
    s.clip = clip;
    Drawing d;
    d.steps.push_back(std::move(s));
    return pageWith({chartOf(std::move(d))});
}

DrawStep pen(double width, Qt::PenStyle style = Qt::SolidLine, Qt::PenCapStyle cap = Qt::SquareCap,
             Qt::PenJoinStyle join = Qt::BevelJoin)
{
    DrawStep s;
    s.penStyle = quint8(style);
    s.penWidth = width;
    s.penCap = quint8(cap);
    s.penJoin = quint8(join);
    return s;
}

// n moveTo/lineTo pairs, each from one side of the chart to the other: every one crosses most
// others.
DrawStep crossingPairs(DrawStep s, int n)
{
    for (int i = 0; i < n; ++i) {
        s.path.moveTo(0, scatter(i, 1) * kChartBounds.height());
        s.path.lineTo(kChartBounds.width(), scatter(i, 2) * kChartBounds.height());
    }
    return s;
}

// n pairs from side to side, each almost level: the rows they cross hold the cells of all.
DrawStep levelPairs(DrawStep s, int n)
{
    for (int i = 0; i < n; ++i) {
        const double y = 150 + scatter(i, 1) * 20;
        s.path.moveTo(0, y);
        s.path.lineTo(kChartBounds.width(), y + scatter(i, 2) * 4 - 2);
    }
    return s;
}

// One polyline of n edges from side to side: it crosses itself again and again.
DrawStep zigzag(DrawStep s, int n)
{
    s.path.moveTo(0, scatter(0, 1) * kChartBounds.height());
    for (int i = 1; i <= n; ++i)
        s.path.lineTo(i % 2 ? kChartBounds.width() : 0, scatter(i, 1) * kChartBounds.height());
    return s;
}

// One path of n cubics from side to side.
DrawStep cubics(DrawStep s, int n)
{
    s.path.moveTo(0, scatter(0, 3) * kChartBounds.height());
    for (int i = 1; i <= n; ++i) {
        const double x = i % 2 ? kChartBounds.width() : 0;
        s.path.cubicTo(kChartBounds.width() - x, scatter(i, 4) * kChartBounds.height(), x,
                       scatter(i, 5) * kChartBounds.height(), x, scatter(i, 6) * kChartBounds.height());
    }
    return s;
}

// n steps of one segment 0.25 mm long, each drawn with a pen of 1000 (264 mm, wider than the
// page), with round caps.
Page wideSegments(int n)
{
    const double unitMm = kChartRect.width() / kChartBounds.width();
    Drawing d;
    for (int i = 0; i < n; ++i) {
        DrawStep s = pen(1000, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        s.kind = DrawStep::Path;
        s.path.moveTo(10 + i % 20, 10 + i / 20 % 20);
        s.path.lineTo(10 + i % 20 + 0.25 / unitMm, 10 + i / 20 % 20);
        d.steps.push_back(std::move(s));
    }
    return pageWith({chartOf(std::move(d))});
}

// The outline of every cap or join at pen 20: a zigzag of n short edges.
Page capsAndJoins(int n, Qt::PenCapStyle cap, Qt::PenJoinStyle join, Qt::PenStyle style = Qt::SolidLine)
{
    DrawStep s = pen(20, style, cap, join);
    s.path.moveTo(0, 100);
    for (int i = 1; i <= n; ++i)
        s.path.lineTo(kChartBounds.width() * (i % 97) / 97, 100 + (i % 2) * 150);
    return onePath(s);
}

// A filled, outlined path of n crossing edges, as a chart's area series is.
Page filledCrossing(int n)
{
    DrawStep s = zigzag(pen(1), n);
    s.path.setFillRule(Qt::OddEvenFill);
    s.brushStyle = Qt::SolidPattern;
    s.brushColor = 0x8040a0ff;
    return onePath(s);
}

// n boxes, each the size of a page 0.1 mm square, filled half transparent.
Page tinyPage(int n)
{
    Page page;
    page.size = QSizeF(0.1, 0.1);
    Primitive p;
    p.kind = Primitive::Box;
    p.rect = QRectF(0, 0, 0.1, 0.1);
    p.fill = 0x80ff8000;
    p.penWidth = 0.01;
    page.items.assign(size_t(n), p);
    return page;
}

// A 0.1 mm page holding a chart of n crossing pairs at pen 1, drawn over the whole page.
Page tinyChart(int n)
{
    Page page = onePath(crossingPairs(pen(1), n));
    page.size = QSizeF(0.1, 0.1);
    page.items[0].rect = QRectF(0, 0, 0.1, 0.05);
    return page;
}

// n text steps of two characters at pixelSize in the chart, scattered over it.
Page textSteps(int n, double pixelSize, const QTransform& t = {})
{
    Drawing d;
    for (int i = 0; i < n; ++i) {
        DrawStep s;
        s.kind = DrawStep::Text;
        s.at = QPointF(scatter(i, 4) * kChartBounds.width(), scatter(i, 5) * kChartBounds.height());
        s.text = QStringLiteral("合同");
        s.family = QStringLiteral("宋体");
        s.pixelSize = pixelSize;
        s.transform = t;
        d.steps.push_back(s);
    }
    return pageWith({chartOf(d)});
}

// n characters of Chinese, every one a different glyph, in one run (the glyph cache helps none).
QString manyGlyphs(int n)
{
    QString s(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        s[i] = QChar(char16_t(0x4e00 + (i * 7919) % 20000));
    return s;
}

// One run of n characters wrapped in the page's text area, at points.
Page plainRun(int n, double points, bool distinct)
{
    Primitive p;
    p.kind = Primitive::Text;
    p.rect = QRectF(10, 10, 190, 277);
    p.text = distinct ? manyGlyphs(n) : QStringLiteral("合同条款").repeated(n / 4 + 1).left(n);
    p.font.pointSize = points;
    p.wrap = true;
    return pageWith({p});
}

// n boxes, each the size of the page, filled half transparent and outlined.
Page pageBoxes(int n)
{
    std::vector<Primitive> items(static_cast<size_t>(n));
    for (Primitive& p : items) {
        p.kind = Primitive::Box;
        p.rect = QRectF(0, 0, 210, 297);
        p.fill = 0x80ff8000;
        p.penWidth = 0.3;
    }
    return pageWith(std::move(items));
}

// n images, each shown over the whole page; the image has side x side pixels of a palette, the
// format a PNG of few colours decodes to.
Page pageImages(int n, int side)
{
    QImage img(side, side, QImage::Format_Indexed8);
    img.setColorCount(4);
    for (int c = 0; c < 4; ++c)
        img.setColor(c, qRgb(60 * c, 255 - 60 * c, 128));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            img.setPixel(x, y, uint((x / 8 + y / 8) % 4));
    auto shared = std::make_shared<const QImage>(img);
    std::vector<Primitive> items(static_cast<size_t>(n));
    for (Primitive& p : items) {
        p.kind = Primitive::Image;
        p.rect = QRectF(0, 0, 210, 297);
        p.image = shared;
    }
    return pageWith(std::move(items));
}

// n short texts, as a table of cells in small type holds them.
Page smallItems(int n)
{
    std::vector<Primitive> items(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Primitive& p = items[size_t(i)];
        p.kind = Primitive::Text;
        p.rect = QRectF(10 + (i % 15) * 12.5, 10 + (i / 15 % 50) * 5.5, 12, 5);
        p.text = QString::number(i % 1000);
        p.font.pointSize = 8;
    }
    return pageWith(std::move(items));
}

// n boxed cells of a grid in small type, as the program's lists print them: outlined, numbered.
Page boxedCells(int n)
{
    std::vector<Primitive> items;
    items.reserve(size_t(n) * 2);
    for (int i = 0; i < n; ++i) {
        Primitive box;
        box.kind = Primitive::Box;
        box.rect = QRectF(10 + (i % 15) * 12.5, 10 + (i / 15 % 50) * 5.5, 12.5, 5.5);
        box.penWidth = 0.1;
        items.push_back(box);
        Primitive text;
        text.kind = Primitive::Text;
        text.rect = box.rect.adjusted(0.5, 0.5, -0.5, -0.5);
        text.text = QString::number(i % 1000);
        text.font.pointSize = 8;
        items.push_back(text);
    }
    return pageWith(std::move(items));
}

// n texts, each naming a font family of its own that the machine does not have.
Page unknownFonts(int n)
{
    std::vector<Primitive> items(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Primitive& p = items[size_t(i)];
        p.kind = Primitive::Text;
        p.rect = QRectF(10, 10 + (i % 50) * 5.5, 100, 5);
        p.text = QStringLiteral("合同");
        p.font.family = QStringLiteral("Nofont %1").arg(i);
        p.font.pointSize = 9;
    }
    return pageWith(std::move(items));
}

// n rich texts of some two thousand characters, two of them taking turns: each is laid out again.
Page turningRichTexts(int n)
{
    const QString a = "<p>" + QStringLiteral("买方应于货到后七日内验收，逾期视为验收合格。").repeated(90) + "</p>";
    const QString b = "<p><b>" + QStringLiteral("卖方应按合同约定的时间交货。").repeated(140) + "</b></p>";
    std::vector<Primitive> items(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Primitive& p = items[size_t(i)];
        p.kind = Primitive::RichText;
        p.rect = QRectF(10, 10 + (i % 20) * 13, 190, 12);
        p.text = i % 2 ? a : b;
    }
    return pageWith(std::move(items));
}

// n rich texts taking turns between two texts of tables nested two deep, six by six.
Page nestedTableTexts(int n)
{
    std::function<QString(int, const QString&)> nested = [&](int depth, const QString& word) -> QString {
        if (depth == 0)
            return word;
        QString h = "<table border=1>";
        for (int r = 0; r < 6; ++r) {
            h += "<tr>";
            for (int c = 0; c < 6; ++c)
                h += "<td>" + nested(depth - 1, word) + "</td>";
            h += "</tr>";
        }
        return h + "</table>";
    };
    const QString a = nested(2, QStringLiteral("甲")), b = nested(2, QStringLiteral("乙"));
    std::vector<Primitive> items(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Primitive& p = items[size_t(i)];
        p.kind = Primitive::RichText;
        p.rect = QRectF(10, 10 + (i % 20) * 13, 190, 12);
        p.text = i % 2 ? a : b;
    }
    return pageWith(std::move(items));
}

struct Kind {
    const char* name;
    const char* what;
    std::function<Page(int)> make;
};

const std::vector<Kind>& kinds()
{
    const QTransform turned = QTransform().rotate(30);
    const QTransform uneven = QTransform::fromScale(4, 0.25);
    static const std::vector<Kind> all = {
        {"pairs", "crossing moveTo/lineTo pairs, pen 1", [](int n) { return onePath(crossingPairs(pen(1), n)); }},
        {"levelpairs", "almost level pairs across the chart, pen 1", [](int n) { return onePath(levelPairs(pen(1), n)); }},
        {"pairs40", "crossing pairs, pen 40, round caps and joins",
         [](int n) { return onePath(crossingPairs(pen(40, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin), n)); }},
        {"pairs1000", "crossing pairs, pen 1000", [](int n) { return onePath(crossingPairs(pen(1000), n)); }},
        {"polyline", "one self-crossing polyline, pen 1", [](int n) { return onePath(zigzag(pen(1), n)); }},
        {"cubics", "one path of cubics from side to side, pen 1", [](int n) { return onePath(cubics(pen(1), n)); }},
        {"dashed", "crossing pairs, dashed, pen 1", [](int n) { return onePath(crossingPairs(pen(1, Qt::DashLine), n)); }},
        {"dotted", "crossing pairs, dotted, pen 1", [](int n) { return onePath(crossingPairs(pen(1, Qt::DotLine), n)); }},
        {"dashdotdot", "crossing pairs, dash-dot-dot, pen 3, round caps",
         [](int n) { return onePath(crossingPairs(pen(3, Qt::DashDotDotLine, Qt::RoundCap), n)); }},
        {"turned", "crossing pairs turned 30 degrees, pen 1",
         [turned](int n) { return onePath(crossingPairs(pen(1), n), turned); }},
        {"uneven", "crossing pairs stretched 4 by 1/4, pen 1",
         [uneven](int n) { return onePath(crossingPairs(pen(1), n), uneven); }},
        {"clipped", "crossing pairs clipped to a corner, pen 1",
         [](int n) { return onePath(crossingPairs(pen(1), n), {}, QRectF(0, 0, 100, 50)); }},
        {"widepen", "segments of 0.25 mm, each a step, pen wider than the page", wideSegments},
        {"flat-miter", "zigzag, pen 20, flat caps, miter joins", [](int n) { return capsAndJoins(n, Qt::FlatCap, Qt::MiterJoin); }},
        {"square-bevel", "zigzag, pen 20, square caps, bevel joins",
         [](int n) { return capsAndJoins(n, Qt::SquareCap, Qt::BevelJoin); }},
        {"round-round", "zigzag, pen 20, round caps and joins", [](int n) { return capsAndJoins(n, Qt::RoundCap, Qt::RoundJoin); }},
        {"round-dashed", "zigzag, pen 20, round caps and joins, dashed",
         [](int n) { return capsAndJoins(n, Qt::RoundCap, Qt::RoundJoin, Qt::DashLine); }},
        {"filled", "one filled and outlined self-crossing polyline", filledCrossing},
        {"tinyboxes", "filled boxes on a page 0.1 mm square", tinyPage},
        {"tinychart", "crossing pairs on a page 0.1 mm square", tinyChart},
        {"textsteps", "chart text steps of two characters at pixel size 900", [](int n) { return textSteps(n, 900); }},
        {"chartlabels", "chart text steps of two characters at pixel size 12", [](int n) { return textSteps(n, 12); }},
        {"turnedlabels", "chart text steps at pixel size 40, turned 30 degrees",
         [turned](int n) { return textSteps(n, 40, turned); }},
        {"stretchedtext", "chart text steps at pixel size 12, stretched 4 by 1/4",
         [uneven](int n) { return textSteps(n, 12, uneven); }},
        {"plain", "characters of one wrapped plain run at 1000 pt", [](int n) { return plainRun(n, 1000, false); }},
        {"plain60", "characters of one wrapped plain run at 60 pt", [](int n) { return plainRun(n, 60, false); }},
        {"glyphs", "characters of one wrapped run at 9 pt, each a different glyph", [](int n) { return plainRun(n, 9, true); }},
        {"boxes", "filled boxes the size of the page", pageBoxes},
        {"images", "images of 256 x 256 pixels over the whole page", [](int n) { return pageImages(n, 256); }},
        {"bigimages", "images of 4096 x 4096 pixels over the whole page", [](int n) { return pageImages(n, 4096); }},
        {"items", "short texts in 8 pt", smallItems},
        {"cells", "outlined cells with a number each in 8 pt", boxedCells},
        {"fonts", "texts each in a family of its own", unknownFonts},
        {"richtexts", "rich texts of two thousand characters, two taking turns", turningRichTexts},
        {"nestedtables", "rich texts of tables nested 6 x 6, two deep, two taking turns", nestedTableTexts},
    };
    return all;
}

const Kind* kindNamed(const QString& name)
{
    for (const Kind& k : kinds())
        if (name == QLatin1String(k.name))
            return &k;
    return nullptr;
}

double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// By the clock on the wall and by the processor time the process had: a shared machine stretches
// the first, not the second.
struct Timing {
    double wall = 0;
    double cpu = 0;
};

Timing timed(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    const double c = cpuMs();
    f();
    return {t.nsecsElapsed() / 1e6, cpuMs() - c};
}

// The first painting of a page finds its fonts and rasterises its glyphs, which later paintings
// find cached: the first is the one a reader waits for, and the one the budget answers for.
struct Painting {
    Timing first;
    double again = 0;   // the best of the further rounds, wall clock
};

Painting paintMs(const Page& page, double k, int rounds)
{
    QImage canvas(qRound(page.size.width() * k), qRound(page.size.height() * k), QImage::Format_ARGB32_Premultiplied);
    auto paint = [&] {
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        paintPage(painter, page, k);
    };
    Painting out;
    out.first = timed(paint);
    out.again = out.first.wall;
    for (int i = 1; i < rounds; ++i)
        out.again = std::min(out.again, timed(paint).wall);
    return out;
}

Timing printMs(const Document& doc, const QString& pdf)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(600);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return timed([&] { printDocument(doc, printer); });
}

struct Options {
    double scale = kMaxPreviewPxPerMm;
    int rounds = 2;
    bool print = false;
    QString pdf;
};

constexpr double kMostMs = 2000;   // no accepted page may paint for longer

// Saves the page, loads it as the viewer does and paints it; one line of figures. Returns whether
// the page was accepted and painted within kMostMs (a refused page painted as made is only shown).
bool run(const Kind& kind, int count, const Options& o)
{
    Document made;
    made.pages.push_back(kind.make(count));
    const double cost = made.pages[0].paintCost();
    const QByteArray bytes = made.toBytes();
    Document loaded;
    QString error;
    bool ok = false;
    const Timing load = timed([&] { ok = loaded.fromBytes(bytes, &error); });
    const Page& page = ok ? loaded.pages[0] : made.pages[0];
    const Painting paint = paintMs(page, o.scale, o.rounds);
    const bool slow = ok && paint.first.cpu > kMostMs;
    std::printf("%-13s %8d %-8s %6.0f KB  load %6.1f ms  reckoned %7.1f ms (%5.1f%%)  painted %7.1f ms  ratio %5.2f"
                "  (wall %7.1f ms, again %7.1f ms)%s",
                kind.name, count, ok ? "accepted" : "refused", bytes.size() / 1024.0, load.wall, cost / 1000,
                100 * cost / kMaxPagePaintCost, paint.first.cpu, paint.first.cpu * 1000 / cost, paint.first.wall,
                paint.again, slow ? "  OVER 2 s" : "");
    if (o.print) {
        const Timing print = printMs(ok ? loaded : made, o.pdf);
        std::printf("  print at 600 dpi %7.1f ms (%7.1f ms)", print.wall, print.cpu);
    }
    std::printf("\n");
    std::fflush(stdout);
    return !slow;
}

// The largest count whose page keeps within the budget.
int dearestAccepted(const Kind& kind)
{
    auto fits = [&](int n) { return kind.make(n).paintCost() <= kMaxPagePaintCost; };
    int lo = 1, hi = 2;
    while (hi < (1 << 22) && fits(hi)) {
        lo = hi;
        hi *= 2;
    }
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        (fits(mid) ? lo : hi) = mid;
    }
    return lo;
}

double densest(const Document& doc, int* at = nullptr)
{
    double most = 0;
    for (int i = 0; i < doc.pageCount(); ++i) {
        const double c = doc.pages[size_t(i)].paintCost();
        if (c > most) {
            most = c;
            if (at)
                *at = i;
        }
    }
    return most;
}

// The program's own pages, reckoned and painted.
bool ownPages(const Options& o, const QString& dbPath, bool quick)
{
    cs::bench::Scale scale;
    if (quick) {
        scale.customers = 500;
        scale.contracts = 2000;
        scale.lines = 6000;
    }
    std::printf("\nThe program's own pages (a generated database of %d contracts, %d lines):\n", scale.contracts,
                scale.lines);
    cs::bench::generateDatabase(dbPath, scale, false);
    cs::db::openConnection(dbPath);
    // A clause as long as a contract window keeps one: articles, priced tables, a stamp.
    QString clause = "<p align=center style=\"font-size:16pt\"><b>购销合同条款</b></p>";
    for (int k = 1; k <= 40; ++k) {
        clause += QStringLiteral("<p style=\"font-size:12pt\"><b>第%1条</b> 交货与验收</p>").arg(k);
        clause += "<p>" + QStringLiteral("买方应于货到后七日内验收，逾期视为验收合格；质量异议须书面提出。").repeated(6) + "</p>";
        clause += "<table border=1 cellspacing=0 cellpadding=3 width=\"100%\"><tr><th>品名</th><th>数量</th><th>金额</th></tr>";
        for (int r = 0; r < 5; ++r)
            clause += QStringLiteral("<tr><td>产品%1</td><td align=right>%2</td><td align=right>1250.00</td></tr>").arg(r).arg(100 + r);
        clause += "</table>";
    }
    QImage stamp(96, 96, QImage::Format_RGB32);
    stamp.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    stamp.save(&buf, "PNG");
    clause += "<p>甲方（盖章）<img width=120 height=120 src=\"data:image/png;base64," + QString::fromLatin1(png.toBase64()) + "\"></p>";
    const QString contract = cs::db::scalar("SELECT ContractID FROM sale_Contract ORDER BY UniqueID LIMIT 1").toString();
    cs::db::execute("UPDATE sale_Contract SET Content = :c WHERE ContractID = :id", {{"c", clause}, {"id", contract}});
    const QString busiest = cs::db::scalar("SELECT substr(RecordDate, 1, 7) FROM sale_ConsignmentList"
                                           " GROUP BY 1 ORDER BY count(*) DESC LIMIT 1").toString();
    const int year = busiest.left(4).toInt(), month = busiest.mid(5, 2).toInt();

    struct Own {
        const char* what;
        std::function<Document()> make;
    };
    const std::vector<Own> own = {
        {"contract remainder list (TRep_ContractUnless)", [] {
             cs::reports::TRep_ContractUnless f;
             f.BuildReport();
             return f.QuickRep().prepare();
         }},
        {"year analysis with its chart (TRep_Year)", [&] {
             cs::reports::FillYearAnalysis(year);
             cs::reports::TRep_Year f;
             f.SetParams(cs::reports::companyName(), QString::number(year));
             f.BuildReport();
             return f.QuickRep().prepare();
         }},
        {"month analysis with its chart (TRep_Month)", [&] {
             cs::reports::FillMonthAnalysis(year, month);
             cs::reports::TRep_Month f;
             f.SetParams(cs::reports::companyName(), QString::number(year), QString::number(month));
             f.BuildReport();
             return f.QuickRep().prepare();
         }},
        {"products of the year, 15 columns (TRep_ProductYear)", [&] {
             cs::reports::TRep_ProductYear f;
             f.BuildReport(year);
             return f.QuickRep().prepare();
         }},
        {"contract with a long clause (TNark_ContractPrint)", [&] {
             cs::sales::TNark_ContractPrint f;
             f.SetParams(contract);
             f.BuildReport();
             return f.document();
         }},
    };
    double most = 0;
    bool allOpen = true;
    for (const Own& r : own) {
        QElapsedTimer t;
        t.start();
        const Document doc = r.make();
        const qint64 made = t.elapsed();
        int at = 0;
        const double cost = densest(doc, &at);
        most = std::max(most, cost);
        Document back;
        const bool ok = back.fromBytes(doc.toBytes());
        allOpen = allOpen && ok;
        const Painting paint = paintMs(doc.pages[size_t(at)], o.scale, o.rounds);
        std::printf("%-52s %5d pages (made in %6lld ms); densest page %d: reckoned %7.1f ms, %s, painted %6.1f ms"
                    " (processor), again %6.1f ms\n",
                    r.what, doc.pageCount(), (long long)made, at + 1, cost / 1000, ok ? "opens" : "REFUSED",
                    paint.first.cpu, paint.again);
        std::fflush(stdout);
    }
    std::printf("budget %.0f ms: %.1f times the program's densest page\n", kMaxPagePaintCost / 1000,
                kMaxPagePaintCost / most);
    cs::db::closeConnection();
    return allOpen;
}

} // namespace

int main(int argc, char** argv)
{
    cs::shell::keepFreedMemoryForReuse();   // as both programs do
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    Options o;
    bool quick = qEnvironmentVariableIntValue("BENCH_QUICK") > 0;
    int rows = int(kinds().size());
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--scale" && i + 1 < args.size())
            o.scale = args.takeAt(i + 1).toDouble();
        else if (args[i] == "--rounds" && i + 1 < args.size())
            o.rounds = std::max(1, args.takeAt(i + 1).toInt());
        else if (args[i] == "--rows" && i + 1 < args.size())
            rows = std::max(0, args.takeAt(i + 1).toInt());
        else if (args[i] == "--print")
            o.print = true;
        else if (args[i] == "--quick")
            quick = true;
        else
            continue;
        args.removeAt(i--);
    }
    if (quick)
        rows = std::min(rows, 3);
    QTemporaryDir dir;
    o.pdf = dir.filePath("page.pdf");
    if (args.value(0) == "kinds") {
        for (const Kind& k : kinds())
            std::printf("%-13s %s\n", k.name, k.what);
        return 0;
    }
    if (!args.isEmpty()) {
        const Kind* k = kindNamed(args[0]);
        if (!k) {
            std::fprintf(stderr, "usage: bench_pagecost [KIND [COUNT]] [--quick] [--rows N] [--scale PX] [--print] [--rounds N]\n");
            return 2;
        }
        return run(*k, args.size() > 1 ? args[1].toInt() : dearestAccepted(*k), o) ? 0 : 1;
    }
    std::printf("The dearest page of each kind that opens, painted at %.1f px/mm on %d cores (processor time of the first\n"
                "painting, each in a process of its own; again: best of %d more by the wall clock); budget %.0f ms:\n",
                o.scale, QThread::idealThreadCount(), o.rounds - 1, kMaxPagePaintCost / 1000);
    std::fflush(stdout);
    QStringList options{"--scale", QString::number(o.scale), "--rounds", QString::number(o.rounds)};
    if (o.print)
        options << "--print";
    bool fine = true;
    for (int i = 0; i < rows; ++i) {
        const Kind& k = kinds()[size_t(i)];
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    QStringList{QString::fromLatin1(k.name), QString::number(dearestAccepted(k))} + options);
        child.waitForFinished(-1);
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::printf("%-13s FAILED (exit %d)\n", k.name, child.exitCode());
            fine = false;
        }
    }
    fine = ownPages(o, dir.filePath("bench.db"), quick) && fine;
    return fine ? 0 : 1;
}
