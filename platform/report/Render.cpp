#include "platform/report/Render.h"
#include "platform/report/RichText.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPromise>
#include <QThread>
#include <QThreadPool>
#include <QtMath>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <atomic>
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
// whole text: it is laid out once for all of them, not again for every page painted.
class RichTextCache {
public:
    ReportTextDocument& laidOut(const QString& text, const FontSpec& font, double widthMm)
    {
        if (!m_doc || m_widthMm != widthMm || !(m_font == font) || !(text.isSharedWith(m_text) || text == m_text)) {
            m_doc.reset();
            auto doc = std::make_unique<ReportTextDocument>();
            setupRichText(*doc, text, font, widthMm);
            m_doc = std::move(doc);
            m_text = text;
            m_font = font;
            m_widthMm = widthMm;
        }
        return *m_doc;
    }

private:
    QString m_text;
    FontSpec m_font;
    double m_widthMm = -1;
    std::unique_ptr<ReportTextDocument> m_doc;
};

// The window's thread keeps its laid-out text for the life of the program, like the reference
// device. A painting on another thread lays out for itself, within one page: a text document
// holds fonts of the thread that laid it out, and is freed while that thread still runs.
RichTextCache& programRichTextCache()
{
    static auto* cache = new RichTextCache;
    return *cache;
}

bool onWindowThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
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

bool paintPage(QPainter& painter, const Page& page, double k, const QPointF& o,
               const std::function<bool(const Primitive&)>& before)
{
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    RichTextCache ownCache;
    RichTextCache& richText = onWindowThread() ? programRichTextCache() : ownCache;
    bool stopped = false;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const Primitive& p : page.items) {
        if (before && before(p)) {
            stopped = true;
            break;
        }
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
            if (!p.picture)
                break;
            if (!before) {
                paintDrawing(painter, *p.picture, toPx(p.rect, k, o));
                break;
            }
            // A chart may hold thousands of steps: each is a place to stop. Drawn one by one,
            // scaled by the whole drawing's bounds, they land where the whole drawing puts them.
            for (const DrawStep& step : p.picture->steps) {
                if (before(p)) {
                    stopped = true;
                    break;
                }
                paintDrawing(painter, Drawing{p.picture->bounds, {step}}, toPx(p.rect, k, o));
            }
            break;
        case Primitive::RichText: {
            ReportTextDocument& doc = richText.laidOut(p.text, p.font, p.rect.width());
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
        if (stopped)
            break;
    }
    painter.restore();
    return !stopped;
}

namespace {

// Set when the program ends: every background painting stops before its next step.
std::atomic<bool> g_stopPainting{false};
// The window's thread sets it; each painting takes its own copy when it starts.
std::function<void(const Primitive&)> g_paintHook;
// How long the program's end waits for paintings told to stop, in milliseconds: a painting stops
// before its next step, so only one long call of the painter can keep it.
constexpr int kEndWait = 2000;

QThreadPool& paintingPool()
{
    // Never freed: a painting still inside one long call of the painter when the program ends
    // may run on while the process goes down, and must find its pool.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(qBound(2, QThread::idealThreadCount(), 4));
        qAddPostRoutine([] {
            g_stopPainting = true;
            paintingPool().waitForDone(kEndWait);
        });
        return p;
    }();
    return *pool;
}

// The page with its own copy of everything painting changes: a path keeps what the painter
// made of it, so two threads may not draw one path. Text and images only read.
Page paintableCopy(const Page& page)
{
    Page copy = page;
    for (Primitive& p : copy.items) {
        if (!p.picture)
            continue;
        auto drawing = std::make_shared<Drawing>(*p.picture);
        for (DrawStep& s : drawing->steps)
            if (s.path.elementCount() > 0) {
                const QPainterPath::Element e = s.path.elementAt(0);
                s.path.setElementPositionAt(0, e.x, e.y);   // detaches from the shared path
            }
        p.picture = std::move(drawing);
    }
    return copy;
}

} // namespace

QFuture<QImage> paintPageInBackground(const Page& page, double k, const QRect& area, double dpr, double dpi)
{
    auto promise = std::make_shared<QPromise<QImage>>();
    QFuture<QImage> future = promise->future();
    promise->start();
    auto job = [promise, page = paintableCopy(page), k, area, dpr, dpi, hook = g_paintHook] {
        auto stop = [&] { return promise->isCanceled() || g_stopPainting.load(std::memory_order_relaxed); };
        if (!stop() && !area.isEmpty()) {
            QImage image(qCeil(area.width() * dpr), qCeil(area.height() * dpr), QImage::Format_ARGB32_Premultiplied);
            if (!image.isNull()) {
                image.setDevicePixelRatio(dpr);
                const int dpm = qRound(dpi / 0.0254);
                image.setDotsPerMeterX(dpm);
                image.setDotsPerMeterY(dpm);
                image.fill(Qt::white);
                QPainter painter(&image);
                const bool done = paintPage(painter, page, k, -QPointF(area.topLeft()), [&](const Primitive& p) {
                    if (hook)
                        hook(p);
                    return stop();
                });
                painter.end();
                if (done && !stop())
                    promise->addResult(std::move(image));
            }
        }
        promise->finish();
    };
    paintingPool().start(std::move(job));
    return future;
}

bool waitForBackgroundPainting(int ms) { return paintingPool().waitForDone(ms); }

void setBackgroundPaintHook(std::function<void(const Primitive&)> hook) { g_paintHook = std::move(hook); }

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
