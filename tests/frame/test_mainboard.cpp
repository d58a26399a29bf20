/*
 * Drives the main window through its menus, toolbar, hot-spot pictures and shortcuts and checks
 * what each one opens and how. Each MainBoardTest shows a fresh TMainBoard over its own test
 * database, and on teardown deletes it, clears the program folder used for companion programs and
 * lets pending events settle. ModalScript collects the object names of modal dialogs and runs a
 * scripted callback inside each one, so a test can check what opened and then close it;
 * MessageScript records message boxes and answers them. Several tests check that modeless windows
 * are single instances held in global pointers that read null again once the window is gone.
 */
#include "support/TestSupport.h"
#include "frame/About.h"
#include "frame/Backup.h"
#include "frame/MainBoard.h"
#include "frame/PasswordSettings.h"
#include "platform/report/PrinterSetup.h"
#include "platform/report/Render.h"
#include "platform/shell/Launch.h"
#include "reports/Analyze.h"
#include "reports/Report_MainBoard.h"
#include "sales/TfContract_Main.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <sqlite3.h>

using cs::test::find;
using cs::test::MessageScript;
using cs::test::ModalScript;
using cs::test::TestDb;
using cs::ui::Answer;

namespace {

class MainBoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MainBoard = new TMainBoard;
        MainBoard->show();
    }
    void TearDown() override
    {
        delete MainBoard.data();
        // Some tests point the companion-program lookup at a temporary folder; resetting it here
        // keeps that folder out of later tests.
        cs::shell::setProgramFolder({});
        cs::test::settle();
    }
    // Menu items are found by object name; for example, "S2" is the printer setup item.
    QAction* action(const QString& name) { return find<QAction>(MainBoard, name); }

    TestDb db;
};

// Stands in for the desktop's handler of web addresses.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Every URL handed to the catcher, as text and in the order it arrived.
    QStringList opened;
public slots:
    // Registered by the slot name "open" through QDesktopServices, so it must remain a slot that
    // takes a QUrl.
    void open(const QUrl& url) { opened << url.toString(); }
};

// Sends a mouse move with no button pressed at local point (2, 2), which is what the hover
// handlers react to; the event goes straight to the widget and does not move the real cursor.
void moveOver(QWidget* w)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST_F(MainBoardTest, MenuCaptionsAndShortcutsAreTheSystemsOwn)
{
    QStringList menus;
    for (QAction* a : MainBoard->menuBar()->actions())
        menus << a->text();
    // Ten top-level menus in bar order; two of them share the mnemonic &A.
    EXPECT_EQ(menus, QStringList({"文件(&F)", "帐务处理(&A)", "帐务管理(&M)", "工程客户(&P)", "查询(&Q)",
                                  "销售报表(&R)", "图形分析(&A)", "初始化(&I)", "年初年未(&Y)", "帮助(&H)"}));

    // The file menu in full, separators included; the printer item keeps its five trailing blanks.
    QStringList file;
    // Separators become "-" so the expected list shows where the dividers sit.
    for (QAction* a : find<QMenu>(MainBoard, "MenuFile")->actions())
        file << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(file, QStringList({"打印设置     ", "-", "备份数据", "-", "口令保护", "-", "退出"}));

    // Each key string is parsed by QKeySequence, and an empty string means the item has no
    // shortcut.
    const struct { const char* item; const char* caption; const char* keys; } cases[] = {
        {"S2", "打印设置     ", "Alt+S"}, {"C1", "退出", "Ctrl+F4"},
        {"BtInit_Company", "基本信息", "Ctrl+C"}, {"G1", "产品大类", "Ctrl+P"},
        {"BtInt_CustomerGroup", "客户分类", "Ctrl+G"}, {"S1", "合同范本", "Ctrl+S"},
        {"BtInit_Area", "地区划分", "Ctrl+A"}, {"N23", "期初数据", "Ctrl+I"}, {"N24", "年底结帐", "Ctrl+E"},
        {"BtReportMore", "更多的报表...", ""}, {"BtManager_4", "应收帐款计算(&R)", ""}, {"N2", "关于...", ""},
    };
    for (const auto& c : cases) {
        QAction* a = action(c.item);
        ASSERT_TRUE(a) << c.item;
        EXPECT_EQ(a->text(), QString::fromUtf8(c.caption)) << c.item;
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(c.keys))) << c.item;
    }
    EXPECT_EQ(find<QLabel>(MainBoard, "Label1")->text(), "欢迎使用澄穗系列管理系统");
}

