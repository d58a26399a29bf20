#include "masterdata/TInit_Company.h"
#include "platform/db/Dataset.h"
#include "platform/format/NumberFormat.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace cs::masterdata {
using cs::db::Dataset;

namespace {
constexpr int kMaxDigit = 10;
}

TInit_Company::TInit_Company(QWidget* parent) : MasterForm(parent)
{
    setObjectName(QStringLiteral("TInit_Company"));
    setWindowTitle(QStringLiteral("用户单位信息"));

    Table_Company = new Dataset(this);
    Table_Company->setObjectName(QStringLiteral("Table_Company"));
    Table_Company->setTable(QStringLiteral("sale_Company"));
    const std::pair<const char*, int> sizes[] = {{"Name", 50}, {"Tel", 50}, {"Fax", 50}, {"Addr", 50},
                                                 {"Post", 10}, {"Http", 50}, {"Email", 50}};
    for (const auto& [n, size] : sizes)
        Table_Company->field(QLatin1String(n)).size = size;

    auto* bar = new QHBoxLayout;
    Modify = toolButton(QStringLiteral("Modify"), QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView);
    Save = toolButton(QStringLiteral("Save"), QStringLiteral("保存"), QStyle::SP_DialogSaveButton);
    Cancel = toolButton(QStringLiteral("Cancel"), QStringLiteral("取消"), QStyle::SP_DialogCancelButton);
    auto* exit = toolButton(QStringLiteral("Form_Exit"), QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{Modify, Save, Cancel, exit})
        bar->addWidget(b);
    bar->addStretch();
    connect(Modify, &QAbstractButton::clicked, this, &TInit_Company::ModifyClick);
    connect(Save, &QAbstractButton::clicked, this, &TInit_Company::SaveClick);
    connect(Cancel, &QAbstractButton::clicked, this, &TInit_Company::CancelClick);
    connect(exit, &QAbstractButton::clicked, this, &TInit_Company::Form_ExitClick);
    setCancelButton(exit);

    auto* box = new QGroupBox(QStringLiteral("输入单位基本资料，本信息将显示在送货单和报表中"));
    auto* grid = new QGridLayout(box);
    int row = 0;
    auto edit = [&](const QString& objName, const QString& column, const QString& label) {
        auto* e = new cs::ui::DbEdit;
        e->setObjectName(objName);
        e->bind(Table_Company, column);
        m_edits << e;
        grid->addWidget(new QLabel(label), row, 0, Qt::AlignRight);
        grid->addWidget(e, row, 1);
        ++row;
        return e;
    };
    name = edit(QStringLiteral("name"), QStringLiteral("Name"), QStringLiteral("单位全称："));
    auto* star = new QLabel(QStringLiteral("*"));
    star->setStyleSheet(QStringLiteral("color: red;"));
    grid->addWidget(star, 0, 2);
    edit(QStringLiteral("Tel"), QStringLiteral("Tel"), QStringLiteral("电话："));
    edit(QStringLiteral("Fax"), QStringLiteral("Fax"), QStringLiteral("传真："));
    edit(QStringLiteral("addr"), QStringLiteral("Addr"), QStringLiteral("通讯地址："));
    edit(QStringLiteral("post"), QStringLiteral("Post"), QStringLiteral("邮编："));
    edit(QStringLiteral("http"), QStringLiteral("Http"), QStringLiteral("网址："));
    edit(QStringLiteral("email"), QStringLiteral("Email"), QStringLiteral("电子信箱："));
    DBEdit1 = edit(QStringLiteral("DBEdit1"), QStringLiteral("PageWidth"), QStringLiteral("发货单纸张大小定义  宽度："));
    DBEdit2 = edit(QStringLiteral("DBEdit2"), QStringLiteral("PageHeight"), QStringLiteral("高度："));
    DBEdit3 = edit(QStringLiteral("DBEdit3"), QStringLiteral("Digit"), QStringLiteral("小数位："));
    for (cs::ui::DbEdit* e : {DBEdit1, DBEdit2, DBEdit3})
        e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

    auto* top = new QVBoxLayout(this);
    top->addLayout(bar);
    top->addWidget(box);
}

void TInit_Company::setMode(Mode m)
{
    QList<QWidget*> controls;
    for (auto* e : m_edits)
        controls << e;
    setReadOnly(controls, m == Mode::Browsing);
    Modify->setEnabled(m == Mode::Browsing);
    Save->setEnabled(m != Mode::Browsing);
    Cancel->setEnabled(m == Mode::Editing);
}

void TInit_Company::PrepareForm()
{
    Table_Company->open();
    if (Table_Company->isEmpty()) {
        Table_Company->append();
        setMode(Mode::Creating);
    } else {
        setMode(Mode::Browsing);
    }
}

void TInit_Company::ModifyClick()
{
    cs::ui::runAction([&] {
        if (Table_Company->edit())
            setMode(Mode::Editing);
    });
}

bool TInit_Company::checkNumbers()
{
    for (cs::ui::DbEdit* e : {DBEdit1, DBEdit2}) {
        const QString t = e->text().trimmed();
        if (t.isEmpty())
            continue;
        const auto v = cs::fmt::parseNumber(t);
        if (!v || *v < 0) {
            cs::ui::Messages::warning(QStringLiteral("发货单纸张的宽度和高度必须是数字，请重新输入。"));
            e->setFocus();
            return false;
        }
    }
    const QString d = DBEdit3->text().trimmed();
    if (!d.isEmpty()) {
        const auto v = cs::fmt::parseNumber(d);
        if (!v || *v < 0 || *v > kMaxDigit || std::floor(*v) != *v) {
            cs::ui::Messages::warning(QStringLiteral("小数位必须是0到%1之间的整数，请重新输入。").arg(kMaxDigit));
            DBEdit3->setFocus();
            return false;
        }
    }
    return true;
}

void TInit_Company::SaveClick()
{
    if (name->text().isEmpty()) {
        cs::ui::Messages::warning(QStringLiteral("必须输入单位名称方可保存"));
        return;
    }
    if (!checkNumbers())
        return;
    cs::ui::runAction([&] {
        Table_Company->updateRecord();
        // Store the numbers as numbers, whatever separators were typed.
        const std::pair<cs::ui::DbEdit*, const char*> numbers[] = {{DBEdit1, "PageWidth"}, {DBEdit2, "PageHeight"}, {DBEdit3, "Digit"}};
        for (const auto& [e, column] : numbers) {
            const QString t = e->text().trimmed();
            QVariant v;
            if (!t.isEmpty())
                v = qstrcmp(column, "Digit") == 0 ? QVariant(int(*cs::fmt::parseNumber(t))) : QVariant(*cs::fmt::parseNumber(t));
            if (Table_Company->value(QLatin1String(column)) != v)
                Table_Company->setValue(QLatin1String(column), v);
        }
        if (Table_Company->post())
            setMode(Mode::Browsing);
    });
}

void TInit_Company::CancelClick()
{
    cs::ui::runAction([&] {
        Table_Company->cancel();
        setMode(Mode::Browsing);
    });
}

void TInit_Company::Form_ExitClick()
{
    cs::ui::runAction([&] { Table_Company->cancel(); });
    close();
}

void TInit_Company::closeEvent(QCloseEvent* e)
{
    if (Table_Company->isEditing())
        Table_Company->cancel();
    Table_Company->close();
    MasterForm::closeEvent(e);
}

} // namespace cs::masterdata
