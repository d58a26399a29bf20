/*
 * Shows one contract and everything recorded against it, read-only, given only its number. The
 * constructor builds six read-only datasets from fixed statements, each bound by the same
 * :cContractID parameter, and lays them out as a header, a grid of totals and tabbed pages.
 * SetContractID must run before PrepareForm, which reads m_contractId to fill the title, open
 * every dataset and compute the totals. The line totals and the movement totals come from their
 * own aggregate queries, not from the open datasets, so they do not depend on the grids' current
 * rows.
 */
#include "sales/TfContract_View.h"
#include "common/SalesmanCode.h"
#include "sales/Openers.h"
#include "platform/db/Dataset.h"
#include "platform/format/NumberFormat.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"
#include "platform/report/WindowImage.h"
#include "platform/ui/Opener.h"
#include "platform/ui/ReadOnly.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cs::sales {
using cs::db::Dataset;

namespace {

// The contract with its customer, the customer's salesman and the title of its price list.
// Salesmen and price-list codes are not unique in their tables: the first match names them, so
// the contract is one row whatever those tables hold.
const char* const kContractSql =
    "SELECT (SELECT s.Name FROM sale_Sales AS s WHERE " CS_SALESMAN_BY_CODE("s", "cu.SalesID") ") AS Name,"
    " cu.Title, cu.CustomerID, cu.SalesID, c.ContractID, c.Title AS ContractTitle, c.Content, c.RecordDate,"
    " c.Remark, c.Bail, c.Discount, c.AssureAmount, c.AssureLimit, c.Consignment,"
    " (SELECT p.Title FROM sale_ProductPrice AS p WHERE p.PriceID = c.PriceID LIMIT 1) AS PriceTitle"
    " FROM sale_Contract AS c LEFT JOIN sale_Customer AS cu ON cu.CustomerID = c.CustomerID"
    " WHERE c.ContractID = :cContractID";

// Amount and Unless (quantity still to ship) are derived per line, so the order grid shows them
// without a column in the table; UniqueID keeps the lines in the order they were entered.
const char* const kOrderListSql =
    "SELECT *, Num * Price AS Amount, Num - HaveSend AS Unless FROM sale_ContractList"
    " WHERE ContractID = :cContractID ORDER BY UniqueID";

// One row per shipment and contract: a shipment carrying lines of several contracts is listed
// under each with its whole payment and arrears. Opening balances ('Init' numbers) are no
// shipments.
const char* const kSendListSql =
    "SELECT r.SalesID, r.CustomerID, r.ConsigID, r.SendDate, r.Days, l.ContractID, r.Payment, r.Arrearage,"
    " SUM(l.Num) AS ContractSum, SUM(l.Num * l.Price) AS ContractAmount"
    " FROM sale_ConsignmentList AS l JOIN sale_ReckonCenter AS r ON r.ConsigID = l.ConsigID"
    " WHERE l.ContractID = :cContractID AND r.ConsigID NOT LIKE 'Init%'"
    " GROUP BY r.SalesID, r.CustomerID, r.ConsigID, r.SendDate, r.Days, l.ContractID, r.Payment, r.Arrearage"
    " ORDER BY r.SendDate, r.ConsigID";

// The receivables rows for this contract, in stored order; this form only reads them.
const char* const kPaymentSql =
    "SELECT * FROM sale_ReckonReceivable WHERE ContractID = :cContractID ORDER BY UniqueID";

// Sums the invoice lines per invoice, so an invoice that also covers other contracts is counted
// only with its lines for this contract. ShowMovementTotals wraps this same text, so its totals
// match the rows listed.
const char* const kInvoiceSql =
    "SELECT i.InvoiceID, i.RecordDate, SUM(l.Num) AS Num, SUM(l.Num * l.Price) AS Amount"
    " FROM sale_Invoice AS i JOIN sale_InvoiceList AS l ON l.InvoiceID = i.InvoiceID"
    " WHERE l.ContractID = :cContractID GROUP BY i.InvoiceID, i.RecordDate ORDER BY i.RecordDate, i.InvoiceID";

// The contract's payment terms: when each part is due and what share it is.
const char* const kPaySql = "SELECT * FROM sale_ContractPay_1 WHERE ContractID = :cContractID ORDER BY UniqueID";

// Every list here is built through readOnlyQuery, so none of the grids can edit the tables.
constexpr auto query = cs::ui::readOnlyQuery;
using cs::fmt::totalText;
using cs::ui::dataBox;
using cs::ui::totalBox;

} // namespace

