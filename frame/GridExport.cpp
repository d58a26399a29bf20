#include "frame/GridExport.h"
#include "frame/GridPrinter.h"
#include "platform/db/Dataset.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"

#include <QDesktopServices>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

namespace cs::frame {
namespace {
QString g_folder;
WorkbookOpener g_opener;

bool openWorkbook(const QString& path)
{
    if (g_opener)
        return g_opener(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// A new file name in the export folder that no other export can take, even one running at the
// same moment: the name is reserved by creating the file, which the workbook then replaces.
QString reserveFileName()
{
    const QString folder = gridExportFolder();
    if (!QDir().mkpath(folder))
        throw cs::sheet::SheetError(QStringLiteral("无法建立文件夹：%1").arg(QDir::toNativeSeparators(folder)));
    QTemporaryFile reserved(QDir(folder).filePath(QStringLiteral("澄穗销售管理数据分析-XXXXXX.xlsx")));
    reserved.setAutoRemove(false);
    if (!reserved.open())
        throw cs::sheet::SheetError(QStringLiteral("无法建立文件：%1").arg(reserved.errorString()));
    const QString path = reserved.fileName();
    reserved.close();
    return path;
}

void writeCell(cs::sheet::Workbook& book, int row, int col, const QVariant& v, const QString& shownText)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        if (v.toDate().isValid())   // an empty date stays an empty cell
            book.writeDate(row, col, v.toDate());
        break;
    case QMetaType::QTime:
        if (v.toTime().isValid())
            book.writeTime(row, col, v.toTime());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        book.writeNumber(row, col, v.toDouble());
        break;
    default:
        // Text, and dates stored as text (the database's date-and-time columns): what the grid shows.
        book.writeText(row, col, shownText);
        break;
    }
}

void exportGrid(cs::ui::DbGrid* grid, QString* written)
{
    const QAbstractItemModel* model = grid->model();
    cs::db::Dataset* ds = grid->dataset();
    if (!model || !ds || !ds->isActive())
        return;
    const int columns = model->columnCount();
    const int rows = ds->recordCount();

    const QString path = reserveFileName();
    try {
        cs::sheet::Workbook book(path);
        QFont gf = grid->font();
        if (gf.pointSizeF() <= 0 && gf.pixelSize() > 0)
            gf.setPointSizeF(gf.pixelSize() * 72.0 / screenPixelsPerInch());
        cs::sheet::Font font;
        font.name = gf.family();
        font.pointSize = gf.pointSizeF() > 0 ? gf.pointSizeF() : 0;
        font.bold = gf.bold();
        font.italic = gf.italic();
        font.underline = gf.underline();
        font.strikeOut = gf.strikeOut();
        book.setFont(font);
        book.setColumnsFitContent(true);

        QStringList fields;
        for (int c = 0; c < columns; ++c) {
            book.writeText(0, c, model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            const QString f = ds->fieldAtColumn(c);
            // A column without a field of the dataset leaves its cells empty.
            const bool known = !f.isEmpty()
                && (ds->columnNames().contains(f, Qt::CaseInsensitive) || ds->findField(f));
            fields << (known ? f : QString());
        }
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                if (fields[c].isEmpty())
                    continue;
                const QVariant v = ds->valueAt(r, fields[c]);
                if (v.isNull())
                    continue;   // an empty cell, as the grid shows it
                writeCell(book, r + 1, c, v, model->data(model->index(r, c), Qt::DisplayRole).toString());
            }
        }
        book.save();
    } catch (...) {
        QFile::remove(path);
        throw;
    }
    // The grid ends on the last record, as after walking the dataset.
    ds->last();
    *written = path;
    if (!openWorkbook(path))
        cs::ui::Messages::warning(QStringLiteral("无法打开电子表格文件：%1").arg(QDir::toNativeSeparators(path)));
}

} // namespace

QString gridExportFolder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(QStringLiteral("Chengsui"));
}

void setGridExportFolder(const QString& folder) { g_folder = folder; }

void setWorkbookOpener(WorkbookOpener opener) { g_opener = std::move(opener); }

} // namespace cs::frame

QString ExportGridToExcel(cs::ui::DbGrid* grid)
{
    QString written;
    if (!grid)
        return written;
    cs::ui::runAction([&] { cs::frame::exportGrid(grid, &written); });
    return written;
}
