// The windows with several amount columns, at their default size, in the program's font, with
// figures of a real size: nothing is cut and no amount needs the scroll bar.
#include "platform/db/Clock.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"
#include "reports/TQArrageList.h"
#include "sales/TfCollection_Main.h"
#include "sales/TfConsigment_Manager.h"
#include "sales/TfConsignment_Main.h"
#include "sales/TfInvoice_Main.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QPointer>
#include <QStackedWidget>
#include <functional>

using cs::test::TestDb;

namespace {

const char* kFixture =
    "INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '欧阳明');"
    "INSERT INTO sale_Customer (CustomerID, SalesID, Title) VALUES ('K0001', 'S1', '宁波海天管道有限公司'),"
    " ('K0002', 'S1', '杭州西湖水泵制造厂');"
    "INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, RecordDate) VALUES ('HT2027-0001', 'S1', 'K0001', '2027-02-15');"
    "INSERT INTO sale_ContractList (ContractID, UniqueOrderID, OneID, Name, Model, Spec, Num, Price, HaveSend) VALUES"
    " ('HT2027-0001', 1, '101', '不锈钢多级离心泵', 'CDL32-120', 'DN50', 2500, 9.0288, 1250);"
    "INSERT INTO sale_Consignment (ConsigID, SalesID, CustomerID, RecordDate, Days) VALUES"
    " ('20270215-001', 'S1', 'K0001', '2027-02-15', 3);"
    "INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, SalesID, CustomerID, ContractID, UniqueOrderID, OneID,"
    " Name, Model, Spec, Unit, Num, Price, InvoiceNum, RecordDate) VALUES"
    " ('20270215-001', 1, 'S1', 'K0001', 'HT2027-0001', 1, '101', '不锈钢多级离心泵', 'CDL32-120', 'DN50', '台', 1250,"
    " 9.0288, 250, '2027-02-15');"
    "INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, Days, SendNum, SendAmount, Payment,"
    " Arrearage, RushAmount, OverDue, OverDue30, OverDue60, OverDue90, OverDue120, OverDueUp) VALUES"
    " ('S1', 'K0001', '20270215-001', '2027-02-15', 3, 1250, 11286, 2000, 9286, 2000, 9286, 9286, 9286, 9286, 9286,"
    " 9286);"
    "INSERT INTO sale_ReckonReceivable (SalesID, CustomerID, ConsigID, SendDate, ContractID, ContractNum,"
    " ContractAmount, ReceDate, ReceAmount, Arrearage) VALUES"
    " ('S1', 'K0001', '20270215-001', '2027-02-15', 'HT2027-0001', 1250, 11286, '2027-03-15', 11286, 9286);"
    "INSERT INTO sale_Payment (UniqueCollection, SalesID, CustomerID, RecordDate, Amount, TrafficFee, Backup) VALUES"
    " (1, 'S1', 'K0001', '2027-02-20', 2000, 150, '电汇');";

// Brings the page holding the widget forward, in every tab widget above it.
// Turns to the page that holds the grid as a clerk would: through the tab, so a page that is
// read when first shown is read.
void bringForward(QWidget* w)
{
    // Walks from the widget all the way up, so a grid inside nested tab pages brings forward every
    // level, not only the innermost one.
    for (QWidget* child = w; child && child->parentWidget(); child = child->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget())) {
            // A tab widget's page stack has the tab widget as its parent. Switching through the
            // tab widget rather than the bare stack makes the tab's change signal fire, as a
            // clerk's click would. A stack that is not inside a tab widget is switched directly.
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(child);
            else
                stack->setCurrentWidget(child);
        }
}

// The headings of the columns that show numbers (right-aligned in their first row).
QStringList numberColumns(const cs::ui::DbGrid& g)
{
    // Judges only the first row, so an empty or missing model gives an empty list. The alignment
    // is tested as a flag, so a right-aligned cell with any vertical alignment still counts as a
    // number column.
    QStringList out;
    const QAbstractItemModel* m = g.model();
    for (int c = 0; m && m->rowCount() > 0 && c < m->columnCount(); ++c)
        if (m->index(0, c).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight)
            out << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return out;
}

