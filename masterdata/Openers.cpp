/*
 * Openers for the master-data windows. Each opener passes a global window pointer and the owner to
 * openModal. The customer card, the customer manager and the analysis window also get a setup
 * lambda that configures them for the caller before they appear.
 */
#include "masterdata/Openers.h"
#include "masterdata/TInit_Area.h"
#include "masterdata/TInit_Company.h"
#include "masterdata/TInit_ContractGroup.h"
#include "masterdata/TInit_ContractSample.h"
#include "masterdata/TInit_CustomerGroup.h"
#include "masterdata/TInit_Depart.h"
#include "masterdata/TInit_Fee.h"
#include "masterdata/TInit_PayDefault.h"
#include "masterdata/TInit_Price.h"
#include "masterdata/TInit_Product.h"
#include "masterdata/TInit_ProductDigit.h"
#include "masterdata/TInit_ProductGroup.h"
#include "masterdata/TInit_Sales.h"
#include "masterdata/TfCustomer_Add.h"
#include "masterdata/TfCustomer_Area.h"
#include "masterdata/TfCustomer_Group.h"
#include "masterdata/TfCustomer_Manager.h"
#include "masterdata/TfCustomer_View.h"
#include "platform/ui/Opener.h"

namespace cs::masterdata {
using cs::ui::openModal;

void OpenInit_Fee(QWidget* owner) { openModal(Init_Fee, owner); }
void OpenInit_Area(QWidget* owner) { openModal(Init_Area, owner); }
void OpenInit_Depart(QWidget* owner) { openModal(Init_Depart, owner); }
void OpenInit_Sales(QWidget* owner) { openModal(Init_Sales, owner); }
void OpenInit_CustomerGroup(QWidget* owner) { openModal(Init_CustomerGroup, owner); }
void OpenInit_ContractGroup(QWidget* owner) { openModal(Init_ContractGroup, owner); }
void OpenInit_ProductGroup(QWidget* owner) { openModal(Init_ProductGroup, owner); }
void OpenInit_PayDefault(QWidget* owner) { openModal(Init_PayDefault, owner); }
void OpenInit_Company(QWidget* owner) { openModal(Init_Company, owner); }
void OpenInit_ContractSample(QWidget* owner) { openModal(Init_ContractSample, owner); }
void OpenInit_Product(QWidget* owner) { openModal(Init_Product, owner); }
void OpenInit_ProductDigit(QWidget* owner) { openModal(Init_ProductDigit, owner); }
void OpenInit_Price(QWidget* owner) { openModal(Init_Price, owner); }

void OpenCustomer_Add(QWidget* owner, int callerCode, const QString& salesId, const QString& customerId, int mode,
                      std::function<void(const QString&)> refreshOpener)
{
    // SetOpenerRefresh is called only when a refresh is given. An empty function leaves the card
    // without any opener callback.
    openModal<TfCustomer_Add>(fCustomer_Add, owner, [&](TfCustomer_Add& card) {
        card.SetParams(callerCode, salesId, customerId, mode);
        if (refreshOpener)
            card.SetOpenerRefresh(owner, std::move(refreshOpener));
    });
}

void OpenCustomer_Manager(QWidget* owner)
{
    // Opened from the menu, the manager runs in Normal mode. PickCustomer opens the same window in
    // Picker mode instead.
    openModal<TfCustomer_Manager>(fCustomer_Manager, owner,
                                  [](TfCustomer_Manager& w) { w.SetMode(TfCustomer_Manager::Normal); });
}

void OpenCustomer_Group(QWidget* owner) { openModal(fCustomer_Group, owner); }
void OpenCustomer_Area(QWidget* owner) { openModal(fCustomer_Area, owner); }

void PickCustomer(QWidget* owner, CustomerHandover load)
{
    openModal<TfCustomer_Manager>(fCustomer_Manager, owner, [&](TfCustomer_Manager& w) {
        w.SetMode(TfCustomer_Manager::Picker);
        // The handover is registered together with owner. The card's refresh in OpenCustomer_Add
        // is registered the same way.
        w.SetHandover(owner, std::move(load));
    });
}

void OpenCustomer_View(QWidget* owner, const QString& customerId)
{
    // The customer number is set before the window is shown, so it opens already on that customer.
    openModal<TfCustomer_View>(fCustomer_View, owner, [&](TfCustomer_View& w) { w.SetCustomerID(customerId); });
}

} // namespace cs::masterdata
