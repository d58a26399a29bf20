/*
 * Picks where a workbook is saved. A test-set asker answers if one is installed; otherwise a save
 * dialog opens in the documents folder.
 */
#include "platform/sheet/SavePath.h"
#include "platform/ui/FileDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace cs::sheet {

namespace {
// Empty by default, so the dialog is used.
SavePathAsker g_asker;
}

QString chooseSavePath(QWidget* parent, const QString& suggestedName)
{
    QString path;
    if (g_asker) {
        path = g_asker(suggestedName);
    } else {
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        path = cs::ui::askSaveFileName(parent, QStringLiteral("保存电子表格"), QDir(docs).filePath(suggestedName),
                                       QStringLiteral("电子表格 (*.xlsx)"));
    }
    if (path.isEmpty())
        return {};
    // Any other suffix gets '.xlsx' appended, so 'report.csv' becomes 'report.csv.xlsx'.
    if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".xlsx");
    return path;
}

void setSavePathAsker(SavePathAsker asker) { g_asker = std::move(asker); }

} // namespace cs::sheet
