#pragma once
// Openers of the contract windows and their print forms, for the main window and every window
// that opens them: create into the instance pointer, setters, PrepareForm (or BuildReport), show.
#include <QString>
#include <functional>

class QWidget;

namespace cs::sales {

// The contract window, modal. mode 1 = new contract, 0 = modify, 2 = view. refreshOpener (may be
// empty) is called when the window closes, only while owner is still open, so the contract
// centre can reopen its contract list.
void OpenContract_Add(QWidget* owner, const QString& salesId, const QString& customerId, const QString& contractId,
                      int mode, std::function<void()> refreshOpener = {});
// The line window calls this after each save: ShowTotals and RefreshLines on the open contract
// window, when there is one.
void ContractAdd_LinesChanged();

// The line window, modal. addFlag 1 = new line, 0 = change the line uniqueId of the contract.
void OpenOrderProductAdd(QWidget* owner, const QString& contractId, int addFlag, int uniqueId);

// The contract centre, modeless (modal from the main window's highlighted caption picture); a
// second call while one is open brings that one to the front.
void OpenContract_Main(QWidget* owner, bool modal = false);
// The contract analysis window, modal, read-only.
void OpenContract_View(QWidget* owner, const QString& contractId);

// Print forms: create, SetParams, BuildReport, preview (returns when it closes), close.
void PrintContract(QWidget* owner, const QString& contractId);       // TNark_ContractPrint
void PrintContractList(QWidget* owner, const QString& contractId);   // TNark_ContractList
// kind is "Sales", "Customer" or "All"; key is the salesman's or customer's number.
void PrintCustomerTotal(QWidget* owner, const QString& key, const QString& kind, const QString& title);
void PrintPlanView(QWidget* owner, const QString& contractId);       // TNark_PlanView
void PrintManufacture(QWidget* owner, const QString& contractId);    // TNark_Manufacture

} // namespace cs::sales
