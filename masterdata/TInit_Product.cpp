/*
 * Edits the three-level product code tree. Each level is a Dataset shown in its own grid.
 * Selecting a level-one or level-two row narrows the level below it through filterLevel, which
 * records the parent code in m_oneShown or m_twoShown. New child rows take that recorded code in
 * their afterInsert hooks. Before a filter changes, or before a row is added, any pending edit is
 * posted, and a refused post stops the action. m_prepared keeps the scroll and cancel hooks idle
 * until PrepareForm has opened every table, and again once closeEvent starts.
 */
#include "masterdata/TInit_Product.h"
#include "common/HelpList.h"
#include "platform/db/Dataset.h"
#include "platform/db/FieldRules.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"

#include <QCloseEvent>
#include <QGroupBox>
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

namespace {

// Sets a field's grid label, size and visibility. Hidden fields are given an empty label.
void declare(Dataset* t, const QString& name, const QString& label, int size, bool visible = true)
{
    cs::db::Field& f = t->field(name);
    f.label = label;
    f.size = size;
    f.visible = visible;
}

// A new row of a level, in its grid with the cursor on its code.
void startRow(Dataset* t, cs::ui::DbGrid* grid, const QString& key)
{
    // The grid gets focus only when append returns true, that is, when no beforeInsert hook
    // refused the row.
    cs::ui::runAction([&] {
        if (!t->append())
            return;
        grid->setFocus();
        grid->setCurrentField(key);
    });
}

// A level's row is written only complete, and a new one only under a code no row of the level
// has yet; table and key are the level's own names.
void checkLevelRow(Dataset* t, bool complete, const QString& table, const QString& key, const QString& incomplete,
                   const QString& taken)
{
    // Throwing Abort stops the post, so the row stays in edit and the caller sees it as refused.
    if (!complete) {
        Messages::warning(incomplete);
        throw Abort{};
    }
    // Only new rows are tested for a taken code. An existing row whose code is edited is not
    // tested here.
    if (t->state() == DsState::Insert
        && cs::db::exists(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :c LIMIT 1").arg(table, key), {{"c", t->value(key)}})) {
        Messages::warning(taken);
        throw Abort{};
    }
}
} // namespace

TInit_Product::TInit_Product(QWidget* parent) : MasterForm(parent)
{
    setObjectName(QStringLiteral("TInit_Product"));
    setWindowTitle(QStringLiteral("产品编码"));

    Query_GroupName = new Dataset(this);
    Query_GroupName->setObjectName(QStringLiteral("Query_GroupName"));
    Query_GroupName->setSql(QStringLiteral("select GroupName from sale_ProductGroup"));

    Table_One = new Dataset(this);
    Table_One->setObjectName(QStringLiteral("Table_One"));
    // Only level one is given a key column; levels two and three are opened without one.
    Table_One->setTable(QStringLiteral("sale_ProductOne"), QStringLiteral("OneID"));
    declare(Table_One, "OneID", QStringLiteral("一级编码"), 3);
    declare(Table_One, "Name", QStringLiteral("产品名称"), 50);
    declare(Table_One, "Unit", QStringLiteral("单位"), 8);
    declare(Table_One, "Package", {}, 50, false);
    declare(Table_One, "Remark", {}, 0, false);
    // A stored category that is no longer in the list shows an empty cell and keeps its text.
    Table_One->addLookup(QStringLiteral("GroupNameList"), QStringLiteral("产品大类"), QStringLiteral("GroupName"),
                         QStringLiteral("sale_ProductGroup"), QStringLiteral("GroupName"), QStringLiteral("GroupName"))
        .readOnly = false;
    // The stored category is a hidden field of size 20, the same size as GroupName in the category
    // list.
    declare(Table_One, "GroupName", {}, 20, false);
    Table_One->setVisibleFields({"OneID", "Name", "Unit", "GroupNameList"});

    Table_Two = new Dataset(this);
    Table_Two->setObjectName(QStringLiteral("Table_Two"));
    Table_Two->setTable(QStringLiteral("sale_ProductTwo"));
    declare(Table_Two, "OneID", {}, 3, false);
    declare(Table_Two, "TwoID", QStringLiteral("二级编码"), 5);
    declare(Table_Two, "Model", QStringLiteral("型号"), 50);
    Table_Two->setVisibleFields({"TwoID", "Model"});

    Table_Three = new Dataset(this);
    Table_Three->setObjectName(QStringLiteral("Table_Three"));
    Table_Three->setTable(QStringLiteral("sale_ProductThree"));
    declare(Table_Three, "TwoID", {}, 5, false);
    declare(Table_Three, "ThreeID", QStringLiteral("三级编码"), 7);
    declare(Table_Three, "Spec", QStringLiteral("规格"), 50);
    Table_Three->setVisibleFields({"ThreeID", "Spec"});

    // Codes are typed in Latin letters and digits, names in Chinese.
    // The name of each level takes the width its code leaves.
    auto makeGrid = [](const QString& name, Dataset* ds, const QString& nameField) {
        auto* g = new cs::ui::DbGrid;
        g->setObjectName(name);
        g->setAppendOnDown(false);
        g->setDataset(ds);
        limitCellText(g, {QStringLiteral("OneID"), QStringLiteral("TwoID"), QStringLiteral("ThreeID")});
        g->setNameField(nameField);
        return g;
    };
    DBGrid_One = makeGrid(QStringLiteral("DBGrid_One"), Table_One, QStringLiteral("Name"));
    DBGrid_Two = makeGrid(QStringLiteral("DBGrid_Two"), Table_Two, QStringLiteral("Model"));
    DBGrid_Three = makeGrid(QStringLiteral("DBGrid_Three"), Table_Three, QStringLiteral("Spec"));
    // The lookup's choices come from the same query that Query_GroupName opens.
    setLookupColumn(DBGrid_One, QStringLiteral("GroupNameList"), QStringLiteral("GroupName"),
                    QStringLiteral("select GroupName from sale_ProductGroup"));

    auto* One_Add = pushButton(QStringLiteral("One_Add"), QStringLiteral("增加一级"));
    auto* One_Delete = pushButton(QStringLiteral("One_Delete"), QStringLiteral("删除一级"));
    auto* Two_Add = pushButton(QStringLiteral("Two_Add"), QStringLiteral("增加二级"));
    auto* Two_Delete = pushButton(QStringLiteral("Two_Delete"), QStringLiteral("删除二级"));
    auto* Three_Add = pushButton(QStringLiteral("Three_Add"), QStringLiteral("增加三级"));
    auto* ThreeDelete = pushButton(QStringLiteral("ThreeDelete"), QStringLiteral("删除三级"));
    auto* Help = pushButton(QStringLiteral("Help"), QStringLiteral("帮助(&H)"));
    auto* Form_Exit = pushButton(QStringLiteral("Form_Exit"), QStringLiteral("退出(&X)"));
    connect(One_Add, &QPushButton::clicked, this, &TInit_Product::One_AddClick);
    connect(One_Delete, &QPushButton::clicked, this, &TInit_Product::One_DeleteClick);
    connect(Two_Add, &QPushButton::clicked, this, &TInit_Product::Two_AddClick);
    connect(Two_Delete, &QPushButton::clicked, this, &TInit_Product::Two_DeleteClick);
    connect(Three_Add, &QPushButton::clicked, this, &TInit_Product::Three_AddClick);
    connect(ThreeDelete, &QPushButton::clicked, this, &TInit_Product::ThreeDeleteClick);
    connect(Help, &QPushButton::clicked, this, &TInit_Product::HelpClick);
    connect(Form_Exit, &QPushButton::clicked, this, &TInit_Product::Form_ExitClick);
    setCancelButton(Form_Exit);

    auto* top = new QVBoxLayout(this);
    auto* grids = new QHBoxLayout;
    auto column = [&](cs::ui::DbGrid* g, QPushButton* add, QPushButton* del, int stretch) {
        auto* col = new QVBoxLayout;
        auto* row = new QHBoxLayout;
        row->addWidget(add);
        row->addWidget(del);
        row->addStretch();
        col->addLayout(row);
        col->addWidget(g);
        grids->addLayout(col, stretch);
    };
    // The stretches 3:2:2 give level one, which has the most columns, 3/7 of the width.
    column(DBGrid_One, One_Add, One_Delete, 3);
    column(DBGrid_Two, Two_Add, Two_Delete, 2);
    column(DBGrid_Three, Three_Add, ThreeDelete, 2);
    top->addLayout(grids);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Help);
    bottom->addWidget(Form_Exit);
    top->addLayout(bottom);
    resize(1000, 480);

