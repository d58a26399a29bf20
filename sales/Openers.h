#pragma once
// Openers of the contract windows and their print forms, for the main window and every window
// that opens them: create into the instance pointer, setters, PrepareForm (or BuildReport), show.
#include <QString>
#include <functional>

class QWidget;

namespace cs::sales {

// The contract window, modal. mode 1 = new contract, 0 = modify, 2 = view. refreshOpener (may be
// empty) is called when the window is left through 关闭退出, only while owner is still open, so
// the contract centre can reopen its contract list; without one, an open contract centre
// reopens its list then.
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
void PrintPlanView(QWidget* owner, const QString& contractId);       // TNark_PlanView
void PrintManufacture(QWidget* owner, const QString& contractId);    // TNark_Manufacture

// Shipping. mode 1 = new shipment (consigId empty), 2 = reload and replace consigId. Modal.
void OpenConsignment_Main(QWidget* owner, int mode, const QString& consigId);
// Direct shipping (a shipment with a contract made for it), modal.
void OpenConsigment_Direct(QWidget* owner);
// The shipment manager, modal.
void OpenConsigment_Manager(QWidget* owner);
// After a replaced shipment is saved: the open manager reopens its shipment list (same query)
// and stands on consigId; nothing when the manager is not open.
void ConsigManager_ReloadAt(const QString& consigId);
// The read-only shipment view, modal.
void OpenConsignment_View(QWidget* owner, const QString& consigId);
// Tools lent with a shipment, modal.
void OpenConsigment_Tools(QWidget* owner, const QString& consigId, const QString& dateText, const QString& customerTitle,
                          const QString& tel, const QString& rel, const QString& addr);

// The collection centre (receipts and their settlement), modal.
void OpenCollection_Main(QWidget* owner);

// The head of a shipping note, as SetHeader takes it.
struct ShippingNoteHeader {
    QString customerTitle, consigId, salesName, remark, addr, tel, rel, dateText;
};
// The shipping notes print the lines standing in Temp_ConsignmentList.
void PrintConsigMain(QWidget* owner, const ShippingNoteHeader& header);   // TNark_ConsigMain
void PrintConsigSend(QWidget* owner, const ShippingNoteHeader& header);   // TNark_ConsigSend

// The month snapshots of the receivables, modal.
void OpenYearEnd(QWidget* owner);
// Invoicing: the invoicing centre and the invoice manager, modal.
void OpenInvoice_Main(QWidget* owner);
void OpenInvoice_Manager(QWidget* owner);
// The invoice list prints the rows standing in Temp_InvoiceList (TNark_InvoiceList).
void PrintInvoiceList(QWidget* owner, const QString& customerId, const QString& title, const QString& dateText,
                      const QString& invoiceId);

// Transport costs and sales expenses, modal.
void OpenTrafficList_Main(QWidget* owner);
void OpenFeeManager_Main(QWidget* owner);

} // namespace cs::sales
