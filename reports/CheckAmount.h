#pragma once
// The account statement of one customer: its whole history of debits (opening balance,
// shipments) and credits (receipts) in date order with the running balance, in the work tables
// Temp_CheckAmount1 and Temp_CheckAmount2.
#include <QString>

namespace cs::reports {

// Rebuilds both work tables for the customer in one transaction (a failure leaves them as they
// were). Each debit and credit is rounded half-up to a whole number before it enters the
// balance, since the statement's table holds whole numbers. Rows of one day keep the order
// opening balance, shipments (by number), receipts (as entered). Throws cs::db::DbError.
void FillCheckAmount(const QString& customerId);

} // namespace cs::reports
