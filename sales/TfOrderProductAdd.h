#pragma once
#include "platform/ui/Form.h"

#include <QPointer>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cs::db { class Dataset; }
namespace cs::ui { class DbGrid; }

namespace cs::sales {

// Cumulative lengths of the product codes of the three levels; 3, 5 and 7 when sale_ProductDigit
// has no row.
struct ProductCodeLengths {
    int l1 = 3;
    int l2 = 5;
    int l3 = 7;
};
ProductCodeLengths readProductCodeLengths();

// The contract's price less its discount, written as it computes (no rounding to the cent):
// 120 less 15 % gives "102", 33.33 less 10 % gives "29.997".
QString discountedPrice(double price, double discount);

// "订单产品处理": one order line of a contract, entered from the product tree (three linked
// grids), by code (three drop-down lists) or as free text, with the price from the contract's
// price list less its discount when "自动价格" is ticked.
class TfOrderProductAdd : public cs::ui::Form {
    Q_OBJECT
public:
    explicit TfOrderProductAdd(QWidget* parent = nullptr);
    ~TfOrderProductAdd() override;

    // addFlag 1: a new line; 0: the line uniqueId of the contract.
    void SetParams(const QString& contractId, int addFlag, int uniqueId);
    // Throws cs::db::DbError when the database cannot be read.
    void PrepareForm();

    void TakeGridProduct();
    void TakeCodeProduct();
    void LookupPrice();

public slots:
    void Object_DBGrid_OneCellClick();
    void Object_DBGrid_TwoCellClick();
    void Object_DBGrid_ThreeCellClick();
    void ComboBox_OneChange();
    void ComboBox_TwoChange();
    void ComboBox_ThreeChange();
    void AddProductClick();
    void SaveProductClick();
    void ExitFormClick();
    void OptionClick();
    void CodeInputClick();
    void HelpClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A level-2 table filtered on the current level-1 row, and so on; empty when the level above
    // has no current row, so no level shows the rows of another product.
    void filterTwo();
    void filterThree();
    void setGridsEnabled(bool on);
    void fillComboTwo();
    void fillComboThree();

    QString m_contractId;
    int m_addFlag = 1;
    int m_uniqueId = 0;
    QString m_priceId;
    double m_discount = 0;
    ProductCodeLengths m_len;

    cs::db::Dataset* Table_One = nullptr;
    cs::db::Dataset* Table_Two = nullptr;
    cs::db::Dataset* Table_Three = nullptr;
    cs::ui::DbGrid* Object_DBGrid_One = nullptr;
    cs::ui::DbGrid* Object_DBGrid_Two = nullptr;
    cs::ui::DbGrid* Object_DBGrid_Three = nullptr;
    QLineEdit* Name = nullptr;
    QLineEdit* Model = nullptr;
    QLineEdit* Spec = nullptr;
    QLineEdit* Num = nullptr;
    QLineEdit* Price = nullptr;
    QLineEdit* OneID = nullptr;
    QLineEdit* TwoID = nullptr;
    QLineEdit* ThreeID = nullptr;
    QLabel* CodeLabel = nullptr;
    QComboBox* ComboBox_One = nullptr;
    QComboBox* ComboBox_Two = nullptr;
    QComboBox* ComboBox_Three = nullptr;
    QCheckBox* CodeInput = nullptr;
    QCheckBox* DirectInput = nullptr;
    QCheckBox* AutoAdd = nullptr;
    QCheckBox* CheckBox = nullptr;
    QPushButton* AddProduct = nullptr;
    QPushButton* SaveProduct = nullptr;
    QPushButton* ExitForm = nullptr;
    QPushButton* Option = nullptr;
    QPushButton* Help = nullptr;
    QWidget* OptionPanel = nullptr;
};

inline QPointer<TfOrderProductAdd> fOrderProductAdd;

} // namespace cs::sales
