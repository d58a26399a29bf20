#include "support/TestSupport.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSplitter>
#include <QSqlRecord>
#include <QTest>
#include <QToolTip>
#include <QApplication>
#include <QHelpEvent>

using cs::db::Abort;
using cs::db::Dataset;
using cs::db::DsState;
using cs::test::TestDb;

namespace {
void seedAreas(const TestDb& db, int n)
{
    QString sql = "BEGIN;";
    for (int i = 1; i <= n; ++i)
        sql += QStringLiteral("INSERT INTO sale_Area (AreaID, Name) VALUES ('A%1', 'Area %1');").arg(i, 3, 10, QChar('0'));
    db.exec(sql + "COMMIT;");
}
} // namespace

TEST(Dataset, VetoBeforePostKeepsTheRowInEditAndCancelRestores)
{
    TestDb db;
    seedAreas(db, 2);
    Dataset ds;
    ds.setTable("sale_Area", "AreaID");
    ds.open();
    int vetoes = 0;
    ds.beforePost = [&](Dataset& d) {
        if (d.value("Name").toString().isEmpty()) {
            ++vetoes;
            throw Abort{};
        }
    };
    ds.setValue("Name", "");
    EXPECT_EQ(ds.state(), DsState::Edit);
    EXPECT_FALSE(ds.post());
    EXPECT_EQ(vetoes, 1);
    EXPECT_EQ(ds.state(), DsState::Edit);
    EXPECT_EQ(db.scalar("SELECT Name FROM sale_Area WHERE AreaID = 'A001'").toString(), "Area 001");

    EXPECT_TRUE(ds.cancel());
    EXPECT_EQ(ds.state(), DsState::Browse);
    EXPECT_EQ(ds.value("Name").toString(), "Area 001");

    ds.setValue("Name", "North");
    EXPECT_TRUE(ds.post());
    EXPECT_EQ(db.scalar("SELECT Name FROM sale_Area WHERE AreaID = 'A001'").toString(), "North");
}

TEST(Dataset, InsertPostsWithDefaultsAndCancelRemovesTheRow)
{
    TestDb db;
    Dataset ds;
    ds.setTable("sale_Sales", "SalesID");
    ds.open();
    EXPECT_TRUE(ds.isEmpty());
    ASSERT_TRUE(ds.append());
    EXPECT_EQ(ds.rowCount(), 1);
    EXPECT_TRUE(ds.cancel());
    EXPECT_EQ(ds.rowCount(), 0);
    EXPECT_EQ(ds.recNo(), -1);

    ASSERT_TRUE(ds.append());
    ds.setValue("SalesID", "S01");
    ds.setValue("Name", "Li");
    ASSERT_TRUE(ds.post());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Sales").toInt(), 1);
    // A refused write leaves the row in insert and nothing in the table.
    ASSERT_TRUE(ds.append());
    ds.setValue("SalesID", QString(30, 'x')); // wider than the column
    EXPECT_THROW(ds.post(), cs::db::DbError);
    EXPECT_EQ(ds.state(), DsState::Insert);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Sales").toInt(), 1);
}

TEST(Dataset, FetchesLazilyAndLocatesIgnoringCase)
{
    TestDb db;
    seedAreas(db, 1000);
    Dataset ds;
    ds.setPageSize(100);
    ds.setTable("sale_Area", "AreaID");
    ds.open();
    EXPECT_EQ(ds.fetchedCount(), 100);
    EXPECT_TRUE(ds.canFetchMore({}));
    EXPECT_TRUE(ds.locate("Name", "AREA 750", true));
    EXPECT_EQ(ds.value("AreaID").toString(), "A750");
    EXPECT_FALSE(ds.locate("Name", "AREA 750", false));
    EXPECT_EQ(ds.recordCount(), 1000);
    // A filter on one column.
    ds.setFilter("AreaID", "a007");
    ds.open();
    EXPECT_EQ(ds.recordCount(), 1);
}

TEST(Dataset, MasterDetailFollowsTheMasterAndFillsTheLink)
{
    TestDb db;
    db.exec("INSERT INTO sale_ProductOne (OneID, Name) VALUES ('101', 'Pump'), ('102', 'Valve');"
            "INSERT INTO sale_ProductTwo (OneID, TwoID, Model) VALUES ('101', '10101', 'P-1'), ('101', '10102', 'P-2'),"
            " ('102', '10201', 'V-1');");
    Dataset master, detail;
    master.setTable("sale_ProductOne", "OneID");
    detail.setTable("sale_ProductTwo", "TwoID");
    detail.setMasterLink(&master, "OneID", "OneID");
    master.open();
    detail.open();
    EXPECT_EQ(detail.recordCount(), 2);
    master.next();
    EXPECT_EQ(detail.recordCount(), 1);
    ASSERT_TRUE(detail.append());
    detail.setValue("TwoID", "10202");
    ASSERT_TRUE(detail.post());
    EXPECT_EQ(db.scalar("SELECT OneID FROM sale_ProductTwo WHERE TwoID = '10202'").toString(), "102");
}

TEST(Dataset, CalculatedAndLookupFieldsAndFormats)
{
    TestDb db;
    db.exec("INSERT INTO sale_Depart (DepartID, Name) VALUES ('D1', 'Sales');"
            "INSERT INTO sale_Sales (SalesID, Name, DepartID) VALUES ('S1', 'Wang', 'd1');");
    Dataset ds;
    ds.setSql("SELECT SalesID, Name, DepartID, 1234.5 AS Amount, 0 AS Zero FROM sale_Sales");
    ds.addLookup("DepartName", "部门", "DepartID", "sale_Depart", "DepartID", "Name");
    ds.addCalculated("Twice", "两倍", [](const Dataset& d) { return d.number("Amount") * 2; }).displayFormat = "#,###.00";
    ds.field("Zero").displayFormat = "#,###.00";
    ds.open();
    EXPECT_TRUE(ds.isReadOnly());
    EXPECT_EQ(ds.value("DepartName").toString(), "Sales");
    EXPECT_EQ(ds.text("Twice"), "2,469.00");
    EXPECT_EQ(ds.text("Zero"), ".00");
    EXPECT_EQ(ds.headerData(ds.columnOfField("DepartName"), Qt::Horizontal, Qt::DisplayRole).toString(), "部门");
}

TEST(DbGrid, EnterWalksColumnsPostsOnTheLastAndEscCancels)
{
    TestDb db;
    seedAreas(db, 2);
    Dataset ds;
    ds.setTable("sale_Area", "AreaID");
    ds.setVisibleFields({"AreaID", "Name"});
    ds.open();
    cs::ui::DbGrid grid;
    grid.setDataset(&ds);
    grid.show();
    grid.setCurrentIndex(ds.index(0, 0));

    // Not editing: Enter on the last column only returns to the first.
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(grid.currentIndex().column(), 1);
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(grid.currentIndex().column(), 0);
    EXPECT_EQ(grid.currentIndex().row(), 0);

    // Editing: Enter on the last column posts and goes to the next record.
    grid.setCurrentIndex(ds.index(0, 1));
    ds.setData(ds.index(0, 1), "East", Qt::EditRole);
    EXPECT_EQ(ds.state(), DsState::Edit);
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(ds.state(), DsState::Browse);
    EXPECT_EQ(db.scalar("SELECT Name FROM sale_Area WHERE AreaID = 'A001'").toString(), "East");
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(grid.currentIndex().column(), 0);

    // Esc cancels the pending edit.
    ds.setData(ds.index(1, 1), "West", Qt::EditRole);
    QTest::keyClick(&grid, Qt::Key_Escape);
    EXPECT_EQ(ds.state(), DsState::Browse);
    EXPECT_EQ(ds.value("Name").toString(), "Area 002");

    // Moving to another row posts the pending edit.
    ds.setData(ds.index(1, 1), "South", Qt::EditRole);
    grid.setCurrentIndex(ds.index(0, 1));
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_EQ(db.scalar("SELECT Name FROM sale_Area WHERE AreaID = 'A002'").toString(), "South");
}

