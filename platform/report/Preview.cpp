/*
 * Shows a report Document one page at a time in a dialog with zoom, page-turning, printing, saving
 * and loading tools. PreviewDialog keeps the document, the 1-based current page and the zoom mode,
 * and refresh() turns these into a page pointer and a pixels-per-millimetre scale for PageView
 * while it sets the buttons and the status bar. PageView paints the page into an image on another
 * thread through paintPageInBackground and a QFutureWatcher. It tracks the picture shown apart
 * from the painting under way, and reports each start and end through onPaintingChanged so the
 * status text follows. Two file-scope hooks, set by the static setters, replace the waiting loop
 * and the file dialogs.
 */
#include "platform/report/Preview.h"

#include "platform/report/PaintCost.h"
#include "platform/report/PrinterSetup.h"
#include "platform/report/Render.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalHost.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

namespace cs::report {
namespace {
// Empty unless setWaitingDriver gave one; showWaiting then hands the dialog to it instead of
// running a local event loop.
PreviewDialog::WaitingDriver g_waitingDriver;
// When set, askPath returns its answer instead of opening a file dialog.
PreviewDialog::FileDialogHook g_fileHook;
// Added on each side of the paper by setPage's fixed size, and subtracted again in visiblePaper
// and pixelsPerMm.
constexpr int kPaperMargin = 12;   // grey around the paper, pixels
} // namespace

// The sheet of paper on screen. The page itself is painted into a picture on another thread
// (paintPageInBackground) and shown when it is ready; meanwhile the paper says it is being
// drawn, or shows the picture of the same page at the zoom before, scaled.
class PageView : public QWidget {
public:
    // The zero-interval single-shot timer defers startPainting until the events already queued are
    // handled, so several schedule() calls in a row start a single painting.
    explicit PageView(QWidget* parent) : QWidget(parent)
    {
        setObjectName("PageView");
        m_start.setSingleShot(true);
        m_start.setInterval(0);
        QObject::connect(&m_start, &QTimer::timeout, this, [this] { startPainting(); });
        // painted() checks the future itself, rather than assuming that each finished signal
        // belongs to the painting still wanted.
        QObject::connect(&m_watcher, &QFutureWatcher<QImage>::finished, this, [this] { painted(); });
    }
    ~PageView() override { m_watcher.future().cancel(); }   // its picture is dropped

    // Called whenever the painting starts or ends.
    std::function<void()> onPaintingChanged;

