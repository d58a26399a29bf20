/*
 * A single-record form bound to sale_ProductDigit, with one numeric edit for each product level's
 * code length. The edits are bound to the form's table through table(), and canSave tests their
 * text before a save.
 */
#include "masterdata/TInit_ProductDigit.h"
#include "platform/db/Dataset.h"
#include "platform/db/FieldRules.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace cs::masterdata {

TInit_ProductDigit::TInit_ProductDigit(QWidget* parent)
    : RecordForm(QStringLiteral("sale_ProductDigit"), QStringLiteral("Table_Digit"), parent)
{
    setObjectName(QStringLiteral("TInit_ProductDigit"));
    setWindowTitle(QStringLiteral("产品编码位数定义"));

    auto* box = new QGroupBox(QStringLiteral("定义产品三级编码的长度："));
    auto* form = new QFormLayout(box);
    auto edit = [&](const QString& name, const QString& label) {
        auto* e = new cs::ui::DbEdit;
        e->setObjectName(name);
        e->bind(table(), name);
        // The hint asks only for digits; the edit has no validator.
        e->setInputMethodHints(Qt::ImhDigitsOnly);
        form->addRow(label, e);
        return e;
    };
    OneID = edit(QStringLiteral("OneID"), QStringLiteral("一级编码长度："));
    TwoID = edit(QStringLiteral("TwoID"), QStringLiteral("二级编码长度："));
    ThreeID = edit(QStringLiteral("ThreeID"), QStringLiteral("三级编码长度："));
    setEdits({OneID, TwoID, ThreeID});

    mainLayout()->addWidget(box);
    // The 3-5-7 lengths match the sizes TInit_Product gives to OneID, TwoID and ThreeID.
    mainLayout()->addWidget(new QLabel(QStringLiteral("推荐使用3-5-7长度方式，为系统默认方式")));
}

bool TInit_ProductDigit::canSave()
{
    // The edits' text is tested, not the dataset's values, and a missing entry in any of the three
    // refuses the save.
    if (cs::db::isMissing(OneID->text()) || cs::db::isMissing(TwoID->text()) || cs::db::isMissing(ThreeID->text())) {
        cs::ui::Messages::warning(QStringLiteral("必须输入完整方可保存"));
        return false;
    }
    return true;
}

} // namespace cs::masterdata
