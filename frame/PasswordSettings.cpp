/*
 * Sets SystemInfo's protection flag and password from a fixed-size dialog. PrepareForm is meant to
 * run before each showing, to preset the check box from the stored flag and empty both edits. OK
 * runs save inside cs::ui::runAction. save either switches protection off, keeping the stored
 * password, or checks the two edits, hashes the text and writes the flag and hash together. A
 * failed check shows a warning and leaves the dialog open; Cancel writes nothing.
 */
#include "frame/PasswordSettings.h"
#include "frame/Password.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QPointer<TfPassword> fPassword;

TfPassword::TfPassword(QWidget* parent) : cs::ui::Form(parent)
{
    setObjectName("fPassword");
    setWindowTitle(QStringLiteral("密码保护"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(10);
    setFont(f);

    InputPwd = new QCheckBox(QStringLiteral("进入本系统要求输入密码"), this);
    InputPwd->setObjectName("InputPwd");
    Pwd = new QLineEdit(this);
    Pwd->setObjectName("Pwd");
    Pwd->setEchoMode(QLineEdit::Password);
    RePwd = new QLineEdit(this);
    RePwd->setObjectName("RePwd");
    RePwd->setEchoMode(QLineEdit::Password);
    auto* label1 = new QLabel(QStringLiteral("密码："), this);
    label1->setObjectName("Label1");
    label1->setBuddy(Pwd);
    auto* label2 = new QLabel(QStringLiteral("确认密码："), this);
    label2->setObjectName("Label2");
    label2->setBuddy(RePwd);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName("Button1");
    Button2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    Button2->setObjectName("Button2");

    auto* edits = new QGridLayout;
    edits->addWidget(label1, 0, 0, Qt::AlignRight);
    edits->addWidget(Pwd, 0, 1);
    edits->addWidget(label2, 1, 0, Qt::AlignRight);
    edits->addWidget(RePwd, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->setSpacing(12);
    layout->addWidget(InputPwd);
    layout->addLayout(edits);
    layout->addLayout(buttons);
    setFixedSize(340, 170);

    connect(Button1, &QPushButton::clicked, this, &TfPassword::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfPassword::Button2Click);
}

void TfPassword::PrepareForm()
{
    cs::db::Query q(QStringLiteral("SELECT Protect FROM SystemInfo LIMIT 1"));
    q.exec();
    // Ticked only when a row exists and Protect is exactly 1. NULL, 0 or any other number leaves
    // it unticked, matching the rule the start-up prompt follows.
    InputPwd->setChecked(q.next() && !q.value(0).isNull() && q.value(0).toInt() == 1);
    // Both edits are emptied so text typed in an earlier showing of the same dialog is not carried
    // over.
    Pwd->clear();
    RePwd->clear();
}

void TfPassword::Button1Click()
{
    cs::ui::runAction([this] { save(); });
}

void TfPassword::save()
{
    // The UPDATE has no WHERE, so it reaches every row; a table with no rows stays empty, and that
    // already means no prompt.
    if (!InputPwd->isChecked()) {
        // The stored password stays: switching protection on again asks for a new one anyway.
        cs::db::execute(QStringLiteral("UPDATE SystemInfo SET Protect = 0"));
        close();
        return;
    }
    // Either edit left empty stops here, even when the other holds text.
    if (Pwd->text().isEmpty() || RePwd->text().isEmpty()) {
        cs::ui::Messages::warning(QStringLiteral("密码长度不能等于0。"));
        return;
    }
    if (Pwd->text() != RePwd->text()) {
        cs::ui::Messages::warning(QStringLiteral("两次输入的密码不相等。"));
        return;
    }
    // The hash is computed before the transaction starts; if hashing throws, nothing has been
    // written.
    const cs::db::Params p{{"pw", cs::frame::hashPassword(Pwd->text())}};
    cs::db::Transaction t;
    // SystemInfo holds one row; a database without it gets one, or the password set here would
    // silently not be asked for at the next start.
    if (cs::db::execute(QStringLiteral("UPDATE SystemInfo SET Protect = 1, Password = :pw"), p) == 0)
        cs::db::execute(QStringLiteral("INSERT INTO SystemInfo (Protect, Password) VALUES (1, :pw)"), p);
    // Commit comes only after the UPDATE, and the INSERT when it is needed, have both run, so the
    // flag and hash are stored together.
    t.commit();
    close();
}

// Nothing is written; the next PrepareForm resets the check box and edits.
void TfPassword::Button2Click() { close(); }
