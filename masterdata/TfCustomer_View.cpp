/*
 * Shows one customer read-only on a single screen. The constructor builds nine datasets from
 * kQueries and binds them to the header boxes, the page grids and the fee pie. SetCustomerID must
 * come before PrepareForm, which reopens every dataset with the customer bound as :cCustomerID and
 * then calls ShowTotals. ShowTotals runs the four kTotals statements into total boxes found by
 * object name, sets the credit indicator from the arrears sum against the customer's limit, and
 * refills the pie. Double-clicking a contract or an unshipped line opens that contract. Closing
 * the window closes every dataset.
 */
#include "masterdata/TfCustomer_View.h"
#include "common/OpeningKey.h"
#include "common/PieLegend.h"
#include "common/SalesmanCode.h"
#include "platform/db/Dataset.h"
#include "platform/format/NumberFormat.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ReadOnly.h"
#include "platform/ui/WindowTable.h"

#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QPieSeries>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cs::masterdata {
using cs::db::Dataset;

namespace {

// One dataset. name is its object name, sql its statement, and columns the grid columns it shows.
// The customer query has no columns because it only feeds the header and credit boxes.
struct QueryDef {
    const char* name;
    const char* sql;
    std::vector<cs::ui::ListColumn> columns;
};

// The nine queries in the order PrepareForm opens them; each takes the customer as :cCustomerID.
// Orders are added where the rows have a natural one, so the lists read the same every time.
const QueryDef kQueries[] = {
    {"Object_Query_Customer",
     // Joined to the salesman: a customer whose salesman has no row shows an empty header.
     "SELECT c.*, s.Name AS Name FROM sale_Customer AS c JOIN sale_Sales AS s ON "
     CS_SALESMAN_BY_CODE("s", "c.SalesID") " "
     "WHERE c.CustomerID = :cCustomerID",
     {}},
    {"Object_Query_Contract",
     "SELECT c.RecordDate AS RecordDate, c.ContractID AS ContractID, c.Title AS Title, sum(l.Num) AS NumSum, "
     "sum(l.Num * l.Price) AS Amount, sum(l.HaveSend) AS HaveSendSum, sum(l.Num - l.HaveSend) AS Unless "
     "FROM sale_Contract AS c LEFT JOIN sale_ContractList AS l ON l.ContractID = c.ContractID "
     "WHERE c.CustomerID = :cCustomerID GROUP BY c.RecordDate, c.ContractID, c.Title "
     "ORDER BY c.RecordDate, c.ContractID",
     {{"RecordDate", "合同日期", false}, {"ContractID", "合同编号", false}, {"Title", "合同标题", false},
      {"NumSum", "合同总数量", true}, {"Amount", "合同总金额", true}, {"HaveSendSum", "已发总数量", true},
      {"Unless", "合同余量", true}}},
    {"Object_Query_Send",
     "SELECT SendDate AS RecordDate, ConsigID, SendNum AS NumSum, SendAmount AS Amount, Payment AS PaymentSum, "
     "Arrearage AS Arrage, OverDue, OverDue30 FROM sale_ReckonCenter WHERE CustomerID = :cCustomerID ORDER BY " CS_LEDGER_ORDER(""),
     {{"RecordDate", "发货日期", false}, {"ConsigID", "发货单号", false}, {"NumSum", "发货总数量", true},
      {"Amount", "发货总金额", true}, {"PaymentSum", "到帐金额", true}, {"Arrage", "欠款金额", true},
      {"OverDue", "逾期金额", true}, {"OverDue30", "逾期30天", true}}},
    {"Object_Query_UnLess",
     // A remainder left by rounding in the sums of quantities is no remainder.
     "SELECT l.ContractID AS ContractID, c.RecordDate AS RecordDate, l.Name AS Name, l.Model AS Model, "
     "l.Spec AS Spec, l.Num AS Num, l.Price AS Price, l.HaveSend AS HaveSend, l.Num - l.HaveSend AS UnLess "
     "FROM sale_Contract AS c JOIN sale_ContractList AS l ON l.ContractID = c.ContractID "
     "WHERE c.CustomerID = :cCustomerID AND round(l.Num - l.HaveSend, 4) <> 0 "
     "ORDER BY c.RecordDate, l.ContractID, l.UniqueOrderID",
     {{"ContractID", "合同号", false}, {"RecordDate", "日期", false}, {"Name", "品名", false},
      {"Model", "型号", false}, {"Spec", "规格", false}, {"Num", "数量", true}, {"Price", "单价", true},
      {"HaveSend", "已发数量", true}, {"UnLess", "未发数量", true}}},
    {"Object_Query_Payment",
     "SELECT ConsigID, SendDate AS RecordDate, ContractNum, ContractAmount, Arrearage, ReceDate, ReceAmount, "
     "OverDueNo, OverDue, OverDueDay FROM sale_ReckonReceivable "
     "WHERE CustomerID = :cCustomerID AND round(Arrearage, 2) > 0 ORDER BY UniqueID",
     {{"ConsigID", "发货单号", false}, {"RecordDate", "发货日期", false}, {"ContractNum", "发货数量", true},
      {"ContractAmount", "发货金额", true}, {"Arrearage", "欠款金额", true}, {"ReceDate", "应收日期", false},
      {"ReceAmount", "应收金额", true}, {"OverDueNo", "其中未逾期", true}, {"OverDue", "逾期", true},
      {"OverDueDay", "逾期天数", false}}},
    {"Object_Query_Invoice",
     "SELECT i.RecordDate AS RecordDate, i.InvoiceID AS InvoiceID, sum(l.Num) AS Num, "
     "sum(l.Num * l.Price) AS Amount FROM sale_Invoice AS i LEFT JOIN sale_InvoiceList AS l ON l.InvoiceID = i.InvoiceID "
     "WHERE i.CustomerID = :cCustomerID GROUP BY i.InvoiceID, i.RecordDate ORDER BY i.RecordDate, i.InvoiceID",
     {{"RecordDate", "开票日期", false}, {"InvoiceID", "发票号码", false}, {"Num", "开票数量", true},
      {"Amount", "开票金额", true}}},
    {"Object_Query_Fee",
     "SELECT f.RecordDate AS RecordDate, t.Name AS Name, f.FeeFund AS FeeFund "
     "FROM sale_FeeManager AS f JOIN sale_FeeType AS t ON t.FeeID = f.FeeID "
     "WHERE f.CustomerID = :cCustomerID ORDER BY f.RecordDate, f.UniqueID",
     {{"RecordDate", "日期", false}, {"Name", "费用项目", false}, {"FeeFund", "费用金额", true}}},
    {"Object_Query_FeeTotal",
     "SELECT t.Name AS Name, sum(f.FeeFund) AS FeeFundSum "
     "FROM sale_FeeManager AS f JOIN sale_FeeType AS t ON t.FeeID = f.FeeID "
     "WHERE f.CustomerID = :cCustomerID GROUP BY t.Name ORDER BY t.Name",
     {{"Name", "费用项目", false}, {"FeeFundSum", "项目费用总金额", true}}},
    {"Object_Query_Money",
     "SELECT RecordDate, Amount, TrafficFee, Backup FROM sale_Payment WHERE CustomerID = :cCustomerID "
     "ORDER BY RecordDate, UniqueID",
     {{"RecordDate", "到帐日期", false}, {"Amount", "到帐金额", true}, {"TrafficFee", "其中运费", true},
      {"Backup", "备注", false}}},
};

// box is the object name of the total's line edit, which is also its key in m_totals. label is the
// caption placed before it.
struct TotalDef {
    const char* box;
    const char* label;
};
// The four statements of ShowTotals, each with the boxes its sums go to, in column order.
struct TotalQuery {
    // The selected sums go to boxes by position: column i fills boxes[i]. The SELECT list and
    // boxes must therefore keep the same length and order.
    const char* sql;
    std::vector<TotalDef> boxes;
};
// Each statement yields a single row of sums. A sum over no rows is NULL, and ShowTotals passes
// that NULL unchanged to totalText.
const TotalQuery kTotals[] = {
    {"SELECT sum(l.Num), sum(l.Num * l.Price), sum(l.Num - l.HaveSend) FROM sale_Contract AS c "
     "LEFT JOIN sale_ContractList AS l ON l.ContractID = c.ContractID WHERE c.CustomerID = :c",
     {{"ContractNum", "合同总数量："}, {"ContractAmount", "合同总金额："}, {"UnLessNum", "未发总数量："}}},
    {"SELECT sum(Num), sum(Num * Price) FROM sale_InvoiceList WHERE CustomerID = :c",
     {{"InvoiceNum", "开票总数量："}, {"InvoiceAmount", "开票总金额："}}},
    {"SELECT sum(SendNum), sum(SendAmount), sum(Payment), sum(Arrearage) FROM sale_ReckonCenter WHERE CustomerID = :c",
     {{"SendNum", "发货总数量："}, {"SendAmount", "发货总金额："}, {"PaymentAmount", "到帐总金额："},
      {"ArrageAmount", "欠款总金额："}}},
    {"SELECT sum(FeeFund) FROM sale_FeeManager WHERE CustomerID = :c", {{"FeeAmount", "管理费用总金额："}}},
};

} // namespace

