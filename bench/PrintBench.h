#pragma once
// The rows the print and export benchmarks put on paper: the receivables window's shipment page
// (its 14 columns, fonts and widths) over the first shipments of the database, owed or not, so
// that a bench named for a number of rows prints that many (the page itself lists only the
// shipments still owed, about half of them on the generated data).
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"
#include "reports/TQArrageList.h"

#include <QString>

namespace cs::bench {

// Points the window's shipment page at the first rows shipments and opens it. Gives the grid.
inline cs::ui::DbGrid* shipmentPageOver(cs::reports::TQArrageList& window, int rows)
{
    auto* grid = window.findChild<cs::ui::DbGrid*>(QStringLiteral("DBGrid_Consig"));
    cs::db::Dataset* ds = grid->dataset();
    ds->close();
    ds->setSql(QStringLiteral(
                   "SELECT * FROM (SELECT s.Name, cu.Title, s.SalesID, cu.CustomerID, r.ConsigID, r.SendDate AS RecordDate,"
                   " r.SendNum AS NumSum, r.SendAmount AS Amount, r.Payment AS PaymentSum, r.Arrearage AS Arrage,"
                   " r.OverDue, r.OverDue30, r.OverDue60, r.OverDue90, r.OverDue120, r.OverDueUp, r.UniqueID AS RowKey"
                   " FROM sale_ReckonCenter AS r JOIN sale_Customer AS cu ON cu.CustomerID = r.CustomerID"
                   " JOIN sale_Sales AS s ON s.SalesID = cu.SalesID ORDER BY r.UniqueID LIMIT :rows)"),
               QStringLiteral("SalesID, CustomerID, ConsigID, RowKey"));
    ds->setParam(QStringLiteral("rows"), rows);
    ds->open();
    return grid;
}

} // namespace cs::bench
