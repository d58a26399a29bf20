#pragma once
// What the query windows share: pages of read-only grids, each over one fixed query and all
// described by a table; the grid last clicked, which printing and export act on; printing
// through the grid printer and export to a workbook.
#include "common/MasterForm.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/ReadOnly.h"

#include <QPointer>
#include <vector>

class QHBoxLayout;
class QPushButton;
class QTabWidget;


namespace cs::reports {

struct QueryPage {
    const char* caption;   // the page's tab (UTF-8)
    const char* grid;      // objectName of the grid
    const char* query;     // objectName of its dataset
    const char* sql;       // fixed statement; parameters by name
    const char* order;     // its order, total: the grouping the page shows, then keys
    std::vector<cs::ui::ListColumn> columns;
    bool rowSelect;        // the grid selects whole rows, else cells
    const char* hint;      // the grid's hint (UTF-8), or null
};

class TQueryForm : public cs::masterdata::MasterForm {
    Q_OBJECT
public:
    // The grid printing and export act on: the one last clicked or chosen by the window, the
    // grid of the page turned to, else the grid of the page shown.
    cs::ui::DbGrid* currentGrid() const { return CurrentGrid; }
    cs::ui::DbGrid* targetGrid() const;
    cs::ui::DbGrid* grid(int page) const { return m_grids.at(size_t(page)); }
    cs::db::Dataset* query(int page) const { return m_queries.at(size_t(page)); }
    QTabWidget* pageControl() const { return m_pages; }

public slots:
    void Exit_FormClick() { close(); }

protected:
    TQueryForm(QWidget* parent, const QString& objectName, const QString& caption,
               const std::vector<QueryPage>& pages);

    // Prints targetGrid() under the title on the program's printer; nothing without a grid. A
    // failure is reported and the printer is let go all the same.
    void printCurrentGrid(const QString& title);
    // Copies targetGrid() into a new workbook; nothing without a grid.
    void exportCurrentGrid();
    // Closes and opens the queries with their parameters as set: the query of the page shown is
    // read at once, the others when first turned to, printed or exported.
    void reopenQueries();
    // Opens the contract or customer analysis of the query's current row; nothing when the
    // query has no rows.
    void openContractOf(cs::db::Dataset* query, const char* field = "ContractID");
    void openCustomerOf(cs::db::Dataset* query, const char* field = "CustomerID");
    // A push button that Enter does not press.
    QPushButton* button(const QString& name, const QString& caption);
    // The buttons under the pages: print, export, and 退出 (the cancel button: Esc closes too).
    struct ButtonRow {
        QPushButton* print;
        QPushButton* toExcel;
        QPushButton* exit;
        QHBoxLayout* layout;
    };
    ButtonRow buttonRow(const QString& printName, const QString& printCaption, const QString& exportName,
                        const QString& exportCaption);

    QPointer<cs::ui::DbGrid> CurrentGrid;

private:
    // Reads targetGrid()'s page if it was not read yet; false when that read failed (said in
    // a message box).
    bool readTargetPage();

    QTabWidget* m_pages = nullptr;
    std::vector<cs::ui::DbGrid*> m_grids;
    std::vector<cs::db::Dataset*> m_queries;
};

// The value shown on the first row of a run of rows with the same key (compared without regard
// to letter case, as the database compares them) and blank on the rows after it: the rows of
// one shipment or one contract show its details once. The run is judged against the previous
// row in list order, so it does not matter in which order the grid asks for rows.
QVariant firstOfRun(const cs::db::Dataset& ds, const QStringList& keyFields, const QVariant& value);

} // namespace cs::reports
