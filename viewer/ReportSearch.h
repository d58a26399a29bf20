#pragma once
#include "viewer/FileSearch.h"

#include <QDate>
#include <QDialog>
#include <QPointer>

class QComboBox;
class QDateEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QVBoxLayout;

namespace cs::viewer {

// "查找文件": finds saved reports by name and location or by modification date. The search
// runs on a worker thread: the window keeps responding and "停止查找" ends it.
class TReportSearch : public QDialog {
    Q_OBJECT
public:
    explicit TReportSearch(QWidget* parent = nullptr);
    ~TReportSearch() override;

    bool isSearching() const { return m_search.isRunning(); }
    // The result list while it exists (from the first search until the window closes).
    QTreeWidget* resultList() const { return FileListView; }

public slots:
    void btSearchClick();
    void btStopClick();
    void FileListViewDblClick();

signals:
    void searchFinished(bool stopped);

public:
    // FormClose: however the window closes, a running search ends, the result list goes and
    // the window returns to its first size. The window itself is only hidden.
    void done(int result) override;

private:
    void addResults(const QList<FoundFile>& batch);
    void searchDone(bool stopped);

    QTabWidget* PgctlFind = nullptr;
    QComboBox* cbFileToFind = nullptr;
    QComboBox* drive = nullptr;
    QComboBox* cbTimeType = nullptr;
    QDateEdit* FirstDateTime = nullptr;
    QDateEdit* SecondDateTime = nullptr;
    QPushButton* btSearch = nullptr;
    QPushButton* btStop = nullptr;
    QProgressBar* FindAnimation = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QTreeWidget> FileListView;

    int FOrigHeight = 0;
    int FOrigWidth = 0;
    bool m_dateMode = false;
    QDate m_from, m_to;
    FileSearch m_search;
};

} // namespace cs::viewer
