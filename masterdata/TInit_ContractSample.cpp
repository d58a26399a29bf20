#include "masterdata/TInit_ContractSample.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalHost.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace cs::masterdata {
using cs::db::Abort;
using cs::db::Dataset;

namespace {
QToolButton* formatButton(const QString& name, const QString& glyph, const QString& hint, bool checkable)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setText(glyph);
    b->setToolTip(hint);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    return b;
}
} // namespace

TInit_ContractSample::TInit_ContractSample(QWidget* parent) : MasterForm(parent)
{
    setObjectName(QStringLiteral("TInit_ContractSample"));
    setWindowTitle(QStringLiteral("合同范文"));

    Table_Sample = new Dataset(this);
    Table_Sample->setObjectName(QStringLiteral("Table_Sample"));
    Table_Sample->setTable(QStringLiteral("sale_ContractExample"));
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

    auto* fmt = new QHBoxLayout;
    ToolButtonBold = formatButton(QStringLiteral("ToolButtonBold"), QStringLiteral("B"), QStringLiteral("Bold"), true);
    ToolButtonItalics = formatButton(QStringLiteral("ToolButtonItalics"), QStringLiteral("I"), QStringLiteral("Italicize"), true);
    ToolButtonUnderline = formatButton(QStringLiteral("ToolButtonUnderline"), QStringLiteral("U"), QStringLiteral("Underline"), true);
    ToolButtonStrikeout = formatButton(QStringLiteral("ToolButtonStrikeout"), QStringLiteral("S"), QStringLiteral("Strikeout"), true);
    QFont f = ToolButtonBold->font();
    f.setBold(true);
    ToolButtonBold->setFont(f);
    f = ToolButtonItalics->font();
    f.setItalic(true);
    ToolButtonItalics->setFont(f);
    f = ToolButtonUnderline->font();
    f.setUnderline(true);
    ToolButtonUnderline->setFont(f);
    f = ToolButtonStrikeout->font();
    f.setStrikeOut(true);
    ToolButtonStrikeout->setFont(f);
    auto* left = formatButton(QStringLiteral("ToolButtonLeftJustify"), QStringLiteral("左"), QStringLiteral("Left Justify"), true);
    auto* center = formatButton(QStringLiteral("ToolButtonCenterJustify"), QStringLiteral("中"), QStringLiteral("Center Justify"), true);
    auto* right = formatButton(QStringLiteral("ToolButtonRightJustify"), QStringLiteral("右"), QStringLiteral("Right Justify"), true);
    left->setChecked(true);
    auto* align = new QButtonGroup(this);
    align->setExclusive(true);
    for (QToolButton* b : {left, center, right})
        align->addButton(b);
    auto* colour = formatButton(QStringLiteral("ToolButton11"), QStringLiteral("颜色"), QStringLiteral("Color"), false);
    auto* font = formatButton(QStringLiteral("ToolButton12"), QStringLiteral("字体"), QStringLiteral("Font"), false);
    for (QToolButton* b : {ToolButtonBold, ToolButtonItalics, ToolButtonUnderline, ToolButtonStrikeout, left, center, right, colour, font})
        fmt->addWidget(b);
    fmt->addStretch();
    connect(ToolButtonBold, &QToolButton::clicked, this, &TInit_ContractSample::ToolButtonBoldClick);
    connect(ToolButtonItalics, &QToolButton::clicked, this, &TInit_ContractSample::ToolButtonItalicsClick);
    connect(ToolButtonUnderline, &QToolButton::clicked, this, &TInit_ContractSample::ToolButtonUnderlineClick);
    connect(ToolButtonStrikeout, &QToolButton::clicked, this, &TInit_ContractSample::ToolButtonStrikeoutClick);
    connect(left, &QToolButton::clicked, this, &TInit_ContractSample::ToolButtonLeftJustifyClick);
    connect(center, &QToolButton::clicked, this, &TInit_ContractSample::ToolButtonCenterJustifyClick);
    connect(right, &QToolButton::clicked, this, &TInit_ContractSample::ToolButtonRightJustifyClick);
    connect(colour, &QToolButton::clicked, this, &TInit_ContractSample::ToolButton11Click);
    connect(font, &QToolButton::clicked, this, &TInit_ContractSample::ToolButton12Click);

    auto* box = new QGroupBox(QStringLiteral("合同范本定义"));
    auto* boxLayout = new QVBoxLayout(box);
    auto* titleRow = new QHBoxLayout;
    Title = new cs::ui::DbEdit;
    Title->setObjectName(QStringLiteral("Title"));
    Title->bind(Table_Sample, QStringLiteral("Title"));
    titleRow->addWidget(new QLabel(QStringLiteral("合同标题：")));
    titleRow->addWidget(Title);
    boxLayout->addLayout(titleRow);
    boxLayout->addLayout(fmt);
    Content = new cs::ui::DbMemo;
    Content->setObjectName(QStringLiteral("Content"));
    Content->bind(Table_Sample, QStringLiteral("Content"), true);
    boxLayout->addWidget(Content);

    auto* top = new QVBoxLayout(this);
    top->addLayout(bar);
    top->addWidget(box);
    resize(720, 520);

    Table_Sample->beforePost = [this](Dataset&) { Table_SampleBeforePost(); };
}

