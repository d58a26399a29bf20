#pragma once
// The numbers the program makes by itself: daily numbers (contracts, shipments, customers),
// proposals the user may overwrite, and running line and receipt numbers, the join keys
// between tables.
#include <QDate>
#include <QString>
#include <optional>

namespace cs::sales {

// Told to the user when a day's suffixes -001 to -999 are taken in a key column.
inline constexpr const char16_t* kDailyNumbersUsedUp = u"今天的编号已用完（999个），请手工输入编号。";

// Today's date (cs::Clock) as eight digits, a hyphen and one more than the highest three-digit
// suffix among the column's values that contain the date, padded to three digits: the first
// number of 5 March 2024 is "20240305-001". A value whose last three characters are no
// integer (typed by hand) is passed over; a sign counts ("20240305-12" has the tail -12).
// No value once the highest suffix is 999: the user then types a number.
std::optional<QString> NextContractID();    // sale_Contract.ContractID
std::optional<QString> NextConsigID();      // sale_Consignment.ConsigID
std::optional<QString> NextCustomerID();    // sale_Customer.CustomerID

// Warning box with kDailyNumbersUsedUp, for the windows that got no proposal.
void warnDailyNumbersUsedUp();

// The rule above for one of the key columns and a given day.
enum class DailyKey { Contract, Consignment, Customer };
std::optional<QString> nextDailyNumber(DailyKey key, const QDate& day);
// The statement that reads the key column's values holding a day's date (:from, :to, :pattern),
// through the column's indexes: its cost follows the day's numbers and the numbers typed by hand
// with eight digits in them, not the table.
QString dailyNumberStatement(DailyKey key);

// Running numbers: one more than the last stored value, 1 in an empty table.
// Contract lines: the highest sale_ContractList.UniqueOrderID.
int nextUniqueOrderID();
// Shipment lines in order shipping: UniqueConsigID of the line inserted last (highest
// UniqueID) of sale_ConsignmentList.
int nextUniqueConsigIDAfterLastInserted();
// Shipment lines in direct shipping: the highest sale_ConsignmentList.UniqueConsigID.
int nextUniqueConsigIDHighest();
// Receipts: UniqueCollection of the receipt inserted last (highest UniqueID) of sale_Payment.
int nextUniqueCollection();

} // namespace cs::sales
