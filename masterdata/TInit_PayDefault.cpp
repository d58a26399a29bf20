/*
 * Fills a CodeListSpec for the default payment terms in sale_ContractPay_1Sample and passes it to
 * the TInitCodeList base on construction.
 */
#include "masterdata/TInit_PayDefault.h"
#include "platform/db/Dataset.h"

namespace cs::masterdata {

CodeListSpec TInit_PayDefault::Spec()
{
    CodeListSpec s;
    s.className = QStringLiteral("TInit_PayDefault");
    s.caption = QStringLiteral("默认付款方式设置");
    s.tableComponent = QStringLiteral("Table_Pay");
    s.table = QStringLiteral("sale_ContractPay_1Sample");
    s.gridName = QStringLiteral("DBGrid1");
    s.fields = {{"UniqueID", {}, 0}, {"PayScale", QStringLiteral("付款比例 ( % )"), 0}, {"Payday", QStringLiteral("付款时间 ( 天 )"), 0}};
    // The grid shows Payday before PayScale, though the field list names PayScale first. Titles
    // are right-aligned for these numbers.
    s.gridColumns = {"Payday", "PayScale"};
    s.titlesRight = true;
    s.required = {"PayScale", "Payday"};
    s.incompleteMessage = QStringLiteral("输入不完整，不能保存。");
    // Besides the required check, each row is passed to validPaymentTerm with its day count and
    // percentage.
    s.valid = [](const cs::db::Dataset& t) { return validPaymentTerm(t.value("Payday"), t.value("PayScale")); };
    s.deleteRule = CodeListSpec::DeleteRule::Free;
    s.buttons = CodeListSpec::Buttons::PayDefault;
    // A new term starts at 30 days with no percentage.
    s.presetNew = [](cs::db::Dataset& t) { t.setValue("Payday", 30); };
    return s;
}

TInit_PayDefault::TInit_PayDefault(QWidget* parent) : TInitCodeList(Spec(), parent) {}

} // namespace cs::masterdata
