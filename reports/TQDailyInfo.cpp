#include "reports/TQDailyInfo.h"
#include "common/SalesmanCode.h"
#include "reports/Openers.h"
#include "platform/db/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/format/DateFormat.h"
#include "platform/format/NumberFormat.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Opener.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace cs::reports {
namespace {

// Movements of a table with its customer and that customer's salesman where they are on file
// (LEFT JOINs in effect), by salesman code and customer: rows whose salesman or customer is
// missing first, as NULLs sort. Read as four parts, each in that order off its indexes, that the
// engine merges: the first page of a long period then comes without sorting the whole period. The
// parts: salesman and customer on file; customer on file, salesman not; a customer code that is
// not on file (the codes walked one by one off the index, so the lines of known customers are not
// each looked up); no customer code. The Sort columns carry the order and are not shown.
QByteArray withCustomerAndSalesman(const char* salesName, const char* table, const char* columns)
{
    const QByteArray cols(columns), t(table);
    const QByteArray period = " AND x.RecordDate BETWEEN :Bdate AND :Edate";
    return "WITH RECURSIVE codes(id) AS (SELECT (SELECT min(CustomerID) FROM " + t + ")"
           " UNION ALL SELECT (SELECT min(CustomerID) FROM " + t + " WHERE CustomerID > codes.id)"
           " FROM codes WHERE codes.id IS NOT NULL)"
           " SELECT s.Name AS " + salesName + ", cu.Title, " + cols +
           ", s.SalesID AS SortSalesID, s.rowid AS SortCodeRow, cu.CustomerID AS SortCustomerID,"
           " cu.UniqueID AS SortCustomerRow, x.RecordDate AS SortDate, x.UniqueID AS SortRow"
           " FROM sale_Sales AS s CROSS JOIN sale_Customer AS cu CROSS JOIN " + t + " AS x"
           " WHERE " CS_SALESMAN_OF_ITS_CODE("s") " AND cu.SalesID = s.SalesID"
           " AND x.CustomerID = cu.CustomerID" + period +
           " UNION ALL SELECT NULL, cu.Title, " + cols + ", NULL, NULL, cu.CustomerID, cu.UniqueID, x.RecordDate, x.UniqueID"
           " FROM sale_Customer AS cu CROSS JOIN " + t + " AS x"
           " WHERE NOT EXISTS (SELECT 1 FROM sale_Sales AS s WHERE s.SalesID = cu.SalesID)"
           " AND x.CustomerID = cu.CustomerID" + period +
           " UNION ALL SELECT NULL, NULL, " + cols + ", NULL, NULL, NULL, NULL, x.RecordDate, x.UniqueID"
           " FROM codes CROSS JOIN " + t + " AS x"
           " WHERE NOT EXISTS (SELECT 1 FROM sale_Customer AS cu WHERE cu.CustomerID = codes.id)"
           " AND x.CustomerID = codes.id" + period +
           " UNION ALL SELECT NULL, NULL, " + cols + ", NULL, NULL, NULL, NULL, x.RecordDate, x.UniqueID"
           " FROM " + t + " AS x WHERE x.CustomerID IS NULL" + period;
}
// The invoice lines are listed in entry order. A long period is read in that order, the date kept
// off its index: its first page comes without sorting the whole period first. A short one (a day,
// a week) is read off the date index and its few lines sorted, as a pass over every line on file
// would cost more the more lines the file holds. The same rows either way, in the same order.
#define CS_INVOICE_LINES(dateTerm)                                                                         \
    "SELECT cu.Title, i.RecordDate, i.ContractID, i.ConsigID, i.Name, i.Model, i.Spec, i.Num, i.Price,"     \
    " i.Num * i.Price AS Amount, i.InvoiceID"                                                              \
    " FROM sale_InvoiceList AS i CROSS JOIN sale_Customer AS cu"                                           \
    " WHERE cu.CustomerID = i.CustomerID AND " dateTerm " BETWEEN :Bdate AND :Edate"
const char* const kInvoiceLongPeriod = CS_INVOICE_LINES("+i.RecordDate");
const char* const kInvoiceShortPeriod = CS_INVOICE_LINES("i.RecordDate");
#undef CS_INVOICE_LINES
// Lines in a period up to which it is read off the date index.
constexpr int kInvoiceShortLines = 20000;

const char* const kByCustomerAndSalesman = "SortSalesID, SortCodeRow, SortCustomerID, SortCustomerRow, SortDate, SortRow";

// Dates are stored as 'YYYY-MM-DD' and bound in that form, so BETWEEN takes both end days.
// The pages grouped by salesman or customer are ordered by that grouping: salesman code, then
// customer code, whatever the rows on file; a code is listed under the salesman it stands for.
// Then the contract number (order page) or the date, then entry order: the order their indexes
// give as they are walked (CROSS JOIN fixes the walk), so no page sorts a long period to show its
// first rows.
const std::vector<QueryPage>& pages()
{
    static const QByteArray send = withCustomerAndSalesman(
        "SalesName", "sale_ConsignmentList",
        "x.ContractID, x.ConsigID, x.RecordDate, x.Name, x.Model, x.Spec, x.Num, x.Price, x.Num * x.Price AS Amount");
    static const QByteArray payment =
        withCustomerAndSalesman("Name", "sale_Payment", "x.RecordDate, x.Amount, x.TrafficFee, x.Backup");
    static const std::vector<QueryPage> list{
        {"订货信息(&O)", "DBGridOrder", "Query_Order",
         "SELECT s.Name AS SalesName, cu.Title, c.ContractID, c.RecordDate, l.Name, l.Model, l.Spec, l.Num, l.Price,"
         " l.Num * l.Price AS Amount"
         " FROM sale_Sales AS s CROSS JOIN sale_Customer AS cu CROSS JOIN sale_Contract AS c"
         " LEFT JOIN sale_ContractList AS l ON l.ContractID = c.ContractID"
         " WHERE " CS_SALESMAN_OF_ITS_CODE("s") " AND cu.SalesID = s.SalesID"
         " AND c.CustomerID = cu.CustomerID AND c.RecordDate BETWEEN :Bdate AND :Edate",
         "s.SalesID, s.rowid, cu.CustomerID, cu.UniqueID, c.ContractID, c.RecordDate, c.UniqueID, l.UniqueID",
         {{"SalesName", "销售员", false}, {"Title", "客户名称", false}, {"ContractID", "合同号", false},
          {"RecordDate", "订货日期", false}, {"Name", "品名", false}, {"Model", "型号", false},
          {"Spec", "规格", false}, {"Num", "数量", true}, {"Price", "单价", true}, {"Amount", "金额", true}},
         true, nullptr},
        {"发货信息(&S)", "DBGridSend", "Query_Send", send.constData(), kByCustomerAndSalesman,
         {{"SalesName", "销售员", false}, {"Title", "客户名称", false}, {"ContractID", "合同号", false},
          {"ConsigID", "发货单号", false}, {"RecordDate", "发货日期", false}, {"Name", "品名", false},
          {"Model", "型号", false}, {"Spec", "规格", false}, {"Num", "数量", true}, {"Price", "单价", true},
          {"Amount", "金额", true}},
         true, nullptr},
        {"到帐信息(&P)", "DBGridPayment", "Query_Payment", payment.constData(), kByCustomerAndSalesman,
         {{"Name", "销售员", false}, {"Title", "客户名称", false}, {"RecordDate", "日期", false},
          {"Amount", "到帐金额", true}, {"TrafficFee", "其中运费", true}, {"Backup", "备注", false}},
         false, nullptr},
        {"开票信息(&I)", "DBGridInvoice", "Query_Invoice",
         kInvoiceLongPeriod, "i.UniqueID",
         {{"Title", "客户名称", false}, {"RecordDate", "开票日期", false}, {"ContractID", "合同号", false},
          {"ConsigID", "发货单号", false}, {"Name", "品名", false}, {"Model", "型号", false},
          {"Spec", "规格", false}, {"Num", "开票数量", true}, {"Price", "单价", true}, {"Amount", "金额", true}},
         true, nullptr},
        {"运输费用(&T)", "DBGridTraffic", "Query_Traffic",
         "SELECT cu.Title, t.RecordDate, t.Fee AS Amount, t.TrafficType, t.TrafficKind, t.ConsigID"
         " FROM sale_Customer AS cu CROSS JOIN sale_TrafficList AS t"
         " WHERE t.CustomerID = cu.CustomerID AND t.RecordDate BETWEEN :Bdate AND :Edate",
         "cu.CustomerID, cu.UniqueID, t.RecordDate, t.UniqueID",
         {{"Title", "客户名称", false}, {"RecordDate", "费用日期", false}, {"Amount", "运费金额", true},
          {"TrafficType", "运输方式", false}, {"TrafficKind", "费用类型", false}, {"ConsigID", "发货单号", false}},
         false, nullptr},
        {"管理费用(&F)", "DBGridFee", "Query_Fee",
         "SELECT s.Name AS SalesName, cu.Title, ft.Name, f.FeeFund AS Amount, f.RecordDate"
         " FROM sale_Sales AS s CROSS JOIN sale_FeeManager AS f JOIN sale_Customer AS cu ON cu.CustomerID = f.CustomerID"
         " JOIN sale_FeeType AS ft ON ft.FeeID = f.FeeID"
         " WHERE " CS_SALESMAN_OF_ITS_CODE("s") " AND f.SalesID = s.SalesID AND f.RecordDate BETWEEN :Bdate AND :Edate",
         "s.SalesID, s.rowid, f.RecordDate, f.UniqueID, ft.rowid",
         {{"SalesName", "销售员", false}, {"Title", "客户", false}, {"Name", "费用项目", false},
          {"Amount", "费用金额", true}, {"RecordDate", "费用日期", false}},
         false, nullptr},
    };
    return list;
}

enum { Order, Send, Payment, Invoice, Traffic, Fee };

// The totals are read by statements of their own that sum the rows the page lists, each in the
// walk quickest for sums: the order page's joins from the period's contracts; shipment lines and
// receipts from their own tables (their customer and salesman are joined only where on file, so
// every row of the period is listed once); invoice lines customer by customer off an index that
// holds their quantities and prices; transport costs off the index that holds them by date with
// their fees, each joined to its customer as the page joins them (a walk customer by customer
// read every cost's row from the table, at random on a large file).
struct PageSums {
    int page;
    const char* num;     // the page's Num, or nullptr
    const char* amount;  // the page's Amount
    const char* from;    // the rows, with the period as :Bdate and :Edate
};
const PageSums kPageSums[] = {
    {Order, "l.Num", "l.Num * l.Price",
     "sale_Contract AS c LEFT JOIN sale_ContractList AS l ON l.ContractID = c.ContractID"
     " JOIN sale_Customer AS cu ON cu.CustomerID = c.CustomerID"
     " JOIN sale_Sales AS s ON " CS_SALESMAN_BY_CODE("s", "cu.SalesID")
     " WHERE c.RecordDate BETWEEN :Bdate AND :Edate"},
    {Send, "x.Num", "x.Num * x.Price", "sale_ConsignmentList AS x WHERE x.RecordDate BETWEEN :Bdate AND :Edate"},
    {Payment, nullptr, "x.Amount", "sale_Payment AS x WHERE x.RecordDate BETWEEN :Bdate AND :Edate"},
    {Invoice, "i.Num", "i.Num * i.Price",
     "sale_Customer AS cu CROSS JOIN sale_InvoiceList AS i"
     " WHERE i.CustomerID = cu.CustomerID AND i.RecordDate BETWEEN :Bdate AND :Edate"},
    {Traffic, nullptr, "t.Fee",
     "sale_TrafficList AS t CROSS JOIN sale_Customer AS cu"
     " WHERE cu.CustomerID = t.CustomerID AND t.RecordDate BETWEEN :Bdate AND :Edate"},
};

} // namespace

