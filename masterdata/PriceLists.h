#pragma once
// Price lists are generated from the product code tree: one row per path of the tree (every
// level-3 spec (规格) with its model and product; a model without specs; a product without
// models), '0' standing for a level the path lacks. The user only fills in the prices.
#include <QDate>
#include <QString>

namespace cs::masterdata {

// Reserved list code: older data may hold rows parked under it by an interrupted update, so no
// list may take it.
inline constexpr const char* kReservedPriceID = "TempID";

bool PriceListExists(const QString& priceId);

// Writes the list's header and one row per path of the tree, in one transaction. Prices are 0,
// or with inheritFrom set, the price of the same path in that list (0 where it has none).
void CreatePriceList(const QString& priceId, const QString& title, const QDate& recordDate,
                     const QString& inheritFrom = {});

// Rebuilds the list's rows from the current tree, keeping the price of every path that still
// exists; new paths get 0, texts are taken afresh, vanished paths lose their rows. One
// transaction: a failure leaves the list as it was. Rows left under the reserved code go too.
void UpdatePriceList(const QString& priceId);

// Deletes the list's rows and header in one transaction.
void DeletePriceList(const QString& priceId);

// Serial = 1, 2, 3 ... over the list's rows in the order they were built.
void RenumberSerials(const QString& priceId);

// The open price-list window reads its lists again (a new list was made); nothing when none is
// open.
void ShowPriceListsAgain();

} // namespace cs::masterdata
