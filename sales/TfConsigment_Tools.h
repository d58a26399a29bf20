/*
 * Declares the window for the tools lent with one shipment. SetShipmentInfo stores the shipment's
 * number and header texts, and PrepareForm, which can throw, opens the table filtered on that
 * number. fConsigment_Tools points at the open window and, being a QPointer, reads null once that
 * window is destroyed.
 */
#pragma once
#include "common/MasterForm.h"

#include <QPointer>
#include <QString>

class QLabel;
class QPushButton;

namespace cs::db { class Dataset; }
namespace cs::ui { class DbGrid; }

namespace cs::sales {

// "发货的同时附带工具类用品": the tools lent with one shipment, kept by its number alone.
class TfConsigment_Tools : public cs::masterdata::MasterForm {
    Q_OBJECT
public:
    explicit TfConsigment_Tools(QWidget* parent = nullptr);

    void SetShipmentInfo(const QString& consigId, const QString& dateText, const QString& customerTitle,
                         const QString& tel, const QString& rel, const QString& addr);
    // Throws cs::db::DbError.
    void PrepareForm();

public slots:
    void AddClick();
    void DeleteClick();
    void SaveClick();
    void CancelClick();
    void PrinterClick();
    void Exit_FormClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Table_ToolsAfterInsert();
    void Table_ToolsBeforePost();

    // The number filters and stamps the rows. The date, phone, contact and address go only into
    // the printed header; the title goes there and into the window's heading.
    QString m_consigId, m_dateText, m_title, m_tel, m_rel, m_addr;
    cs::db::Dataset* Table_Tools = nullptr;
    cs::ui::DbGrid* DBGrid1 = nullptr;
    QLabel* LB_Title = nullptr;
    QPushButton* Add = nullptr;
    QPushButton* Delete = nullptr;
    QPushButton* Save = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Printer = nullptr;
    QPushButton* Exit_Form = nullptr;
};

inline QPointer<TfConsigment_Tools> fConsigment_Tools;

} // namespace cs::sales
