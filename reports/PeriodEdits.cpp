/*
 * Checks what the user typed for a report period or month before any query runs.
 */
#include "reports/PeriodEdits.h"
#include "platform/format/DateFormat.h"
#include "platform/ui/Messages.h"

#include <QLineEdit>

namespace cs::reports {

bool checkPeriodEdits(QLineEdit* from, QLineEdit* to, const QString& badDate)
{
    QString message;
    // Emptiness is tested first, so an empty edit gets the general message rather than badDate.
    if (from->text().isEmpty() || to->text().isEmpty())
        message = QStringLiteral("请输入开始和结束日期");
    else if (!cs::fmt::parseDate(from->text()) || !cs::fmt::parseDate(to->text()))
        message = badDate;
    if (message.isEmpty())
        return true;
    cs::ui::Messages::warning(message);
    from->setFocus();
    return false;
}

std::optional<QDate> monthFromText(const QString& yearText, const QString& monthText, int earliestYear)
{
    bool yearOk = false, monthOk = false;
    const int y = yearText.trimmed().toInt(&yearOk);
    const int m = monthText.trimmed().toInt(&monthOk);
    // qMax keeps year 0 and below out even when earliestYear is 0 or negative.
    if (!yearOk || !monthOk || y < qMax(1, earliestYear) || y > 9999 || m < 1 || m > 12)
        return std::nullopt;
    return QDate(y, m, 1);
}

} // namespace cs::reports
