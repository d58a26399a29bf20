/*
 * Fills a CodeListSpec for customer groups in sale_CustomerGroup and passes it to the
 * TInitCodeList base on construction.
 */
#include "masterdata/TInit_CustomerGroup.h"
#include "platform/db/Dataset.h"

namespace cs::masterdata {

CodeListSpec TInit_CustomerGroup::Spec()
{
    CodeListSpec s;
    s.className = QStringLiteral("TInit_CustomerGroup");
    s.caption = QStringLiteral("客户分类");
    s.tableComponent = QStringLiteral("Table_Group");
    s.table = QStringLiteral("sale_CustomerGroup");
    s.gridName = QStringLiteral("DBGrid_Group");
    // Unlike the other code lists, no UniqueID field is listed: only GroupID and GroupName, both
    // 20 wide and both required.
    s.fields = {{"GroupID", QStringLiteral("分类编码"), 20}, {"GroupName", QStringLiteral("分类名称"), 20}};
    s.gridColumns = {"GroupID", "GroupName"};
    s.code = "GroupID";
    s.required = {"GroupID", "GroupName"};
    s.incompleteMessage = QStringLiteral("输入不完整，不能保存。");
    s.duplicateMessage = QStringLiteral("输入的分类编码重复了，不能保存。");
    // No referring table or code lock is set here, and deletion follows the CancelOrDelete rule.
    s.deleteRule = CodeListSpec::DeleteRule::CancelOrDelete;
    s.presetNew = [](cs::db::Dataset& t) { t.setValue("GroupID", QString()); };
    return s;
}

TInit_CustomerGroup::TInit_CustomerGroup(QWidget* parent) : TInitCodeList(Spec(), parent) {}

} // namespace cs::masterdata
