// Every window the main window opens, and the windows with lists that those open, at its default
// size on a 1366 x 768 screen, in the program's font, with the longest names a clerk types into
// the customer, product and salesman columns and seven-digit amounts: every name, amount and date
// a grid shows is whole and in sight. On a 1024 x 768 screen every window opens inside the screen
// with its buttons in reach.
#include "frame/MainBoard.h"
#include "platform/db/Clock.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Form.h"
#include "reports/TQArrageList.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QAbstractButton>
#include <QComboBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using cs::test::TestDb;

namespace {

// Two customers, one salesman, one product and its documents, every amount a window shows of
// seven digits: the widest a clerk's list commonly holds. The customers are named in 18 and 20
// characters, the product in 20, the salesman in the 8 his column takes; a contract's title runs
// past what a column grows to.
const char* kFixture =
    "INSERT INTO sale_Company (Name, Digit) VALUES ('宁波澄穗泵业销售有限公司', 2);"
    "INSERT INTO sale_Area (AreaID, Name) VALUES ('A01', '浙江省宁波市北仑区');"
    "INSERT INTO sale_Depart (DepartID, Name, Manager) VALUES ('D01', '华东区工程销售部', '欧阳明远（华东）');"
    "INSERT INTO sale_FeeType (FeeID, Name) VALUES ('F01', '工程招待及差旅费用');"
    "INSERT INTO sale_CustomerGroup (GroupID, GroupName) VALUES ('G01', '市政工程重点客户');"
    "INSERT INTO sale_ContractGroup (GroupID, Item) VALUES ('C01', '水泵成套设备供货合同');"
    "INSERT INTO sale_ProductGroup (GroupName) VALUES ('不锈钢离心泵类');"
    "INSERT INTO sale_ContractPay_1Sample (Name, PayScale, Payday) VALUES ('到货后付款', 100, 30);"
    "INSERT INTO sale_Sales (SalesID, Name, DepartID, Mobile) VALUES ('S1', '欧阳明远（华东）', 'D01', '13905741234');"
    "INSERT INTO sale_ProductOne (OneID, Name, Unit, Package, GroupName) VALUES"
    " ('101', '不锈钢立式多级管道离心泵变频成套供水设备', '台', '木箱', '不锈钢离心泵类');"
    "INSERT INTO sale_ProductTwo (OneID, TwoID, Model) VALUES ('101', '10101', 'CDLF32-120-2');"
    "INSERT INTO sale_ProductThree (TwoID, ThreeID, Spec) VALUES ('10101', '1010101', 'DN50 PN25');"
    "INSERT INTO sale_ProductPrice (PriceID, Title, RecordDate) VALUES ('P01', '二〇二七年度工程项目价格表', '2027-01-01');"
    "INSERT INTO sale_ProductPriceSub (Serial, PriceID, OneID, TwoID, ThreeID, Name, Model, Spec, Price) VALUES"
    " (1, 'P01', '101', '10101', '1010101', '不锈钢立式多级管道离心泵变频成套供水设备', 'CDLF32-120-2', 'DN50 PN25', 1248300);"
    "INSERT INTO sale_ContractExample (Title, Content) VALUES ('水泵成套设备供货合同范本', '');"
    "INSERT INTO sale_Customer (CustomerID, SalesID, AreaID, GroupID, Title, Tel, Person, Arrearage, Overdue,"
    " RecordDate, ConsigID, SendDate, SendNum, SendAmount, Payment, InitArrearage) VALUES"
    " ('K0001', 'S1', 'A01', 'G01', '南京锦江机电设备安装工程股份有限公司', '0574-86881234', '王建国', 2496600, 2496600,"
    " '2026-12-31', 'InitK0001', '2026-12-31', 1000, 2496600, 1248300, 1248300),"
    " ('K0002', 'S1', 'A01', 'G01', '上海市浦东新区自来水管道工程建设有限公司', '021-58881234', '李国强', 9876543.21, 9876543.21,"
    " '2026-12-31', NULL, NULL, 0, 0, 0, 0);"
    "INSERT INTO sale_Project (ProjectID, Name, Area, Begindate, Enddate) VALUES"
    " ('XM001', '北仑港区供水管网改造工程', '浙江省宁波市北仑区', '2027年1月', '2027年12月');"
    "INSERT INTO sale_ProjectList (ProjectID, Name, Tel) VALUES ('XM001', '王建国', '0574-86881234');"
    "INSERT INTO sale_LetterRegist (ID, RecordDate, Name, Item, Amount, TicketCode) VALUES"
    " ('XH001', '2027-02-20', '王建国', '南京锦江机电设备安装工程股份有限公司来函', 1248300, 'EMS1234567890');"
    "INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, Title, RecordDate, GroupID, PriceID, Bail) VALUES"
    " ('HT2027-0001', 'S1', 'K0001', '北仑港区供水管网改造工程二期水泵及成套供水设备供货', '2027-01-10', 'C01', 'P01', 1248300),"
    " ('HT2027-0002', 'S1', 'K0002', '浦东自来水厂二期工程水泵供货', '2027-03-01', 'C01', 'P01', 1248300);"
    "INSERT INTO sale_ContractList (ContractID, UniqueOrderID, OneID, TwoID, ThreeID, Name, Model, Spec, Num, Price,"
    " HaveSend) VALUES"
    " ('HT2027-0001', 1, '101', '10101', '1010101', '不锈钢立式多级管道离心泵变频成套供水设备', 'CDLF32-120-2', 'DN50 PN25', 2000, 2496.6, 1000),"
    " ('HT2027-0002', 2, '101', '10101', '1010101', '不锈钢立式多级管道离心泵变频成套供水设备', 'CDLF32-120-2', 'DN50 PN25', 9000, 1248.3, 8000);"
    "INSERT INTO sale_ContractPay_1 (ContractID, PayScale, Payday) VALUES ('HT2027-0001', 100, 30),"
    " ('HT2027-0002', 100, 30);"
    "INSERT INTO sale_PlanList (ContractID, UniqueOrderID, OneID, TwoID, ThreeID, Name, Model, Spec, PlanSendNum,"
    " PlanSendDate, SalesID, CustomerID) VALUES ('HT2027-0001', 1, '101', '10101', '1010101', '不锈钢立式多级管道离心泵变频成套供水设备',"
    " 'CDLF32-120-2', 'DN50 PN25', 1000, '2027-03-15', 'S1', 'K0001');"
    "INSERT INTO sale_Manufacture (ContractID, MakeDate, Name, Model, Spec, Num) VALUES"
    " ('HT2027-0001', '2027-02-01', '不锈钢立式多级管道离心泵变频成套供水设备', 'CDLF32-120-2', 'DN50 PN25', 1000);"
    "INSERT INTO sale_Consignment (ConsigID, SalesID, CustomerID, RecordDate, Days, Target, Rel) VALUES"
    " ('20270215-001', 'S1', 'K0001', '2027-02-15', 3, '北仑港区供水管网改造工程', '王建国'),"
    " ('20270301-001', 'S1', 'K0002', '2027-03-01', 3, '浦东自来水厂二期工程', '李国强');"
    "INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, SalesID, CustomerID, ContractID, UniqueOrderID, OneID,"
    " TwoID, ThreeID, Name, Model, Spec, Unit, Num, Price, InvoiceNum, RecordDate, Days) VALUES"
    " ('20270215-001', 1, 'S1', 'K0001', 'HT2027-0001', 1, '101', '10101', '1010101', '不锈钢立式多级管道离心泵变频成套供水设备',"
    " 'CDLF32-120-2', 'DN50 PN25', '台', 1000, 2496.6, 500, '2027-02-15', 3),"
    " ('20270301-001', 2, 'S1', 'K0002', 'HT2027-0002', 2, '101', '10101', '1010101', '不锈钢立式多级管道离心泵变频成套供水设备',"
    " 'CDLF32-120-2', 'DN50 PN25', '台', 8000, 1248.3, 4000, '2027-03-01', 3);"
    "INSERT INTO sale_ConsignmentTools (ConsigID, ToolName, Model, Spec, Num, Price) VALUES"
    " ('20270215-001', '不锈钢法兰专用扳手', 'BS-32', 'DN50', 10, 124830),"
    " ('20270301-001', '不锈钢法兰专用扳手', 'BS-32', 'DN50', 10, 124830);"
    "INSERT INTO sale_Invoice (InvoiceID, SalesID, CustomerID, RecordDate) VALUES"
    " ('FP00012345', 'S1', 'K0001', '2027-03-01'), ('FP00012346', 'S1', 'K0002', '2027-03-01');"
    "INSERT INTO sale_InvoiceList (InvoiceID, RecordDate, SalesID, CustomerID, ContractID, ConsigID, UniqueConsigID, OneID,"
    " TwoID, ThreeID, Name, Model, Spec, Unit, Num, Price) VALUES"
    " ('FP00012345', '2027-03-01', 'S1', 'K0001', 'HT2027-0001', '20270215-001', 1, '101', '10101', '1010101',"
    " '不锈钢立式多级管道离心泵变频成套供水设备', 'CDLF32-120-2', 'DN50 PN25', '台', 500, 2496.6),"
    " ('FP00012346', '2027-03-01', 'S1', 'K0002', 'HT2027-0002', '20270301-001', 2, '101', '10101', '1010101',"
    " '不锈钢立式多级管道离心泵变频成套供水设备', 'CDLF32-120-2', 'DN50 PN25', '台', 4000, 1248.3);"
    "INSERT INTO sale_Payment (UniqueCollection, SalesID, CustomerID, RecordDate, Amount, TrafficFee, Backup) VALUES"
    " (1, 'S1', 'K0001', '2027-03-01', 2496600, 1248300, '电汇'),"
    " (2, 'S1', 'K0002', '2027-03-01', 2496600, 1248300, '电汇');"
    "INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, Days, SendNum, SendAmount, Payment,"
    " Arrearage, RushAmount, OverDueNo, OverDue, OverDue30, OverDue60, OverDue90, OverDue120, OverDueUp) VALUES"
    " ('S1', 'K0001', 'InitK0001', '2026-12-31', 0, 1000, 2496600, 1248300, 1248300, 1248300, 1248300, 1248300,"
    " 1248300, 1248300, 1248300, 1248300, 1248300),"
    " ('S1', 'K0001', '20270215-001', '2027-02-15', 3, 1000, 2496600, 1248300, 1248300, 1248300, 1248300, 1248300,"
    " 1248300, 1248300, 1248300, 1248300, 1248300),"
    " ('S1', 'K0002', '20270301-001', '2027-03-01', 3, 8000, 9986400, 109856.79, 9876543.21, 109856.79, 9876543.21,"
    " 9876543.21, 9876543.21, 9876543.21, 9876543.21, 9876543.21, 9876543.21);"
    "INSERT INTO sale_ReckonCollection (ConsigID, UniqueCollection, RecordDate, Amount, ReckonAmount) VALUES"
    " ('InitK0001', 1, '2027-03-01', 2496600, 1248300), ('20270215-001', 1, '2027-03-01', 2496600, 1248300),"
    " ('20270301-001', 2, '2027-03-01', 2496600, 109856.79);"
    "INSERT INTO sale_ReckonReceivable (SalesID, CustomerID, ConsigID, SendDate, Days, ContractID, ContractNum,"
    " ContractAmount, ContractDate, ReceDate, ReceAmount, Arrearage, OverDueNo, OverDue, OverDue30, OverDue60, OverDue90,"
    " OverDue120, OverDueUp, OverDueDay) VALUES"
    " ('S1', 'K0001', '20270215-001', '2027-02-15', 3, 'HT2027-0001', 1000, 2496600, '2027-01-10', '2027-03-20',"
    " 2496600, 1248300, 1248300, 1248300, 1248300, 1248300, 1248300, 1248300, 1248300, 0),"
    " ('S1', 'K0002', '20270301-001', '2027-03-01', 3, 'HT2027-0002', 8000, 9986400, '2027-03-01', '2027-03-31',"
    " 9986400, 9876543.21, 9876543.21, 9876543.21, 9876543.21, 9876543.21, 9876543.21, 9876543.21, 9876543.21, 0);"
    "INSERT INTO sale_ReckonBackup (Cy, Cm, SalesID, CustomerID, SendNum, SendAmount, Payment, Arrearage, OverDue,"
    " OverDueNo, OverDue30, OverDue60, OverDue90, OverDue120, OverDueUp) VALUES"
    " (2027, 3, 'S1', 'K0001', 2000, 4993200, 2496600, 2496600, 2496600, 2496600, 2496600, 2496600, 2496600, 2496600,"
    " 2496600),"
    " (2027, 3, 'S1', 'K0002', 8000, 9986400, 2496600, 9876543.21, 9876543.21, 9876543.21, 9876543.21, 9876543.21,"
    " 9876543.21, 9876543.21, 9876543.21);"
    "INSERT INTO sale_TrafficList (ConsigID, SalesID, CustomerID, RecordDate, TrafficType, TrafficKind, Fee, Backup) VALUES"
    " ('20270215-001', 'S1', 'K0001', '2027-03-01', '汽车运输', '整车', 1248300, '宁波至北仑港区'),"
    " ('20270301-001', 'S1', 'K0002', '2027-03-01', '汽车运输', '整车', 9876543.21, '宁波至上海浦东');"
    "INSERT INTO sale_FeeManager (SalesID, CustomerID, ContractID, FeeID, RecordDate, FeeFund, ScaleCompany, ScaleSales,"
    " Remark) VALUES ('S1', 'K0001', 'HT2027-0001', 'F01', '2027-03-01', 1248300, 60, 40, '工程招待'),"
    " ('S1', 'K0002', 'HT2027-0002', 'F01', '2027-03-01', 9876543.21, 60, 40, '工程招待');";

// The names the fixture gives its customers, salesman, products and the like: a column showing
// one of them is a name column.
const QStringList kNames = {
    "南京锦江机电设备安装工程股份有限公司", "上海市浦东新区自来水管道工程建设有限公司", "欧阳明远（华东）", "不锈钢立式多级管道离心泵变频成套供水设备",
    "北仑港区供水管网改造工程", "北仑港区供水管网改造工程二期水泵及成套供水设备供货", "浙江省宁波市北仑区", "华东区工程销售部", "工程招待及差旅费用",
    "市政工程重点客户", "水泵成套设备供货合同", "不锈钢离心泵类", "二〇二七年度工程项目价格表", "王建国",
    "不锈钢法兰专用扳手",
};

// Turns to the page that holds the grid as a clerk would: through the tab, so a page that is
// read when first shown is read.
void bringForward(QWidget* w)
{
    for (QWidget* child = w; child && child->parentWidget(); child = child->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget())) {
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(child);
            else
                stack->setCurrentWidget(child);
        }
}

