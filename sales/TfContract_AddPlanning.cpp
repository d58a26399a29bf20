// The contract window's delivery plan ("发货计划") and production notice ("安排生产") pages.
#include "platform/db/FieldRules.h"
#include "sales/TfContract_Add.h"
#include "platform/db/Clock.h"
#include "platform/db/Dataset.h"
#include "platform/format/DateFormat.h"
#include "platform/format/NumberFormat.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"
#include "sales/Openers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cs::sales {
using cs::db::Abort;
using cs::db::Dataset;
using cs::ui::Messages;

namespace {
// Positions in ListPage that ListPageChange compares currentIndex() with. If the pages are
// reordered these must follow, or the plan and production datasets are never opened.
enum Page { PlanPage = 3, ProductionPage = 4 };

// The grid columns of a dataset, in order: caption, text width, and whether a quantity.
struct Column {
    // Dataset field to configure, looked up by name through Dataset::field.
    const char* field;
    const char* caption;
    int size = 0;
    // When set, the field gets the amount display format and an edit format with up to fifteen
    // optional decimals.
    bool quantity = false;
};

// Applies each Column to its dataset field, then makes exactly the listed fields visible in list
// order. The initializer list is therefore the grid's column layout, and any field left out is
// hidden.
void columns(Dataset* ds, std::initializer_list<Column> list)
{
    QStringList names;
    for (const Column& c : list) {
        cs::db::Field& f = ds->field(QLatin1String(c.field));
        f.label = QString::fromUtf8(c.caption);
        f.size = c.size;
        if (c.quantity) {
            f.displayFormat = QString::fromLatin1(cs::fmt::kAmountFormat);
            // Optional digits only, so a quantity of 12.5 is edited as 12.5 and not padded with
            // trailing zeros.
            f.editFormat = QStringLiteral("0.###############");
        }
        names << f.name;
    }
    ds->setVisibleFields(names);
}
} // namespace

// Creates the plan and production datasets and their validation hooks without opening any of them;
// ListPageChange opens them when their page is shown. It must run before buildPlanPage and
// buildProductionPage, which hand these pointers to grids.
void TfContract_Add::setupPlanning()
{
    Query_HaveSend = new Dataset(this);
    Query_HaveSend->setObjectName(QStringLiteral("Query_HaveSend"));
    // Unless is the quantity still to ship, with NULL counted as zero: Num 10 with HaveSend NULL
    // gives 10, and Num 10 with HaveSend 4 gives 6. ListPageChange sets :cContractID.
    Query_HaveSend->setSql(QStringLiteral("SELECT *, IFNULL(Num, 0) - IFNULL(HaveSend, 0) AS Unless FROM sale_ContractList "
                                          "WHERE ContractID = :cContractID ORDER BY UniqueID"));
    columns(Query_HaveSend, {{"Name", "产品名称"}, {"Model", "型号"}, {"Spec", "规格"}, {"Num", "订单数量", 0, true},
                             {"HaveSend", "已发数量", 0, true}, {"Unless", "余量", 0, true}});

    Table_PlanList = new Dataset(this);
    Table_PlanList->setObjectName(QStringLiteral("Table_PlanList"));
    Table_PlanList->setTable(QStringLiteral("sale_PlanList"));
    columns(Table_PlanList, {{"PlanSendDate", "计划发货日期"}, {"Name", "产品名称", 50}, {"Model", "型号", 50},
                             {"Spec", "规格", 50}, {"PlanSendNum", "发货数量", 0, true}, {"Remark", "备注", 200}});
    // Plan rows come from the order lines by a double-click only.
    Table_PlanList->beforeInsert = [](Dataset&) { throw Abort{}; };
    // The checks run in order; the first one that fails warns and throws Abort, so the later
    // checks are not reached.
    Table_PlanList->beforePost = [](Dataset& ds) {
        const QString date = ds.value(QStringLiteral("PlanSendDate")).toString();
        // Fewer than six characters counts as no date, so an empty or partly typed value is
        // rejected before normaliseDate sees it.
        if (date.size() < 6) {
            Messages::warning(QStringLiteral("必须输入计划日期"));
            throw Abort{};
        }
        if (cs::db::isMissing(ds.value(QStringLiteral("Name")))) {
            Messages::warning(QStringLiteral("必须输入产品名称"));
            throw Abort{};
        }
        // The date is normalised last, once both required values are known to be present.
        if (!normaliseDate(ds, QStringLiteral("PlanSendDate")))
            throw Abort{};
    };

    Table_Manu = new Dataset(this);
    Table_Manu->setObjectName(QStringLiteral("Table_Manu"));
    Table_Manu->setTable(QStringLiteral("sale_Manufacture"));
    columns(Table_Manu, {{"MakeDate", "生产日期"}, {"Name", "品名", 50}, {"Model", "型号", 50}, {"Spec", "规格", 50},
                         {"Num", "生产数量", 0, true}, {"Remark", "备注", 200}});
    // A production row cannot be added without a contract number, because onNewRecord copies that
    // number into ContractID and the table is filtered on it.
    Table_Manu->beforeInsert = [this](Dataset&) {
        if (numberBox().isEmpty())
            throw Abort{};
    };
    Table_Manu->onNewRecord = [this](Dataset& ds) { ds.setValue(QStringLiteral("ContractID"), numberBox()); };
    // Unlike plan rows, MakeDate has no length check here; only normaliseDate can reject it.
    Table_Manu->beforePost = [](Dataset& ds) {
        if (!normaliseDate(ds, QStringLiteral("MakeDate")))
            throw Abort{};
    };
}