    // Resizes the widget to the paper plus kPaperMargin on each side only when the page, scale or
    // ratio changed. For example, a 210 × 297 mm page at 4 px/mm gives paper of 840 × 1188 and a
    // widget of 864 × 1212. schedule() runs on every call, because a resize at the same scale may
    // still bring unpainted paper into view.
    void setPage(const Page* page, double pxPerMm, double dpr)
    {
        if (page != m_page || pxPerMm != m_k || dpr != m_dpr) {
            m_page = page;
            m_k = pxPerMm;
            m_dpr = dpr;
            const QSize s = paperPx().size();
            setFixedSize(s.width() + 2 * kPaperMargin, s.height() + 2 * kPaperMargin);
            update();
        }
        schedule();
    }
    // Another document: nothing of the last one is shown again.
    void forget()
    {
        m_watcher.future().cancel();
        m_image = QImage();
        m_imagePage = nullptr;
        m_paintingPage = nullptr;
        m_page = nullptr;
    }
    // True from the moment schedule() queues a start until the background painting arrives or is
    // dropped.
    bool isPainting() const { return m_start.isActive() || m_busy; }

protected:
    // Draws the grey ground, a shadow offset by 3 px, the white paper, then the picture. It draws
    // at 1:1 when the picture was made at the current scale and ratio. Otherwise it scales the
    // previous zoom's picture of this page by m_k / m_imageK (painted at 2 px/mm and now shown at
    // 3, that is 1.5).
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        if (!m_page)
            return;
        const QRectF paper(kPaperMargin, kPaperMargin, m_page->size.width() * m_k, m_page->size.height() * m_k);
        p.fillRect(paper.translated(3, 3), QColor(64, 64, 64));
        p.fillRect(paper, Qt::white);
        const bool exact = showsExactly();
        if (m_imagePage == m_page && !m_image.isNull()) {
            p.save();
            p.setClipRect(paper);
            if (exact) {
                p.drawImage(paper.topLeft() + QPointF(m_imageArea.topLeft()), m_image);
            } else {
                const double s = m_k / m_imageK;
                // The image size is in device pixels; dividing by its ratio gives window pixels at
                // the old scale, which are then rescaled.
                const QSizeF shown = QSizeF(m_image.size()) / m_image.devicePixelRatio() * s;
                p.setRenderHint(QPainter::SmoothPixmapTransform, true);
                p.drawImage(QRectF(paper.topLeft() + QPointF(m_imageArea.topLeft()) * s, shown), m_image);
            }
            p.restore();
        }
        // The note appears whenever the exact picture is missing or does not contain the visible
        // part.
        if (!exact || !covers(m_imageArea, visiblePaper())) {
            const QRect note = visiblePaper().translated(kPaperMargin, kPaperMargin);
            p.setPen(QColor(96, 96, 96));
            // Centred in the visible part of the paper, or in the whole paper when none of it is
            // in view.
            p.drawText(note.isEmpty() ? paper.toRect() : note, Qt::AlignCenter, QStringLiteral("正在绘制…"));
        }
    }
    // Painting is held back while the view is hidden, because schedule returns early, so showing
    // the view starts it.
    void showEvent(QShowEvent* e) override
    {
        QWidget::showEvent(e);
        schedule();
    }
    // The scroll area scrolls by moving the paper: a part not painted yet may come into view.
    void moveEvent(QMoveEvent* e) override
    {
        QWidget::moveEvent(e);
        schedule();
    }

private:
    // The paper in pixels of the view, from its top-left corner.
    QRect paperPx() const
    {
        // Rounded up so a partial last pixel of the paper is included; with no page the rectangle
        // is empty, which makes visiblePaper and wantedArea empty too.
        if (!m_page)
            return {};
        return QRect(0, 0, qCeil(m_page->size.width() * m_k), qCeil(m_page->size.height() * m_k));
    }
    // The part of the paper the scroll area shows.
    QRect visiblePaper() const
    {
        // The parent is the scroll area's viewport, and -pos() is where its origin lies in this
        // widget. The intersection is the part of the widget inside the viewport, which is then
        // shifted by the margin into paper coordinates and clipped to the paper.
        QRect r = rect();
        if (parentWidget())
            r &= QRect(-pos(), parentWidget()->size());
        return r.translated(-kPaperMargin, -kPaperMargin) & paperPx();
    }
    // An empty view needs nothing, so any area covers it.
    static bool covers(const QRect& area, const QRect& seen) { return seen.isEmpty() || area.contains(seen); }
    static qint64 devicePixels(const QRect& r, double dpr)
    {
        // Counts device pixels with each side rounded up, multiplied in 64 bits.
        return qint64(qCeil(r.width() * dpr)) * qint64(qCeil(r.height() * dpr));
    }
    // What to paint: the whole paper, unless its picture would take more memory than a page
    // ever needs (a poster at 100 %); then the part in view and some around it.
    QRect wantedArea() const
    {
        const QRect paper = paperPx();
        // The ceiling is 24 × 1024 × 1024, that is 25,165,824 device pixels.
        if (devicePixels(paper, m_dpr) <= kMaxPicturePixels)
            return paper;
        QRect seen = visiblePaper();
        if (seen.isEmpty())
            seen = QRect(0, 0, 1000, 1000) & paper;
        // Grows the seen part by half its size on every side, doubling each dimension (an 800 ×
        // 600 view becomes 1600 × 1200, clipped to the paper), so small scrolls stay inside the
        // picture. If that exceeds the ceiling, only the seen part is painted.
        const QRect around = seen.adjusted(-seen.width() / 2, -seen.height() / 2, seen.width() / 2, seen.height() / 2) & paper;
        return devicePixels(around, m_dpr) <= kMaxPicturePixels ? around : seen;
    }
    bool showsExactly() const
    {
        // Exact means the picture was made for this very page, scale and device pixel ratio; a
        // picture made at another scale is still shown, but scaled and with the note.
        return m_page && m_imagePage == m_page && m_imageK == m_k && m_imageDpr == m_dpr && !m_image.isNull();
    }
    // Starts a painting, after the events at hand (a resize comes in many steps), unless what is
    // shown or being painted already covers the paper in view.
    void schedule()
    {
        // Nothing is painted for a hidden view; showEvent calls schedule again.
        if (!m_page || !isVisible())
            return;
        const QRect seen = visiblePaper();
        const bool shown = showsExactly() && covers(m_imageArea, seen);
        // A painting in progress counts only if it was started for the same page, scale and ratio,
        // and for an area that contains what is now seen.
        const bool coming = m_busy && m_paintingPage == m_page && m_paintingK == m_k && m_paintingDpr == m_dpr
            && covers(m_paintingArea, seen);
        if (shown || coming) {
            if (shown && m_busy) {
                // Back to what is shown already: what was being painted is not wanted.
                m_watcher.future().cancel();
                m_busy = false;
                changed();
            }
            return;
        }
        // A timer already running will start one painting for all the calls made before it fires.
        if (!m_start.isActive()) {
            m_start.start();
            changed();
        }
    }
    void startPainting()
    {
        if (!m_page) {
            changed();
            return;
        }
        // Any earlier painting is cancelled before it is replaced. The area is fixed here, so that
        // schedule judges later scrolls against it.
        m_watcher.future().cancel();
        m_paintingPage = m_page;
        m_paintingK = m_k;
        m_paintingDpr = m_dpr;
        m_paintingArea = wantedArea();
        m_busy = true;
        // Passes the window's vertical logical DPI to the task along with the scale, the area and
        // the device pixel ratio.
        m_watcher.setFuture(paintPageInBackground(*m_page, m_k, m_paintingArea, m_dpr, logicalDpiY()));
        changed();
    }
    void painted()
    {
        // Keeps the result only if the future was not cancelled, has a result, and was painted for
        // the page still shown. It then calls schedule(), which starts another painting if, for
        // example, the user scrolled past the painted area meanwhile.
        const QFuture<QImage> f = m_watcher.future();
        if (!f.isFinished())
            return;   // an earlier painting, given up
        m_busy = false;
        if (!f.isCanceled() && f.resultCount() > 0 && m_paintingPage == m_page) {
            m_image = f.result();
            m_imagePage = m_paintingPage;
            m_imageK = m_paintingK;
            m_imageDpr = m_paintingDpr;
            m_imageArea = m_paintingArea;
        }
        update();
        schedule();
        changed();
    }
    // The callback may be null, because the dialog's destructor clears it.
    void changed()
    {
        if (onPaintingChanged)
            onPaintingChanged();
    }

