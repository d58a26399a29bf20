/*
 * Tests the password-protection settings window and the start-up password check by driving their
 * dialogs. Each test sets up a TestDb and opens the window through withSettings. Its step fills
 * the checkbox and both fields with fill, then presses Button1 (ok) or Button2. The test then
 * reads SystemInfo's Protect and Password columns directly. startWith runs CheckStartupPassword
 * with a scripted answer, showing what the stored setting does at the next start, while
 * MessageScript collects the message boxes so their exact texts can be asserted.
 */
#include "support/TestSupport.h"
#include "frame/PassCheck.h"
#include "frame/Password.h"
#include "frame/PasswordSettings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using cs::test::find;
using cs::test::MessageScript;
using cs::test::ModalScript;
using cs::test::TestDb;

namespace {
const QString kEmpty = QStringLiteral("密码长度不能等于0。");
const QString kDiffer = QStringLiteral("两次输入的密码不相等。");

// Opens the settings window by the protocol; the step works it.
void withSettings(const std::function<void(QDialog*)>& step)
{
    // The step is registered before the form is created and shown, so it is already in place when
    // the modal window opens.
    ModalScript modal;
    modal.then(step);
    fPassword = new TfPassword;
    fPassword->PrepareForm();
    fPassword->showModal();
    cs::test::settle();
    EXPECT_TRUE(fPassword.isNull());  // it frees itself when it closes
}

// Only sets the three controls and presses nothing, so the caller decides whether Button1 saves or
// Button2 cancels.
void fill(QDialog* d, bool on, const QString& pwd, const QString& rePwd)
{
    find<QCheckBox>(d, "InputPwd")->setChecked(on);
    find<QLineEdit>(d, "Pwd")->setText(pwd);
    find<QLineEdit>(d, "RePwd")->setText(rePwd);
}

void ok(QDialog* d) { find<QPushButton>(d, "Button1")->click(); }

// Runs the start-up check with the given typed password; true when start-up goes on.
bool startWith(const QString& typed, bool* prompted)
{
    ModalScript modal;
    *prompted = false;
    // prompted is cleared above and set only inside this step, so it stays false when
    // CheckStartupPassword returns without ever opening a dialog.
    modal.then([&](QDialog* d) {
        *prompted = true;
        find<QLineEdit>(d, "Pwd")->setText(typed);
        find<QPushButton>(d, "Button2")->click();
        // A refused password leaves the dialog up; Button1 then closes it so the check can return,
        // which is how a wrong answer ends in false.
        if (d->isVisible())
            find<QPushButton>(d, "Button1")->click();
    });
    const bool goOn = CheckStartupPassword();
    cs::test::settle();
    return goOn;
}
} // namespace

TEST(PasswordSettings, PrepareFormShowsOnlyWhetherProtectionIsOn)
{
    // Only the Protect flag decides the checkbox. A stored password with Protect 0, a NULL flag
    // and no SystemInfo row at all each leave it clear.
    const struct { const char* sql; bool checked; } cases[] = {
        {"UPDATE SystemInfo SET Protect = 1, Password = 'x'", true},
        {"UPDATE SystemInfo SET Protect = 0, Password = 'x'", false},
        {"UPDATE SystemInfo SET Protect = NULL", false},
        {"DELETE FROM SystemInfo", false},
    };
    for (const auto& c : cases) {
        TestDb db;
        db.exec(c.sql);
        withSettings([&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), "密码保护");
            EXPECT_EQ(find<QCheckBox>(d, "InputPwd")->isChecked(), c.checked) << c.sql;
            // Both fields start empty even when a password is stored, so the stored value is never
            // shown back.
            EXPECT_EQ(find<QLineEdit>(d, "Pwd")->text(), "");
            EXPECT_EQ(find<QLineEdit>(d, "RePwd")->text(), "");
            EXPECT_EQ(find<QLineEdit>(d, "Pwd")->echoMode(), QLineEdit::Password);
            // Button2 closes the window without saving, which ends the step.
            find<QPushButton>(d, "Button2")->click();
        });
    }
}

