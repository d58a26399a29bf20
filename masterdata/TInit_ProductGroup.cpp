/*
 * Describes the product category list as a CodeListSpec. The constructor passes it to
 * TInitCodeList, which builds the window from it.
 */
#include "masterdata/TInit_ProductGroup.h"
#include "platform/db/Dataset.h"

namespace cs::masterdata {

CodeListSpec TInit_ProductGroup::Spec()
{
    CodeListSpec s;
    s.className = QStringLiteral("TInit_ProductGroup");
    s.caption = QStringLiteral("产品大类定义");
    s.tableComponent = QStringLiteral("Table_ProductGroup");
    s.table = QStringLiteral("sale_ProductGroup");
    s.gridName = QStringLiteral("DBGrid1");
    // UniqueID has no label and size 0. GroupName's size of 20 matches the hidden GroupName field
    // of level-one products.
    s.fields = {{"UniqueID", {}, 0}, {"GroupName", QStringLiteral("产品大类"), 20}};
    s.gridColumns = {"GroupName"};
    s.code = "GroupName";
    s.required = {"GroupName"};
    s.incompleteMessage = QStringLiteral("输入不完整，不能保存。");
    s.deleteRule = CodeListSpec::DeleteRule::Free;
    // A new row starts with an empty category name.
    s.presetNew = [](cs::db::Dataset& t) { t.setValue("GroupName", QString()); };
    return s;
}

TInit_ProductGroup::TInit_ProductGroup(QWidget* parent) : TInitCodeList(Spec(), parent) {}

} // namespace cs::masterdata