TEST(DbEdit, TypingEditsTheRecordAndNumbersKeepTheirMasks)
{
    TestDb db;
    db.exec("INSERT INTO sale_Customer (CustomerID, Title, Arrearage) VALUES ('C1', 'ACME', 0.5)");
    Dataset ds;
    ds.setTable("sale_Customer");
    ds.field("Arrearage").displayFormat = "#,###.00";
    ds.field("Arrearage").editFormat = "#.00";
    ds.open();
    cs::ui::DbEdit title, limit;
    title.bind(&ds, "Title");
    limit.bind(&ds, "Arrearage");
    EXPECT_EQ(title.text(), "ACME");
    EXPECT_EQ(limit.text(), ".50");
    title.setFocus();
    QTest::keyClicks(&title, "X");
    EXPECT_EQ(ds.state(), DsState::Edit);
    limit.setText("1,200.5");
    emit limit.textEdited(limit.text());
    ASSERT_TRUE(ds.post());
    EXPECT_EQ(db.scalar("SELECT Title FROM sale_Customer").toString(), "ACMEX");
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Arrearage FROM sale_Customer").toDouble(), 1200.5);
}

TEST(DbGrid, InsertKeyAddsARowThatEscTakesBack)
{
    TestDb db;
    seedAreas(db, 3);
    Dataset ds;
    ds.setTable("sale_Area", "AreaID");
    ds.setVisibleFields({"AreaID", "Name"});
    ds.open();
    cs::ui::DbGrid grid;
    grid.setDataset(&ds);
    grid.show();
    grid.setCurrentIndex(ds.index(1, 0));
    ASSERT_EQ(ds.recNo(), 1);
    QTest::keyClick(&grid, Qt::Key_Insert);
    EXPECT_EQ(ds.state(), DsState::Insert);
    EXPECT_EQ(ds.rowCount(), 4);
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(grid.currentIndex().row(), 1);
    QTest::keyClick(&grid, Qt::Key_Escape);
    EXPECT_EQ(ds.state(), DsState::Browse);
    EXPECT_EQ(ds.rowCount(), 3);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Area").toInt(), 3);

    // Down on the last row appends; typing and Enter through the row stores it.
    grid.setCurrentIndex(ds.index(2, 0));
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(ds.state(), DsState::Insert);
    EXPECT_EQ(ds.recNo(), 3);
    ds.setData(ds.index(3, 0), "A999", Qt::EditRole);
    ds.setData(ds.index(3, 1), "New", Qt::EditRole);
    grid.setCurrentIndex(ds.index(3, 1));
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(db.scalar("SELECT Name FROM sale_Area WHERE AreaID = 'A999'").toString(), "New");
}

TEST(DbGrid, EnterAndEscTypedInACellEditorActOnTheRow)
{
    TestDb db;
    seedAreas(db, 2);
    Dataset ds;
    ds.setTable("sale_Area", "AreaID");
    ds.setVisibleFields({"AreaID", "Name"});
    ds.open();
    cs::ui::DbGrid grid;
    grid.setDataset(&ds);
    grid.show();
    QApplication::setActiveWindow(&grid);

    auto typeInCell = [&](int row, int col, const QString& text) {
        grid.setCurrentIndex(ds.index(row, col));
        static_cast<QAbstractItemView&>(grid).edit(ds.index(row, col));
        QWidget* editor = grid.indexWidget(ds.index(row, col));
        EXPECT_TRUE(editor);
        if (!editor)
            return static_cast<QWidget*>(nullptr);
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (line)
            line->selectAll();
        QTest::keyClicks(editor, text);
        return editor;
    };

    // Enter in the last column's editor takes the text, posts and moves to the next record.
    QWidget* ed = typeInCell(0, 1, "Harbour");
    ASSERT_TRUE(ed);
    QTest::keyClick(ed, Qt::Key_Return);
    EXPECT_EQ(db.scalar("SELECT Name FROM sale_Area WHERE AreaID = 'A001'").toString(), "Harbour");
    EXPECT_EQ(ds.state(), DsState::Browse);
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(grid.currentIndex().column(), 0);

    // One Esc in the editor of a new row takes the whole row back.
    ASSERT_TRUE(ds.append());
    ed = typeInCell(ds.recNo(), 0, "A777");
    ASSERT_TRUE(ed);
    QTest::keyClick(ed, Qt::Key_Escape);
    EXPECT_EQ(ds.state(), DsState::Browse);
    EXPECT_EQ(ds.rowCount(), 2);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Area").toInt(), 2);
}

// Columns are as wide as their heading and the rows first read need; the name column takes the
// rest of the grid, and rows beyond the first page are neither read nor measured.
TEST(DbGrid, ColumnsFitTheFirstRowsAndTheNameColumnTakesTheRest)
{
    TestDb db;
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
            "INSERT INTO sale_Customer (CustomerID, Title, Arrearage, Tel) "
            "SELECT printf('C%04d', i), CASE i WHEN 1 THEN '宁波海天管道有限公司' WHEN 700 "
            "THEN '一个只在第七百行才出现的特别长的客户名称有限责任公司' ELSE '客户' || i END, i * 1000.5, '0574-8' FROM n");
    Dataset ds;
    ds.setPageSize(20);
    ds.setTable("sale_Customer", "CustomerID");
    ds.setVisibleFields({"CustomerID", "Title", "Arrearage", "Tel"});
    ds.field("CustomerID").label = QStringLiteral("客户编号");
    ds.field("Title").label = QStringLiteral("客户名称");
    ds.field("Arrearage").label = QStringLiteral("欠款额度");
    ds.field("Arrearage").displayFormat = QStringLiteral("#,###.00");
    ds.field("Tel").label = QStringLiteral("联系电话");
    cs::ui::DbGrid grid;
    grid.resize(900, 300);
    grid.setDataset(&ds);
    ds.open();
    grid.show();
    cs::test::settle();

    EXPECT_EQ(cs::test::cutColumns(grid), QStringList());
    EXPECT_EQ(ds.rowCount(), 20);
    const auto widths = [&] {
        QList<int> w;
        for (int c = 0; c < 4; ++c)
            w << grid.columnWidth(c);
        return w;
    };
    const auto sum = [](const QList<int>& w) { return w[0] + w[1] + w[2] + w[3]; };
    // The widest text column takes the room; the last one keeps what it needs.
    QList<int> w = widths();
    EXPECT_EQ(sum(w), grid.viewport()->width());
    EXPECT_GT(w[1], grid.contentWidth(1));
    EXPECT_EQ(w[3], grid.contentWidth(3));
    EXPECT_LT(grid.contentWidth(1),
              grid.fontMetrics().horizontalAdvance("一个只在第七百行才出现的特别长的客户名称有限责任公司"));
    EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0);

    // A window may name the column that takes the room.
    grid.setNameField("Tel");
    w = widths();
    EXPECT_EQ(w[1], grid.contentWidth(1));
    EXPECT_GT(w[3], grid.contentWidth(3));
    EXPECT_EQ(sum(w), grid.viewport()->width());

    // A width the user drags stays when the grid changes size.
    grid.setColumnWidth(0, 200);
    grid.resize(1000, 300);
    cs::test::settle();
    EXPECT_EQ(grid.columnWidth(0), 200);
    EXPECT_EQ(grid.contentWidth(0), 200);

    // Reading the rows again sizes the columns again; with no rows the headings are whole and
    // nothing scrolls sideways.
    db.exec("DELETE FROM sale_Customer");
    ds.close();
    ds.open();
    cs::test::settle();
    EXPECT_EQ(cs::test::cutColumns(grid), QStringList());
    EXPECT_EQ(sum(widths()), grid.viewport()->width());
    EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0);
}