// The headings of the columns a clerk reads a row by: those that show numbers (right-aligned),
// dates, and one of the fixture's names.
QStringList namesAndAmounts(const cs::ui::DbGrid& g)
{
    static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    QStringList out;
    const QAbstractItemModel* m = g.model();
    for (int c = 0; m && c < m->columnCount(); ++c) {
        if (g.isColumnHidden(c))
            continue;
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex i = m->index(r, c);
            const QString text = i.data().toString();
            if ((i.data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight) || kNames.contains(text)
                || date.match(text).hasMatch()) {
                out << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
                break;
            }
        }
    }
    return out;
}

// Clicks a row of a grid, as a clerk chooses it.
void clickRow(QWidget* w, const char* grid, int row)
{
    auto* g = cs::test::find<cs::ui::DbGrid>(w, grid);
    if (!g || row >= g->model()->rowCount()) {
        ADD_FAILURE() << grid << " has no row " << row;
        return;
    }
    bringForward(g);
    cs::test::settle();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, 0)).center());
    cs::test::settle();
}

void click(QWidget* w, const char* button)
{
    if (auto* b = cs::test::find<QAbstractButton>(w, button))
        b->click();
    cs::test::settle();
}

// Double-clicks the row of a grid whose field holds the value.
void doubleClickRow(QWidget* w, const char* grid, const char* field, const char* value)
{
    auto* g = cs::test::find<cs::ui::DbGrid>(w, grid);
    if (!g || !g->dataset()->locate(QString::fromLatin1(field), QString::fromUtf8(value))) {
        ADD_FAILURE() << grid << " shows no " << value;
        return;
    }
    const QRect cell = g->visualRect(g->model()->index(g->dataset()->recNo(), 0));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    cs::test::settle();
}

