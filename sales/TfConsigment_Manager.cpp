/*
 * Runs the shipment management window: a year's sales by month and by week, the list of shipment
 * headers with their totals, and the lines of the selected shipment. Clicking a month filters the
 * header list to that month and opens its weeks. Clicking a week narrows the list to that week,
 * using the year and month kept in `m_weekYear` and `m_weekMonth`. Each change of list reopens the
 * lines grid for the new current row. Printing copies the shipment's lines into the scratch table
 * Temp_ConsignmentList first. Deleting runs in one transaction, and `ConsigManager_ReloadAt` lets
 * another window bring the list back to a replaced shipment.
 */
#include "sales/TfConsigment_Manager.h"
#include "common/SalesmanCode.h"
#include "platform/ui/Opener.h"
#include "common/MasterForm.h"
#include "platform/db/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/PrintForm.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"
#include "sales/BrowseParts.h"
#include "sales/Openers.h"
#include "sales/ShipmentStore.h"

#include <QCloseEvent>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>

namespace cs::sales {
using cs::ui::Answer;
using cs::ui::Messages;

namespace {

// Display format for the week grid's totals, which are set up by hand because Query_Week is built
// without headed columns.
constexpr const char* kAmount = "#,###.00";

// One row per shipment header. The totals are read per row as the grid fetches it, so the list
// opens at once however many shipments there are; a header without lines has empty totals.
const char* kListSelect =
    "SELECT c.UniqueID, c.RecordDate, c.ConsigID, s.Name, k.Title, c.Target, "
    "(SELECT Sum(l.Num) FROM sale_ConsignmentList AS l WHERE l.ConsigID = c.ConsigID) AS NumSum, "
    "(SELECT Sum(l.Num * l.Price) FROM sale_ConsignmentList AS l WHERE l.ConsigID = c.ConsigID) AS Amount "
    "FROM sale_Consignment AS c JOIN sale_Sales AS s ON " CS_SALESMAN_BY_CODE("s", "c.SalesID") " "
    "JOIN sale_Customer AS k ON k.CustomerID = c.CustomerID";
// UniqueID breaks ties between shipments of the same date, so their order stays the same each time
// the list is reopened.
const char* kNewestFirst = "c.RecordDate DESC, c.UniqueID DESC";
const char* kOldestFirst = "c.RecordDate, c.UniqueID";

// The customer and salesman stored with the shipment itself, so its notes and tools name them
// whatever row of another list is selected.
struct ShipmentHead {
    // Stays false when no header has the id; the text fields are then empty.
    bool found = false;
    QString title, salesName, remark, addr, tel, rel, dateText;
};

ShipmentHead readHead(const QString& consigId)
{
    ShipmentHead h;
    // LEFT JOINs keep the row when the customer or salesman is missing, giving empty names; ORDER
    // BY UniqueID with LIMIT 1 takes the first of several headers sharing the id.
    cs::db::Query q(QStringLiteral(
        "SELECT k.Title, s.Name, c.Remark, c.Addr, c.Tel, c.Rel, c.RecordDate FROM sale_Consignment AS c "
        "LEFT JOIN sale_Customer AS k ON k.CustomerID = c.CustomerID "
        "LEFT JOIN sale_Sales AS s ON " CS_SALESMAN_BY_CODE("s", "c.SalesID") " "
        "WHERE c.ConsigID = :id ORDER BY c.UniqueID LIMIT 1"), cs::db::Params{{"id", consigId}});
    q.exec();
    if (!q.next())
        return h;
    h.found = true;
    h.title = q.value(0).toString();
    h.salesName = q.value(1).toString();
    h.remark = q.value(2).toString();
    h.addr = q.value(3).toString();
    h.tel = q.value(4).toString();
    h.rel = q.value(5).toString();
    h.dateText = cs::report::dateText(q.value(6));
    return h;
}

} // namespace

TfConsigment_Manager::TfConsigment_Manager(QWidget* parent) : cs::ui::Form(parent)
{
    setObjectName(QStringLiteral("TfConsigment_Manager"));
    setWindowTitle(QStringLiteral("发货单管理中心"));

    // The grid shows the columns in the order given here, with these captions.
    Object_Query_Consig = headedQuery(this, QStringLiteral("Object_Query_Consig"),
                                    {{"RecordDate", "发货日期"}, {"ConsigID", "发货单号"}, {"NumSum", "发货数量"},
                                     {"Amount", "发货总金额"}, {"Name", "销售员"}, {"Title", "客户名称"}},
                                      {"NumSum", "Amount"});
    Object_Query_ConsigLIst = headedQuery(this, QStringLiteral("Object_Query_ConsigLIst"),
                                        {{"ContractID", "合同号"}, {"Name", "品名"}, {"Model", "型号"}, {"Spec", "规格"},
                                         {"Num", "数量"}, {"Price", "单价"}, {"Amount", "金额"}},
                                        {"Num", "Price", "Amount"});
    // The line amount is computed in SQL, so the grid needs no calculated field for it.
    Object_Query_ConsigLIst->setSql(QStringLiteral("SELECT *, Num * Price AS Amount FROM sale_ConsignmentList "
                                                   "WHERE ConsigID = :ConsigID ORDER BY UniqueID"));
    Query_Month = headedQuery(this, QStringLiteral("Query_Month"),
                            {{"NowMonth", "月份"}, {"NumSum", "销售数量"}, {"Amount", "销售金额"}}, {"NumSum", "Amount"});
    // The year's lines through the date index; the totals are one aggregate statement.
    Query_Month->setSql(QStringLiteral(
        "SELECT Month(RecordDate) AS NowMonth, Sum(Num) AS NumSum, Sum(Num * Price) AS Amount "
        "FROM sale_ConsignmentList WHERE RecordDate >= :From AND RecordDate < :To "
        "GROUP BY Month(RecordDate) ORDER BY Month(RecordDate)"));
    // Built with no columns because its shown name, WeekName, is a calculated field added below;
    // the captions and format of the totals are set by hand after it.
    Query_Week = headedQuery(this, QStringLiteral("Query_Week"), {});
    Query_Week->setSql(QStringLiteral(
        "SELECT DatePart('ww', RecordDate) AS NowWeek, Sum(Num) AS NumSum, Sum(Num * Price) AS Amount "
        "FROM sale_ConsignmentList WHERE RecordDate >= :From AND RecordDate < :To "
        "GROUP BY DatePart('ww', RecordDate) ORDER BY DatePart('ww', RecordDate)"));
    // Query_WeekCalcFields.
    Query_Week->addCalculated(QStringLiteral("WeekName"), QStringLiteral("周"), [this](const cs::db::Dataset& ds) {
        // Reads m_weekYear and m_weekMonth, which DBGrid_MonthCellClick sets before it opens this
        // query, so the names fit the month the weeks were opened for.
        return QVariant(WeekName(m_weekYear, m_weekMonth, ds.value(QStringLiteral("NowWeek")).toInt()));
    });
    Query_Week->field(QStringLiteral("NumSum")).label = QStringLiteral("销售数量");
    Query_Week->field(QStringLiteral("NumSum")).displayFormat = QString::fromLatin1(kAmount);
    Query_Week->field(QStringLiteral("Amount")).label = QStringLiteral("销售金额");
    Query_Week->field(QStringLiteral("Amount")).displayFormat = QString::fromLatin1(kAmount);
    // NowWeek stays hidden but remains in the rows, where DBGrid_WeekCellClick reads it.
    Query_Week->setVisibleFields({"WeekName", "NumSum", "Amount"});

    DBGrid_Consig = cs::masterdata::browseGrid(QStringLiteral("DBGrid_Consig"), Object_Query_Consig);
    DBGrid2 = cs::masterdata::browseGrid(QStringLiteral("DBGrid2"), Object_Query_ConsigLIst);
    DBGrid_Month = cs::masterdata::browseGrid(QStringLiteral("DBGrid_Month"), Query_Month);
    DBGrid_Week = cs::masterdata::browseGrid(QStringLiteral("DBGrid_Week"), Query_Week);
    connect(DBGrid_Consig, &QAbstractItemView::clicked, this, &TfConsigment_Manager::DBGrid_ConsigCellClick);
    connect(DBGrid2, &QAbstractItemView::doubleClicked, this, &TfConsigment_Manager::DBGrid2DblClick);
    connect(DBGrid_Month, &QAbstractItemView::clicked, this, &TfConsigment_Manager::DBGrid_MonthCellClick);
    connect(DBGrid_Week, &QAbstractItemView::clicked, this, &TfConsigment_Manager::DBGrid_WeekCellClick);

    Edit_CY = new QLineEdit;
    Edit_CY->setObjectName(QStringLiteral("Edit_CY"));
    // A year of at most four digits; an unusable year makes yearMonthRange fail, and the month
    // click then does nothing.
    Edit_CY->setMaxLength(4);
    cs::ui::digitsOnly(Edit_CY, false);
    Edit_ConsigID = new QLineEdit;
    Edit_ConsigID->setObjectName(QStringLiteral("Edit_ConsigID"));

    using cs::masterdata::pushButton;
    Refresh = pushButton(QStringLiteral("Refresh"), QStringLiteral("刷新"));
    Consig_Find = pushButton(QStringLiteral("Consig_Find"), QStringLiteral("查找(&F)"));
    Print_Rep1 = pushButton(QStringLiteral("Print_Rep1"), QStringLiteral("打印送货单"));
    Print_Rep2 = pushButton(QStringLiteral("Print_Rep2"), QStringLiteral("打印发货单"));
    Send_Modify = pushButton(QStringLiteral("Send_Modify"), QStringLiteral("修改发货单"));
    Send_Delete = pushButton(QStringLiteral("Send_Delete"), QStringLiteral("删除发货单"));
    Tool = pushButton(QStringLiteral("Tool"), QStringLiteral("附带工具类"));
    Send_Exit = pushButton(QStringLiteral("Send_Exit"), QStringLiteral("退出"));
    connect(Refresh, &QPushButton::clicked, this, &TfConsigment_Manager::RefreshClick);
    connect(Consig_Find, &QPushButton::clicked, this, &TfConsigment_Manager::Consig_FindClick);
    connect(Print_Rep1, &QPushButton::clicked, this, &TfConsigment_Manager::Print_Rep1Click);
    connect(Print_Rep2, &QPushButton::clicked, this, &TfConsigment_Manager::Print_Rep2Click);
    connect(Send_Modify, &QPushButton::clicked, this, &TfConsigment_Manager::Send_ModifyClick);
    connect(Send_Delete, &QPushButton::clicked, this, &TfConsigment_Manager::Send_DeleteClick);
    connect(Tool, &QPushButton::clicked, this, &TfConsigment_Manager::ToolClick);
    connect(Send_Exit, &QPushButton::clicked, this, &TfConsigment_Manager::Send_ExitClick);

    layOutManager(this, {Edit_CY, Refresh, {DBGrid_Month, DBGrid_Week},
                         QStringLiteral("销售员姓名或客户名称或发货单号："), Edit_ConsigID, Consig_Find,
                         DBGrid_Consig, DBGrid2, {Print_Rep1, Print_Rep2, Send_Modify, Send_Delete, Tool, Send_Exit}});
    resize(960, 600);
}

// Numbers weeks within the month: the week of the year minus the week of the month's first day. If
// the 1st lies in week 10 and NowWeek is 12, k = 2 and the name is "第三周". An invalid date, or k
// outside 0..6, gives an empty name.
QString TfConsigment_Manager::WeekName(int year, int month, int week)
{
    static const char* names[] = {"第一周", "第二周", "第三周", "第四周", "第五周", "第六周", "第七周"};
    const QDate first(year, month, 1);
    if (!first.isValid())
        return {};
    const int k = week - cs::db::sundayWeekOfYear(first);
    return k >= 0 && k < 7 ? QString::fromUtf8(names[k]) : QString();
}

void TfConsigment_Manager::PrepareForm()
{
    // The full list, newest first, then the current year's monthly totals; the year edit must be
    // filled before openYear reads it.
    openList({}, QString::fromLatin1(kNewestFirst), {});
    Edit_CY->setText(QString::number(cs::Clock::today().year()));
    openYear(Query_Month, Edit_CY->text());
}

void TfConsigment_Manager::openList(const QString& where, const QString& order, const QVariantMap& params)
{
    reopenList(Object_Query_Consig, QString::fromLatin1(kListSelect), where, order, params);
    // Keeps the lines grid following the new current row, or empty when nothing was found.
    DBGrid_ConsigCellClick();
}

bool TfConsigment_Manager::listEmpty() const
{
    // Every action on the current shipment checks this first, so none acts on a closed or empty
    // list.
    return !Object_Query_Consig->isActive() || Object_Query_Consig->isEmpty();
}

QString TfConsigment_Manager::currentConsigId() const
{
    return Object_Query_Consig->value(QStringLiteral("ConsigID")).toString();
}

void TfConsigment_Manager::DBGrid_ConsigCellClick()
{
    cs::ui::runAction([&] {
        // An empty list shows no lines: those of a deleted or no longer found shipment would mislead.
        Object_Query_ConsigLIst->setParam(QStringLiteral("ConsigID"), listEmpty() ? QString() : currentConsigId());
        Object_Query_ConsigLIst->open();
    });
}

void TfConsigment_Manager::Consig_FindClick()
{
    // The same text is matched exactly against the shipment id and the salesman name, and through
    // a LIKE pattern against the customer title.
    const QString k = Edit_ConsigID->text();
    cs::ui::runAction([&] {
        openList(QStringLiteral("c.ConsigID = :k OR k.Title LIKE :pattern ESCAPE '\\' OR s.Name = :k"),
                 QString::fromLatin1(kNewestFirst), {{"k", k}, {"pattern", cs::db::likeContains(k)}});
    });
}

void TfConsigment_Manager::DBGrid_MonthCellClick()
{
    // Without a month row there is no month to filter by.
    if (!Query_Month->isActive() || Query_Month->isEmpty())
        return;
    const int month = Query_Month->value(QStringLiteral("NowMonth")).toInt();
    QString from, to;
    // From and To form a half-open range: the first day of the month up to, but not including, the
    // first day of the next.
    if (!yearMonthRange(Edit_CY->text(), month, &from, &to))
        return;
    cs::ui::runAction([&] {
        openList(QStringLiteral("c.RecordDate >= :From AND c.RecordDate < :To"), QString::fromLatin1(kOldestFirst),
                 {{"From", from}, {"To", to}});
        // Set only once the list has opened, so the week names and DBGrid_WeekCellClick use the
        // same year and month as the list.
        m_weekYear = Edit_CY->text().toInt();
        m_weekMonth = month;
        openDateRange(Query_Week, from, to);
    });
}

void TfConsigment_Manager::DBGrid_WeekCellClick()
{
    // The week query needs the month it belongs to, hence both lists must hold rows.
    if (!Query_Month->isActive() || Query_Month->isEmpty() || !Query_Week->isActive() || Query_Week->isEmpty())
        return;
    // The weeks shown belong to the month they were opened for.
    const QDate first(m_weekYear, m_weekMonth, 1);
    const QString from = first.toString(Qt::ISODate);
    // addMonths carries month 12 over into January of the next year, so December's range is still
    // half-open.
    const QString to = first.addMonths(1).toString(Qt::ISODate);
    const int week = Query_Week->value(QStringLiteral("NowWeek")).toInt();
    // The week is matched with the same DatePart('ww', ...) the week query grouped by, so the
    // clicked number selects the shipments it counted.
    cs::ui::runAction([&] {
        openList(QStringLiteral("c.RecordDate >= :From AND c.RecordDate < :To AND DatePart('ww', c.RecordDate) = :Week"),
                 QString::fromLatin1(kOldestFirst), {{"From", from}, {"To", to}, {"Week", week}});
    });
}

void TfConsigment_Manager::RefreshClick()
{
    // Only the monthly totals are reopened; the weeks and the header list keep their current
    // filter.
    cs::ui::runAction([&] { openYear(Query_Month, Edit_CY->text()); });
}

void TfConsigment_Manager::DBGrid2DblClick()
{
    if (!Object_Query_ConsigLIst->isActive() || Object_Query_ConsigLIst->isEmpty())
        return;
    // Opens the contract that the double-clicked line ships against.
    OpenContract_View(this, Object_Query_ConsigLIst->value(QStringLiteral("ContractID")).toString());
}

// Prints the selected shipment. withPrices picks PrintConsigMain, otherwise PrintConsigSend.
void TfConsigment_Manager::printNote(bool withPrices)
{
    if (listEmpty())
        return;
    const QString id = currentConsigId();
    ShippingNoteHeader header;
    bool filled = false;
    // If anything in the action fails, filled stays false and nothing is printed.
    cs::ui::runAction([&] {
        const ShipmentHead h = readHead(id);
        header = {h.title, id, h.salesName, h.remark, h.addr, h.tel, h.rel, h.dateText};
        // The scratch table is emptied and refilled inside one private transaction, so the printed
        // note carries only this shipment's lines, in their stored order.
        cs::db::Transaction t(cs::db::TxScope::Private);
        cs::db::execute(QStringLiteral("DELETE FROM Temp_ConsignmentList"));
        cs::db::execute(QStringLiteral(
            "INSERT INTO Temp_ConsignmentList (UniqueConsigID, ContractID, UniqueOrderID, Name, Model, Spec, OneID, TwoID, "
            "ThreeID, Num, Price, Unit) SELECT UniqueConsigID, ContractID, UniqueOrderID, Name, Model, Spec, OneID, TwoID, "
            "ThreeID, Num, Price, Unit FROM sale_ConsignmentList WHERE ConsigID = :id ORDER BY UniqueID"),
            {{"id", id}});
        t.commit();
        filled = true;
    });
    if (!filled)
        return;
    if (withPrices)
        PrintConsigMain(this, header);
    else
        PrintConsigSend(this, header);
}

void TfConsigment_Manager::Print_Rep1Click() { printNote(false); }

void TfConsigment_Manager::Print_Rep2Click() { printNote(true); }

void TfConsigment_Manager::ToolClick()
{
    if (listEmpty())
        return;
    const QString id = currentConsigId();
    ShipmentHead h;
    cs::ui::runAction([&] { h = readHead(id); });
    // The tools window opens even when no header row was found; its fields are then empty.
    OpenConsigment_Tools(this, id, h.dateText, h.title, h.tel, h.rel, h.addr);
}

void TfConsigment_Manager::Send_ModifyClick()
{
    if (listEmpty())
        return;
    const QString id = currentConsigId();
    bool allowed = false;
    cs::ui::runAction([&] {
        const cs::db::Params key{{"id", id}};
        // A settled shipment is refused before the invoice check.
        if (isSettled(id)) {
            Messages::warning(QString::fromUtf16(kShipmentSettled));
            return;
        }
        // Replacing renumbers the lines, so an invoice would point at lines that no longer exist.
        if (cs::db::exists(QStringLiteral("SELECT 1 FROM sale_InvoiceList WHERE ConsigID = :id"), key)) {
            Messages::warning(QStringLiteral("本发货已经开票，不能进行修改"));
            return;
        }
        allowed = true;
    });
    // The edit window is opened only after both checks pass; 2 and the id are handed on as they
    // are.
    if (allowed)
        OpenConsignment_Main(this, 2, id);
}

void TfConsigment_Manager::Send_DeleteClick()
{
    if (listEmpty())
        return;
    const QString id = currentConsigId();
    // The user confirms before the invoice and transport checks run, so a refusal can still follow
    // a yes.
    if (Messages::confirm(QStringLiteral("你确认要删除本发货单吗？")) != Answer::Yes)
        return;
    cs::ui::runAction([&] {
        const cs::db::Params key{{"id", id}};
        if (cs::db::exists(QStringLiteral("SELECT 1 FROM sale_InvoiceList WHERE ConsigID = :id"), key)) {
            Messages::warning(QStringLiteral("本发货已经开票，不能进行删除"));
            return;
        }
        // Transport costs recorded against the shipment also block the delete.
        if (cs::db::exists(QStringLiteral("SELECT 1 FROM sale_TrafficList WHERE ConsigID = :id"), key)) {
            Messages::warning(QStringLiteral("本发货已经有运输费用，不能进行删除"));
            return;
        }
        {
            // Quantities given back, lines, header, receivable row and settlements: all or none.
            cs::db::Transaction t;
            deleteShipment(id);
            t.commit();
        }
        // Reopens with the current filter and parameters, so the deleted shipment drops out and
        // the lines grid follows the new current row.
        Object_Query_Consig->open();
        DBGrid_ConsigCellClick();
    });
}

// Called through ConsigManager_ReloadAt after another window has saved a shipment; the list is
// reopened and the cursor put back on that shipment.
void TfConsigment_Manager::ReloadAt(const QString& consigId)
{
    cs::ui::runAction([&] {
        Object_Query_Consig->open();
        Object_Query_Consig->locate(QStringLiteral("ConsigID"), consigId);
        // The replaced shipment's lines have new numbers: show them as they now are.
        DBGrid_ConsigCellClick();
    });
}

void TfConsigment_Manager::Send_ExitClick() { close(); }

void TfConsigment_Manager::closeEvent(QCloseEvent* e)
{
    // The four datasets are closed before the base class handles the close.
    Query_Month->close();
    Query_Week->close();
    Object_Query_Consig->close();
    Object_Query_ConsigLIst->close();
    cs::ui::Form::closeEvent(e);
}

// The single window lives in fConsigment_Manager and is shown modally over owner.
void OpenConsigment_Manager(QWidget* owner) { cs::ui::openModal(fConsigment_Manager, owner); }

void ConsigManager_ReloadAt(const QString& consigId)
{
    // The QPointer is null once the window is gone, so a reload request then does nothing.
    if (fConsigment_Manager)
        fConsigment_Manager->ReloadAt(consigId);
}

} // namespace cs::sales
