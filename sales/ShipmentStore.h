#pragma once
// The one place that writes shipments: header, lines, the receivable row of the ledger and the
// contract lines' shipped quantities. Every function runs inside the caller's transaction and
// throws cs::db::DbError when the database refuses, so the caller's rollback undoes all of it.
#include <QString>
#include <vector>

namespace cs::sales {

// The header of a shipment as it is stored. recordDate is 'YYYY-MM-DD'; the texts are stored as
// given (the windows put "-" for an empty one).
struct ShipmentHeader {
    QString consigId, salesId, customerId, recordDate;
    int days = 0;
    QString target, addr, tel, rel, remark;
};

// One shipped contract line. uniqueConsigId is the line's running number, drawn by the caller.
struct ShipmentLine {
    int uniqueConsigId = 0;
    QString contractId;
    int uniqueOrderId = 0;
    QString name, model, spec, oneId, twoId, threeId, unit;
    double num = 0;
    double price = 0;
};

// Told when an invoiced shipment is to be replaced: its lines' numbers are what the invoice
// lines point at, and replacing them would let the goods be invoiced twice.
inline constexpr const char16_t* kShipmentInvoiced = u"本发货已经开票，不能进行修改";
// Told when a settled shipment is to be replaced: its settlements would go while the ledger row
// kept the money they moved.
inline constexpr const char16_t* kShipmentSettled = u"本发货已经有到帐进行冲减，不能进行修改。";
// Told when a new shipment's number is already stored (here, or by another program since the
// window drew it).
inline constexpr const char16_t* kShipmentNumberTaken = u"发货单号重复，请重新输入";

// A new shipment: header, lines (InvoiceNum 0), one receivable row (SendAmount = Arrearage =
// the sum of quantity × price; Payment and ageing 0), and each line's quantity added to the
// shipped quantity of its contract line. Throws DbError(kShipmentNumberTaken) when a shipment of
// that number is stored: tested inside the caller's transaction, so no two shipments share one.
void insertShipment(const ShipmentHeader& header, const std::vector<ShipmentLine>& lines);

// Replaces the shipment header.consigId in place: its header and receivable row keep their
// UniqueID (receipts settle rows in that order). The old quantities go back to the contract
// lines, the old lines are deleted, the header and the receivable row take the new values (the
// row is inserted when missing), the settlements are deleted and the new quantities are added.
// Throws DbError(kShipmentInvoiced) when a line of the shipment has been invoiced, and
// DbError(kShipmentSettled) when a receipt has been settled on it; both are tested inside the
// caller's transaction, so what another program wrote since the window opened counts.
void replaceShipment(const ShipmentHeader& header, const std::vector<ShipmentLine>& lines);

// True when a shipment of this number is stored.
bool shipmentNumberTaken(const QString& consigId);
// True when a line of the shipment has an invoiced quantity.
bool isInvoiced(const QString& consigId);
// True when a receipt has been settled on the shipment: a settlement of at least half a cent
// (one of 0, or a float residue, settles nothing).
bool isSettled(const QString& consigId);
// The refusal that keeps a shipment from being replaced (kShipmentInvoiced or kShipmentSettled),
// or empty when it may be.
QString replaceRefusal(const QString& consigId);

// Subtracts the Num of each of the shipment's lines from HaveSend of its contract line.
void giveBackShipped(const QString& consigId);
// Adds the Num of each of the shipment's lines to HaveSend of its contract line.
void addShipped(const QString& consigId);

// Gives the shipped quantities back to the contract lines and deletes the shipment's lines,
// header, receivable row and settlements.
void deleteShipment(const QString& consigId);

} // namespace cs::sales
