/*
 * Edits the company record of sale_Company through a column of bound edits, one per field, and
 * checks it before saving. canSave refuses a blank name, a paper width or height that is not a
 * non-negative number, and decimals that are not whole numbers from 0 to kMaxDigit. beforeSave
 * relies on those checks having passed and turns the typed text into stored numbers.
 */
#include "masterdata/TInit_Company.h"
#include "platform/db/Dataset.h"
#include "platform/db/FieldRules.h"
#include "platform/format/NumberFormat.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace cs::masterdata {

namespace {
// Upper bound for the Digit field: with 10, '10' passes and '11' is refused.
constexpr int kMaxDigit = 10;
}

TInit_Company::TInit_Company(QWidget* parent)
    : RecordForm(QStringLiteral("sale_Company"), QStringLiteral("Table_Company"), parent)
{
    setObjectName(QStringLiteral("TInit_Company"));
    setWindowTitle(QStringLiteral("用户单位信息"));

    const std::pair<const char*, int> sizes[] = {{"Name", 50}, {"Tel", 50}, {"Fax", 50}, {"Addr", 50},
                                                 {"Post", 10}, {"Http", 50}, {"Email", 50}};
    for (const auto& [n, size] : sizes)
        table()->field(QLatin1String(n)).size = size;

    auto* box = new QGroupBox(QStringLiteral("输入单位基本资料，本信息将显示在送货单和报表中"));
    auto* grid = new QGridLayout(box);
    grid->setColumnStretch(1, 1);
    QList<QWidget*> edits;
    int row = 0;
    // Each call adds a label and an edit on the next grid row and then increments row, so the call
    // order below is the row order. The red star placed at row 0 sits beside the name only because
    // name is made first.
    auto edit = [&](const QString& objName, const QString& column, const QString& label) {
        auto* e = new cs::ui::DbEdit;
        e->setObjectName(objName);
        e->bind(table(), column);
        edits << e;
        grid->addWidget(new QLabel(label), row, 0, Qt::AlignRight);
        grid->addWidget(e, row, 1);
        ++row;
        return e;
    };
    name = edit(QStringLiteral("name"), QStringLiteral("Name"), QStringLiteral("单位全称："));
    name->setMinimumWidth(300);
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
    setEdits(edits);
    mainLayout()->addWidget(box);
}

bool TInit_Company::canSave()
{
    if (cs::db::isMissing(name->text())) {
        cs::ui::Messages::warning(QStringLiteral("必须输入单位名称方可保存"));
        return false;
    }
    // An empty width or height is allowed and is later stored as null. Otherwise the text must
    // parse and be at least 0: '-5' or 'abc' is refused, and focus returns to that edit.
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
        // Digit must be a whole number from 0 to kMaxDigit: '2' passes, '2.5' fails the floor test
        // and '12' fails the bound.
        if (!v || *v < 0 || *v > kMaxDigit || std::floor(*v) != *v) {
            cs::ui::Messages::warning(QStringLiteral("小数位必须是0到%1之间的整数，请重新输入。").arg(kMaxDigit));
            DBEdit3->setFocus();
            return false;
        }
    }
    return true;
}

void TInit_Company::beforeSave()
{
    const std::pair<cs::ui::DbEdit*, const char*> numbers[] = {{DBEdit1, "PageWidth"}, {DBEdit2, "PageHeight"}, {DBEdit3, "Digit"}};
    for (const auto& [e, column] : numbers) {
        const QString t = e->text().trimmed();
        QVariant v;
        // The parse result is dereferenced without a check, so this relies on canSave having
        // accepted the text. Digit goes in as an int, the page sizes as the parsed number, and
        // empty text as a null value.
        if (!t.isEmpty())
            v = qstrcmp(column, "Digit") == 0 ? QVariant(int(*cs::fmt::parseNumber(t))) : QVariant(*cs::fmt::parseNumber(t));
        // Only values that differ are written, so an unchanged number leaves the field as it was.
        if (table()->value(QLatin1String(column)) != v)
            table()->setValue(QLatin1String(column), v);
    }
}

} // namespace cs::masterdata
