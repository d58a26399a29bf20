#pragma once
// The standard report preview of both programs, caption "澄穗销售报表": zoom (whole page,
// 100 %, page width), page turning, printer set-up, printing, saving the shown report as a
// *.qrp file and opening one.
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
    // Device pixels per millimetre of the page as shown.
    double pixelsPerMm() const;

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