// What is typed, stored or recomputed after the rows were read widens its column; in a list
// opened empty the room goes to the name, not to the code; a width the user dragged stays.
TEST(DbGrid, ColumnsGrowForWhatIsTypedStoredOrRecomputed)
{
    TestDb db;
    Dataset ds;
    ds.setTable("sale_ContractList", "UniqueID");
    ds.field("ContractID").label = QStringLiteral("合同编号");
    ds.field("Name").label = QStringLiteral("品名");
    for (const char* f : {"Num", "Price"})
        ds.field(f).displayFormat = QStringLiteral("#,###.00");
    ds.field("Num").label = QStringLiteral("数量");
    ds.field("Price").label = QStringLiteral("单价");
    ds.addCalculated("Amount", QStringLiteral("金额"), [](const Dataset& d) { return QVariant(d.number("Num") * d.number("Price")); })
        .displayFormat = QStringLiteral("#,###.00");
    ds.setVisibleFields({"ContractID", "Name", "Num", "Price", "Amount"});
    cs::ui::DbGrid grid;
    grid.resize(520, 300);
    grid.setDataset(&ds);
    ds.open();
    grid.show();
    cs::test::settle();
    const int code = ds.columnOfField("ContractID"), name = ds.columnOfField("Name"), amount = ds.columnOfField("Amount");
    EXPECT_GT(grid.columnWidth(name), grid.columnWidth(code));
    EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0);

    ASSERT_TRUE(ds.append());
    ds.setValue("ContractID", "HT2026-0001");
    ds.setValue("Name", QStringLiteral("差旅费及住宿费用报销"));
    ds.setValue("Num", 25);
    ds.setValue("Price", 475);   // 金额 is recomputed: 11,875.00
    cs::test::settle();
    EXPECT_EQ(ds.text("Amount"), "11,875.00");
    EXPECT_EQ(cs::test::cutColumns(grid), QStringList());
    ASSERT_TRUE(ds.post());
    cs::test::settle();
    EXPECT_EQ(cs::test::cutColumns(grid), QStringList());
    EXPECT_GT(grid.columnWidth(name), grid.columnWidth(code));
    EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0);

    // A dragged column keeps its width while another grows.
    grid.setColumnWidth(code, 60);
    ASSERT_TRUE(ds.edit());
    ds.setValue("Price", 1234567.5);
    ASSERT_TRUE(ds.post());
    cs::test::settle();
    EXPECT_EQ(grid.columnWidth(code), 60);
    EXPECT_EQ(grid.contentWidth(code), 60);
    EXPECT_GE(grid.columnWidth(amount),
              grid.fontMetrics().horizontalAdvance(ds.text("Amount")) + 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1));
}

// A key the grid does not show (the department code behind its name) changes the columns shown
// through it: the lookup on it, the lookup on that lookup, and a calculated field. Each says so,
// and the grid widens them for the new texts at once.
TEST(DbGrid, ColumnsShownThroughAHiddenKeyRefitWhenItChanges)
{
    TestDb db;
    db.exec("INSERT INTO sale_Depart (DepartID, Name, Manager) VALUES ('D1', '一部', 'S1'),"
            " ('D2', '华东工程销售一部', 'S2');"
            "INSERT INTO sale_Sales (SalesID, Name, DepartID) VALUES ('S1', '王', 'D1'), ('S2', '欧阳司马上官诸葛', 'D2')");
    Dataset ds;
    ds.setTable("sale_Sales", "SalesID");
    ds.addLookup("Depart", "部门", "DepartID", "sale_Depart", "DepartID", "Name");
    ds.addLookup("Manager", "经理", "Depart", "sale_Depart", "Name", "Manager");
    ds.addLookup("ManagerName", "经理姓名", "Manager", "sale_Sales", "SalesID", "Name");
    ds.addCalculated("Badge", "工牌", [](const Dataset& d) { return QVariant(d.text("Depart") + "·" + d.text("Name")); });
    ds.setVisibleFields({"SalesID", "Name", "Depart", "ManagerName", "Badge"});
    cs::ui::DbGrid grid;
    grid.setDataset(&ds);
    ds.open();
    // Room for every column: none is a name given way.
    grid.resize(900, 300);
    grid.show();
    cs::test::settle();
    ASSERT_EQ(ds.text("Badge"), "一部·王");
    EXPECT_EQ(cs::test::cutColumns(grid), QStringList());

    QSignalSpy changed(&ds, &QAbstractItemModel::dataChanged);
    ds.setValue("DepartID", "D2");
    cs::test::settle();
    QSet<QString> said;
    for (const QList<QVariant>& signal : changed) {
        const QModelIndex from = signal[0].toModelIndex(), to = signal[1].toModelIndex();
        EXPECT_EQ(from.row(), ds.recNo());
        for (int c = from.column(); c <= to.column(); ++c)
            said << ds.fieldAtColumn(c);
    }
    EXPECT_EQ(said, (QSet<QString>{"Depart", "ManagerName", "Badge"}));
    EXPECT_EQ(ds.text("ManagerName"), "欧阳司马上官诸葛");
    EXPECT_EQ(ds.text("Badge"), "华东工程销售一部·王");
    EXPECT_EQ(cs::test::cutColumns(grid), QStringList());
}

// A declared width is room given where the grid has it: where the columns would overflow the
// grid, it yields before any column is pushed out of sight. It never holds the room of an upright
// scroll bar not showing yet: when a longer list brings the bar, only the name column narrows.
TEST(DbGrid, DeclaredWidthsYieldBeforeAColumnLeavesTheViewport)
{
    TestDb db;
    db.exec("INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, SendNum, SendAmount, Payment,"
            " Arrearage, RushAmount) VALUES ('S1', 'C1', '20270215-001', '2027-02-15', 125, 11286, 2000, 9286, 2000)");
    Dataset ds;
    ds.setTable("sale_ReckonCenter", "UniqueID");
    ds.field("SendDate").displayWidth = 10;
    ds.field("ConsigID").displayWidth = 13;
    const QStringList amounts{"SendNum", "SendAmount", "Payment", "Arrearage", "RushAmount"};
    for (const QString& f : amounts) {
        ds.field(f).displayFormat = QStringLiteral("#,###.00");
        ds.field(f).displayWidth = 11;
    }
    ds.setVisibleFields(QStringList{"SendDate", "ConsigID"} + amounts);
    cs::ui::DbGrid grid;
    grid.resize(640, 200);
    grid.setDataset(&ds);
    ds.open();
    grid.show();
    cs::test::settle();
    EXPECT_EQ(cs::test::cutColumns(grid), QStringList());
    EXPECT_EQ(cs::test::columnsOutOfSight(grid), QStringList());

    // With room to spare every column has its declared width at least.
    grid.resize(1600, 200);
    cs::test::settle();
    const int declared = 11 * grid.fontMetrics().averageCharWidth();
    for (const QString& f : amounts)
        EXPECT_GE(grid.columnWidth(ds.columnOfField(f)), declared) << f.toStdString();
    EXPECT_EQ(cs::test::columnsOutOfSight(grid), QStringList());

    // Every declared width given: what the columns want. The viewport is then made a little
    // wider than that, but by less than a scroll bar.
    int want = 0;
    for (int c = 0; c < ds.columnCount(); ++c)
        want += grid.contentWidth(c);
    const int bar = grid.verticalScrollBar()->sizeHint().width();
    grid.resize(grid.width() - grid.viewport()->width() + want + bar / 2, 200);
    cs::test::settle();
    ASSERT_FALSE(grid.verticalScrollBar()->isVisible());
    const auto others = [&] {
        QList<int> w;
        for (const QString& f : QStringList{"SendDate"} + amounts)
            w << grid.columnWidth(ds.columnOfField(f));
        return w;
    };
    const QList<int> before = others();

    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30)"
            " INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, SendNum, SendAmount, Payment,"
            " Arrearage, RushAmount) SELECT 'S1', 'C1', '20270215-001', '2027-02-15', 1, 1, 1, 1, 1 FROM n");
    ds.close();
    ds.open();
    cs::test::settle();
    ASSERT_TRUE(grid.verticalScrollBar()->isVisible());
    EXPECT_EQ(others(), before);
    EXPECT_EQ(cs::test::cutColumns(grid), QStringList());
    EXPECT_EQ(cs::test::columnsOutOfSight(grid), QStringList());
}

