#pragma once
// The standard report preview of both programs, caption "澄穗销售报表": zoom (whole page,
// 100 %, page width), page turning, printer set-up, printing, saving the shown report as a
// *.qrp file and opening one. Pages are painted off the window's thread: the window turns,
// scrolls and closes while a dear page is still being drawn. No zoom shows more than
// kMaxPreviewPxPerMm device pixels a millimetre.
//
// The main program's print forms:   cs::report::PreviewDialog::preview(rep.prepare(), this);
//   shows the preview without blocking the program and returns when the user closes it.
// The report viewer:                 Document doc; if (doc.load(path, &err)) { PreviewDialog d;
//                                    d.setDocument(std::move(doc)); d.showModal(); }
#include "platform/report/Document.h"

#include <QDialog>
#include <functional>

class QLabel;
class QScrollArea;
class QToolButton;
class QPushButton;

namespace cs::report {

class PageView;

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    enum class Zoom { FitPage, Actual, FitWidth };

    explicit PreviewDialog(QWidget* parent = nullptr);
    ~PreviewDialog() override;

    void setDocument(Document doc);
    const Document& document() const { return m_doc; }

    int currentPage() const { return m_page; }     // 1-based; 0 when there are no pages
    void setCurrentPage(int page);
    Zoom zoomMode() const { return m_zoom; }
    void setZoomMode(Zoom z);
    // Pixels (the window's, not the screen's) per millimetre of the page as shown.
    double pixelsPerMm() const;
    // The same in the screen's pixels: never more than kMaxPreviewPxPerMm.
    double devicePixelsPerMm() const { return pixelsPerMm() * devicePixelRatioF(); }
    // The pixels a millimetre zoom z shows a page of paperMm at, in room pixels that the paper
    // may fill, on a screen of devicePixelRatio pixels a window pixel, where 100 % is actual:
    // page width and whole page fill the room, no zoom beyond the ceiling, none below 0.2.
    static double scaleFor(Zoom z, const QSizeF& paperMm, const QSizeF& room, double actual,
                           double devicePixelRatio);
    // Whether the shown page is still being painted ("正在绘制…" stands in the status bar).
    bool isPainting() const;

    // Shows the preview as its own window and returns when it is closed; the program goes on
    // handling input meanwhile. The dialog may be freed while waiting (its parent closed):
    // hold it in a QPointer and do not touch it after return unless the pointer is still set.
    void showWaiting();
    // Shows the preview truly modally (through the program's modal host).
    int showModal();

    // The main program's way: a preview of doc, waiting as showWaiting() does; freed on return.
    static void preview(Document doc, QWidget* parent = nullptr);

    // Tests: a driver receives each preview shown by showWaiting() instead of a local event
    // loop; a preview it leaves open is closed. Null restores real waiting.
    using WaitingDriver = std::function<void(PreviewDialog*)>;
    static void setWaitingDriver(WaitingDriver driver);
    // Tests: answers the save and open file dialogs (empty text: cancelled).
    using FileDialogHook = std::function<QString(QWidget* parent, bool save)>;
    static void setFileDialogHook(FileDialogHook hook);

public slots:
    void zoomToFit();
    void zoomTo100();
    void zoomToWidth();
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void printerSetup();
    void print();
    void saveReport();
    void loadReport();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QToolButton* addTool(const QString& name, const QString& hint, const QString& glyph);
    void refresh();
    void showProgress();

    Document m_doc;
    int m_page = 0;
    Zoom m_zoom = Zoom::FitWidth;
    QScrollArea* m_scroll = nullptr;
    PageView* m_view = nullptr;
    QLabel* m_progress = nullptr;
    QLabel* m_pageLabel = nullptr;
    QToolButton* m_printSetup = nullptr;
    QToolButton* m_print = nullptr;
    QToolButton* m_first = nullptr;
    QToolButton* m_prev = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_last = nullptr;
    QToolButton* m_save = nullptr;
};

} // namespace cs::report