// The cells whose text does not show whole, but for a name given way to the amounts beside it:
// shortened to no fewer than eight characters, the whole name in its tooltip.
QStringList cutShort(const cs::ui::DbGrid& g)
{
    static const QRegularExpression cut(QStringLiteral("^(.*): \"(.*)\" \\d+ > (\\d+)$"));
    const int floor = 8 * g.fontMetrics().horizontalAdvance(QChar(0x4E2D));
    QStringList out;
    for (const QString& c : cs::test::cutColumns(g)) {
        const QRegularExpressionMatch m = cut.match(c);
        if (!(m.hasMatch() && kNames.contains(m.captured(2)) && m.captured(3).toInt() >= floor))
            out << c;
    }
    return out;
}

// Every grid of the window, each on its page: it shows rows, nothing in it is cut (but a name given
// way), and no name, amount or date needs the sideways scroll bar, also with the upright one.
void checkWindow(QWidget* w)
{
    const QRect area = cs::ui::availableArea(w);
    EXPECT_TRUE(area.contains(w->frameGeometry())) << "a window at " << w->frameGeometry().x() << ","
        << w->frameGeometry().y() << " " << w->frameGeometry().width() << " x " << w->frameGeometry().height();
    for (QTableView* view : w->findChildren<QTableView*>()) {
        SCOPED_TRACE(view->objectName().toStdString());
        auto* g = qobject_cast<cs::ui::DbGrid*>(view);
        ASSERT_TRUE(g) << "a table that does not fit its columns";
        bringForward(g);
        cs::test::settle();
        EXPECT_TRUE(g->isVisible());
        EXPECT_GT(g->model()->rowCount(), 0);
        // A clerk's lists run longer than the fixture's: the same again with the upright scroll bar
        // they bring.
        for (const bool longList : {false, true}) {
            SCOPED_TRACE(longList ? "with a vertical scroll bar" : "as the list opens");
            g->setVerticalScrollBarPolicy(longList ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
            cs::test::settle();
            EXPECT_EQ(cutShort(*g).join(" | ").toStdString(), "");
            QStringList hidden;
            const QStringList read = namesAndAmounts(*g);
            for (const QString& heading : cs::test::columnsOutOfSight(*g))
                if (read.contains(heading))
                    hidden << heading;
            QStringList widths;   // what each column needs and has, for the message
            for (int c = 0; c < g->model()->columnCount(); ++c)
                if (!g->isColumnHidden(c))
                    widths << QStringLiteral("%1 %2/%3")
                                  .arg(g->model()->headerData(c, Qt::Horizontal).toString())
                                  .arg(g->contentWidth(c))
                                  .arg(g->columnWidth(c));
            EXPECT_EQ(hidden.join(", ").toStdString(), "")
                << "a viewport " << g->viewport()->width() << " wide in a window " << w->width()
                << " wide: " << widths.join(", ").toStdString();
        }
        g->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        cs::test::settle();
    }
}

// How a clerk reaches a window with rows in every grid, where its menu item alone does not do it:
// the window it is opened from (itself opened by its menu item) and what opens it there, and what
// the clerk chooses in it before reading it.
struct Reach {
    const char* window;
    const char* from;
    std::function<void(QWidget*)> open;
    std::function<void(QWidget*)> choose;
};

const std::vector<Reach>& reaches()
{
    static const std::vector<Reach> table{
        // The weeks of the month chosen.
        {"TfConsigment_Manager", nullptr, {}, [](QWidget* w) { clickRow(w, "DBGrid_Month", 0); }},
        // A line of the chosen contract taken into the shipment being entered.
        {"TfConsignment_Main", nullptr, {}, [](QWidget* w) { click(w, "SendRight"); }},
        // A shipment line taken into the invoice being entered.
        {"TfInvoice_Main", nullptr, {}, [](QWidget* w) { click(w, "SendRight"); }},
        // A product of the price list taken into the direct shipment, its quantity typed.
        {"TfConsigment_Direct", nullptr, {},
         [](QWidget* w) {
             cs::test::find<QComboBox>(w, "PriceID")->setCurrentIndex(1);
             click(w, "MoveLeft");
             cs::db::Dataset* lines = cs::test::find<cs::ui::DbGrid>(w, "Object_DBGrid_InvoiceList")->dataset();
             lines->setValue("Num", 8);
             lines->post();
             cs::test::settle();
         }},
        // The windows opened from others, on the row chosen there. The contract analysis is one the
        // main window's table opens for the windows below it.
        {"TfContract_View", "TfContract_Main", [](QWidget* w) { click(w, "InfoContract"); }, {}},
        {"TfContract_Add", "TfContract_Main", [](QWidget* w) { click(w, "ViewContract"); }, {}},
        {"TfCustomer_View", "TfCustomer_Manager", [](QWidget* w) { doubleClickRow(w, "Object_DBGrid_Customer", "CustomerID", "K0002"); }, {}},
        {"TfConsignment_View", "TQCollageInfo", [](QWidget* w) { doubleClickRow(w, "DBGrid3", "ConsigID", "20270215-001"); }, {}},
        {"TfConsigment_Tools", "TfConsigment_Manager", [](QWidget* w) { click(w, "Tool"); }, {}},
    };
    return table;
}

// The windows checked: every one the main window opens, then those opened from others above.
QStringList windowsToCheck()
{
    QStringList out = TMainBoard::Windows();
    for (const Reach& r : reaches())
        if (!out.contains(QLatin1String(r.window)))
            out << QString::fromLatin1(r.window);
    return out;
}

// Opens every window the main window opens, and those of reaches(), as a clerk reaches them,
// and hands each to the check, at its default size and place: a window added to the main window
// is checked as soon as it is, and one whose grids stay empty needs its way in reaches().
void everyWindow(const std::function<void(QWidget*)>& check)
{
    TestDb db;
    db.exec(kFixture);
    cs::Clock::setToday(QDate(2027, 3, 1));
    MainBoard = new TMainBoard;
    MainBoard->show();
    QHash<QString, QAction*> items;
    for (QAction* menu : MainBoard->menuBar()->actions())
        for (QAction* item : menu->menu()->actions())
            if (const QString w = TMainBoard::WindowOf(item->objectName() + "Click"); !w.isEmpty() && !items.contains(w))
                items.insert(w, item);
    for (const QString& window : windowsToCheck()) {
        SCOPED_TRACE(window.toStdString());
        const Reach* reach = nullptr;
        for (const Reach& r : reaches())
            if (window == QLatin1String(r.window))
                reach = &r;
        const bool fromAnother = reach && reach->from;
        QAction* item = items.value(fromAnother ? QString::fromLatin1(reach->from) : window);
        if (!item) {
            ADD_FAILURE() << "no menu item opens it: say in reaches() how a clerk reaches it";
            continue;
        }
        cs::test::MessageScript msgs;
        const QList<QWidget*> before = QApplication::topLevelWidgets();
        bool opener = fromAnother;   // the window it is opened from comes first
        bool checked = false;
        auto reached = [&](QWidget* w) {
            cs::test::settle();
            if (opener) {
                opener = false;
                reach->open(w);
                return;
            }
            if (checked) {
                ADD_FAILURE() << "a second window: " << w->objectName().toStdString();
                return;
            }
            checked = true;
            if (reach && reach->choose)
                reach->choose(w);
            check(w);
        };
        cs::ui::setModalDriver([&](QDialog* d) {
            reached(d);
            d->close();
        });
        item->trigger();
        // A modeless window stays up beside the main window.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible()) {
                reached(w);
                w->close();
            }
        cs::ui::setModalDriver({});
        EXPECT_TRUE(checked);
        EXPECT_EQ(msgs.texts().join(" / ").toStdString(), "");
        cs::test::settle();
    }
    delete MainBoard.data();
    cs::test::settle();
    cs::Clock::setToday({});
}