    // A picture of the whole of an A3 page at the ceiling; beyond it, the part in view.
    static constexpr qint64 kMaxPicturePixels = qint64(24) * 1024 * 1024;

    // Points into the dialog's Document; set by setPage and cleared by forget.
    const Page* m_page = nullptr;
    // Window pixels per millimetre of paper.
    double m_k = 1;
    double m_dpr = 1;
    // The picture shown.
    QImage m_image;
    // The page, scale, ratio and paper-pixel area that m_image was painted for, compared with
    // m_page, m_k and m_dpr to choose between exact and scaled drawing.
    const Page* m_imagePage = nullptr;
    double m_imageK = 0;
    double m_imageDpr = 0;
    QRect m_imageArea;
    // The painting under way.
    QFutureWatcher<QImage> m_watcher;
    QTimer m_start;
    // Set by startPainting; cleared by painted(), or by schedule() when the painting is no longer
    // wanted.
    bool m_busy = false;
    // What the painting under way was started for; copied into the m_image fields only when its
    // result is kept.
    const Page* m_paintingPage = nullptr;
    double m_paintingK = 0;
    double m_paintingDpr = 0;
    QRect m_paintingArea;
};

// Builds the toolbar, the scroll area holding the PageView, and the status bar; refresh() at the
// end sets the controls for the still empty document.
PreviewDialog::PreviewDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("ReportPreview");
    setWindowTitle(QStringLiteral("澄穗销售报表"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    resize(900, 700);

    auto* bar = new QToolBar(this);
    bar->setObjectName("ToolBar");
    // Each button is created by addTool and placed on the bar; the lambda returns it so the caller
    // can keep or connect it.
    auto add = [&](const QString& name, const QString& hint, const QString& glyph) {
        QToolButton* b = addTool(name, hint, glyph);
        bar->addWidget(b);
        return b;
    };
    connect(add("ZoomFit", QStringLiteral("全页显示"), QStringLiteral("全页")), &QToolButton::clicked, this, &PreviewDialog::zoomToFit);
    connect(add("Zoom100", QStringLiteral("100%显示"), QStringLiteral("100%")), &QToolButton::clicked, this, &PreviewDialog::zoomTo100);
    connect(add("ZoomWidth", QStringLiteral("宽度显示"), QStringLiteral("页宽")), &QToolButton::clicked, this, &PreviewDialog::zoomToWidth);
    bar->addSeparator();
    m_first = add("FirstPage", QStringLiteral("第一页"), QStringLiteral("|◀"));
    m_prev = add("PrevPage", QStringLiteral("上一页"), QStringLiteral("◀"));
    m_next = add("NextPage", QStringLiteral("下一页"), QStringLiteral("▶"));
    m_last = add("LastPage", QStringLiteral("最后一页"), QStringLiteral("▶|"));
    connect(m_first, &QToolButton::clicked, this, &PreviewDialog::firstPage);
    connect(m_prev, &QToolButton::clicked, this, &PreviewDialog::previousPage);
    connect(m_next, &QToolButton::clicked, this, &PreviewDialog::nextPage);
    connect(m_last, &QToolButton::clicked, this, &PreviewDialog::lastPage);
    bar->addSeparator();
    m_printSetup = add("PrintSetup", QStringLiteral("打印设置"), QStringLiteral("设置"));
    m_print = add("Print", QStringLiteral("打印"), QStringLiteral("打印"));
    connect(m_printSetup, &QToolButton::clicked, this, &PreviewDialog::printerSetup);
    connect(m_print, &QToolButton::clicked, this, &PreviewDialog::print);
    bar->addSeparator();
    m_save = add("SaveReport", QStringLiteral("保存报表"), QStringLiteral("保存"));
    connect(m_save, &QToolButton::clicked, this, &PreviewDialog::saveReport);
    connect(add("LoadReport", QStringLiteral("打开报表"), QStringLiteral("打开")), &QToolButton::clicked, this, &PreviewDialog::loadReport);
    bar->addSeparator();
    auto* close = new QPushButton(QStringLiteral("关闭 (&X)"), this);
    close->setObjectName("CloseButton");
    // Not auto-default, so it does not become the dialog's default button when it takes focus.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(close);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName("PageScroll");
    // Centred, so a page smaller than the viewport sits in the middle.
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(m_scroll);
    // The view reports each start and end of painting, so the status text follows it.
    m_view->onPaintingChanged = [this] { showProgress(); };
    m_scroll->setWidget(m_view);

    auto* status = new QStatusBar(this);
    status->setObjectName("StatusBar");
    status->setSizeGripEnabled(false);
    m_progress = new QLabel(this);
    m_progress->setObjectName("StatusProgress");
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName("StatusPage");
    status->addWidget(m_progress);
    status->addWidget(m_pageLabel, 1);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(bar);
    lay->addWidget(m_scroll, 1);
    lay->addWidget(status);
    refresh();
}

PreviewDialog::~PreviewDialog()
{
    // The page view outlives the dialog's own members by a moment: it tells nothing more.
    m_view->onPaintingChanged = nullptr;
}

QToolButton* PreviewDialog::addTool(const QString& name, const QString& hint, const QString& glyph)
{
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setText(glyph);
    b->setAutoRaise(true);
    return b;
}

// forget() runs before the move, so the view drops its pointers into the old pages first. An empty
// document leaves page 0, which refresh turns into a null page and disabled buttons.
void PreviewDialog::setDocument(Document doc)
{
    m_view->forget();
    m_doc = std::move(doc);
    m_page = m_doc.isEmpty() ? 0 : 1;
    refresh();
}

void PreviewDialog::setCurrentPage(int page)
{
    if (m_doc.isEmpty())
        return;
    // Clamped, so previousPage on page 1 stays on page 1; the scroll goes back to the top so a new
    // page starts at its head.
    m_page = qBound(1, page, m_doc.pageCount());
    refresh();
    m_scroll->verticalScrollBar()->setValue(0);
}

void PreviewDialog::setZoomMode(Zoom z)
{
    m_zoom = z;
    refresh();
}

// Fit width divides the room's width by the paper's; fit page takes the smaller of the width and
// height ratios. For a room of 800 × 600 px and paper of 210 × 297 mm, width gives about 3.81 and
// height about 2.02, so fit page is 2.02 px/mm. Paper without a size keeps the actual scale. The
// floor applies only to the fitting zooms, while the ceiling is divided by the device pixel ratio,
// so a ratio of 2 halves it in window pixels.
double PreviewDialog::scaleFor(Zoom z, const QSizeF& paper, const QSizeF& room, double actual, double dpr)
{
    double k = actual;
    if (z != Zoom::Actual && paper.width() > 0 && paper.height() > 0) {
        const double byWidth = room.width() / paper.width();
        k = z == Zoom::FitWidth ? byWidth : qMin(byWidth, room.height() / paper.height());
        k = qMax(kMinPreviewPxPerMm, k);
    }
    // However large the window, the screen or the zoom, a page is painted at no more than the
    // scale its cost was reckoned at: a tiny page is then shown small, in the middle.
    return qMin(k, kMaxPreviewPxPerMm / (dpr > 0 ? dpr : 1));
}

double PreviewDialog::pixelsPerMm() const
{
    // Logical dots per inch over 25.4 mm per inch; 96 dpi gives about 3.78 px/mm.
    const double actual = logicalDpiX() / 25.4;
    if (m_page == 0)
        return scaleFor(Zoom::Actual, {}, {}, actual, devicePixelRatioF());
    const QSizeF paper = m_doc.pages[size_t(m_page - 1)].size;
    // The viewport size is taken without scroll bars. The vertical bar's width is subtracted
    // anyway, so page width still fits when a long page brings the bar in; kPaperMargin comes off
    // each side as well.
    const QSize vp = m_scroll->maximumViewportSize();
    const double scrollBar = m_scroll->verticalScrollBar()->sizeHint().width();
    const QSizeF room(vp.width() - 2 * kPaperMargin - scrollBar, vp.height() - 2 * kPaperMargin);
    return scaleFor(m_zoom, paper, room, actual, devicePixelRatioF());
}

bool PreviewDialog::isPainting() const { return m_view->isPainting(); }

void PreviewDialog::refresh()
{
    const bool ready = !m_doc.isEmpty();
    const int n = m_doc.pageCount();
    // m_page is 1-based and is used as an index only when the document has pages.
    m_view->setPage(ready ? &m_doc.pages[size_t(m_page - 1)] : nullptr, pixelsPerMm(), devicePixelRatioF());
    m_printSetup->setEnabled(ready);
    m_print->setEnabled(ready);
    m_save->setEnabled(ready);
    // With an empty document n and m_page are both 0, so every page button is disabled.
    m_first->setEnabled(m_page > 1);
    m_prev->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < n);
    m_last->setEnabled(m_page < n);
    showProgress();
    m_pageLabel->setText(ready ? QStringLiteral("第 %1 页 共 %2 页").arg(m_page).arg(n) : QString());
}

