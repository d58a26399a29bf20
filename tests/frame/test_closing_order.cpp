// Closing windows in any order while previews and modal windows really wait, one inside another:
// no driver stands in for a wait here. Each step of a clerk runs from the event loop, so a step
// that waits lets the next one run inside its wait, as the clerk's next click would.
#include "support/TestSupport.h"
#include "frame/MainBoard.h"
#include "masterdata/TNark_CustomerTotal.h"
#include "platform/db/Clock.h"
#include "platform/report/Preview.h"
#include "platform/ui/ModalHost.h"
#include "reports/Report_MainBoard.h"
#include "reports/StatementPrints.h"
#include "reports/TQCollageInfo.h"
#include "sales/TfContract_Main.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <deque>
#include <map>
#include <optional>

using cs::report::PreviewDialog;
using cs::reports::QCollageInfo;
using cs::reports::Report_Main;
using cs::test::find;

namespace {

// The clerk's steps, taken one by one from whichever event loop runs.
class Clerk : public QObject {
public:
    using Step = std::function<void()>;
    void start(std::deque<std::pair<QString, Step>> steps)
    {
        m_steps = std::move(steps);
        QTimer::singleShot(0, this, &Clerk::next);
    }
    QStringList taken;
    int left() const { return int(m_steps.size()); }
    // Steps that have begun and not yet returned: the clicks still waiting on the stack.
    int running = 0;

private:
    void next()
    {
        if (m_steps.empty())
            return;
        auto [name, step] = std::move(m_steps.front());
        m_steps.pop_front();
        // The next step is due before this one may wait.
        QTimer::singleShot(0, this, &Clerk::next);
        taken << name;
        ++running;
        step();
        --running;
    }
    std::deque<std::pair<QString, Step>> m_steps;
};

QAction* menu(const char* item) { return find<QAction>(MainBoard, item); }

// The previews shown now, wherever they lie.
QList<PreviewDialog*> shownPreviews()
{
    QList<PreviewDialog*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<PreviewDialog*>(w); p && p->isVisible())
            out << p;
    return out;
}

PreviewDialog* previewIn(QWidget* opener)
{
    for (PreviewDialog* p : shownPreviews())
        if (p->parentWidget() == opener)
            return p;
    ADD_FAILURE() << "no preview shown over " << (opener ? opener->objectName().toStdString() : "nothing");
    return nullptr;
}

class ClosingOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        cs::Clock::setToday(QDate(2024, 6, 30));
        db.exec("INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '张三');"
                "INSERT INTO sale_Customer (CustomerID, SalesID, Title, InitArrearage, ReceDate) VALUES"
                " ('C1', 'S1', '甲公司', 100, '2023-01-01');"
                "INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, SendNum, SendAmount, Payment,"
                " Arrearage, OverDue) VALUES ('S1', 'C1', 'F001', '2024-01-31', 10, 1000, 600, 400, 0);"
                "INSERT INTO sale_Payment (SalesID, CustomerID, RecordDate, Amount) VALUES ('S1', 'C1', '2024-01-31', 600);"
                "INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, RecordDate) VALUES"
                " ('K1', 'S1', 'C1', '2024-01-01');");
    }
    void TearDown() override
    {
        cs::Clock::setToday({});
        delete MainBoard.data();
        cs::test::settle();
    }

    // The main window as start-up leaves it: it frees itself when it closes.
    void startMainWindow()
    {
        MainBoard = new TMainBoard;
        MainBoard->setAttribute(Qt::WA_DeleteOnClose);
        MainBoard->show();
    }

    // Runs the steps and then the event loop until the main window has gone. A wait still open
    // after 20 s (a box or preview nobody will close) is closed by force, so the case fails
    // instead of hanging.
    void run(std::deque<std::pair<QString, Clerk::Step>> steps)
    {
        QEventLoop outer;
        QObject::connect(MainBoard, &QObject::destroyed, &outer, [&] {
            runningWhenFreed = clerk.running;
            outer.quit();
        });
        timedOut = false;
        QTimer rescue;
        rescue.setInterval(100);
        QObject::connect(&rescue, &QTimer::timeout, &outer, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->reject();
            for (PreviewDialog* p : shownPreviews())
                p->reject();
        });
        QTimer::singleShot(20000, &outer, [&] {
            timedOut = true;
            rescue.start();
            QTimer::singleShot(5000, &outer, &QEventLoop::quit);
        });
        clerk.start(std::move(steps));
        outer.exec();
        rescue.stop();
        cs::test::settle();
    }

    cs::test::TestDb db;
    std::optional<cs::test::MessageScript> messages;
    Clerk clerk;
    int runningWhenFreed = -1;
    bool timedOut = false;
};

} // namespace

