#pragma once
#include "platform/report/PrintForm.h"
#include "sales/Openers.h"

namespace cs::sales {

// The two notes of one shipment, printed from the lines standing in Temp_ConsignmentList: the
// shipping note with prices and amounts, the delivery note with quantities only. One set of
// operations; the layouts differ by their definition. Custom paper, 8.27 x 5.69 inches unless the
// company record gives its own size.
class TNark_ConsigNote : public cs::report::PrintForm {
    Q_OBJECT
public:
    struct Definition {
        const char* title;        // "发货通知单"
        const char* numHeading;   // "发货数量"
        bool withPrice;           // price and amount columns
    };
    TNark_ConsigNote(const Definition& def, QWidget* opener);

    // Numbers the scratch rows, opens them, fills the company block and counts the pages.
    // Throws cs::db::DbError.
    void BuildReport();
    void SetHeader(const QString& customerTitle, const QString& consigId, const QString& salesName,
                   const QString& remark, const QString& addr, const QString& tel, const QString& rel,
                   const QString& dateText);
    void SetHeader(const ShippingNoteHeader& h)
    {
        SetHeader(h.customerTitle, h.consigId, h.salesName, h.remark, h.addr, h.tel, h.rel, h.dateText);
    }

    // SerialNo := 1, 2, 3 ... in the scratch table's order.
    static void NumberRows();
    void ShowCompanyHeader();

private:
    void layOut();
    const Definition& m_def;
};

class TNark_ConsigMain : public TNark_ConsigNote {
    Q_OBJECT
public:
    explicit TNark_ConsigMain(QWidget* opener = nullptr);
};

class TNark_ConsigSend : public TNark_ConsigNote {
    Q_OBJECT
public:
    explicit TNark_ConsigSend(QWidget* opener = nullptr);
};

inline QPointer<TNark_ConsigMain> Nark_ConsigMain;
inline QPointer<TNark_ConsigSend> Nark_ConsigSend;

} // namespace cs::sales
