/*
 * Main window of the report viewer. It offers a drive list, a folder tree, the report files of the
 * chosen folder, and buttons and menus to preview, print, search, show help or the about box, and
 * open a configured web address. Choosing a folder sets m_folder and refills the file list by
 * reading the directory directly. Choosing a file puts its name in the read-only line. Preview and
 * print then open either the chosen entry's own bytes or that name inside m_folder. m_revealFolder
 * keeps the current folder in view while the tree's model loads, until the user handles the tree.
 */
#include "viewer/ReportView.h"
#include "viewer/AboutBox.h"
#include "viewer/OpenReport.h"
#include "viewer/ReportSearch.h"
#include "viewer/Volumes.h"
#include "platform/db/Database.h"
#include "platform/report/Document.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalHost.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace cs::viewer {

namespace {
// Empty unless set; while empty, addresses go to QDesktopServices.
TReportView::UrlOpener g_urlOpener;
const char* const kReportMask = "*.qrp";
// Compared with the lower-cased last four bytes of a name, so "A.QRP" also counts.
const QByteArray kReportSuffix = QByteArrayLiteral(".qrp");
}

void TReportView::setUrlOpener(UrlOpener opener) { g_urlOpener = std::move(opener); }

TReportView::TReportView(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("ReportView"));
    setWindowTitle(QStringLiteral("澄穗-报表浏览器"));
    // Single border, system menu and minimise box only.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* central = new QWidget;
    auto* all = new QVBoxLayout(central);

    // Until a file is chosen the line holds the mask text, and openSelected looks it up as a name
    // in the folder.
    FileSelect = new QLineEdit(QString::fromLatin1(kReportMask));
    FileSelect->setObjectName(QStringLiteral("FileSelect"));
    FileSelect->setReadOnly(true);
    // Only shows the choice: the keyboard starts in the lists, not here.
    FileSelect->setFocusPolicy(Qt::ClickFocus);
    all->addWidget(FileSelect);

    auto* browse = new QGroupBox(QStringLiteral("文件浏览"));
    browse->setObjectName(QStringLiteral("GroupBox1"));
    auto* browseLayout = new QVBoxLayout(browse);
    DriveComboBox = new QComboBox;
    DriveComboBox->setObjectName(QStringLiteral("DriveComboBox"));
    browseLayout->addWidget(DriveComboBox);

    m_folders = new QFileSystemModel(this);
    // Folders only: files are listed separately by fillFileList.
    m_folders->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_folders->setReadOnly(true);
    m_folders->setRootPath(QDir::rootPath());
    DirectoryList = new QTreeView;
    DirectoryList->setObjectName(QStringLiteral("DirectoryList"));
    DirectoryList->setModel(m_folders);
    // Every column but the first (name) is hidden, leaving a plain folder tree.
    for (int c = 1; c < m_folders->columnCount(); ++c)
        DirectoryList->hideColumn(c);
    DirectoryList->header()->hide();
    DirectoryList->setSelectionMode(QAbstractItemView::SingleSelection);
    FileList = new QListWidget;
    FileList->setObjectName(QStringLiteral("FileList"));
    auto* lists = new QHBoxLayout;
    lists->addWidget(DirectoryList, 3);
    lists->addWidget(FileList, 2);
    browseLayout->addLayout(lists);
    all->addWidget(browse, 1);

    // autoDefault is off so the focused button never becomes the dialog default; Enter is handled
    // in keyPressEvent instead.
    auto button = [&](const char* name, const QString& caption, void (TReportView::*slot)()) {
        auto* b = new QPushButton(caption);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    BtPreview = button("BtPreview", QStringLiteral("浏览"), &TReportView::BtPreviewClick);
    BitPrinter = button("BitPrinter", QStringLiteral("打印"), &TReportView::BitPrinterClick);
    BitPrinter->setDefault(true);
    BtSearch = button("BtSearch", QStringLiteral("检索"), &TReportView::BtSearchClick);
    BtHelp = button("BtHelp", QStringLiteral("帮助"), &TReportView::BtHelpClick);
    BtExit = button("BtExit", QStringLiteral("退出"), &TReportView::BtExitClick);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BtPreview, BitPrinter, BtSearch, BtHelp, BtExit})
        buttons->addWidget(b);
    all->addLayout(buttons);
    setCentralWidget(central);

    buildMenus();

    // activated fires only for user choices, not for the setCurrentIndex calls made under signal
    // blockers.
    connect(DriveComboBox, qOverload<int>(&QComboBox::activated), this, &TReportView::DriveComboBoxChange);
    connect(DirectoryList->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& index) {
            // The file list is refilled only when the folder really changes.
            if (index.isValid() && m_folders->filePath(index) != m_folder) {
                m_folder = m_folders->filePath(index);
                fillFileList();
            }
        });
    // The folder model fills in the background: as folders load, rows are inserted and sorted
    // above the shown folder and it slides out of sight. It is brought back each time, until
    // the user takes the tree in hand.
    auto reveal = [this] {
        if (!m_revealFolder)
            return;
        const QModelIndex index = m_folders->index(m_folder);
        if (index.isValid())
            DirectoryList->scrollTo(index);
    };
    // Deferred to the next pass of the event loop, so the scroll runs after the handlers now
    // processing the load.
    connect(m_folders, &QFileSystemModel::directoryLoaded, this, [this, reveal] { QTimer::singleShot(0, this, reveal); });
    connect(m_folders, &QAbstractItemModel::layoutChanged, this, reveal);
    connect(m_folders, &QAbstractItemModel::rowsInserted, this, reveal);
    // The viewport, the tree and its scroll bar are all watched, so a click, wheel turn or key
    // press on any of them ends the reveal.
    DirectoryList->viewport()->installEventFilter(this);
    DirectoryList->installEventFilter(this);
    DirectoryList->verticalScrollBar()->installEventFilter(this);
    connect(FileList, &QListWidget::itemClicked, this, &TReportView::FileListClick);
    // Covers keyboard moves in the list. A null item, as while the list is cleared, is ignored.
    connect(FileList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item)
            FileListClick();
    });
    connect(FileList, &QListWidget::itemDoubleClicked, this, &TReportView::FileListDblClick);

    // Created once and kept until the program ends.
    m_search = new TReportSearch(this);
    m_about = new TAboutBox(this);
    m_help = new TReportHelp(this);

    // The drive list must be filled before setFolder, which looks up the folder's drive in it.
    fillDriveList(DriveComboBox, QDir::currentPath());
    setFolder(QDir::currentPath());

    resize(560, 440);
    // The window cannot be resized after this; it is then centred on the primary screen.
    setFixedSize(size());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TReportView::~TReportView() = default;