    Table_One->afterInsert = [this](Dataset&) { Table_OneAfterInsert(); };
    Table_One->beforePost = [this](Dataset&) { Table_OneBeforePost(); };
    Table_One->afterPost = [this](Dataset&) { Table_OneAfterPost(); };
    Table_Two->beforeInsert = [this](Dataset&) { Table_TwoBeforeInsert(); };
    Table_Two->afterInsert = [this](Dataset&) { Table_TwoAfterInsert(); };
    Table_Two->beforePost = [this](Dataset&) { Table_TwoBeforePost(); };
    Table_Two->afterPost = [this](Dataset&) { Table_TwoAfterPost(); };
    Table_Three->beforeInsert = [this](Dataset&) { Table_ThreeBeforeInsert(); };
    Table_Three->afterInsert = [this](Dataset&) { Table_ThreeAfterInsert(); };
    Table_Three->beforePost = [this](Dataset&) { Table_ThreeBeforePost(); };
    // The lower grids follow the row selected above them, by mouse or keyboard.
    Table_One->afterScroll = [this](Dataset&) { if (m_prepared) selectLevelOne(); };
    // A cancelled insert had emptied the lower grids, so the children of the row the cursor
    // returns to are shown again.
    Table_One->afterCancel = [this](Dataset&) { if (m_prepared) selectLevelOne(); };
    Table_Two->afterScroll = [this](Dataset&) { if (m_prepared) selectLevelTwo(); };
    Table_Two->afterCancel = [this](Dataset&) { if (m_prepared) selectLevelTwo(); };

