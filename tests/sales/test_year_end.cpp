/*
 * Drives the year-end snapshot window end to end against a test database. Each test loads a fixed
 * fixture, opens the window on a pinned today and clicks its buttons. It then checks the rows
 * written to sale_ReckonBackup, the recorded messages, the grid, the printed page texts or the
 * exported sheet. MessageScript records every message and gives scripted answers, so no question
 * waits on a person. A snapshot sums the ledger rows of each salesman and customer pair for one
 * year and month, and a month already stored is replaced only when its question is not answered
 * No.
 */
#include "common/GridExport.h"
#include "platform/XlsxReader.h"
#include "platform/db/Clock.h"
#include "platform/db/Dataset.h"
#include "platform/report/Preview.h"
#include "platform/ui/DataControls.h"
#include "sales/Openers.h"
#include "sales/Receivables.h"
#include "sales/TYearEnd.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace cs::sales;
using cs::test::find;
using cs::test::MessageScript;
using cs::test::ModalScript;
using cs::test::TestDb;
using cs::ui::Answer;

namespace {

// K1 belongs to S1 now, but one of its shipments was made by S2: two snapshot rows, both listed
// under 张三. K2 belongs to S2. K3 has no ledger row.
const char* kFixture =
    "INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '张三'), ('S2', '李四');"
    "INSERT INTO sale_Customer (CustomerID, Title, SalesID) VALUES ('K1', '甲', 'S1'), ('K2', '乙', 'S2'), ('K3', '丙', 'S1');"
    "INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendNum, SendAmount, Payment, Arrearage, OverDue,"
    " OverDueNo, OverDue30, OverDueUp) VALUES"
    " ('S1', 'K1', 'A', 1, 100, 40, 60, 60, 0, 60, 0),"
    " ('S1', 'K1', 'B', 2, 200, 0, 200, 0, 200, 0, 0),"
    " ('S2', 'K1', 'C', 3, 300, 0, 300, 300, 0, 0, 300),"
    " ('S2', 'K2', 'D', 4, 0.1, 0, 0.1, 0.1, 0, 0.1, 0),"
    " ('S2', 'K2', 'E', 5, 0.2, 0, 0.2, 0.2, 0, 0.2, 0);";

class YearEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Pinned before the window is prepared, so it opens on year 2026 and month 3, as the first
        // test checks.
        cs::Clock::setToday(QDate(2026, 3, 15));
        db.exec(QString::fromUtf8(kFixture));
        w = new TYearEnd;
        w->PrepareForm();
    }
    void TearDown() override
    {
        // w is a guarded pointer, so a window already destroyed gives null here and the delete
        // does nothing; the clock is then unpinned for the next test.
        delete w.data();
        cs::Clock::setToday({});
    }
    // Leaves the fields as raw text, so validation and the messages see exactly what was typed.
    void set(const QString& y, const QString& m)
    {
        find<QLineEdit>(w, "cy")->setText(y);
        find<QLineEdit>(w, "cm")->setText(m);
    }
    // Renders one stored month as rows ordered by salesman then customer, joined by ';', with
    // three amounts at two decimals; a NULL column reads as 0.00, which is why seeded rows show
    // 0.00 for the columns they leave out.
    QString rows(int y, int m) const
    {
        cs::db::Query q(QStringLiteral("SELECT SalesID, CustomerID, SendAmount, Arrearage, OverDue30 FROM sale_ReckonBackup"
                                       " WHERE Cy = :y AND Cm = :m ORDER BY SalesID, CustomerID"),
                        cs::db::Params{{"y", y}, {"m", m}});
        q.exec();
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4 %5").arg(q.value(0).toString(), q.value(1).toString(),
                                                        QString::number(q.value(2).toDouble(), 'f', 2),
                                                        QString::number(q.value(3).toDouble(), 'f', 2),
                                                        QString::number(q.value(4).toDouble(), 'f', 2));
        return out.join(';');
    }
    TestDb db;
    QPointer<TYearEnd> w;
};

