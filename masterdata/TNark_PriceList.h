#pragma once
#include "platform/report/Document.h"
#include "platform/report/DataSet.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QWidget;

namespace cs::report { class Report; }

namespace cs::masterdata {

// The printed price list: one boxed line per row of the list, numbered in the order the rows
// were built, with the page line "第 n 页 共 m 页".
class TNark_PriceList : public QObject {
    Q_OBJECT
public:
    explicit TNark_PriceList(QWidget* opener = nullptr);
    ~TNark_PriceList() override;

    void SetPriceList(const QString& priceId, const QString& title, const QString& dateText);
    // Numbers the rows, reads them and lays the report out once for its page count.
    void BuildReport();
    // Shows the preview and returns when the user closes it; the program goes on meanwhile.
    void Preview();
    // The opener closes the form after the preview.
    void close();

    // Serial = 1, 2, 3 ... over the list's rows.
    void RenumberSerials();
    // The printed product code: the deepest level the row has.
    static QString Query_ReportCalcFields(const QVariant& oneId, const QVariant& twoId, const QVariant& threeId);

    const cs::report::Document& document() const { return m_doc; }
    cs::report::Report& report() { return *m_report; }

private:
    QPointer<QWidget> m_opener;
    QString m_priceId, m_title, m_date;
    std::unique_ptr<cs::report::Report> m_report;
    cs::report::Document m_doc;
};

inline QPointer<TNark_PriceList> Nark_PriceList;

} // namespace cs::masterdata
