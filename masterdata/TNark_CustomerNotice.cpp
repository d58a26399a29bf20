/*
 * Prints a payment reminder for one customer. define lays out the title, the five columns and the
 * sender footer once, at construction. BuildReport fills the sender block and the title and debt
 * labels, then binds only the rows still owed. SetCustomerID must be called first, because both
 * ShowDebt and the row query read m_customerId. PrintCustomerNotice creates the form, sets the
 * customer and builds the report.
 */
#include "masterdata/TNark_CustomerNotice.h"
#include "common/AmountInCapitals.h"
#include "common/CompanyHeader.h"
#include "common/OpeningKey.h"
#include "masterdata/Openers.h"
#include "platform/db/Database.h"
#include "platform/format/NumberFormat.h"
#include "platform/report/DataSet.h"

namespace cs::masterdata {
using namespace cs::report;

TNark_CustomerNotice::TNark_CustomerNotice(QWidget* opener) : PrintForm(opener)
{
    setObjectName(QStringLiteral("TNark_CustomerNotice"));
    define();
}

void TNark_CustomerNotice::define()
{
    Report& rep = QuickRep();
    rep.setPaper(Paper::A4, Orientation::Portrait);
    rep.setTitle(QStringLiteral("客户催款通知函"));
    const double w = rep.printableWidth();

    Band& title = rep.title();
    title.setHeight(52);
    title.label(QStringLiteral("客户催款通知函"), {0, 0, w, 11}).size(20).bold().center();
    title.label(QString(), {0, 14, w, 8}).name(QStringLiteral("Title")).size(14);
    // The debt line wraps and the label stretches, because the sum in capitals can run longer than
    // one line.
    title.label(QString(), {0, 23, w, 7}).name(QStringLiteral("UnPay")).size(12).wrap().stretch();
    title.label(QStringLiteral("请贵单位按照合同及时付款。以下附我单位最近给贵单位的发货清单"), {0, 31, w, 7}).size(12);
    title.label(QStringLiteral("供核对用，如有差错，请收到本函后立刻回复我单位。"), {0, 38, w, 7}).size(12);

    // Five columns of equal width, w / 5 each, together filling the printable width.
    const double cw = w / 5;
    addColumns(rep, {{"发货时间", "RecordDate", cw, false}, {"发货数量", "NumSum", cw, true},
                     {"发货金额", "Amount", cw, true}, {"到帐金额", "PaymentSum", cw, true},
                     {"欠款金额", "UnPay", cw, true}}, 6.5);

    Band& foot = rep.pageFooter();
    foot.setHeight(28);
    foot.label(QStringLiteral("单位："), {w / 2, 1, w / 2, 6}).name(QStringLiteral("Lb_Company"));
    foot.label(QStringLiteral("地址："), {w / 2, 7, w / 2, 6}).name(QStringLiteral("Lb_Addr"));
    foot.label(QStringLiteral("电话："), {w / 2, 13, w / 2, 6}).name(QStringLiteral("Lb_Tel"));
    foot.label(QStringLiteral("传真："), {w / 2, 19, w / 2, 6}).name(QStringLiteral("Lb_Fax"));
    // The print time sits in the left half, on the same line as the fax entry in the right half.
    foot.sysData(SysData::DateTime, {0, 19, w / 2, 6}).prefix(QStringLiteral("日期："));
}

QString TNark_CustomerNotice::debtLine(double sum)
{
    // The amount appears twice: in capitals through AmountInCapitals, then in figures in the
    // standard amount format, inside brackets.
    return QStringLiteral("贵单位共计欠我单位货款：") + AmountInCapitals(sum) + QStringLiteral(" (")
        + cs::fmt::formatFloat(QString::fromLatin1(cs::fmt::kAmountFormat), sum) + QStringLiteral(")");
}

void TNark_CustomerNotice::ShowCompanyHeader() { cs::sales::ShowCompanyHeader(QuickRep()); }

void TNark_CustomerNotice::ShowDebt()
{
    // The whole debt, over every receivable row, also those settled or overpaid; a customer
    // without rows owes 0.
    const cs::db::Params key{{"c", m_customerId}};
    const QString title = cs::db::scalar(QStringLiteral("SELECT Title FROM sale_Customer WHERE CustomerID = :c"), key).toString();
    const double sum = cs::db::scalar(QStringLiteral("SELECT total(Arrearage) FROM sale_ReckonCenter WHERE CustomerID = :c"), key).toDouble();
    QuickRep().setText(QStringLiteral("Title"), title);
    // The same total is used for the title line whether the listed rows are many or none.
    QuickRep().setText(QStringLiteral("UnPay"), debtLine(sum));
}

void TNark_CustomerNotice::BuildReport()
{
    // The labels are filled before the data is bound; finish then runs on a report that is already
    // complete.
    ShowCompanyHeader();
    ShowDebt();
    // Only the rows still owed, to the cent.
    QuickRep().setData(DataSet::fromSql(
        QStringLiteral("SELECT SendDate AS RecordDate, SendNum AS NumSum, SendAmount AS Amount, Payment AS PaymentSum, "
                       "Arrearage AS UnPay FROM sale_ReckonCenter WHERE CustomerID = :cCustomerID "
                       "AND round(Arrearage, 2) > 0 ORDER BY " CS_LEDGER_ORDER("")),
        {{"cCustomerID", m_customerId}}));
    finish();
}

void PrintCustomerNotice(QWidget* owner, const QString& customerId)
{
    Nark_CustomerNotice = new TNark_CustomerNotice(owner);
    runPrintForm<TNark_CustomerNotice>(Nark_CustomerNotice, [&](TNark_CustomerNotice& f) {
        f.SetCustomerID(customerId);
        f.BuildReport();
    });
}

} // namespace cs::masterdata