TEST_F(MainBoardTest, EveryItemWithABuiltWindowOpensItByTheProtocol)
{
    // Protect = 1 turns password protection on, and the password window's prepare step must show
    // that in its InputPwd box.
    db.exec("UPDATE SystemInfo SET Protect = 1");
    // Each menu item paired with the object name of the modal window it must open; two items can
    // open the same window, as BtManager_3 and BtProject_1 do.
    const struct { const char* item; const char* window; } cases[] = {
        {"N10", "DatabaseBackup"}, {"P2", "fPassword"}, {"N2", "About"}, {"E1", "TfExcelMain"},
        {"BtInit_Company", "TInit_Company"}, {"G1", "TInit_ProductGroup"}, {"BtInit_Product", "TInit_Product"},
        {"L1", "TInit_ProductDigit"}, {"P5", "TInit_Price"}, {"BtInt_CustomerGroup", "TInit_CustomerGroup"},
        {"BtInit_Fee", "TInit_Fee"}, {"S1", "TInit_ContractSample"}, {"P3", "TInit_PayDefault"},
        {"N21", "TInit_ContractGroup"}, {"BtInit_Area", "TInit_Area"}, {"BtInit_Depart", "TInit_Depart"},
        {"BtInit_Sales", "TInit_Sales"}, {"BtManager_1", "TfConsigment_Manager"}, {"N24", "TYearEnd"},
        {"N23", "TfCustomer_Arrearage"},
        {"BtAcc_2", "TfConsigment_Direct"}, {"BtAcc_3", "TfConsignment_Main"},
        {"BtManager_3", "TfCustomer_Manager"}, {"BtProject_1", "TfCustomer_Manager"}, {"G2", "TfCustomer_Group"},
        {"N4", "TfCustomer_Area"}, {"BtProject_2", "TfProject_Main"}, {"R2", "TfLetterRegist"},
        {"BtAcc_4", "TfInvoice_Main"}, {"BtManager_2", "TfInvoice_Manager"},
        {"BtAcc_5", "TfTrafficList_Main"}, {"BtAcc_7", "TfFeeManager_Main"},
        {"BtQuery_3", "TQGrade"}, {"BtQuery_5", "TQCollageInfo"}, {"P4", "TQDepartGrade"},
        {"BtAcc_6", "TfCollection_Main"},
        {"BtQuery_6", "TQAreaSend"}, {"BtQuery_7", "TQFee"}, {"BtQuery_8", "TQProduct"},
        {"L2", "TQProductGroup"}, {"T1", "TQCustomerGroupSend"},
        {"BtAnalyze_1", "TAnalyze_Company"}, {"BtAnalyze_3", "TAnalyze_ProductLine"},
        {"BtQuery_1", "QDailyInfo"}, {"BtQuery_2", "QArrageList"}, {"BtQuery_4", "QContractLess"},
    };
    for (const auto& c : cases) {
        ModalScript modal;
        bool prepared = true;
        modal.then([&](QDialog* d) {
            // Every window opened from the menu must be parented to the main window.
            EXPECT_EQ(d->parentWidget(), MainBoard.data());
            if (d->objectName() == "fPassword") // PrepareForm ran before the window showed
                prepared = find<QCheckBox>(d, "InputPwd")->isChecked();
            d->close();
        });
        QAction* a = action(c.item);
        // A missing or disabled item stops the test at once, because triggering it would prove
        // nothing.
        ASSERT_TRUE(a && a->isEnabled()) << c.item;
        a->trigger();
        // Exactly one modal window per item, and it is the expected one; a second dialog, or none,
        // fails here.
        EXPECT_EQ(modal.shown(), QStringList{c.window}) << c.item;
        EXPECT_TRUE(prepared);
        // Settle lets the closed window delete itself before the next item opens.
        cs::test::settle();
    }
    // Each window freed itself when it closed, so its instance variable is clear again.
    EXPECT_TRUE(DatabaseBackup.isNull());
    EXPECT_TRUE(fPassword.isNull());
    EXPECT_TRUE(About.isNull());
}

// Another program saving keeps no window from opening: what a window writes as it opens (a list
// emptied or filled, a work table) is this program's own and waits for no other program's lock.
TEST_F(MainBoardTest, EveryWindowOpensWhileAnotherProgramHoldsTheWriteLock)
{
    cs::db::execute("PRAGMA busy_timeout = 300");   // a wait for the lock would end in a refusal soon
    sqlite3* other = nullptr;
    // A second, raw SQLite connection to the same file plays the other program.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(db.path()).constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE plus an update takes the write lock and holds it until the rollback at the
    // end, so every window below opens while it is held.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE SystemInfo SET Protect = 0;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Unlike the protocol test, this list also holds the modeless items BtAcc_1, BtReportList and
    // BtAnalyze_2, and it has no N2 or BtManager_4.
    const char* items[] = {
        "N10", "P2", "E1", "BtInit_Company", "G1", "BtInit_Product", "L1", "P5", "BtInt_CustomerGroup", "BtInit_Fee", "S1",
        "P3", "N21", "BtInit_Area", "BtInit_Depart", "BtInit_Sales", "N23", "N24", "BtAcc_1", "BtAcc_2", "BtAcc_3",
        "BtAcc_4", "BtAcc_5", "BtAcc_6", "BtAcc_7", "BtManager_1", "BtManager_2", "BtManager_3", "G2", "N4",
        "BtProject_2", "R2", "BtQuery_1", "BtQuery_2", "BtQuery_3", "BtQuery_4", "BtQuery_5", "BtQuery_6", "BtQuery_7",
        "BtQuery_8", "P4", "L2", "T1", "BtReportList", "BtAnalyze_1", "BtAnalyze_2", "BtAnalyze_3",
    };
    for (const char* item : items) {
        MessageScript msgs;
        ModalScript modal;
        modal.then([](QDialog* d) { d->close(); });
        QAction* a = action(item);
        ASSERT_TRUE(a && a->isEnabled()) << item;
        a->trigger();
        // The modeless ones (the contract centre, the report board, the ageing chart) are up now.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != MainBoard && w->isVisible() && !modal.shown().contains(w->objectName())) {
                // Another visible top-level window is only accepted when nothing modal showed for
                // the same item.
                EXPECT_TRUE(modal.shown().isEmpty()) << item;
                w->close();
            }
        // No message box may appear, because a refused lock would surface as one; the texts are
        // printed so the failing item can be found.
        EXPECT_TRUE(msgs.texts().isEmpty()) << item << ": " << msgs.texts().join(' ').toStdString();
        cs::test::settle();
    }
    // The lock is released before the connection closes; a failed rollback fails the test.
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
}