void PreviewDialog::showProgress()
{
    if (m_doc.isEmpty())
        m_progress->clear();
    else
        m_progress->setText(m_view->isPainting() ? QStringLiteral("正在绘制…") : QStringLiteral("100%"));
}

void PreviewDialog::zoomToFit() { setZoomMode(Zoom::FitPage); }
void PreviewDialog::zoomTo100() { setZoomMode(Zoom::Actual); }
void PreviewDialog::zoomToWidth() { setZoomMode(Zoom::FitWidth); }
void PreviewDialog::firstPage() { setCurrentPage(1); }
// Stepping past either end is harmless, because setCurrentPage clamps.
void PreviewDialog::previousPage() { setCurrentPage(m_page - 1); }
void PreviewDialog::nextPage() { setCurrentPage(m_page + 1); }
void PreviewDialog::lastPage() { setCurrentPage(m_doc.pageCount()); }

void PreviewDialog::printerSetup()
{
    // Edits the same printer object that print() later reads its range from.
    PrinterSetupDialog dlg(&sharedPrinter(), this);
    dlg.setObjectName("PrintSetupDialog");
    dlg.setPageCount(m_doc.pageCount());
    cs::ui::execModal(&dlg);
}

void PreviewDialog::print()
{
    if (m_doc.isEmpty() || !sharedPrinterReady(this))
        return;
    QPrinter& printer = sharedPrinter();
    // All pages pass from = 1 and to = 0; a page range or the current page replaces both.
    int from = 1, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = m_page;
    }
    QString error;
    if (!printDocument(m_doc, printer, &error, from, to))
        cs::ui::Messages::warning(error);
}