    // Leaving a grid posts its pending row, the same way the add buttons do.
    setGridExitHandler(DBGrid_One, [this] { DBGrid_OneExit(); });
    setGridExitHandler(DBGrid_Two, [this] { DBGrid_TwoExit(); });
    setGridExitHandler(DBGrid_Three, [this] { DBGrid_ThreeExit(); });
    connect(DBGrid_One, &QAbstractItemView::clicked, this, &TInit_Product::DBGrid_OneCellClick);
    connect(DBGrid_Two, &QAbstractItemView::clicked, this, &TInit_Product::DBGrid_TwoCellClick);
}

void TInit_Product::PrepareForm()
{
    Query_GroupName->open();
    Table_One->open();
    // Nothing below is shown until a parent is selected.
    Table_Two->setFilter(QStringLiteral("OneID"), QVariant());
    Table_Two->open();
    Table_Three->setFilter(QStringLiteral("TwoID"), QVariant());
    Table_Three->open();
    // Set only after every table is open, so scroll events during opening do not filter a table
    // that is still closed. selectLevelOne then shows the children of the first product.
    m_prepared = true;
    selectLevelOne();
}

// ---------------------------------------------------------------- which rows the grids show

bool TInit_Product::postPending(Dataset* t)
{
    // With no edit pending there is nothing to refuse.
    if (!t->isEditing())
        return true;
    bool posted = false;
    // posted stays false when post returns false or does not finish, for example when a beforePost
    // check throws Abort.
    cs::ui::runAction([&] { posted = t->post(); });
    return posted;
}

bool TInit_Product::filterLevel(Dataset* t, const QString& column, const QVariant& code, QVariant& shown)
{
    // Posting first keeps an unsaved child row from being lost when the filter changes.
    if (!postPending(t))
        return false;
    bool ok = false;
    cs::ui::runAction([&] {
        t->setFilter(column, code);
        t->open();
        ok = true;
    });
    // The shown code changes only after the reopen has finished, so it always names the parent
    // whose rows the grid holds.
    if (ok)
        shown = code;
    return ok;
}