void TReportView::buildMenus()
{
    auto action = [&](QMenu* menu, const char* name, const QString& caption, void (TReportView::*slot)()) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    file->setObjectName(QStringLiteral("N1"));
    action(file, "N4", QStringLiteral("浏览(&B)"), &TReportView::BtPreviewClick);
    action(file, "N5", QStringLiteral("打印(&P)"), &TReportView::BitPrinterClick);
    file->addSeparator();
    action(file, "N6", QStringLiteral("退出(&X)"), &TReportView::BtExitClick);
    QMenu* edit = menuBar()->addMenu(QStringLiteral("编辑(&E)"));
    edit->setObjectName(QStringLiteral("N2"));
    action(edit, "N7", QStringLiteral("检索(&S)"), &TReportView::BtSearchClick);
    QMenu* help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    help->setObjectName(QStringLiteral("N3"));
    action(help, "N9", QStringLiteral("使用说明(&U)"), &TReportView::BtHelpClick);
    action(help, "N10", QStringLiteral("访问我们(&V)"), &TReportView::N10Click);
    action(help, "N11", QStringLiteral("关于(&A)"), &TReportView::N11Click);
}

bool TReportView::setFolder(const QString& path)
{
    const QFileInfo info(path);
    // A path that is not a readable folder changes nothing and returns false, which
    // DriveComboBoxChange relies on.
    if (!info.isDir() || !info.isReadable())
        return false;
    // The canonical path resolves links, so the drive lookup and the tree index use the real
    // location.
    const QString folder = info.canonicalFilePath();
    const int drive = driveIndexFor(DriveComboBox, folder);
    if (drive >= 0) {
        const QSignalBlocker block(DriveComboBox);
        DriveComboBox->setCurrentIndex(drive);
        m_volume = DriveComboBox->itemData(drive).toString();
    } else {
        // When no listed volume holds the folder, the tree starts at the file system root.
        m_volume = QDir::rootPath();
    }
    DirectoryList->setRootIndex(m_folders->index(m_volume));
    m_folder = folder;
    const QModelIndex index = m_folders->index(folder);
    {
        // Blocked so currentChanged does not fill the list as well; it is filled once below.
        const QSignalBlocker block(DirectoryList->selectionModel());
        DirectoryList->setCurrentIndex(index);
    }
    DirectoryList->scrollTo(index, QAbstractItemView::PositionAtCenter);
    // Each new folder re-arms the reveal until the next user input on the tree.
    m_revealFolder = true;
    fillFileList();
    return true;
}

