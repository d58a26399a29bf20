#pragma once
// Copies what a data grid shows (its column titles and every record of its dataset) into a new
// spreadsheet workbook formatted like the grid, and opens it with the desktop's spreadsheet
// program.
#include <QString>
#include <functional>

namespace cs::ui { class DbGrid; }

// Writes the grid into a new .xlsx file in the export folder, opens it and says where it is
// (with a note when no program opens it). Cells are typed by the columns' declared types, by
// the same rule as the query exports, and numbers hold what the grid shows (its columns'
// decimals) and read as it shows them (its columns' formats). A grid whose dataset is not open
// writes nothing. A file that cannot be written is reported in an error box.
// Returns the written file, or an empty string when none was written.
QString ExportGridToExcel(cs::ui::DbGrid* grid);

namespace cs::frame {

// Where the exported workbooks go: the folder "Chengsui" in the user's documents by default.
// Tests point it elsewhere; an empty text restores the default.
QString gridExportFolder();
void setGridExportFolder(const QString& folder);

// Opens a written workbook. The program hands it to the desktop's default handler; tests install
// their own opener so nothing is launched. A null opener restores the desktop.
using WorkbookOpener = std::function<bool(const QString& path)>;
void setWorkbookOpener(WorkbookOpener opener);

} // namespace cs::frame