void TInit_Product::selectLevelOne()
{
    // A row being inserted has no saved code yet, so its children are not looked up.
    if (!Table_One->isActive() || Table_One->isEmpty() || Table_One->state() == DsState::Insert)
        return;
    if (!filterLevel(Table_Two, QStringLiteral("OneID"), Table_One->value(QStringLiteral("OneID")), m_oneShown))
        return;
    selectLevelTwo();
    // selectLevelTwo returns early on an empty level two, which would leave level three showing
    // the specs of the previously selected model. For example, moving from a product with models
    // to one without any clears level three here.
    if (Table_Two->isEmpty())
        filterLevel(Table_Three, QStringLiteral("TwoID"), QVariant(), m_twoShown);
}

void TInit_Product::selectLevelTwo()
{
    if (!Table_Two->isActive() || Table_Two->isEmpty() || Table_Two->state() == DsState::Insert)
        return;
    filterLevel(Table_Three, QStringLiteral("TwoID"), Table_Two->value(QStringLiteral("TwoID")), m_twoShown);
}

void TInit_Product::DBGrid_OneCellClick() { selectLevelOne(); }
void TInit_Product::DBGrid_TwoCellClick() { selectLevelTwo(); }

void TInit_Product::DBGrid_OneExit() { postPending(Table_One); }
void TInit_Product::DBGrid_TwoExit() { postPending(Table_Two); }
void TInit_Product::DBGrid_ThreeExit() { postPending(Table_Three); }

// ---------------------------------------------------------------- adding

void TInit_Product::One_AddClick()
{
    // Lower levels are posted first, level three before level two; a refusal stops the add before
    // a new product row exists.
    if (!postPending(Table_Three) || !postPending(Table_Two))
        return;
    startRow(Table_One, DBGrid_One, QStringLiteral("OneID"));
}

void TInit_Product::Two_AddClick()
{
    // The test is made before any post, so no pending row is touched when there is no parent.
    if (Table_One->isEmpty()) {
        Messages::warning(QStringLiteral("请先增加一级编码，然后再增加二级编码。"));
        return;
    }
    // A new product is saved first, as leaving its grid does, so that its models have a parent.
    if (!postPending(Table_Three) || !postPending(Table_One))
        return;
    startRow(Table_Two, DBGrid_Two, QStringLiteral("TwoID"));
}

void TInit_Product::Three_AddClick()
{
    if (Table_Two->isEmpty()) {
        Messages::warning(QStringLiteral("请先增加二级编码，然后再增加三级编码。"));
        return;
    }
    // Posting a pending model runs Table_TwoAfterPost and so selectLevelTwo, which sets
    // m_twoShown. For example, a new model "A01" that is posted here becomes the parent of the
    // spec being added.
    if (!postPending(Table_One) || !postPending(Table_Two))
        return;
    startRow(Table_Three, DBGrid_Three, QStringLiteral("ThreeID"));
}

void TInit_Product::Table_OneAfterInsert()
{
    Table_One->setValue(QStringLiteral("OneID"), QString());
    // Until the new product is saved and selected it has no models to show.
    filterLevel(Table_Two, QStringLiteral("OneID"), QVariant(), m_oneShown);
    filterLevel(Table_Three, QStringLiteral("TwoID"), QVariant(), m_twoShown);
}

void TInit_Product::Table_TwoBeforeInsert()
{
    // Abort refuses the append when there is no product, no recorded parent, or the product itself
    // is still being inserted.
    if (Table_One->isEmpty() || m_oneShown.isNull() || Table_One->state() == DsState::Insert)
        throw Abort{};
}

void TInit_Product::Table_TwoAfterInsert()
{
    // The parent is the recorded shown code, not the cursor's current value, so the child follows
    // what the grid displays.
    Table_Two->setValue(QStringLiteral("OneID"), m_oneShown);
    Table_Two->setValue(QStringLiteral("TwoID"), QString());
    // A new model has no specs yet.
    filterLevel(Table_Three, QStringLiteral("TwoID"), QVariant(), m_twoShown);
}

void TInit_Product::Table_ThreeBeforeInsert()
{
    // These are the same three refusals as for a model, one level down.
    if (Table_Two->isEmpty() || m_twoShown.isNull() || Table_Two->state() == DsState::Insert)
        throw Abort{};
}