TEST(PasswordSettings, EmptyOrMismatchedPasswordsAreRefusedAndNothingIsStored)
{
    TestDb db;
    // Emptiness is checked before equality: "abc" against "" gets the empty-length message, not
    // the mismatch one. "Secret" against "secret" shows that the comparison keeps case.
    const struct { const char* pwd; const char* rePwd; QString message; } cases[] = {
        {"", "", kEmpty}, {"abc", "", kEmpty}, {"", "abc", kEmpty},
        {"abc", "abd", kDiffer}, {"Secret", "secret", kDiffer},
    };
    for (const auto& c : cases) {
        // A new MessageScript for each case, so each case must show exactly one message, the one
        // listed.
        MessageScript msgs;
        withSettings([&](QDialog* d) {
            fill(d, true, c.pwd, c.rePwd);
            ok(d);
            EXPECT_TRUE(d->isVisible());  // stays open with what was typed
            EXPECT_EQ(find<QLineEdit>(d, "Pwd")->text(), QString(c.pwd));
            find<QPushButton>(d, "Button2")->click();
        });
        EXPECT_EQ(msgs.texts(), QStringList{c.message}) << c.pwd << "/" << c.rePwd;
    }
    // One database serves all five refused attempts, so these two checks prove that none of them
    // wrote anything.
    EXPECT_EQ(db.scalar("SELECT Protect FROM SystemInfo").toInt(), 0);
    EXPECT_TRUE(db.scalar("SELECT Password FROM SystemInfo").isNull());
}

TEST(PasswordSettings, APasswordSetHereIsAskedForAtTheNextStart)
{
    TestDb db;
    withSettings([](QDialog* d) {
        fill(d, true, "Tea42", "Tea42");
        ok(d);
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(db.scalar("SELECT Protect FROM SystemInfo").toInt(), 1);
    const QString stored = db.scalar("SELECT Password FROM SystemInfo").toString();
    // Only a hash is stored, and the typed text appears nowhere in it.
    EXPECT_TRUE(cs::frame::isHashedPassword(stored));
    EXPECT_FALSE(stored.contains("Tea42"));

    bool prompted = false;
    MessageScript msgs;
    // The start-up check keeps case, so "tea42" is refused. The single-entry list also shows that
    // the later right answer raises no message.
    EXPECT_FALSE(startWith("tea42", &prompted));
    EXPECT_TRUE(prompted);
    EXPECT_EQ(msgs.texts(), QStringList{"密码不正确，请重新输入。"});
    EXPECT_TRUE(startWith("Tea42", &prompted));
    EXPECT_TRUE(prompted);
}

TEST(PasswordSettings, WithoutASystemInfoRowSettingAPasswordCreatesIt)
{
    TestDb db;
    db.exec("DELETE FROM SystemInfo");
    withSettings([](QDialog* d) {
        fill(d, true, "pw", "pw");
        ok(d);
    });
    // Saving when no SystemInfo row exists inserts exactly one row.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM SystemInfo").toInt(), 1);
    bool prompted = false;
    EXPECT_TRUE(startWith("pw", &prompted));
    EXPECT_TRUE(prompted);
}

TEST(PasswordSettings, SwitchingOffKeepsThePasswordAndStartsWithoutPrompt)
{
    TestDb db;
    const QString old = cs::frame::hashPassword("old");
    db.exec("UPDATE SystemInfo SET Protect = 1, Password = '" + old + "'");
    withSettings([](QDialog* d) {
        EXPECT_TRUE(find<QCheckBox>(d, "InputPwd")->isChecked());
        fill(d, false, "", "");
        ok(d);
    });
    EXPECT_EQ(db.scalar("SELECT Protect FROM SystemInfo").toInt(), 0);
    // Turning protection off clears only the flag; the stored hash stays as it was.
    EXPECT_EQ(db.scalar("SELECT Password FROM SystemInfo").toString(), old);
    bool prompted = true;
    EXPECT_TRUE(startWith("", &prompted));
    // With Protect 0 no dialog opens at all, and start-up goes on.
    EXPECT_FALSE(prompted);

    // On again: the old password is not offered, a new one replaces it.
    withSettings([](QDialog* d) {
        EXPECT_FALSE(find<QCheckBox>(d, "InputPwd")->isChecked());
        fill(d, true, "new", "new");
        ok(d);
    });
    // The old hash is replaced by one that matches "new".
    EXPECT_TRUE(cs::frame::passwordMatches(db.scalar("SELECT Password FROM SystemInfo").toString(), "new"));
}

TEST(PasswordSettings, CancelChangesNothing)
{
    TestDb db;
    withSettings([](QDialog* d) {
        fill(d, true, "abc", "abc");
        find<QPushButton>(d, "Button2")->click();
    });
    // Filling the fields and then cancelling leaves the flag at 0 and the password NULL.
    EXPECT_EQ(db.scalar("SELECT Protect FROM SystemInfo").toInt(), 0);
    EXPECT_TRUE(db.scalar("SELECT Password FROM SystemInfo").isNull());
}
