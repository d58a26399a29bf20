#include "common/ExcelExport.h"
#include "platform/sheet/SavePath.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Messages.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace cs::reports {

cs::sheet::CellKind cellKindOf(const QSqlQuery& query, int column)
{
    const cs::db::ColumnDecl decl = cs::db::declaredColumn(query, column);
    return cs::sheet::cellKindOf(decl.type, decl.autoNumber);
}

int DataSetToExcel(QSqlQuery& query, cs::sheet::Workbook& book, const SheetLayout& layout,
                   const QHash<QString, QString>& headings)
{
    const QSqlRecord record = query.record();
    const int n = record.count();
    std::vector<cs::sheet::CellKind> kinds(n);
    for (int c = 0; c < n; ++c)
        kinds[c] = cellKindOf(query, c);

    if (layout.fieldNameRow) {
        QHash<QString, QString> byName;
        for (auto it = headings.begin(); it != headings.end(); ++it)
            byName.insert(it.key().toLower(), it.value());
        for (int c = 0; c < n; ++c)
            book.writeText(0, c, byName.value(record.fieldName(c).toLower(), record.fieldName(c)));
    }

    int row = layout.firstDataRow - 1;
    int written = 0;
    bool onRow = query.isValid() || query.next();
    while (onRow) {
        for (int c = 0; c < n; ++c) {
            const QVariant v = query.value(c);
            if (v.isNull())
                continue;
            cs::sheet::writeTypedCell(book, row, c, kinds[c], v);
        }
        ++row;
        ++written;
        onRow = query.next();
    }
    if (query.lastError().isValid())
        throw cs::db::engineError(cs::db::database(), query.lastError(), cs::db::DbAction::Read);
    return written;
}

bool exportQuery(QWidget* parent, const QueryExport& job)
{
    cs::db::Query q(job.sql, job.params);
    q.exec();
    QSqlQuery& raw = q.raw();
    if (!raw.next()) {
        if (raw.lastError().isValid())
            throw cs::db::engineError(cs::db::database(), raw.lastError(), cs::db::DbAction::Read);
        if (!job.writeWhenEmpty) {
            cs::ui::Messages::information(job.emptyMessage);
            return false;
        }
    }
    const QString path = cs::sheet::chooseSavePath(parent, job.suggestedName);
    if (path.isEmpty())
        return false;
    cs::sheet::Workbook book(path);
    if (job.beforeRows)
        job.beforeRows(book, raw.record());
    DataSetToExcel(raw, book, job.layout, job.headings);
    book.save();
    sayWhereWritten(path);
    return true;
}

void sayWhereWritten(const QString& path, const QString& note)
{
    QString text = QStringLiteral("已导出到电子表格文件：\n%1").arg(QDir::toNativeSeparators(path));
    if (!note.isEmpty())
        text += QStringLiteral("\n\n") + note;
    cs::ui::Messages::information(text);
}

} // namespace cs::reports
