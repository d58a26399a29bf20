#pragma once
// "综合信息查询": salesmen with their arrears, the customers of the clicked salesman and the
// receivable rows of the clicked salesman or customer; from here the contract summaries and the
// two statements of a customer.
#include "common/MasterForm.h"

#include <QPointer>

class QLineEdit;

namespace cs::db { class Dataset; }
namespace cs::ui { class DbGrid; }

namespace cs::reports {

class TQCollageInfo : public cs::masterdata::MasterForm {
    Q_OBJECT
public:
    explicit TQCollageInfo(QWidget* parent = nullptr);
    void PrepareForm();

public slots:
    void DBGrid1CellClick();
    void DBGrid2CellClick();
    void DBGrid2DblClick();
    void DBGrid3DblClick();
    void Total_CustomerClick();
    void Total_SalesClick();
    void Total_CompanyClick();
    void CheckAmountClick();
    void BitBtn1Click();
    void Exit_FormClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    bool hasRows(cs::db::Dataset* ds) const;
    // The statement period: both edits checked with the window's messages, as 'YYYY-MM-DD'.
    bool period(QString& from, QString& to);
    void showRows(const QVariant& salesId, const QVariant& customerId);

    cs::db::Dataset* Query_Sales = nullptr;
    cs::db::Dataset* Query_Customer = nullptr;
    cs::db::Dataset* Query_Contract = nullptr;
    QLineEdit* Bdate = nullptr;
    QLineEdit* Edate = nullptr;
};

inline QPointer<TQCollageInfo> QCollageInfo;

} // namespace cs::reports
