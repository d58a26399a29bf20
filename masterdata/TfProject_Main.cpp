/*
 * Builds the project form, where one dataset of projects drives a browse grid and bound edits and
 * a second dataset of contacts follows it by ProjectID in another grid. Dataset hooks carry the
 * rules: a project posts only with a code and a name, and a new code only when no stored project
 * has it. Every project post reopens the contacts, and a contact can only start once its project
 * is stored. PrepareForm opens the datasets, projects before the contacts linked to them. Closing
 * discards pending edits in both datasets, and printing hands the current code to a report form.
 */
#include "masterdata/TfProject_Main.h"
#include "masterdata/Openers.h"
#include "masterdata/TNark_ProjectList.h"
#include "platform/db/Dataset.h"
#include "platform/db/FieldRules.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Opener.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace cs::masterdata {
using cs::db::Abort;
using cs::db::Dataset;
using cs::db::DsState;
using cs::ui::Messages;

TfProject_Main::TfProject_Main(QWidget* parent) : MasterForm(parent)
{
    setObjectName(QStringLiteral("TfProject_Main"));
    setWindowTitle(QStringLiteral("工程信息"));

    Table_Project = new Dataset(this);
    Table_Project->setObjectName(QStringLiteral("Table_Project"));
    Table_Project->setTable(QStringLiteral("sale_Project"));
    Table_Project->field(QStringLiteral("ProjectID")).label = QStringLiteral("工程编号");
    Table_Project->field(QStringLiteral("Name")).label = QStringLiteral("工程名称");
    Table_Project->setVisibleFields({QStringLiteral("ProjectID"), QStringLiteral("Name")});

    // The contacts follow the selected project by its code; a new contact takes that code.
    Table_List = new Dataset(this);
    Table_List->setObjectName(QStringLiteral("Table_List"));
    Table_List->setTable(QStringLiteral("sale_ProjectList"), QStringLiteral("ProjectID"));
    Table_List->setMasterLink(Table_Project, QStringLiteral("ProjectID"), QStringLiteral("ProjectID"));
    // Each entry sets a column's label and adds it to the visible list, so the grid shows the
    // columns in this array's order.
    const struct { const char* name; const char* label; } contactColumns[] = {
        {"Name", "姓名"}, {"Tel", "电话"}, {"fax", "传真"}, {"Mobile", "手机"}, {"Email", "电子信箱"}, {"Remark", "备注"}};
    QStringList visible;
    for (const auto& c : contactColumns) {
        Table_List->field(QString::fromLatin1(c.name)).label = QString::fromUtf8(c.label);
        visible << QString::fromLatin1(c.name);
    }
    Table_List->setVisibleFields(visible);

    DBGrid1 = browseGrid(QStringLiteral("DBGrid1"), Table_Project);
    // The list of projects beside the record takes what its codes and names need.
    DBGrid1->setWidthFromColumns(true);
    setEscapeLeavesGrid(DBGrid1);

    DBGrid2 = new cs::ui::DbGrid;
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setDataset(Table_List);
    limitCellText(DBGrid2, {QStringLiteral("Tel"), QStringLiteral("fax"), QStringLiteral("Mobile"), QStringLiteral("Email")});

    // Object names and field names are passed separately: the date edits are named BeginDate and
    // EndDate but bound to Begindate and Enddate.
    auto edit = [this](const char* objectName, const char* field) {
        auto* e = new cs::ui::DbEdit;
        e->setObjectName(QString::fromLatin1(objectName));
        e->bind(Table_Project, QString::fromLatin1(field));
        return e;
    };
    ProjectID = edit("ProjectID", "ProjectID");
    Name = edit("Name", "Name");
    auto* Area = edit("Area", "Area");
    auto* BeginDate = edit("BeginDate", "Begindate");
    auto* EndDate = edit("EndDate", "Enddate");
    // The description is printed with its fonts and colours; the remarks are plain notes.
    auto* Body = new cs::ui::DbMemo;
    Body->setObjectName(QStringLiteral("Body"));
    Body->bind(Table_Project, QStringLiteral("Body"), true);
    auto* Remark = new cs::ui::DbMemo;
    Remark->setObjectName(QStringLiteral("Remark"));
    Remark->bind(Table_Project, QStringLiteral("Remark"));

    auto* Add = pushButton(QStringLiteral("Add"), QStringLiteral("增加"));
    auto* Delete = pushButton(QStringLiteral("Delete"), QStringLiteral("删除"));
    auto* Save = pushButton(QStringLiteral("Save"), QStringLiteral("保存"));
    auto* Print = pushButton(QStringLiteral("Print"), QStringLiteral("打印"));
    auto* Exit_Form = pushButton(QStringLiteral("Exit_Form"), QStringLiteral("退出"));
    connect(Add, &QPushButton::clicked, this, &TfProject_Main::AddClick);
    connect(Delete, &QPushButton::clicked, this, &TfProject_Main::DeleteClick);
    connect(Save, &QPushButton::clicked, this, &TfProject_Main::SaveClick);
    connect(Print, &QPushButton::clicked, this, &TfProject_Main::printClick);
    connect(Exit_Form, &QPushButton::clicked, this, &TfProject_Main::Exit_FormClick);
    setCancelButton(Exit_Form);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("工程编号：")), 0, 0);
    fields->addWidget(ProjectID, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("工程名称：")), 0, 2);
    fields->addWidget(Name, 0, 3);
    fields->addWidget(new QLabel(QStringLiteral("施工地区：")), 1, 0);
    fields->addWidget(Area, 1, 1, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("开工时间：")), 2, 0);
    fields->addWidget(BeginDate, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("结束时间：")), 2, 2);
    fields->addWidget(EndDate, 2, 3);

    auto* right = new QVBoxLayout;
    right->addLayout(fields);
    right->addWidget(new QLabel(QStringLiteral("工程概要情况说明：")));
    // Stretch factors 3, 1 and 2 split spare height six ways: the description takes half, the
    // remarks a sixth and the contacts grid a third.
    right->addWidget(Body, 3);
    right->addWidget(new QLabel(QStringLiteral("其它备注说明内容：")));
    right->addWidget(Remark, 1);
    right->addWidget(new QLabel(QStringLiteral("工程相关联系人资料：")));
    right->addWidget(DBGrid2, 2);

    auto* body = new QHBoxLayout;
    body->addWidget(DBGrid1);
    // Only the record side stretches, so the project grid keeps the width its columns set.
    body->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {Add, Delete, Save, Print, Exit_Form})
        buttons->addWidget(b);
    auto* top = new QVBoxLayout(this);
    top->addLayout(body);
    top->addLayout(buttons);
    resize(960, 640);

    // These hooks refuse a post or an insert by throwing Abort, which stops the dataset operation
    // that called them.
    Table_Project->beforePost = [this](Dataset&) { Table_ProjectBeforePost(); };
    Table_Project->afterPost = [this](Dataset&) { Table_ProjectAfterPost(); };
    Table_List->beforeInsert = [this](Dataset&) { Table_ListBeforeInsert(); };
    setGridExitHandler(DBGrid2, [this] { DBGrid2Exit(); });
}