TEST_F(MainBoardTest, TheReportBoardOpensModelessAndClosesWithTheMainWindow)
{
    ModalScript modal; // nothing modal may show
    action("BtReportList")->trigger();
    // Report_Main is a global pointer that is set while the board exists and reads null once the
    // board is destroyed.
    ASSERT_FALSE(cs::reports::Report_Main.isNull());
    EXPECT_TRUE(cs::reports::Report_Main->isVisible());
    EXPECT_FALSE(cs::reports::Report_Main->isModal());
    EXPECT_TRUE(modal.shown().isEmpty());
    // Closing the main window takes the board down with it once pending events have run.
    MainBoard->close();
    cs::test::settle();
    EXPECT_TRUE(cs::reports::Report_Main.isNull());
}

TEST_F(MainBoardTest, TheAgeingChartOpensModelessOnceAndClosesWithTheMainWindow)
{
    ModalScript modal; // nothing modal may show
    action("BtAnalyze_2")->trigger();
    QPointer<cs::reports::TAnalyze_Arrage> first = cs::reports::Analyze_Arrage;
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    // A second trigger reuses the open chart: the global pointer is unchanged and the main window
    // owns exactly one.
    action("BtAnalyze_2")->trigger();
    EXPECT_EQ(cs::reports::Analyze_Arrage, first);
    EXPECT_EQ(MainBoard->findChildren<cs::reports::TAnalyze_Arrage*>().size(), 1);
    EXPECT_TRUE(modal.shown().isEmpty());
    MainBoard->close();
    cs::test::settle();
    EXPECT_TRUE(cs::reports::Analyze_Arrage.isNull());
}

TEST_F(MainBoardTest, TheContractCentreOpensModelessOnceAndModalFromTheHighlight)
{
    EXPECT_TRUE(action("BtAcc_1")->isEnabled());
    for (const char* name : {"ImageContract1", "ImageContract2", "Image1"})
        EXPECT_TRUE(find<QLabel>(MainBoard, name)->isEnabled()) << name;

    ModalScript modal; // the menu item, the icon and the caption show it without waiting
    action("BtAcc_1")->trigger();
    // fContract_Main points to the open centre, and its parent is the main window, which is how it
    // later closes with it.
    QPointer<cs::sales::TfContract_Main> first = cs::sales::fContract_Main;
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    EXPECT_EQ(first->parentWidget(), MainBoard.data());
    // A second click brings the open centre forward instead of stacking another one.
    MainBoard->Click("ImageContract1Click");
    MainBoard->Click("ImageContract2Click");
    EXPECT_EQ(cs::sales::fContract_Main, first);
    EXPECT_EQ(MainBoard->findChildren<cs::sales::TfContract_Main*>().size(), 1);
    EXPECT_TRUE(modal.shown().isEmpty());
    first->close();
    cs::test::settle();
    EXPECT_TRUE(cs::sales::fContract_Main.isNull());

    // The highlighted caption shows it modally.
    modal.then([](QDialog* d) { d->close(); });
    // Image1 is the hover highlight over the contract caption; clicking it opens the centre
    // modally, unlike the menu item, the icon and the caption.
    MainBoard->Click("Image1Click");
    EXPECT_EQ(modal.shown(), QStringList{"TfContract_Main"});
    cs::test::settle();

    // Open modeless, it closes with the main window.
    action("BtAcc_1")->trigger();
    ASSERT_FALSE(cs::sales::fContract_Main.isNull());
    MainBoard->close();
    cs::test::settle();
    EXPECT_TRUE(cs::sales::fContract_Main.isNull());
}

