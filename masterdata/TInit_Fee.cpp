/*
 * Fills a CodeListSpec for fee items in sale_FeeType and passes it to the TInitCodeList base on
 * construction.
 */
#include "masterdata/TInit_Fee.h"
#include "platform/db/Dataset.h"

namespace cs::masterdata {

CodeListSpec TInit_Fee::Spec()
{
    CodeListSpec s;
    s.className = QStringLiteral("TInit_Fee");
    s.caption = QStringLiteral("费用项目分类");
    s.tableComponent = QStringLiteral("Table_Fee");
    s.table = QStringLiteral("sale_FeeType");
    s.gridName = QStringLiteral("DBGrid_Fee");
    s.fields = {{"UniqueID", {}, 0}, {"FeeID", QStringLiteral("项目编码"), 20}, {"Name", QStringLiteral("项目名称"), 50}};
    s.gridColumns = {"FeeID", "Name"};
    s.code = "FeeID";
    s.required = {"FeeID", "Name"};
    s.incompleteMessage = QStringLiteral("输入不完整，不能保存。");
    s.duplicateMessage = QStringLiteral("输入的项目编码重复了，不能保存。");
    // sale_FeeManager.FeeID is named as the referring column for the Referenced delete rule, with
    // codeLock set and its own refusal message.
    s.refTable = "sale_FeeManager";
    s.refColumn = "FeeID";
    s.refusalMessage = QStringLiteral("该费用项目有记录，不能删除。");
    s.codeLock = true;
    s.deleteRule = CodeListSpec::DeleteRule::Referenced;
    // New rows start with an empty FeeID.
    s.presetNew = [](cs::db::Dataset& t) { t.setValue("FeeID", QString()); };
    return s;
}

TInit_Fee::TInit_Fee(QWidget* parent) : TInitCodeList(Spec(), parent) {}

} // namespace cs::masterdata
