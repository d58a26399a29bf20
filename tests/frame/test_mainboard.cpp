#include "support/TestSupport.h"
#include "frame/About.h"
#include "frame/Backup.h"
#include "frame/MainBoard.h"
#include "frame/PasswordSettings.h"
#include "platform/shell/Launch.h"
#include "reports/Report_MainBoard.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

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
        cs::shell::setProgramFolder({});
        cs::test::settle();
    }
    QAction* action(const QString& name) { return find<QAction>(MainBoard, name); }

    TestDb db;
};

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
    EXPECT_EQ(menus, QStringList({"文件(&F)", "帐务处理(&A)", "帐务管理(&M)", "工程客户(&P)", "查询(&Q)",
                                  "销售报表(&R)", "图形分析(&A)", "初始化(&I)", "年初年未(&Y)", "帮助(&H)"}));

    // The file menu in full, separators included; the printer item keeps its five trailing blanks.
    QStringList file;
    for (QAction* a : find<QMenu>(MainBoard, "MenuFile")->actions())
        file << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(file, QStringList({"打印设置     ", "-", "备份数据", "-", "口令保护", "-", "退出"}));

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
    db.exec("UPDATE SystemInfo SET Protect = 1");
    const struct { const char* item; const char* window; } cases[] = {
        {"N10", "DatabaseBackup"}, {"P2", "fPassword"}, {"N2", "About"}, {"E1", "TfExcelMain"},
        {"BtInit_Company", "TInit_Company"}, {"G1", "TInit_ProductGroup"}, {"BtInit_Product", "TInit_Product"},
        {"L1", "TInit_ProductDigit"}, {"P5", "TInit_Price"}, {"BtInt_CustomerGroup", "TInit_CustomerGroup"},
        {"BtInit_Fee", "TInit_Fee"}, {"S1", "TInit_ContractSample"}, {"P3", "TInit_PayDefault"},
        {"N21", "TInit_ContractGroup"}, {"BtInit_Area", "TInit_Area"}, {"BtInit_Depart", "TInit_Depart"},
        {"BtInit_Sales", "TInit_Sales"},
    };
    for (const auto& c : cases) {
        ModalScript modal;
        bool prepared = true;
        modal.then([&](QDialog* d) {
            EXPECT_EQ(d->parentWidget(), MainBoard.data());
            if (d->objectName() == "fPassword") // PrepareForm ran before the window showed
                prepared = find<QCheckBox>(d, "InputPwd")->isChecked();
            d->close();
        });
        QAction* a = action(c.item);
        ASSERT_TRUE(a && a->isEnabled()) << c.item;
        a->trigger();
        EXPECT_EQ(modal.shown(), QStringList{c.window}) << c.item;
        EXPECT_TRUE(prepared);
        cs::test::settle();
    }
    // Each window freed itself when it closed, so its instance variable is clear again.
    EXPECT_TRUE(DatabaseBackup.isNull());
    EXPECT_TRUE(fPassword.isNull());
    EXPECT_TRUE(About.isNull());
}

TEST_F(MainBoardTest, TheReportBoardOpensModelessAndClosesWithTheMainWindow)
{
    ModalScript modal; // nothing modal may show
    action("BtReportList")->trigger();
    ASSERT_FALSE(cs::reports::Report_Main.isNull());
    EXPECT_TRUE(cs::reports::Report_Main->isVisible());
    EXPECT_FALSE(cs::reports::Report_Main->isModal());
    EXPECT_TRUE(modal.shown().isEmpty());
    MainBoard->close();
    cs::test::settle();
    EXPECT_TRUE(cs::reports::Report_Main.isNull());
}

