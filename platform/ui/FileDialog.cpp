#include "platform/ui/FileDialog.h"
#include "platform/ui/ModalHost.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QScreen>
#include <QTreeView>

namespace cs::ui {
namespace {

// The dialog's file list as Qt's model gives it, with the columns that model writes in the
// system's locale written again in the program's: sizes, folder and drive type names, dates.
class ProgramLocaleFiles : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case 1:   // size: folders show none
            if (!files->isDir(source))
                return QLocale().formattedDataSize(files->size(source));
            break;
        case 2:   // type: files keep the name of their kind, which already follows the locale
            if (files->isDir(source))
                return QFileInfo(files->filePath(source)).isRoot() ? QStringLiteral("驱动器") : QStringLiteral("文件夹");
            // The desktop knows no kind for a saved report and would call it unknown.
            if (QFileInfo(files->filePath(source)).suffix().compare(QLatin1String("qrp"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("报表文件");
            break;
        case 3: {   // date modified
            const QDateTime modified = files->lastModified(source);
            return modified.isValid() ? QLocale().toString(modified, QLocale::ShortFormat) : QString();
        }
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// The detail list's columns as their texts need them: Qt's fixed widths, made for Latin texts,
// cut a Chinese date, type or size, and keep them cut however wide the dialog is made. Size, type
// and date take what they show; the name takes the rest of the list's width, and so follows the
// dialog's.
void fitColumns(QFileDialog* dialog)
{
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view || !view->model())
        return;
    // Opened wide enough for a long Chinese name beside them, as far as the screen allows.
    const int em = dialog->fontMetrics().horizontalAdvance(QChar(0x4E2D));
    int width = 60 * em;
    if (const QScreen* screen = dialog->screen())
        width = qMin(width, screen->availableGeometry().width());
    if (width > dialog->width())
        dialog->resize(width, dialog->height());
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < header->count(); ++c)
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
}

QString askFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter, bool save)
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setObjectName(QStringLiteral("FileDialog"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    followProgramLocale(&dialog);
    fitColumns(&dialog);
    if (execModal(&dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

} // namespace

void followProgramLocale(QFileDialog* dialog)
{
    if (!dialog || dialog->proxyModel())
        return;
    // A native dialog takes no proxy (Qt ignores it): the desktop's dialog speaks the desktop's
    // language.
    dialog->setProxyModel(new ProgramLocaleFiles(dialog));
}

QString askSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return askFileName(parent, caption, dir, filter, true);
}

QString askOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return askFileName(parent, caption, dir, filter, false);
}

} // namespace cs::ui