TEST_F(ClosingOrder, NoOrderOfClosingWindowsUnderWaitingPreviewsEndsTheProgram)
{
    using Steps = std::deque<std::pair<QString, Clerk::Step>>;
    const std::map<QString, Clerk::Step> act = {
        {"board", [] { menu("BtReportList")->trigger(); }},
        {"receivables report", [] { find<QPushButton>(Report_Main, "ReceivableTotal")->click(); }},
        {"payments report", [] { find<QPushButton>(Report_Main, "PaymentTotal")->click(); }},
        {"comprehensive information", [] { menu("BtQuery_5")->trigger(); }},
        {"statement", [] {
             find<QLineEdit>(QCollageInfo, "Bdate")->setText("2023-01-01");
             find<QPushButton>(QCollageInfo, "CheckAmount")->click();
         }},
        {"exit comprehensive information", [] { find<QPushButton>(QCollageInfo, "Exit_Form")->click(); }},
        {"statement still shown", [] {
             // Its window is hidden, its code still waits for the statement.
             EXPECT_TRUE(QCollageInfo && !QCollageInfo->isVisible());
             EXPECT_TRUE(previewIn(QCollageInfo));
         }},
        {"close statement", [] {
             if (PreviewDialog* p = previewIn(QCollageInfo))
                 p->reject();
         }},
        {"contracts", [] { menu("BtAcc_1")->trigger(); }},
        {"contract summary", [] { find<QPushButton>(cs::sales::fContract_Main, "CustomerTotal")->click(); }},
        {"close board", [] {
             find<QPushButton>(Report_Main, "Exit_Form")->click();
             // Its click still waits: the board stays until that returns, its preview closed.
             ASSERT_TRUE(Report_Main);
             for (PreviewDialog* p : shownPreviews())
                 EXPECT_NE(p->parentWidget(), Report_Main.data());
         }},
        {"a dated report without dates", [] {
             // A real warning box, waiting like any modal window.
             find<QLineEdit>(Report_Main, "Bdate")->clear();
             find<QPushButton>(Report_Main, "OrderList")->click();
         }},
        {"receivables computation asked", [] {
             // A real question; the program's end answers it for no one, so nothing is computed
             // (a computation would show "计算完成。" and wait for a clerk who is not there).
             menu("BtManager_4")->trigger();
         }},
        {"menu exit", [] { menu("C1")->trigger(); }},
        {"title bar", [] { MainBoard->close(); }},
        {"exit button", [] { find<QToolButton>(MainBoard, "ToolButton7")->click(); }},
        {"yes", [] {
             auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
             ASSERT_TRUE(box);
             EXPECT_EQ(box->text(), "你确认要退出系统吗？");
             for (QAbstractButton* b : box->buttons())
                 if (b->text() == "是(&Y)")
                     b->click();
         }},
    };
    using Closing = std::vector<const char*>;
    const std::vector<Closing> menuOrTitleBar = {{"menu exit"}, {"title bar"}};
    const struct {
        const char* name;
        std::vector<const char*> steps;
        int previewsBeforeClose;
        std::vector<Closing> closings;
        bool realBoxes = false;   // message boxes shown and answered as a clerk does, not scripted
    } cases[] = {
        {"a board preview, then a statement left open by its window",
         {"board", "receivables report", "comprehensive information", "statement", "exit comprehensive information",
          "statement still shown"},
         2, menuOrTitleBar},
        {"a board preview, then the contract summary of the contract centre",
         {"board", "receivables report", "contracts", "contract summary"}, 2, menuOrTitleBar},
        {"the statement closed first",
         {"board", "receivables report", "comprehensive information", "statement", "close statement",
          "exit comprehensive information"},
         1, menuOrTitleBar},
        {"the board closed first, under the statement",
         {"board", "receivables report", "comprehensive information", "statement", "exit comprehensive information",
          "close board"},
         1, menuOrTitleBar},
        {"the board closed first, under the contract summary",
         {"board", "receivables report", "contracts", "contract summary", "close board"}, 1, menuOrTitleBar},
        {"a second board report inside the first",
         {"board", "receivables report", "payments report"}, 2, menuOrTitleBar},
        {"a board preview, then the toolbar's exit answered Yes", {"board", "receivables report"}, 1,
         {{"exit button", "yes"}}, true},
        {"a board preview, then a warning box over the board", {"board", "receivables report",
          "a dated report without dates"}, 1, menuOrTitleBar, true},
        {"a board preview, then a question of the main window", {"board", "receivables report",
          "receivables computation asked"}, 1, menuOrTitleBar, true},
    };
    for (const auto& c : cases) {
        for (const Closing& closing : c.closings) {
            SCOPED_TRACE(std::string(c.name) + ", the main window closed by its " + closing.front());
            if (c.realBoxes)
                messages.reset();
            else
                messages.emplace();
            startMainWindow();
            Steps steps;
            for (const char* s : c.steps)
                steps.emplace_back(QString::fromUtf8(s), act.at(QString::fromUtf8(s)));
            int shownBeforeClose = -1;
            steps.emplace_back("count", [&] { shownBeforeClose = int(shownPreviews().size()); });
            for (const char* s : closing)
                steps.emplace_back(QString::fromUtf8(s), act.at(QString::fromUtf8(s)));
            run(std::move(steps));

            EXPECT_FALSE(timedOut) << "a wait was left open";
            EXPECT_EQ(clerk.left(), 0) << clerk.taken.join(", ").toStdString();
            // The main window went once every click that waited had returned.
            EXPECT_EQ(runningWhenFreed, 0);
            EXPECT_EQ(shownBeforeClose, c.previewsBeforeClose);
            // The program has ended: its windows and their print forms are freed, nothing waits.
            EXPECT_FALSE(MainBoard);
            EXPECT_FALSE(Report_Main);
            EXPECT_FALSE(QCollageInfo);
            EXPECT_FALSE(cs::sales::fContract_Main);
            EXPECT_FALSE(cs::reports::Nark_CheckAmount);
            EXPECT_FALSE(cs::masterdata::Nark_CustomerTotal);
            EXPECT_TRUE(shownPreviews().isEmpty());
            EXPECT_EQ(cs::ui::waitsInside(nullptr), 0);
            if (messages)
                EXPECT_TRUE(messages->records().empty()) << messages->texts().join(", ").toStdString();
            delete MainBoard.data();
            cs::test::settle();
        }
    }
    messages.emplace();
}
