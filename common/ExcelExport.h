#pragma once
// The query-to-sheet writer DataSetToExcel and the export sequence its callers share.
#include "platform/db/Database.h"
#include "platform/sheet/CellKind.h"

#include <QHash>
#include <QString>
#include <functional>

class QSqlQuery;
class QSqlRecord;
class QWidget;

namespace cs::reports {

// The kind of a column of an executed query, from the column's declared type in the schema
// (the rule both the query and the grid exports share: platform/sheet/CellKind.h).
cs::sheet::CellKind cellKindOf(const QSqlQuery& query, int column);

// Where the members of the writer family put their rows (rows counted from 1, as the sheet
// shows them).
struct SheetLayout {
    bool fieldNameRow;  // row 1 holds the field names
    int firstDataRow;
};
// The export window and the two-product comparison: field names in row 1, data from row 2.
inline constexpr SheetLayout kFieldNamesAbove{true, 2};
// The month performance export: row 1 is the caller's (its headings), data from row 2.
inline constexpr SheetLayout kDataFromRow2{false, 2};
// The letter register: no field names, record k in row k.
inline constexpr SheetLayout kDataFromRow1{false, 1};

// Copies every row of an executed query, column by column, into the workbook. The query may
// stand before its first row or on it; it is left past its last row. A NULL leaves its cell
// empty and the next value still goes into its own column. The field-name row writes a field's
// heading from headings where it has one (by field name, any case), else the name itself.
// Numbers keep their decimal value and read as the program shows them: a column named in
// numberFormats (by field name, any case) by its display pattern, other fractional columns as
// amounts ("#,###.00"), whole numbers as they are.
// Returns the number of data rows.
int DataSetToExcel(QSqlQuery& query, cs::sheet::Workbook& book, const SheetLayout& layout,
                   const QHash<QString, QString>& headings = {},
                   const QHash<QString, QString>& numberFormats = {});

// Tells the clerk where an export put its workbook (information with OK); a note, when given,
// stands beneath.
void sayWhereWritten(const QString& path, const QString& note = {});

// The export sequence of the query exports:
//   run the statement; no rows -> information emptyMessage, nothing else (unless writeWhenEmpty);
//   ask where to save (cs::sheet::chooseSavePath); cancelled -> nothing written;
//   write the rows by the layout (beforeRows may first write into the caller's rows) and save;
//   say where the workbook went (sayWhereWritten).
// Returns true when a file was written. Database errors throw cs::db::DbError, a file that
// cannot be written cs::sheet::SheetError; run it inside cs::ui::runAction.
struct QueryExport {
    QString sql;
    cs::db::Params params;
    SheetLayout layout = kFieldNamesAbove;
    QString emptyMessage;
    bool writeWhenEmpty = false;   // no rows: no message, the workbook holds the caller's rows only
    QString suggestedName;   // file name offered in the save dialog
    QHash<QString, QString> headings;   // field name -> the heading written above it instead
    QHash<QString, QString> numberFormats;   // field name -> the display pattern of its numbers
    std::function<void(cs::sheet::Workbook&, const QSqlRecord&)> beforeRows;
};
bool exportQuery(QWidget* parent, const QueryExport& job);

} // namespace cs::reports
