/*
 * Fills a CodeListSpec for contract groups in sale_ContractGroup, showing GroupID and Item, and
 * passes it to the TInitCodeList base on construction.
 */
#include "masterdata/TInit_ContractGroup.h"
#include "platform/db/Dataset.h"

namespace cs::masterdata {

CodeListSpec TInit_ContractGroup::Spec()
{
    CodeListSpec s;
    s.className = QStringLiteral("TInit_ContractGroup");
    s.caption = QStringLiteral("合同分类");
    s.tableComponent = QStringLiteral("Table_Fee");
    s.table = QStringLiteral("sale_ContractGroup");
    s.gridName = QStringLiteral("DBGrid_Fee");
    s.fields = {{"UniqueID", {}, 0}, {"GroupID", QStringLiteral("分类编码"), 20}, {"Item", QStringLiteral("分类名称"), 50}};
    s.gridColumns = {"GroupID", "Item"};
    s.code = "GroupID";
    s.required = {"GroupID", "Item"};
    s.incompleteMessage = QStringLiteral("输入不完整，不能保存。");
    s.duplicateMessage = QStringLiteral("输入的项目编码重复了，不能保存。");
    // sale_Contract.GroupID is named as the column that refers to a group, with its own refusal
    // message, under the Referenced delete rule.
    s.refTable = "sale_Contract";
    s.refColumn = "GroupID";
    s.refusalMessage = QStringLiteral("该合同分类有记录，不能删除。");
    s.codeLock = true;
    s.deleteRule = CodeListSpec::DeleteRule::Referenced;
    // New rows start with an empty GroupID.
    s.presetNew = [](cs::db::Dataset& t) { t.setValue("GroupID", QString()); };
    return s;
}

TInit_ContractGroup::TInit_ContractGroup(QWidget* parent) : TInitCodeList(Spec(), parent) {}

} // namespace cs::masterdata
