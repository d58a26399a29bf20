#pragma once
// What the two shipping windows share: the scratch table Temp_ConsignmentList where a shipment is
// put together, the shipment header's edits and the checks before a shipment is printed or saved.
#include "sales/ShipmentStore.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QObject;

namespace cs::db { class Dataset; }
namespace cs::ui { class DbGrid; }

namespace cs::sales {

struct ShippingNoteHeader;

// Days in transit and payment days: a whole number (the columns hold one); blanks around are
// allowed.
std::optional<int> wholeDays(const QString& text);
// The most days in transit or until payment: what a payment term's column holds. A due date is
// the shipping date plus both, so it stays within a few centuries of the shipment.
constexpr int kLargestDays = 32767;
// A quantity or price of the scratch: none when it was cleared (Null) or is no number.
std::optional<double> scratchNumber(const QVariant& value);

// The scratch table showing `columns` (of ContractID, Name, Model, Spec, Unit, Num, Price) and the
// calculated Amount. Rows cannot be typed into it: they come from the window's ">>".
cs::db::Dataset* newScratchTable(QObject* parent, const QStringList& columns);
// Its editable grid; onExit runs when the focus leaves it.
cs::ui::DbGrid* newScratchGrid(cs::db::Dataset* scratch, std::function<void()> onExit);
// The quantity total in numFormat and the amount total of the scratch; with the scratch's dataset,
// a line being edited counts with the values it holds in the edit.
void showScratchTotals(QLineEdit* num, QLineEdit* amount, const QString& numFormat,
                       const cs::db::Dataset* scratch = nullptr);
// The scratch rows in their order, numbered from firstLine on.
std::vector<ShipmentLine> readScratchLines(int firstLine);

// The header edits of a shipment, named as the windows' components, with the widths of the
// shipment header's columns. The shipping windows hold them as a base, so they read as members.
struct ShipmentEdits {
    QLineEdit* ConsigID = nullptr;
    QLineEdit* RecordDate = nullptr;
    QLineEdit* Target = nullptr;
    QLineEdit* Days = nullptr;
    QLineEdit* Addr = nullptr;
    QLineEdit* Rel = nullptr;
    QLineEdit* Tel = nullptr;
    QLineEdit* Remark = nullptr;
};
ShipmentEdits newShipmentEdits();
// The header as stored, from edits that passed checkShipmentInput: empty texts as "-".
ShipmentHeader headerFrom(const ShipmentEdits& e, const QString& salesId, const QString& customerId);

// The head of the note of the shipment in the edits, to the given customer by the given salesman.
ShippingNoteHeader noteHeader(const ShipmentEdits& e, const QString& customerTitle, const QString& salesName);

// The checks of a shipment's number, days, date and lines, in this order, each with its warning:
// number empty (or blank), number holding control or direction characters, days empty (or not
// whole), days beyond kLargestDays, number taken (only when numberMustBeNew), date empty, date
// wrong, scratch empty. False after the first that fails.
bool checkShipmentInput(const ShipmentEdits& e, bool numberMustBeNew);
// Every scratch row has a quantity; else a warning.
bool checkScratchQuantities();

// Copies Addr, Rel and Tel of the customer into the edits, each only when it is not Null.
void fillAddress(const QString& customerId, const ShipmentEdits& e);

QLineEdit* newLineEdit(const QString& name, int maxLength = 0);
// A read-only edit for a total, right-aligned.
QLineEdit* newTotalBox(const QString& name);

} // namespace cs::sales