// Short of room, two long names give way together, the longer first, down to no fewer than eight
// characters: the code, the date and the amount beside them stay whole and in sight, and a name
// cut short shows whole in its tooltip. With room again the names are whole.
TEST(DbGrid, LongNamesGiveWayBeforeAnAmountLeavesSight)
{
    TestDb db;
    db.exec("INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, CustomerID, Name, Model, Num, Price, RecordDate)"
            " VALUES ('20270215-001', 1, 'K0001', '不锈钢立式多级管道离心泵变频成套供水设备', 'CDLF32-120-2', 8000,"
            " 1248.3, '2027-02-15')");
    Dataset ds;
    ds.setSql("SELECT ConsigID, '上海市浦东新区自来水管道工程建设有限公司' AS Title, Name, Model, RecordDate,"
              " Num * Price AS Amount FROM sale_ConsignmentList");
    ds.field("Amount").displayFormat = QStringLiteral("#,###.00");
    cs::ui::DbGrid grid;
    grid.setDataset(&ds);
    ds.open();
    grid.resize(1200, 200);
    grid.show();
    cs::test::settle();
    EXPECT_EQ(cs::test::cutColumns(grid), QStringList());
    const int title = ds.columnOfField("Title"), name = ds.columnOfField("Name");
    const int whole = grid.columnWidth(name);

    const int floor = 8 * grid.fontMetrics().horizontalAdvance(QChar(0x4E2D));
    for (const int width : {800, 660, 300}) {
        SCOPED_TRACE(width);
        grid.resize(width, 200);
        cs::test::settle();
        const int bar = grid.verticalScrollBar()->sizeHint().width();
        QStringList cut;
        for (const QString& c : cs::test::cutColumns(grid))
            if (!c.startsWith("Title:") && !c.startsWith("Name:"))
                cut << c;
        EXPECT_EQ(cut, QStringList());
        EXPECT_GE(grid.columnWidth(title), floor);
        EXPECT_GE(grid.columnWidth(name), floor);
        EXPECT_LT(grid.columnWidth(name), whole);
        if (width > 300) {
            EXPECT_EQ(cs::test::columnsOutOfSight(grid), QStringList());
            int used = 0;
            for (int c = 0; c < ds.columnCount(); ++c)
                used += grid.columnWidth(c);
            EXPECT_LE(used, grid.viewport()->width() - bar) << "room for the upright scroll bar";
        }
    }
    // The whole name in the tooltip of a name cut short.
    const QRect cell = grid.visualRect(ds.index(0, name));
    QHelpEvent help(QEvent::ToolTip, cell.center(), grid.viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(grid.viewport(), &help);
    EXPECT_EQ(QToolTip::text(), "不锈钢立式多级管道离心泵变频成套供水设备");
    QToolTip::hideText();

    grid.resize(1200, 200);
    cs::test::settle();
    EXPECT_EQ(grid.columnWidth(name), whole);
    EXPECT_EQ(cs::test::cutColumns(grid), QStringList());
}

// A list beside another part of its window that asks for its columns' width opens with every
// column in sight, in a splitter and in a box alike, and keeps them in sight when it grows long
// enough for the upright scroll bar; a longer name read afterwards does not push its neighbour
// about.
TEST(DbGrid, AListAskingForItsColumnsWidthOpensWithEveryColumnInSight)
{
    TestDb db;
    db.exec("INSERT INTO sale_Customer (CustomerID, SalesID, Title, Arrearage) VALUES"
            " ('K0001', 'S1', '宁波海天管道工程有限公司', 1248300), ('K0002', 'S1', '上海浦东自来水工程有限公司', 9876543.21)");
    for (const bool split : {true, false}) {
        SCOPED_TRACE(split ? "splitter" : "box");
        Dataset ds;
        ds.setTable("sale_Customer", "CustomerID");
        ds.setVisibleFields({"SalesID", "Title", "Arrearage"});
        ds.field("SalesID").label = QStringLiteral("销售员");
        ds.field("Title").label = QStringLiteral("客户名称");
        ds.field("Arrearage").label = QStringLiteral("累计欠款");
        ds.field("Arrearage").displayFormat = QStringLiteral("#,###.00");
        QWidget window;
        auto* grid = new cs::ui::DbGrid;
        grid->setDataset(&ds);
        grid->setWidthFromColumns(true);
        auto* beside = new QWidget;
        auto* layout = new QHBoxLayout(&window);
        if (split) {
            auto* splitter = new QSplitter;
            splitter->addWidget(grid);
            splitter->addWidget(beside);
            splitter->setStretchFactor(1, 2);
            layout->addWidget(splitter);
        } else {
            layout->addWidget(grid);
            layout->addWidget(beside, 1);
        }
        ds.open();
        window.resize(1000, 400);
        window.show();
        cs::test::settle();
        EXPECT_EQ(cs::test::cutColumns(*grid), QStringList());
        EXPECT_EQ(cs::test::columnsOutOfSight(*grid), QStringList());
        EXPECT_GT(beside->width(), 500);

        const int width = grid->width();
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)"
                " INSERT INTO sale_Customer (CustomerID, SalesID, Title, Arrearage) SELECT printf('L%03d', i), 'S1',"
                " '客户' || i, 1000 FROM n");
        ds.close();
        ds.open();
        cs::test::settle();
        EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
        EXPECT_EQ(grid->width(), width);
        EXPECT_EQ(cs::test::columnsOutOfSight(*grid), QStringList());
        db.exec("DELETE FROM sale_Customer WHERE CustomerID LIKE 'L%'");

        db.exec("UPDATE sale_Customer SET Title = '杭州西湖区第一水泵制造有限责任公司' WHERE CustomerID = 'K0001'");
        ds.close();
        ds.open();
        cs::test::settle();
        EXPECT_EQ(grid->width(), width);
        db.exec("UPDATE sale_Customer SET Title = '宁波海天管道工程有限公司' WHERE CustomerID = 'K0001'");
    }
}

TEST(DbGrid, EnterMovingDownPostsAndKeepsTheColumn)
{
    TestDb db;
    seedAreas(db, 2);
    cs::test::MessageScript msgs;
    Dataset ds;
    ds.setTable("sale_Area", "AreaID");
    ds.setVisibleFields({"AreaID", "Name"});
    ds.beforePost = [](Dataset& d) {
        if (d.value("Name").toString().isEmpty())
            throw Abort{};
    };
    ds.open();
    cs::ui::DbGrid grid;
    grid.setEnterMovesDown(true);
    grid.setDataset(&ds);
    grid.show();
    QApplication::setActiveWindow(&grid);

    auto typeInCell = [&](int row, const QString& text) {
        grid.setCurrentIndex(ds.index(row, 1));
        static_cast<QAbstractItemView&>(grid).edit(ds.index(row, 1));
        auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(ds.index(row, 1)));
        EXPECT_TRUE(editor);
        if (!editor)
            return;
        editor->selectAll();
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Delete);
        else
            QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    };

    // Not editing: Enter only goes down, in the same column.
    grid.setCurrentIndex(ds.index(0, 1));
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(grid.currentIndex().column(), 1);

    // Enter in the editor takes the text, posts the row and goes to the same column below.
    typeInCell(0, "East");
    EXPECT_EQ(db.scalar("SELECT Name FROM sale_Area WHERE AreaID = 'A001'").toString(), "East");
    EXPECT_EQ(ds.state(), DsState::Browse);
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(grid.currentIndex().column(), 1);

    // A refused post keeps the cursor on the row, still in edit.
    typeInCell(0, "");
    EXPECT_EQ(ds.state(), DsState::Edit);
    EXPECT_EQ(ds.recNo(), 0);
    QTest::keyClick(&grid, Qt::Key_Escape);
    EXPECT_EQ(ds.state(), DsState::Browse);

    // On the last record the row is posted in place.
    typeInCell(1, "West");
    EXPECT_EQ(db.scalar("SELECT Name FROM sale_Area WHERE AreaID = 'A002'").toString(), "West");
    EXPECT_EQ(ds.state(), DsState::Browse);
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(grid.currentIndex().column(), 1);
    EXPECT_TRUE(msgs.texts().isEmpty());
}

