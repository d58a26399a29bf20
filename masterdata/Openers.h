#pragma once
// Openers of the basic-data windows and the customer card, for the main window's menu items
// and the windows that open them: create into the instance pointer, PrepareForm, show modally.
#include <QString>
#include <functional>

class QWidget;

namespace cs::masterdata {

void OpenInit_Fee(QWidget* owner);
void OpenInit_Area(QWidget* owner);
void OpenInit_Depart(QWidget* owner);
void OpenInit_Sales(QWidget* owner);
void OpenInit_CustomerGroup(QWidget* owner);
void OpenInit_ContractGroup(QWidget* owner);
void OpenInit_ProductGroup(QWidget* owner);
void OpenInit_PayDefault(QWidget* owner);
void OpenInit_Company(QWidget* owner);
void OpenInit_ContractSample(QWidget* owner);
void OpenInit_Product(QWidget* owner);
void OpenInit_ProductDigit(QWidget* owner);
void OpenInit_Price(QWidget* owner);
// The customers' opening balances, modal.
void OpenCustomer_Arrearage(QWidget* owner);

// The customer card. callerCode 1 = contract centre, 2 = customer centre; mode 1 add, 2 modify,
// 3 view. refreshOpener (may be empty) is called on 退出 with the card's customer number, and
// only while owner is still open: the contract centre and the customer centre by salesman pass
// their list refresh, the centres by group and by area pass none.
void OpenCustomer_Add(QWidget* owner, int callerCode, const QString& salesId, const QString& customerId, int mode,
                      std::function<void(const QString& customerId)> refreshOpener = {});

} // namespace cs::masterdata
