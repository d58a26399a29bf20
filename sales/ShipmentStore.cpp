/*
 * Writes a shipment across four tables: sale_Consignment for the header, sale_ConsignmentList for
 * its lines, sale_ReckonCenter for its receivable row, and HaveSend in sale_ContractList for the
 * quantities shipped against each contract line. insertShipment and replaceShipment write the
 * header, then the lines, then the ledger row from the lines' totals. They add the shipped
 * quantities last, because moveShipped reads the stored lines. For the same reason, replacing and
 * deleting give the old quantities back before the old lines are deleted.
 */
#include "sales/ShipmentStore.h"
#include "platform/db/Database.h"

namespace cs::sales {
using cs::db::Params;

namespace {

// The names match the placeholders of both the header INSERT and the header UPDATE, so the two
// statements take the same parameter set.
Params headerParams(const ShipmentHeader& h)
{
    return Params{{"n", h.consigId}, {"sales", h.salesId}, {"customer", h.customerId}, {"date", h.recordDate},
                  {"days", h.days}, {"target", h.target}, {"addr", h.addr}, {"tel", h.tel}, {"rel", h.rel},
                  {"remark", h.remark}};
}

void insertLines(const ShipmentHeader& h, const std::vector<ShipmentLine>& lines)
{
    cs::db::Query q(QStringLiteral(
        "INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, SalesID, CustomerID, ContractID, UniqueOrderID,"
        " Name, Model, Spec, OneID, TwoID, ThreeID, Unit, Num, Price, Days, RecordDate)"
        " VALUES (:n, :line, :sales, :customer, :contract, :order, :name, :model, :spec, :one, :two, :three, :unit,"
        " :num, :price, :days, :date)"));
    // The header's values are bound once, before the loop. Each pass rebinds only the line's own
    // placeholders and executes, writing one row per line.
    q.bind("n", h.consigId).bind("sales", h.salesId).bind("customer", h.customerId).bind("days", h.days)
        .bind("date", h.recordDate);
    for (const ShipmentLine& l : lines) {
        q.bind("line", l.uniqueConsigId).bind("contract", l.contractId).bind("order", l.uniqueOrderId)
            .bind("name", l.name).bind("model", l.model).bind("spec", l.spec).bind("one", l.oneId)
            .bind("two", l.twoId).bind("three", l.threeId).bind("unit", l.unit).bind("num", l.num)
            .bind("price", l.price);
        q.exec();
    }
}

struct Totals {
    double num = 0;
    double amount = 0;
};

// Sums quantity and quantity × price over the lines. Lines of 2 at 3.5 and 1 at 10 give num 3 and
// amount 17; no lines give 0 and 0.
Totals totalsOf(const std::vector<ShipmentLine>& lines)
{
    Totals t;
    for (const ShipmentLine& l : lines) {
        t.num += l.num;
        t.amount += l.num * l.price;
    }
    return t;
}

void insertLedgerRow(const ShipmentHeader& h, const Totals& t)
{
    // Arrearage takes the same :amount as SendAmount, so a new row owes its whole value.
    cs::db::execute(QStringLiteral("INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, Days, SendNum,"
                                   " SendAmount, Arrearage) VALUES (:sales, :customer, :n, :date, :days, :num, :amount,"
                                   " :amount)"),
                    Params{{"sales", h.salesId}, {"customer", h.customerId}, {"n", h.consigId}, {"date", h.recordDate},
                           {"days", h.days}, {"num", t.num}, {"amount", t.amount}});
}

// The shipped quantities of the shipment's lines, summed per contract line, added (sign 1) to
// or taken from (sign -1) HaveSend.
void moveShipped(const QString& consigId, int sign)
{
    // The outer WHERE limits the update to contract lines this shipment refers to. Without it, the
    // subquery's Sum would be NULL for every other contract line and its HaveSend would turn NULL.
    // Two lines of 5 and 3 on UniqueOrderID 7 move that contract line's HaveSend by 8: up with
    // sign 1, down with -1.
    cs::db::execute(QStringLiteral(
        "UPDATE sale_ContractList SET HaveSend = HaveSend + :sign * (SELECT Sum(s.Num) FROM sale_ConsignmentList s"
        "  WHERE s.ConsigID = :n AND s.UniqueOrderID = sale_ContractList.UniqueOrderID)"
        " WHERE UniqueOrderID IN (SELECT UniqueOrderID FROM sale_ConsignmentList WHERE ConsigID = :n)"),
        Params{{"n", consigId}, {"sign", sign}});
}

} // namespace

void insertShipment(const ShipmentHeader& h, const std::vector<ShipmentLine>& lines)
{
    // Tested before anything is written, so a taken number writes nothing.
    if (shipmentNumberTaken(h.consigId))
        throw cs::db::DbError(QString::fromUtf16(kShipmentNumberTaken));
    cs::db::execute(QStringLiteral("INSERT INTO sale_Consignment (ConsigID, SalesID, CustomerID, RecordDate, Days, Target,"
                                   " Addr, Tel, Rel, Remark) VALUES (:n, :sales, :customer, :date, :days, :target, :addr,"
                                   " :tel, :rel, :remark)"),
                    headerParams(h));
    insertLines(h, lines);
    insertLedgerRow(h, totalsOf(lines));
    addShipped(h.consigId);
}

void replaceShipment(const ShipmentHeader& h, const std::vector<ShipmentLine>& lines)
{
    const QString refusal = replaceRefusal(h.consigId);
    if (!refusal.isEmpty())
        throw cs::db::DbError(refusal);
    // Must run before the old lines are deleted, because moveShipped finds the quantities to give
    // back in those lines.
    giveBackShipped(h.consigId);
    cs::db::execute(QStringLiteral("DELETE FROM sale_ConsignmentList WHERE ConsigID = :n"), Params{{"n", h.consigId}});
    cs::db::execute(QStringLiteral("UPDATE sale_Consignment SET SalesID = :sales, CustomerID = :customer, RecordDate = :date,"
                                   " Days = :days, Target = :target, Addr = :addr, Tel = :tel, Rel = :rel, Remark = :remark"
                                   " WHERE ConsigID = :n"),
                    headerParams(h));
    insertLines(h, lines);
    // The row follows the new header too, or it would charge the old customer and date the
    // instalments from the old day.
    const Totals t = totalsOf(lines);
    // The count returned is 0 when no row has this ConsigID, and the row is then inserted.
    // Resetting Arrearage to the full new amount is consistent because, past replaceRefusal, no
    // settlement of half a cent or more exists, and the ones left are deleted just below.
    const int updated = cs::db::execute(
        QStringLiteral("UPDATE sale_ReckonCenter SET SalesID = :sales, CustomerID = :customer, Days = :days,"
                       " SendDate = :date, SendNum = :num, SendAmount = :amount, Arrearage = :amount WHERE ConsigID = :n"),
        Params{{"n", h.consigId}, {"sales", h.salesId}, {"customer", h.customerId}, {"days", h.days},
               {"date", h.recordDate}, {"num", t.num}, {"amount", t.amount}});
    if (updated == 0)
        insertLedgerRow(h, t);
    cs::db::execute(QStringLiteral("DELETE FROM sale_ReckonCollection WHERE ConsigID = :n"), Params{{"n", h.consigId}});
    addShipped(h.consigId);
}

bool isInvoiced(const QString& consigId)
{
    return cs::db::exists(QStringLiteral("SELECT 1 FROM sale_ConsignmentList WHERE ConsigID = :n AND InvoiceNum <> 0"),
                          Params{{"n", consigId}});
}

bool shipmentNumberTaken(const QString& consigId)
{
    return cs::db::exists(QStringLiteral("SELECT 1 FROM sale_Consignment WHERE ConsigID = :n"), Params{{"n", consigId}});
}

bool isSettled(const QString& consigId)
{
    // With abs, a settlement of -0.01 counts as well, while one of 0.004 does not.
    return cs::db::exists(QStringLiteral("SELECT 1 FROM sale_ReckonCollection WHERE ConsigID = :n"
                                         " AND abs(ReckonAmount) >= 0.005"),
                          Params{{"n", consigId}});
}

QString replaceRefusal(const QString& consigId)
{
    // Settled is tested first, so a shipment that is both settled and invoiced gets
    // kShipmentSettled.
    if (isSettled(consigId))
        return QString::fromUtf16(kShipmentSettled);
    if (isInvoiced(consigId))
        return QString::fromUtf16(kShipmentInvoiced);
    return {};
}

void giveBackShipped(const QString& consigId) { moveShipped(consigId, -1); }

void addShipped(const QString& consigId) { moveShipped(consigId, 1); }

void deleteShipment(const QString& consigId)
{
    const Params n{{"n", consigId}};
    // Runs first, while the lines it reads still exist.
    giveBackShipped(consigId);
    cs::db::execute(QStringLiteral("DELETE FROM sale_ConsignmentList WHERE ConsigID = :n"), n);
    cs::db::execute(QStringLiteral("DELETE FROM sale_Consignment WHERE ConsigID = :n"), n);
    cs::db::execute(QStringLiteral("DELETE FROM sale_ReckonCenter WHERE ConsigID = :n"), n);
    cs::db::execute(QStringLiteral("DELETE FROM sale_ReckonCollection WHERE ConsigID = :n"), n);
}

} // namespace cs::sales
