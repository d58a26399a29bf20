/*
 * Exercises the program's window helpers, settings and transactions through real widgets and a
 * test database. The Form tests press keys in a shown, active window and check where focus lands.
 * The digitsOnly tests type mixed text and read back what the edit kept. The Settings test points
 * loading at a temporary ini through an environment variable, and the Transaction test checks that
 * leaving a scope by exception undoes every statement run inside it.
 */
#include "support/TestSupport.h"
#include "platform/db/Database.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Form.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

TEST(Form, EnterInAnEditMovesToTheNextControlAndIsSwallowed)
{
    cs::ui::Form form;
    // The form lives on the stack, so closing it must not also delete it.
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    auto* first = new QLineEdit(&form);
    auto* second = new QComboBox(&form);
    auto* third = new QLineEdit(&form);
    auto* ok = new QPushButton("OK", &form);
    ok->setDefault(true);
    int clicked = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicked; });
    auto* l = new QVBoxLayout(&form);
    for (QWidget* w : std::initializer_list<QWidget*>{first, second, third, ok})
        l->addWidget(w);
    form.show();
    // Focus only moves inside the active window; without this the hasFocus checks would fail.
    QApplication::setActiveWindow(&form);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_TRUE(second->hasFocus());
    // Key_Enter is the keypad key, so both Return and Enter are covered.
    QTest::keyClick(second, Qt::Key_Enter);
    EXPECT_TRUE(third->hasFocus());
    EXPECT_EQ(clicked, 0); // the default button does not fire
    // Esc does not close a window: windows close through their own exit buttons.
    QTest::keyClick(third, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
}

TEST(Form, YearAndMonthEditsTakeDigitsOnly)
{
    QLineEdit year, strict;
    cs::ui::digitsOnly(&year);
    // With false, Backspace deletes nothing: "12" below stays "12".
    cs::ui::digitsOnly(&strict, false);
    QTest::keyClicks(&year, "20a2-4");
    EXPECT_EQ(year.text(), "2024");
    QTest::keyClick(&year, Qt::Key_Backspace);
    EXPECT_EQ(year.text(), "202");
    QTest::keyClicks(&strict, "12");
    QTest::keyClick(&strict, Qt::Key_Backspace);
    EXPECT_EQ(strict.text(), "12");

    // Keys that type nothing keep working: Tab leaves the edit, Delete and arrows edit.
    QWidget host;
    auto* a = new QLineEdit(&host);
    auto* b = new QLineEdit(&host);
    auto* l = new QVBoxLayout(&host);
    l->addWidget(a);
    l->addWidget(b);
    cs::ui::digitsOnly(a);
    host.show();
    QApplication::setActiveWindow(&host);
    a->setFocus();
    QTest::keyClicks(a, "2024");
    // Left puts the cursor before the final 4, so Delete removes it, leaving "202".
    QTest::keyClick(a, Qt::Key_Left);
    QTest::keyClick(a, Qt::Key_Delete);
    EXPECT_EQ(a->text(), "202");
    QTest::keyClick(a, Qt::Key_Tab);
    EXPECT_TRUE(b->hasFocus());
}

TEST(Settings, MissingFileMeansDefaultsAndRelativePathsFollowTheProgram)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("Chengsui.ini");
    // Set before the first load and cleared at the end, so later tests read their own settings.
    qputenv("CHENGSUI_SETTINGS", ini.toLocal8Bit());
    const QString appDir = QCoreApplication::applicationDirPath();
    cs::db::Settings s = cs::db::Settings::load();
    // With no file at that path, the database defaults to Chengsui.db beside the executable.
    EXPECT_EQ(s.databasePath, QDir(appDir).filePath("Chengsui.db"));
    EXPECT_TRUE(s.newsUrl.isEmpty());
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Database]\nVornStandLoc3=data/Sales.db\nUserName=clerk\n[Web]\nNews=https://example.com/n\n");
    }
    s = cs::db::Settings::load();
    // The relative path from the file is resolved against the program's folder, not the working
    // directory.
    EXPECT_EQ(s.databasePath, QDir(appDir).filePath("data/Sales.db"));
    EXPECT_EQ(s.userName, "clerk");
    EXPECT_EQ(s.newsUrl, "https://example.com/n");
    qunsetenv("CHENGSUI_SETTINGS");
}

TEST(Transaction, LeavingWithoutCommitRollsEverythingBack)
{
    cs::test::TestDb db;
    try {
        cs::db::Transaction t;
        cs::db::execute("INSERT INTO sale_Area (AreaID, Name) VALUES ('A1', 'One')");
        // The test relies on this insert throwing DbError, so commit is skipped and leaving the
        // scope must undo A1 too; the count of 0 below checks it.
        cs::db::execute("INSERT INTO sale_Area (AreaID, Name) VALUES ('A2', :n)", {{"n", QString(40, 'x')}});
        t.commit();
    } catch (const cs::db::DbError&) {
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Area").toInt(), 0);
    {
        cs::db::Transaction t;
        cs::db::execute("INSERT INTO sale_Area (AreaID, Name) VALUES ('A1', 'One')");
        t.commit();
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Area").toInt(), 1);
}
