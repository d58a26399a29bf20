#pragma once
#include "common/MasterForm.h"

#include <QPointer>
#include <QVariantHash>
#include <functional>

class QAbstractButton;
class QLineEdit;
class QTabWidget;
class QTextEdit;

namespace cs::db { class Dataset; }
namespace cs::ui { class DbEdit; class DbGrid; class DbLookupCombo; class DbMemo; }

namespace cs::sales {

// "合同订单处理": one sales contract with its header, clause text, remarks, payment terms, order
// lines, delivery plan and production notice. Opened modally for a new contract, to modify one
// or to view one; a viewed contract becomes editable through 修改合同.
class TfContract_Add : public cs::masterdata::MasterForm {
    Q_OBJECT
public:
    enum Mode { Modify = 0, New = 1, View = 2 };

    explicit TfContract_Add(QWidget* parent = nullptr);
    ~TfContract_Add() override;

    void SetParams(const QString& salesId, const QString& customerId, const QString& contractId, int mode);
    // Called when the window is left through 关闭退出, only while opener is still open: the
    // contract centre reopens its list so that a new or changed contract shows.
    void SetOpenerRefresh(QWidget* opener, std::function<void()> refresh);
    void PrepareForm();

    // The two totals under the lines, from the lines stored for the number in the number box.
    void ShowTotals();
    // Reopens the lines of the number in the number box.
    void RefreshLines();
    // False while the contract is new or being edited; otherwise says so and returns true.
    bool CheckNotEditing();

    int mode() const { return m_mode; }
    cs::db::Dataset* contract() const { return Object_Table_Contract; }

public slots:
    void SaveContractClick();
    void ModifyContractClick();
    void ExitFormClick();
    void HelpClick();
    void ProductAddClick();
    void ProductModifyClick();
    void ProductDeleteClick();
    // Payment terms (popup of DBGrid2) and leaving their grid.
    void PayAddClick();
    void PayDeleteClick();
    void PaySaveClick();
    void PayCancelClick();
    void DBGrid2Exit();
    // The samples' popup: the selected sample becomes the clause text.
    void SampleReplaceClick();
    // Clause text tools that are not formatting.
    void ToolButtonNewClick();
    void ToolButtonSaveClick();
    void ToolButtonPrintClick();
    // Delivery plan and production notice.
    void ListPageChange();
    void DBGrid4DblClick();
    void DBGrid5DblClick();
    void BitBtn1Click();
    void ManuImportClick();
    void ManuPrintClick();
    void ManuAddClick();
    void ManuModifyClick();
    void ManuDeleteClick();
    void ManuSaveClick();
    void ManuCancelClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* buildLinesPage();
    QWidget* buildClausePage();
    QWidget* buildAuxiliaryPage();
    QWidget* buildPlanPage();
    QWidget* buildProductionPage();
    void setupPlanning();

    // The save of 保存合同; false when a check refused it or nothing was saved.
    bool saveContract();
    // Puts the header back as it was before a save whose transaction did not land.
    void reinstate(const QVariantHash& values, bool wasNew, const QString& key);
    // The header controls that a saved or viewed contract shows read-only.
    QList<QWidget*> headerControls() const;
    void showSavedState();
    // The window's own edit of the header; typing into a control never starts one.
    bool editContract();
    bool appendContract();
    void closeDatasets();
    void discardUnsavedTerms();
    // A typed date in the form dates are stored in; false after a message.
    static bool normaliseDate(cs::db::Dataset& ds, const QString& field);
    // The row buttons of the terms and production grids: delete the current row (no question),
    // store or cancel the row being edited.
    static void deleteRow(cs::db::Dataset* ds);
    static void postRow(cs::db::Dataset* ds);
    static void cancelRow(cs::db::Dataset* ds);
    QString numberBox() const;

    QString m_salesId, m_customerId, m_contractId;
    int m_mode = View;
    QPointer<QWidget> m_opener;
    std::function<void()> m_refresh;
    bool m_datasetsClosed = false;
    bool m_payInserting = false;
    // Terms entered while the contract was not yet saved: moved to the saved number by the first
    // save, removed when the contract is left unsaved.
    QList<qlonglong> m_unsavedTerms;

    cs::db::Dataset* Object_Table_Contract = nullptr;
    cs::db::Dataset* Object_Table_Product = nullptr;
    cs::db::Dataset* Table_PayItem = nullptr;
    cs::db::Dataset* Table_ContractSample = nullptr;
    cs::db::Dataset* Query_ContractGroup = nullptr;
    cs::db::Dataset* Query_PriceID = nullptr;
    cs::db::Dataset* Query_HaveSend = nullptr;
    cs::db::Dataset* Table_PlanList = nullptr;
    cs::db::Dataset* Table_Manu = nullptr;

    QLineEdit* LableTitle = nullptr;
    cs::ui::DbEdit* ContractID = nullptr;
    cs::ui::DbEdit* RecordDate = nullptr;
    cs::ui::DbEdit* Title = nullptr;
    cs::ui::DbEdit* Bail = nullptr;
    cs::ui::DbLookupCombo* ContractGroup = nullptr;
    cs::ui::DbEdit* AssureAmount = nullptr;
    cs::ui::DbEdit* AssureLimit = nullptr;
    cs::ui::DbLookupCombo* PriceID = nullptr;
    cs::ui::DbEdit* Discount = nullptr;
    cs::ui::DbMemo* Content = nullptr;
    cs::ui::DbMemo* Remark = nullptr;
    cs::ui::DbMemo* Consignment = nullptr;
    cs::ui::DbEdit* DBEdit1 = nullptr;
    cs::ui::DbMemo* DBRichEdit1 = nullptr;

    QTabWidget* ListPage = nullptr;
    cs::ui::DbGrid* DBGrid1 = nullptr;
    cs::ui::DbGrid* DBGrid2 = nullptr;
    cs::ui::DbGrid* DBGrid3 = nullptr;
    cs::ui::DbGrid* DBGrid4 = nullptr;
    cs::ui::DbGrid* DBGrid5 = nullptr;
    cs::ui::DbGrid* DBGrid6 = nullptr;
    QLineEdit* ContractNumSum = nullptr;
    QLineEdit* ContractAmountSum = nullptr;
    QAbstractButton* SaveContract = nullptr;
    QAbstractButton* ModifyContract = nullptr;
    QAbstractButton* ProductAdd = nullptr;
    QAbstractButton* ProductModify = nullptr;
    QAbstractButton* ProductDelete = nullptr;
};

inline QPointer<TfContract_Add> fContract_Add;

} // namespace cs::sales
