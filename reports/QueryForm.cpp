/*
 * Builds a tabbed window of read-only query grids, one tab per QueryPage, and keeps the grid and
 * dataset of each page at the same index as its tab. Turning to a page makes its grid CurrentGrid
 * and reads its dataset. Printing and export both go through targetGrid() and readTargetPage(), so
 * a deferred page is read before it is printed or copied. reopenQueries() closes every dataset,
 * opens the shown page's at once and defers the rest. firstOfRun blanks a value on each row whose
 * key fields match the row before it.
 */
#include "reports/QueryForm.h"
#include "common/GridExport.h"
#include "common/GridPrinter.h"
#include "masterdata/Openers.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"
#include "sales/Openers.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>

namespace cs::reports {

TQueryForm::TQueryForm(QWidget* parent, const QString& objectName, const QString& caption,
                       const std::vector<QueryPage>& pages)
    : MasterForm(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("PageControl"));
    for (const QueryPage& p : pages) {
        cs::db::Dataset* ds = cs::ui::readOnlyQuery(this, p.query, p.sql, p.columns);
        ds->setSql(QLatin1String(p.sql), QLatin1String(p.order));
        cs::ui::DbGrid* g = cs::masterdata::browseGrid(QLatin1String(p.grid), ds);
        g->setSelectionBehavior(p.rowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
        if (p.hint)
            g->setToolTip(QString::fromUtf8(p.hint));
        setEscapeLeavesGrid(g);
        m_pages->addTab(g, QString::fromUtf8(p.caption));
        // m_grids, m_queries and the tabs are appended together, so a tab index is also an index
        // into both vectors.
        m_grids.push_back(g);
        m_queries.push_back(ds);
    }
    // The grid of the page shown is the one a clerk means until a cell is clicked. A page is
    // read when it is first turned to.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        // currentChanged reports -1 when no tab is left, so the index is checked before it is used
        // to index the vectors.
        if (page < 0 || size_t(page) >= m_grids.size())
            return;
        CurrentGrid = m_grids[size_t(page)];
        // read is wrapped in runAction, so a failing read does not escape the slot.
        cs::ui::runAction([&] { m_queries[size_t(page)]->read(); });
    });
}

cs::ui::DbGrid* TQueryForm::targetGrid() const
{
    // CurrentGrid is a QPointer, so a grid that has been destroyed reads as null and the shown
    // page's grid is used instead; with no tabs the result is nullptr.
    if (CurrentGrid)
        return CurrentGrid;
    const int page = m_pages->currentIndex();
    return page >= 0 && size_t(page) < m_grids.size() ? m_grids[size_t(page)] : nullptr;
}

bool TQueryForm::readTargetPage()
{
    cs::ui::DbGrid* g = targetGrid();
    // True here means there is nothing to read: no grid, no dataset, or a dataset that is not
    // deferred.
    if (!g || !g->dataset() || !g->dataset()->isDeferred())
        return true;
    bool read = false;
    cs::ui::runAction([&] {
        g->dataset()->read();
        // Set only after read() returns, so a read that ends in an exception leaves the result
        // false.
        read = true;
    });
    return read;
}

void TQueryForm::printCurrentGrid(const QString& title)
{
    // A page never turned to is read first, so the print holds its rows and its columns are
    // sized to them.
    if (!readTargetPage())
        return;
    // The printer is local to the lambda, so it is destroyed whether Print() succeeds or throws.
    cs::ui::runAction([&] {
        TDBGridPrinter printer;
        printer.SetUp(title, targetGrid(), false);
        printer.Print();
    });
}

void TQueryForm::exportCurrentGrid()
{
    if (readTargetPage())
        ExportGridToExcel(targetGrid());
}

void TQueryForm::reopenQueries()
{
    // The page shown is read now; the others when they are turned to, printed or exported
    // (or their rows are otherwise asked for): each with the parameters as they are now.
    const int shown = m_pages->currentIndex();
    for (size_t p = 0; p < m_queries.size(); ++p) {
        cs::db::Dataset* ds = m_queries[p];
        // Each dataset is closed before it is reopened, so its parameters as they are now take
        // effect.
        ds->close();
        // When there are no tabs, shown is -1 and every dataset is deferred.
        if (int(p) == shown)
            ds->open();
        else
            ds->openDeferred();
    }
}

void TQueryForm::openContractOf(cs::db::Dataset* query, const char* field)
{
    if (!query->isActive() || query->isEmpty())
        return;
    cs::sales::OpenContract_View(this, query->value(QLatin1String(field)).toString());
}

void TQueryForm::openCustomerOf(cs::db::Dataset* query, const char* field)
{
    if (!query->isActive() || query->isEmpty())
        return;
    cs::masterdata::OpenCustomer_View(this, query->value(QLatin1String(field)).toString());
}

QPushButton* TQueryForm::button(const QString& name, const QString& caption)
{
    return cs::masterdata::pushButton(name, caption);
}

TQueryForm::ButtonRow TQueryForm::buttonRow(const QString& printName, const QString& printCaption,
                                            const QString& exportName, const QString& exportCaption)
{
    // Only the exit button is connected here; the caller connects print and export and adds the
    // returned layout.
    ButtonRow row{button(printName, printCaption), button(exportName, exportCaption),
                  button(QStringLiteral("Exit_Form"), QStringLiteral("退出(&X)")), new QHBoxLayout};
    setCancelButton(row.exit);
    row.layout->addStretch();
    row.layout->addWidget(row.print);
    row.layout->addWidget(row.toExcel);
    row.layout->addWidget(row.exit);
    connect(row.exit, &QPushButton::clicked, this, &TQueryForm::Exit_FormClick);
    return row;
}

QVariant firstOfRun(const cs::db::Dataset& ds, const QStringList& keyFields, const QVariant& value)
{
    const int row = ds.recNo();
    // A current row of 0 or less has no previous row, so the value is shown.
    if (row <= 0)
        return value;
    for (const QString& k : keyFields)
        if (ds.valueAt(row, k).toString().compare(ds.valueAt(row - 1, k).toString(), Qt::CaseInsensitive) != 0)
            return value;
    return {};
}

} // namespace cs::reports