void TInit_Product::Table_ThreeAfterInsert()
{
    Table_Three->setValue(QStringLiteral("TwoID"), m_twoShown);
    Table_Three->setValue(QStringLiteral("ThreeID"), QString());
}

// ---------------------------------------------------------------- checks before a row is written

void TInit_Product::Table_OneBeforePost()
{
    // Both the code and the name must be present.
    const bool complete = !cs::db::isMissing(Table_One->value("OneID"))
        && !cs::db::isMissing(Table_One->value("Name"));
    checkLevelRow(Table_One, complete, QStringLiteral("sale_ProductOne"), QStringLiteral("OneID"),
                  QStringLiteral("输入的一级编码和产品名称不完整，不能保存，请按ESC退出。"),
                  QStringLiteral("输入的一级编码重复了，不能保存。"));
}

void TInit_Product::Table_TwoBeforePost()
{
    // OneID is tested only for null, because it comes from m_oneShown, which is not null whenever
    // the insert was allowed.
    const bool complete = !Table_Two->value("OneID").isNull()
        && !cs::db::isMissing(Table_Two->value("TwoID"))
        && !cs::db::isMissing(Table_Two->value("Model"));
    checkLevelRow(Table_Two, complete, QStringLiteral("sale_ProductTwo"), QStringLiteral("TwoID"),
                  QStringLiteral("输入的二级编码和规格不完整，不能保存，请按ESC退出。"),
                  QStringLiteral("输入的二级编码重复了，不能保存。"));
}

void TInit_Product::Table_ThreeBeforePost()
{
    const bool complete = !Table_Three->value("TwoID").isNull()
        && !cs::db::isMissing(Table_Three->value("ThreeID"))
        && !cs::db::isMissing(Table_Three->value("Spec"));
    checkLevelRow(Table_Three, complete, QStringLiteral("sale_ProductThree"), QStringLiteral("ThreeID"),
                  QStringLiteral("输入的三级编码和规格不完整，不能保存，请按ESC退出。"),
                  QStringLiteral("输入的三级编码重复了，不能保存。"));
}

// A newly saved row becomes the selected parent, so the lower grids are filtered to it and the
// recorded code takes its value.
void TInit_Product::Table_OneAfterPost() { selectLevelOne(); }
// Level three has no afterPost hook because it has no level below it.
void TInit_Product::Table_TwoAfterPost() { selectLevelTwo(); }

// ---------------------------------------------------------------- deleting

void TInit_Product::One_DeleteClick()
{
    // The test uses the rows Table_Two holds, that is, the children of m_oneShown, not a fresh
    // database query.
    if (!Table_Two->isEmpty()) {
        Messages::warning(QStringLiteral("有二级编码存在，不能删除。"));
        return;
    }
    cs::ui::runAction([&] {
        if (!Table_One->isEmpty())
            Table_One->deleteRecord();
    });
}

void TInit_Product::Two_DeleteClick()
{
    // Like the product check, this test uses the specs level three holds, not a fresh database
    // query.
    if (!Table_Three->isEmpty()) {
        Messages::warning(QStringLiteral("有三级编码存在，不能删除。"));
        return;
    }
    cs::ui::runAction([&] {
        if (!Table_Two->isEmpty())
            Table_Two->deleteRecord();
    });
}

void TInit_Product::ThreeDeleteClick()
{
    cs::ui::runAction([&] {
        if (!Table_Three->isEmpty())
            Table_Three->deleteRecord();
    });
}

void TInit_Product::HelpClick() { ShowHelp(QStringLiteral("Product001")); }

void TInit_Product::Form_ExitClick() { close(); }

void TInit_Product::closeEvent(QCloseEvent* e)
{
    // Cleared first, so cancelling and closing the tables do not trigger any refiltering.
    m_prepared = false;
    // Children are handled before parents, and pending edits are cancelled, not posted.
    for (Dataset* t : {Table_Three, Table_Two, Table_One}) {
        if (t->isEditing())
            t->cancel();
        t->close();
    }
    Query_GroupName->close();
    MasterForm::closeEvent(e);
}

} // namespace cs::masterdata