QWidget* TfContract_Add::buildPlanPage()
{
    auto* page = new QWidget;
    DBGrid4 = new cs::ui::DbGrid;
    DBGrid4->setObjectName(QStringLiteral("DBGrid4"));
    // The order lines are read-only; a double-click copies the row into the plan list instead of
    // editing it.
    DBGrid4->setEditing(false);
    DBGrid4->setDataset(Query_HaveSend);
    connect(DBGrid4, &cs::ui::DbGrid::rowDoubleClicked, this, &TfContract_Add::DBGrid4DblClick);

    DBGrid5 = new cs::ui::DbGrid;
    DBGrid5->setObjectName(QStringLiteral("DBGrid5"));
    // Appending on moving down is turned off for the plan grid, in line with beforeInsert, which
    // aborts every insert.
    DBGrid5->setAppendOnDown(false);
    DBGrid5->setDataset(Table_PlanList);
    // A double-click deletes the row, so it does not open a cell editor.
    DBGrid5->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    cs::masterdata::limitCellText(DBGrid5);
    connect(DBGrid5, &cs::ui::DbGrid::rowDoubleClicked, this, &TfContract_Add::DBGrid5DblClick);
    // Leaving the grid posts any pending edit, so beforePost validates a changed plan row before
    // focus moves elsewhere.
    cs::masterdata::setGridExitHandler(DBGrid5, [this] { cs::ui::runAction([&] { Table_PlanList->post(); }); });

    auto* print = cs::masterdata::pushButton(QStringLiteral("BitBtn1"), QStringLiteral("打印发货计划单"));
    connect(print, &QAbstractButton::clicked, this, &TfContract_Add::BitBtn1Click);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("双击鼠标，可把订单产品移到计划发货清单中：")));
    layout->addWidget(DBGrid4, 1);
    layout->addWidget(new QLabel(QStringLiteral("计划发货清单：")));
    layout->addWidget(DBGrid5, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(print);
    layout->addLayout(row);
    return page;
}