bool TReportView::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        m_revealFolder = false;   // the user moves about the tree now
        break;
    default:
        break;
    }
    // Never swallows an event: it only notes that the user has taken over.
    return QMainWindow::eventFilter(watched, e);
}

void TReportView::fillFileList()
{
    FileList->clear();
    // Names as the file system stores them: one in a legacy encoding (GBK) is shown decoded and
    // opened by its own bytes. Only regular files are listed (a pipe or a device named like a
    // report would hang or flood the program).
    const QByteArray folder = QFile::encodeName(m_folder);
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    struct Entry {
        QString shown;
        QByteArray path;
    };
    std::vector<Entry> entries;
    const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray raw(e->d_name);
        // The suffix test works on raw bytes: "report.qrp" and "R.QRP" pass, while "qrp" alone is
        // too short.
        if (raw.size() < 4 || raw.right(4).toLower() != kReportSuffix)
            continue;
        struct stat st {};
        // Flags 0 follow links, so a link to a regular report file is listed and a link to
        // anything else is not.
        if (::fstatat(::dirfd(dir), e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
            continue;
        entries.push_back({cs::report::displayName(raw), prefix + raw});
    }
    ::closedir(dir);
    // Sorted without regard to letter case by the decoded name, not by the raw bytes or the
    // directory's order.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return QString::compare(a.shown, b.shown, Qt::CaseInsensitive) < 0;
    });
    for (const Entry& e : entries) {
        auto* item = new QListWidgetItem(e.shown, FileList);
        // Each item carries the full native path for opening.
        item->setData(Qt::UserRole, e.path);
    }
}

void TReportView::DriveComboBoxChange()
{
    const QString root = DriveComboBox->currentData().toString();
    if (!setFolder(root)) {
        // The folder list could not change there (an empty or unreadable volume): the drive
        // list goes back to the volume the folder list shows.
        const QSignalBlocker block(DriveComboBox);
        // Falls back to the volume holding m_folder; when none matches, the combo keeps the failed
        // choice.
        const int i = driveIndexFor(DriveComboBox, m_folder);
        if (i >= 0)
            DriveComboBox->setCurrentIndex(i);
    }
}

void TReportView::FileListClick()
{
    if (QListWidgetItem* item = FileList->currentItem())
        FileSelect->setText(item->text());
}

void TReportView::FileListDblClick()
{
    QListWidgetItem* item = FileList->currentItem();
    if (!item)
        return;
    // The stored bytes are used directly, so a legacy-encoded name opens unchanged.
    OpenReport(this, item->data(Qt::UserRole).toByteArray(), PreviewMode);
}

void TReportView::openSelected(int mode)
{
    // The chosen list entry keeps the name's own bytes; any other text is a name in this folder.
    QByteArray path = QFile::encodeName(QDir(m_folder).filePath(FileSelect->text()));
    // The item's own bytes are used only when the line's text equals the current item's text.
    if (QListWidgetItem* item = FileList->currentItem(); item && item->text() == FileSelect->text())
        path = item->data(Qt::UserRole).toByteArray();
    // A missing file gets a warning here, before OpenReport is reached.
    if (!nativeFileExists(path)) {
        cs::ui::Messages::warning(QStringLiteral("指定的文件不存在!"));
        return;
    }
    OpenReport(this, path, mode);
}

void TReportView::BtPreviewClick() { openSelected(PreviewMode); }
void TReportView::BitPrinterClick() { openSelected(PrintMode); }

void TReportView::BtSearchClick()
{
    // The search window is kept: execModal on a window that only hides when it closes.
    cs::ui::execModal(m_search);
}

void TReportView::BtHelpClick()
{
    // Shown without blocking; raise and activate bring an already open window to the front.
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

void TReportView::N11Click()
{
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

void TReportView::BtExitClick() { close(); }

void TReportView::N10Click()
{
    // Settings are read on each click, so a changed address takes effect at once.
    const QString address = cs::db::Settings::load().viewerUrl.trimmed();
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Only web pages: an address setting must not become a way to start programs or open files.
    if (address.isEmpty() || !url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty()) {
        cs::ui::Messages::warning(QStringLiteral("没有设置有效的网址（只能打开 http 或 https 地址）。"));
        return;
    }
    if (g_urlOpener)
        g_urlOpener(url);
    else
        QDesktopServices::openUrl(url);
}

void TReportView::keyPressEvent(QKeyEvent* e)
{
    // "打印" is the default button: Enter presses it wherever the focus is.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        e->accept();
        // A focused button is clicked; otherwise, for example from the lists, the print button is.
        // Enter with Shift or another modifier passes on untouched.
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        (focused ? focused : BitPrinter)->click();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

} // namespace cs::viewer