void TInit_ContractSample::PrepareForm() { Table_Sample->open(); }

void TInit_ContractSample::PriRecClick() { cs::ui::runAction([&] { Table_Sample->prior(); }); }
void TInit_ContractSample::NextRecClick() { cs::ui::runAction([&] { Table_Sample->next(); }); }

void TInit_ContractSample::AddClick()
{
    cs::ui::runAction([&] {
        if (!Table_Sample->isEditing())
            Table_Sample->append();
    });
}

void TInit_ContractSample::DeleteClick()
{
    cs::ui::runAction([&] {
        if (!Table_Sample->isEmpty())
            Table_Sample->deleteRecord();
    });
}

void TInit_ContractSample::SaveClick()
{
    cs::ui::runAction([&] {
        if (Table_Sample->isEditing())
            Table_Sample->post();
    });
}

void TInit_ContractSample::CancelClick() { cs::ui::runAction([&] { Table_Sample->cancel(); }); }

void TInit_ContractSample::ExitClick() { close(); }

void TInit_ContractSample::closeEvent(QCloseEvent* e)
{
    if (Table_Sample->isEditing())
        Table_Sample->cancel();
    Table_Sample->close();
    MasterForm::closeEvent(e);
}

void TInit_ContractSample::Table_SampleBeforePost()
{
    if (Title->text().isEmpty() || Content->toPlainText().isEmpty()) {
        cs::ui::Messages::information(QStringLiteral("请完整输入合同范文的标题和内容。"));
        throw Abort{};
    }
}

// ---------------------------------------------------------------- formatting bar

void TInit_ContractSample::ToolButtonBoldClick()
{
    QTextCharFormat f;
    f.setFontWeight(ToolButtonBold->isChecked() ? QFont::Bold : QFont::Normal);
    Content->mergeCurrentCharFormat(f);
}

void TInit_ContractSample::ToolButtonItalicsClick()
{
    QTextCharFormat f;
    f.setFontItalic(ToolButtonItalics->isChecked());
    Content->mergeCurrentCharFormat(f);
}

void TInit_ContractSample::ToolButtonUnderlineClick()
{
    QTextCharFormat f;
    f.setFontUnderline(ToolButtonUnderline->isChecked());
    Content->mergeCurrentCharFormat(f);
}

void TInit_ContractSample::ToolButtonStrikeoutClick()
{
    QTextCharFormat f;
    f.setFontStrikeOut(ToolButtonStrikeout->isChecked());
    Content->mergeCurrentCharFormat(f);
}

void TInit_ContractSample::ToolButtonLeftJustifyClick() { Content->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); }
void TInit_ContractSample::ToolButtonCenterJustifyClick() { Content->setAlignment(Qt::AlignHCenter); }
void TInit_ContractSample::ToolButtonRightJustifyClick() { Content->setAlignment(Qt::AlignRight | Qt::AlignAbsolute); }

void TInit_ContractSample::ToolButton11Click()
{
    QColorDialog dlg(Content->textColor(), this);
    dlg.setObjectName(QStringLiteral("ColorDialog1"));
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    if (cs::ui::execModal(&dlg) != QDialog::Accepted)
        return;
    QTextCharFormat f;
    f.setForeground(dlg.selectedColor());
    Content->mergeCurrentCharFormat(f);
}

void TInit_ContractSample::ToolButton12Click()
{
    QFontDialog dlg(Content->currentFont(), this);
    dlg.setObjectName(QStringLiteral("FontDialog1"));
    dlg.setOption(QFontDialog::DontUseNativeDialog);
    if (cs::ui::execModal(&dlg) != QDialog::Accepted)
        return;
    const QFont font = dlg.selectedFont();
    QTextCharFormat f;
    f.setFontWeight(font.weight());
    f.setFontItalic(font.italic());
    f.setFontUnderline(font.underline());
    f.setFontStrikeOut(font.strikeOut());
    if (font.pointSizeF() > 0)
        f.setFontPointSize(font.pointSizeF());
    f.setFontFamilies({font.family()});
    Content->mergeCurrentCharFormat(f);
}

} // namespace cs::masterdata
