/*
 * Fills a CodeListSpec for sales departments in sale_Depart and passes it to the TInitCodeList
 * base on construction.
 */
#include "masterdata/TInit_Depart.h"
#include "platform/db/Dataset.h"

namespace cs::masterdata {

CodeListSpec TInit_Depart::Spec()
{
    CodeListSpec s;
    s.className = QStringLiteral("TInit_Depart");
    s.caption = QStringLiteral("销售部门");
    s.tableComponent = QStringLiteral("Table_Depart");
    s.table = QStringLiteral("sale_Depart");
    s.gridName = QStringLiteral("DBGrid_Depart");
    s.fields = {{"UniqueID", {}, 0}, {"DepartID", QStringLiteral("部门编码"), 20}, {"Name", QStringLiteral("部门名称"), 20},
                {"Manager", QStringLiteral("部门经理"), 20}};
    s.gridColumns = {"DepartID", "Name", "Manager"};
    s.code = "DepartID";
    // Manager is shown and editable but not required; only DepartID and Name must be filled.
    s.required = {"DepartID", "Name"};
    s.incompleteMessage = QStringLiteral("输入不完整，不能保存。");
    s.duplicateMessage = QStringLiteral("输入的部门编码重复了，不能保存。");
    // No referring table is named, and the Free rule applies to deletion.
    s.deleteRule = CodeListSpec::DeleteRule::Free;
    s.presetNew = [](cs::db::Dataset& t) { t.setValue("DepartID", QString()); };
    return s;
}

TInit_Depart::TInit_Depart(QWidget* parent) : TInitCodeList(Spec(), parent) {}

} // namespace cs::masterdata
