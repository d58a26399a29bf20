/*
 * Two windows over sale_LetterRegist. TfLetterRegist edits the table through Table_Letter and its
 * tool bar. TfLetterFind lists the letters and narrows them by the typed conditions.
 * declareLetterColumns gives both the same seven visible columns. In the register, Add, Modify and
 * Delete act only when no record is being edited and Save only when one is. The afterInsert hook
 * fills defaults, and the beforePost hook stops a post with a message if the number or the amount
 * is missing.
 */
#include "masterdata/TfLetterRegist.h"
#include "masterdata/Openers.h"
#include "platform/db/Clock.h"
#include "platform/db/Dataset.h"
#include "platform/db/FieldRules.h"
#include "platform/format/DateFormat.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/KeyFilters.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Opener.h"
#include "common/ExcelExport.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace cs::masterdata {
using cs::db::Abort;
using cs::db::Dataset;
using cs::ui::Messages;

namespace {

// The seven columns both windows show, in their order.
void declareLetterColumns(Dataset* ds)
{
    // Each entry is a field name, its caption and its display width. visible is built in this
    // order, so this is the column order.
    const struct { const char* name; const char* label; int width; } columns[] = {
        {"ID", "编号", 12}, {"Item", "项目", 24}, {"Name", "经手人", 10}, {"TicketCode", "票据号码", 14},
        {"Amount", "涉及费用", 12}, {"RecordDate", "日期", 11}, {"Backup", "备注", 30}};
    QStringList visible;
    for (const auto& c : columns) {
        cs::db::Field& f = ds->field(QString::fromLatin1(c.name));
        f.label = QString::fromUtf8(c.label);
        f.displayWidth = c.width;
        visible << f.name;
    }
    ds->field(QStringLiteral("Amount")).displayFormat = QStringLiteral("#,###.00");
    // Fields left out of the list are hidden.
    ds->setVisibleFields(visible);
}

} // namespace

// ---------------------------------------------------------------- the register

