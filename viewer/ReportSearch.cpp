/*
 * Builds the find-files dialog: a tab for name and location, a tab for modification dates, and
 * buttons to start and stop. A search runs a FileSearch from the chosen location with the typed
 * mask. Batches arrive on the GUI thread and go into a result list that is created by the first
 * search and deleted when the dialog closes. In date mode each batch is filtered by day against
 * the dates captured when the search started. Double-clicking a result previews it by its stored
 * native bytes.
 */
#include "viewer/ReportSearch.h"
#include "viewer/OpenReport.h"
#include "viewer/Volumes.h"
#include "platform/ui/Messages.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cs::viewer {

namespace {
// Pixels the window grows by when the result list is first added under the tabs.
constexpr int kListGrowth = 100;
enum Column { ColName, ColPath, ColTime };
}

TReportSearch::TReportSearch(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReportSearch"));
    setWindowTitle(QStringLiteral("查找文件"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    PgctlFind = new QTabWidget;
    PgctlFind->setObjectName(QStringLiteral("PgctlFind"));

    auto* byName = new QWidget;
    byName->setObjectName(QStringLiteral("Findbyname"));
    auto* nameForm = new QFormLayout(byName);
    cbFileToFind = new QComboBox;
    cbFileToFind->setObjectName(QStringLiteral("cbFileToFind"));
    cbFileToFind->setEditable(true);
    cbFileToFind->addItem(QStringLiteral("*.qrp"));
    cbFileToFind->setCurrentText(QStringLiteral("*.qrp"));
    drive = new QComboBox;
    drive->setObjectName(QStringLiteral("drive"));
    // Each item's data holds the folder that btSearchClick passes on as the search root.
    fillDriveList(drive, QDir::currentPath());
    auto* nameLabel = new QLabel(QStringLiteral("名称(&N):"));
    nameLabel->setBuddy(cbFileToFind);
    auto* driveLabel = new QLabel(QStringLiteral("搜索(&L):"));
    driveLabel->setBuddy(drive);
    nameForm->addRow(nameLabel, cbFileToFind);
    nameForm->addRow(driveLabel, drive);
    PgctlFind->addTab(byName, QStringLiteral("名称和位置"));

    auto* byDate = new QWidget;
    byDate->setObjectName(QStringLiteral("FindbyDate"));
    auto* dateGrid = new QGridLayout(byDate);
    cbTimeType = new QComboBox;
    cbTimeType->setObjectName(QStringLiteral("cbTimeType"));
    cbTimeType->addItem(QStringLiteral("修改时间"));
    auto makeDate = [](const char* name) {
        auto* e = new QDateEdit(QDate(2002, 11, 13));
        e->setObjectName(QString::fromLatin1(name));
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        return e;
    };
    FirstDateTime = makeDate("FirstDateTime");
    SecondDateTime = makeDate("SecondDateTime");
    auto* between = new QHBoxLayout;
    between->addWidget(FirstDateTime);
    between->addWidget(new QLabel(QStringLiteral("和")));
    between->addWidget(SecondDateTime);
    between->addStretch();
    dateGrid->addWidget(new QLabel(QStringLiteral("查找所有文件")), 0, 0);
    dateGrid->addWidget(cbTimeType, 0, 1);
    dateGrid->addWidget(new QLabel(QStringLiteral("介于")), 1, 0);
    dateGrid->addLayout(between, 1, 1);
    dateGrid->setColumnStretch(1, 1);
    dateGrid->setRowStretch(2, 1);
    PgctlFind->addTab(byDate, QStringLiteral("日期"));

    btSearch = new QPushButton(QStringLiteral("开始查找"));
    btSearch->setObjectName(QStringLiteral("btSearch"));
    btSearch->setDefault(true);
    connect(btSearch, &QPushButton::clicked, this, &TReportSearch::btSearchClick);
    btStop = new QPushButton(QStringLiteral("停止查找"));
    btStop->setObjectName(QStringLiteral("btStop"));
    btStop->setEnabled(false);
    connect(btStop, &QPushButton::clicked, this, &TReportSearch::btStopClick);
    FindAnimation = new QProgressBar;
    FindAnimation->setObjectName(QStringLiteral("FindAnimation"));
    FindAnimation->setRange(0, 0);   // a busy indicator while the search runs
    FindAnimation->setTextVisible(false);
    FindAnimation->setMaximumWidth(80);
    FindAnimation->setVisible(false);

    auto* side = new QVBoxLayout;
    side->addWidget(btSearch);
    side->addWidget(btStop);
    side->addWidget(FindAnimation);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(PgctlFind, 1);
    top->addLayout(side);
    m_layout = new QVBoxLayout(this);
    m_layout->addLayout(top);

    // Both signals come from FileSearch's timer on this thread, so these slots may touch widgets
    // directly.
    connect(&m_search, &FileSearch::found, this, &TReportSearch::addResults);
    connect(&m_search, &FileSearch::finished, this, &TReportSearch::searchDone);

    // FormCreate: the size the window returns to when it closes.
    resize(460, 190);
    // Read after the resize, so done returns the window to this size after the list has grown it.
    FOrigHeight = height();
    FOrigWidth = width();
}

// Only requests the stop; FileSearch's own destructor then waits for the worker.
TReportSearch::~TReportSearch() { m_search.stop(); }

void TReportSearch::btSearchClick()
{
    if (m_search.isRunning())
        return;
    // The mode depends on which tab is showing. The name mask and the location apply in both
    // modes.
    m_dateMode = PgctlFind->currentWidget()->objectName() == QLatin1String("FindbyDate");
    // Reversed dates are narrowed rather than swapped: from the 5th to the 3rd becomes the 5th to
    // the 5th.
    if (SecondDateTime->date() < FirstDateTime->date())
        SecondDateTime->setDate(FirstDateTime->date());
    // Captured now, so editing the pickers during a search does not change its filter.
    m_from = FirstDateTime->date();
    m_to = SecondDateTime->date();

    // The list exists only from the first search until the window closes, and its arrival grows
    // the window by kListGrowth.
    if (!FileListView) {
        FileListView = new QTreeWidget;
        FileListView->setObjectName(QStringLiteral("FileListView"));
        FileListView->setRootIsDecorated(false);
        FileListView->setUniformRowHeights(true);
        FileListView->setSortingEnabled(false);
        FileListView->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("所在路径"), QStringLiteral("修改时间")});
        FileListView->setColumnWidth(ColName, 100);
        FileListView->setColumnWidth(ColPath, 150);
        FileListView->setColumnWidth(ColTime, 150);
        FileListView->setFont(QFont(QStringLiteral("宋体"), 9));
        // The end of a path names the file and its folder: cut long paths in the middle.
        FileListView->setTextElideMode(Qt::ElideMiddle);
        connect(FileListView, &QTreeWidget::itemDoubleClicked, this, &TReportSearch::FileListViewDblClick);
        m_layout->addWidget(FileListView, 1);
        resize(width(), height() + kListGrowth);
    }
    FileListView->clear();

    SearchOptions options;
    options.root = drive->currentData().toString();
    // An empty mask ends up matching every name, through searchFiles' "*" fallback.
    options.mask = cbFileToFind->currentText().trimmed();
    btSearch->setEnabled(false);
    btStop->setEnabled(true);
    FindAnimation->setVisible(true);
    // The hourglass of a search that runs beside the window: it still takes clicks.
    setCursor(Qt::BusyCursor);
    m_search.start(options);
}