TQDailyInfo::TQDailyInfo(QWidget* parent)
    : TQueryForm(parent, QStringLiteral("QDailyInfo"), QStringLiteral("每日信息"), pages())
{
    Query_Order = query(Order);
    Query_Send = query(Send);
    Query_Payment = query(Payment);
    Query_Invoice = query(Invoice);
    Query_Traffic = query(Traffic);
    Query_Fee = query(Fee);

    Bdate = new QLineEdit;
    Bdate->setObjectName(QStringLiteral("Bdate"));
    Edate = new QLineEdit;
    Edate->setObjectName(QStringLiteral("Edate"));
    auto* Query_Refresh = button(QStringLiteral("Query_Refresh"), QStringLiteral("刷新(&R)"));
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("开始时间：")));
    period->addWidget(Bdate);
    period->addWidget(new QLabel(QStringLiteral("结束时间：")));
    period->addWidget(Edate);
    period->addWidget(Query_Refresh);
    period->addStretch();

    using cs::ui::totalBox;
    ContractNum = totalBox(QStringLiteral("ContractNum"));
    ContractAmount = totalBox(QStringLiteral("ContractAmount"));
    SendNum = totalBox(QStringLiteral("SendNum"));
    SendAmount = totalBox(QStringLiteral("SendAmount"));
    InvoiceNum = totalBox(QStringLiteral("InvoiceNum"));
    InvoiceAmount = totalBox(QStringLiteral("InvoiceAmount"));
    PaymentAmount = totalBox(QStringLiteral("PaymentAmount"));
    TrafficAmount = totalBox(QStringLiteral("TrafficAmount"));
    const struct {
        const char* label;
        QLineEdit* box;
    } boxes[] = {
        {"订货总数量：", ContractNum}, {"发货总数量：", SendNum}, {"开票总数量：", InvoiceNum},
        {"到帐总金额：", PaymentAmount}, {"订货总金额：", ContractAmount}, {"发货总金额：", SendAmount},
        {"开票总金额：", InvoiceAmount}, {"运费总金额：", TrafficAmount},
    };
    auto* totals = new QGridLayout;
    for (int i = 0; i < 8; ++i) {
        totals->addWidget(new QLabel(QString::fromUtf8(boxes[i].label)), i / 4, (i % 4) * 2, Qt::AlignRight);
        totals->addWidget(boxes[i].box, i / 4, (i % 4) * 2 + 1);
    }

    const ButtonRow buttons =
        buttonRow(QStringLiteral("PrintDB"), QStringLiteral("打印"), QStringLiteral("ToExcel"), QStringLiteral("导出"));

    auto* top = new QVBoxLayout(this);
    top->addLayout(period);
    top->addLayout(totals);
    top->addWidget(pageControl(), 1);
    top->addLayout(buttons.layout);
    // Wide enough for a shipment line's price and amount beside its customer and product.
    resize(1120, 600);

    connect(Query_Refresh, &QPushButton::clicked, this, &TQDailyInfo::Query_RefreshClick);
    connect(buttons.print, &QPushButton::clicked, this, &TQDailyInfo::PrintDBClick);
    connect(buttons.toExcel, &QPushButton::clicked, this, &TQDailyInfo::ToExcelClick);
    connect(grid(Order), &QAbstractItemView::clicked, this, &TQDailyInfo::DBGridOrderCellClick);
    connect(grid(Send), &QAbstractItemView::clicked, this, &TQDailyInfo::DBGridSendCellClick);
    connect(grid(Payment), &QAbstractItemView::clicked, this, &TQDailyInfo::DBGridPaymentCellClick);
    connect(grid(Invoice), &QAbstractItemView::clicked, this, &TQDailyInfo::DBGridInvoiceCellClick);
    connect(grid(Traffic), &QAbstractItemView::clicked, this, &TQDailyInfo::DBGridTrafficCellClick);
    connect(grid(Fee), &QAbstractItemView::clicked, this, &TQDailyInfo::DBGridFeeCellClick);
    connect(grid(Order), &cs::ui::DbGrid::rowDoubleClicked, this, &TQDailyInfo::DBGridOrderDblClick);
    connect(grid(Send), &cs::ui::DbGrid::rowDoubleClicked, this, &TQDailyInfo::DBGridSendDblClick);
    connect(grid(Invoice), &cs::ui::DbGrid::rowDoubleClicked, this, &TQDailyInfo::DBGridInvoiceDblClick);
}

