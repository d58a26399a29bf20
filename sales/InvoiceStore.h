#pragma once
// The one place that writes invoices and the invoiced quantities of the shipment lines. Each
// write is one transaction (joining the caller's, if any) and throws cs::db::DbError when the
// database refuses, leaving everything as it was.
#include <QString>
#include <QVariant>
#include <vector>

namespace cs::sales {

// A shipment line as the invoicing centre lists it.
struct InvoiceSource {
    QVariant salesId, customerId, contractId, consigId, uniqueConsigId, oneId, twoId, threeId, name, model, spec, unit;
    double num = 0, invoiceNum = 0, price = 0;
};
// Puts product lines into Temp_InvoiceList: the remainder (shipped − invoiced) and the price to
// four places; a missing model " ", a missing spec "  ". A line already listed is skipped.
void addProductLines(const std::vector<InvoiceSource>& lines);
// An item that is no shipped product: its keys and codes "0", no unit.
void addExtraLine(const QString& name, const QString& model, const QString& spec, double num, double price);

// Writes the list standing in Temp_InvoiceList as invoice invoiceId of date (YYYY-MM-DD): the
// header with the salesman and customer of the contract of the first product line, one invoice
// line per row, the invoiced quantities raised; then empties the list. Writes nothing and returns
// false when an invoice of that number is stored (voided ones keep theirs): tested under the
// save's write lock, so another program's invoice stored since the window checked counts.
bool saveInvoice(const QString& invoiceId, const QString& date);
// True when an invoice of this number is stored, voided or not.
bool invoiceNumberTaken(const QString& invoiceId);
// Gives the invoiced quantities back and removes the invoice; its number is free again.
void deleteInvoice(const QString& invoiceId);
// Gives the invoiced quantities back and sets quantity and price of every line to 0; the invoice
// and its number stay.
void voidInvoice(const QString& invoiceId);
// Temp_InvoiceList := the lines of a saved invoice, in their order.
void copyInvoiceToScratch(const QString& invoiceId);

} // namespace cs::sales
