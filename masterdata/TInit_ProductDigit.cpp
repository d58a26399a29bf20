#include "masterdata/TInit_ProductDigit.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace cs::masterdata {
using cs::db::Dataset;

TInit_ProductDigit::TInit_ProductDigit(QWidget* parent) : MasterForm(parent)
{
    setObjectName(QStringLiteral("TInit_ProductDigit"));
    setWindowTitle(QStringLiteral("产品编码位数定义"));

    Table_Digit = new Dataset(this);
    Table_Digit->setObjectName(QStringLiteral("Table_Digit"));
    Table_Digit->setTable(QStringLiteral("sale_ProductDigit"));

    auto* bar = new QHBoxLayout;
    Modify = toolButton(QStringLiteral("Modify"), QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView);
    Save = toolButton(QStringLiteral("Save"), QStringLiteral("保存"), QStyle::SP_DialogSaveButton);
    Cancel = toolButton(QStringLiteral("Cancel"), QStringLiteral("取消"), QStyle::SP_DialogCancelButton);
    auto* exit = toolButton(QStringLiteral("Form_Exit"), QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{Modify, Save, Cancel, exit})
        bar->addWidget(b);
    bar->addStretch();
    connect(Modify, &QAbstractButton::clicked, this, &TInit_ProductDigit::ModifyClick);
    connect(Save, &QAbstractButton::clicked, this, &TInit_ProductDigit::SaveClick);
    connect(Cancel, &QAbstractButton::clicked, this, &TInit_ProductDigit::CancelClick);
    connect(exit, &QAbstractButton::clicked, this, &TInit_ProductDigit::Form_ExitClick);
    setCancelButton(exit);

    auto* box = new QGroupBox(QStringLiteral("定义产品三级编码的长度："));
    auto* form = new QFormLayout(box);
    auto edit = [&](const QString& name, const QString& label) {
        auto* e = new cs::ui::DbEdit;
        e->setObjectName(name);
        e->bind(Table_Digit, name);
        e->setInputMethodHints(Qt::ImhDigitsOnly);
        form->addRow(label, e);
        return e;
    };
    OneID = edit(QStringLiteral("OneID"), QStringLiteral("一级编码长度："));
    TwoID = edit(QStringLiteral("TwoID"), QStringLiteral("二级编码长度："));
    ThreeID = edit(QStringLiteral("ThreeID"), QStringLiteral("三级编码长度："));

    auto* top = new QVBoxLayout(this);
    top->addLayout(bar);
    top->addWidget(box);
    top->addWidget(new QLabel(QStringLiteral("推荐使用3-5-7长度方式，为系统默认方式")));
}

void TInit_ProductDigit::setEditing(bool editing, bool creating)
{
    setReadOnly({OneID, TwoID, ThreeID}, !editing);
    Modify->setEnabled(!editing);
    Save->setEnabled(editing);
    Cancel->setEnabled(editing && !creating);
}

void TInit_ProductDigit::PrepareForm()
{
    Table_Digit->open();
    if (Table_Digit->isEmpty()) {
        Table_Digit->append();
        setEditing(true, true);
    } else {
        setEditing(false);
    }
}

void TInit_ProductDigit::ModifyClick()
{
    cs::ui::runAction([&] {
        if (Table_Digit->edit())
            setEditing(true);
    });
}

void TInit_ProductDigit::SaveClick()
{
    if (OneID->text().isEmpty() || TwoID->text().isEmpty() || ThreeID->text().isEmpty()) {
        cs::ui::Messages::warning(QStringLiteral("必须输入完整方可保存"));
        return;
    }
    cs::ui::runAction([&] {
        if (Table_Digit->post())
            setEditing(false);
    });
}

void TInit_ProductDigit::CancelClick()
{
    cs::ui::runAction([&] {
        Table_Digit->cancel();
        setEditing(false);
    });
}

void TInit_ProductDigit::Form_ExitClick()
{
    cs::ui::runAction([&] { Table_Digit->cancel(); });
    close();
}

void TInit_ProductDigit::closeEvent(QCloseEvent* e)
{
    // An unsaved first row is discarded: the table stays empty.
    if (Table_Digit->isEditing())
        Table_Digit->cancel();
    Table_Digit->close();
    MasterForm::closeEvent(e);
}

} // namespace cs::masterdata
