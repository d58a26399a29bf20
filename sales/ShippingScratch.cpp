/*
 * Builds the shipment window's edits, scratch grid and totals, reads them, and checks the input
 * before a save. The lines being prepared live in Temp_ConsignmentList: newScratchTable and
 * newScratchGrid show and edit them, and showScratchTotals sums them. readScratchLines turns them
 * into ShipmentLine values numbered from a start the caller gives. The header comes from the
 * ShipmentEdits boxes. checkShipmentInput and checkScratchQuantities refuse bad input with a
 * warning; after that, headerFrom builds the ShipmentHeader to store and noteHeader builds the
 * header of the printed note.
 */
#include "sales/ShippingScratch.h"
#include "common/MasterForm.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/FieldRules.h"
#include "platform/format/DateFormat.h"
#include "platform/format/NumberFormat.h"
#include "platform/ui/AmountChecks.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/KeyFilters.h"
#include "platform/ui/Messages.h"
#include "sales/Openers.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace cs::sales {
using cs::db::Params;
using cs::ui::Messages;

namespace {

// Only blank or whitespace-only text becomes "-". Any other text is kept untrimmed, so " A " is
// stored as " A ".
QString orDash(const QLineEdit* e) { return e->text().trimmed().isEmpty() ? QStringLiteral("-") : e->text(); }

} // namespace