TEST_F(YearEnd, OpensOnThisMonthAndTakesASnapshotWithoutAQuestionWhenThereIsNone)
{
    EXPECT_EQ(find<QLineEdit>(w, "cy")->text(), "2026");
    EXPECT_EQ(find<QLineEdit>(w, "cm")->text(), "3");
    MessageScript msgs;
    find<QPushButton>(w, "Jiecun")->click();
    EXPECT_EQ(msgs.texts(), QStringList{"结存2026年3月帐务完成。"});
    // S1 K1 sums A and B (100+200 sent, 60+200 owing, 60+0 in OverDue30), S2 K1 is C alone, and S2
    // K2 sums D and E (0.1+0.2); K3 has no ledger row, so no snapshot row.
    EXPECT_EQ(rows(2026, 3), "S1 K1 300.00 260.00 60.00;S2 K1 300.00 300.00 0.00;S2 K2 0.30 0.30 0.30");
    // The grid shows the month again, both rows of K1 under its current salesman.
    auto* grid = find<cs::ui::DbGrid>(w, "Dbgried");
    // fetchAll loads every row so rowCount counts the whole month; rows 0 and 1 are both K1, named
    // after its current salesman S1 although one row was stored under S2.
    cs::db::Dataset* q = grid->dataset();
    q->fetchAll();
    ASSERT_EQ(q->rowCount(), 3);
    EXPECT_EQ(q->valueAt(0, "Name").toString(), "张三");
    EXPECT_EQ(q->valueAt(1, "Name").toString(), "张三");
    EXPECT_EQ(q->valueAt(2, "Title").toString(), "乙");
}

TEST_F(YearEnd, OverwritingAMonthGoesAheadOnAnyAnswerButNo)
{
    cs::db::execute("INSERT INTO sale_ReckonBackup (Cy, Cm, SalesID, CustomerID, SendAmount) VALUES (2026, 3, 'S9', 'K9', 1)");
    // Only No keeps the old month: closing the question counts as going ahead, like Yes.
    const struct { Answer answer; bool replaced; } cases[] = {{Answer::No, false}, {Answer::Closed, true}, {Answer::Yes, true}};
    for (const auto& c : cases) {
        cs::db::execute("DELETE FROM sale_ReckonBackup");
        cs::db::execute("INSERT INTO sale_ReckonBackup (Cy, Cm, SalesID, CustomerID, SendAmount) VALUES (2026, 3, 'S9', 'K9', 1),"
                        " (2026, 2, 'S9', 'K9', 2)");
        MessageScript msgs;
        msgs.answer(c.answer);
        find<QPushButton>(w, "Jiecun")->click();
        EXPECT_EQ(msgs.texts().value(0), "已经存在2026年3月帐务，是否要覆盖？");
        EXPECT_EQ(rows(2026, 3), c.replaced ? "S1 K1 300.00 260.00 60.00;S2 K1 300.00 300.00 0.00;S2 K2 0.30 0.30 0.30"
                                            : "S9 K9 1.00 0.00 0.00");
        // A replacement adds the completion message after the question; No stops after the
        // question alone.
        EXPECT_EQ(msgs.texts().size(), c.replaced ? 2 : 1);
        // Another month is never touched.
        EXPECT_EQ(rows(2026, 2), "S9 K9 2.00 0.00 0.00");
    }
}

TEST_F(YearEnd, TheQuestionAndTheMessageNameTheMonthAsTyped)
{
    cs::db::execute("INSERT INTO sale_ReckonBackup (Cy, Cm, SalesID, CustomerID, SendAmount) VALUES (2026, 3, 'S9', 'K9', 1)");
    set("2026", "03");
    MessageScript msgs;
    msgs.answer(Answer::Yes);
    find<QPushButton>(w, "Jiecun")->click();
    EXPECT_EQ(msgs.texts(), (QStringList{"已经存在2026年03月帐务，是否要覆盖？", "结存2026年03月帐务完成。"}));
    EXPECT_EQ(rows(2026, 3), "S1 K1 300.00 260.00 60.00;S2 K1 300.00 300.00 0.00;S2 K2 0.30 0.30 0.30");
}

TEST_F(YearEnd, AnEmptyOrImpossiblePeriodIsRefusedBeforeAnythingRuns)
{
    // This month-0 row must stay the only row: each refused case neither deletes nor inserts, so
    // the count stays 1.
    cs::db::execute("INSERT INTO sale_ReckonBackup (Cy, Cm, SalesID, CustomerID) VALUES (2026, 0, 'S9', 'K9')");
    const struct { const char* y; const char* m; const char* message; } cases[] = {
        {"", "3", "请输入年份。"},
        {"2026", "", "请输入月份。"},
        {"0", "3", "年份不对，请输入1到9999之间的年份。"},
        {"2026", "0", "月份不对，请输入1到12之间的月份。"},
        {"2026", "13", "月份不对，请输入1到12之间的月份。"},
    };
    for (const auto& c : cases) {
        set(c.y, c.m);
        MessageScript msgs;
        find<QPushButton>(w, "Jiecun")->click();
        EXPECT_EQ(msgs.texts(), QStringList{c.message}) << c.y << "/" << c.m;
        EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ReckonBackup").toInt(), 1);
    }
}