TEST_F(MainBoardTest, ItemsOfWindowsNotBuiltStayVisibleButDisabled)
{
    int disabled = 0;
    for (QAction* a : MainBoard->findChildren<QAction*>()) {
        if (a->isSeparator() || a->menu() || a->objectName().isEmpty() || a->objectName() == "N3")
            continue;
        EXPECT_TRUE(a->isVisible()) << a->objectName().toStdString();
        EXPECT_EQ(a->isEnabled(), TMainBoard::IsAvailable(a->objectName() + "Click")) << a->objectName().toStdString();
        disabled += a->isEnabled() ? 0 : 1;
    }
    EXPECT_GT(disabled, 0);
    // The contract centre is not built yet: its menu item, icon, caption and highlight are inert.
    EXPECT_FALSE(action("BtAcc_1")->isEnabled());
    for (const char* name : {"ImageContract1", "ImageContract2", "Image1"})
        EXPECT_FALSE(find<QLabel>(MainBoard, name)->isEnabled()) << name;
    // Clicking one anyway opens nothing.
    ModalScript modal;
    MainBoard->Click("BtAcc_1Click");
    MainBoard->Click("Image1Click");
    EXPECT_TRUE(modal.shown().isEmpty());
    // The toolbar: the seven buttons in their order, exit and the tools program always usable.
    QStringList buttons;
    for (QToolButton* b : find<QWidget>(MainBoard, "ToolBar")->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (b->objectName().startsWith("ToolButton"))
            buttons << b->objectName();
    EXPECT_EQ(buttons, QStringList({"ToolButton2", "ToolButton3", "ToolButton4", "ToolButton5", "ToolButton6",
                                    "ToolButton8", "ToolButton7"}));
    EXPECT_TRUE(find<QToolButton>(MainBoard, "ToolButton7")->isEnabled());
    EXPECT_TRUE(find<QToolButton>(MainBoard, "ToolButton8")->isEnabled());
    EXPECT_EQ(find<QToolButton>(MainBoard, "ToolButton2")->size(), QSize(87, 44));
}

TEST_F(MainBoardTest, ToolbarExitAsksAndOnlyNoKeepsTheProgram)
{
    const struct { Answer answer; bool stays; } cases[] = {
        {Answer::No, true}, {Answer::Yes, false}, {Answer::Closed, false}};
    for (const auto& c : cases) {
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
    action("C1")->trigger();
    EXPECT_FALSE(MainBoard->isVisible());
    EXPECT_TRUE(msgs.texts().isEmpty());
}

TEST_F(MainBoardTest, MissingCompanionProgramsDoNothing)
{
    QTemporaryDir folder;
    cs::shell::setProgramFolder(folder.path());
    MessageScript msgs;
    ModalScript modal;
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
    EXPECT_EQ(highlight->geometry(), caption->geometry());
    EXPECT_EQ(caption->size(), QSize(51, 13));
    EXPECT_EQ(icon->size(), QSize(32, 32));
    EXPECT_FALSE(highlight->isVisible());

    moveOver(caption);
    EXPECT_TRUE(highlight->isVisible());
    moveOver(highlight);  // moving on the highlight keeps it
    EXPECT_TRUE(highlight->isVisible());
    EXPECT_FALSE(other->isVisible());
    moveOver(find<QWidget>(MainBoard, "Surface"));  // the bare surface hides them all
    EXPECT_FALSE(highlight->isVisible());
    moveOver(icon);
    EXPECT_TRUE(highlight->isVisible());
    EXPECT_FALSE(highlight->pixmap().isNull());
}

TEST_F(MainBoardTest, PrinterSetupIsTheProgramsOneChoice)
{
    ModalScript modal;
    modal.then([](QDialog* d) { d->reject(); });
    action("S2")->trigger();
    EXPECT_EQ(modal.shown(), QStringList{"PrinterSetupDialog"});
}

TEST_F(MainBoardTest, NewsItemOpensOnlyWebAddresses)
{
    MainBoard->SetNewsAddress("https://news.example.com/a?b=1&c=2");
    EXPECT_EQ(action("N3")->text(), "最新消息 https://news.example.com/a?b=1&&c=2");
    EXPECT_TRUE(action("N3")->isEnabled());
    for (const char* bad : {"", "file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "ftp://x.example.com"}) {
        MainBoard->SetNewsAddress(bad);
        EXPECT_FALSE(action("N3")->isEnabled()) << bad;
    }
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
        EXPECT_EQ(company->geometry(), QRect(219, 144, 254, 12));
        find<QPushButton>(d, "Button1")->click();
        EXPECT_FALSE(d->isVisible());
    });
    action("N2")->trigger();
    EXPECT_EQ(modal.shown(), QStringList{"About"});

    db.exec("DELETE FROM sale_Company");
    EXPECT_EQ(TAbout::CompanyText(), "");
}
