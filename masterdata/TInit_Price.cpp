/*
 * Manages price lists in one window. The left grid lists the headers from sale_Productprice, and
 * the right grid shows the rows of the selected list from sale_ProductPriceSub, filtered by
 * PriceID. showCurrentList is the one path that switches the rows, and it first posts any typed
 * price so that switching lists, updating or printing keeps it. m_prepared keeps the scroll hook
 * quiet while PrepareForm reopens the lists. Creating, updating and deleting go through the
 * PriceLists functions, and the window then reopens what they changed.
 */
#include "masterdata/TInit_Price.h"
#include "masterdata/PriceLists.h"
#include "masterdata/TInit_PriceAdd.h"
#include "masterdata/TNark_PriceList.h"
#include "common/HelpList.h"
#include "platform/db/Dataset.h"
#include "platform/format/NumberFormat.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace cs::masterdata {
using cs::db::Abort;
using cs::db::Dataset;
using cs::ui::Messages;

TInit_Price::TInit_Price(QWidget* parent) : MasterForm(parent)
{
    setObjectName(QStringLiteral("TInit_Price"));
    setWindowTitle(QStringLiteral("价格单管理"));

    Query_Price = new Dataset(this);
    Query_Price->setObjectName(QStringLiteral("Query_Price"));
    Query_Price->setSql(QStringLiteral("select * from sale_Productprice"));
    Query_Price->field(QStringLiteral("PriceID")).label = QStringLiteral("价格编号");
    Query_Price->field(QStringLiteral("Title")).label = QStringLiteral("价格表标题");
    Query_Price->field(QStringLiteral("RecordDate")).label = QStringLiteral("日期");
    Query_Price->setVisibleFields({"PriceID", "Title", "RecordDate"});

    Table_PriceSub = new Dataset(this);
    Table_PriceSub->setObjectName(QStringLiteral("Table_PriceSub"));
    Table_PriceSub->setTable(QStringLiteral("sale_ProductPriceSub"));
    Table_PriceSub->field(QStringLiteral("Name")).label = QStringLiteral("品名");
    Table_PriceSub->field(QStringLiteral("Model")).label = QStringLiteral("型号");
    Table_PriceSub->field(QStringLiteral("Spec")).label = QStringLiteral("规格");
    cs::db::Field& price = Table_PriceSub->field(QStringLiteral("Price"));
    price.label = QStringLiteral("价格");
    price.displayFormat = QString::fromLatin1(cs::fmt::kAmountFormat);
    price.editFormat = QString::fromLatin1(cs::fmt::kEditFormat);
    price.titleAlignment = Qt::AlignRight | Qt::AlignVCenter;
    Table_PriceSub->setVisibleFields({"Name", "Model", "Spec", "Price"});

    DBGrid_Price = new cs::ui::DbGrid;
    DBGrid_Price->setObjectName(QStringLiteral("DBGrid_Price"));
    // The list grid is read-only; lists are made, updated and deleted only through the buttons.
    DBGrid_Price->setEditing(false);
    DBGrid_Price->setDataset(Query_Price);
    DBGrid2 = new cs::ui::DbGrid;
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    // Moving down past the last row adds no row, in line with the beforeInsert hook below.
    DBGrid2->setAppendOnDown(false);
    // Prices are typed down the column: Enter goes to the next row, which saves the edited one,
    // and on the last row saves in place.
    DBGrid2->setEnterMovesDown(true);
    DBGrid2->setDataset(Table_PriceSub);

    auto* Add = pushButton(QStringLiteral("Add"), QStringLiteral("增加(&A)"));
    auto* Delete = pushButton(QStringLiteral("Delete"), QStringLiteral("删除(&D)"));
    auto* Update = pushButton(QStringLiteral("Button1"), QStringLiteral("更新(&U)"));
    auto* Print = pushButton(QStringLiteral("Print"), QStringLiteral("打印(&P)"));
    auto* Help = pushButton(QStringLiteral("Help"), QStringLiteral("帮助(&H)"));
    auto* Exit = pushButton(QStringLiteral("Exit_Form"), QStringLiteral("退出(&X)"));
    connect(Add, &QPushButton::clicked, this, &TInit_Price::AddClick);
    connect(Delete, &QPushButton::clicked, this, &TInit_Price::DeleteClick);
    connect(Update, &QPushButton::clicked, this, &TInit_Price::Button1Click);
    connect(Print, &QPushButton::clicked, this, &TInit_Price::PrintClick);
    connect(Help, &QPushButton::clicked, this, &TInit_Price::HelpClick);
    connect(Exit, &QPushButton::clicked, this, &TInit_Price::Exit_FormClick);
    setCancelButton(Exit);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Add, Delete, Update, Print, Help, Exit})
        buttons->addWidget(b);
    buttons->addStretch();
    // The lists take what their codes, titles and dates need; their rows the rest.
    DBGrid_Price->setWidthFromColumns(true);
    auto* grids = new QHBoxLayout;
    grids->addWidget(DBGrid_Price);
    grids->addWidget(DBGrid2, 1);
    auto* top = new QVBoxLayout(this);
    top->addLayout(buttons);
    top->addLayout(grids);
    resize(900, 520);

    // Rows are made from the tree only: the grid inserts none of its own.
    Table_PriceSub->beforeInsert = [](Dataset&) { throw Abort{}; };
    Table_PriceSub->beforePost = [this](Dataset&) { Table_PriceSubBeforePost(); };
    // The rows follow the list selected by mouse or keyboard.
    Query_Price->afterScroll = [this](Dataset&) { if (m_prepared) showCurrentList(); };
    connect(DBGrid_Price, &QAbstractItemView::clicked, this, &TInit_Price::DBGrid_PriceCellClick);
}

