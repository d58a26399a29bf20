#pragma once
#include "reports/QueryForm.h"

#include <QPointer>

class QLineEdit;

namespace cs::reports {

// "应收帐款分析": what customers still owe, as the last receivables computation left it: every
// open instalment, and the ledger rows per shipment, per customer and per salesman, with the
// grand total of arrears beside the pages.
class TQArrageList : public TQueryForm {
    Q_OBJECT
public:
    explicit TQArrageList(QWidget* parent = nullptr);

    void PrepareForm();

public slots:
    void Button1Click();
    void BitBtn1Click();
    void DBGrid_ListCellClick();
    void DBGrid_ConsigCellClick();
    void DBGrid_CustomerCellClick();
    void DBGrid_SalesCellClick();
    void DBGrid_CustomerDblClick();

private:
    QLineEdit* TotalArrage = nullptr;
    cs::db::Dataset* Query_List = nullptr;
    cs::db::Dataset* Query_Consig = nullptr;
    cs::db::Dataset* Query_Customer = nullptr;
    cs::db::Dataset* Query_Sale = nullptr;
};

inline QPointer<TQArrageList> QArrageList;

// "合同余量": what is still to be shipped on contracts: every contract line with a remainder,
// and the remainders per product and per contract; the line list can be narrowed to the lines
// whose remainder is at most a number.
class TQContractLess : public TQueryForm {
    Q_OBJECT
public:
    explicit TQContractLess(QWidget* parent = nullptr);

    void PrepareForm();

public slots:
    void Filter_UnlessClick();
    void Button1Click();
    void BitBtn1Click();
    void DBGridListCellClick();
    void DBGridProductCellClick();
    void DBGridContractCellClick();
    void DBGridListDblClick();
    void DBGridContractDblClick();

private:
    QLineEdit* Edit_Unless = nullptr;
    cs::db::Dataset* Query_List = nullptr;
    cs::db::Dataset* Query_Product = nullptr;
    cs::db::Dataset* Query_Contract = nullptr;
};

inline QPointer<TQContractLess> QContractLess;

} // namespace cs::reports
