#include "platform/report/Preview.h"

#include "platform/report/PrinterSetup.h"
#include "platform/report/Render.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalHost.h"

#include <QEventLoop>
#include <QFileInfo>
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
#include <QToolButton>
#include <QVBoxLayout>

namespace cs::report {
namespace {
PreviewDialog::WaitingDriver g_waitingDriver;
PreviewDialog::FileDialogHook g_fileHook;
constexpr int kPaperMargin = 12;   // grey around the paper, pixels
} // namespace

// The sheet of paper on screen.
class PageView : public QWidget {
public:
    explicit PageView(QWidget* parent) : QWidget(parent) { setObjectName("PageView"); }
    void setPage(const Page* page, double pxPerMm)
    {
        m_page = page;
        m_k = pxPerMm;
        const QSizeF s = page ? page->size * pxPerMm : QSizeF(0, 0);
        setFixedSize(int(s.width()) + 2 * kPaperMargin, int(s.height()) + 2 * kPaperMargin);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        if (!m_page)
            return;
        const QRectF paper(kPaperMargin, kPaperMargin, m_page->size.width() * m_k, m_page->size.height() * m_k);
        p.fillRect(paper.translated(3, 3), QColor(64, 64, 64));
        p.fillRect(paper, Qt::white);
        paintPage(p, *m_page, m_k, paper.topLeft());
    }

private:
    const Page* m_page = nullptr;
    double m_k = 1;
};

PreviewDialog::PreviewDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("ReportPreview");
    setWindowTitle(QStringLiteral("澄穗销售报表"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    resize(900, 700);

    auto* bar = new QToolBar(this);
    bar->setObjectName("ToolBar");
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
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(close);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName("PageScroll");
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(m_scroll);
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

PreviewDialog::~PreviewDialog() = default;

QToolButton* PreviewDialog::addTool(const QString& name, const QString& hint, const QString& glyph)
{
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setText(glyph);
    b->setAutoRaise(true);
    return b;
}

void PreviewDialog::setDocument(Document doc)
{
    m_doc = std::move(doc);
    m_page = m_doc.isEmpty() ? 0 : 1;
    refresh();
}

void PreviewDialog::setCurrentPage(int page)
{
    if (m_doc.isEmpty())
        return;
    m_page = qBound(1, page, m_doc.pageCount());
    refresh();
    m_scroll->verticalScrollBar()->setValue(0);
}

void PreviewDialog::setZoomMode(Zoom z)
{
    m_zoom = z;
    refresh();
}

double PreviewDialog::pixelsPerMm() const
{
    const double actual = logicalDpiX() / 25.4;
    if (m_page == 0 || m_zoom == Zoom::Actual)
        return actual;
    const QSizeF paper = m_doc.pages[size_t(m_page - 1)].size;
    const QSize vp = m_scroll->maximumViewportSize();
    const double scrollBar = m_scroll->verticalScrollBar()->sizeHint().width();
    const double byWidth = (vp.width() - 2 * kPaperMargin - scrollBar) / paper.width();
    const double byHeight = (vp.height() - 2 * kPaperMargin) / paper.height();
    const double k = m_zoom == Zoom::FitWidth ? byWidth : qMin(byWidth, byHeight);
    return qMax(0.2, k);
}

void PreviewDialog::refresh()
{
    const bool ready = !m_doc.isEmpty();
    const int n = m_doc.pageCount();
    m_view->setPage(ready ? &m_doc.pages[size_t(m_page - 1)] : nullptr, pixelsPerMm());
    m_printSetup->setEnabled(ready);
    m_print->setEnabled(ready);
    m_save->setEnabled(ready);
    m_first->setEnabled(m_page > 1);
    m_prev->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < n);
    m_last->setEnabled(m_page < n);
    m_progress->setText(ready ? QStringLiteral("100%") : QString());
    m_pageLabel->setText(ready ? QStringLiteral("第 %1 页 共 %2 页").arg(m_page).arg(n) : QString());
}

void PreviewDialog::zoomToFit() { setZoomMode(Zoom::FitPage); }
void PreviewDialog::zoomTo100() { setZoomMode(Zoom::Actual); }
void PreviewDialog::zoomToWidth() { setZoomMode(Zoom::FitWidth); }
void PreviewDialog::firstPage() { setCurrentPage(1); }
void PreviewDialog::previousPage() { setCurrentPage(m_page - 1); }
void PreviewDialog::nextPage() { setCurrentPage(m_page + 1); }
void PreviewDialog::lastPage() { setCurrentPage(m_doc.pageCount()); }

void PreviewDialog::printerSetup()
{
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
    if (m_zoom != Zoom::Actual)
        refresh();
}

void PreviewDialog::keyPressEvent(QKeyEvent* e)
{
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
    QPointer<PreviewDialog> self(this);
    setModal(false);
    show();
    raise();
    activateWindow();
    // Registered, so the window whose code waits here does not go before this returns.
    cs::ui::WaitScope wait(this);
    if (g_waitingDriver) {
        g_waitingDriver(this);
        if (self && self->isVisible())
            self->reject();
        return;
    }
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    // Nothing of *this may be touched here: the dialog may have been freed with its parent.
}

int PreviewDialog::showModal() { return cs::ui::execModal(this); }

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
