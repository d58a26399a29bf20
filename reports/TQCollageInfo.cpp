/*
 * Builds the combined-information window from three linked read-only queries over the receivables
 * table: a salesman grid, a customer grid and a grid of receivable rows. PrepareForm opens the
 * salesmen first and then, from the current salesman row, sets the customer query's SalesID and
 * opens it along with that salesman's rows. A salesman click reloads both lower lists, and a
 * customer click replaces only the row grid. Double clicks open the customer or the shipment. The
 * buttons print contract summaries or, for the current customer over the period in the two date
 * edits, one of two statements.
 */
#include "reports/TQCollageInfo.h"
#include "common/OpeningKey.h"
#include "common/SalesmanCode.h"
#include "masterdata/Openers.h"
#include "platform/db/Clock.h"
#include "platform/db/Dataset.h"
#include "platform/format/DateFormat.h"
#include "platform/format/NumberFormat.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Opener.h"
#include "platform/ui/ReadOnly.h"
#include "reports/CheckAmount.h"
#include "reports/Openers.h"
#include "reports/PeriodEdits.h"
#include "reports/StatementPrints.h"
#include "sales/Openers.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cs::reports {
using cs::db::Dataset;

namespace {

// Salesmen by the salesman stored on each receivable row.
const char* const kSalesSql =
    "SELECT s.SalesID AS SalesID, s.Name AS Name, sum(r.Arrearage) AS ArrageAmount, sum(r.SendNum) AS SendNum, "
    "sum(r.SendAmount) AS SendAmount, sum(r.Payment) AS PaymentAmount "
    "FROM sale_Sales AS s JOIN sale_ReckonCenter AS r ON " CS_SALESMAN_BY_CODE("s", "r.SalesID") " "
    "GROUP BY s.SalesID, s.Name ORDER BY s.Name, s.SalesID";
// Customers by their current salesman; rows of a customer that no longer exists belong to none.
const char* const kCustomerSql =
    "SELECT c.SalesID AS SalesID, c.CustomerID AS CustomerID, c.Title AS Title, sum(r.SendNum) AS NumSum, "
    "sum(r.SendAmount) AS Amount, sum(r.Arrearage) AS Arrage "
    "FROM sale_Customer AS c JOIN sale_ReckonCenter AS r ON r.CustomerID = c.CustomerID "
    "WHERE c.SalesID = :SalesID GROUP BY c.CustomerID, c.Title, c.SalesID ORDER BY c.CustomerID";
// One of the two parameters is empty, so the rows are a salesman's or a customer's.
const char* const kContractSql =
    "SELECT * FROM sale_ReckonCenter WHERE SalesID = :SalesID OR CustomerID = :CustomerID "
    "ORDER BY SendDate, " CS_LEDGER_ORDER("");

// Makes a named push button, reading the name as Latin-1 and the caption as UTF-8, since the
// captions here are Chinese literals.
QPushButton* button(const char* name, const char* caption)
{
    return cs::masterdata::pushButton(QLatin1String(name), QString::fromUtf8(caption));
}

} // namespace

