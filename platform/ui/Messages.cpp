/*
 * Shows the program's message boxes through one show function. A handler set with setHandler, when
 * present, answers each message in place of a box. The box title is the one set with setTitle,
 * else the application's display name. runAction and runPrepare run an action and report a DbError
 * (message and detail) or a std::exception in a critical box. runPrepare reports a DbError as a
 * Prepare action and returns whether the action finished.
 */
#include "platform/ui/Messages.h"
#include "platform/db/Database.h"
#include "platform/ui/ModalHost.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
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
    // With a handler set, no box is built; its answer is returned as it stands.
    if (g_handler)
        return g_handler({kind, text, detail});
    // On the heap and watched: the window it lies over may go while the box waits (the program
    // ending), and would take a box of this frame with it.
    QPointer<QMessageBox> box = new QMessageBox(QApplication::activeWindow());
    box->setWindowTitle(title());
    box->setText(text);
    if (!detail.isEmpty())
        box->setDetailedText(detail);
    switch (kind) {
    case MsgKind::Warning: box->setIcon(QMessageBox::Warning); break;
    case MsgKind::Information: box->setIcon(QMessageBox::Information); break;
    case MsgKind::Confirm: box->setIcon(QMessageBox::Information); break;
    case MsgKind::Error:
    case MsgKind::Critical: box->setIcon(QMessageBox::Critical); break;
    }
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    if (kind == MsgKind::Confirm) {
        yes = box->addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        no = box->addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        box->setDefaultButton(yes);
        // Esc gives no answer. A box closed without a button yields Answer::Closed.
        box->setEscapeButton(static_cast<QAbstractButton*>(nullptr));
    } else {
        box->addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    }
    {
        // The wait scope closes before the box is read, so box may be null by then.
        WaitScope wait(box);
        box->exec();
    }
    // A question the program's end took away was answered by no one: nothing is to be done.
    if (!box || endedByClose(box)) {
        delete box.data();
        return kind == MsgKind::Confirm ? Answer::No : Answer::Ok;
    }
    const QAbstractButton* clicked = box->clickedButton();
    delete box.data();
    if (kind != MsgKind::Confirm)
        return Answer::Ok;
    // A clicked button that is neither Yes nor No yields Closed.
    return clicked == yes ? Answer::Yes : clicked == no ? Answer::No : Answer::Closed;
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
        // The error is restated as a Prepare action before its message is shown; true only when
        // the action returned.
        Messages::critical(e.as(cs::db::DbAction::Prepare).message(), e.detail());
    } catch (const std::exception& e) {
        Messages::critical(QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace cs::ui
