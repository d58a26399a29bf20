/*
 * Prints a price list from a report object that this class owns itself, without the print-form
 * base. SetPriceList stores the list's ID, title and date. BuildReport renumbers the serials in
 * the database, reads the rows in serial order and appends a computed product code to each. It
 * then lays out the report, counts the pages and prepares the document into m_doc. Preview shows
 * m_doc, and close schedules the object for deletion.
 */
#include "masterdata/TNark_PriceList.h"
#include "masterdata/PriceLists.h"
#include "platform/db/Clock.h"
#include "platform/format/DateFormat.h"
#include "platform/report/Preview.h"
#include "platform/report/PrintForm.h"
#include "platform/report/Report.h"

namespace cs::masterdata {
using namespace cs::report;

TNark_PriceList::TNark_PriceList(QWidget* opener) : m_opener(opener), m_report(std::make_unique<Report>())
{
    setObjectName(QStringLiteral("TNark_PriceList"));
}

TNark_PriceList::~TNark_PriceList() = default;

void TNark_PriceList::SetPriceList(const QString& priceId, const QString& title, const QString& dateText)
{
    m_priceId = priceId;
    m_title = title;
    m_date = dateText;
}

void TNark_PriceList::RenumberSerials() { cs::masterdata::RenumberSerials(m_priceId); }

// Picks the deepest level whose text is not "0": one "A", two "A1", three "0" gives "A1". An empty
// third ID is not "0", so it is returned as it is.
QString TNark_PriceList::Query_ReportCalcFields(const QVariant& oneId, const QVariant& twoId, const QVariant& threeId)
{
    if (threeId.toString() != QLatin1String("0"))
        return threeId.toString();
    if (twoId.toString() != QLatin1String("0"))
        return twoId.toString();
    return oneId.toString();
}

void TNark_PriceList::BuildReport()
{
    // Done before the read, so ordering by serial yields 1, 2, 3 with no gaps or repeats.
    RenumberSerials();

    // Query_Report, with its calculated ProductCode.
    const DataSet rows = DataSet::fromSql(
        QStringLiteral("select * from sale_ProductPriceSub where PriceID=:Priceid order by serial"), {{"Priceid", m_priceId}});
    QStringList columns = rows.columns();
    columns << QStringLiteral("ProductCode");
    DataSet data(columns);
    data.reserve(rows.rowCount());
    for (int i = 0; i < rows.rowCount(); ++i) {
        QVariantList values = rows.row(i);
        // The product code goes last, matching the column appended to the list above.
        values << Query_ReportCalcFields(rows.value(i, "OneID"), rows.value(i, "TwoID"), rows.value(i, "ThreeID"));
        data.addRow(std::move(values));
    }

    Report& rep = *m_report;
    rep.setPaper(Paper::A4, Orientation::Portrait);
    rep.setMargins(QMarginsF(12.7, 12.7, 12.7, 12.7));
    rep.setTitle(m_title);
    rep.setData(std::move(data));
    const double w = rep.printableWidth();

    rep.title().setHeight(26);
    rep.title().label(QString(), {0, 0, w, 11}).name(QStringLiteral("LB_Title")).size(18).bold().center();
    rep.title().label(QString(), {0, 13, w * 0.65, 6}).name(QStringLiteral("LB_ID")).size(10);
    rep.title().label(QStringLiteral("打印日期：") + cs::fmt::formatDate(cs::Clock::today()), {w * 0.65, 13, w * 0.35, 6})
        .size(10).right();

    // Columns: 次序, 产品编码, 品名, 型号, 规格, 价格.
    const double widths[] = {14, 26, 44, 34, 34, w - 152};
    const char* heads[] = {"次序", "产品编码", "品名", "型号", "规格", "价格"};
    const char* fields[] = {"Serial", "ProductCode", "Name", "Model", "Spec", "Price"};
    rep.columnHeader().setHeight(7);
    rep.detail().setHeight(6.5);
    double x = 0;
    for (int i = 0; i < 6; ++i) {
        rep.columnHeader().label(QString::fromUtf8(heads[i]), {x, 0, widths[i], 7}).center().bold().frame(FrameAll);
        Element& e = rep.detail().field(QString::fromLatin1(fields[i]), {x, 0, widths[i], 6.5}).frame(FrameAll);
        // The price is shown as an amount and right-aligned; the serial is centred; the other
        // columns keep the default alignment.
        if (i == 5)
            e.mask(QStringLiteral("#,###.00")).right();
        else if (i == 0)
            e.center();
        x += widths[i];
    }

    rep.pageFooter().setHeight(8);
    addPageLine(rep, rep.pageFooter(), w);

    rep.setText(QStringLiteral("LB_Title"), m_title);
    rep.setText(QStringLiteral("LB_ID"), QStringLiteral("价格编号：") + m_priceId + QStringLiteral(" 编制日期：") + m_date);
    // countPages lays the report out once; the resulting number goes into the element named
    // TotalPage before the document is prepared.
    rep.setText(QStringLiteral("TotalPage"), QString::number(rep.countPages()));
    m_doc = rep.prepare();
}

void TNark_PriceList::Preview() { PreviewDialog::preview(m_doc, m_opener); }

// deleteLater deletes the object only once control is back in the event loop, so the caller can
// still finish using it.
void TNark_PriceList::close() { deleteLater(); }

} // namespace cs::masterdata