// Creates every dataset before the widgets bound to them, since dataBox, browseGrid and DbMemo
// each take a dataset that must already exist. Nothing is opened here: the datasets still lack
// their contract number until PrepareForm.
TfContract_View::TfContract_View(QWidget* parent) : MasterForm(parent)
{
    setObjectName(QStringLiteral("TfContract_View"));
    setWindowTitle(QStringLiteral("合同综合信息分析"));

    // The header query has no column list: its fields show only through the data boxes and memos
    // below.
    Object_Query_Contract = query(this, "Object_Query_Contract", kContractSql, {});
    // Only the deposit and the warranty amount get the amount display format; the other header
    // fields keep their default display.
    for (const char* f : {"Bail", "AssureAmount"})
        Object_Query_Contract->field(QLatin1String(f)).displayFormat = QString::fromLatin1(cs::fmt::kAmountFormat);
    Object_Query_OrderList = query(this, "Object_Query_OrderList", kOrderListSql,
                                   {{"Name", "产品名称", false}, {"Model", "型号", false}, {"Spec", "规格", false},
                                    {"Num", "订单数量", true}, {"Price", "单价", true}, {"Amount", "金额", true},
                                    {"HaveSend", "已发数量", true}, {"Unless", "余量", true}});
    Object_Query_SendList = query(this, "Object_Query_SendList", kSendListSql,
                                  {{"SendDate", "发货日期", false}, {"ConsigID", "发货单号", false},
                                   {"Days", "在途", false}, {"ContractSum", "发货数量", true},
                                   {"ContractAmount", "发货金额", true}, {"Payment", "到帐金额", true},
                                   {"Arrearage", "欠款金额", true}});
    Object_Query_Payment = query(this, "Object_Query_Payment", kPaymentSql,
                                 {{"ConsigID", "发货单号", false}, {"SendDate", "发货日期", false},
                                  {"ContractNum", "发货数量", true}, {"ContractAmount", "发货金额", true},
                                  {"Arrearage", "欠款金额", true}, {"ReceDate", "应收日期", false},
                                  {"ReceAmount", "应收金额", true}, {"OverDueNo", "其中未逾期", true},
                                  {"OverDue", "逾期", true}, {"OverDueDay", "逾期天数", false}});
    Object_Query_Invoice = query(this, "Object_Query_Invoice", kInvoiceSql,
                                 {{"RecordDate", "开票日期", false}, {"InvoiceID", "发票号码", false},
                                  {"Num", "开票数量", true}, {"Amount", "开票金额", true}});
    Query_Pay = query(this, "Query_Pay", kPaySql, {{"Payday", "付款时间", false}, {"PayScale", "付款比例", false}});

    // Header.
    DisTitle = new QLabel;
    DisTitle->setObjectName(QStringLiteral("DisTitle"));
    auto* header = new QGridLayout;
    header->addWidget(DisTitle, 0, 0, 1, 4);
    header->addWidget(new QLabel(QStringLiteral("合同编号：")), 1, 0, Qt::AlignRight);
    header->addWidget(dataBox(QStringLiteral("ContractID"), Object_Query_Contract, QStringLiteral("ContractID")), 1, 1);
    header->addWidget(new QLabel(QStringLiteral("签订日期：")), 1, 2, Qt::AlignRight);
    header->addWidget(dataBox(QStringLiteral("RecordDate"), Object_Query_Contract, QStringLiteral("RecordDate")), 1, 3);
    header->addWidget(new QLabel(QStringLiteral("合同标题：")), 2, 0, Qt::AlignRight);
    header->addWidget(dataBox(QStringLiteral("Title"), Object_Query_Contract, QStringLiteral("ContractTitle")), 2, 1, 1, 3);

    // Totals, in three columns: the lines, the shipments, the invoices.
    ContractNumSum = totalBox(QStringLiteral("ContractNumSum"));
    ContractAmountSum = totalBox(QStringLiteral("ContractAmountSum"));
    ContractUnlessSum = totalBox(QStringLiteral("ContractUnlessSum"));
    SendNum = totalBox(QStringLiteral("SendNum"));
    SendAmount = totalBox(QStringLiteral("SendAmount"));
    PaymentAmount = totalBox(QStringLiteral("PaymentAmount"));
    InvoiceNum = totalBox(QStringLiteral("InvoiceNum"));
    InvoiceAmount = totalBox(QStringLiteral("InvoiceAmount"));
    ArrageAmount = totalBox(QStringLiteral("ArrageAmount"));
    auto* totals = new QGridLayout;
    const struct {
        int row, col;
        const char* label;
        QLineEdit* box;
    } boxes[] = {
        {0, 0, "合同总数量：", ContractNumSum}, {1, 0, "合同总金额：", ContractAmountSum},
        {2, 0, "合同总余量：", ContractUnlessSum}, {0, 1, "发货总数量：", SendNum},
        {1, 1, "发货总金额：", SendAmount}, {2, 1, "到帐总金额：", PaymentAmount},
        {0, 2, "开票总数量：", InvoiceNum}, {1, 2, "开票总金额：", InvoiceAmount}, {2, 2, nullptr, ArrageAmount},
    };
    // Each entry puts its label at column col*2 and its box at col*2+1, so the three logical
    // columns use six grid columns; for example {1, 2, …, InvoiceAmount} puts the label in column
    // 4 and the box in column 5 of row 1. The last entry has no label, so ArrageAmount sits
    // unlabelled under the invoice amount.
    for (const auto& b : boxes) {
        if (b.label)
            totals->addWidget(new QLabel(QString::fromUtf8(b.label)), b.row, b.col * 2, Qt::AlignRight);
        totals->addWidget(b.box, b.row, b.col * 2 + 1);
    }

    // Pages.
    ListPage = new QTabWidget;
    ListPage->setObjectName(QStringLiteral("ListPage"));
    using cs::masterdata::browseGrid;
    ListPage->addTab(browseGrid(QStringLiteral("DBGrid_Order"), Object_Query_OrderList), QStringLiteral("合同订单(&O)"));
    ListPage->addTab(browseGrid(QStringLiteral("DBGrid_Send"), Object_Query_SendList), QStringLiteral("合同发货(&S)"));
    ListPage->addTab(browseGrid(QStringLiteral("DBGrid_Payment"), Object_Query_Payment), QStringLiteral("应收分析(&P)"));
    ListPage->addTab(browseGrid(QStringLiteral("DBGrid_Invoice"), Object_Query_Invoice), QStringLiteral("合同开票(&I)"));

    // The contract clauses get a page of their own, bound to the header query's Content field and
    // set read-only.
    auto* content = new cs::ui::DbMemo;
    content->setObjectName(QStringLiteral("Content"));
    content->bind(Object_Query_Contract, QStringLiteral("Content"), true);
    content->setReadOnly(true);
    ListPage->addTab(content, QStringLiteral("合同内容(&P)"));

    // The terms page: payment instalments on the left across two rows, warranty and pricing
    // stacked on the right, and the remark across the bottom.
    auto* assist = new QWidget;
    auto* payGroup = new QGroupBox(QStringLiteral("付款方式"));
    auto* payLayout = new QVBoxLayout(payGroup);
    payLayout->addWidget(browseGrid(QStringLiteral("DBGrid_Pay"), Query_Pay));
    auto* assureGroup = new QGroupBox(QStringLiteral("质保期限"));
    auto* assureLayout = new QGridLayout(assureGroup);
    assureLayout->addWidget(new QLabel(QStringLiteral("质保金额：")), 0, 0, Qt::AlignRight);
    assureLayout->addWidget(dataBox(QStringLiteral("AssureAmount"), Object_Query_Contract, QStringLiteral("AssureAmount")), 0, 1);
    assureLayout->addWidget(new QLabel(QStringLiteral("质保期限：")), 1, 0, Qt::AlignRight);
    assureLayout->addWidget(dataBox(QStringLiteral("AssureLimit"), Object_Query_Contract, QStringLiteral("AssureLimit")), 1, 1);
    auto* priceGroup = new QGroupBox(QStringLiteral("价格体系"));
    auto* priceLayout = new QGridLayout(priceGroup);
    priceLayout->addWidget(new QLabel(QStringLiteral("折扣率：")), 0, 0, Qt::AlignRight);
    priceLayout->addWidget(dataBox(QStringLiteral("Discount"), Object_Query_Contract, QStringLiteral("Discount")), 0, 1);
    priceLayout->addWidget(new QLabel(QStringLiteral("%")), 0, 2);
    priceLayout->addWidget(new QLabel(QStringLiteral("订金：")), 1, 0, Qt::AlignRight);
    priceLayout->addWidget(dataBox(QStringLiteral("Bail"), Object_Query_Contract, QStringLiteral("Bail")), 1, 1);
    priceLayout->addWidget(new QLabel(QStringLiteral("价格表：")), 2, 0, Qt::AlignRight);
    priceLayout->addWidget(dataBox(QStringLiteral("PriceTitle"), Object_Query_Contract, QStringLiteral("PriceTitle")), 2, 1, 1, 2);
    auto* remark = new cs::ui::DbMemo;
    remark->setObjectName(QStringLiteral("Remark"));
    remark->bind(Object_Query_Contract, QStringLiteral("Remark"), true);
    remark->setReadOnly(true);
    auto* assistLayout = new QGridLayout(assist);
    assistLayout->addWidget(payGroup, 0, 0, 2, 1);
    assistLayout->addWidget(assureGroup, 0, 1);
    assistLayout->addWidget(priceGroup, 1, 1);
    assistLayout->addWidget(remark, 2, 0, 1, 2);
    ListPage->addTab(assist, QStringLiteral("辅助管理(&M)"));

    auto* Print = cs::masterdata::pushButton(QStringLiteral("Print"), QStringLiteral("打印"));
    auto* ExitForm = cs::masterdata::pushButton(QStringLiteral("ExitForm"), QStringLiteral("退出"));
    connect(Print, &QPushButton::clicked, this, &TfContract_View::PrintClick);
    connect(ExitForm, &QPushButton::clicked, this, &TfContract_View::ExitFormClick);
    // Makes the exit button the form's cancel button.
    setCancelButton(ExitForm);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Print);
    buttons->addWidget(ExitForm);

    auto* top = new QVBoxLayout(this);
    top->addLayout(header);
    top->addLayout(totals);
    // Only the tab pages get the stretch factor, so extra height goes to the grids while the
    // header, totals and buttons keep their size.
    top->addWidget(ListPage, 1);
    top->addLayout(buttons);
    resize(900, 600);
}

