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

// The projects with their contacts, and the register of letters (its search opens from it).
void OpenProject_Main(QWidget* owner);
void OpenLetterRegist(QWidget* owner);

// The customer card. callerCode 1 = contract centre, 2 = customer centre; mode 1 add, 2 modify,
// 3 view. refreshOpener (may be empty) is called on 退出 with the card's customer number, and
// only while owner is still open: the contract centre and the customer centre by salesman pass
// their list refresh, the centres by group and by area pass none.
void OpenCustomer_Add(QWidget* owner, int callerCode, const QString& salesId, const QString& customerId, int mode,
                      std::function<void(const QString& customerId)> refreshOpener = {});

// The customer centres: by salesman (mode 2, normal), by customer group, by sales area.
void OpenCustomer_Manager(QWidget* owner);
void OpenCustomer_Group(QWidget* owner);
void OpenCustomer_Area(QWidget* owner);
// The customer centre by salesman as a picker (mode 1). Left through 退出 or Esc with a customer
// selected, it calls load with that customer's SalesID, CustomerID and Title, in this order, as
// long as owner is still open; closed by its close box it hands nothing over.
using CustomerHandover = std::function<void(const QString& salesId, const QString& customerId, const QString& title)>;
void PickCustomer(QWidget* owner, CustomerHandover load);

// The contract summary print (TNark_CustomerTotal). kind is "Sales", "Customer" or "All"; key is
// the salesman's or customer's number.
void PrintCustomerTotal(QWidget* owner, const QString& key, const QString& kind, const QString& title);

// The customer analysis window, modal, read-only; every window that shows it opens it here.
void OpenCustomer_View(QWidget* owner, const QString& customerId);

// The customer prints: create, set, BuildReport, preview (returns when it closes), close.
void PrintCustomerNotice(QWidget* owner, const QString& customerId);   // TNark_CustomerNotice
void PrintCustomerList(QWidget* owner);                                // TNark_CustomerList
// The label dialog, modal; it prints TNark_CustomerLabel as often as 确定 is pressed. kind is
// "Sales", "Group" or "Area", key the selected salesman, group or area.
void OpenCustomer_Label(QWidget* owner, const QString& key, const QString& kind, const QString& customerId);

} // namespace cs::masterdata
