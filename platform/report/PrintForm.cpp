#include "platform/report/PrintForm.h"
#include "platform/report/Preview.h"
#include "platform/format/DateFormat.h"
#include "platform/ui/Messages.h"

namespace cs::report {

PrintForm::PrintForm(QWidget* opener) : m_opener(opener), m_report(std::make_unique<Report>()) {}

PrintForm::~PrintForm() = default;

void PrintForm::Preview() { PreviewDialog::preview(m_doc, m_opener); }

void PrintForm::close() { deleteLater(); }

void PrintForm::CountPages() { m_report->setText(QStringLiteral("TotalPage"), QString::number(m_report->countPages())); }

void addPageLine(Band& band, double width, double top)
{
    const double mid = width / 2;
    band.label(QStringLiteral("第"), {mid - 22, top, 6, 6}).right();
    band.sysData(SysData::PageNumber, {mid - 16, top, 10, 6}).center();
    band.label(QStringLiteral("页 共"), {mid - 6, top, 12, 6}).center();
    band.label(QString(), {mid + 6, top, 10, 6}).name(QStringLiteral("TotalPage")).center();
    band.label(QStringLiteral("页"), {mid + 16, top, 6, 6});
}

QString dateText(const QVariant& value)
{
    const std::optional<QDate> d = cs::fmt::parseDate(value.toString());
    return d ? cs::fmt::formatDate(*d) : value.toString();
}

void addColumns(Report& rep, const std::vector<PrintColumn>& columns, double rowH)
{
    rep.columnHeader().setHeight(rowH + 1);
    rep.detail().setHeight(rowH);
    double x = 0;
    for (const PrintColumn& c : columns) {
        // The boxes are drawn apart from the texts, so a text keeps a margin from its rules.
        rep.columnHeader().box({x, 0, c.width, rowH + 1});
        rep.columnHeader().label(QString::fromUtf8(c.heading), {x + 1, 0, c.width - 2, rowH + 1}).center().bold();
        rep.detail().box({x, 0, c.width, rowH});
        Element& e = rep.detail().field(QString::fromLatin1(c.field), {x + 1, 0, c.width - 2, rowH});
        if (c.number)
            e.mask(QStringLiteral("#,###.00")).right().shrinkToFit();
        x += c.width;
    }
}

void addColumnSums(Band& band, const std::vector<PrintColumn>& columns, const QString& caption, double rowH)
{
    band.setHeight(rowH + 1.5);
    double x = 0;
    bool captioned = false;
    for (const PrintColumn& c : columns) {
        if (c.number && !captioned) {
            band.label(caption, {0, 1, x - 1, rowH}).right().bold();
            captioned = true;
        }
        if (c.number)
            band.expr(QStringLiteral("SUM(%1)").arg(QString::fromLatin1(c.field)), {x + 1, 1, c.width - 2, rowH})
                .mask(QStringLiteral("#,###.00")).right().shrinkToFit();
        x += c.width;
    }
}

void runPrintAction(const std::function<void()>& action) { cs::ui::runAction(action); }

} // namespace cs::report