void TfContract_View::SetContractID(const QString& contractId) { m_contractId = contractId; }

// Reads salesman and customer with a query of its own. LIMIT 1 keeps one row when the salesman
// code matches several salesmen. If the contract or its customer is not found, both names stay
// empty and the label shows only the captions.
void TfContract_View::showTitle()
{
    QString salesman, customer;
    cs::db::Query q(QStringLiteral("SELECT s.Name, cu.Title FROM sale_Contract AS c"
                                   " LEFT JOIN sale_Customer AS cu ON cu.CustomerID = c.CustomerID"
                                   " LEFT JOIN sale_Sales AS s ON " CS_SALESMAN_BY_CODE("s", "c.SalesID")
                                   " WHERE c.ContractID = :cContractID LIMIT 1"),
                    cs::db::Params{{"cContractID", m_contractId}});
    q.exec();
    if (q.next()) {
        salesman = q.value(0).toString();
        customer = q.value(1).toString();
    }
    DisTitle->setText(QStringLiteral("销售员：") + salesman + QStringLiteral(" 客户名称：") + customer);
}

// The header and order lines open first, then the line totals, then the movement lists and their
// totals, and the payment terms last. The dataset for each part is opened before its totals are
// shown.
void TfContract_View::PrepareForm()
{
    showTitle();
    for (Dataset* ds : {Object_Query_Contract, Object_Query_OrderList}) {
        ds->setParam(QStringLiteral("cContractID"), m_contractId);
        ds->open();
    }
    ShowLineTotals();
    for (Dataset* ds : {Object_Query_SendList, Object_Query_Payment, Object_Query_Invoice}) {
        ds->setParam(QStringLiteral("cContractID"), m_contractId);
        ds->open();
    }
    ShowMovementTotals();
    Query_Pay->setParam(QStringLiteral("cContractID"), m_contractId);
    Query_Pay->open();
}

