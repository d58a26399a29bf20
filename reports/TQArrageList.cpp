#include "reports/TQArrageList.h"
#include "reports/Openers.h"
#include "common/SalesmanCode.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/format/NumberFormat.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/KeyFilters.h"
#include "platform/ui/Opener.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cs::reports {
namespace {

// What is owed counts to the cent: a row whose arrears were settled down to the rounding dust of
// its payments is paid. "x >= 0.005" reads "x rounds half-up to a cent or more".
//
// The customer and salesman pages sum the ledger per customer (and the row's salesman) first, off
// the index that holds those columns in that order, so that only those sums are joined and grouped
// again: no sort of every ledger row. Each row counts once, under the salesman of its code.
#define CS_LEDGER_SUMS(keys)                                                                                    \
    "SELECT " keys ", Sum(SendNum) AS NumSum, Sum(SendAmount) AS Amount, Sum(Payment) AS PaymentSum,"           \
    " Sum(Arrearage) AS Arrage, Sum(OverDue) AS OverDueSum, Sum(OverDue30) AS OverDue30Sum,"                    \
    " Sum(OverDue60) AS OverDue60Sum, Sum(OverDue90) AS OverDue90Sum, Sum(OverDue120) AS OverDue120Sum,"        \
    " Sum(OverDueUp) AS OverDueUpSum FROM sale_ReckonCenter GROUP BY " keys
const std::vector<QueryPage>& arragePages()
{
    static const std::vector<QueryPage> list{
        // The ORDER BY keeps the instalments of one shipment together and in due order, so the
        // shipment block is shown once per shipment. Salesmen by code, their customers, the
        // customers' open instalments off the index that holds them in this order with every
        // column shown: no sort and no row read but the index's, whatever statistics the file has
        // (CROSS JOIN fixes the walk). CustomerID is unique.
        {"应收帐款明细(&L)", "DBGrid_List", "Query_List",
         "SELECT s.Name AS SalesName, cu.Title, s.SalesID, cu.CustomerID, r.ContractID, r.ConsigID,"
         " r.SendDate AS RecordDate, r.ContractNum, r.ContractAmount, r.Arrearage, r.ReceDate, r.ReceAmount"
         " FROM sale_Sales AS s CROSS JOIN sale_Customer AS cu CROSS JOIN sale_ReckonReceivable AS r"
         " WHERE " CS_SALESMAN_OF_ITS_CODE("s") " AND cu.SalesID = s.SalesID AND r.CustomerID = cu.CustomerID"
         " AND r.Arrearage >= 0.005",
         "s.SalesID, s.rowid, cu.CustomerID, cu.UniqueID, r.ContractID, r.ConsigID, r.ReceDate, r.UniqueID",
         {{"CalSales", "销售员", false}, {"CalCustomer", "客户名称", false}, {"CalContractID", "合同号", false},
          {"CalConsigID", "发货单号", false}, {"CalSendDate", "发货日期", false}, {"CalSendNum", "发货数量", true},
          {"CalSendAmount", "发货金额", true}, {"ReceDate", "应收日期", false}, {"ReceAmount", "应收金额", true},
          {"Arrearage", "欠款金额", true}},
         false, nullptr},
        // Walked as the instalment list is, off the index of the rows still owed.
        {"汇总到发货单(&R)", "DBGrid_Consig", "Query_Consig",
         "SELECT s.Name, cu.Title, s.SalesID, cu.CustomerID, r.ConsigID, r.SendDate AS RecordDate,"
         " r.SendNum AS NumSum, r.SendAmount AS Amount, r.Payment AS PaymentSum, r.Arrearage AS Arrage,"
         " r.OverDue, r.OverDue30, r.OverDue60, r.OverDue90, r.OverDue120, r.OverDueUp"
         " FROM sale_Sales AS s CROSS JOIN sale_Customer AS cu CROSS JOIN sale_ReckonCenter AS r"
         " WHERE " CS_SALESMAN_OF_ITS_CODE("s") " AND cu.SalesID = s.SalesID AND r.CustomerID = cu.CustomerID"
         " AND r.Arrearage >= 0.005",
         "s.SalesID, s.rowid, cu.CustomerID, cu.UniqueID, r.ConsigID, r.UniqueID",
         {{"Name", "销售员", false}, {"Title", "客户名称", false}, {"ConsigID", "发货单号", false},
          {"RecordDate", "发货日期", false}, {"NumSum", "发货总数量", true}, {"Amount", "发货金额", true},
          {"PaymentSum", "到帐金额", true}, {"Arrage", "欠款金额", true}, {"OverDue", "逾期金额", true},
          {"OverDue30", "逾期30天", true}, {"OverDue60", "逾期60天", true}, {"OverDue90", "逾期90天", true},
          {"OverDue120", "逾期120天", true}, {"OverDueUp", "超过120天", true}},
         false, nullptr},
        {"汇总到客户(&C)", "DBGrid_Customer", "Query_Customer",
         "SELECT s.Name, cu.Title, s.SalesID, cu.CustomerID, Sum(r.NumSum) AS NumSum, Sum(r.Amount) AS Amount,"
         " Sum(r.PaymentSum) AS PaymentSum, Sum(r.Arrage) AS Arrage, Sum(r.OverDueSum) AS OverDueSum,"
         " Sum(r.OverDue30Sum) AS OverDue30Sum, Sum(r.OverDue60Sum) AS OverDue60Sum, Sum(r.OverDue90Sum) AS OverDue90Sum,"
         " Sum(r.OverDue120Sum) AS OverDue120Sum, Sum(r.OverDueUpSum) AS OverDueUpSum"
         " FROM (" CS_LEDGER_SUMS("CustomerID") ") AS r JOIN sale_Customer AS cu ON cu.CustomerID = r.CustomerID"
         " JOIN sale_Sales AS s ON " CS_SALESMAN_BY_CODE("s", "cu.SalesID")
         " GROUP BY s.Name, cu.Title, s.SalesID, cu.CustomerID HAVING Sum(r.Arrage) >= 0.005",
         "s.SalesID, cu.CustomerID, s.Name",
         {{"Name", "销售员", false}, {"Title", "客户名称", false}, {"NumSum", "发货总数量", true},
          {"Amount", "发货金额", true}, {"PaymentSum", "到帐金额", true}, {"Arrage", "欠款金额", true},
          {"OverDueSum", "逾期金额", true}, {"OverDue30Sum", "逾期30天", true}, {"OverDue60Sum", "逾期60天", true},
          {"OverDue90Sum", "逾期90天", true}, {"OverDue120Sum", "逾期120天", true},
          {"OverDueUpSum", "超过120天", true}},
         false, "双击可显示客户完整资料"},
        // The salesman of each ledger row itself, not the customer's current one.
        {"汇总到销售员(&S)", "DBGrid_Sales", "Query_Sale",
         "SELECT s.Name, s.SalesID, Sum(r.NumSum) AS NumSum, Sum(r.Amount) AS Amount,"
         " Sum(r.PaymentSum) AS PaymentSum, Sum(r.Arrage) AS Arrage, Sum(r.OverDueSum) AS OverDueSum,"
         " Sum(r.OverDue30Sum) AS OverDue30Sum, Sum(r.OverDue60Sum) AS OverDue60Sum, Sum(r.OverDue90Sum) AS OverDue90Sum,"
         " Sum(r.OverDue120Sum) AS OverDue120Sum, Sum(r.OverDueUpSum) AS OverDueUpSum"
         " FROM (" CS_LEDGER_SUMS("CustomerID, SalesID") ") AS r JOIN sale_Sales AS s ON "
         CS_SALESMAN_BY_CODE("s", "r.SalesID")
         " GROUP BY s.Name, s.SalesID HAVING Sum(r.Arrage) >= 0.005",
         "s.SalesID, s.Name",
         {{"Name", "销售员", false}, {"NumSum", "发货总数量", true}, {"Amount", "发货金额", true},
          {"PaymentSum", "到帐金额", true}, {"Arrage", "欠款金额", true}, {"OverDueSum", "逾期金额", true},
          {"OverDue30Sum", "逾期30天", true}, {"OverDue60Sum", "逾期60天", true},
          {"OverDue90Sum", "逾期90天", true}, {"OverDue120Sum", "逾期120天", true},
          {"OverDueUpSum", "超过120天", true}},
         false, nullptr},
    };
    return list;
}

// Quantities carry up to three decimals and add up with float dust, so a remainder is read as
// the contract centre, the shipping list and the customer analysis read it: rounded to four
// places, left to ship while that is above 0. SQLite's round() prints and parses the number, a
// cost every line of the list pays; a remainder of 0.00006 or more rounds to at least 0.0001, so
// round() is asked only of the few below, and the rows kept are the same.
#define CS_LEFT_TO_SHIP(x) "(" x " >= 0.00006 OR round(" x ", 4) > 0)"
const std::vector<QueryPage>& lessPages()
{
    static const std::vector<QueryPage> list{
        // Salesmen by code, their customers, the customers' contracts and the contracts' lines
        // are walked in the order the list shows (CROSS JOIN fixes the walk, the indexes give the
        // order), so neither its first page nor the full copy a filter reads sorts every line. On a
        // file of a million contracts each contract's seek into the lines' index costs a trip to
        // memory; reading the lines once in their own order and joining them to the contracts in
        // memory (by a hash of the contract number) was no faster there and slower at 100,000:
        // the trips move to the memory holding the lines.
        {"合同余量明细(&L)", "DBGridList", "Query_List",
         "SELECT s.Name AS saleName, cu.Title, c.ContractID, c.RecordDate, l.Name, l.Model, l.Spec, l.Num,"
         " l.HaveSend, l.Num - l.HaveSend AS Unless, l.Price, l.Num * l.Price AS Amount"
         " FROM sale_Sales AS s CROSS JOIN sale_Customer AS cu CROSS JOIN sale_Contract AS c"
         " CROSS JOIN sale_ContractList AS l"
         " WHERE " CS_SALESMAN_OF_ITS_CODE("s") " AND cu.SalesID = s.SalesID AND c.CustomerID = cu.CustomerID"
         " AND l.ContractID = c.ContractID AND " CS_LEFT_TO_SHIP("l.Num - l.HaveSend"),
         "s.SalesID, s.rowid, cu.CustomerID, cu.UniqueID, c.ContractID, c.RecordDate, c.UniqueID, l.UniqueID",
         {{"saleName", "销售员", false}, {"CalCustomer", "客户名称", false}, {"CalContractID", "合同号", false},
          {"CalContractDate", "订货日期", false}, {"Name", "品名", false}, {"Model", "型号", false},
          {"Spec", "规格", false}, {"Num", "订单数量", true}, {"HaveSend", "已发数量", true}, {"Unless", "余量", true}},
         false, "双击可显示合同信息"},
        // The lines of each contract on file by product: as often as their contract number is on
        // file, so not at all where the contract is missing. Looking up every line's contract
        // would cost a seek a line, in product order, all over the contracts. So every line is
        // totalled by product off the index that holds them so (grouped as read, no sort), and
        // the lines whose number is on file other than once are found by one look-up per
        // contract number, in its order, and counted in or out; usually there are none, and the
        // totals are the sums as read.
        {"汇总到产品(&P)", "DBGridProduct", "Query_Product",
         "WITH k AS (SELECT l.ContractID AS id,"
         "  (SELECT count(*) FROM sale_Contract AS c WHERE c.ContractID = l.ContractID) AS n"
         "  FROM sale_ContractList AS l GROUP BY l.ContractID),"
         " odd AS (SELECT l.Name, l.Model, Sum(l.Num * (k.n - 1)) AS dNum, Sum(l.HaveSend * (k.n - 1)) AS dSend,"
         "  Sum((l.Num - l.HaveSend) * (k.n - 1)) AS dUnless"
         "  FROM k CROSS JOIN sale_ContractList AS l WHERE k.n <> 1 AND l.ContractID IS k.id GROUP BY l.Name, l.Model),"
         " a AS (SELECT Name, Model, Sum(Num) AS NumSum, Sum(HaveSend) AS HaveSendSum, Sum(Num - HaveSend) AS Unless"
         "  FROM sale_ContractList GROUP BY Name, Model)"
         " SELECT a.Name, a.Model, a.NumSum + coalesce(o.dNum, 0) AS NumSum,"
         " a.HaveSendSum + coalesce(o.dSend, 0) AS HaveSendSum, a.Unless + coalesce(o.dUnless, 0) AS Unless"
         " FROM a LEFT JOIN odd AS o ON o.Name IS a.Name AND o.Model IS a.Model"
         " WHERE " CS_LEFT_TO_SHIP("a.Unless + coalesce(o.dUnless, 0)"),
         "a.Name, a.Model",
         {{"Name", "产品名称", false}, {"Model", "型号", false}, {"NumSum", "订单数量", true},
          {"HaveSendSum", "已发数量", true}, {"Unless", "余量总数", true}},
         false, nullptr},
        // The lines are summed per contract first, so the grouping needs no sort of every line
        // and a contract is listed once, under the salesman of its customer's code; each
        // contract's customer and date are read, in contract order, from the index that holds
        // them, not from the contracts' rows. The salesmen the codes stand for are picked once,
        // before the walk: asked of each contract, that look-up cost a fifth of the page's time
        // on 100,000 contracts.
        {"汇总到合同(&C)", "DBGridContract", "Query_Contract",
         "WITH sm AS MATERIALIZED (SELECT s.rowid AS rid, s.SalesID, s.Name FROM sale_Sales AS s"
         " WHERE " CS_SALESMAN_OF_ITS_CODE("s") ")"
         " SELECT s.Name, s.SalesID, cu.Title, c.ContractID, c.RecordDate, t.NumSum, t.HaveSendSum, t.Unless"
         " FROM (SELECT ContractID, Sum(Num) AS NumSum, Sum(HaveSend) AS HaveSendSum, Sum(Num - HaveSend) AS Unless"
         "  FROM sale_ContractList GROUP BY ContractID) AS t"
         " JOIN sale_Contract AS c ON c.ContractID = t.ContractID"
         " JOIN sale_Customer AS cu ON cu.CustomerID = c.CustomerID JOIN sm AS s ON s.SalesID = cu.SalesID"
         " WHERE " CS_LEFT_TO_SHIP("t.Unless"),
         "s.SalesID, c.ContractID, c.UniqueID, s.rid",
         {{"Name", "销售员", false}, {"Title", "客户名称", false}, {"ContractID", "合同号", false},
          {"RecordDate", "合同日期", false}, {"NumSum", "合同数量", true}, {"HaveSendSum", "已发数量", true},
          {"Unless", "未发数量", true}},
         false, "双击可显示合同信息"},
    };
    return list;
}
#undef CS_LEFT_TO_SHIP

// A calculated column that shows field on the first row of each run of key, blank after it.
void blankRepeats(cs::db::Dataset* ds, const char* name, const QStringList& key, const char* field,
                  bool amount = false)
{
    const QString f = QLatin1String(field);
    const QString title = ds->field(QLatin1String(name)).label;
    ds->addCalculated(QLatin1String(name), title, [key, f, amount](const cs::db::Dataset& d) {
        QVariant v = d.value(f);
        // Held with four decimals, as the total boxes are.
        if (amount && !v.isNull())
            v = cs::fmt::roundHalfUp(v.toDouble(), 4);
        return firstOfRun(d, key, v);
    });
}

} // namespace

