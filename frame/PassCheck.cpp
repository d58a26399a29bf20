/*
 * Shows a frameless start-up prompt when SystemInfo's first row turns password protection on.
 * readSystemInfo reads that row afresh on every call: CheckStartupPassword uses it to decide
 * whether the prompt is needed at all, and OK reads it again on each try, so the check always uses
 * the value stored at that moment. A wrong password keeps the prompt open behind a warning; only a
 * match accepts it.
 */
#include "frame/PassCheck.h"
#include "frame/Password.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QPointer<TfPassCheck> fPassCheck;

namespace {
// found stays false when SystemInfo has no row; both columns are kept as QVariant so a NULL can be
// told apart from 0 or an empty string.
struct StartupPassword {
    bool found = false;
    QVariant protect;
    QVariant password;
};

StartupPassword readSystemInfo()
{
    StartupPassword s;
    // Only the first row counts, however many the table holds.
    cs::db::Query q(QStringLiteral("SELECT Protect, Password FROM SystemInfo LIMIT 1"));
    q.exec();
    if (q.next()) {
        s.found = true;
        s.protect = q.value(0);
        s.password = q.value(1);
    }
    return s;
}
} // namespace

TfPassCheck::TfPassCheck(QWidget* parent) : cs::ui::Form(parent)
{
    setObjectName("fPassCheck");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet("TfPassCheck { background: white; border: 1px solid #808080; }");
    setAttribute(Qt::WA_StyledBackground);
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(10);
    setFont(f);

    auto* label = new QLabel(QStringLiteral("请输入密码登陆进入本系统："), this);
    Pwd = new QLineEdit(this);
    Pwd->setObjectName("Pwd");
    Pwd->setEchoMode(QLineEdit::Password);
    Pwd->setProperty("enterIsOk", true);
    Button2 = new QPushButton(QStringLiteral("确定"), this);
    Button2->setObjectName("Button2");
    Button1 = new QPushButton(QStringLiteral("取消(&X)"), this);
    Button1->setObjectName("Button1");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addWidget(label);
    layout->addWidget(Pwd);
    layout->addLayout(buttons);
    resize(320, 130);

    connect(Button2, &QPushButton::clicked, this, &TfPassCheck::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &TfPassCheck::Button1Click);
    // Enter in the edit runs the same check as OK.
    connect(Pwd, &QLineEdit::returnPressed, this, &TfPassCheck::Button2Click); // PwdKeyPress
}

void TfPassCheck::Button2Click()
{
    cs::ui::runAction([this] {
        const StartupPassword s = readSystemInfo();
        // passwordMatches verifies a stored hash or compares a clear-text value exactly, so an
        // upper-case "ABC" never matches a stored "abc".
        if (cs::frame::passwordMatches(s.password.toString(), Pwd->text())) {
            accept();
            return;
        }
        // On a mismatch nothing is closed: the typed text stays in the edit for another try.
        cs::ui::Messages::warning(QStringLiteral("密码不正确，请重新输入。"));
    });
}

void TfPassCheck::Button1Click() { reject(); }

bool CheckStartupPassword()
{
    const StartupPassword s = readSystemInfo();
    // Example: no row, Protect NULL, 0 or 2, or an empty password all skip the prompt and let
    // start-up go on; Protect 1 with a non-empty password shows it.
    if (!s.found || s.protect.isNull() || s.password.isNull() || s.protect.toInt() != 1
        || s.password.toString().isEmpty())
        return true;
    // A prompt made earlier is reused; a new one is made only when none exists.
    if (!fPassCheck)
        fPassCheck = new TfPassCheck;
    // Only the matching password accepts the prompt; Cancel and every other way of closing it
    // end the program.
    return fPassCheck->showModal() == QDialog::Accepted;
}