// The window and its frame lie inside the screen's available area, and so does every button of
// it (the window is no smaller than its layout needs, so none is cut).
void checkInsideScreen(QWidget* w)
{
    const QRect area = cs::ui::availableArea(w);
    const QRect frame = w->frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << "a window at " << frame.x() << "," << frame.y() << " " << frame.width()
                                      << " x " << frame.height() << " on a screen of " << area.width() << " x "
                                      << area.height();
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(w) || b->window() != w)
            continue;
        const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
        EXPECT_TRUE(area.contains(r) && w->rect().contains(QRect(b->mapTo(w, QPoint(0, 0)), b->size())))
            << "the button " << b->text().toStdString() << " at " << r.x() << "," << r.y();
    }
}

} // namespace

TEST(GridsInSight, EveryWindowOfTheMainWindowShowsItsNamesAndAmountsWhole)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1366, 768));
    everyWindow(checkWindow);
}

// The small screen is a screen of the platform's own: the test program runs this test again on
// one, in a process of its own.
TEST(GridsInSight, OnASmallScreenEveryWindowOpensInsideItWithItsButtonsInReach)
{
    if (QGuiApplication::primaryScreen()->availableGeometry().size() == QSize(1024, 768)) {
        everyWindow(checkInsideScreen);
        return;
    }
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLocal8Bit(cs::test::offscreenScreen({1024, 768}, dir.path())));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=GridsInSight.OnASmallScreenEveryWindowOpensInsideItWithItsButtonsInReach")});
    ASSERT_TRUE(child.waitForFinished(240000));
    const QString out = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