void TfProject_Main::PrepareForm()
{
    // The project dataset is opened first, since the contacts are linked to it.
    Table_Project->open();
    Table_List->open();
}

void TfProject_Main::AddClick()
{
    cs::ui::runAction([&] {
        // When append is refused, focus stays where it was.
        if (!Table_Project->append())
            return;
        // Focus goes to the code edit, one of the two fields a post requires.
        ProjectID->setFocus();
    });
}

void TfProject_Main::SaveClick() { saveProject(); }

bool TfProject_Main::saveProject()
{
    // With nothing pending the stored project counts as saved, so Table_ListBeforeInsert lets a
    // contact start.
    if (!Table_Project->isEditing())
        return true;
    bool posted = false;
    // When post throws, as Table_ProjectBeforePost does with Abort, the assignment never runs and
    // posted stays false.
    cs::ui::runAction([&] { posted = Table_Project->post(); });
    return posted;
}

void TfProject_Main::DeleteClick()
{
    // The contacts stay under the code: a project entered again with it finds them.
    cs::ui::runAction([&] {
        // On an empty table there is no current record to delete.
        if (!Table_Project->isEmpty())
            Table_Project->deleteRecord();
    });
}

void TfProject_Main::Table_ProjectBeforePost()
{
    if (cs::db::isMissing(Table_Project->value(QStringLiteral("ProjectID"))) || cs::db::isMissing(Table_Project->value(QStringLiteral("Name")))) {
        Messages::warning(QStringLiteral("请输入完整项目编号和项目名称，否则不能保存。"));
        throw Abort{};
    }
    // Codes compare without regard to case, as the column does.
    if (Table_Project->state() == DsState::Insert
        && cs::db::exists(QStringLiteral("SELECT 1 FROM sale_Project WHERE ProjectID = :c LIMIT 1"),
                          {{"c", Table_Project->value(QStringLiteral("ProjectID"))}})) {
        Messages::warning(QStringLiteral("输入的项目编号重复了，不能保存。"));
        throw Abort{};
    }
}

void TfProject_Main::Table_ProjectAfterPost()
{
    // A new code, or a changed one, shows the contacts filed under it.
    if (!Table_List->isActive())
        return;
    // A pending contact is posted first; when that fails the dataset is not reopened, so the entry
    // is not lost.
    if (Table_List->isEditing() && !Table_List->post())
        return;
    // Reopening rereads the contacts under the project's current code.
    Table_List->open();
}

void TfProject_Main::Table_ListBeforeInsert()
{
    // A contact belongs to a stored project: one being entered is saved first, and when that is
    // refused no contact is started. Without a project there is nothing to file it under.
    if (Table_Project->isEmpty() || !saveProject())
        throw Abort{};
}

void TfProject_Main::DBGrid2Exit()
{
    // A contact still being entered is posted as focus leaves its grid.
    if (Table_List->isEditing())
        cs::ui::runAction([&] { Table_List->post(); });
}

void TfProject_Main::printClick()
{
    if (Table_Project->isEmpty())
        return;
    // The code is copied before the report form exists, so the lambda uses a fixed value.
    const QString code = Table_Project->text(QStringLiteral("ProjectID"));
    Nark_ProjectList = new TNark_ProjectList(this);
    cs::report::runPrintForm<TNark_ProjectList>(Nark_ProjectList, [&](TNark_ProjectList& f) {
        f.SetProjectID(code);
        f.BuildReport();
    });
}

void TfProject_Main::Exit_FormClick() { close(); }

void TfProject_Main::closeEvent(QCloseEvent* e)
{
    // Contacts go before projects, details before their master; cancel drops unsaved edits, so
    // closing never saves.
    for (Dataset* t : {Table_List, Table_Project}) {
        if (t->isEditing())
            t->cancel();
        t->close();
    }
    MasterForm::closeEvent(e);
}

void OpenProject_Main(QWidget* owner) { cs::ui::openModal(fProject_Main, owner); }

} // namespace cs::masterdata
