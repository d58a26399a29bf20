/*
 * Edits contract sample texts one record at a time. The toolbar steps, adds, deletes, saves and
 * cancels on the sale_ContractExample dataset, while the title edit and the rich-text memo are
 * bound to its Title and Content. PrepareForm must open the dataset before the buttons have rows
 * to act on. A before-post hook refuses a record that lacks a title or text, and closing the
 * window drops any unsaved edit and closes the dataset.
 */
#include "masterdata/TInit_ContractSample.h"
#include "platform/db/Dataset.h"
#include "platform/db/FieldRules.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/RichTextBar.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace cs::masterdata {
using cs::db::Abort;
using cs::db::Dataset;

TInit_ContractSample::TInit_ContractSample(QWidget* parent) : MasterForm(parent)
{
    setObjectName(QStringLiteral("TInit_ContractSample"));
    setWindowTitle(QStringLiteral("合同范文"));

    Table_Sample = new Dataset(this);
    Table_Sample->setObjectName(QStringLiteral("Table_Sample"));
    Table_Sample->setTable(QStringLiteral("sale_ContractExample"));
    // Title's field size is set to 50 before the edit binds to it.
    Table_Sample->field(QStringLiteral("Title")).size = 50;

    auto* bar = new QHBoxLayout;
    auto* PriRec = toolButton(QStringLiteral("PriRec"), QStringLiteral("上一篇"), QStyle::SP_ArrowBack);
    auto* NextRec = toolButton(QStringLiteral("NextRec"), QStringLiteral("下一篇"), QStyle::SP_ArrowForward);
    auto* Add = toolButton(QStringLiteral("Add"), QStringLiteral("增加"), QStyle::SP_FileDialogNewFolder);
    auto* Delete = toolButton(QStringLiteral("Delete"), QStringLiteral("删除"), QStyle::SP_TrashIcon);
    auto* Save = toolButton(QStringLiteral("Save"), QStringLiteral("保存"), QStyle::SP_DialogSaveButton);
    auto* Cancel = toolButton(QStringLiteral("Cancel"), QStringLiteral("取消"), QStyle::SP_DialogCancelButton);
    auto* Exit = toolButton(QStringLiteral("Exit"), QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    for (QAbstractButton* b : {PriRec, NextRec, Add, Delete, Save, Cancel, Exit})
        bar->addWidget(b);
    bar->addStretch();
    connect(PriRec, &QAbstractButton::clicked, this, &TInit_ContractSample::PriRecClick);
    connect(NextRec, &QAbstractButton::clicked, this, &TInit_ContractSample::NextRecClick);
    connect(Add, &QAbstractButton::clicked, this, &TInit_ContractSample::AddClick);
    connect(Delete, &QAbstractButton::clicked, this, &TInit_ContractSample::DeleteClick);
    connect(Save, &QAbstractButton::clicked, this, &TInit_ContractSample::SaveClick);
    connect(Cancel, &QAbstractButton::clicked, this, &TInit_ContractSample::CancelClick);
    connect(Exit, &QAbstractButton::clicked, this, &TInit_ContractSample::ExitClick);
    setCancelButton(Exit);

    auto* box = new QGroupBox(QStringLiteral("合同范本定义"));
    auto* boxLayout = new QVBoxLayout(box);
    auto* titleRow = new QHBoxLayout;
    Title = new cs::ui::DbEdit;
    Title->setObjectName(QStringLiteral("Title"));
    Title->bind(Table_Sample, QStringLiteral("Title"));
    titleRow->addWidget(new QLabel(QStringLiteral("合同标题：")));
    titleRow->addWidget(Title);
    boxLayout->addLayout(titleRow);
    Content = new cs::ui::DbMemo;
    Content->setObjectName(QStringLiteral("Content"));
    Content->bind(Table_Sample, QStringLiteral("Content"), true);
    // The formatting bar works on the Content memo and sits above it.
    boxLayout->addWidget(new cs::ui::RichTextBar(Content));
    boxLayout->addWidget(Content);

    auto* top = new QVBoxLayout(this);
    top->addLayout(bar);
    top->addWidget(box);
    resize(720, 520);

    // Each post runs Table_SampleBeforePost first, and that check can stop it.
    Table_Sample->beforePost = [this](Dataset&) { Table_SampleBeforePost(); };
}

void TInit_ContractSample::PrepareForm() { Table_Sample->open(); }

void TInit_ContractSample::PriRecClick() { cs::ui::runAction([&] { Table_Sample->prior(); }); }
void TInit_ContractSample::NextRecClick() { cs::ui::runAction([&] { Table_Sample->next(); }); }

void TInit_ContractSample::AddClick()
{
    cs::ui::runAction([&] {
        // Appends only when no record is being edited, so a click while a record is open does
        // nothing.
        if (!Table_Sample->isEditing())
            Table_Sample->append();
    });
}

void TInit_ContractSample::DeleteClick()
{
    cs::ui::runAction([&] {
        // An empty table has no record to delete, so the click does nothing.
        if (!Table_Sample->isEmpty())
            Table_Sample->deleteRecord();
    });
}

void TInit_ContractSample::SaveClick()
{
    cs::ui::runAction([&] {
        // Save posts only an open edit; with nothing being edited, the click does nothing.
        if (Table_Sample->isEditing())
            Table_Sample->post();
    });
}

void TInit_ContractSample::CancelClick() { cs::ui::runAction([&] { Table_Sample->cancel(); }); }

void TInit_ContractSample::ExitClick() { close(); }

void TInit_ContractSample::closeEvent(QCloseEvent* e)
{
    // Unsaved changes are cancelled, not posted, before the dataset closes, so the before-post
    // check does not run on close.
    if (Table_Sample->isEditing())
        Table_Sample->cancel();
    Table_Sample->close();
    MasterForm::closeEvent(e);
}

void TInit_ContractSample::Table_SampleBeforePost()
{
    // The content is judged by its plain text, not its markup. Throwing Abort after the message
    // ends the post.
    if (cs::db::isMissing(Title->text()) || cs::db::isMissing(Content->toPlainText())) {
        cs::ui::Messages::information(QStringLiteral("请完整输入合同范文的标题和内容。"));
        throw Abort{};
    }
}

} // namespace cs::masterdata