// A clerk's receivables run to many shipments: with the upright scroll bar they bring, the last
// ageing band of a shipment is still whole and in sight.
TEST(GridsInSight, ALongReceivablesListKeepsItsLastAgeingBandInSight)
{
    TestDb db;
    db.exec(kFixture);
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)"
            " INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, Days, SendNum, SendAmount,"
            " Payment, Arrearage, RushAmount, OverDueNo, OverDue, OverDue30, OverDue60, OverDue90, OverDue120,"
            " OverDueUp) SELECT 'S1', 'K0002', printf('20270301-%03d', i + 1), '2027-03-01', 3, 8000, 9986400,"
            " 109856.79, 9876543.21, 109856.79, 9876543.21, 9876543.21, 9876543.21, 9876543.21, 9876543.21,"
            " 9876543.21, 9876543.21 FROM n");
    cs::Clock::setToday(QDate(2027, 3, 1));
    QPointer<cs::reports::TQArrageList> w = new cs::reports::TQArrageList;
    w->PrepareForm();
    w->show();
    auto* g = cs::test::find<cs::ui::DbGrid>(w, "DBGrid_Consig");
    bringForward(g);
    cs::test::settle();
    EXPECT_TRUE(g->verticalScrollBar()->isVisible());
    EXPECT_EQ(cutShort(*g).join(" | ").toStdString(), "");
    EXPECT_EQ(cs::test::columnsOutOfSight(*g).join(", ").toStdString(), "");
    delete w.data();
    cs::Clock::setToday({});
}