// ---------------------------------------------------------------- TQArrageList

TQArrageList::TQArrageList(QWidget* parent)
    : TQueryForm(parent, QStringLiteral("QArrageList"), QStringLiteral("应收帐款分析"), arragePages())
{
    Query_List = query(0);
    Query_Consig = query(1);
    Query_Customer = query(2);
    Query_Sale = query(3);

    // The block of a shipment within its contract.
    const QStringList block{QStringLiteral("ContractID"), QStringLiteral("ConsigID")};
    blankRepeats(Query_List, "CalSales", block, "SalesName");
    blankRepeats(Query_List, "CalCustomer", block, "Title");
    blankRepeats(Query_List, "CalContractID", block, "ContractID");
    blankRepeats(Query_List, "CalConsigID", block, "ConsigID");
    blankRepeats(Query_List, "CalSendDate", block, "RecordDate");
    blankRepeats(Query_List, "CalSendNum", block, "ContractNum", true);
    blankRepeats(Query_List, "CalSendAmount", block, "ContractAmount", true);

    TotalArrage = cs::ui::totalBox(QStringLiteral("TotalArrage"));
    QPalette red = TotalArrage->palette();
    red.setColor(QPalette::Text, Qt::red);
    TotalArrage->setPalette(red);
    // The tab widget places its corner at the width the corner asks for: a holder whose layout
    // asks for the box's full width keeps the box inside the window, wide enough for a total in
    // the hundreds of billions.
    TotalArrage->setMinimumWidth(qMax(160, TotalArrage->fontMetrics().horizontalAdvance(QStringLiteral("999,999,999,999.00")) + 16));
    auto* corner = new QWidget;
    auto* cornerLayout = new QHBoxLayout(corner);
    cornerLayout->setContentsMargins(0, 0, 0, 0);
    cornerLayout->addWidget(TotalArrage);
    pageControl()->setCornerWidget(corner, Qt::TopRightCorner);

    const ButtonRow buttons = buttonRow(QStringLiteral("Button1"), QStringLiteral("打印(&P)"), QStringLiteral("BitBtn1"),
                                        QStringLiteral("导出(&E)"));
    auto* top = new QVBoxLayout(this);
    // The pages run nearly to the window's sides: the fourteen columns of a shipment's overdue
    // amounts in the millions, beside a long list's upright scroll bar, need the whole width a
    // 1366-wide screen has for the window.
    const QMargins margins = top->contentsMargins();
    top->setContentsMargins(4, margins.top(), 4, margins.bottom());
    top->addWidget(pageControl(), 1);
    top->addLayout(buttons.layout);
    resize(1360, 600);

    connect(buttons.print, &QPushButton::clicked, this, &TQArrageList::Button1Click);
    connect(buttons.toExcel, &QPushButton::clicked, this, &TQArrageList::BitBtn1Click);
    connect(grid(0), &QAbstractItemView::clicked, this, &TQArrageList::DBGrid_ListCellClick);
    connect(grid(1), &QAbstractItemView::clicked, this, &TQArrageList::DBGrid_ConsigCellClick);
    connect(grid(2), &QAbstractItemView::clicked, this, &TQArrageList::DBGrid_CustomerCellClick);
    connect(grid(3), &QAbstractItemView::clicked, this, &TQArrageList::DBGrid_SalesCellClick);
    connect(grid(2), &cs::ui::DbGrid::rowDoubleClicked, this, &TQArrageList::DBGrid_CustomerDblClick);
}