// The buttons are restored by searchDone once finished arrives, not here.
void TReportSearch::btStopClick() { m_search.stop(); }

void TReportSearch::addResults(const QList<FoundFile>& batch)
{
    // Batches that arrive after done has deleted the list are dropped.
    if (!FileListView)
        return;
    QList<QTreeWidgetItem*> items;
    for (const FoundFile& f : batch) {
        // Date mode compares whole days: the pickers show dates only.
        if (m_dateMode && (f.modified.date() < m_from || f.modified.date() > m_to))
            continue;
        auto* item = new QTreeWidgetItem({f.name, QDir::toNativeSeparators(f.path),
            f.modified.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
        item->setToolTip(ColPath, item->text(ColPath));
        // The native bytes travel with the item, so a name in a legacy encoding still opens.
        item->setData(ColPath, Qt::UserRole, f.nativePath);
        items << item;
    }
    // The whole batch is added in one call rather than item by item.
    FileListView->addTopLevelItems(items);
}

void TReportSearch::searchDone(bool stopped)
{
    FindAnimation->setVisible(false);
    unsetCursor();
    btStop->setEnabled(false);
    btSearch->setEnabled(true);
    // Passes on FileSearch's flag: true when the search ended through stop.
    emit searchFinished(stopped);
}

void TReportSearch::FileListViewDblClick()
{
    if (!FileListView)
        return;
    QTreeWidgetItem* item = FileListView->currentItem();
    if (!item)
        return;
    // Existence is checked again here because the file may have gone since it was listed.
    const QByteArray path = item->data(ColPath, Qt::UserRole).toByteArray();
    if (nativeFileExists(path))
        OpenReport(this, path, PreviewMode);
    else
        cs::ui::Messages::warning(QStringLiteral("指定的文件不存在!"));
}

// Stop only requests an end. A batch that comes afterwards finds no list and is dropped, and
// btSearchClick ignores clicks until finished arrives.
void TReportSearch::done(int result)
{
    m_search.stop();
    if (FileListView) {
        delete FileListView;
        FileListView = nullptr;
    }
    resize(FOrigWidth, FOrigHeight);
    QDialog::done(result);
}

} // namespace cs::viewer
