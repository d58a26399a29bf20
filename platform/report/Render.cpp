#include "platform/report/Render.h"
#include "platform/report/RichText.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <memory>
#include <optional>

namespace cs::report {
namespace {

void setupRichText(ReportTextDocument& doc, const QString& text, const FontSpec& font, double widthMm)
{
    doc.setReportContent(text, font);
    doc.layOutAt(widthMm);
}

// A text longer than a page goes on as a slice on every following page, each slice carrying the
// whole text: it is laid out once for all of them, not again for every page painted. Kept for
// the life of the program, like the reference device.
ReportTextDocument& laidOutRichText(const QString& text, const FontSpec& font, double widthMm)
{
    struct Cached {
        QString text;
        FontSpec font;
        double widthMm = -1;
        std::unique_ptr<ReportTextDocument> doc;
    };
    static Cached* c = new Cached;
    if (!c->doc || c->widthMm != widthMm || !(c->font == font) || !(text.isSharedWith(c->text) || text == c->text)) {
        c->doc.reset();
        auto doc = std::make_unique<ReportTextDocument>();
        setupRichText(*doc, text, font, widthMm);
        c->doc = std::move(doc);
        c->text = text;
        c->font = font;
        c->widthMm = widthMm;
    }
    return *c->doc;
}

QRectF toPx(const QRectF& mm, double k, const QPointF& o)
{
    return QRectF(o.x() + mm.x() * k, o.y() + mm.y() * k, mm.width() * k, mm.height() * k);
}

QPen penFor(QRgb color, double widthMm, double k)
{
    QPen pen{QColor::fromRgba(color)};
    pen.setWidthF(qMax(1.0, widthMm * k));
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

QPageLayout pageLayoutFor(const QSizeF& mm)
{
    const QSizeF portrait(qMin(mm.width(), mm.height()), qMax(mm.width(), mm.height()));
    const QPageSize size(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, mm.width() > mm.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

namespace {
// Columns measure every row with the same few fonts: keep the metrics of the last one.
struct Metrics {
    FontSpec font;
    std::optional<QFontMetricsF> fm;
    double widestDigit = 0;    // of the characters numbers print with, reference pixels
};

const Metrics& referenceMetrics(const FontSpec& font)
{
    static Metrics m;
    if (!m.fm || !(m.font == font)) {
        m.fm.emplace(toQFont(font, kRefPxPerMm, kRefDpi), referenceDevice());
        m.font = font;
        m.widestDigit = 0;
        for (QChar c : QStringLiteral("0123456789,.-+%"))
            m.widestDigit = qMax(m.widestDigit, m.fm->horizontalAdvance(c));
    }
    return m;
}

bool numberCharsOnly(const QString& text)
{
    for (QChar c : text)
        if (!c.isDigit() && c != ',' && c != '.' && c != '-' && c != '+' && c != '%')
            return false;
    return true;
}
} // namespace

QRectF textExtentMm(const Primitive& p)
{
    const Metrics& m = referenceMetrics(p.font);
    const double w = m.fm->horizontalAdvance(p.text) / kRefPxPerMm;
    const double h = m.fm->height() / kRefPxPerMm;
    double x = p.rect.left();
    if (p.align & Qt::AlignRight)
        x = p.rect.right() - w;
    else if (p.align & Qt::AlignHCenter)
        x = p.rect.left() + (p.rect.width() - w) / 2;
    double y = p.rect.top();
    if (p.align & Qt::AlignBottom)
        y = p.rect.bottom() - h;
    else if (p.align & Qt::AlignVCenter)
        y = p.rect.top() + (p.rect.height() - h) / 2;
    return QRectF(x, y, w, h);
}

double textWidthMm(const QString& text, const FontSpec& font)
{
    return referenceMetrics(font).fm->horizontalAdvance(text) / kRefPxPerMm;
}

bool textFitsMm(const QString& text, const FontSpec& font, double widthMm)
{
    const Metrics& m = referenceMetrics(font);
    const double width = widthMm * kRefPxPerMm;
    // Most amounts are short: counting their characters settles it without shaping the text.
    if (numberCharsOnly(text) && text.size() * m.widestDigit <= width)
        return true;
    return m.fm->horizontalAdvance(text) <= width;
}

double textHeightMm(const QString& text, const FontSpec& font, double widthMm, bool wrap)
{
    const QFontMetricsF* fm = &*referenceMetrics(font).fm;
    const double width = qMax(1.0, widthMm) * kRefPxPerMm;
    // Most cells hold one short line: no layout needed for those.
    if (!text.contains(QLatin1Char('\n')) && fm->horizontalAdvance(text) <= width)
        return fm->height() / kRefPxPerMm;
    const int flags = Qt::AlignLeft | Qt::AlignTop | (wrap ? Qt::TextWordWrap : 0);
    const QRectF br = fm->boundingRect(QRectF(0, 0, width, 1e7), flags, text);
    return br.height() / kRefPxPerMm;
}

double richTextHeightMm(const QString& text, const FontSpec& font, double widthMm)
{
    ReportTextDocument doc;
    setupRichText(doc, text, font, widthMm);
    return doc.size().height() / kRefPxPerMm;
}

std::vector<double> richTextLineBottomsMm(const QString& text, const FontSpec& font, double widthMm)
{
    ReportTextDocument doc;
    setupRichText(doc, text, font, widthMm);
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    std::vector<double> bottoms;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextLayout* tl = b.layout();
        if (!tl)
            continue;
        const QRectF br = layout->blockBoundingRect(b);
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            bottoms.push_back((br.top() + line.y() + line.height()) / kRefPxPerMm);
        }
    }
    std::sort(bottoms.begin(), bottoms.end());
    return bottoms;
}

void paintPage(QPainter& painter, const Page& page, double k, const QPointF& o)
{
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const Primitive& p : page.items) {
        switch (p.kind) {
        case Primitive::Text: {
            painter.setFont(toQFont(p.font, k, dpi));
            painter.setPen(QColor::fromRgba(p.color));
            const int flags = p.align | Qt::TextDontClip | (p.wrap ? Qt::TextWordWrap : 0);
            painter.drawText(toPx(p.rect, k, o), flags, p.text);
            break;
        }
        case Primitive::Line:
            painter.setPen(penFor(p.color, p.penWidth, k));
            painter.drawLine(QPointF(o.x() + p.rect.left() * k, o.y() + p.rect.top() * k),
                             QPointF(o.x() + p.rect.right() * k, o.y() + p.rect.bottom() * k));
            break;
        case Primitive::Box:
            painter.setPen(p.penWidth > 0 ? penFor(p.color, p.penWidth, k) : QPen(Qt::NoPen));
            painter.setBrush(qAlpha(p.fill) ? QBrush(QColor::fromRgba(p.fill)) : QBrush(Qt::NoBrush));
            painter.drawRect(toPx(p.rect, k, o));
            painter.setBrush(Qt::NoBrush);
            break;
        case Primitive::Image:
            if (p.image && !p.image->isNull())
                painter.drawImage(toPx(p.rect, k, o), *p.image);
            break;
        case Primitive::Picture:
            if (p.picture)
                paintDrawing(painter, *p.picture, toPx(p.rect, k, o));
            break;
        case Primitive::RichText: {
            ReportTextDocument& doc = laidOutRichText(p.text, p.font, p.rect.width());
            const QRectF target = toPx(p.rect, k, o);
            painter.save();
            painter.translate(target.topLeft());
            const double s = k / kRefPxPerMm;
            painter.scale(s, s);
            const double skip = p.offset * kRefPxPerMm;
            painter.translate(0, -skip);
            doc.drawContents(&painter, QRectF(0, skip, target.width() / s, target.height() / s));
            painter.restore();
            break;
        }
        }
    }
    painter.restore();
}

QPrinter& sharedPrinter()
{
    // One printer choice for the whole program; it lives until the process ends.
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

bool printsToFile(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

namespace {
std::function<bool()>& printerProbe()
{
    static std::function<bool()> probe;
    return probe;
}
} // namespace

void setPrinterProbe(std::function<bool()> probe) { printerProbe() = std::move(probe); }

bool sharedPrinterUsable()
{
    // A printer set up to write a file needs no printer.
    if (printsToFile(sharedPrinter()))
        return true;
    if (printerProbe())
        return printerProbe()();
    return !QPrinterInfo::availablePrinterNames().isEmpty() || !QPrinterInfo::defaultPrinter().isNull();
}

QPrinter& readySharedPrinter()
{
    QPrinter& printer = sharedPrinter();
    // Naming a printer would drop a file chosen in the printer set-up.
    if (!printsToFile(printer) && printer.printerName().isEmpty())
        printer.setPrinterName(QPrinterInfo::defaultPrinter().printerName());
    return printer;
}

bool beginPrinting(QPainter& painter, QPrinter& printer)
{
    if (!painter.begin(&printer))
        return false;
    painter.setWorldTransform(QTransform());
    return true;
}

bool printDocument(const Document& doc, QPrinter& printer, QString* error, int fromPage, int toPage)
{
    const int count = doc.pageCount();
    const int first = qMax(1, fromPage);
    const int last = toPage <= 0 ? count : qMin(toPage, count);
    if (count == 0 || first > last) {
        if (error)
            *error = QStringLiteral("没有可打印的页。");
        return false;
    }
    printer.setFullPage(true);
    printer.setDocName(doc.title.isEmpty() ? QStringLiteral("报表") : doc.title);
    QSizeF current = doc.pages[size_t(first - 1)].size;
    printer.setPageLayout(pageLayoutFor(current));
    QPainter painter;
    if (!beginPrinting(painter, printer)) {
        if (error)
            *error = printsToFile(printer)
                ? QStringLiteral("不能写入打印文件 %1。").arg(QDir::toNativeSeparators(printer.outputFileName()))
                : QStringLiteral("请确定打印机是否安装!");
        return false;
    }
    for (int i = first; i <= last; ++i) {
        const Page& page = doc.pages[size_t(i - 1)];
        if (i > first) {
            if (page.size != current) {
                printer.setPageLayout(pageLayoutFor(page.size));
                current = page.size;
            }
            printer.newPage();
        }
        paintPage(painter, page, printer.resolution() / 25.4);
    }
    painter.end();
    return true;
}

} // namespace cs::report
