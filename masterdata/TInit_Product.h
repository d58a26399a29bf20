#pragma once
#include "common/MasterForm.h"

#include <QVariant>

class QAbstractButton;

namespace cs::db { class Dataset; }
namespace cs::ui { class DbGrid; }

namespace cs::masterdata {

// "产品编码": the three-level product code tree in three linked grids. A lower grid shows the
// children of the row selected above it; the add buttons give a new child that parent and a
// parent is not deleted while its children are shown.
class TInit_Product : public MasterForm {
    Q_OBJECT
public:
    explicit TInit_Product(QWidget* parent = nullptr);
    void PrepareForm();

    cs::db::Dataset* tableOne() const { return Table_One; }
    cs::db::Dataset* tableTwo() const { return Table_Two; }
    cs::db::Dataset* tableThree() const { return Table_Three; }

public slots:
    void One_AddClick();
    void Two_AddClick();
    void Three_AddClick();
    void One_DeleteClick();
    void Two_DeleteClick();
    void ThreeDeleteClick();
    void HelpClick();
    void Form_ExitClick();
    void DBGrid_OneCellClick();
    void DBGrid_TwoCellClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void DBGrid_OneExit();
    void DBGrid_TwoExit();
    void DBGrid_ThreeExit();
    void Table_OneAfterInsert();
    void Table_OneBeforePost();
    void Table_OneAfterPost();
    void Table_TwoBeforeInsert();
    void Table_TwoAfterInsert();
    void Table_TwoBeforePost();
    void Table_TwoAfterPost();
    void Table_ThreeBeforeInsert();
    void Table_ThreeAfterInsert();
    void Table_ThreeBeforePost();

    // Filters a lower level to the children of code (null: no rows). False when a pending row
    // of that level was refused and the level still shows the old rows.
    bool filterLevel(cs::db::Dataset* t, const QString& column, const QVariant& code, QVariant& shown);
    void selectLevelOne();
    void selectLevelTwo();
    bool postPending(cs::db::Dataset* t);

    cs::db::Dataset* Query_GroupName = nullptr;
    cs::db::Dataset* Table_One = nullptr;
    cs::db::Dataset* Table_Two = nullptr;
    cs::db::Dataset* Table_Three = nullptr;
    cs::ui::DbGrid* DBGrid_One = nullptr;
    cs::ui::DbGrid* DBGrid_Two = nullptr;
    cs::ui::DbGrid* DBGrid_Three = nullptr;
    // The parent codes the lower grids show; new children take these.
    QVariant m_oneShown, m_twoShown;
    bool m_prepared = false;
};

inline QPointer<TInit_Product> Init_Product;

} // namespace cs::masterdata