void TInit_Price::PrepareForm()
{
    // m_prepared stays false while Query_Price opens, so the scroll hook loads no rows mid-open.
    // The explicit showCurrentList below loads them afterwards.
    m_prepared = false;
    // A price still being typed is dropped because the lists are reread, for example after
    // ShowPriceListsAgain.
    if (Table_PriceSub->isEditing())
        Table_PriceSub->cancel();
    Query_Price->open();
    m_prepared = true;
    showCurrentList();
    // Name, Model and Spec come from the product tree, so Price is the only shown column left
    // editable.
    for (const char* f : {"Name", "Model", "Spec"})
        Table_PriceSub->field(QLatin1String(f)).readOnly = true;
}

bool TInit_Price::showCurrentList()
{
    // With no lists there is nothing to show, and returning true lets callers go on.
    if (!Query_Price->isActive() || Query_Price->isEmpty())
        return true;
    if (Table_PriceSub->isEditing()) {
        // If post returns false, or throws inside runAction, posted stays false and the rows stay
        // on the list being edited.
        bool posted = false;
        cs::ui::runAction([&] { posted = Table_PriceSub->post(); });
        if (!posted)
            return false;
    }
    // The id is read only after the post, so the rows filter on the list that is now current.
    const QString id = Query_Price->value(QStringLiteral("PriceID")).toString();
    bool ok = false;
    cs::ui::runAction([&] {
        Table_PriceSub->setFilter(QStringLiteral("PriceID"), id);
        Table_PriceSub->open();
        ok = true;
    });
    if (ok)
        m_shown = id;
    return ok;
}

// A click also runs showCurrentList, so it saves a typed price even when it lands on the list
// already shown.
void TInit_Price::DBGrid_PriceCellClick() { showCurrentList(); }

void TInit_Price::Table_PriceSubBeforePost()
{
    // An emptied cell is null and is refused; 0 is how a missing price is kept.
    if (Table_PriceSub->value(QStringLiteral("Price")).isNull()) {
        Messages::information(QStringLiteral("请输入价格，没有请保持为0。"));
        throw Abort{};
    }
}

void ShowPriceListsAgain()
{
    // Rereads only when the window is open; PrepareForm drops any price being typed.
    if (Init_Price)
        Init_Price->PrepareForm();
}

void TInit_Price::AddClick()
{
    // The add dialog takes this window as its parent and is prepared before it is shown modally.
    Init_PriceAdd = new TInit_PriceAdd(this);
    Init_PriceAdd->PrepareForm();
    Init_PriceAdd->showModal();
}

void TInit_Price::DeleteClick()
{
    if (!Query_Price->isActive() || Query_Price->isEmpty())
        return;
    if (Messages::confirm(QStringLiteral("你确认要删除本价格表吗？")) == cs::ui::Answer::No)
        return;
    cs::ui::runAction([&] {
        // The typed price belongs to the list being deleted, so it is cancelled rather than
        // posted.
        if (Table_PriceSub->isEditing())
            Table_PriceSub->cancel();
        DeletePriceList(Query_Price->value(QStringLiteral("PriceID")).toString());
        // The rows are closed and m_shown is cleared. If no list remains, showCurrentList returns
        // early and the grid stays empty instead of showing deleted rows.
        Table_PriceSub->close();
        m_shown.clear();
        PrepareForm();
    });
}

void TInit_Price::Button1Click()
{
    if (!Query_Price->isActive() || Query_Price->isEmpty())
        return;
    // A typed price is saved first, so the update carries it over.
    if (!showCurrentList())
        return;
    cs::ui::runAction([&] {
        // UpdatePriceList replaces the list's rows with new ones, so the open rows are stale and
        // are reopened.
        UpdatePriceList(Query_Price->value(QStringLiteral("PriceID")).toString());
        showCurrentList();
    });
}

void TInit_Price::PrintClick()
{
    // showCurrentList saves a typed price first so the printout includes it; a refused price
    // cancels the print.
    if (!Query_Price->isActive() || Query_Price->isEmpty() || !showCurrentList())
        return;
    const QString id = Query_Price->value(QStringLiteral("PriceID")).toString();
    const QString title = Query_Price->value(QStringLiteral("Title")).toString();
    const QString date = Query_Price->value(QStringLiteral("RecordDate")).toString();
    Nark_PriceList = new TNark_PriceList(this);
    // This click's form: a second click while this preview waits makes another into the instance
    // pointer, and each click closes its own.
    const QPointer<TNark_PriceList> own = Nark_PriceList;
    QPointer<TInit_Price> self(this);
    cs::ui::runAction([&] {
        own->SetPriceList(id, title, date);
        own->BuildReport();
        own->Preview();
    });
    // The form made by this click is closed once its preview returns, if it still exists.
    if (own)
        own->close();
    // The window may have been closed while its preview was open.
    if (self)
        showCurrentList();
}

void TInit_Price::HelpClick() { ShowHelp(QStringLiteral("Price001")); }

void TInit_Price::Exit_FormClick() { close(); }

void TInit_Price::closeEvent(QCloseEvent* e)
{
    // An unsaved price is discarded.
    m_prepared = false;
    if (Table_PriceSub->isEditing())
        Table_PriceSub->cancel();
    // The rows close before the lists. m_prepared is already false, so the scroll hook cannot
    // reload rows during the close.
    Table_PriceSub->close();
    Query_Price->close();
    MasterForm::closeEvent(e);
}

} // namespace cs::masterdata