namespace {
QString askPath(QWidget* parent, bool save)
{
    if (g_fileHook)
        return g_fileHook(parent, save);
    const QString filter = QStringLiteral("报表文件 (*.qrp)");
    return save ? cs::ui::askSaveFileName(parent, QStringLiteral("保存报表"), QString(), filter)
                : cs::ui::askOpenFileName(parent, QStringLiteral("打开报表"), QString(), filter);
}
} // namespace

void PreviewDialog::saveReport()
{
    if (m_doc.isEmpty())
        return;
    QString path = askPath(this, true);
    if (path.isEmpty())
        return;
    // Adds the extension only when the chosen name has none: "a" becomes "a.qrp", while "a.txt" is
    // kept.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".qrp");
    QString error;
    if (!m_doc.save(path, &error))
        cs::ui::Messages::error(error);
}

void PreviewDialog::loadReport()
{
    const QString path = askPath(this, false);
    if (path.isEmpty())
        return;
    // Loaded into a separate Document, so a failed load leaves the shown report untouched.
    Document doc;
    QString error;
    if (!doc.load(path, &error)) {
        cs::ui::Messages::error(error);
        return;
    }
    setDocument(std::move(doc));
}

void PreviewDialog::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // At every zoom a larger window may show more of a page painted only in part.
    refresh();
}