// ---------------------------------------------------------------- walking large results

namespace {
// Shipment lines with many ties on the unindexed columns Model and Price.
void seedLines(const TestDb& db, int n)
{
    db.exec(QStringLiteral(
        "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1)"
        " INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, CustomerID, Model, Price, Num, RecordDate)"
        " SELECT 'X' || (i % 50), i, 'C' || (i % 700), 'M' || (i % 7), (i % 13) * 1.25, i % 5,"
        " date('2024-01-01', '+' || (i % 300) || ' days') FROM s").arg(n));
}

// Every row of one plain read of a statement, all columns.
QList<QVariantList> plainRows(const QString& sql)
{
    QList<QVariantList> out;
    cs::db::Query q(sql);
    q.exec();
    const int cols = q.raw().record().count();
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < cols; ++i)
            r << q.value(i);
        out << r;
    }
    return out;
}

// Walks a dataset with next() from the first record, reading the given fields.
QList<QVariantList> walk(Dataset& ds, const QStringList& fields)
{
    QList<QVariantList> out;
    if (ds.isEmpty())
        return out;
    ds.first();
    do {
        QVariantList r;
        for (const QString& f : fields)
            r << ds.value(f);
        out << r;
    } while (ds.next());
    return out;
}

QList<qint64> column(const QList<QVariantList>& rows, int c)
{
    QList<qint64> out;
    for (const QVariantList& r : rows)
        out << r.value(c).toLongLong();
    return out;
}
} // namespace

