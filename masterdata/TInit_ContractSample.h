#pragma once
#include "common/MasterForm.h"

namespace cs::db { class Dataset; }
namespace cs::ui { class DbEdit; class DbMemo; }

namespace cs::masterdata {

// "合同范文": contract texts (a title and a formatted text) that contract entry copies into a
// new contract. The text is kept as Qt rich text; a plain text stored elsewhere still shows.
class TInit_ContractSample : public MasterForm {
    Q_OBJECT
public:
    explicit TInit_ContractSample(QWidget* parent = nullptr);
    void PrepareForm();
    cs::db::Dataset* table() const { return Table_Sample; }

public slots:
    void PriRecClick();
    void NextRecClick();
    void AddClick();
    void DeleteClick();
    void SaveClick();
    void CancelClick();
    void ExitClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Table_SampleBeforePost();

    cs::db::Dataset* Table_Sample = nullptr;
    cs::ui::DbEdit* Title = nullptr;
    cs::ui::DbMemo* Content = nullptr;
};

inline QPointer<TInit_ContractSample> Init_ContractSample;

} // namespace cs::masterdata
