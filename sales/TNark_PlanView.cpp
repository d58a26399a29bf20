/*
 * Prints two contract sheets, the delivery plan and the production notice, from one shared layout.
 * The differences between them come from a Definition record. Each subclass hands its file-scope
 * Definition to TNark_ContractSheet, which keeps a reference to it. BuildReport reads the contract
 * head, binds the definition's line table to the contract id, and lays out the title band, the row
 * columns and a summary with the quantity sum. The two Print functions pass the form's global
 * pointer, the owner and the contract id to printForm.
 */
#include "sales/TNark_PlanView.h"
#include "platform/db/Database.h"
#include "platform/report/DataSet.h"
#include "sales/Openers.h"
#include "sales/TNark_ContractPrint.h"

namespace cs::sales {
using namespace cs::report;

namespace {
// These records live for the whole program. That matters because TNark_ContractSheet stores a
// reference to its Definition, not a copy.
const TNark_ContractSheet::Definition kPlan{"合同发货计划单", "sale_PlanList", "发货时间", "PlanSendDate", "PlanSendNum",
                                            "本次发货计划说明备注：", "Consignment", false};
// The production notice uses a different table, date and quantity columns, and remark column. Its
// last field is true, so its head also shows the ManuSendDate line.
const TNark_ContractSheet::Definition kManufacture{"生产通知单", "sale_Manufacture", "生产时间", "MakeDate", "Num",
                                                   "本次生产安排说明备注：", "ManuRemark", true};
} // namespace

// m_def only refers to the caller's Definition, so that Definition must outlive the form, as kPlan
// and kManufacture do.
TNark_ContractSheet::TNark_ContractSheet(const Definition& def, QWidget* opener) : PrintForm(opener), m_def(def) {}

TNark_PlanView::TNark_PlanView(QWidget* opener) : TNark_ContractSheet(kPlan, opener)
{
    setObjectName(QStringLiteral("TNark_PlanView"));
}

TNark_Manufacture::TNark_Manufacture(QWidget* opener) : TNark_ContractSheet(kManufacture, opener)
{
    setObjectName(QStringLiteral("TNark_Manufacture"));
}

void TNark_ContractSheet::BuildReport()
{
    // The contract id is bound as :cContractID and is never spliced into the SQL text.
    const QVariantMap key{{"cContractID", m_contractId}};
    // Query_Contract.
    const QVariantMap head = readContractHead(m_contractId);
    // The helper reads one column of the head by its Latin-1 name. A column the head lacks yields
    // an invalid QVariant, which prints as empty text.
    auto h = [&head](const char* column) { return head.value(QString::fromLatin1(column)); };
    // Query_List. The table is the definition's own, never user text.
    Report& rep = QuickRep();
    // A table name cannot be a bound parameter, so lineTable is spliced in with arg while the
    // contract id stays bound through key.
    rep.setData(DataSet::fromSql(QStringLiteral("SELECT * FROM %1 WHERE ContractID = :cContractID ORDER BY UniqueID")
                                     .arg(QString::fromLatin1(m_def.lineTable)), key));
    rep.setPaper(Paper::A4, Orientation::Portrait);
    rep.setTitle(QString::fromUtf8(m_def.title));
    const double w = rep.printableWidth();
    const double half = w / 2;

    Band& title = rep.title();
    title.label(QString::fromUtf8(m_def.title), {0, 0, w, 11}).size(18).bold().center();
    title.sysData(SysData::Date, {0, 12, w, 6}).prefix(QStringLiteral("打印时间：")).right();
    title.label(QStringLiteral("合同编号：") + h("ContractID").toString(), {0, 18, half, 6});
    title.label(QStringLiteral("签订时间：") + dateText(h("RecordDate")), {half, 18, half, 6});
    title.label(QStringLiteral("销售员：") + h("Name").toString(), {0, 24, half, 6});
    title.label(QStringLiteral("客户名称：") + h("CustomerName").toString(), {half, 24, half, 6});
    // y is where the next head line goes. With the send-date line, the remark label moves from 30
    // to 36 and the band grows from 46 to 52.
    double y = 30;
    if (m_def.showSendDate) {
        title.label(QStringLiteral("发货时间：") + dateText(h("ManuSendDate")), {0, y, w, 6});
        y += 6;
    }
    title.label(QString::fromUtf8(m_def.remarkLabel), {0, y, w, 6});
    title.richText(h(m_def.remarkColumn).toString(), {0, y + 6, w, 8}).name(QStringLiteral("Remark")).wrap().stretch();
    title.setHeight(y + 16);

    // The fixed widths add up to 148 (26+40+28+28+26), so the remark column takes whatever
    // printable width is left.
    addColumns(rep, {{m_def.dateHeading, m_def.dateField, 26, false}, {"产品名称", "Name", 40, false},
                     {"型号", "Model", 28, false}, {"规格", "Spec", 28, false}, {"数量", m_def.numField, 26, true},
                     {"备注", "Remark", w - 148, false}}, 6.5);

    Band& sum = rep.summary();
    sum.setHeight(8);
    // The quantity column spans x 122 to 148 (26+40+28+28 = 122). The sum at 123 with width 24
    // sits inside it, one unit in from each edge.
    sum.expr(QStringLiteral("SUM(%1)").arg(QString::fromLatin1(m_def.numField)), {123, 1, 24, 6.5})
        .mask(QStringLiteral("#,###.00")).right().shrinkToFit();

    finish();
}

void PrintPlanView(QWidget* owner, const QString& contractId) { printForm(Nark_PlanView, owner, contractId); }

void PrintManufacture(QWidget* owner, const QString& contractId) { printForm(Nark_Manufacture, owner, contractId); }

} // namespace cs::sales