QWidget* TfContract_Add::buildProductionPage()
{
    auto* page = new QWidget;
    DBGrid6 = new cs::ui::DbGrid;
    DBGrid6->setObjectName(QStringLiteral("DBGrid6"));
    DBGrid6->setDataset(Table_Manu);
    cs::masterdata::limitCellText(DBGrid6);

    auto* buttons = new QHBoxLayout;
    // Each entry is an object name, a caption and a handler; the buttons are created, connected
    // and laid out in this order.
    const std::tuple<const char*, const char*, void (TfContract_Add::*)()> tools[] = {
        {"ManuImport", "导入", &TfContract_Add::ManuImportClick},
        {"ManuPrint", "打印", &TfContract_Add::ManuPrintClick},
        {"ManuAdd", "增加", &TfContract_Add::ManuAddClick},
        {"ManuModify", "修改", &TfContract_Add::ManuModifyClick},
        {"ManuDelete", "删除", &TfContract_Add::ManuDeleteClick},
        {"ManuSave", "保存", &TfContract_Add::ManuSaveClick},
        {"ManuCancel", "取消", &TfContract_Add::ManuCancelClick},
    };
    for (const auto& [name, caption, handler] : tools) {
        auto* b = cs::masterdata::pushButton(QLatin1String(name), QString::fromUtf8(caption));
        connect(b, &QAbstractButton::clicked, this, handler);
        buttons->addWidget(b);
    }
    buttons->addStretch();

    DBEdit1 = new cs::ui::DbEdit;
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    // These two controls edit fields of the contract record itself, not Table_Manu, so ManuSave
    // does not save them.
    DBEdit1->bind(Object_Table_Contract, QStringLiteral("ManuSendDate"));
    DBRichEdit1 = new cs::ui::DbMemo;
    DBRichEdit1->setObjectName(QStringLiteral("DBRichEdit1"));
    DBRichEdit1->bind(Object_Table_Contract, QStringLiteral("ManuRemark"), true);

    auto* notes = new QGridLayout;
    notes->addWidget(new QLabel(QStringLiteral("第一次进行安排本合同生产的时候，请先点导入")), 0, 0, 1, 2);
    notes->addWidget(new QLabel(QStringLiteral("按钮，系统自动把订单中的产品导进来。")), 1, 0, 1, 2);
    notes->addWidget(new QLabel(QStringLiteral("计划发货日期：")), 2, 0);
    notes->addWidget(DBEdit1, 2, 1);
    notes->addWidget(new QLabel(QStringLiteral("本处填写的计划发货日期，供车间安排生产参考")), 3, 0, 1, 2);
    notes->addWidget(new QLabel(QStringLiteral("生产技术等相关要求备注：")), 4, 0, 1, 2);
    notes->addWidget(DBRichEdit1, 5, 0, 1, 2);
    notes->addWidget(new QLabel(QStringLiteral("必须在修改合同状态下，才可填写技术要求备注")), 6, 0, 1, 2);

    auto* left = new QVBoxLayout;
    left->addWidget(DBGrid6, 1);
    left->addLayout(buttons);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left, 3);
    layout->addLayout(notes, 2);
    return page;
}

void TfContract_Add::ListPageChange()
{
    // Both pages close and reopen their datasets on every visit, so rows inserted by SQL and a
    // change of contract show up.
    cs::ui::runAction([&] {
        if (ListPage->currentIndex() == PlanPage) {
            Query_HaveSend->close();
            Table_PlanList->close();
            // With no open contract record, or an empty ContractID, both plan datasets stay
            // closed, and DBGrid4DblClick then returns at its isActive checks.
            const QVariant key = Object_Table_Contract->isActive() ? Object_Table_Contract->value(QStringLiteral("ContractID")) : QVariant();
            if (key.toString().isEmpty())
                return;
            Query_HaveSend->setParam(QStringLiteral("cContractID"), key);
            Table_PlanList->setFilter(QStringLiteral("ContractID"), key);
            Query_HaveSend->open();
            Table_PlanList->open();
        } else if (ListPage->currentIndex() == ProductionPage) {
            Table_Manu->close();
            // The production page filters on the number box rather than on the contract record's
            // ContractID.
            Table_Manu->setFilter(QStringLiteral("ContractID"), numberBox());
            Table_Manu->open();
        }
    });
}

// ---------------------------------------------------------------- delivery plan