// One window under test: its title for the trace, how to open it, and the object names of the
// grids to check in it.
struct Case {
    const char* title;
    std::function<QWidget*()> open;   // the window, prepared, with its rows chosen
    QStringList grids;
};

} // namespace

TEST(GridsInSight, AmountWindowsAtTheirDefaultSize)
{
    const Case cases[] = {
        {"资金到帐",
         [] {
             // Moving the customer dataset to K0001 and then calling the cell-click handler
             // directly fills the detail grids for the one customer that has movements.
             auto* w = new cs::sales::TfCollection_Main;
             w->PrepareForm();
             w->findChild<cs::db::Dataset*>("Object_Query_Customer")->locate("CustomerID", "K0001");
             w->Object_DBGrid_CustomerCellClick();
             return w;
         },
         {"Object_DBGrid_Customer", "DBGrid1", "DBGrid_Payment_Input", "Object_DBGrid_PayTotal", "DBGrid4"}},
        {"开票处理中心",
         [] {
             auto* w = new cs::sales::TfInvoice_Main;
             // The global is set before PrepareForm and SendRightClick run, so both run with it
             // pointing at this window.
             cs::sales::fInvoice_Main = w;
             w->PrepareForm();
             w->SendRightClick();
             return w;
         },
         {"Object_DBGrid_Customer", "Object_DBGrid_Contract", "Object_DBGrid_OrderList", "Object_DBGrid_SendList"}},
        {"发货单管理中心",
         [] {
             auto* w = new cs::sales::TfConsigment_Manager;
             w->PrepareForm();
             // Called in the order a clerk would click them: a month first, then a shipment in it.
             w->DBGrid_MonthCellClick();
             w->DBGrid_ConsigCellClick();
             return w;
         },
         {"DBGrid_Consig", "DBGrid2", "DBGrid_Month", "DBGrid_Week"}},
        {"应收帐款",
         [] {
             auto* w = new cs::reports::TQArrageList;
             w->PrepareForm();
             return w;
         },
         {"DBGrid_List", "DBGrid_Consig", "DBGrid_Customer", "DBGrid_Sales"}},
        {"订单发货中心",
         [] {
             auto* w = new cs::sales::TfConsignment_Main;
             // The parameters are set before PrepareForm, so preparation runs with them.
             w->SetParams(1, {});
             w->PrepareForm();
             return w;
         },
         {"Object_DBGrid_Customer", "Object_DBGrid_OrderList"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Each window gets a fresh database holding the fixture, so nothing one window writes
        // reaches the next.
        TestDb db;
        db.exec(kFixture);
        // Fixes today so that date-dependent columns read the same on every run; it is cleared
        // after the loop.
        cs::Clock::setToday(QDate(2027, 3, 1));
        // Records the messages the window shows; any message at all fails the case at the end.
        cs::test::MessageScript msgs;
        QPointer<QWidget> w = c.open();
        w->show();
        cs::test::settle();
        for (const QString& name : c.grids) {
            SCOPED_TRACE(name.toStdString());
            auto* g = cs::test::find<cs::ui::DbGrid>(w.data(), name);
            ASSERT_TRUE(g);
            bringForward(g);
            cs::test::settle();
            // A grid without rows would pass both checks below with nothing in it to see, so rows
            // are required first.
            EXPECT_GT(g->model()->rowCount(), 0);
            EXPECT_EQ(cs::test::cutColumns(*g), QStringList());
            QStringList hidden;
            // Only number columns must stay in sight; a text column out of sight is allowed.
            for (const QString& heading : cs::test::columnsOutOfSight(*g))
                if (numberColumns(*g).contains(heading))
                    hidden << heading;
            EXPECT_EQ(hidden, QStringList()) << "all out of sight: "
                                             << cs::test::columnsOutOfSight(*g).join(',').toStdString();
        }
        EXPECT_EQ(msgs.texts(), QStringList());
        w->close();
        cs::test::settle();
        // If closing has already destroyed the window, the QPointer is null and this delete does
        // nothing; otherwise it frees the window.
        delete w.data();
    }
    cs::Clock::setToday({});
}
