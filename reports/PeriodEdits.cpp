#include "reports/PeriodEdits.h"
#include "platform/format/DateFormat.h"
#include "platform/ui/Messages.h"

#include <QLineEdit>

namespace cs::reports {

bool checkPeriodEdits(QLineEdit* from, QLineEdit* to, const QString& badDate)
{
    QString message;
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

std::optional<int> yearFromText(const QString& text)
{
    bool ok = false;
    const int y = text.trimmed().toInt(&ok);
    if (!ok || y < 1 || y > 9999)
        return std::nullopt;
    return y;
}

std::optional<QDate> monthFromText(const QString& yearText, const QString& monthText)
{
    const std::optional<int> y = yearFromText(yearText);
    bool ok = false;
    const int m = monthText.trimmed().toInt(&ok);
    if (!y || !ok || m < 1 || m > 12)
        return std::nullopt;
    return QDate(*y, m, 1);
}

} // namespace cs::reports