void TfContract_Add::DBGrid4DblClick()
{
    // Needs a contract number, a selected order line and an open plan list; otherwise the
    // double-click does nothing.
    if (numberBox().isEmpty() || !Query_HaveSend->isActive() || Query_HaveSend->isEmpty() || !Table_PlanList->isActive())
        return;
    cs::ui::runAction([&] {
        // A pending plan edit is posted first, because the reopen below would drop it; if the post
        // fails, nothing is inserted.
        if (Table_PlanList->isEditing() && !Table_PlanList->post())
            return;
        // The row follows the plan row in view: its date, or today for the first row.
        QString date = Table_PlanList->isEmpty() ? QString() : Table_PlanList->value(QStringLiteral("PlanSendDate")).toString();
        if (date.isEmpty())
            date = cs::fmt::formatDate(cs::Clock::today());
        const QVariant key = Object_Table_Contract->value(QStringLiteral("ContractID"));
        // Copies the order line selected in DBGrid4, matched by contract and UniqueOrderID, and
        // plans its remaining quantity: Num 100 with HaveSend 40 gives PlanSendNum 60. LIMIT 1
        // adds at most one row per double-click.
        cs::db::execute(
            QStringLiteral("INSERT INTO sale_PlanList (ContractID, UniqueOrderID, OneID, TwoID, ThreeID, Name, Model, Spec, "
                           "PlanSendNum, PlanSendDate, SalesID, CustomerID) "
                           "SELECT ContractID, UniqueOrderID, OneID, TwoID, ThreeID, Name, Model, Spec, "
                           "IFNULL(Num, 0) - IFNULL(HaveSend, 0), :d, :s, :cu FROM sale_ContractList "
                           "WHERE ContractID = :c AND UniqueOrderID = :u LIMIT 1"),
            {{QStringLiteral("d"), date},
             {QStringLiteral("s"), Object_Table_Contract->value(QStringLiteral("SalesID"))},
             {QStringLiteral("cu"), Object_Table_Contract->value(QStringLiteral("CustomerID"))},
             {QStringLiteral("c"), key},
             {QStringLiteral("u"), Query_HaveSend->value(QStringLiteral("UniqueOrderID"))}});
        // The row was written by SQL and not through the dataset, so the list is reopened to show
        // it and the cursor is moved to the last row.
        Table_PlanList->close();
        Table_PlanList->setFilter(QStringLiteral("ContractID"), key);
        Table_PlanList->open();
        Table_PlanList->last();
    });
}

void TfContract_Add::DBGrid5DblClick()
{
    // Any answer other than Yes leaves the plan untouched.
    if (Messages::confirm(QStringLiteral("你确认要删除吗？")) != cs::ui::Answer::Yes)
        return;
    cs::ui::runAction([&] {
        // Deletes the plan row under the cursor; an empty or closed list is skipped silently.
        if (Table_PlanList->isActive() && !Table_PlanList->isEmpty())
            Table_PlanList->deleteRecord();
    });
}

void TfContract_Add::BitBtn1Click()
{
    // Prints only when the number box holds at least two characters.
    if (numberBox().size() > 1)
        PrintPlanView(this, numberBox());
}

// ---------------------------------------------------------------- production notice

void TfContract_Add::ManuImportClick()
{
    if (numberBox().size() <= 1)
        return;
    cs::ui::runAction([&] {
        // Copies every order line of the contract in UniqueID order and adds them to any
        // production rows the contract already has. MakeDate and Remark are left unset.
        cs::db::execute(QStringLiteral("INSERT INTO sale_Manufacture (ContractID, Name, Model, Spec, Num) "
                                       "SELECT ContractID, Name, Model, Spec, Num FROM sale_ContractList "
                                       "WHERE ContractID = :c ORDER BY UniqueID"),
                        {{QStringLiteral("c"), numberBox()}});
        // Reopened because the rows were inserted by SQL outside the dataset.
        Table_Manu->close();
        Table_Manu->setFilter(QStringLiteral("ContractID"), numberBox());
        Table_Manu->open();
    });
}

void TfContract_Add::ManuPrintClick()
{
    if (numberBox().size() > 1)
        PrintManufacture(this, numberBox());
}

void TfContract_Add::ManuAddClick()
{
    cs::ui::runAction([&] {
        // Appends only when the list is open and no row is being edited.
        if (Table_Manu->isActive() && !Table_Manu->isEditing())
            Table_Manu->append();
    });
}

void TfContract_Add::ManuModifyClick()
{
    cs::ui::runAction([&] {
        if (Table_Manu->isActive() && !Table_Manu->isEmpty())
            Table_Manu->edit();
    });
}

// Delete, save and cancel go through the shared row helpers, applied to the production list.
void TfContract_Add::ManuDeleteClick() { deleteRow(Table_Manu); }
void TfContract_Add::ManuSaveClick() { postRow(Table_Manu); }
void TfContract_Add::ManuCancelClick() { cancelRow(Table_Manu); }

} // namespace cs::sales