TfCustomer_View::TfCustomer_View(QWidget* parent) : MasterForm(parent)
{
    setObjectName(QStringLiteral("TfCustomer_View"));
    setWindowTitle(QStringLiteral("客户综合信息"));

    // Grids are collected by object name so that the double-click connections, made after the
    // pages are built, can find DBGrid1 and DBGrid3.
    QHash<QString, cs::ui::DbGrid*> grids;
    for (const QueryDef& q : kQueries) {
        Dataset* ds = cs::ui::readOnlyQuery(this, q.name, q.sql, q.columns);
        // The hash is keyed by the object name the dataset reports. m_order keeps the array's
        // order, which a QHash cannot keep.
        m_queries.insert(ds->objectName(), ds);
        m_order << ds->objectName();
    }
    // The fee totals' pie. Its list is its legend: each item's name beside a swatch of its slice's
    // colour, and its share, which the pie can give only for the slices it has room to label.
    m_pie = new QPieSeries;
    m_pie->setObjectName(QStringLiteral("Series1"));
    auto* chart = new QChart;
    chart->addSeries(m_pie);
    chart->legend()->setVisible(false);
    // The legend is bound to the fee totals' Name and FeeFundSum columns. Its fill, called from
    // showFeePie, draws from the rows the query holds at that moment, so it only shows data after
    // PrepareForm has opened the query.
    m_feeLegend = new cs::common::PieLegend(m_queries.value(QStringLiteral("Object_Query_FeeTotal")), m_pie,
                                            QStringLiteral("Name"), QStringLiteral("FeeFundSum"), false);
    Dataset* customer = m_queries.value(QStringLiteral("Object_Query_Customer"));
    // The format is set on the two credit-limit fields before the header boxes are bound to them.
    for (const char* n : {"Arrearage", "Overdue"})
        customer->field(QLatin1String(n)).displayFormat = QString::fromLatin1(cs::fmt::kAmountFormat);

    // Every grid is read-only, is bound to one dataset from m_queries, is recorded in grids and is
    // registered with setEscapeLeavesGrid.
    auto grid = [&](const char* name, const char* query) {
        auto* g = new cs::ui::DbGrid;
        g->setObjectName(QString::fromLatin1(name));
        g->setEditing(false);
        g->setDataset(m_queries.value(QString::fromLatin1(query)));
        grids.insert(g->objectName(), g);
        setEscapeLeavesGrid(g);
        return g;
    };

    // Tool bar.
    auto* bar = new QHBoxLayout;
    auto* print = toolButton(QStringLiteral("Button1"), QStringLiteral("打印"), QStyle::SP_FileIcon);
    auto* exit = toolButton(QStringLiteral("ExitForm"), QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    connect(print, &QAbstractButton::clicked, this, &TfCustomer_View::Button1Click);
    connect(exit, &QAbstractButton::clicked, this, &TfCustomer_View::ExitFormClick);
    setCancelButton(exit);
    bar->addWidget(print);
    bar->addWidget(exit);
    bar->addStretch();

    // Header.
    auto* head = new QGridLayout;
    // Six header fields, three per row. Index i goes to row i / 3, with its label in column (i %
    // 3) * 2 and its box just right of it. For example, Tel (i = 3) lands in row 1, columns 0 and
    // 1.
    const std::pair<const char*, const char*> headFields[] = {
        {"Name", "销售员："}, {"Title", "客户："}, {"CustomerID", "编号："},
        {"Tel", "电话："}, {"Fax", "传真："}, {"Addr", "地址："}};
    int i = 0;
    for (const auto& [field, label] : headFields) {
        auto* e = cs::ui::dataBox(QStringLiteral("DBEdit_") + QString::fromLatin1(field), customer, QString::fromLatin1(field));
        head->addWidget(new QLabel(QString::fromUtf8(label)), i / 3, (i % 3) * 2, Qt::AlignRight);
        head->addWidget(e, i / 3, (i % 3) * 2 + 1);
        ++i;
    }
    auto* credit = new QGroupBox(QStringLiteral("企业信用度"));
    auto* creditGrid = new QGridLayout(credit);
    int r = 0;
    // Each limit box spans columns 1 and 2, so the two indicator buttons on the row below line up
    // under it.
    for (const auto& [field, label] : {std::pair{"Arrearage", "欠款额度："}, std::pair{"Overdue", "逾期款额度："}}) {
        auto* e = cs::ui::dataBox(QStringLiteral("DBEdit_") + QString::fromLatin1(field), customer, QString::fromLatin1(field));
        creditGrid->addWidget(new QLabel(QString::fromUtf8(label)), r, 0, Qt::AlignRight);
        creditGrid->addWidget(e, r, 1, 1, 2);
        ++r;
    }
    creditGrid->addWidget(new QLabel(QStringLiteral("是否超过信用度：")), r, 0, Qt::AlignRight);
    m_over = new QRadioButton(QStringLiteral("超过"));
    m_over->setObjectName(QStringLiteral("RadioButton_Over"));
    m_over->setStyleSheet(QStringLiteral("color: red"));
    m_notOver = new QRadioButton(QStringLiteral("没有"));
    m_notOver->setObjectName(QStringLiteral("RadioButton_NotOver"));
    for (QRadioButton* b : {m_over, m_notOver}) {
        // An indicator, not a choice.
        b->setAttribute(Qt::WA_TransparentForMouseEvents);
        b->setFocusPolicy(Qt::NoFocus);
    }
    // A QButtonGroup is exclusive by default, so checking one button in ShowTotals unchecks the
    // other.
    auto* indicator = new QButtonGroup(this);
    indicator->addButton(m_over);
    indicator->addButton(m_notOver);
    creditGrid->addWidget(m_over, r, 1);
    creditGrid->addWidget(m_notOver, r, 2);
    // Both stay hidden until ShowTotals shows exactly one of them.
    m_over->hide();
    m_notOver->hide();

    // Totals (the fee total sits on the fee page).
    auto* totals = new QGridLayout;
    int t = 0;
    QWidget* feeRow = nullptr;
    // Ten boxes come from four statements (3 + 2 + 4 + 1). FeeAmount moves to its own row on the
    // fee page without advancing t, so the other nine fill three rows of three. For example,
    // SendAmount is t = 6 and sits in row 2, columns 0 and 1.
    for (const TotalQuery& q : kTotals)
        for (const TotalDef& d : q.boxes) {
            QLineEdit* box = cs::ui::totalBox(QString::fromLatin1(d.box));
            m_totals.insert(box->objectName(), box);
            if (box->objectName() == QLatin1String("FeeAmount")) {
                feeRow = new QWidget;
                auto* l = new QHBoxLayout(feeRow);
                l->setContentsMargins(0, 0, 0, 0);
                l->addWidget(new QLabel(QString::fromUtf8(d.label)));
                l->addWidget(box);
                l->addStretch();
                // Skips both the grid placement and the ++t below.
                continue;
            }
            totals->addWidget(new QLabel(QString::fromUtf8(d.label)), t / 3, (t % 3) * 2, Qt::AlignRight);
            totals->addWidget(box, t / 3, (t % 3) * 2 + 1);
            ++t;
        }

    // Pages.
    auto* pages = new QTabWidget;
    pages->setObjectName(QStringLiteral("PageControl1"));
    // Item views get stretch 1 and other widgets 0, so grids share a page's spare height. A page
    // with two grids, such as the invoice page, splits it evenly between them.
    auto page = [&](const QString& caption, std::initializer_list<QWidget*> widgets) {
        auto* w = new QWidget;
        auto* l = new QVBoxLayout(w);
        for (QWidget* x : widgets)
            l->addWidget(x, qobject_cast<QAbstractItemView*>(x) ? 1 : 0);
        pages->addTab(w, caption);
        return l;
    };
    page(QStringLiteral("客户历史合同(&C)"), {grid("DBGrid1", "Object_Query_Contract")});
    page(QStringLiteral("历史交易分析(&A)"), {grid("DBGrid2", "Object_Query_Send")});
    page(QStringLiteral("未发货清单(&S)"), {grid("DBGrid3", "Object_Query_UnLess")});
    page(QStringLiteral("应收款分析(&R)"), {grid("DBGrid4", "Object_Query_Payment")});
    page(QStringLiteral("开票到帐(&I)"), {grid("DBGrid5", "Object_Query_Invoice"), grid("DBGrid7", "Object_Query_Money")});

    DBChart1 = new QChartView(chart);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    DBChart1->setRenderHint(QPainter::Antialiasing);
    DBChart1->setMinimumHeight(220);
    auto* feeSplit = new QHBoxLayout;
    auto* feeLists = new QVBoxLayout;
    // The fee list and the fee totals list each take half of the left side, with the fee total row
    // under them. The chart takes the right half.
    feeLists->addWidget(grid("DBGrid6", "Object_Query_Fee"), 1);
    feeLists->addWidget(grid("DBGrid8", "Object_Query_FeeTotal"), 1);
    feeLists->addWidget(feeRow);
    feeSplit->addLayout(feeLists, 1);
    feeSplit->addWidget(DBChart1, 1);
    auto* feePage = new QWidget;
    feePage->setLayout(feeSplit);
    pages->addTab(feePage, QStringLiteral("管理费用清单(&F)"));

    // Only the contract list and the unshipped list open a contract. Both datasets carry a
    // ContractID column.
    connect(grids.value("DBGrid1"), &cs::ui::DbGrid::rowDoubleClicked, this, &TfCustomer_View::DBGrid1DblClick);
    connect(grids.value("DBGrid3"), &cs::ui::DbGrid::rowDoubleClicked, this, &TfCustomer_View::DBGrid3DblClick);

    auto* upper = new QHBoxLayout;
    upper->addLayout(head, 3);
    upper->addWidget(credit, 1);
    auto* top = new QVBoxLayout(this);
    top->addLayout(bar);
    top->addLayout(upper);
    top->addLayout(totals);
    top->addWidget(pages, 1);
    resize(960, 640);
}

TfCustomer_View::~TfCustomer_View() = default;

void TfCustomer_View::PrepareForm()
{
    // Each dataset is closed before the parameter is set and reopened after, so a second call with
    // another customer rebinds every query. If an open throws, the remaining datasets and
    // ShowTotals are skipped.
    for (const QString& name : m_order) {
        Dataset* ds = m_queries.value(name);
        ds->close();
        ds->setParam(QStringLiteral("cCustomerID"), m_customerId);
        ds->open();
    }
    ShowTotals();
}

void TfCustomer_View::ShowTotals()
{
    // The kTotals statements use :c, not the :cCustomerID of the page queries.
    const cs::db::Params key{{"c", m_customerId}};
    QVariant arrears;
    for (const TotalQuery& def : kTotals) {
        cs::db::Query q(QString::fromLatin1(def.sql), key);
        q.exec();
        // If no row comes back, every box of this statement gets a null sum.
        const bool row = q.next();
        for (int i = 0; i < int(def.boxes.size()); ++i) {
            const QVariant sum = row ? q.value(i) : QVariant();
            m_totals.value(QString::fromLatin1(def.boxes[size_t(i)].box))->setText(cs::fmt::totalText(sum));
            // The arrears sum is kept for the indicator below. It is matched by box name, not by
            // position in kTotals.
            if (QLatin1String(def.boxes[size_t(i)].box) == QLatin1String("ArrageAmount"))
                arrears = sum;
        }
    }

    // Arrears compared with the limit to the cent; no receivable rows owe nothing. A customer
    // without a limit is not over it, as the customer centre's "超额客户" counts it.
    const QVariant limit = cs::db::scalar(QStringLiteral("SELECT Arrearage FROM sale_Customer WHERE CustomerID = :c"), key);
    // A null arrears sum converts to 0, so a customer with no receivable rows is never over. For
    // example, arrears of 1200.50 against a limit of 1000 is over, while equal amounts are not.
    const bool over = !limit.isNull() && cs::fmt::toCents(arrears.toDouble()) > cs::fmt::toCents(limit.toDouble());
    m_over->setVisible(over);
    m_notOver->setVisible(!over);
    (over ? m_over : m_notOver)->setChecked(true);

    showFeePie();
}

void TfCustomer_View::showFeePie() { m_feeLegend->fill(); }

// Nothing opens when the query is closed or has no rows. Otherwise the current row's ContractID is
// passed as the only argument to TfContract_View.
void TfCustomer_View::openContractOf(const QString& queryName)
{
    Dataset* ds = m_queries.value(queryName);
    if (!ds->isActive() || ds->isEmpty())
        return;
    cs::ui::openWindow(QStringLiteral("TfContract_View"), this, {ds->value(QStringLiteral("ContractID")).toString()});
}

void TfCustomer_View::DBGrid1DblClick() { openContractOf(QStringLiteral("Object_Query_Contract")); }
void TfCustomer_View::DBGrid3DblClick() { openContractOf(QStringLiteral("Object_Query_UnLess")); }

void TfCustomer_View::Button1Click() { printWindowImage(this); }

void TfCustomer_View::ExitFormClick() { close(); }

void TfCustomer_View::closeEvent(QCloseEvent* e)
{
    // Every dataset is closed here, and PrepareForm reopens them the next time.
    for (Dataset* ds : std::as_const(m_queries))
        ds->close();
    MasterForm::closeEvent(e);
}

} // namespace cs::masterdata