TEST_F(MainBoardTest, EveryItemIsVisibleAndEnabledExactlyWhenItsWindowOpens)
{
    for (QAction* a : MainBoard->findChildren<QAction*>()) {
        // Skipped: separators, submenu holders, unnamed actions, and N3, whose enabled state
        // follows the news address and not a window.
        if (a->isSeparator() || a->menu() || a->objectName().isEmpty() || a->objectName() == "N3")
            continue;
        EXPECT_TRUE(a->isVisible()) << a->objectName().toStdString();
        // IsAvailable takes the handler name, the item name plus "Click", and must agree with
        // whether the item is enabled.
        EXPECT_EQ(a->isEnabled(), TMainBoard::IsAvailable(a->objectName() + "Click")) << a->objectName().toStdString();
        // Every window of the menu is built: no item waits for a later version.
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    }
    // Every hot-spot picture on the surface except the emblem must be enabled.
    for (QLabel* picture : find<QWidget>(MainBoard, "Surface")->findChildren<QLabel*>())
        if (picture->objectName().startsWith("Image") && picture->objectName() != "ImageEmblem")
            EXPECT_TRUE(picture->isEnabled()) << picture->objectName().toStdString();
    for (QToolButton* b : find<QWidget>(MainBoard, "ToolBar")->findChildren<QToolButton*>())
        if (b->objectName().startsWith("ToolButton"))
            EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    // The toolbar: the seven buttons in their order, exit and the tools program always usable.
    QStringList buttons;
    // Only direct children of the toolbar are collected, so nested buttons cannot enter the order
    // check.
    for (QToolButton* b : find<QWidget>(MainBoard, "ToolBar")->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (b->objectName().startsWith("ToolButton"))
            buttons << b->objectName();
    // ToolButton8 comes before ToolButton7, so the order follows the bar and not the number in the
    // name.
    EXPECT_EQ(buttons, QStringList({"ToolButton2", "ToolButton3", "ToolButton4", "ToolButton5", "ToolButton6",
                                    "ToolButton8", "ToolButton7"}));
    EXPECT_TRUE(find<QToolButton>(MainBoard, "ToolButton7")->isEnabled());
    EXPECT_TRUE(find<QToolButton>(MainBoard, "ToolButton8")->isEnabled());
    // The first button has a fixed 87 by 44 size.
    EXPECT_EQ(find<QToolButton>(MainBoard, "ToolButton2")->size(), QSize(87, 44));
}

TEST_F(MainBoardTest, ToolbarExitAsksAndOnlyNoKeepsTheProgram)
{
    // Only an explicit No keeps the program running; closing the question box counts as yes.
    const struct { Answer answer; bool stays; } cases[] = {
        {Answer::No, true}, {Answer::Yes, false}, {Answer::Closed, false}};
    for (const auto& c : cases) {
        // Each case shows the main window again, since the case before may have closed it.
        MainBoard->show();
        MessageScript msgs;
        msgs.answer(c.answer);
        find<QToolButton>(MainBoard, "ToolButton7")->click();
        EXPECT_EQ(msgs.texts(), QStringList{"你确认要退出系统吗？"});
        EXPECT_EQ(MainBoard->isVisible(), c.stays);
    }
    // The menu's exit asks nothing.
    MainBoard->show();
    MessageScript msgs;
    // C1 closes the main window at once, with no question.
    action("C1")->trigger();
    EXPECT_FALSE(MainBoard->isVisible());
    EXPECT_TRUE(msgs.texts().isEmpty());
}

TEST_F(MainBoardTest, MissingCompanionProgramsDoNothing)
{
    // An empty temporary folder, so none of the three companion programs exists there.
    QTemporaryDir folder;
    cs::shell::setProgramFolder(folder.path());
    MessageScript msgs;
    ModalScript modal;
    // N7, BtReportMore and ToolButton8 each start a companion program; when it is missing, nothing
    // is shown or asked and the main window stays open.
    action("N7")->trigger();
    action("BtReportMore")->trigger();
    find<QToolButton>(MainBoard, "ToolButton8")->click();
    EXPECT_TRUE(msgs.texts().isEmpty());
    EXPECT_TRUE(modal.shown().isEmpty());
    EXPECT_TRUE(MainBoard->isVisible());
}

TEST_F(MainBoardTest, CompanionProgramsStartFromTheProgramFolder)
{
    QTemporaryDir folder;
    cs::shell::setProgramFolder(folder.path());
    // Each companion is a small shell script that creates <name>.ran next to itself, so the marker
    // shows the program was started from this folder.
    for (const char* name : {"Velmora", "Brastow", "Mirrowen"}) {
        QFile script(folder.filePath(name));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QByteArray("#!/bin/sh\ntouch \"$0.ran\"\n"));
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    action("N7")->trigger();
    action("BtReportMore")->trigger();
    find<QToolButton>(MainBoard, "ToolButton8")->click();
    // The programs start in the background, so each marker file is polled for up to five seconds.
    for (const char* name : {"Velmora", "Brastow", "Mirrowen"})
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(folder.filePath(QString(name) + ".ran")); }, 5000))
            << name;
}