void PreviewDialog::keyPressEvent(QKeyEvent* e)
{
    // PageUp and PageDown turn pages; Home and End turn pages only with Ctrl, and otherwise go to
    // the base class.
    switch (e->key()) {
    case Qt::Key_PageDown: nextPage(); return;
    case Qt::Key_PageUp: previousPage(); return;
    case Qt::Key_Home:
        if (e->modifiers() & Qt::ControlModifier) { firstPage(); return; }
        break;
    case Qt::Key_End:
        if (e->modifiers() & Qt::ControlModifier) { lastPage(); return; }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(e);
}

void PreviewDialog::showWaiting()
{
    // Tells whether the dialog was destroyed during the driver's run.
    QPointer<PreviewDialog> self(this);
    // Non-modal, so the rest of the program keeps taking input during the wait.
    setModal(false);
    show();
    raise();
    activateWindow();
    // Registered, so the window whose code waits here does not go before this returns.
    cs::ui::WaitScope wait(this);
    if (g_waitingDriver) {
        g_waitingDriver(this);
        // A dialog the driver left open is closed, but only if it still exists.
        if (self && self->isVisible())
            self->reject();
        return;
    }
    QEventLoop loop;
    // Either closing or destruction ends the wait.
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    // Nothing of *this may be touched here: the dialog may have been freed with its parent.
}

int PreviewDialog::showModal() { return cs::ui::execModal(this); }

// WA_DeleteOnClose is turned off, so closing does not free the dialog; this function deletes it
// after showWaiting returns, unless the QPointer shows its parent has already freed it.
void PreviewDialog::preview(Document doc, QWidget* parent)
{
    QPointer<PreviewDialog> dlg = new PreviewDialog(parent);
    dlg->setAttribute(Qt::WA_DeleteOnClose, false);
    dlg->setDocument(std::move(doc));
    dlg->showWaiting();
    if (dlg)
        delete dlg.data();
}

void PreviewDialog::setWaitingDriver(WaitingDriver driver) { g_waitingDriver = std::move(driver); }
void PreviewDialog::setFileDialogHook(FileDialogHook hook) { g_fileHook = std::move(hook); }

} // namespace cs::report