std::optional<int> wholeDays(const QString& text)
{
    // Accepts only digits, with optional spaces around them: " 12 " gives 12, while "2.5", "-3"
    // and "" give nothing. A digit string too long for int fails toInt and also gives nothing.
    static const QRegularExpression digits(QStringLiteral("^\\s*[0-9]+\\s*$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

std::optional<double> scratchNumber(const QVariant& value)
{
    // An empty cell gives nothing rather than 0, and so does a value that does not convert to a
    // number.
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const double v = value.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

QLineEdit* newLineEdit(const QString& name, int maxLength)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    // Zero or a negative length leaves the edit's own limit in place.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QLineEdit* newTotalBox(const QString& name)
{
    QLineEdit* e = newLineEdit(name);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    return e;
}

cs::db::Dataset* newScratchTable(QObject* parent, const QStringList& columns)
{
    auto* ds = new cs::db::Dataset(parent);
    ds->setObjectName(QStringLiteral("Object_Table_SendList"));
    ds->setTable(QStringLiteral("Temp_ConsignmentList"), QStringLiteral("UniqueID"));
    const struct { const char* field; const char* title; int size; } known[] = {
        {"ContractID", "合同号", 20}, {"Name", "品名", 50}, {"Model", "型号", 50}, {"Spec", "规格", 50},
        {"Unit", "单位", 8}, {"Num", "数量", 0}, {"Price", "单价", 0}};
    for (const auto& c : known) {
        cs::db::Field& f = ds->field(QString::fromLatin1(c.field));
        f.label = QString::fromUtf8(c.title);
        f.size = c.size;
    }
    for (const char* f : {"Num", "Price"}) {
        ds->field(QString::fromLatin1(f)).displayFormat = QString::fromLatin1(cs::fmt::kAmountFormat);
        ds->field(QString::fromLatin1(f)).editFormat = QString::fromLatin1(cs::fmt::kEditFormat);
    }
    // Amount is computed per row as Num × Price and is not a stored column. It is always appended
    // after the caller's columns.
    ds->addCalculated(QStringLiteral("Amount"), QStringLiteral("金额"),
                      [](const cs::db::Dataset& d) { return QVariant(d.number("Num") * d.number("Price")); })
        .displayFormat = QString::fromLatin1(cs::fmt::kAmountFormat);
    ds->setVisibleFields(QStringList(columns) << QStringLiteral("Amount"));
    // The key and the columns naming the contract and order line and the line number are
    // read-only, whichever columns are visible.
    for (const char* f : {"UniqueID", "ContractID", "UniqueOrderID", "UniqueConsigID"})
        ds->field(QString::fromLatin1(f)).readOnly = true;
    // Every insert through the dataset is aborted, so the grid cannot add lines.
    ds->beforeInsert = [](cs::db::Dataset&) { throw cs::db::Abort{}; };
    return ds;
}

cs::ui::DbGrid* newScratchGrid(cs::db::Dataset* scratch, std::function<void()> onExit)
{
    auto* g = new cs::ui::DbGrid;
    g->setObjectName(QStringLiteral("Object_DBGrid_InvoiceList"));
    g->setDataset(scratch);
    // With appending off, moving down past the last line does not start a new one, which
    // beforeInsert would abort anyway.
    g->setAppendOnDown(false);
    cs::masterdata::limitCellText(g);
    cs::masterdata::setGridExitHandler(g, std::move(onExit));
    return g;
}

void showScratchTotals(QLineEdit* num, QLineEdit* amount, const QString& numFormat, const cs::db::Dataset* scratch)
{
    // A line being edited counts with what it shows, not with what is stored of it yet.
    const bool pending = scratch && scratch->isEditing();
    // When no line is being edited, pendingId is null, and ":pending IS NULL" then keeps every
    // stored line.
    const QVariant pendingId = pending ? scratch->value(QStringLiteral("UniqueID")) : QVariant();
    cs::db::Query q(QStringLiteral("SELECT Sum(Num), Sum(Num * Price) FROM Temp_ConsignmentList"
                                   " WHERE :pending IS NULL OR UniqueID IS NOT :pending"));
    q.bind("pending", pendingId);
    q.exec();
    q.next();
    QVariant n = q.value(0);
    QVariant a = q.value(1);
    if (pending) {
        const auto lineNum = scratchNumber(scratch->value(QStringLiteral("Num")));
        const auto linePrice = scratchNumber(scratch->value(QStringLiteral("Price")));
        if (lineNum)
            n = n.toDouble() + *lineNum;
        if (lineNum && linePrice)
            a = a.toDouble() + *lineNum * *linePrice;
    }
    // A null sum means no line had a quantity, so the empty-total text is shown instead of 0. The
    // quantity is rounded half-up to four decimals before formatting.
    num->setText(n.isNull() ? QString::fromLatin1(cs::fmt::kEmptyTotal)
                            : cs::fmt::formatFloat(numFormat, cs::fmt::roundHalfUp(n.toDouble(), 4)));
    amount->setText(cs::fmt::totalText(a));
}

std::vector<ShipmentLine> readScratchLines(int firstLine)
{
    std::vector<ShipmentLine> lines;
    cs::db::Query q(QStringLiteral("SELECT ContractID, UniqueOrderID, Name, Model, Spec, OneID, TwoID, ThreeID, Unit,"
                                   " Num, Price FROM Temp_ConsignmentList ORDER BY UniqueID"));
    q.exec();
    // Lines are numbered one after another from firstLine, in UniqueID order: with firstLine 100
    // and three rows they get 100, 101 and 102. An empty quantity or price is read as 0.
    for (int next = firstLine; q.next(); ++next) {
        ShipmentLine l;
        l.uniqueConsigId = next;
        l.contractId = q.value(0).toString();
        l.uniqueOrderId = q.value(1).toInt();
        l.name = q.value(2).toString();
        l.model = q.value(3).toString();
        l.spec = q.value(4).toString();
        l.oneId = q.value(5).toString();
        l.twoId = q.value(6).toString();
        l.threeId = q.value(7).toString();
        l.unit = q.value(8).toString();
        l.num = scratchNumber(q.value(9)).value_or(0);
        l.price = scratchNumber(q.value(10)).value_or(0);
        lines.push_back(l);
    }
    return lines;
}

// Copies the edits as typed, with no "-" for an empty text and no date normalization, unlike
// headerFrom.
ShippingNoteHeader noteHeader(const ShipmentEdits& e, const QString& customerTitle, const QString& salesName)
{
    ShippingNoteHeader h;
    h.customerTitle = customerTitle;
    h.salesName = salesName;
    h.consigId = e.ConsigID->text();
    h.remark = e.Remark->text();
    h.addr = e.Addr->text();
    h.tel = e.Tel->text();
    h.rel = e.Rel->text();
    h.dateText = e.RecordDate->text();
    return h;
}

ShipmentEdits newShipmentEdits()
{
    ShipmentEdits e{newLineEdit(QStringLiteral("ConsigID"), 20), newLineEdit(QStringLiteral("RecordDate"), 10),
                    newLineEdit(QStringLiteral("Target"), 40),   newLineEdit(QStringLiteral("Days"), 9),
                    newLineEdit(QStringLiteral("Addr"), 200),    newLineEdit(QStringLiteral("Rel"), 40),
                    newLineEdit(QStringLiteral("Tel"), 40),      newLineEdit(QStringLiteral("Remark"), 255)};
    // ClickFocus keeps the date box out of the Tab order; it takes focus only on a click or
    // through setFocus.
    e.RecordDate->setFocusPolicy(Qt::ClickFocus);
    // Digits and a point; whole days are checked at save.
    cs::ui::decimalOnly(e.Days);
    // The texts print on the shipping note, each on its line; the number is checked at save.
    for (QLineEdit* text : {e.Target, e.Addr, e.Rel, e.Tel, e.Remark})
        cs::ui::singleLineOnly(text);
    return e;
}

// Meant for input that passed checkShipmentInput. An invalid date would become an empty string,
// and a days text that is not whole would become 0.
ShipmentHeader headerFrom(const ShipmentEdits& e, const QString& salesId, const QString& customerId)
{
    ShipmentHeader h;
    h.consigId = e.ConsigID->text();
    h.salesId = salesId;
    h.customerId = customerId;
    h.recordDate = cs::fmt::normalizeDate(e.RecordDate->text()).value_or(QString());
    h.days = wholeDays(e.Days->text()).value_or(0);
    h.target = orDash(e.Target);
    h.addr = orDash(e.Addr);
    h.tel = orDash(e.Tel);
    h.rel = orDash(e.Rel);
    h.remark = orDash(e.Remark);
    return h;
}

bool checkShipmentInput(const ShipmentEdits& e, bool numberMustBeNew)
{
    // Each refusal shows one warning and stops. The checks run in this order: number present and
    // typed whole, whole days within kLargestDays, number unused when numberMustBeNew, date
    // present, date valid, at least one scratch line.
    if (cs::db::isMissing(e.ConsigID->text())) {
        Messages::warning(QStringLiteral("请输入发货单号"));
        return false;
    }
    if (!cs::ui::codeTypedWhole(e.ConsigID, e.ConsigID->text(), QStringLiteral("发货单号")))
        return false;
    // The column holds whole days: "2.5" would not be stored as typed.
    const std::optional<int> days = wholeDays(e.Days->text());
    if (!days) {
        Messages::warning(QStringLiteral("请输入在途天数"));
        return false;
    }
    if (*days > kLargestDays) {
        Messages::warning(QStringLiteral("在途天数不能超过%1天，请重新输入").arg(kLargestDays));
        e.Days->setFocus();
        return false;
    }
    // insertShipment tests the number again inside its transaction, since another program may
    // store it between this check and the save.
    if (numberMustBeNew && shipmentNumberTaken(e.ConsigID->text())) {
        Messages::warning(QString::fromUtf16(kShipmentNumberTaken));
        e.ConsigID->setFocus();
        return false;
    }
    if (e.RecordDate->text().isEmpty()) {
        Messages::warning(QStringLiteral("请输入发货日期"));
        e.RecordDate->setFocus();
        return false;
    }
    if (!cs::fmt::normalizeDate(e.RecordDate->text())) {
        Messages::warning(QStringLiteral("请输入正确的发货日期"));
        e.RecordDate->setFocus();
        return false;
    }
    if (!cs::db::exists(QStringLiteral("SELECT 1 FROM Temp_ConsignmentList"))) {
        Messages::warning(QStringLiteral("请选择要发货的产品"));
        return false;
    }
    return true;
}

bool checkScratchQuantities()
{
    // A cleared quantity would leave the contract line's shipped quantity empty.
    if (cs::db::exists(QStringLiteral("SELECT 1 FROM Temp_ConsignmentList WHERE Num IS NULL"))) {
        Messages::warning(QStringLiteral("请输入发货数量"));
        return false;
    }
    return true;
}

void fillAddress(const QString& customerId, const ShipmentEdits& e)
{
    cs::db::Query q(QStringLiteral("SELECT Addr, Rel, Tel FROM sale_Customer WHERE CustomerID = :c LIMIT 1"),
                    Params{{"c", customerId}});
    q.exec();
    // Only the first matching customer is read. When there is no match, all three boxes stay as
    // they were.
    if (!q.next())
        return;
    QLineEdit* edits[] = {e.Addr, e.Rel, e.Tel};
    // A null column leaves its box's text in place instead of clearing it.
    for (int i = 0; i < 3; ++i)
        if (!q.value(i).isNull())
            edits[i]->setText(q.value(i).toString());
}

} // namespace cs::sales
