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

} // namespace cs::reports