void TQArrageList::PrepareForm()
{
    // Every ledger row, opening balances and customers without a salesman included: the total
    // may exceed what the lists show.
    TotalArrage->setText(cs::fmt::totalText(cs::db::scalar(QStringLiteral("SELECT Sum(Arrearage) FROM sale_ReckonCenter"))));
    reopenQueries();
    CurrentGrid = grid(0);
}

void TQArrageList::Button1Click() { printCurrentGrid(QStringLiteral("应收帐款查询报表")); }
void TQArrageList::BitBtn1Click() { exportCurrentGrid(); }
void TQArrageList::DBGrid_ListCellClick() { CurrentGrid = grid(0); }
void TQArrageList::DBGrid_ConsigCellClick() { CurrentGrid = grid(1); }
void TQArrageList::DBGrid_CustomerCellClick() { CurrentGrid = grid(2); }
void TQArrageList::DBGrid_SalesCellClick() { CurrentGrid = grid(3); }
void TQArrageList::DBGrid_CustomerDblClick() { openCustomerOf(Query_Customer); }

// ---------------------------------------------------------------- TQContractLess

TQContractLess::TQContractLess(QWidget* parent)
    : TQueryForm(parent, QStringLiteral("QContractLess"), QStringLiteral("合同余量"), lessPages())
{
    Query_List = query(0);
    Query_Product = query(1);
    Query_Contract = query(2);

    const QStringList contract{QStringLiteral("ContractID")};
    blankRepeats(Query_List, "CalCustomer", contract, "Title");
    blankRepeats(Query_List, "CalContractID", contract, "ContractID");
    blankRepeats(Query_List, "CalContractDate", contract, "RecordDate");

    Edit_Unless = new QLineEdit;
    Edit_Unless->setObjectName(QStringLiteral("Edit_Unless"));
    Edit_Unless->setToolTip(QStringLiteral("输入整数的余量，为空表示显示所有"));
    // Digits only, typed or pasted; Backspace keeps working.
    cs::ui::digitsOnly(Edit_Unless);
    auto* Filter_Unless = button(QStringLiteral("Filter_Unless"), QStringLiteral("过滤(&F)"));
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("合同余量在：")));
    filter->addWidget(Edit_Unless);
    filter->addWidget(new QLabel(QStringLiteral("以内")));
    filter->addWidget(Filter_Unless);
    filter->addStretch();

    const ButtonRow buttons = buttonRow(QStringLiteral("Button1"), QStringLiteral("打印(&P)"), QStringLiteral("BitBtn1"),
                                        QStringLiteral("导出(&E)"));
    auto* top = new QVBoxLayout(this);
    top->addLayout(filter);
    top->addWidget(pageControl(), 1);
    top->addLayout(buttons.layout);
    // Wide enough for a line's remainder beside its customer, contract and product.
    resize(1010, 600);

    connect(Filter_Unless, &QPushButton::clicked, this, &TQContractLess::Filter_UnlessClick);
    connect(buttons.print, &QPushButton::clicked, this, &TQContractLess::Button1Click);
    connect(buttons.toExcel, &QPushButton::clicked, this, &TQContractLess::BitBtn1Click);
    connect(grid(0), &QAbstractItemView::clicked, this, &TQContractLess::DBGridListCellClick);
    connect(grid(1), &QAbstractItemView::clicked, this, &TQContractLess::DBGridProductCellClick);
    connect(grid(2), &QAbstractItemView::clicked, this, &TQContractLess::DBGridContractCellClick);
    connect(grid(0), &cs::ui::DbGrid::rowDoubleClicked, this, &TQContractLess::DBGridListDblClick);
    connect(grid(2), &cs::ui::DbGrid::rowDoubleClicked, this, &TQContractLess::DBGridContractDblClick);
}

