/*
 * Lays out a mailing label in the detail band once, at construction, and fills it per run.
 * SetParams stores the caller's choices and must come before BuildReport. BuildReport then puts
 * the note and the typed name into their labels and selects the customers by range. It fills the
 * sender block and keeps exactly one of the three overlapping recipient elements, collapsing the
 * other two so they take no room.
 */
#include "masterdata/TNark_CustomerLabel.h"
#include "platform/report/DataSet.h"
#include "common/CompanyHeader.h"

namespace cs::masterdata {
using namespace cs::report;

namespace {
// The recipient line: the chosen element sits right-aligned before "（收）"; the others print
// nothing and take no room.
const QRectF kRecipient{40, 34, 70, 10};
// Indexed by the clamped recipient value in BuildReport, so the order must match the Recipient
// enum: 0 is the legal person, 1 the contact, 2 the typed name.
const char* const kRecipientElements[] = {"DBText_Person", "DBText_Rel", "Lb_Recv"};
} // namespace

TNark_CustomerLabel::TNark_CustomerLabel(QWidget* opener) : PrintForm(opener)
{
    setObjectName(QStringLiteral("TNark_CustomerLabel"));
    define();
}

void TNark_CustomerLabel::define()
{
    Report& rep = QuickRep();
    rep.setPaper(Paper::A4, Orientation::Portrait);
    rep.setTitle(QStringLiteral("邮寄标签"));
    rep.setPrintIfEmpty(false);
    const double w = rep.printableWidth();

    Band& d = rep.detail();
    d.setHeight(74);
    // Six boxes 10 units apart and 9 wide, each filled by one of the Post1..Post6 columns the
    // query builds; for i = 2 the box starts at x = 20 and shows Post3.
    for (int i = 0; i < 6; ++i) {
        d.box({i * 10.0, 2, 9, 9});
        d.field(QStringLiteral("Post%1").arg(i + 1), {i * 10.0, 2, 9, 9}).size(16).bold().center();
    }
    d.label(QStringLiteral("邮："), {0, 14, 10, 8}).size(14);
    d.field(QStringLiteral("Addr"), {10, 14, w - 10, 8}).size(14);
    d.field(QStringLiteral("Title"), {10, 23, w - 10, 8}).size(14);
    // The three recipient elements share the kRecipient rectangle; BuildReport shows only one of
    // them and shrinks the other two.
    d.field(QStringLiteral("Person"), kRecipient).name(QStringLiteral("DBText_Person")).size(16).right();
    d.field(QStringLiteral("Rel"), kRecipient).name(QStringLiteral("DBText_Rel")).size(16).right();
    d.label(QString(), kRecipient).name(QStringLiteral("Lb_Recv")).size(16).right();
    // Starts at the right edge of the recipient rectangle, 40 + 70 = 110, so the right-aligned
    // name ends directly before "（收）".
    d.label(QStringLiteral("（收）"), {kRecipient.right(), kRecipient.top(), 24, 10}).size(18);
    d.label(QString(), {w - 90, 46, 90, 8}).name(QStringLiteral("Lb_Company")).size(16);
    d.label(QStringLiteral("地址："), {w - 90, 54, 90, 5}).name(QStringLiteral("Lb_Addr")).size(10);
    d.label(QStringLiteral("电话："), {w - 90, 59, 90, 5}).name(QStringLiteral("Lb_Tel")).size(10);
    d.label(QStringLiteral("传真："), {w - 90, 64, 90, 5}).name(QStringLiteral("Lb_Fax")).size(10);
    // Receives the envelope note in BuildReport; it ends at w - 95, 5 units short of the sender
    // block at w - 90.
    d.label(QString(), {0, 64, w - 95, 5}).name(QStringLiteral("Lb_Attach")).size(10);
    d.hline(72, 0, w, 0.1);
}

void TNark_CustomerLabel::SetParams(const QString& key, const QString& kind, const QString& customerId, int recipient,
                                    int range, const QString& recipientName, const QString& note)
{
    m_key = key;
    m_kind = kind;
    m_customerId = customerId;
    m_recipient = recipient;
    m_range = range;
    m_name = recipientName;
    m_note = note;
}

void TNark_CustomerLabel::ShowCompanyHeader()
{
    cs::sales::ShowCompanyHeader(QuickRep(), cs::sales::CompanyHeaderForm::BareName);
}

void TNark_CustomerLabel::BuildReport()
{
    Report& rep = QuickRep();
    rep.setText(QStringLiteral("Lb_Attach"), m_note);
    rep.setText(QStringLiteral("Lb_Recv"), m_name);

    QString where;
    QVariantMap params;
    // With AllCustomers or any other range value, where stays empty and no parameter is bound, so
    // every customer gets a label.
    if (m_range == SelectedCustomer) {
        where = QStringLiteral(" WHERE CustomerID = :cKey");
        params.insert(QStringLiteral("cKey"), m_customerId);
    } else if (m_range == CustomersOfKey) {
        // The kind picks a column from a fixed list; an unknown kind selects nobody.
        const QString column = m_kind == QLatin1String("Sales") ? QStringLiteral("SalesID")
            : m_kind == QLatin1String("Area")                   ? QStringLiteral("AreaID")
            : m_kind == QLatin1String("Group")                  ? QStringLiteral("GroupID")
                                                                : QString();
        where = column.isEmpty() ? QStringLiteral(" WHERE 0") : QStringLiteral(" WHERE %1 = :cKey").arg(column);
        params.insert(QStringLiteral("cKey"), m_key);
    }
    // substr splits the postcode into one character per box, so "100081" gives "1", "0", "0", "0",
    // "8", "1"; with a shorter code the trailing boxes print empty.
    rep.setData(DataSet::fromSql(
        QStringLiteral("SELECT *, substr(Post, 1, 1) AS Post1, substr(Post, 2, 1) AS Post2, substr(Post, 3, 1) AS Post3, "
                       "substr(Post, 4, 1) AS Post4, substr(Post, 5, 1) AS Post5, substr(Post, 6, 1) AS Post6 "
                       "FROM sale_Customer%1 ORDER BY UniqueID").arg(where),
        params));
    ShowCompanyHeader();

    // Out-of-range values are clamped: -1 shows the legal person, 5 the typed name.
    const int chosen = qBound(0, m_recipient, 2);
    for (int i = 0; i < 3; ++i) {
        Element* e = rep.find(QString::fromLatin1(kRecipientElements[i]));
        e->visible(i == chosen);
        // Unchosen elements keep their left edge and height but get zero width, so they print
        // nothing and do not push the chosen one aside.
        e->move(i == chosen ? kRecipient : QRectF(kRecipient.topLeft(), QSizeF(0, kRecipient.height())));
    }
    finish();
}

} // namespace cs::masterdata
