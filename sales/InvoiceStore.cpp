/*
 * Keeps the invoice tables and the invoiced quantities of shipment lines consistent with each
 * other. Lines are gathered in the scratch table Temp_InvoiceList by addProductLines, addExtraLine
 * or copyInvoiceToScratch. saveInvoice moves them into sale_Invoice and sale_InvoiceList and adds
 * their quantities to sale_ConsignmentList.InvoiceNum; deleteInvoice and voidInvoice subtract them
 * again through the same moveInvoiced. Each multi-statement change runs in a cs::db::Transaction
 * that is committed only after its last step.
 */
#include "sales/InvoiceStore.h"
#include "platform/db/Database.h"
#include "platform/format/NumberFormat.h"

namespace cs::sales {
using cs::db::Params;

namespace {

// An extra item (freight, packing) names no shipment: shipment "0", line 0. Only that tells it
// from a shipped line, since a free-text contract line ships with the level-1 code "0" as well
// and its quantity must count as invoiced.
const char* kProduct = "NOT (coalesce(s.ConsigID, '') = '0' AND coalesce(s.UniqueConsigID, -1) = 0)";

// Changes the invoiced quantities of the shipment lines by sign × the quantities of the invoice
// lines of `source` (a table and its condition on :id).
void moveInvoiced(const QString& source, const Params& params, const char* sign)
{
    cs::db::execute(QStringLiteral(
        "UPDATE sale_ConsignmentList SET InvoiceNum = coalesce(InvoiceNum, 0) %1 (SELECT total(s.Num) FROM %2 AND %3 "
        "AND s.UniqueConsigID = sale_ConsignmentList.UniqueConsigID) "
        "WHERE UniqueConsigID IN (SELECT s.UniqueConsigID FROM %2 AND %3)")
                        .arg(QString::fromLatin1(sign), source, QString::fromLatin1(kProduct)),
                    params);
}

// The same column list is used for copying into and out of sale_InvoiceList, so both directions
// carry the same columns in the same order.
const char* kLineColumns = "SalesID, CustomerID, ContractID, ConsigID, UniqueConsigID, Name, Model, Spec, OneID, TwoID, "
                           "ThreeID, Num, Price, Unit";

} // namespace

void addProductLines(const std::vector<InvoiceSource>& lines)
{
    cs::db::Transaction t;
    cs::db::Query insert(QStringLiteral(
        "INSERT INTO Temp_InvoiceList (SalesID, CustomerID, ContractID, ConsigID, UniqueConsigID, OneID, TwoID, ThreeID, "
        "Name, Model, Spec, Unit, Num, Price) SELECT :sales, :customer, :contract, :consig, :line, :one, :two, :three, "
        ":name, :model, :spec, :unit, :num, :price "
        "WHERE NOT EXISTS (SELECT 1 FROM Temp_InvoiceList WHERE UniqueConsigID = :line AND ConsigID <> '0')"));
    for (const InvoiceSource& l : lines) {
        insert.bind("sales", l.salesId).bind("customer", l.customerId).bind("contract", l.contractId)
            .bind("consig", l.consigId).bind("line", l.uniqueConsigId).bind("one", l.oneId).bind("two", l.twoId)
            .bind("three", l.threeId).bind("name", l.name)
            .bind("model", l.model.isNull() ? QVariant(QStringLiteral(" ")) : l.model)
            .bind("spec", l.spec.isNull() ? QVariant(QStringLiteral("  ")) : l.spec)
            .bind("unit", l.unit.isNull() ? QVariant(QStringLiteral("")) : l.unit)
            .bind("num", cs::fmt::roundHalfUp(l.num - l.invoiceNum, 4))
            .bind("price", cs::fmt::roundHalfUp(l.price, 4));
        insert.exec();
    }
    t.commit();
}

void addExtraLine(const QString& name, const QString& model, const QString& spec, double num, double price)
{
    // All codes are '0' and UniqueConsigID is 0, which is exactly the pair kProduct excludes, so
    // this line never changes InvoiceNum. Unit is left unset.
    cs::db::execute(QStringLiteral(
        "INSERT INTO Temp_InvoiceList (SalesID, CustomerID, ContractID, ConsigID, UniqueConsigID, OneID, TwoID, ThreeID, "
        "Name, Model, Spec, Num, Price) VALUES ('0', '0', '0', '0', 0, '0', '0', '0', :name, :model, :spec, :num, :price)"),
        Params{{"name", name}, {"model", model}, {"spec", spec}, {"num", num}, {"price", price}});
}

bool invoiceNumberTaken(const QString& invoiceId)
{
    // The column compares without regard to case.
    return cs::db::exists(QStringLiteral("SELECT 1 FROM sale_Invoice WHERE InvoiceID = :id"), Params{{"id", invoiceId}});
}

bool saveInvoice(const QString& invoiceId, const QString& date)
{
    cs::db::Transaction t;
    // The number is checked inside the transaction before anything is written. A taken number
    // returns false with nothing committed.
    if (invoiceNumberTaken(invoiceId))
        return false;
    // The invoice belongs to the salesman and customer of the first product line's contract; a
    // contract no longer on file leaves those of the line itself.
    cs::db::Query party(QStringLiteral(
        "SELECT c.ContractID IS NOT NULL, trim(c.SalesID), trim(c.CustomerID), l.SalesID, l.CustomerID "
        "FROM Temp_InvoiceList AS l LEFT JOIN sale_Contract AS c ON c.ContractID = l.ContractID "
        "WHERE l.ContractID <> '0' ORDER BY l.UniqueID LIMIT 1"));
    party.exec();
    QVariant salesId, customerId;
    // When the scratch table holds only extra lines (ContractID '0'), no row is found and the
    // salesman and customer stay null.
    if (party.next()) {
        const bool contract = party.value(0).toBool();
        // Column 0 is true when the contract was found; its trimmed codes are used then, otherwise
        // the line's own codes.
        salesId = party.value(contract ? 1 : 3);
        customerId = party.value(contract ? 2 : 4);
    }
    const Params key{{"id", invoiceId}, {"date", date}};
    cs::db::execute(QStringLiteral("INSERT INTO sale_Invoice (InvoiceID, SalesID, CustomerID, RecordDate) "
                                   "VALUES (:id, :sales, :customer, :date)"),
                    Params{{"id", invoiceId}, {"sales", salesId}, {"customer", customerId}, {"date", date}});
    cs::db::execute(QStringLiteral("INSERT INTO sale_InvoiceList (InvoiceID, RecordDate, %1) SELECT :id, :date, %1 "
                                   "FROM Temp_InvoiceList ORDER BY UniqueID").arg(QString::fromLatin1(kLineColumns)),
                    key);
    // "WHERE 1" gives the unconditioned scratch source a WHERE clause to append to. This step must
    // come before the scratch table is emptied, because it reads those rows.
    moveInvoiced(QStringLiteral("Temp_InvoiceList AS s WHERE 1"), {}, "+");
    cs::db::execute(QStringLiteral("DELETE FROM Temp_InvoiceList"));
    t.commit();
    return true;
}

void deleteInvoice(const QString& invoiceId)
{
    const Params key{{"id", invoiceId}};
    cs::db::Transaction t;
    // The quantities are subtracted first, because moveInvoiced reads the invoice lines that the
    // next statement deletes.
    moveInvoiced(QStringLiteral("sale_InvoiceList AS s WHERE s.InvoiceID = :id"), key, "-");
    cs::db::execute(QStringLiteral("DELETE FROM sale_InvoiceList WHERE InvoiceID = :id"), key);
    cs::db::execute(QStringLiteral("DELETE FROM sale_Invoice WHERE InvoiceID = :id"), key);
    t.commit();
}

void voidInvoice(const QString& invoiceId)
{
    const Params key{{"id", invoiceId}};
    cs::db::Transaction t;
    moveInvoiced(QStringLiteral("sale_InvoiceList AS s WHERE s.InvoiceID = :id"), key, "-");
    // The header and line rows are kept with zero quantity and price. Voiding the same invoice a
    // second time therefore subtracts nothing.
    cs::db::execute(QStringLiteral("UPDATE sale_InvoiceList SET Num = 0, Price = 0 WHERE InvoiceID = :id"), key);
    t.commit();
}

void copyInvoiceToScratch(const QString& invoiceId)
{
    cs::db::Transaction t(cs::db::TxScope::Private);
    // Whatever the scratch table held is replaced by the invoice's lines; InvoiceNum is not
    // touched.
    cs::db::execute(QStringLiteral("DELETE FROM Temp_InvoiceList"));
    cs::db::execute(QStringLiteral("INSERT INTO Temp_InvoiceList (%1) SELECT %1 FROM sale_InvoiceList WHERE InvoiceID = :id "
                                   "ORDER BY UniqueID").arg(QString::fromLatin1(kLineColumns)),
                    Params{{"id", invoiceId}});
    t.commit();
}

} // namespace cs::sales