void TQContractLess::PrepareForm()
{
    Query_List->clearRecordFilter();
    reopenQueries();
    CurrentGrid = grid(0);
}

void TQContractLess::Filter_UnlessClick()
{
    const QString text = Edit_Unless->text().trimmed();
    if (text.isEmpty()) {
        Query_List->clearRecordFilter();
        return;
    }
    // The edit takes digits only, so the text is a whole number, however long.
    bool ok = false;
    const double limit = text.toDouble(&ok);
    if (!ok)
        return;
    // The remainder itself, read to four places as the list reads it: rounded half-up it is at
    // most the limit while it is below the limit plus half of the fourth place. Compared so, the
    // first filter over every line rounds nothing.
    const double below = limit + 0.00005;
    cs::ui::runAction([&] {
        Query_List->setRecordFilter(QStringLiteral("Unless"), [below](const QVariant& unless) {
            return unless.toDouble() < below;
        });
    });
}

void TQContractLess::Button1Click() { printCurrentGrid(QStringLiteral("合同余量查询报表")); }
void TQContractLess::BitBtn1Click() { exportCurrentGrid(); }
void TQContractLess::DBGridListCellClick() { CurrentGrid = grid(0); }
void TQContractLess::DBGridProductCellClick() { CurrentGrid = grid(1); }
void TQContractLess::DBGridContractCellClick() { CurrentGrid = grid(2); }
void TQContractLess::DBGridListDblClick() { openContractOf(Query_List); }
void TQContractLess::DBGridContractDblClick() { openContractOf(Query_Contract); }

// ---------------------------------------------------------------- openers

void OpenQArrageList(QWidget* owner) { cs::ui::openModal(QArrageList, owner); }
void OpenQContractLess(QWidget* owner) { cs::ui::openModal(QContractLess, owner); }

} // namespace cs::reports