TEST_F(YearEnd, AFailedSnapshotKeepsTheOldMonth)
{
    cs::db::execute("INSERT INTO sale_ReckonBackup (Cy, Cm, SalesID, CustomerID, SendAmount) VALUES (2026, 3, 'S9', 'K9', 1)");
    // The trigger aborts every insert into the snapshot table; the old row surviving and no
    // transaction left open show that the failed replacement is rolled back as a whole.
    db.exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON sale_ReckonBackup BEGIN SELECT RAISE(ABORT, 'refused'); END");
    MessageScript msgs;
    msgs.answer(Answer::Yes);
    find<QPushButton>(w, "Jiecun")->click();
    ASSERT_EQ(msgs.records().size(), 2u);
    EXPECT_EQ(msgs.records()[1].kind, cs::ui::MsgKind::Critical);
    EXPECT_EQ(rows(2026, 3), "S9 K9 1.00 0.00 0.00");
    EXPECT_FALSE(cs::db::inTransaction());
}

TEST_F(YearEnd, ThePrintGroupsBySalesmanWithSubtotalsAndATotal)
{
    takeMonthSnapshot(2026, 3);
    MessageScript msgs;
    QStringList texts;
    // The driver receives the preview dialog and gathers the texts of every page; clearing it
    // afterwards keeps it from reaching later tests.
    cs::report::PreviewDialog::setWaitingDriver([&](cs::report::PreviewDialog* d) {
        for (const auto& p : d->document().pages)
            texts << p.texts();
    });
    find<QPushButton>(w, "Print")->click();
    cs::test::settle();
    cs::report::PreviewDialog::setWaitingDriver({});
    EXPECT_TRUE(Nark_YearEnd.isNull());
    ASSERT_TRUE(msgs.records().empty()) << msgs.last().toStdString() << msgs.records().back().detail.toStdString();
    EXPECT_TRUE(texts.contains("截止：2026年3月份"));
    // 张三: 300 + 300 shipped; 李四: 0.30; the whole report 600.30.
    const int first = texts.indexOf("销售员小计：");
    const int second = texts.indexOf("销售员小计：", first + 1);
    const int total = texts.indexOf("报表合计：");
    ASSERT_TRUE(first > 0 && second > first && total > second) << texts.join('|').toStdString();
    // Each label is followed by a count then an amount: S1's group holds all three K1 ledger rows
    // (1+2+3 = 6, 100+200+300 = 600), S2's holds K2's two (4+5 = 9, 0.1+0.2 printed as .30), and
    // the total adds both (15, 600.30).
    EXPECT_EQ(texts.mid(first + 1, 2), (QStringList{"6.00", "600.00"}));
    EXPECT_EQ(texts.mid(second + 1, 2), (QStringList{"9.00", ".30"}));
    EXPECT_EQ(texts.mid(total + 1, 2), (QStringList{"15.00", "600.30"}));
}

TEST_F(YearEnd, ExportWritesTheShownSnapshot)
{
    takeMonthSnapshot(2026, 3);
    find<QPushButton>(w, "Refresh")->click();
    MessageScript msgs;
    QTemporaryDir dir;
    // The export folder and the workbook opener point at a temporary folder and a recorder, so
    // nothing outside the test is written or opened; both are reset after the click.
    cs::frame::setGridExportFolder(dir.filePath("x"));
    QStringList opened;
    cs::frame::setWorkbookOpener([&](const QString& p) {
        opened << p;
        return true;
    });
    find<QPushButton>(w, "BitBtn1")->click();
    cs::frame::setGridExportFolder({});
    cs::frame::setWorkbookOpener({});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("已导出到电子表格文件：\n") + QDir::toNativeSeparators(opened[0])});
    const cs::test::XlsxSheet s = cs::test::XlsxSheet::read(opened[0]);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    EXPECT_EQ(s.text(0, 0), "销售员");
    EXPECT_EQ(s.text(0, 12), "超过120天");
    // Row 0 holds headings, so lastRow 3 means three data rows; row 3 is K2, and its column 3 is a
    // number cell holding 0.3.
    EXPECT_EQ(s.lastRow(), 3);
    EXPECT_EQ(s.text(3, 1), "乙");
    EXPECT_DOUBLE_EQ(s.cell(3, 3)->number(), 0.3);
}

TEST_F(YearEnd, TheMainWindowOpenerShowsTheWindow)
{
    ModalScript modal;
    modal.then([](QDialog* d) {
        EXPECT_EQ(find<QLineEdit>(d, "cm")->text(), "3");
        d->close();
    });
    // The ModalScript callback checks the window opened on month 3 and closes it; after settling,
    // the global YearEnd pointer must be null.
    OpenYearEnd(nullptr);
    EXPECT_EQ(modal.shown(), QStringList{"TYearEnd"});
    cs::test::settle();
    EXPECT_TRUE(cs::sales::YearEnd.isNull());
}

} // namespace
