#pragma once
// Transport costs and sales expenses for a bench database that already holds customers and
// shipments. Set-based (recursive row generators, INSERT ... SELECT).
#include <QDate>
#include <QSqlDatabase>

namespace cs::bench {

struct CostScale {
    int expenses = 100000;
    QDate firstDay{2023, 1, 1};  // expenses are spread over the days from here ...
    int days = 1095;
};

// One freight row for every other shipment and a second one for every tenth, dated a day after
// the shipment, booked to the shipment's customer and that customer's salesman; expenses spread
// over all customers with the customer's salesman, the five fee items, shares of 50 / 50, 100 / 0
// or none. Throws cs::db::DbError.
void fillCosts(const QSqlDatabase& db, const CostScale& scale = {});

} // namespace cs::bench
