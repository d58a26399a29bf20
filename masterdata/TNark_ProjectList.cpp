/*
 * Prints one project sheet per project stored under the given code. A single LEFT JOIN pairs each
 * project with its contacts. Two group headers keyed on ProjectKey print the project block on a
 * new page, then the contact-list heading. The detail band prints one boxed line per contact.
 * SetProjectID must be called before BuildReport.
 */
#include "masterdata/TNark_ProjectList.h"
#include "platform/report/DataSet.h"

namespace cs::masterdata {
using namespace cs::report;

TNark_ProjectList::TNark_ProjectList(QWidget* opener) : PrintForm(opener)
{
    setObjectName(QStringLiteral("TNark_ProjectList"));
}

void TNark_ProjectList::BuildReport()
{
    // Query_Report with Table_Report linked to it: one row per contact, and one row with empty
    // contact columns for a project that has none, so that its block still prints.
    DataSet rows = DataSet::fromSql(QStringLiteral(
        "SELECT p.UniqueID AS ProjectKey, p.ProjectID, p.Name, p.Area, p.Begindate, p.Enddate, p.Body, "
        "c.id AS ContactKey, c.Name AS ContactName, c.Tel, c.Mobile, c.fax, c.Email "
        "FROM sale_Project AS p LEFT JOIN sale_ProjectList AS c ON c.ProjectID = p.ProjectID "
        "WHERE p.ProjectID = :cProjectID ORDER BY p.UniqueID, c.ProjectID, c.id"),
        {{"cProjectID", m_projectId}});

    Report& rep = QuickRep();
    rep.setPaper(Paper::A4, Orientation::Portrait);
    rep.setMargins(QMarginsF(12.7, 12.7, 12.7, 12.7));
    rep.setTitle(QStringLiteral("工程信息表"));
    rep.setData(std::move(rows));
    const double w = rep.printableWidth();
    const double half = w / 2;
    const double third = w / 3;

    Band& title = rep.title();
    title.setHeight(16);
    title.label(QStringLiteral("工程信息表"), {0, 0, w, 13}).size(20).bold().center().frame(FrameAll, 0.4);

    // The project block. A second project under the same code starts a page of its own.
    Band& project = rep.addGroup(QStringLiteral("ProjectKey")).header();
    // Every project block, the first one included, starts a page.
    project.setForceNewPage(true);
    project.setHeight(36);
    project.label(QStringLiteral("工程编号："), {0, 2, 22, 7}).bold();
    project.field(QStringLiteral("ProjectID"), {22, 2, half - 22, 7});
    project.label(QStringLiteral("工程名称："), {half, 2, 22, 7}).bold();
    project.field(QStringLiteral("Name"), {half + 22, 2, half - 22, 7});
    project.label(QStringLiteral("施工地点："), {0, 10, 22, 7}).bold();
    project.field(QStringLiteral("Area"), {22, 10, third - 22, 7});
    project.label(QStringLiteral("开工时间："), {third, 10, 22, 7}).bold();
    project.field(QStringLiteral("Begindate"), {third + 22, 10, third - 22, 7});
    project.label(QStringLiteral("结束时间："), {2 * third, 10, 22, 7}).bold();
    project.field(QStringLiteral("Enddate"), {2 * third + 22, 10, third - 22, 7});
    project.label(QStringLiteral("工程情况说明："), {0, 18, w, 7}).bold();
    // The description is rich text that grows with its content and pushes the next band down.
    project.richField(QStringLiteral("Body"), {0, 26, w, 10}).name(QStringLiteral("Body")).wrap().stretch();

    // Below the description, however long it runs.
    Band& heading = rep.addGroup(QStringLiteral("ProjectKey")).header();
    heading.setHeight(10);
    heading.label(QStringLiteral("工程联系人名单："), {0, 2, w, 7}).bold();

    Band& contact = rep.detail();
    contact.setHeight(7);
    // Printing depends on ContactKey, which the LEFT JOIN leaves empty for a project without
    // contacts.
    contact.setPrintWhen(QStringLiteral("ContactKey"));
    const struct { const char* field; double width; } cells[] = {
        {"ContactName", 26}, {"Tel", 36}, {"Mobile", 36}, {"fax", 36}, {"Email", w - 134}};
    double x = 0;
    for (const auto& c : cells) {
        contact.field(QString::fromLatin1(c.field), {x, 0, c.width, 7}).frame(FrameAll);
        x += c.width;
    }

    Band& foot = rep.pageFooter();
    foot.setHeight(8);
    foot.sysData(SysData::DateTime, {0, 1, w, 6}).prefix(QStringLiteral("打印时间：")).right();

    finish();
}

} // namespace cs::masterdata