TEST(DatasetWalk, WalksTheSameRowsInTheSameOrderAsOnePlainRead)
{
    TestDb db;
    seedLines(db, 3000);
    const QString grouped = "SELECT CustomerID, count(*) AS Lines, sum(Num * Price) AS Amount"
                            " FROM sale_ConsignmentList GROUP BY CustomerID";
    const QString sorted = "SELECT UniqueID, Model, Price, RecordDate FROM sale_ConsignmentList ORDER BY Price, Model";
    const QString joined = "SELECT l.UniqueID, l.Model, c.Title FROM sale_ConsignmentList l"
                           " LEFT JOIN sale_Customer c ON c.CustomerID = l.CustomerID ORDER BY l.Model DESC";
    struct Case {
        const char* name;
        QString table, orderBy, sql;  // a table (ordered) or a query
        QString plain;                // the same rows read once
        QStringList fields;
    };
    const QStringList lineFields{"UniqueID", "ConsigID", "Model", "Price", "RecordDate"};
    const QString lineCols = "UniqueID, ConsigID, Model, Price, RecordDate FROM sale_ConsignmentList";
    const std::vector<Case> cases{
        {"table", "sale_ConsignmentList", {}, {}, "SELECT " + lineCols, lineFields},
        {"table sorted on unindexed columns", "sale_ConsignmentList", "Model, Price DESC", {},
         "SELECT " + lineCols + " ORDER BY Model, Price DESC, rowid", lineFields},
        {"grouped query", {}, {}, grouped, grouped, {"CustomerID", "Lines", "Amount"}},
        {"sorted query", {}, {}, sorted, sorted, {"UniqueID", "Model", "Price", "RecordDate"}},
        {"joined query", {}, {}, joined, joined, {"UniqueID", "Model", "Title"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dataset ds;
        ds.setPageSize(100);
        if (c.table.isEmpty())
            ds.setSql(c.sql);
        else
            ds.setTable(c.table, c.orderBy);
        ds.open();
        const QList<QVariantList> expected = plainRows(c.plain);
        // Opening reads one page; counting the rows reads none of the rest.
        EXPECT_EQ(ds.fetchedCount(), 100);
        EXPECT_EQ(ds.recordCount(), expected.size());
        EXPECT_EQ(ds.fetchedCount(), 100);
        EXPECT_EQ(walk(ds, c.fields), expected);
        EXPECT_EQ(ds.rowCount(), expected.size());
        // The pages the walk let go behind it are read again as they were, backwards too.
        for (int r = int(expected.size()) - 1; r >= 0; r -= 37)
            EXPECT_EQ(ds.valueAt(r, c.fields.last()), expected[r].last()) << "row " << r;
        // The grid's view of the rows, by index, and the last record.
        const int mid = int(expected.size()) / 2;
        EXPECT_EQ(ds.valueAt(mid, c.fields[0]), expected[mid][0]);
        ds.last();
        EXPECT_EQ(ds.recNo(), expected.size() - 1);
        EXPECT_EQ(ds.value(c.fields[0]), expected.last()[0]);
        // Locating finds the first match at the same position a plain read has it.
        int want = -1;
        for (int i = 0; i < expected.size() && want < 0; ++i)
            if (expected[i][1] == expected.last()[1])
                want = i;
        ASSERT_TRUE(ds.locate(c.fields[1], expected.last()[1]));
        EXPECT_EQ(ds.recNo(), want);
    }
}

// Rows past the first page are read from the copy straight from the engine: each value is the one
// a query gives, kind for kind (a null is a null text; bytes that are not UTF-8 read as the driver
// reads them), from a table's copy of row ids and from a copy of whole rows alike.
TEST(DatasetWalk, RowsPastTheFirstPageHoldTheValuesAQueryGives)
{
    TestDb db;
    db.exec("CREATE TABLE kinds (i INTEGER, r REAL, t TEXT, b BLOB, n TEXT)");
    db.exec("INSERT INTO kinds VALUES (7, 2.5, '水泵', x'00ff', NULL), (-1, 0.0, '', x'', NULL),"
            " (9223372036854775807, -1e300, CAST(x'ff41c3' AS TEXT), NULL, 'x'), (0, NULL, NULL, x'41', ''),"
            " ('abc', '1.5', 42, 3.25, x'00'), (NULL, 1e-7, CAST(x'e6b0b4eda080' AS TEXT), 'tx', '台')");
    const QString all = "SELECT rowid AS __rowid, * FROM kinds";
    struct Case {
        const char* name;
        QString table, orderBy, sql;
        QString plain;
    };
    const std::vector<Case> cases{
        {"table", "kinds", {}, {}, all + " ORDER BY rowid"},
        {"table sorted", "kinds", "t DESC", {}, all + " ORDER BY t DESC, rowid"},
        {"query", {}, {}, "SELECT n, b, t, r, i FROM kinds ORDER BY rowid DESC", "SELECT n, b, t, r, i FROM kinds ORDER BY rowid DESC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dataset ds;
        ds.setPageSize(1);
        if (c.table.isEmpty())
            ds.setSql(c.sql);
        else
            ds.setTable(c.table, c.orderBy);
        ds.open();
        ds.fetchAll();
        const QList<QVariantList> expected = plainRows(c.plain);
        ASSERT_EQ(ds.rowCount(), expected.size());
        const QStringList names = ds.columnNames();
        for (int r = 0; r < expected.size(); ++r)
            for (int col = 0; col < names.size(); ++col) {
                SCOPED_TRACE(QStringLiteral("row %1, %2").arg(r).arg(names[col]).toStdString());
                const QVariant got = ds.valueAt(r, names[col]), want = expected[r][col];
                EXPECT_EQ(got.typeId(), want.typeId());
                EXPECT_EQ(got.isNull(), want.isNull());
                EXPECT_EQ(got.toString(), want.toString());
                EXPECT_EQ(got, want);
            }
    }
}

// A result that repeats a column name answers that name with its first column, whichever fields
// were read just before.
TEST(DatasetWalk, ARepeatedColumnNameIsAlwaysItsFirstColumn)
{
    TestDb db;
    Dataset ds;
    ds.setSql("SELECT 1 AS a, 2 AS b, 3 AS a, 4 AS c");
    ds.open();
    QVariantList got;
    for (const char* name : {"a", "b", "a", "c", "a", "a"})
        got << ds.value(name);
    EXPECT_EQ(got, QVariantList({1, 2, 1, 4, 1, 1}));
}

TEST(DatasetWalk, WritesBetweenPagesNeitherSkipNorRepeatRows)
{
    TestDb db;
    seedLines(db, 2000);
    const QString order = "Model, Price DESC";
    Dataset ds;
    ds.setPageSize(100);
    ds.setTable("sale_ConsignmentList", order);
    ds.open();
    QList<qint64> head;
    for (int i = 0; i < 100; ++i)
        head << ds.valueAt(i, "UniqueID").toLongLong();

    // Appending reads nothing of the rest.
    ASSERT_TRUE(ds.append());
    EXPECT_EQ(ds.fetchedCount(), 101);
    ds.setValue("Model", "M3");
    ds.setValue("Price", 5.0);
    ASSERT_TRUE(ds.post());
    const qint64 appended = ds.value("UniqueID").toLongLong();
    EXPECT_TRUE(ds.canFetchMore({}));

    // A row inserted among those shown stays where it was typed.
    ASSERT_TRUE(ds.setRecNo(20));
    ASSERT_TRUE(ds.insert());
    ds.setValue("Model", "M0");
    ds.setValue("Price", 100.0);
    ASSERT_TRUE(ds.post());
    const qint64 inserted = ds.value("UniqueID").toLongLong();
    head.insert(20, inserted);

    // The dataset's own edit moves a row it showed to the end of the order.
    ASSERT_TRUE(ds.setRecNo(10));
    ds.setValue("Model", "ZZ");
    ASSERT_TRUE(ds.post());
    // Another statement deletes a row shown already and one not read yet, changes one not read
    // yet and adds one.
    const qint64 unread = db.scalar("SELECT UniqueID FROM sale_ConsignmentList ORDER BY Model, Price DESC, rowid"
                                    " LIMIT 1 OFFSET 500").toLongLong();
    cs::db::execute(QStringLiteral("DELETE FROM sale_ConsignmentList WHERE UniqueID IN (:a, :b)"),
                    {{"a", head[5]}, {"b", unread}});
    cs::db::execute(QStringLiteral("UPDATE sale_ConsignmentList SET Num = 99 WHERE UniqueID = :a"), {{"a", unread + 1}});
    cs::db::execute(QStringLiteral("INSERT INTO sale_ConsignmentList (Model, Price) VALUES ('M6', 0.5)"));

    QList<qint64> walked;
    ds.first();
    do
        walked << ds.value("UniqueID").toLongLong();
    while (ds.next());

    // The rows shown stay; the rest follow in the order of the statement when they were read,
    // each once; the appended row stays last.
    QList<qint64> expected = head;
    for (qint64 id : column(plainRows("SELECT UniqueID FROM sale_ConsignmentList ORDER BY " + order + ", rowid"), 0))
        if (!head.contains(id) && id != appended)
            expected << id;
    expected << appended;
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(QSet<qint64>(walked.begin(), walked.end()).size(), walked.size());
    EXPECT_FALSE(walked.contains(unread));
    EXPECT_EQ(ds.recordCount(), walked.size());
}

TEST(DatasetWalk, AQueryWhoseRowsChangeBetweenPagesGoesOnAfterTheLastRowShown)
{
    TestDb db;
    seedLines(db, 1500);
    const QString sql = "SELECT UniqueConsigID, Model, Price FROM sale_ConsignmentList ORDER BY Model, UniqueConsigID";
    Dataset ds;
    ds.setPageSize(100);
    ds.setSql(sql);
    ds.open();
    const QList<QVariantList> before = plainRows(sql);
    // Rows before the end of the first page go and come: a walk by position would repeat or
    // skip rows at the page boundary.
    cs::db::execute(QStringLiteral("DELETE FROM sale_ConsignmentList WHERE UniqueConsigID IN (:a, :b)"),
                    {{"a", before[3][0]}, {"b", before[7][0]}});
    cs::db::execute(QStringLiteral("UPDATE sale_ConsignmentList SET Price = 77 WHERE UniqueConsigID = :a"),
                    {{"a", before[300][0]}});
    const QList<QVariantList> after = plainRows(sql);
    QList<QVariantList> expected = before.mid(0, 100);
    expected += after.mid(98);
    EXPECT_EQ(walk(ds, {"UniqueConsigID", "Model", "Price"}), expected);
}

TEST(DatasetWalk, TotalsComeFromOneStatementAndCtrlEndReachesTheLastRecord)
{
    TestDb db;
    seedLines(db, 1000);
    Dataset ds;
    ds.setPageSize(50);
    ds.setTable("sale_ConsignmentList", "Price, Model");
    ds.setFilter("Model", "m3");
    ds.open();
    const QVariantList totals = ds.aggregate({"count(*)", "sum(Num * Price)"});
    ASSERT_EQ(totals.size(), 2);
    EXPECT_EQ(totals[0].toInt(), db.scalar("SELECT count(*) FROM sale_ConsignmentList WHERE Model = 'M3'").toInt());
    EXPECT_DOUBLE_EQ(totals[1].toDouble(),
                     db.scalar("SELECT sum(Num * Price) FROM sale_ConsignmentList WHERE Model = 'M3'").toDouble());
    EXPECT_EQ(ds.fetchedCount(), 50);

    cs::ui::DbGrid grid;
    grid.setDataset(&ds);
    grid.show();
    grid.setCurrentIndex(ds.index(0, 1));
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(ds.recNo(), totals[0].toInt() - 1);
    EXPECT_EQ(grid.currentIndex().row(), ds.recNo());
    EXPECT_EQ(ds.value("UniqueID"),
              db.scalar("SELECT UniqueID FROM sale_ConsignmentList WHERE Model = 'M3' ORDER BY Price DESC, Model DESC, rowid DESC LIMIT 1"));
    // Refreshing stays on the record, found by its key.
    const QVariant lastKey = ds.value("UniqueID");
    const int lastRow = ds.recNo();
    ds.refresh();
    EXPECT_EQ(ds.recNo(), lastRow);
    EXPECT_EQ(ds.value("UniqueID"), lastKey);
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(ds.recNo(), 0);
}

TEST(Dataset, CalculatedFieldsOfOtherRowsIgnoreThePendingEdit)
{
    TestDb db;
    db.exec("INSERT INTO sale_Customer (CustomerID, Arrearage) VALUES ('C1', 1), ('C2', 2)");
    Dataset ds;
    ds.setTable("sale_Customer", "CustomerID");
    ds.addCalculated("Twice", "两倍", [](const Dataset& d) { return d.number("Arrearage") * 2; });
    ds.open();
    ds.setValue("Arrearage", 10.0);
    EXPECT_DOUBLE_EQ(ds.valueAt(0, "Twice").toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(ds.valueAt(1, "Twice").toDouble(), 4.0);
    EXPECT_DOUBLE_EQ(ds.valueAt(1, "Arrearage").toDouble(), 2.0);
    ASSERT_TRUE(ds.cancel());
    EXPECT_DOUBLE_EQ(ds.value("Twice").toDouble(), 2.0);
}

TEST(DatasetWalk, ASnapshotTakenInATransactionThatRollsBackIsTakenAgain)
{
    TestDb db;
    seedLines(db, 1000);
    const QList<QVariantList> expected = plainRows("SELECT UniqueID, Model FROM sale_ConsignmentList ORDER BY Model, rowid");
    Dataset ds;
    ds.setPageSize(50);
    ds.setTable("sale_ConsignmentList", "Model");
    ds.open();
    {
        cs::db::Transaction t;  // left without commit: rolled back, temporary tables with it
        ds.last();
    }
    EXPECT_FALSE(cs::db::inTransaction());
    EXPECT_EQ(walk(ds, {"UniqueID", "Model"}), expected);
}

// A filter on the rows already read: rows past the first page count as well, a calculated field
// that looks at the previous row sees the previous row kept, walks by number (prints, exports)
// see only the kept rows, and clearing or reopening behaves as the list's user expects.
TEST(Dataset, RecordFilterNarrowsTheRowsReadWithoutAskingTheDatabaseAgain)
{
    TestDb db;
    seedAreas(db, 450);
    Dataset ds;
    ds.setPageSize(50);
    // The order given apart: the first page is read on its own, the rest follows it.
    ds.setSql("SELECT AreaID, Name, CAST(substr(AreaID, 2) AS INTEGER) AS N FROM sale_Area", "AreaID");
    ds.addCalculated("Prev", "", [](const Dataset& d) { return d.recNo() > 0 ? d.valueAt(d.recNo() - 1, "N") : QVariant(); });
    ds.open();
    EXPECT_EQ(ds.aggregate({"count(*)", "max(N)"}), QVariantList({450, 450}));
    ds.next();
    ds.setRecordFilter([](const Dataset& d) { return d.value("N").toInt() % 100 == 0; });
    EXPECT_TRUE(ds.isRecordFiltered());
    EXPECT_TRUE(ds.isReadOnly());
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(ds.rowCount(), 4);
    EXPECT_EQ(ds.recNo(), 0);
    QStringList seen;
    for (int r = 0; r < ds.recordCount(); ++r)
        seen << ds.valueAt(r, "AreaID").toString() + "/" + ds.valueAt(r, "Prev").toString();
    EXPECT_EQ(seen, QStringList({"A100/", "A200/100", "A300/200", "A400/300"}));
    EXPECT_FALSE(ds.edit());

    // Rows written since the open are not seen: the filter works on what was read.
    db.exec("INSERT INTO sale_Area (AreaID, Name) VALUES ('A500', 'late')");
    ds.setRecordFilter([](const Dataset& d) { return d.value("N").toInt() > 440; });
    EXPECT_EQ(ds.recordCount(), 10);
    EXPECT_EQ(ds.value("AreaID").toString(), "A441");
    ds.last();
    EXPECT_EQ(ds.value("AreaID").toString(), "A450");

    ds.setRecordFilter([](const Dataset&) { return false; });
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_EQ(ds.recNo(), -1);

    ds.clearRecordFilter();
    EXPECT_FALSE(ds.isRecordFiltered());
    EXPECT_EQ(ds.recordCount(), 450);
    EXPECT_EQ(ds.value("AreaID").toString(), "A001");
    EXPECT_EQ(ds.valueAt(449, "AreaID").toString(), "A450");
    EXPECT_EQ(ds.valueAt(50, "AreaID").toString(), "A051");

    // Kept across reopening, applied to the new result.
    ds.setRecordFilter([](const Dataset& d) { return d.value("N").toInt() >= 450; });
    ds.open();
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.valueAt(1, "AreaID").toString(), "A500");
}

// Opened deferred, a query runs when its rows are first asked for, with the parameters it had
// when it was opened; until then a view sees no rows and totals need no read.
TEST(Dataset, OpenedDeferredReadsWhenItsRowsAreFirstAskedFor)
{
    TestDb db;
    seedAreas(db, 300);
    Dataset ds;
    ds.setPageSize(50);
    ds.setSql("SELECT AreaID, Name FROM sale_Area WHERE AreaID >= :from", "AreaID");
    ds.setParam("from", "A101");
    QSignalSpy resets(&ds, &QAbstractItemModel::modelReset);
    ds.openDeferred();
    EXPECT_TRUE(ds.isActive());
    EXPECT_TRUE(ds.isDeferred());
    EXPECT_EQ(resets.count(), 0);
    ds.setParam("from", "A291");
    EXPECT_EQ(ds.aggregate({"count(*)"}), QVariantList({200}));
    EXPECT_EQ(ds.rowCount(), 0);
    EXPECT_TRUE(ds.isDeferred());
    // A record filter set meanwhile is applied to the rows as they are read.
    ds.setRecordFilter([](const Dataset& d) { return d.value("AreaID").toString() != "A101"; });
    EXPECT_TRUE(ds.isDeferred());

    // Each way of asking for rows reads them once.
    const std::vector<std::pair<const char*, std::function<void(Dataset&)>>> askers = {
        {"isEmpty", [](Dataset& d) { EXPECT_FALSE(d.isEmpty()); }},
        {"value", [](Dataset& d) { EXPECT_EQ(d.value("AreaID").toString(), "A102"); }},
        {"recordCount", [](Dataset& d) { EXPECT_EQ(d.recordCount(), 199); }},
        {"fetchAll", [](Dataset& d) { d.fetchAll(); }},
        {"next", [](Dataset& d) { EXPECT_TRUE(d.next()); }},
        {"locate", [](Dataset& d) { EXPECT_TRUE(d.locate("AreaID", "A300")); }},
        {"read", [](Dataset& d) { d.read(); }},
    };
    for (const auto& [name, ask] : askers) {
        SCOPED_TRACE(name);
        ds.setParam("from", "A101");
        ds.openDeferred();
        ds.setParam("from", "A291");
        resets.clear();
        ask(ds);
        EXPECT_FALSE(ds.isDeferred());
        EXPECT_TRUE(ds.isActive());
        EXPECT_GE(resets.count(), 1);
        EXPECT_EQ(ds.rowCount(), ds.fetchedCount());
        EXPECT_GT(ds.rowCount(), 0);
        ds.fetchAll();
        EXPECT_EQ(ds.valueAt(0, "AreaID").toString(), "A102");
        EXPECT_EQ(ds.valueAt(198, "AreaID").toString(), "A300");
    }

    // Closed before it was read: nothing is read, and it stays closed.
    ds.openDeferred();
    ds.close();
    EXPECT_FALSE(ds.isActive());
    EXPECT_FALSE(ds.isDeferred());
    EXPECT_TRUE(ds.isEmpty());

    // A read that fails leaves it closed.
    ds.setSql("SELECT AreaID FROM no_such_table", "AreaID");
    ds.openDeferred();
    EXPECT_THROW(ds.read(), cs::db::DbError);
    EXPECT_FALSE(ds.isActive());
    EXPECT_FALSE(ds.isDeferred());
}

// A filter on one column reads only that column, yet keeps what the whole-record form keeps: rows
// of the first page and of the snapshot, a row posted since the open (whole-row snapshots keep
// it apart), a repeated column name, and a calculated field (judged record by record).
TEST(Dataset, ColumnRecordFilterKeepsWhatTheRecordFilterKeeps)
{
    TestDb db;
    seedAreas(db, 450);
    const struct {
        const char* source;
        std::function<void(Dataset&)> set;
    } sources[] = {
        {"table in row order (snapshot of row ids)", [](Dataset& d) { d.setTable("sale_Area"); }},
        {"table in its own order (whole rows)", [](Dataset& d) { d.setTable("sale_Area", "AreaID DESC"); }},
        {"query with a repeated name", [](Dataset& d) {
             d.setSql("SELECT a.UniqueID, a.AreaID, b.Name, a.Name FROM sale_Area AS a JOIN sale_Area AS b"
                      " ON b.UniqueID = a.UniqueID", "a.UniqueID");
             d.setUpdateTable("sale_Area");
         }},
    };
    const auto judge = [](const QVariant& v) { return v.toString().endsWith('7') || v.toString() == "moved"; };
    for (const auto& s : sources) {
        for (const char* field : {"Name", "Calc"}) {
            db.exec("UPDATE sale_Area SET Name = 'Area ' || substr(AreaID, 2)");
            Dataset ds;
            ds.setPageSize(50);
            s.set(ds);
            ds.addCalculated("Calc", "", [](const Dataset& d) { return d.value("Name"); });
            ds.open();
            ASSERT_TRUE(ds.setRecNo(300)) << s.source;
            ASSERT_TRUE(ds.edit());
            ds.setValue("Name", "moved");
            ASSERT_TRUE(ds.post());
            ASSERT_TRUE(ds.setRecNo(10));
            ASSERT_TRUE(ds.edit());
            ds.setValue("Name", "moved");
            ASSERT_TRUE(ds.post());

            ds.setRecordFilter([&](const Dataset& d) { return judge(d.value("Name")); });
            QStringList expected;
            for (int r = 0; r < ds.recordCount(); ++r)
                expected << ds.valueAt(r, "AreaID").toString();
            ASSERT_EQ(expected.size(), 45 + 2) << s.source;  // the names ending in 7 and the two renamed

            ds.setRecordFilter(QLatin1String(field), judge);
            QStringList kept;
            for (int r = 0; r < ds.recordCount(); ++r)
                kept << ds.valueAt(r, "AreaID").toString();
            EXPECT_EQ(kept, expected) << s.source << " " << field;
            EXPECT_TRUE(ds.isReadOnly());

            ds.open();  // kept across reopening
            EXPECT_EQ(ds.recordCount(), expected.size()) << s.source << " " << field;
            ds.clearRecordFilter();
            EXPECT_EQ(ds.recordCount(), 450);
        }
    }
}

// A long list narrowed again and again by a number judges the values it read the first time:
// the same rows as a filter that reads each record, whatever the kind of number, null among them,
// and nothing asked of the database after the first time; a text column is read each time.
TEST(Dataset, ColumnFilterJudgesANumberColumnAgainWithoutReadingTheCopy)
{
    TestDb db;
    seedAreas(db, 450);
    Dataset ds;
    ds.setPageSize(50);
    ds.setSql("SELECT UniqueID, AreaID, Name, CASE WHEN UniqueID % 7 = 0 THEN NULL WHEN UniqueID % 2 = 0"
              " THEN UniqueID ELSE UniqueID + 0.5 END AS Val FROM sale_Area",
              "UniqueID");
    ds.open();
    ds.last();   // the whole list copied
    ASSERT_EQ(ds.recordCount(), 450);
    const auto idsKept = [&] {
        QStringList ids;
        for (int r = 0; r < ds.recordCount(); ++r)
            ids << ds.valueAt(r, "AreaID").toString();
        return ids;
    };
    const struct {
        const char* field;
        std::function<bool(const QVariant&)> keep;
    } filters[] = {
        {"Val", [](const QVariant& v) { return !v.isNull() && v.toDouble() < 100; }},
        {"Val", [](const QVariant& v) { return v.isNull(); }},
        {"Val", [](const QVariant& v) { return v.typeId() == QMetaType::LongLong && v.toLongLong() > 400; }},
        {"Val", [](const QVariant& v) { return v.typeId() == QMetaType::Double && v.toDouble() > 440; }},
        {"Name", [](const QVariant& v) { return v.toString().endsWith('7'); }},
        {"Val", [](const QVariant& v) { return !v.isNull() && v.toDouble() < 3; }},
    };
    cs::test::StatementLog log;
    QLatin1String previous("");
    for (const auto& f : filters) {
        ds.setRecordFilter([&](const Dataset& d) { return f.keep(d.value(QLatin1String(f.field))); });
        const QStringList expected = idsKept();
        log.take();
        ds.setRecordFilter(QLatin1String(f.field), f.keep);
        const QStringList ran = log.take();
        EXPECT_EQ(idsKept(), expected) << f.field;
        EXPECT_FALSE(expected.isEmpty()) << f.field;
        // A number column judged just before is not read again; a text column always is.
        const QLatin1String field(f.field);
        EXPECT_EQ(ran.isEmpty(), previous == field && field == QLatin1String("Val")) << f.field << " "
                                                                                    << ran.join("; ").toStdString();
        previous = field;
    }
    // Read again, the list is copied again: its numbers are read from the new copy.
    ds.clearRecordFilter();
    db.exec("UPDATE sale_Area SET Name = 'x' || Name");
    ds.open();
    ds.last();
    log.take();
    ds.setRecordFilter(QStringLiteral("Val"), [](const QVariant& v) { return !v.isNull() && v.toDouble() < 3; });
    EXPECT_FALSE(log.take().isEmpty());
    EXPECT_EQ(idsKept(), QStringList({"A001", "A002"}));
}

// The engine's own values reach a long scan: every storage class, null as no value, and a refused
// statement as the program's error, not a crash or a silent empty scan.
TEST(Dataset, ScanRowsGivesEachValueAsStoredAndARefusalAsAnError)
{
    TestDb db;
    QList<QVariantList> rows;
    cs::db::scanRows(QStringLiteral("SELECT 7, 2.5, '水泵', x'00ff', NULL UNION ALL SELECT -1, 0.0, '', x'', NULL"),
                     [&](const QVariant* v, int n) { rows << QVariantList(v, v + n); });
    ASSERT_EQ(rows.size(), 2);
    const QVariantList& first = rows.at(0);
    ASSERT_EQ(first.size(), 5);
    EXPECT_EQ(first[0].typeId(), QMetaType::LongLong);
    EXPECT_EQ(first[0].toLongLong(), 7);
    EXPECT_EQ(first[1].typeId(), QMetaType::Double);
    EXPECT_EQ(first[1].toDouble(), 2.5);
    EXPECT_EQ(first[2].toString(), QStringLiteral("水泵"));
    EXPECT_EQ(first[3].toByteArray(), QByteArray("\x00\xff", 2));
    EXPECT_FALSE(first[4].isValid());
    EXPECT_EQ(rows.at(1)[2].toString(), QString());

    EXPECT_THROW(cs::db::scanRows(QStringLiteral("SELECT * FROM no_such_table"), [](const QVariant*, int) {}),
                 cs::db::DbError);
    // An error met while stepping, not only while preparing.
    EXPECT_THROW(cs::db::scanRows(QStringLiteral("SELECT CASE WHEN value < 3 THEN value ELSE json('{') END"
                                                 " FROM json_each('[1,2,3,4]')"),
                                  [](const QVariant*, int) {}),
                 cs::db::DbError);
}

// Closing a list over many rows leaves its copy to the idle loop, which empties it a slice at a
// time and then drops it; a small copy goes at once. Either way it is gone once the program idles.
TEST(Dataset, ALargeCopyIsDroppedWhenIdleNotWhenTheListCloses)
{
    TestDb db;
    db.exec("CREATE TABLE big (k INTEGER, t TEXT);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000)"
            " INSERT INTO big SELECT i, 'row ' || i FROM n;");
    const auto copies = [] {
        return cs::db::scalar("SELECT count(*) FROM sqlite_temp_master WHERE type = 'table' AND name LIKE 'cs_ds_%'").toInt();
    };
    for (const int rows : {60000, 500}) {
        auto* ds = new Dataset;
        ds->setSql(QStringLiteral("SELECT k, t FROM big WHERE k <= %1 ORDER BY t").arg(rows));
        ds->open();
        ds->fetchAll();
        ASSERT_EQ(copies(), 1) << rows;
        ds->close();
        delete ds;
        EXPECT_EQ(copies(), rows > 50000 ? 1 : 0) << rows;
        for (int i = 0; i < 100 && copies() > 0; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(copies(), 0) << rows;
    }
    // A write the program has open is not joined by a slice.
    auto* ds = new Dataset;
    ds->setSql(QStringLiteral("SELECT k, t FROM big ORDER BY t"));
    ds->open();
    ds->fetchAll();
    delete ds;
    {
        cs::db::Transaction t;
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(cs::db::scalar("SELECT count(*) FROM sqlite_temp_master WHERE name LIKE 'cs_ds_%'").toInt(), 1);
        EXPECT_EQ(cs::db::scalar(QStringLiteral("SELECT count(*) FROM temp.%1").arg(
                      cs::db::scalar("SELECT name FROM sqlite_temp_master WHERE name LIKE 'cs_ds_%'").toString())).toInt(),
                  60000);
        t.commit();
    }
    for (int i = 0; i < 100 && copies() > 0; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(copies(), 0);
}
