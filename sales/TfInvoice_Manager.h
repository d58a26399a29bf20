#pragma once
#include "platform/ui/Form.h"

#include <QPointer>
#include <QString>

class QLineEdit;
class QPushButton;
class QStyleOptionViewItem;
class QModelIndex;

namespace cs::db { class Dataset; }
namespace cs::ui { class DbGrid; }

namespace cs::sales {

// "开票管理": saved invoices with their tax split, the invoiced totals per month of a year, the
// invoice list print, and deleting or voiding an invoice.
class TfInvoice_Manager : public cs::ui::Form {
    Q_OBJECT
public:
    explicit TfInvoice_Manager(QWidget* parent = nullptr);
    // Throws cs::db::DbError.
    void PrepareForm();

    // The background of an invoice-grid cell: RGB(255, 200, 200) for an invoice whose amount is
    // 0 to the cent (a voided one), the grid's own otherwise.
    void DBGrid_InvoiceDrawColumnCell(QStyleOptionViewItem& option, const QModelIndex& index) const;

public slots:
    void Invoice_FindClick();
    void DBGrid_InvoiceCellClick();
    void DBGrid_MonthCellClick();
    void RefreshClick();
    void DBGrid2DblClick();
    void Print_RepListClick();
    void Delete_InvoiceClick();
    void AnngelClick();
    void Exit_FormClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void openList(const QString& where, const QString& order, const QVariantMap& params);
    bool listEmpty() const;
    void changeInvoice(const QString& question, void (*change)(const QString&));

    cs::db::Dataset* Object_Query_Invoice = nullptr;
    cs::db::Dataset* Object_Query_List = nullptr;
    cs::db::Dataset* Query_Month = nullptr;
    cs::ui::DbGrid* DBGrid_Invoice = nullptr;
    cs::ui::DbGrid* DBGrid2 = nullptr;
    cs::ui::DbGrid* DBGrid_Month = nullptr;
    QLineEdit* Edit_InvoiceID = nullptr;
    QLineEdit* Edit_CY = nullptr;
    QPushButton* Invoice_Find = nullptr;
    QPushButton* Refresh = nullptr;
    QPushButton* Print_RepList = nullptr;
    QPushButton* Delete_Invoice = nullptr;
    QPushButton* Anngel = nullptr;
    QPushButton* Exit_Form = nullptr;
};

inline QPointer<TfInvoice_Manager> fInvoice_Manager;

} // namespace cs::sales