void TQDailyInfo::openQueries(const QString& from, const QString& to)
{
    const cs::db::Params period{{"Bdate", from}, {"Edate", to}};
    // Counted off the date index, and no further than the bound: a few milliseconds at most.
    const int invoiceLines = cs::db::scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM sale_InvoiceList"
                                                           " WHERE RecordDate BETWEEN :Bdate AND :Edate LIMIT %1)")
                                                .arg(kInvoiceShortLines + 1),
                                            period)
                                 .toInt();
    query(Invoice)->setSql(QLatin1String(invoiceLines <= kInvoiceShortLines ? kInvoiceShortPeriod : kInvoiceLongPeriod),
                           QLatin1String(pages()[Invoice].order));
    for (int p = Order; p <= Fee; ++p) {
        query(p)->setParam(QStringLiteral("Bdate"), from);
        query(p)->setParam(QStringLiteral("Edate"), to);
    }
    reopenQueries();
    m_from = from;
    m_to = to;
}

void TQDailyInfo::PrepareForm()
{
    const QString today = cs::fmt::formatDate(cs::Clock::today());
    Bdate->setText(today);
    Edate->setText(today);
    openQueries(today, today);
    ShowTotals();
}

void TQDailyInfo::SumColumns(cs::db::Dataset* query, double& num, double& amount)
{
    // One aggregate of the page's rows: the grid's rows are neither walked nor moved.
    const bool sumNum = num == 0, sumAmount = amount == 0;
    if (!query->isActive())
        return;
    const auto own = std::find_if(std::begin(kPageSums), std::end(kPageSums),
                                  [&](const PageSums& p) { return this->query(p.page) == query; });
    const bool hasNum = own == std::end(kPageSums) || own->num;
    QStringList columns;
    if (sumNum && hasNum)
        columns << (own == std::end(kPageSums) ? QStringLiteral("Num") : QLatin1String(own->num));
    if (sumAmount)
        columns << (own == std::end(kPageSums) ? QStringLiteral("Amount") : QLatin1String(own->amount));
    if (columns.isEmpty())
        return;
    for (QString& c : columns)
        c = QStringLiteral("total(%1)").arg(c);
    QVariantList sums;
    if (own != std::end(kPageSums)) {
        cs::db::Query q(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), QLatin1String(own->from)),
                        cs::db::Params{{QStringLiteral("Bdate"), m_from}, {QStringLiteral("Edate"), m_to}});
        q.exec();
        if (q.next())
            for (int i = 0; i < columns.size(); ++i)
                sums << q.value(i);
    } else {
        sums = query->aggregate(columns);
    }
    int i = 0;
    if (sumNum && hasNum)
        num += sums.value(i++).toDouble();
    if (sumAmount)
        amount += sums.value(i++).toDouble();
}

