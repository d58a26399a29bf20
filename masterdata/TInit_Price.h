#pragma once
#include "common/MasterForm.h"

namespace cs::db { class Dataset; }
namespace cs::ui { class DbGrid; }

namespace cs::masterdata {

// "价格单管理": the price lists, each with one row per path of the product tree. Only the prices
// are typed; the rows are built from the tree when a list is made and rebuilt by 更新.
class TInit_Price : public MasterForm {
    Q_OBJECT
public:
    explicit TInit_Price(QWidget* parent = nullptr);
    void PrepareForm();

    cs::db::Dataset* queryPrice() const { return Query_Price; }
    cs::db::Dataset* tablePriceSub() const { return Table_PriceSub; }
    // The code of the list whose rows are shown; empty when there is none.
    QString shownList() const { return m_shown; }

public slots:
    void DBGrid_PriceCellClick();
    void AddClick();
    void DeleteClick();
    void Button1Click();
    void PrintClick();
    void HelpClick();
    void Exit_FormClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Table_PriceSubBeforePost();
    // Shows the rows of the current list (after saving a pending price); false when a pending
    // price was refused.
    bool showCurrentList();

    cs::db::Dataset* Query_Price = nullptr;
    cs::db::Dataset* Table_PriceSub = nullptr;
    cs::ui::DbGrid* DBGrid_Price = nullptr;
    cs::ui::DbGrid* DBGrid2 = nullptr;
    QString m_shown;
    bool m_prepared = false;
};

inline QPointer<TInit_Price> Init_Price;

} // namespace cs::masterdata