TEST_F(MainBoardTest, HotSpotHighlightFollowsTheMouse)
{
    // Group 1 is usable once its window lands; until then enable it by hand to see the hover.
    auto* icon = find<QLabel>(MainBoard, "ImageContract1");
    auto* caption = find<QLabel>(MainBoard, "ImageContract2");
    auto* highlight = find<QLabel>(MainBoard, "Image1");
    auto* other = find<QLabel>(MainBoard, "Image13");
    for (QLabel* l : {icon, caption, highlight})
        l->setEnabled(true);
    EXPECT_EQ(icon->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(highlight->cursor().shape(), Qt::PointingHandCursor);
    // The highlight lies exactly over the caption, so showing it covers the caption in place.
    EXPECT_EQ(highlight->geometry(), caption->geometry());
    EXPECT_EQ(caption->size(), QSize(51, 13));
    EXPECT_EQ(icon->size(), QSize(32, 32));
    EXPECT_FALSE(highlight->isVisible());

    // Hovering the caption shows its group's highlight while other groups' highlights stay hidden.
    moveOver(caption);
    EXPECT_TRUE(highlight->isVisible());
    moveOver(highlight);  // moving on the highlight keeps it
    EXPECT_TRUE(highlight->isVisible());
    EXPECT_FALSE(other->isVisible());
    moveOver(find<QWidget>(MainBoard, "Surface"));  // the bare surface hides them all
    EXPECT_FALSE(highlight->isVisible());
    moveOver(icon);
    EXPECT_TRUE(highlight->isVisible());
    // The highlight carries its own picture; it is not an empty label.
    EXPECT_FALSE(highlight->pixmap().isNull());
}

TEST_F(MainBoardTest, PrinterSetupIsTheProgramsOneChoice)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("all.pdf");
    ModalScript modal;
    modal.then([&](QDialog* d) {
        auto* printers = find<QComboBox>(d, "PrinterName");
        // Choosing the printer list's file entry and an output path turns the shared printer into
        // a file printer.
        printers->setCurrentIndex(printers->findText(cs::report::PrinterSetupDialog::fileEntryText()));
        find<QLineEdit>(d, "OutputFile")->setText(pdf);
        find<QPushButton>(d, "OkButton")->click();
    });
    action("S2")->trigger();
    EXPECT_EQ(modal.shown(), QStringList{"PrinterSetupDialog"});
    // Every later print of the program goes there.
    EXPECT_EQ(cs::report::sharedPrinter().outputFileName(), pdf);
    EXPECT_TRUE(cs::report::printsToFile(cs::report::sharedPrinter()));
    // The output file is cleared so later tests do not print into this temporary folder, which is
    // removed when the test ends.
    cs::report::sharedPrinter().setOutputFileName(QString());
}

TEST_F(MainBoardTest, AltSOpensThePrinterSetUpAndCtrlF4EndsAtOnce)
{
    // Shortcuts only reach an active window, so the test waits for activation before sending keys.
    MainBoard->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainBoard));
    {
        ModalScript modal;
        // Rejecting the dialog leaves the printer choice as it was.
        modal.then([](QDialog* d) { d->reject(); });
        QTest::keyClick(MainBoard, Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(modal.shown(), QStringList{"PrinterSetupDialog"});
    }
    MessageScript msgs;
    // Ctrl+F4 runs the menu's exit, which closes the window without asking.
    QTest::keyClick(MainBoard, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_FALSE(MainBoard->isVisible());
    EXPECT_TRUE(msgs.texts().isEmpty());
}

TEST_F(MainBoardTest, NewsItemOpensOnlyWebAddresses)
{
    MainBoard->SetNewsAddress("https://news.example.com/a?b=1&c=2");
    // The caption doubles the ampersand so it shows as a literal & and does not mark a mnemonic.
    EXPECT_EQ(action("N3")->text(), "最新消息 https://news.example.com/a?b=1&&c=2");
    EXPECT_TRUE(action("N3")->isEnabled());
    // An empty address, a file, a script, a local path and an ftp address all leave the item
    // disabled.
    for (const char* bad : {"", "file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "ftp://x.example.com"}) {
        MainBoard->SetNewsAddress(bad);
        EXPECT_FALSE(action("N3")->isEnabled()) << bad;
    }

    // What reaches the desktop's handlers: the web address, and never anything else.
    UrlCatcher catcher;
    // The catcher takes every scheme, refused ones included, so any address that got through would
    // show up in opened.
    for (const char* scheme : {"http", "https", "file", "javascript", "ftp"})
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    MainBoard->SetNewsAddress("https://news.example.com/today");
    action("N3")->trigger();
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x.example.com"}) {
        MainBoard->SetNewsAddress(bad);
        MainBoard->N3Click();  // even called directly
    }
    // The handlers are removed before the check so that a failed expectation cannot leave them
    // registered.
    for (const char* scheme : {"http", "https", "file", "javascript", "ftp"})
        QDesktopServices::unsetUrlHandler(scheme);
    EXPECT_EQ(catcher.opened, QStringList{"https://news.example.com/today"});
}

TEST_F(MainBoardTest, AboutBoxShowsTheCompanyLine)
{
    db.exec("DELETE FROM sale_Company; INSERT INTO sale_Company (Name) VALUES ('澄穗机械有限公司')");
    ModalScript modal;
    modal.then([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "关于本系统");
        auto* company = find<QLabel>(d, "CompanyLabel");
        ASSERT_TRUE(company);
        EXPECT_EQ(company->text(), "澄穗机械有限公司");
        // The company label has a fixed place and size in the box.
        EXPECT_EQ(company->geometry(), QRect(219, 144, 254, 12));
        find<QPushButton>(d, "Button1")->click();
        EXPECT_FALSE(d->isVisible());
    });
    action("N2")->trigger();
    EXPECT_EQ(modal.shown(), QStringList{"About"});

    // With no company row, the company text is empty and not an error.
    db.exec("DELETE FROM sale_Company");
    EXPECT_EQ(TAbout::CompanyText(), "");
}

