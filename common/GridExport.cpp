#include "common/GridExport.h"
#include "common/ExcelExport.h"
#include "common/GridPrinter.h"
#include "platform/db/Dataset.h"
#include "platform/sheet/CellKind.h"
#include "platform/sheet/RowPipe.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"

#include <QDesktopServices>
#include <QDir>
#include <QStandardPaths>
#include <QDateTime>
#include <QFile>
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

// A new file name in the export folder, named by the moment of the export so the clerk finds
// it again; no other export can take it, even one running at the same moment: the name is
// reserved by creating the file, which the workbook then replaces.
QString reserveFileName()
{
    const QString folder = gridExportFolder();
    if (!QDir().mkpath(folder))
        throw cs::sheet::SheetError(QStringLiteral("无法建立文件夹：%1").arg(QDir::toNativeSeparators(folder)));
    const QString stem = QStringLiteral("澄穗销售管理数据分析 %1")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hhmmss")));
    QString lastError;
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? stem + QStringLiteral(".xlsx") : QStringLiteral("%1 (%2).xlsx").arg(stem).arg(n);
        QFile reserved(QDir(folder).filePath(name));
        if (reserved.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            reserved.close();
            return reserved.fileName();
        }
        if (!reserved.exists()) {
            lastError = reserved.errorString();
            break;
        }
    }
    throw cs::sheet::SheetError(QStringLiteral("无法建立文件：%1 %2").arg(QDir::toNativeSeparators(folder), lastError));
}

void exportGrid(cs::ui::DbGrid* grid, QString* written)
{
    const QAbstractItemModel* model = grid->model();
    cs::db::Dataset* ds = grid->dataset();
    if (!model || !ds || !ds->isActive())
        return;
    const int columns = model->columnCount();
    // Every row is written: reading them all at once spares counting them with a statement of
    // their own first.
    ds->fetchAll();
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
        QStringList patterns;   // how the grid shows each column's numbers
        std::vector<int> numberFormats;   // the sheet's format of each column's numbers
        std::vector<cs::sheet::CellKind> kinds;
        for (int c = 0; c < columns; ++c) {
            book.writeText(0, c, model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            const QString f = ds->fieldAtColumn(c);
            // A column without a field of the dataset leaves its cells empty.
            const bool known = !f.isEmpty()
                && (ds->columnNames().contains(f, Qt::CaseInsensitive) || ds->findField(f));
            fields << (known ? f : QString());
            const cs::db::Field* field = known ? ds->findField(f) : nullptr;
            patterns << (field ? field->displayFormat : QString());
            numberFormats.push_back(book.numberFormat(patterns.back()));
            const cs::db::ColumnDecl decl = ds->declaredColumn(f);
            kinds.push_back(cs::sheet::cellKindOf(decl.type, decl.autoNumber));
        }
        // The rows are read and made into cells here while the ones before are written into the
        // workbook.
        cs::sheet::RowPipe pipe(columns, [&](int r, const QVariant* cells) {
            for (int c = 0; c < columns; ++c)
                cs::sheet::writeCell(book, r + 1, c, cells[c], numberFormats[size_t(c)]);
        });
        for (int r = 0; r < rows; ++r) {
            QVariant* cells = pipe.addRow();
            for (int c = 0; c < columns; ++c) {
                if (fields[c].isEmpty())
                    continue;
                const QVariant v = ds->valueAt(r, fields[c]);
                if (!v.isNull())   // else an empty cell, as the grid shows it
                    cells[c] = cs::sheet::cellValue(kinds[c], v, patterns[c]);
            }
        }
        pipe.finish();
        book.save();
    } catch (...) {
        QFile::remove(path);
        throw;
    }
    *written = path;
    // The file is the export's result, opened or not: the clerk is told where it is, and, where
    // no program opens it, that it waits there to be opened.
    const bool opened = openWorkbook(path);
    cs::reports::sayWhereWritten(path, opened ? QString() : QStringLiteral("本机没有能打开它的电子表格程序。"));
}

} // namespace

QString gridExportFolder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    // The user's documents, not a temporary place: the clerk's workbook must outlive a clean-up.
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        docs = QDir::homePath();
    return QDir(docs).filePath(QStringLiteral("Chengsui"));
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
