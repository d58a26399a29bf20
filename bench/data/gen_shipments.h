#pragma once
// Shipments for a bench database that already holds contracts with their lines: headers, lines,
// one receivable row each and the contract lines' shipped quantities, kept as the shipping window
// keeps them. Set-based (recursive row generators, INSERT ... SELECT), so 300,000 lines take
// seconds.
#include <QDate>
#include <QSqlDatabase>

namespace cs::bench {

struct ShipmentScale {
    int headers = 100000;
    int lines = 300000;          // spread evenly over the headers
    QDate firstDay{2023, 1, 1};  // shipments are spread over the days from here ...
    int days = 1095;             // ... at most 999 a day, as the daily numbers allow
};

// Shipment j ships lines of one contract (the contracts that have lines, taken in turn), a tenth
// of each line's quantity per shipment line, priced as the contract line; its number is its
// day's date and its place in that day; the header and the receivable row carry the contract's
// salesman and customer. Line numbers (UniqueConsigID) run on from the highest one stored; the
// receivable rows have Payment 0 and Arrearage = SendAmount; HaveSend grows by what was shipped.
// Throws cs::db::DbError.
void fillShipments(const QSqlDatabase& db, const ShipmentScale& scale = {});

} // namespace cs::bench