TEST_F(MainBoardTest, AboutBoxClosesWithEnterAndEscape)
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        ModalScript modal;
        bool closed = false;
        modal.then([&](QDialog* d) {
            // The key goes where the user's would: to the control with the focus, else the box.
            QWidget* target = d->focusWidget() ? d->focusWidget() : d;
            QTest::keyClick(target, key);
            // The box must already be hidden once the key has been handled, while still inside the
            // modal session.
            closed = !d->isVisible();
        });
        action("N2")->trigger();
        EXPECT_EQ(modal.shown(), QStringList{"About"}) << key;
        EXPECT_TRUE(closed) << key;
        cs::test::settle();
        // After settle the box has deleted itself, so the global About pointer reads null.
        EXPECT_TRUE(About.isNull()) << key;
    }
}

TEST_F(MainBoardTest, EveryMenuHoldsItsItemsInOrder)
{
    EXPECT_EQ(MainBoard->windowTitle(), "澄穗销售管理系统");
    EXPECT_EQ(MainBoard->menuBar()->objectName(), "MainMenu");
    // Caption, then the item's component ("-" a separator line).
    const struct { const char* menu; std::vector<std::pair<const char*, const char*>> items; } menus[] = {
        {"文件(&F)", {{"打印设置     ", "S2"}, {"-", ""}, {"备份数据", "N10"}, {"-", ""}, {"口令保护", "P2"},
                      {"-", ""}, {"退出", "C1"}}},
        {"帐务处理(&A)", {{"合同订单(&C)", "BtAcc_1"}, {"-", ""}, {"直接发货(&S)", "BtAcc_2"},
                          {"订单发货(&O)", "BtAcc_3"}, {"-", ""}, {"销售开票(&I)", "BtAcc_4"},
                          {"资金到帐(&P)", "BtAcc_6"}, {"-", ""}, {"运输费用(&T)", "BtAcc_5"},
                          {"销售费用(&F)", "BtAcc_7"}}},
        {"帐务管理(&M)", {{"发货单管理(&S)", "BtManager_1"}, {"发票管理(&I)", "BtManager_2"},
                          {"客户管理(&C)", "BtManager_3"}, {"-", ""}, {"应收帐款计算(&R)", "BtManager_4"}}},
        {"工程客户(&P)", {{"客户基本信息(&C)", "BtProject_1"}, {"分类客户管理(&G)", "G2"},
                          {"地区客户管理(&A)", "N4"}, {"-", ""}, {"工程信息管理(&P)", "BtProject_2"},
                          {"往来信函登记(&R)", "R2"}}},
        {"查询(&Q)", {{"每日信息(&D)", "BtQuery_1"}, {"应收帐款(&R)", "BtQuery_2"}, {"销售业绩(&G)", "BtQuery_3"},
                      {"合同余量(&C)", "BtQuery_4"}, {"综合分析(&S)", "BtQuery_5"}, {"-", ""},
                      {"地区销售业绩(&A)", "BtQuery_6"}, {"部门销售业绩(&P)", "P4"},
                      {"销售费用查询(&F)", "BtQuery_7"}, {"产品销售查询(&M)", "BtQuery_8"},
                      {"产品大类销售(&L)", "L2"}, {"客户分类汇总(&T)", "T1"}}},
        {"销售报表(&R)", {{"报表管理中心(&L)", "BtReportList"}, {"报表浏览器", "N7"},
                          {"更多的报表...", "BtReportMore"}, {"-", ""}, {"导出到电子表格(&E)", "E1"}}},
        {"图形分析(&A)", {{"销售综合分析图(&S)", "BtAnalyze_1"}, {"应收帐款分析图(&R)", "BtAnalyze_2"},
                          {"产品销售走势图(&P)", "BtAnalyze_3"}}},
        {"初始化(&I)", {{"基本信息", "BtInit_Company"}, {"-", ""}, {"产品大类", "G1"}, {"产品编码", "BtInit_Product"},
                        {"编码长度", "L1"}, {"产品价格", "P5"}, {"-", ""}, {"客户分类", "BtInt_CustomerGroup"},
                        {"费用项目", "BtInit_Fee"}, {"-", ""}, {"合同范本", "S1"}, {"付款方式", "P3"},
                        {"合同分类", "N21"}, {"-", ""}, {"地区划分", "BtInit_Area"}, {"销售部门", "BtInit_Depart"},
                        {"销售人员", "BtInit_Sales"}}},
        {"年初年未(&Y)", {{"期初数据", "N23"}, {"年底结帐", "N24"}}},
        {"帮助(&H)", {{"最新消息", "N3"}, {"关于...", "N2"}}},
    };
    // The bar must hold exactly as many menus as listed, so a missing or extra menu fails before
    // the checks for each menu.
    const QList<QAction*> bar = MainBoard->menuBar()->actions();
    ASSERT_EQ(bar.size(), int(std::size(menus)));
    for (int m = 0; m < bar.size(); ++m) {
        EXPECT_EQ(bar[m]->text(), QString::fromUtf8(menus[m].menu));
        ASSERT_TRUE(bar[m]->menu());
        QStringList got, want;
        for (QAction* a : bar[m]->menu()->actions())
            got << (a->isSeparator() ? QStringLiteral("-") : a->text() + " " + a->objectName());
        for (const auto& [caption, item] : menus[m].items)
            want << (QByteArray(caption) == "-" ? QStringLiteral("-")
                                                : QString::fromUtf8(caption) + " " + QString::fromLatin1(item));
        EXPECT_EQ(got, want) << menus[m].menu;
    }

    // The status bar's three empty panels, and the welcome line at the bottom right.
    QStringList panels;
    for (QLabel* l : find<QWidget>(MainBoard, "StatusBar")->findChildren<QLabel*>())
        if (l->objectName().startsWith("StatusPanel"))
            panels << l->text();
    // Three status panels, in order, each with empty text.
    EXPECT_EQ(panels, QStringList({"", "", ""}));
    cs::test::settle();
    auto* surface = find<QWidget>(MainBoard, "Surface");
    auto* label = find<QLabel>(MainBoard, "Label1");
    // Settle lets the layout place the welcome line first; its centre must then lie in the
    // bottom-right quarter of the surface.
    EXPECT_GT(label->geometry().center().x(), surface->width() / 2);
    EXPECT_GT(label->geometry().center().y(), surface->height() / 2);
}