// An empty contract number skips the query and shows zeros. With no lines, SUM returns NULL, so
// the null check keeps all three totals at 0. For example, lines (10 at 2.5, 6 shipped) and (4 at
// 5, 4 shipped) give quantity 14, amount 45 and remainder 4.
void TfContract_View::ShowLineTotals()
{
    double num = 0, amount = 0, unless = 0;
    if (!m_contractId.isEmpty()) {
        cs::db::Query q(QStringLiteral("SELECT SUM(Num), SUM(Num * Price), SUM(Num - HaveSend) FROM sale_ContractList"
                                       " WHERE ContractID = :cContractID"),
                        cs::db::Params{{"cContractID", m_contractId}});
        q.exec();
        if (q.next() && !q.value(0).isNull() && !q.value(1).isNull()) {
            num = q.value(0).toDouble();
            amount = q.value(1).toDouble();
            unless = q.value(2).toDouble();
        }
    }
    ContractNumSum->setText(totalText(num));
    ContractAmountSum->setText(totalText(amount));
    ContractUnlessSum->setText(totalText(unless));
}

// total() returns 0.0 rather than NULL over no rows, and an aggregate with no GROUP BY always
// yields one row. So next() finds a row and the boxes show zeros for a contract with no shipments
// or invoices.
void TfContract_View::ShowMovementTotals()
{
    // One aggregate over each list's own statement, rather than a walk over its rows.
    const cs::db::Params key{{"cContractID", m_contractId}};
    cs::db::Query send(QStringLiteral("SELECT total(ContractSum), total(ContractAmount), total(Payment),"
                                      " total(Arrearage) FROM (%1)")
                           .arg(QLatin1String(kSendListSql)),
                       key);
    send.exec();
    // The payment and arrears summed here are those of each listed shipment row. A shipment listed
    // under several contracts adds its whole payment and arrears to each contract's total.
    send.next();
    SendNum->setText(totalText(send.value(0).toDouble()));
    SendAmount->setText(totalText(send.value(1).toDouble()));
    PaymentAmount->setText(totalText(send.value(2).toDouble()));
    ArrageAmount->setText(totalText(send.value(3).toDouble()));

    cs::db::Query invoices(QStringLiteral("SELECT total(Num), total(Amount) FROM (%1)").arg(QLatin1String(kInvoiceSql)),
                           key);
    invoices.exec();
    invoices.next();
    InvoiceNum->setText(totalText(invoices.value(0).toDouble()));
    InvoiceAmount->setText(totalText(invoices.value(1).toDouble()));
}

// Prints an image of this window as it stands, so it shows only the tab that is open.
void TfContract_View::PrintClick() { cs::report::printWindowImage(this); }

void TfContract_View::ExitFormClick() { close(); }

// The form is tracked through fContract_View. The setup lambda passes the contract number to the
// form, which PrepareForm needs.
void OpenContract_View(QWidget* owner, const QString& contractId)
{
    cs::ui::openModal<TfContract_View>(fContract_View, owner,
                                       [&](TfContract_View& view) { view.SetContractID(contractId); });
}

} // namespace cs::sales
