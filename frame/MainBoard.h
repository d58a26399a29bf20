#pragma once
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QVector>

class QLabel;

// The main program's main window: opens every other window from its menu, its toolbar and the
// picture hot-spots on its surface, starts the companion programs and ends the program.
class TMainBoard : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainBoard(QWidget* parent = nullptr);
    // A second start of the program asks the running one to come to the front.
    void WMRestoreInstance();

    // Runs a handler of a menu item, toolbar button or picture by its name ("BtAcc_1Click").
    // An item whose window is not built yet does nothing (its item is disabled).
    void Click(const QString& handler);
    // Whether a handler has something to run: false for a window not built yet.
    static bool IsAvailable(const QString& handler);
    // The class names of every window the main window opens, in name order, and the one a
    // handler opens (empty for a handler that opens no window).
    static QStringList Windows();
    static QString WindowOf(const QString& handler);

    void S2Click();                 // printer set-up
    void C1Click();                 // exit without a question
    void N7Click();                 // the report viewer
    void BtReportMoreClick();       // the companion program of further reports
    void ToolButton8Click();        // the companion tools program
    void ToolButton7Click();        // exit after a question
    void N3Click();                 // the news page
    void N2Click();                 // the about box
    void BtManager_4Click();        // the receivables computation after a question
    void ComputeReceivables();      // throws cs::db::DbError; nothing changed then
    void FormMouseMove();           // the bare surface hides every highlight
    // Runs the mouse-move handler of an icon or caption picture by its name
    // ("ImageContract1MouseMove"): shows that group's highlight.
    void MouseMove(const QString& handler);

    // The news page's address, from the installation's settings; shown in its menu item.
    QString NewsAddress() const { return m_newsAddress; }
    void SetNewsAddress(const QString& address);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void buildMenu();
    void buildToolBar();
    void buildSurface();
    void showHighlight(int k);

    QVector<QLabel*> m_highlights;  // Image1 .. Image13
    QString m_newsAddress;
};

extern QPointer<TMainBoard> MainBoard;
