#include "platform/ui/Messages.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace cs::ui {
namespace {
Messages::Handler g_handler;
QString g_title;

QString title()
{
    if (!g_title.isEmpty())
        return g_title;
    return QApplication::applicationDisplayName();
}

Answer show(MsgKind kind, const QString& text, const QString& detail = {})
{
    if (g_handler)
        return g_handler({kind, text, detail});
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title());
    box.setText(text);
    if (!detail.isEmpty())
        box.setDetailedText(detail);
    switch (kind) {
    case MsgKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgKind::Information: box.setIcon(QMessageBox::Information); break;
    case MsgKind::Confirm: box.setIcon(QMessageBox::Information); break;
    case MsgKind::Error:
    case MsgKind::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    if (kind == MsgKind::Confirm) {
        QPushButton* yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(static_cast<QAbstractButton*>(nullptr));
        box.exec();
        if (box.clickedButton() == yes)
            return Answer::Yes;
        if (box.clickedButton() == no)
            return Answer::No;
        return Answer::Closed;
    }
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.exec();
    return Answer::Ok;
}
} // namespace

void Messages::warning(const QString& text) { show(MsgKind::Warning, text); }
void Messages::information(const QString& text) { show(MsgKind::Information, text); }
Answer Messages::confirm(const QString& text) { return show(MsgKind::Confirm, text); }
void Messages::error(const QString& text) { show(MsgKind::Error, text); }
void Messages::critical(const QString& text, const QString& detail) { show(MsgKind::Critical, text, detail); }
void Messages::setHandler(Handler h) { g_handler = std::move(h); }
bool Messages::hasHandler() { return static_cast<bool>(g_handler); }
void Messages::setTitle(const QString& t) { g_title = t; }

void runAction(const std::function<void()>& action)
{
    try {
        action();
    } catch (const cs::db::DbError& e) {
        Messages::critical(e.message(), e.detail());
    } catch (const std::exception& e) {
        Messages::critical(QString::fromUtf8(e.what()));
    }
}

bool runPrepare(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const cs::db::DbError& e) {
        Messages::critical(e.as(cs::db::DbAction::Prepare).message(), e.detail());
    } catch (const std::exception& e) {
        Messages::critical(QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace cs::ui