TfLetterRegist::TfLetterRegist(QWidget* parent) : MasterForm(parent)
{
    setObjectName(QStringLiteral("TfLetterRegist"));
    setWindowTitle(QStringLiteral("销售对外往来函件登记"));

    Table_Letter = new Dataset(this);
    Table_Letter->setObjectName(QStringLiteral("Table_Letter"));
    Table_Letter->setTable(QStringLiteral("sale_LetterRegist"));
    declareLetterColumns(Table_Letter);

    DBGrid1 = new cs::ui::DbGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataset(Table_Letter);
    limitCellText(DBGrid1, {QStringLiteral("ID"), QStringLiteral("TicketCode")});

    auto* bar = new QHBoxLayout;
    auto* Add = toolButton(QStringLiteral("Add"), QStringLiteral("增加"), QStyle::SP_FileDialogNewFolder);
    auto* Modify = toolButton(QStringLiteral("Modify"), QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView);
    auto* Delete = toolButton(QStringLiteral("Delete"), QStringLiteral("删除"), QStyle::SP_TrashIcon);
    auto* Save = toolButton(QStringLiteral("Save"), QStringLiteral("保存"), QStyle::SP_DialogSaveButton);
    auto* Find = toolButton(QStringLiteral("Find"), QStringLiteral("查找"), QStyle::SP_FileDialogContentsView);
    auto* PrintList = toolButton(QStringLiteral("PrintList"), QStringLiteral("打印"), QStyle::SP_FileIcon);
    auto* Excel = toolButton(QStringLiteral("Excel"), QStringLiteral("导出"), QStyle::SP_DriveHDIcon);
    auto* Exit_Form = toolButton(QStringLiteral("Exit_Form"), QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    for (QAbstractButton* b : {Add, Modify, Delete, Save, Find, PrintList, Excel, Exit_Form})
        bar->addWidget(b);
    bar->addStretch();
    connect(Add, &QAbstractButton::clicked, this, &TfLetterRegist::AddClick);
    connect(Modify, &QAbstractButton::clicked, this, &TfLetterRegist::ModifyClick);
    connect(Delete, &QAbstractButton::clicked, this, &TfLetterRegist::DeleteClick);
    connect(Save, &QAbstractButton::clicked, this, &TfLetterRegist::SaveClick);
    connect(Find, &QAbstractButton::clicked, this, &TfLetterRegist::FindClick);
    connect(PrintList, &QAbstractButton::clicked, this, &TfLetterRegist::PrintListClick);
    connect(Excel, &QAbstractButton::clicked, this, &TfLetterRegist::ExcelClick);
    connect(Exit_Form, &QAbstractButton::clicked, this, &TfLetterRegist::Exit_FormClick);
    setCancelButton(Exit_Form);

    auto* top = new QVBoxLayout(this);
    top->addLayout(bar);
    top->addWidget(DBGrid1);
    resize(900, 560);

    // The hooks run inside append and post. The hooks' own methods fill the new record and guard
    // the post.
    Table_Letter->afterInsert = [this](Dataset&) { Table_LetterAfterInsert(); };
    Table_Letter->beforePost = [this](Dataset&) { Table_LetterBeforePost(); };
}

// The table must be open before any tool button acts on it.
void TfLetterRegist::PrepareForm() { Table_Letter->open(); }

void TfLetterRegist::AddClick()
{
    cs::ui::runAction([&] {
        // While a record is being edited, Add does nothing, so the pending record is neither
        // posted nor replaced.
        if (!Table_Letter->isEditing())
            Table_Letter->append();
    });
}

void TfLetterRegist::ModifyClick()
{
    cs::ui::runAction([&] {
        // Modify and Delete need a current row, so they do nothing on an empty table.
        if (!Table_Letter->isEditing() && !Table_Letter->isEmpty())
            Table_Letter->edit();
    });
}

void TfLetterRegist::DeleteClick()
{
    cs::ui::runAction([&] {
        if (!Table_Letter->isEditing() && !Table_Letter->isEmpty())
            Table_Letter->deleteRecord();
    });
}

void TfLetterRegist::SaveClick()
{
    cs::ui::runAction([&] {
        // post runs the beforePost hook, whose Abort stops the post after its message.
        if (Table_Letter->isEditing())
            Table_Letter->post();
    });
}

void TfLetterRegist::Table_LetterAfterInsert()
{
    // Today's date is written in the shared date format. Amount starts at 0, so the amount check
    // in beforePost passes unless the user clears it.
    Table_Letter->setValue(QStringLiteral("RecordDate"), cs::fmt::formatDate(cs::Clock::today()));
    Table_Letter->setValue(QStringLiteral("Amount"), 0);
}

void TfLetterRegist::Table_LetterBeforePost()
{
    // Two letters may share a number; nothing else is tested.
    if (cs::db::isMissing(Table_Letter->value(QStringLiteral("ID")))) {
        Messages::information(QStringLiteral("编号必须填写才能保存。"));
        throw Abort{};
    }
    // Only null is rejected, so an amount of 0 is accepted.
    if (Table_Letter->value(QStringLiteral("Amount")).isNull()) {
        Messages::information(QStringLiteral("请填写涉及费用，无费用填0"));
        throw Abort{};
    }
}

void TfLetterRegist::FindClick() { cs::ui::openModal(fLetterFind, this); }

void TfLetterRegist::PrintListClick() { printWindowImage(this); }

void TfLetterRegist::ExcelClick()
{
    // Every column of every letter, record k in row k, no field names.
    cs::ui::runAction([&] {
        cs::reports::QueryExport job;
        job.sql = QStringLiteral("select * from sale_LetterRegist order by UniqueID");
        job.layout = cs::reports::kDataFromRow1;
        job.emptyMessage = QStringLiteral("无数据可导出。");
        job.suggestedName = QStringLiteral("往来函件登记.xlsx");
        cs::reports::exportQuery(this, job);
    });
}

void TfLetterRegist::Exit_FormClick() { close(); }

void TfLetterRegist::closeEvent(QCloseEvent* e)
{
    // A pending record is cancelled, not posted, so unsaved changes are lost when the window
    // closes.
    if (Table_Letter->isEditing())
        Table_Letter->cancel();
    Table_Letter->close();
    MasterForm::closeEvent(e);
}

void OpenLetterRegist(QWidget* owner) { cs::ui::openModal(fLetterRegist, owner); }

// ---------------------------------------------------------------- the search

TfLetterFind::TfLetterFind(QWidget* parent) : MasterForm(parent)
{
    setObjectName(QStringLiteral("TfLetterFind"));
    setWindowTitle(QStringLiteral("往来函件查找"));

    Query_Letter = new Dataset(this);
    Query_Letter->setObjectName(QStringLiteral("Query_Letter"));
    declareLetterColumns(Query_Letter);

    auto line = [](const char* name) {
        auto* e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    ID = line("ID");
    ID->setMaxLength(20);
    Item = line("Item");
    Item->setMaxLength(50);
    Name = line("Name");
    Name->setMaxLength(20);
    TicketCode = line("TicketCode");
    TicketCode->setMaxLength(50);
    Bdate = line("Bdate");
    Edate = line("Edate");
    cs::ui::dateKeysOnly(Bdate);
    cs::ui::dateKeysOnly(Edate);

    auto* DBGrid1 = browseGrid(QStringLiteral("DBGrid1"), Query_Letter);
    setEscapeLeavesGrid(DBGrid1);

    auto* Button1 = pushButton(QStringLiteral("Button1"), QStringLiteral("查找"));
    auto* Button2 = pushButton(QStringLiteral("Button2"), QStringLiteral("打印"));
    auto* Button3 = pushButton(QStringLiteral("Button3"), QStringLiteral("退出"));
    connect(Button1, &QPushButton::clicked, this, &TfLetterFind::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfLetterFind::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TfLetterFind::Button3Click);
    setCancelButton(Button3);

    auto* conditions = new QGridLayout;
    // Six conditions, two per row. Index i goes to row i / 2, with its label in column (i % 2) *
    // 2. For example, TicketCode (i = 3) lands in row 1, columns 2 and 3.
    const struct { const char* caption; QLineEdit* edit; } rows[] = {
        {"编号：", ID}, {"项目：", Item}, {"经手人：", Name}, {"票据号码：", TicketCode},
        {"开始时间：", Bdate}, {"结束时间：", Edate}};
    for (int i = 0; i < 6; ++i) {
        conditions->addWidget(new QLabel(QString::fromUtf8(rows[i].caption)), i / 2, (i % 2) * 2);
        conditions->addWidget(rows[i].edit, i / 2, (i % 2) * 2 + 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {Button1, Button2, Button3})
        buttons->addWidget(b);
    auto* top = new QVBoxLayout(this);
    top->addLayout(conditions);
    top->addWidget(DBGrid1);
    top->addLayout(buttons);
    resize(860, 520);
}

void TfLetterFind::PrepareForm()
{
    // The boxes default to the first day of this year through today. The first list still shows
    // every letter, because the range applies only once 查找 is pressed.
    const QDate today = cs::Clock::today();
    Bdate->setText(cs::fmt::formatDate(cs::fmt::firstDayOfYear(today)));
    Edate->setText(cs::fmt::formatDate(today));
    Query_Letter->setSql(QStringLiteral("select * from sale_LetterRegist order by UniqueID"));
    Query_Letter->open();
}

void TfLetterFind::Button1Click()
{
    QStringList where;
    cs::db::Params params;
    // An empty box adds no condition. A filled one adds column = :column, using the column name as
    // the parameter name, and binds the text exactly as typed.
    auto equal = [&](QLineEdit* edit, const char* column) {
        if (edit->text().isEmpty())
            return;
        where << QStringLiteral("%1 = :%1").arg(QLatin1String(column));
        params.insert(QString::fromLatin1(column), edit->text());
    };
    equal(ID, "ID");
    equal(Name, "Name");
    equal(TicketCode, "TicketCode");
    // The subject contains the text as typed: % and _ are letters here, not wildcards.
    if (!Item->text().isEmpty()) {
        where << QStringLiteral("Item LIKE :Item ESCAPE '\\'");
        params.insert(QStringLiteral("Item"), cs::db::likeContains(Item->text()));
    }
    // The range applies only when both boxes are filled. A single filled box is ignored.
    if (!Bdate->text().isEmpty() && !Edate->text().isEmpty()) {
        const std::optional<QString> from = cs::fmt::normalizeDate(Bdate->text());
        const std::optional<QString> to = cs::fmt::normalizeDate(Edate->text());
        // If either date does not parse, the list is left as it was and focus goes to the start
        // box.
        if (!from || !to) {
            Messages::warning(QStringLiteral("请输入正确的开始结束日期"));
            Bdate->setFocus();
            return;
        }
        // Both days count; a stored value carrying a time still belongs to its day.
        where << QStringLiteral("RecordDate >= :Bdate AND date(RecordDate) <= :Edate");
        params.insert(QStringLiteral("Bdate"), *from);
        params.insert(QStringLiteral("Edate"), *to);
    }
    QString sql = QStringLiteral("select * from sale_LetterRegist");
    // With no conditions, every letter is listed.
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    sql += QStringLiteral(" order by UniqueID");
    // For example, with ID and both dates filled the statement is: select * from sale_LetterRegist
    // where ID = :ID and RecordDate >= :Bdate AND date(RecordDate) <= :Edate order by UniqueID.
    // The dataset is closed before its SQL changes, and every parameter is bound before it
    // reopens.
    cs::ui::runAction([&] {
        Query_Letter->close();
        Query_Letter->setSql(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            Query_Letter->setParam(it.key(), it.value());
        Query_Letter->open();
    });
}

void TfLetterFind::Button2Click() { printWindowImage(this); }

void TfLetterFind::Button3Click() { close(); }

void TfLetterFind::closeEvent(QCloseEvent* e)
{
    Query_Letter->close();
    MasterForm::closeEvent(e);
}

} // namespace cs::masterdata