void TQDailyInfo::ShowTotals()
{
    using cs::fmt::totalText;
    const struct {
        cs::db::Dataset* query;
        double num;          // 1: the page has no quantity to sum
        QLineEdit* numBox;
        QLineEdit* amountBox;
    } sums[] = {
        {Query_Order, 0, ContractNum, ContractAmount},
        {Query_Send, 0, SendNum, SendAmount},
        {Query_Invoice, 0, InvoiceNum, InvoiceAmount},
        {Query_Payment, 1, nullptr, PaymentAmount},
        {Query_Traffic, 1, nullptr, TrafficAmount},
    };
    for (const auto& s : sums) {
        double num = s.num, amount = 0;
        SumColumns(s.query, num, amount);
        if (s.numBox)
            s.numBox->setText(totalText(num));
        s.amountBox->setText(totalText(amount));
    }
}

void TQDailyInfo::Query_RefreshClick()
{
    if (Bdate->text().isEmpty() || Edate->text().isEmpty()) {
        cs::ui::Messages::warning(QStringLiteral("请输入日期"));
        Bdate->setFocus();
        return;
    }
    const auto from = cs::fmt::normalizeDate(Bdate->text());
    const auto to = cs::fmt::normalizeDate(Edate->text());
    if (!from || !to) {
        cs::ui::Messages::warning(QStringLiteral("请输入正确的日期"));
        Bdate->setFocus();
        return;
    }
    cs::ui::runAction([&] {
        openQueries(*from, *to);
        ShowTotals();
        CurrentGrid = grid(Order);
        // The edits show the period as it was read.
        Bdate->setText(*from);
        Edate->setText(*to);
    });
}

void TQDailyInfo::PrintDBClick() { printCurrentGrid(QStringLiteral("每日信息查询报表")); }
void TQDailyInfo::ToExcelClick() { exportCurrentGrid(); }

void TQDailyInfo::DBGridOrderCellClick() { CurrentGrid = grid(Order); }
void TQDailyInfo::DBGridSendCellClick() { CurrentGrid = grid(Send); }
void TQDailyInfo::DBGridPaymentCellClick() { CurrentGrid = grid(Payment); }
void TQDailyInfo::DBGridInvoiceCellClick() { CurrentGrid = grid(Invoice); }
void TQDailyInfo::DBGridTrafficCellClick() { CurrentGrid = grid(Traffic); }
void TQDailyInfo::DBGridFeeCellClick() { CurrentGrid = grid(Fee); }

void TQDailyInfo::DBGridOrderDblClick() { openContractOf(Query_Order); }
void TQDailyInfo::DBGridSendDblClick() { openContractOf(Query_Send); }
void TQDailyInfo::DBGridInvoiceDblClick() { openContractOf(Query_Invoice); }

void OpenQDailyInfo(QWidget* owner) { cs::ui::openModal(QDailyInfo, owner); }

} // namespace cs::reports
