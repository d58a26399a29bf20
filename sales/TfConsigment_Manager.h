#pragma once
#include "platform/ui/Form.h"

#include <QPointer>
#include <QString>

class QLineEdit;
class QPushButton;

namespace cs::db { class Dataset; }
namespace cs::ui { class DbGrid; }

namespace cs::sales {

// "发货单管理中心": saved shipments with their totals, by month and week of a year or by a find;
// their two notes, their tools, and their modification or deletion.
class TfConsigment_Manager : public cs::ui::Form {
    Q_OBJECT
public:
    explicit TfConsigment_Manager(QWidget* parent = nullptr);
    // Throws cs::db::DbError.
    void PrepareForm();
    // After a shipment was replaced: the list again with its current query, standing on consigId.
    void ReloadAt(const QString& consigId);

    // The week names of the week grid: "第一周" for the week that holds day 1 of the month.
    static QString WeekName(int year, int month, int week);

public slots:
    void Consig_FindClick();
    void DBGrid_ConsigCellClick();
    void DBGrid2DblClick();
    void DBGrid_MonthCellClick();
    void DBGrid_WeekCellClick();
    void RefreshClick();
    void Print_Rep1Click();
    void Print_Rep2Click();
    void Send_ModifyClick();
    void Send_DeleteClick();
    void ToolClick();
    void Send_ExitClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // The shipment list over the given condition and order (fixed texts; values are bound).
    void openList(const QString& where, const QString& order, const QVariantMap& params);
    bool listEmpty() const;
    QString currentConsigId() const;
    void printNote(bool withPrices);

    int m_weekYear = 0;
    int m_weekMonth = 0;

    cs::db::Dataset* Object_Query_Consig = nullptr;
    cs::db::Dataset* Object_Query_ConsigLIst = nullptr;
    cs::db::Dataset* Query_Month = nullptr;
    cs::db::Dataset* Query_Week = nullptr;
    cs::ui::DbGrid* DBGrid_Consig = nullptr;
    cs::ui::DbGrid* DBGrid2 = nullptr;
    cs::ui::DbGrid* DBGrid_Month = nullptr;
    cs::ui::DbGrid* DBGrid_Week = nullptr;
    QLineEdit* Edit_CY = nullptr;
    QLineEdit* Edit_ConsigID = nullptr;
    QPushButton* Refresh = nullptr;
    QPushButton* Consig_Find = nullptr;
    QPushButton* Print_Rep1 = nullptr;
    QPushButton* Print_Rep2 = nullptr;
    QPushButton* Send_Modify = nullptr;
    QPushButton* Send_Delete = nullptr;
    QPushButton* Tool = nullptr;
    QPushButton* Send_Exit = nullptr;
};

inline QPointer<TfConsigment_Manager> fConsigment_Manager;

} // namespace cs::sales
