// Saved reports whose rich text asks much of the layout: builds one such file in memory, loads
// it as the viewer does, and paints each of its pages at preview scale, printing the times.
//   bench_richtext images COUNT SIDE       COUNT 4x4 images shown SIDE x SIDE pixels
//   bench_richtext font POINTS CHARS [WORD] CHARS characters at POINTS (WORD 1: no spaces)
//   bench_richtext tables DEPTH CELLS SPAN EXTENT  tables nested DEPTH deep, CELLS cells a level
//   bench_richtext tabs COUNT              COUNT tabs in a preformatted paragraph
//   bench_richtext nbsp COUNT              COUNT no-break spaces in one paragraph
//   bench_richtext plain CHARS             CHARS characters of contract text in paragraphs
//   bench_richtext contract                a contract clause with tables, images and fonts
// Options after the case: --pages N (slices of the text, default 3), --width MM (default 190).
#include "platform/report/Document.h"
#include "platform/report/Render.h"
#include "platform/report/RichText.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <cstdio>

using namespace cs::report;

namespace {

QString pngBase64(int side)
{
    QImage small(side, side, QImage::Format_RGB32);
    small.fill(Qt::darkRed);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    small.save(&buf, "PNG");
    return QString::fromLatin1(png.toBase64());
}

// Every cell holds the next level.
QString nested(int depth, int cells, int span, int extent)
{
    if (depth == 0)
        return QStringLiteral("条款");
    const QString cell = QStringLiteral("<td colspan=%1 rowspan=%1 width=%2>").arg(span).arg(extent);
    const QString inner = nested(depth - 1, cells, span, extent);
    QString h = QStringLiteral("<table border=%1 cellspacing=%1 width=%1><tr>").arg(extent);
    for (int c = 0; c < cells; ++c)
        h += cell + inner + "</td>";
    return h + "</tr></table>";
}

QString contract()
{
    const QString stamp = pngBase64(64);
    QString h = "<html><body style=\"font-family:'宋体'; font-size:10.5pt\">"
                "<p align=center style=\"font-size:16pt\"><b>购销合同</b></p>";
    for (int k = 1; k <= 12; ++k) {
        h += QStringLiteral("<p style=\"font-size:12pt\"><b>第%1条</b> 交货与验收</p>").arg(k);
        h += "<p>" + QString("买方应于货到后七日内验收，逾期视为验收合格；质量异议须书面提出。").repeated(4) + "</p>";
        h += "<table border=1 cellspacing=0 cellpadding=3 width=\"100%\"><tr><th>品名</th><th>规格</th>"
             "<th>数量</th><th>单价</th><th>金额</th></tr>";
        for (int r = 0; r < 6; ++r)
            h += QStringLiteral("<tr><td>产品%1</td><td>220V</td><td align=right>%2</td><td align=right>12.50</td>"
                                "<td align=right>%3</td></tr>").arg(r).arg(100 + r).arg((100 + r) * 12.5);
        h += "<tr><td colspan=4>合计</td><td align=right>7687.50</td></tr></table>";
    }
    h += "<p>甲方（盖章）<img width=120 height=120 src=\"data:image/png;base64," + stamp + "\"></p></body></html>";
    return h;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int pages = 3;
    double width = 190;
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--pages")
            pages = args[i + 1].toInt();
        else if (args[i] == "--width")
            width = args[i + 1].toDouble();
        else
            continue;
        args.remove(i, 2);
        --i;
    }
    auto arg = [&](int i, int fallback) { return i < args.size() ? args[i].toInt() : fallback; };
    const QString kind = args.value(0, "contract");
    QString html;
    if (kind == "images") {
        const QString img = QStringLiteral("<img width=%1 height=%1 src=\"data:image/png;base64,%2\">").arg(arg(2, 1999)).arg(pngBase64(4));
        html = "<p>" + img.repeated(arg(1, 800)) + "</p>";
    } else if (kind == "font") {
        const QString unit = arg(3, 0) ? QStringLiteral("x") : QStringLiteral("条款 ");
        html = QStringLiteral("<p style=\"font-size:%1pt\">").arg(arg(1, 499)) + unit.repeated(arg(2, 50000) / unit.size()) + "</p>";
    } else if (kind == "tables") {
        html = nested(arg(1, 4), arg(2, 8), arg(3, 99), arg(4, 1999));
    } else if (kind == "tabs") {
        html = "<p style=\"white-space:pre\">" + QString(arg(1, 250000), QChar('\t')) + "</p>";
    } else if (kind == "nbsp") {
        html = "<p>" + QString("&nbsp;").repeated(arg(1, 40000)) + "</p>";
    } else if (kind == "plain") {
        const QString para = QStringLiteral("买方应于货到后七日内验收，逾期视为验收合格。");
        html = "<p>" + para.repeated(arg(1, 200000) / para.size()) + "</p>";
    } else {
        html = contract();
    }

    if (args.contains("--db")) {
        // As a report prints it from the database: its words when it does not fit.
        QElapsedTimer t;
        t.start();
        const QString printed = printableRichText(html, FontSpec{}, width);
        const qint64 ms = t.restart();
        const double h = richTextHeightMm(printed, FontSpec{}, width);
        std::printf("%s from the database: %lld characters printed, chosen in %lld ms, %.0f mm long, measured in %lld ms\n",
                    qPrintable(kind), (long long)printed.size(), (long long)ms, h, (long long)t.elapsed());
        return 0;
    }
    Document made;
    for (int i = 0; i < pages; ++i) {
        Page page;
        Primitive p;
        p.kind = Primitive::RichText;
        p.rect = QRectF(10, 10, width, 277);
        p.text = html;
        p.offset = 277.0 * i;
        page.items.push_back(p);
        made.pages.push_back(page);
    }
    const QByteArray bytes = made.toBytes();

    QElapsedTimer t;
    t.start();
    Document doc;
    const bool ok = doc.fromBytes(bytes);
    std::printf("%s: %lld characters, %lld bytes, %s in %lld ms\n", qPrintable(kind), (long long)html.size(),
                (long long)bytes.size(), ok ? "accepted" : "refused", (long long)t.elapsed());
    if (!ok)
        return 0;
    const double k = 3;   // pixels a millimetre: an A4 page shown whole on a common screen
    for (int i = 0; i < doc.pageCount(); ++i) {
        QImage canvas(qRound(210 * k), qRound(297 * k), QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        t.restart();
        {
            QPainter painter(&canvas);
            paintPage(painter, doc.pages[size_t(i)], k);
        }
        std::printf("page %d painted in %lld ms\n", i + 1, (long long)t.elapsed());
        std::fflush(stdout);
    }
    return 0;
}
