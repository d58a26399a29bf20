#pragma once
#include <QMainWindow>
#include <QUrl>
#include <functional>

class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeView;

namespace cs::viewer {

class TReportSearch;
class TAboutBox;
class TReportHelp;

// "澄穗-报表浏览器": browse the volumes, folders and saved reports (*.qrp) of this computer;
// preview or print the chosen report; find reports; help and about.
class TReportView : public QMainWindow {
    Q_OBJECT
public:
    explicit TReportView(QWidget* parent = nullptr);
    ~TReportView() override;

    // The folder shown in the folder and file lists; relative names in FileSelect resolve here.
    QString currentFolder() const { return m_folder; }
    // Shows a folder: selects its volume, the folder in the tree, and lists its reports.
    bool setFolder(const QString& path);

    TReportSearch* searchWindow() const { return m_search; }
    TAboutBox* aboutBox() const { return m_about; }
    TReportHelp* helpWindow() const { return m_help; }

    // Tests see the address instead of the desktop opening it.
    using UrlOpener = std::function<bool(const QUrl&)>;
    static void setUrlOpener(UrlOpener opener);

public slots:
    void BtPreviewClick();
    void BitPrinterClick();
    void BtSearchClick();
    void BtHelpClick();
    void BtExitClick();
    void DriveComboBoxChange();
    void FileListClick();
    void FileListDblClick();
    void N10Click();   // 访问我们
    void N11Click();   // 关于

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void openSelected(int mode);
    void fillFileList();
    void buildMenus();

    QLineEdit* FileSelect = nullptr;
    QComboBox* DriveComboBox = nullptr;
    QTreeView* DirectoryList = nullptr;
    QFileSystemModel* m_folders = nullptr;
    QListWidget* FileList = nullptr;
    QPushButton* BtPreview = nullptr;
    QPushButton* BitPrinter = nullptr;
    QPushButton* BtSearch = nullptr;
    QPushButton* BtHelp = nullptr;
    QPushButton* BtExit = nullptr;
    QString m_folder;
    QString m_volume;   // root of the volume the folder list shows
    bool m_revealFolder = false;   // keep the shown folder in sight while the tree loads

    TReportSearch* m_search = nullptr;   // children of the main window, kept to the end
    TAboutBox* m_about = nullptr;
    TReportHelp* m_help = nullptr;
};

} // namespace cs::viewer
