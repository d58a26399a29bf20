/*
 * Declares the read-only shipment viewer and its global handle. SetConsigID only stores the
 * number; PrepareForm binds that stored number to both queries, so the number must be set first.
 */
#pragma once
#include "common/MasterForm.h"

#include <QPointer>
#include <QString>

class QPushButton;

namespace cs::db { class Dataset; }
namespace cs::ui { class DbEdit; class DbGrid; }

namespace cs::sales {

// "发货单浏览": one saved shipment, read-only: its header and its lines with amounts.
class TfConsignment_View : public cs::masterdata::MasterForm {
    Q_OBJECT
public:
    explicit TfConsignment_View(QWidget* parent = nullptr);
    void SetConsigID(const QString& consigId) { m_consigId = consigId; }
    // Throws cs::db::DbError.
    void PrepareForm();

public slots:
    void ExitFormClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QString m_consigId;
    cs::db::Dataset* Query_Main = nullptr;
    cs::db::Dataset* Query_List = nullptr;
    cs::ui::DbGrid* DBGrid_List = nullptr;
    QPushButton* ExitForm = nullptr;
};

// Handle of the one viewer window; being a QPointer, it reads null once that window is destroyed.
inline QPointer<TfConsignment_View> fConsignment_View;

} // namespace cs::sales