TEST_F(MainBoardTest, ThirteenHotSpotsSevenLeftSixRightNoneOverlapping)
{
    // A fixed 1024 by 700 window gives the layout a known surface to check positions against.
    MainBoard->resize(1024, 700);
    cs::test::settle();
    // Icons and captions of the thirteen groups in group order; index k pairs with highlight
    // Image(k+1), so k = 0 goes with Image1.
    const char* icons[] = {"ImageContract1", "ImageConsignmentDirect1", "ImageConsignment3", "ImageInvoice1",
                           "ImageTraffic1", "ImagePayment1", "ImageFee1", "ImageDay1", "ImageRecv1",
                           "ImageGrade1", "ImageLast1", "ImageAnalyze1", "ImageRep1"};
    const char* captions[] = {"ImageContract2", "ImageConsignmentDirect2", "ImageConsignment4", "ImageInvoice2",
                              "Imagetraffic2", "ImagePayment2", "ImageFee2", "ImageDay2", "ImageRecv2",
                              "ImageGrade2", "ImageLast2", "ImageAnalyze2", "ImageRep2"};
    auto* surface = find<QWidget>(MainBoard, "Surface");
    QList<QRect> taken;
    for (int k = 0; k < 13; ++k) {
        auto* icon = find<QLabel>(MainBoard, icons[k]);
        auto* caption = find<QLabel>(MainBoard, captions[k]);
        auto* highlight = find<QLabel>(MainBoard, QStringLiteral("Image%1").arg(k + 1));
        ASSERT_TRUE(icon && caption && highlight);
        const QRect i(icon->mapTo(surface, QPoint(0, 0)), icon->size());
        const QRect c(caption->mapTo(surface, QPoint(0, 0)), caption->size());
        EXPECT_EQ(caption->size(), QSize(51, 13)) << captions[k];
        EXPECT_EQ(icon->size(), QSize(32, 32)) << icons[k];
        // The caption starts no higher than the bottom row of its icon.
        EXPECT_GE(c.top(), i.bottom()) << "caption below its icon " << captions[k];
        EXPECT_EQ(highlight->geometry(), caption->geometry());
        EXPECT_EQ(caption->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_FALSE(caption->pixmap().isNull()) << captions[k];
        EXPECT_TRUE(surface->rect().contains(i.united(c))) << "inside the surface " << icons[k];
        // Left column for groups 1 to 7, right column for 8 to 13.
        if (k < 7)
            EXPECT_LT(i.center().x(), surface->width() / 2) << icons[k];
        else
            EXPECT_GT(i.center().x(), surface->width() / 2) << icons[k];
        // Each new icon and caption is checked against every rectangle placed before it, so every
        // pair is tested once.
        for (const QRect& r : taken)
            EXPECT_FALSE(r.intersects(i) || r.intersects(c)) << icons[k];
        taken << i << c;
        // Each picture's mouse-move handler, by name, shows its own group's highlight only.
        for (const char* picture : {icons[k], captions[k]}) {
            // FormMouseMove hides every highlight first, so the count below sees only what this
            // handler showed.
            MainBoard->FormMouseMove();
            // Handlers are reached by name, for example "ImageContract1MouseMove".
            MainBoard->MouseMove(QString::fromLatin1(picture) + "MouseMove");
            int shown = 0;
            for (int j = 1; j <= 13; ++j)
                shown += find<QLabel>(MainBoard, QStringLiteral("Image%1").arg(j))->isVisible() ? 1 : 0;
            EXPECT_TRUE(highlight->isVisible()) << picture;
            EXPECT_EQ(shown, 1) << picture;
        }
        // A move over the bare form hides this group's highlight again before the next group.
        MainBoard->FormMouseMove();
        EXPECT_FALSE(highlight->isVisible());
    }
    auto* label = find<QLabel>(MainBoard, "Label1");
    const QRect l(label->mapTo(surface, QPoint(0, 0)), label->size());
    EXPECT_GE(l.width(), label->sizeHint().width());  // the welcome line is not cut
    for (const QRect& r : taken)
        EXPECT_FALSE(r.intersects(l));
}

TEST_F(MainBoardTest, TheReportHotSpotOpensModelessFromItsPicturesAndModalFromItsHighlight)
{
    auto* icon = find<QLabel>(MainBoard, "ImageRep1");
    auto* caption = find<QLabel>(MainBoard, "ImageRep2");
    auto* highlight = find<QLabel>(MainBoard, "Image13");
    ASSERT_TRUE(icon->isEnabled());
    {
        ModalScript modal;  // nothing modal may show
        QTest::mouseClick(icon, Qt::LeftButton);
        // The first board is held in its own pointer so it can still be tracked after the global
        // is pointed at the second.
        QPointer<cs::ui::Form> first = cs::reports::Report_Main.data();
        ASSERT_FALSE(first.isNull());
        QTest::mouseClick(caption, Qt::LeftButton);
        // Two boards side by side; the instance variable names the later one.
        ASSERT_FALSE(first.isNull());
        EXPECT_NE(cs::reports::Report_Main.data(), first.data());
        EXPECT_TRUE(first->isVisible());
        EXPECT_TRUE(cs::reports::Report_Main->isVisible());
        EXPECT_FALSE(cs::reports::Report_Main->isModal());
        EXPECT_TRUE(modal.shown().isEmpty());
        // Both boards are closed so that neither is left over for the modal check below.
        first->close();
        cs::reports::Report_Main->close();
        cs::test::settle();
    }
    ModalScript modal;
    modal.then([](QDialog* d) { d->close(); });
    // The highlight only shows after a hover, so it is made visible before it is clicked.
    moveOver(caption);
    ASSERT_TRUE(highlight->isVisible());
    QTest::mouseClick(highlight, Qt::LeftButton);
    EXPECT_EQ(modal.shown(), QStringList{"Report_Main"});
    // A right click opens nothing.
    QTest::mouseClick(icon, Qt::RightButton);
    EXPECT_EQ(modal.shown(), QStringList{"Report_Main"});
}

TEST_F(MainBoardTest, ToolbarProductButtonOpensTheProductTree)
{
    ModalScript modal;
    modal.then([](QDialog* d) { d->close(); });
    auto* button = find<QToolButton>(MainBoard, "ToolButton6");
    ASSERT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(modal.shown(), QStringList{"TInit_Product"});
}

TEST_F(MainBoardTest, AWindowThatCannotPrepareEndsInTheErrorBoxAndTheMainWindowStaysUsable)
{
    // Dropping the tables these windows read makes their prepare step fail.
    db.exec("DROP TABLE sale_FeeType; DROP TABLE SystemInfo");
    for (const char* item : {"BtInit_Fee", "P2"}) {
        MessageScript msgs;
        ModalScript modal;  // the window must not show
        action(item)->trigger();
        // Exactly one critical box for each item, and no window.
        ASSERT_EQ(msgs.records().size(), 1u) << item;
        EXPECT_EQ(msgs.records()[0].kind, cs::ui::MsgKind::Critical) << item;
        EXPECT_TRUE(modal.shown().isEmpty()) << item;
        cs::test::settle();
    }
    // The password window that failed to prepare leaves no instance behind.
    EXPECT_TRUE(fPassword.isNull());
    EXPECT_TRUE(MainBoard->isVisible());
    ModalScript modal;
    modal.then([](QDialog* d) { d->close(); });
    // About still opens afterwards, which shows the main window is still usable after both
    // failures.
    action("N2")->trigger();
    EXPECT_EQ(modal.shown(), QStringList{"About"});
}

#include "test_mainboard.moc"

TEST_F(MainBoardTest, TheReceivablesComputationAsksRunsAndReportsOnlyARunThatWentThrough)
{
    // One shipment with a stale OverDue of 99 and no lines.
    db.exec("INSERT INTO sale_ReckonCenter (ConsigID, SendDate, Arrearage, OverDue) VALUES ('F1', '2020-01-01', 10, 99)");
    QAction* a = action("BtManager_4");
    ASSERT_TRUE(a && a->isEnabled());
    const QString question = "你确认要现在进行应收帐款计算吗？";
    const struct { cs::ui::Answer answer; bool runs; } cases[] = {
        {cs::ui::Answer::No, false}, {cs::ui::Answer::Closed, true}, {cs::ui::Answer::Yes, true}};
    for (const auto& c : cases) {
        // OverDue is set back to 99 each round, so a run shows up as the value dropping to 0.
        db.exec("UPDATE sale_ReckonCenter SET OverDue = 99");
        MessageScript msgs;
        msgs.answer(c.answer);
        a->trigger();
        EXPECT_EQ(msgs.texts(), c.runs ? QStringList({question, "计算完成。"}) : QStringList{question});
        // A shipment without lines is one instalment without a due date: in no band.
        EXPECT_EQ(db.scalar("SELECT OverDue FROM sale_ReckonCenter").toDouble(), c.runs ? 0 : 99);
    }
    // A run that fails ends in the error box and does not say it is done.
    db.exec("DROP TABLE sale_ReckonOverDue");
    MessageScript msgs;
    msgs.answer(cs::ui::Answer::Yes);
    a->trigger();
    // The question comes first and then a critical box: the run started and failed at the dropped
    // table.
    ASSERT_EQ(msgs.records().size(), 2u);
    EXPECT_EQ(msgs.records()[1].kind, cs::ui::MsgKind::Critical);
    EXPECT_FALSE(msgs.contains("计算完成。"));
}
