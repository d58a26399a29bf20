/*
 * Describes the salesman list as a CodeListSpec, including its required fields and its duplicate
 * and deletion messages. The constructor passes the spec to TInitCodeList, so this list and the
 * category list share the same window code.
 */
#include "masterdata/TInit_Sales.h"
#include "platform/db/Dataset.h"

namespace cs::masterdata {

CodeListSpec TInit_Sales::Spec()
{
    CodeListSpec s;
    s.className = QStringLiteral("TInit_Sales");
    s.caption = QStringLiteral("销售人员名单");
    s.tableComponent = QStringLiteral("Table_Sales");
    s.table = QStringLiteral("sale_Sales");
    s.gridName = QStringLiteral("DBGrid_Sales");
    // DepartID, Call and BackTel have no label and are left out of gridColumns. Depart and
    // DepartID are stored side by side.
    s.fields = {{"DepartID", {}, 20}, {"Depart", QStringLiteral("部门"), 0}, {"SalesID", QStringLiteral("销售员编号"), 20},
                {"Name", QStringLiteral("姓名"), 8}, {"Mobile", QStringLiteral("手机"), 20}, {"Call", {}, 20},
                {"Email", QStringLiteral("电子信箱"), 20}, {"Tel", QStringLiteral("办公电话"), 50},
                {"HomeTel", QStringLiteral("家庭电话"), 50}, {"BackTel", {}, 50}, {"Addr", QStringLiteral("常住地址"), 50},
                {"Post", QStringLiteral("邮编"), 8}};
    s.gridColumns = {"Depart", "SalesID", "Name", "Tel", "Mobile", "Email", "HomeTel", "Addr", "Post"};
    s.code = "SalesID";
    // DepartID is required although it is not a grid column, and presetNew blanks it on every new
    // row.
    s.required = {"DepartID", "Depart", "SalesID", "Name"};
    s.incompleteMessage = QStringLiteral("输入的销售员编号和名称不完成，不能保存。");
    s.duplicateMessage = QStringLiteral("输入的销售员编号重复了，不能保存。");
    // Names the contract column that refers to a salesman, paired with the refusal message for
    // deleting one.
    s.refTable = "sale_Contract";
    s.refColumn = "SalesID";
    s.refusalMessage = QStringLiteral("这个销售员已经有合同，不能删除。");
    s.codeLock = true;
    s.deleteRule = CodeListSpec::DeleteRule::Sales;
    s.buttons = CodeListSpec::Buttons::Sales;
    s.presetNew = [](cs::db::Dataset& t) { t.setValue("DepartID", QString()); };
    return s;
}

TInit_Sales::TInit_Sales(QWidget* parent) : TInitCodeList(Spec(), parent) {}

} // namespace cs::masterdata
