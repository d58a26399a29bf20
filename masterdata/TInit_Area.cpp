/*
 * Fills a CodeListSpec for sales areas and passes it to the TInitCodeList base when the window is
 * built. The spec names table sale_Area ordered by UniqueID, the grid columns AreaID and Name, the
 * required fields and the messages.
 */
#include "masterdata/TInit_Area.h"
#include "platform/db/Dataset.h"

namespace cs::masterdata {

CodeListSpec TInit_Area::Spec()
{
    CodeListSpec s;
    s.className = QStringLiteral("TInit_Area");
    s.caption = QStringLiteral("销售地区");
    s.tableComponent = QStringLiteral("Table_Area");
    s.table = QStringLiteral("sale_Area");
    s.orderBy = QStringLiteral("UniqueID");
    s.gridName = QStringLiteral("DBGrid_Area");
    // UniqueID has no label and width 0, and it is left out of the grid columns.
    s.fields = {{"UniqueID", {}, 0}, {"AreaID", QStringLiteral("地区编码"), 20}, {"Name", QStringLiteral("地区名称"), 30}};
    s.gridColumns = {"AreaID", "Name"};
    s.code = "AreaID";
    s.required = {"AreaID", "Name"};
    s.incompleteMessage = QStringLiteral("输入不完整，不能保存。");
    s.duplicateMessage = QStringLiteral("输入的地区编码重复了，不能保存。");
    s.refTable = "sale_Customer";
    s.refColumn = "AreaID";
    s.refusalMessage = QStringLiteral("该地区有客户存在，不能删除。");
    s.codeLock = true;
    s.deleteRule = CodeListSpec::DeleteRule::Area;
    // A new row starts with an empty AreaID for the user to type.
    s.presetNew = [](cs::db::Dataset& t) { t.setValue("AreaID", QString()); };
    return s;
}

TInit_Area::TInit_Area(QWidget* parent) : TInitCodeList(Spec(), parent) {}

} // namespace cs::masterdata
