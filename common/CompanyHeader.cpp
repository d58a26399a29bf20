/*
 * Reads the first row of sale_Company into a record of QVariants, then writes its values into
 * named labels of a report. addCompanyBlock creates those four labels with their bare captions
 * when a form is built. ShowCompanyHeader later finds them by name and fills them, in any report
 * that has them. The form decides the name's prefix and whether the record's paper size replaces
 * the report's own.
 */
#include "common/CompanyHeader.h"
#include "platform/db/Database.h"
#include "platform/report/Report.h"

namespace cs::sales {

CompanyRecord readCompany()
{
    CompanyRecord c;
    // With several rows, the lowest UniqueID wins.
    cs::db::Query q(QStringLiteral("SELECT Name, Addr, Tel, Fax, Post, PageWidth, PageHeight FROM sale_Company "
                                   "ORDER BY UniqueID LIMIT 1"));
    q.exec();
    // No row: found stays false and every field stays Null.
    if (!q.next())
        return c;
    c.found = true;
    c.name = q.value(0);
    c.addr = q.value(1);
    c.tel = q.value(2);
    c.fax = q.value(3);
    c.post = q.value(4);
    c.pageWidth = q.value(5);
    c.pageHeight = q.value(6);
    return c;
}

void ShowCompanyHeader(cs::report::Report& rep, CompanyHeaderForm form)
{
    const CompanyRecord c = readCompany();
    if (!c.found)
        return;
    // A label the report lacks is skipped and nothing is raised.
    auto set = [&rep](const char* label, const QString& text) {
        if (cs::report::Element* e = rep.find(QString::fromLatin1(label)))
            e->text(text);
    };
    if (!c.name.isNull())
        set("Lb_Company", form == CompanyHeaderForm::BareName ? c.name.toString() : QStringLiteral("单位：") + c.name.toString());
    if (!c.addr.isNull())
        set("Lb_Addr", QStringLiteral("地址：") + c.addr.toString());
    if (!c.tel.isNull())
        set("Lb_Tel", QStringLiteral("电话：") + c.tel.toString());
    if (!c.fax.isNull())
        set("Lb_Fax", QStringLiteral("传真：") + c.fax.toString());
    // The postcode is appended to Lb_Addr's current caption, so it must come after the address
    // line. Addr "X" with Post "Y" gives "地址：X 邮编：Y".
    if (!c.post.isNull())
        if (cs::report::Element* e = rep.find(QStringLiteral("Lb_Addr")))
            e->text(e->caption() + QStringLiteral(" 邮编：") + c.post.toString());
    // Only the Full form goes on to the paper size.
    if (form != CompanyHeaderForm::Full)
        return;
    // The columns default to 0: a record saved without a paper size keeps the form's own, since
    // a page of no length cannot be printed.
    if (!c.pageHeight.isNull() && c.pageHeight.toDouble() > 0)
        rep.setPageHeight(cs::report::inches(c.pageHeight.toDouble()));
    if (!c.pageWidth.isNull() && c.pageWidth.toDouble() > 0)
        rep.setPageWidth(cs::report::inches(c.pageWidth.toDouble()));
}

void addCompanyBlock(cs::report::Band& band, double x, double y, double width, double lineHeight)
{
    // Each pair is the label name and the caption a Null column leaves.
    const char* labels[][2] = {{"Lb_Company", "单位："}, {"Lb_Addr", "地址："}, {"Lb_Tel", "电话："}, {"Lb_Fax", "传真："}};
    // Label i stands at y + i * lineHeight, so the four take 4 * lineHeight.
    for (int i = 0; i < 4; ++i)
        band.label(QString::fromUtf8(labels[i][1]), {x, y + i * lineHeight, width, lineHeight})
            .name(QString::fromLatin1(labels[i][0])).shrinkToFit();
}

} // namespace cs::sales