TQCollageInfo::TQCollageInfo(QWidget* parent) : MasterForm(parent)
{
    setObjectName(QStringLiteral("TQCollageInfo"));
    setWindowTitle(QStringLiteral("综合信息查询"));

    // Each column entry is a field, its caption and a flag; the salesman grid shows only the name
    // and the arrears, and its other sums appear in the boxes below it.
    Query_Sales = cs::ui::readOnlyQuery(this, "Query_Sales", kSalesSql,
                                        {{"Name", "销售员", false}, {"ArrageAmount", "欠款总金额", true}});
    Query_Customer = cs::ui::readOnlyQuery(this, "Query_Customer", kCustomerSql,
                                           {{"Title", "客户名称", false}, {"NumSum", "发货总数量", true},
                                            {"Amount", "发货总金额", true}, {"Arrage", "欠款总金额", true}});
    Query_Contract = cs::ui::readOnlyQuery(this, "Query_Contract", kContractSql,
                                           {{"SendDate", "发货日期", false}, {"ConsigID", "发货单号", false},
                                            {"SendNum", "发货总数量", true}, {"SendAmount", "发货总金额", true},
                                            {"Arrearage", "欠款金额", true}, {"OverDue", "逾期金额", true}});
    // These three sums are not grid columns; they get the amount format for the data boxes built
    // below, which follow the current salesman row.
    for (const char* f : {"SendNum", "SendAmount", "PaymentAmount"})
        Query_Sales->field(QLatin1String(f)).displayFormat = QString::fromLatin1(cs::fmt::kAmountFormat);

    auto* DBGrid1 = cs::masterdata::browseGrid(QStringLiteral("DBGrid1"), Query_Sales);
    auto* DBGrid2 = cs::masterdata::browseGrid(QStringLiteral("DBGrid2"), Query_Customer);
    auto* DBGrid3 = cs::masterdata::browseGrid(QStringLiteral("DBGrid3"), Query_Contract);
    for (cs::ui::DbGrid* g : {DBGrid1, DBGrid2, DBGrid3})
        setEscapeLeavesGrid(g);
    // A click selects; moving with the keyboard does not.
    connect(DBGrid1, &QAbstractItemView::clicked, this, &TQCollageInfo::DBGrid1CellClick);
    connect(DBGrid2, &QAbstractItemView::clicked, this, &TQCollageInfo::DBGrid2CellClick);
    connect(DBGrid2, &cs::ui::DbGrid::rowDoubleClicked, this, &TQCollageInfo::DBGrid2DblClick);
    connect(DBGrid3, &cs::ui::DbGrid::rowDoubleClicked, this, &TQCollageInfo::DBGrid3DblClick);

    auto* salesBoxes = new QGridLayout;
    const std::pair<const char*, const char*> boxes[] = {
        {"SendNum", "发货总数量："}, {"SendAmount", "发货总金额："}, {"PaymentAmount", "到帐总金额："}};
    int row = 0;
    // Each pair fills one layout row, with a right-aligned label in column 0 and a box bound to
    // the field in column 1; the boxes are named DBEdit1 to DBEdit3 from the row index plus one.
    for (const auto& [field, label] : boxes) {
        salesBoxes->addWidget(new QLabel(QString::fromUtf8(label)), row, 0, Qt::AlignRight);
        auto* e = cs::ui::dataBox(QStringLiteral("DBEdit") + QString::number(row + 1), Query_Sales, QLatin1String(field));
        e->setAlignment(Qt::AlignRight);
        salesBoxes->addWidget(e, row++, 1);
    }

    Bdate = new QLineEdit;
    Bdate->setObjectName(QStringLiteral("Bdate"));
    Edate = new QLineEdit;
    Edate->setObjectName(QStringLiteral("Edate"));
    QPushButton* check = button("CheckAmount", "客户往来对帐");
    QPushButton* detail = button("BitBtn1", "销售明细对帐");
    QPushButton* totalCustomer = button("Total_Customer", "客户合同汇总");
    QPushButton* totalCompany = button("Total_Company", "公司合同汇总");
    QPushButton* totalSales = button("Total_Sales", "销售员合同汇总");
    QPushButton* exit = button("Exit_Form", "退出(&X)");
    connect(check, &QPushButton::clicked, this, &TQCollageInfo::CheckAmountClick);
    connect(detail, &QPushButton::clicked, this, &TQCollageInfo::BitBtn1Click);
    connect(totalCustomer, &QPushButton::clicked, this, &TQCollageInfo::Total_CustomerClick);
    connect(totalCompany, &QPushButton::clicked, this, &TQCollageInfo::Total_CompanyClick);
    connect(totalSales, &QPushButton::clicked, this, &TQCollageInfo::Total_SalesClick);
    connect(exit, &QPushButton::clicked, this, &TQCollageInfo::Exit_FormClick);
    setCancelButton(exit);

    auto* periodFrame = new QGroupBox(QStringLiteral("起止日期："));
    auto* pf = new QHBoxLayout(periodFrame);
    pf->addWidget(Bdate);
    pf->addWidget(new QLabel(QStringLiteral("-")));
    pf->addWidget(Edate);
    pf->addWidget(check);
    pf->addWidget(detail);

    auto* left = new QVBoxLayout;
    left->addWidget(DBGrid1, 1);
    left->addLayout(salesBoxes);
    auto* upper = new QHBoxLayout;
    // The customer grid gets twice the width of the salesman column (stretch 2 against 1), and the
    // upper half and the row grid split the height equally.
    upper->addLayout(left, 1);
    upper->addWidget(DBGrid2, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(periodFrame);
    buttons->addStretch();
    for (QPushButton* b : {totalCustomer, totalCompany, totalSales, exit})
        buttons->addWidget(b);

    auto* top = new QVBoxLayout(this);
    top->addLayout(upper, 1);
    top->addWidget(DBGrid3, 1);
    top->addLayout(buttons);
    resize(1000, 680);
}

// Handlers check this before reading a row, so a query that PrepareForm left closed, or that came
// back empty, is never read.
bool TQCollageInfo::hasRows(Dataset* ds) const { return ds->isActive() && !ds->isEmpty(); }

void TQCollageInfo::showRows(const QVariant& salesId, const QVariant& customerId)
{
    // The query is closed before its parameters change and reopened after, so each call replaces
    // the rows; every caller sets exactly one of the two ids and passes the other as an empty
    // QVariant.
    Query_Contract->close();
    Query_Contract->setParam(QStringLiteral("SalesID"), salesId);
    Query_Contract->setParam(QStringLiteral("CustomerID"), customerId);
    Query_Contract->open();
}

void TQCollageInfo::PrepareForm()
{
    Query_Sales->open();
    // With no salesman rows nothing more is opened: the customer and row queries stay closed and
    // the date edits stay blank, so every guarded button does nothing and only the company summary
    // still prints.
    if (Query_Sales->isEmpty())
        return;
    const QVariant salesId = Query_Sales->value(QStringLiteral("SalesID"));
    Query_Customer->setParam(QStringLiteral("SalesID"), salesId);
    Query_Customer->open();
    showRows(salesId, QVariant());
    // The default statement period runs from the first day of the current year to today.
    const QDate today = cs::Clock::today();
    Bdate->setText(cs::fmt::formatDate(cs::fmt::firstDayOfYear(today)));
    Edate->setText(cs::fmt::formatDate(today));
}

void TQCollageInfo::DBGrid1CellClick()
{
    if (!hasRows(Query_Sales))
        return;
    cs::ui::runAction([&] {
        // The salesman list and these rows follow the salesman stored on each receivable row,
        // while the customer list follows each customer's current salesman; a customer moved to
        // another salesman is listed there while the older rows stay here.
        const QVariant salesId = Query_Sales->value(QStringLiteral("SalesID"));
        Query_Customer->close();
        Query_Customer->setParam(QStringLiteral("SalesID"), salesId);
        Query_Customer->open();
        showRows(salesId, QVariant());
    });
}

void TQCollageInfo::DBGrid2CellClick()
{
    if (!hasRows(Query_Customer))
        return;
    // A customer click lists all of that customer's rows, whichever salesman each row carries.
    cs::ui::runAction([&] { showRows(QVariant(), Query_Customer->value(QStringLiteral("CustomerID"))); });
}

void TQCollageInfo::DBGrid2DblClick()
{
    if (hasRows(Query_Customer))
        cs::masterdata::OpenCustomer_View(this, Query_Customer->text(QStringLiteral("CustomerID")));
}

void TQCollageInfo::DBGrid3DblClick()
{
    if (hasRows(Query_Contract))
        cs::sales::OpenConsignment_View(this, Query_Contract->text(QStringLiteral("ConsigID")));
}

void TQCollageInfo::Total_CustomerClick()
{
    if (hasRows(Query_Customer))
        cs::masterdata::PrintCustomerTotal(this, Query_Customer->text(QStringLiteral("CustomerID")), QStringLiteral("Customer"),
                                      Query_Customer->text(QStringLiteral("Title")));
}

void TQCollageInfo::Total_SalesClick()
{
    if (hasRows(Query_Sales))
        cs::masterdata::PrintCustomerTotal(this, Query_Sales->text(QStringLiteral("SalesID")), QStringLiteral("Sales"),
                                      Query_Sales->text(QStringLiteral("Name")));
}

void TQCollageInfo::Total_CompanyClick()
{
    // Unguarded: the company summary needs no selected row, so it prints even when the lists are
    // empty.
    cs::masterdata::PrintCustomerTotal(this, QString(), QStringLiteral("All"), QStringLiteral("公司"));
}

bool TQCollageInfo::period(QString& from, QString& to)
{
    if (!checkPeriodEdits(Bdate, Edate, QStringLiteral("请输入正确的日期")))
        return false;
    // The optionals are dereferenced only after checkPeriodEdits has accepted both edits; when the
    // check fails, from and to are left unchanged.
    from = *cs::fmt::normalizeDate(Bdate->text());
    to = *cs::fmt::normalizeDate(Edate->text());
    return true;
}

void TQCollageInfo::CheckAmountClick()
{
    // While a statement is built or shown, a second request does nothing: its work tables and its
    // form are that statement's until its preview closes.
    if (Nark_CheckAmount || !hasRows(Query_Customer))
        return;
    QString from, to;
    if (!period(from, to))
        return;
    // Id and title are taken before the fill, from the customer row that is current at the click.
    const QString customerId = Query_Customer->text(QStringLiteral("CustomerID"));
    const QString title = Query_Customer->text(QStringLiteral("Title"));
    // Set only once FillCheckAmount returns, so a fill that does not complete shows no statement.
    bool filled = false;
    cs::ui::runAction([&] {
        FillCheckAmount(customerId);
        filled = true;
    });
    if (filled)
        cs::report::printForm(Nark_CheckAmount, this, title, from, to);
}

void TQCollageInfo::BitBtn1Click()
{
    // Same guard as the statement: while the detail form exists, a second click does nothing.
    if (Frm_RepSalerCustList || !hasRows(Query_Customer))
        return;
    QString from, to;
    if (!period(from, to))
        return;
    cs::report::printForm(Frm_RepSalerCustList, this, Query_Customer->text(QStringLiteral("CustomerID")), from, to);
}

void TQCollageInfo::Exit_FormClick() { close(); }

void TQCollageInfo::closeEvent(QCloseEvent* e)
{
    // Closing all three releases their rows; afterwards they are opened again only through
    // PrepareForm and the grid clicks.
    for (Dataset* ds : {Query_Sales, Query_Customer, Query_Contract})
        ds->close();
    MasterForm::closeEvent(e);
}

// Opens the form modally through the shared QCollageInfo pointer, which a QPointer resets to null
// when the form is destroyed.
void OpenQCollageInfo(QWidget* owner) { cs::ui::openModal(QCollageInfo, owner); }

} // namespace cs::reports
