#include "support/TestSupport.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

using cs::db::Params;
using cs::test::TestDb;

namespace {

// True when the statement runs; false when the database refuses it.
bool writes(const QString& sql, const Params& p = {})
{
    // Only DbError is caught; any other exception still propagates and fails the test.
    try {
        cs::db::execute(sql, p);
        return true;
    } catch (const cs::db::DbError&) {
        return false;
    }
}

struct Column {
    QString name;
    QString type;
    QVariant dflt;
    bool pk = false;
};

QStringList tableNames()
{
    QStringList out;
    // SQLite's own tables, such as sqlite_sequence which AUTOINCREMENT creates, are filtered out
    // so the walk sees only schema tables.
    cs::db::Query q("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                    "ORDER BY name");
    q.exec();
    while (q.next())
        out << q.value(0).toString();
    return out;
}

std::vector<Column> columnsOf(const QString& table)
{
    std::vector<Column> out;
    cs::db::Query q("SELECT name, type, dflt_value, pk FROM pragma_table_info(:t)", Params{{"t", table}});
    q.exec();
    while (q.next())
        out.push_back({q.value(0).toString(), q.value(1).toString().toUpper(), q.value(2), q.value(3).toInt() > 0});
    return out;
}

QStringList columnNames(const QString& relation)
{
    // The name is spliced into the text because an identifier cannot be a bound parameter. LIMIT 0
    // fetches no rows, but the record still carries every column name in order.
    cs::db::Query q(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(relation));
    q.exec();
    const QSqlRecord r = q.raw().record();
    QStringList out;
    for (int i = 0; i < r.count(); ++i)
        out << r.fieldName(i);
    return out;
}

bool near(double a, double b) { return std::fabs(a - b) < 0.005; }

} // namespace

// Every table other code names is there, also when spelled with other capitals.
TEST(Schema, TablesExistUnderAnyCapitals)
{
    TestDb db;
    const QStringList expected = {
        "SystemInfo", "sale_help", "sale_Company", "sale_Area", "sale_Depart", "sale_FeeType",
        "sale_CustomerGroup", "sale_ContractGroup", "sale_ProductGroup", "sale_ContractPay_1Sample",
        "sale_Sales", "sale_ProductOne", "sale_ProductTwo", "sale_ProductThree", "sale_ProductDigit",
        "sale_ProductPrice", "sale_ProductPriceSub", "sale_ContractExample", "sale_Customer",
        "sale_Project", "sale_ProjectList", "sale_LetterRegist", "sale_Contract", "sale_ContractList",
        "sale_ContractPay_1", "sale_PlanList", "sale_Manufacture", "sale_Consignment",
        "sale_ConsignmentList", "sale_ConsignmentTools", "sale_Invoice", "sale_InvoiceList",
        "sale_Payment", "sale_ReckonCenter", "sale_ReckonCollection", "sale_ReckonReceivable",
        "sale_ReckonOverDue", "sale_ReckonBackup", "sale_TrafficList", "sale_FeeManager",
        "Temp_ConsignmentList", "Temp_InvoiceList", "sale_ReckonTemp", "Temp_Grade", "Temp_RepMonth",
        "Temp_RepYear1", "Temp_RepYear2", "Temp_RepYear3", "Temp_RepYear4", "Temp_MonthAnayze",
        "Temp_CheckAmount1", "Temp_CheckAmount2", "Report_ProductYear", "Report_ProductMonth",
        "Report_Comparat", "Report_MonthCol", "Report_MonthColTot"};
    // QStringList::contains compares with case here, so each table must be stored under exactly
    // these capitals; the inserts below then reach them under other capitals.
    const QStringList present = tableNames();
    for (const QString& t : expected)
        EXPECT_TRUE(present.contains(t)) << t.toStdString();

    cs::db::execute("INSERT INTO Sale_Area (AreaID, Name) VALUES ('N', '华北')");
    // The row was written with 'N' and is found with 'n', so the key compares without case as
    // well.
    EXPECT_EQ(db.scalar("SELECT Name FROM sale_area WHERE AreaID = 'n'").toString(), QStringLiteral("华北"));
    cs::db::execute("INSERT INTO sale_Productprice (PriceID) VALUES ('P1')");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_ProductPrice").toInt(), 1);
    cs::db::execute("INSERT INTO sale_payment (Amount) VALUES (5)");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM SALE_PAYMENT").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM systemInfo").toInt(), 1);
}

// Walks every column of every table: numbers default to 0 and refuse what is no number of
// their kind, text compares without case, dates take only 'YYYY-MM-DD' text.
TEST(Schema, EveryColumnKeepsItsKind)
{
    TestDb db;
    for (const QString& table : tableNames()) {
        for (const Column& c : columnsOf(table)) {
            // Key columns are skipped because they have their own rules, tested separately below.
            if (c.pk)
                continue;
            const std::string where = (table + "." + c.name).toStdString();
            const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (:v)").arg(table, c.name);
            const QString insertNothing = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
            const QString read = QStringLiteral("SELECT %2, typeof(%2) FROM %1").arg(table, c.name);
            // Any type outside these five names lands in the final branch and fails the test, so a
            // new column type must be added here.
            const bool numeric = c.type == "DOUBLE" || c.type == "INTEGER" || c.type == "SMALLINT";
            if (numeric) {
                EXPECT_EQ(c.dflt.toString(), "0") << where;
                // ASSERT here means every table must accept a row of nothing but defaults; a
                // failure stops the whole walk.
                ASSERT_TRUE(writes(insertNothing)) << where;
                // The table is emptied after each column, so this read sees only the row just
                // inserted.
                EXPECT_EQ(db.scalar(read).toDouble(), 0.0) << where;
                EXPECT_FALSE(writes(insert, {{"v", "abc"}})) << where;
                // Empty text is refused too, not read as 0.
                EXPECT_FALSE(writes(insert, {{"v", ""}})) << where;
                if (c.type == "DOUBLE") {
                    EXPECT_TRUE(writes(insert, {{"v", 1.5}})) << where;
                } else {
                    EXPECT_FALSE(writes(insert, {{"v", 1.5}})) << where;
                    EXPECT_TRUE(writes(insert, {{"v", 7}})) << where;
                }
            } else if (c.type == "TEXT") {
                EXPECT_TRUE(c.dflt.isNull()) << where;
                ASSERT_TRUE(writes(insertNothing)) << where;
                EXPECT_TRUE(db.scalar(read).isNull()) << where;
                ASSERT_TRUE(writes(insert, {{"v", "AbC"}})) << where;
                // 'AbC' is found by 'aBc', so text columns compare without case.
                EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = 'aBc'").arg(table, c.name))
                              .toInt(), 1) << where;
            } else if (c.type == "DATE") {
                EXPECT_TRUE(c.dflt.isNull()) << where;
                // 2024-02-29 is a real leap day, so only the format is under test.
                EXPECT_TRUE(writes(insert, {{"v", QDate(2024, 2, 29)}})) << where;
                EXPECT_EQ(db.scalar(read).toString(), "2024-02-29") << where;
                // Slashes, dots, missing zero padding, empty text and words are all refused, as is
                // the bare number 20240229 below.
                for (const char* bad : {"2024/02/29", "29.02.2024", "2024-2-9", "", "tomorrow"})
                    EXPECT_FALSE(writes(insert, {{"v", bad}})) << where << " " << bad;
                EXPECT_FALSE(writes(insert, {{"v", 20240229}})) << where;
            } else {
                ADD_FAILURE() << "unexpected column type " << c.type.toStdString() << " at " << where;
            }
            // Emptying the table keeps the next column's reads to its own single row.
            cs::db::execute(QStringLiteral("DELETE FROM %1").arg(table));
        }
    }
}

TEST(Schema, NumericColumnsLeftOutAddUpFromZero)
{
    TestDb db;
    // A contract line stored without HaveSend, then shipped.
    cs::db::execute("INSERT INTO sale_ContractList (ContractID, UniqueOrderID, Num) VALUES ('K1', 1, 10)");
    // HaveSend was left out and so defaulted to 0; 0 + 4 gives 4, where a NULL would have stayed
    // NULL.
    cs::db::execute("UPDATE sale_ContractList SET HaveSend = HaveSend + 4 WHERE UniqueOrderID = 1");
    EXPECT_EQ(db.scalar("SELECT HaveSend FROM sale_ContractList").toDouble(), 4.0);
    // Text columns left out stay NULL; only numbers get a default.
    EXPECT_TRUE(db.scalar("SELECT Remark FROM sale_ContractList").isNull());

    // A work table filled one measure per insert sums to the whole.
    cs::db::execute("INSERT INTO Temp_Grade (Name, OrderAmount) VALUES ('张三', 100)");
    cs::db::execute("INSERT INTO Temp_Grade (Name, Payment) VALUES ('张三', 40)");
    cs::db::execute("INSERT INTO Temp_Grade (Name, Fee) VALUES ('张三', 5)");
    // Each row sets one measure and leaves the others at 0, so 100 − 40 − 5 = 55.
    EXPECT_EQ(db.scalar("SELECT sum(OrderAmount) - sum(Payment) - sum(Fee) FROM Temp_Grade").toDouble(), 55.0);

    // Two attachment lines of one invoice stand side by side.
    cs::db::execute("INSERT INTO Temp_InvoiceList (Name) VALUES ('运费')");
    cs::db::execute("INSERT INTO Temp_InvoiceList (Name) VALUES ('包装费')");
    // Both rows default UniqueConsigID to 0, and the equal values are accepted because the column
    // is not unique.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Temp_InvoiceList WHERE UniqueConsigID = 0").toInt(), 2);
}

TEST(Schema, KeysCompareWithoutCase)
{
    TestDb db;
    cs::db::execute("INSERT INTO sale_Customer (CustomerID, Title) VALUES ('ABC', '甲公司')");
    EXPECT_EQ(db.scalar("SELECT Title FROM sale_Customer WHERE CustomerID = :id", {{"id", "abc"}}).toString(),
              QStringLiteral("甲公司"));
    // 'abc' collides with the stored 'ABC', while 'abd' does not.
    EXPECT_FALSE(writes("INSERT INTO sale_Customer (CustomerID) VALUES ('abc')"));
    EXPECT_TRUE(writes("INSERT INTO sale_Customer (CustomerID) VALUES ('abd')"));

    // Joins and sub-selects on codes typed in other capitals still meet.
    cs::db::execute("INSERT INTO sale_Contract (ContractID, CustomerID) VALUES ('K1', 'aBc')");
    // The contract stores 'aBc' and still joins the customer stored as 'ABC'.
    EXPECT_EQ(db.scalar("SELECT u.Title FROM sale_Contract c JOIN sale_Customer u ON c.CustomerID = u.CustomerID")
                  .toString(), QStringLiteral("甲公司"));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Customer WHERE CustomerID IN "
                        "(SELECT CustomerID FROM sale_Contract)").toInt(), 1);

    cs::db::execute("INSERT INTO sale_ProductThree (TwoID, ThreeID, Spec) VALUES ('A0101', 'A010101', 'x')");
    // The same product codes in lower case count as duplicates and are refused.
    EXPECT_FALSE(writes("INSERT INTO sale_ProductThree (TwoID, ThreeID, Spec) VALUES ('a0101', 'a010101', 'y')"));
}

TEST(Schema, WidthsAndRangesAreRefusedOnWrite)
{
    TestDb db;
    // Each case writes one column and expects it to be refused or accepted. Lengths count
    // characters, not bytes: 40 Chinese characters fit a 40-wide title. "Init" plus 20 nines is 24
    // characters, the width of an opening key. 2147483648 is 2^31, one past the signed 32-bit
    // maximum. 32767 and −32768 bound a small integer.
    struct Case { const char* what; const char* sql; QVariant value; bool ok; } cases[] = {
        {"customer number of 20", "INSERT INTO sale_Customer (CustomerID) VALUES (:v)", QString(20, 'x'), true},
        {"customer number of 21", "INSERT INTO sale_Customer (CustomerID) VALUES (:v)", QString(21, 'x'), false},
        {"title of 40 Chinese characters", "INSERT INTO sale_Customer (Title) VALUES (:v)", QString(40, QChar(0x7A3B)), true},
        {"title of 41 Chinese characters", "INSERT INTO sale_Customer (Title) VALUES (:v)", QString(41, QChar(0x7A3B)), false},
        {"level-1 code of 4", "INSERT INTO sale_ProductOne (OneID) VALUES (:v)", "A001", false},
        {"opening key of a 20-character customer", "INSERT INTO sale_ReckonCenter (ConsigID) VALUES (:v)", "Init" + QString(20, '9'), true},
        {"memo of 10000 characters", "INSERT INTO sale_Contract (Content) VALUES (:v)", QString(10000, 'x'), true},
        {"text into a double", "INSERT INTO sale_ContractList (Num) VALUES (:v)", "十", false},
        {"numeric text into a double", "INSERT INTO sale_ContractList (Num) VALUES (:v)", "12.5", true},
        {"fraction into an integer", "INSERT INTO sale_ContractList (UniqueOrderID) VALUES (:v)", 1.5, false},
        {"whole double into an integer", "INSERT INTO sale_ContractList (UniqueOrderID) VALUES (:v)", 2.0, true},
        {"digits as text into an integer", "INSERT INTO sale_ContractList (UniqueOrderID) VALUES (:v)", "12", true},
        {"integer above 32 bits", "INSERT INTO sale_ContractList (UniqueOrderID) VALUES (:v)", qint64(2147483648LL), false},
        {"small integer 32767", "INSERT INTO sale_ContractPay_1 (PayScale) VALUES (:v)", 32767, true},
        {"small integer 32768", "INSERT INTO sale_ContractPay_1 (PayScale) VALUES (:v)", 32768, false},
        {"small integer -32769", "INSERT INTO sale_ContractPay_1 (Payday) VALUES (:v)", -32769, false},
    };
    // Accepted rows stay in place; the typeof checks below read the rows written by the "12" and
    // "12.5" cases.
    for (const auto& c : cases)
        EXPECT_EQ(writes(c.sql, {{"v", c.value}}), c.ok) << c.what;

    // What is taken is stored as the number it denotes.
    EXPECT_EQ(db.scalar("SELECT typeof(UniqueOrderID) FROM sale_ContractList WHERE UniqueOrderID = 12").toString(),
              "integer");
    EXPECT_EQ(db.scalar("SELECT typeof(Num) FROM sale_ContractList WHERE Num = 12.5").toString(), "real");
    // An update is held to the same rules as an insert.
    EXPECT_FALSE(writes("UPDATE sale_ContractList SET UniqueOrderID = UniqueOrderID + 0.5"));
}

TEST(Schema, OpeningKeyIsUniqueButManyCustomersHaveNone)
{
    TestDb db;
    for (const char* id : {"C1", "C2", "C3"})
        cs::db::execute("INSERT INTO sale_Customer (CustomerID) VALUES (:id)", {{"id", id}});
    // A unique opening key still lets any number of customers keep it NULL.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Customer WHERE ConsigID IS NULL").toInt(), 3);
    cs::db::execute("UPDATE sale_Customer SET ConsigID = 'Init' || CustomerID WHERE CustomerID = 'C1'");
    // 'INITC1' differs from the stored 'InitC1' only in case, and that is enough to be refused.
    EXPECT_FALSE(writes("UPDATE sale_Customer SET ConsigID = 'INITC1' WHERE CustomerID = 'C2'"));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Customer WHERE ConsigID IS NULL").toInt(), 2);
}

TEST(Schema, AutoNumbersAreNeverReused)
{
    TestDb db;
    for (int i = 0; i < 3; ++i)
        cs::db::execute("INSERT INTO sale_Payment (Amount) VALUES (1)");
    cs::db::execute("DELETE FROM sale_Payment WHERE UniqueID = 3");
    cs::db::execute("INSERT INTO sale_Payment (Amount) VALUES (1)");
    // Ids 1 to 3 are used and 3 is deleted, yet the next row gets 4, not 3.
    EXPECT_EQ(db.scalar("SELECT max(UniqueID) FROM sale_Payment").toInt(), 4);
    cs::db::execute("DELETE FROM sale_Payment");
    cs::db::execute("INSERT INTO sale_ProjectList (Name) VALUES ('x')");
    cs::db::execute("INSERT INTO sale_Payment (Amount) VALUES (1)");
    // Emptying the table does not reset its counter, so the next id is 5. The insert into
    // sale_ProjectList before it starts its own count at 1, so counters are kept per table.
    EXPECT_EQ(db.scalar("SELECT UniqueID FROM sale_Payment").toInt(), 5);
    EXPECT_EQ(db.scalar("SELECT id FROM sale_ProjectList").toInt(), 1);
}

TEST(Schema, SuppliedRows)
{
    TestDb db;
    EXPECT_EQ(db.scalar("SELECT count(*) FROM SystemInfo").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT Protect FROM SystemInfo").toInt(), 0);
    EXPECT_TRUE(db.scalar("SELECT Password FROM SystemInfo").isNull());
    for (const char* code : {"Contract001", "Contract002", "Product002", "Consignment002", "Invoice001",
                             "Consignment001", "Collection001", "Traffic001", "Fee001", "Customer001",
                             "Product001", "Price001"}) {
        const QString text = db.scalar("SELECT Text FROM sale_help WHERE HelpCode = :c", {{"c", code}}).toString();
        // Each listed help text is longer than 50 characters and spans more than one line.
        EXPECT_GT(text.size(), 50) << code;
        EXPECT_TRUE(text.contains('\n')) << code;
    }
    // Twelve codes are listed and twelve rows exist, so no other help rows are supplied.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_help").toInt(), 12);
    for (const char* t : {"sale_Company", "sale_ProductDigit", "sale_Customer", "sale_Sales"})
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(t)).toInt(), 0) << t;
}

// Values the windows and reports copy from one table into another: the widest value the source
// takes must fit the target, or a save, transfer or report fails on long data.
TEST(Schema, CopiedValuesFitTheirTargets)
{
    TestDb db;
    struct Copy { const char* from; const char* fromColumn; int width; const char* to; const char* toColumn; } copies[] = {
        // a customer's address and contact picked into a shipment header
        {"sale_Customer", "Addr", 200, "sale_Consignment", "Addr"},
        {"sale_Customer", "Tel", 40, "sale_Consignment", "Tel"},
        {"sale_Customer", "Rel", 40, "sale_Consignment", "Rel"},
        // product texts down the road: tree -> price list / scratch -> contract line -> plans,
        // production, shipment -> invoice -> reports
        {"sale_ProductOne", "Name", 50, "sale_ProductPriceSub", "Name"},
        {"sale_ProductTwo", "Model", 50, "sale_ProductPriceSub", "Model"},
        {"sale_ProductThree", "Spec", 50, "sale_ProductPriceSub", "Spec"},
        {"sale_ProductOne", "Name", 50, "Temp_ConsignmentList", "Name"},
        {"Temp_ConsignmentList", "Spec", 50, "sale_ContractList", "Spec"},
        {"sale_ContractList", "Name", 50, "Temp_ConsignmentList", "Name"},
        {"sale_ContractList", "Model", 50, "sale_PlanList", "Model"},
        {"sale_ContractList", "Spec", 50, "sale_Manufacture", "Spec"},
        {"Temp_ConsignmentList", "Name", 50, "sale_ConsignmentList", "Name"},
        {"sale_ConsignmentList", "Model", 50, "Temp_InvoiceList", "Model"},
        {"Temp_InvoiceList", "Spec", 50, "sale_InvoiceList", "Spec"},
        {"sale_ConsignmentList", "Name", 50, "Report_ProductYear", "ProductName"},
        {"sale_ConsignmentList", "Name", 50, "Report_ProductMonth", "ProductName"},
        // salesman names and customer titles into the report work tables
        {"sale_Sales", "Name", 8, "Temp_Grade", "Name"},
        {"sale_Sales", "Name", 8, "Temp_MonthAnayze", "Name"},
        {"sale_Sales", "Name", 8, "Report_Comparat", "Name"},
        {"sale_Sales", "Name", 8, "Report_MonthCol", "Name"},
        {"sale_Customer", "Title", 40, "Temp_MonthAnayze", "Title"},
        {"sale_Customer", "Title", 40, "Report_MonthCol", "Title"},
        // ledger keys, opening-balance keys included
        {"sale_Customer", "ConsigID", 24, "sale_ReckonCenter", "ConsigID"},
        {"sale_ReckonCenter", "ConsigID", 24, "sale_ReckonCollection", "ConsigID"},
        {"sale_ReckonCenter", "ConsigID", 24, "sale_ReckonReceivable", "ConsigID"},
        {"sale_ReckonCenter", "ConsigID", 24, "sale_ReckonTemp", "ConsigID"},
        {"sale_ReckonReceivable", "ConsigID", 24, "sale_ReckonOverDue", "ConsigID"},
        {"sale_ReckonCenter", "ConsigID", 24, "Temp_CheckAmount1", "ConsigID"},
        {"sale_Customer", "CustomerID", 20, "Temp_CheckAmount1", "ConsigID"},
        {"Temp_CheckAmount1", "ConsigID", 50, "Temp_CheckAmount2", "ConsigID"},
    };
    for (const Copy& c : copies) {
        const std::string what = QStringLiteral("%1.%2 -> %3.%4")
                                     .arg(c.from, c.fromColumn, c.to, c.toColumn).toStdString();
        // The source is emptied first so the INSERT … SELECT below copies just the one widest
        // value. Target rows are left in place and build up across cases.
        cs::db::execute(QStringLiteral("DELETE FROM %1").arg(c.from));
        // ASSERT: if the source column itself cannot take the stated width, the case is wrong and
        // the test stops.
        ASSERT_TRUE(writes(QStringLiteral("INSERT INTO %1 (%2) VALUES (:v)").arg(c.from, c.fromColumn),
                           {{"v", QString(c.width, QChar(0x7A3B))}})) << what;
        EXPECT_TRUE(writes(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                               .arg(c.to, c.toColumn, c.fromColumn, c.from))) << what;
    }
}

// The account statement copies debits and credits with cents and carries a running balance: it
// must come out to the cent, as the receivables do.
// Shipment S1 carries lines of two contracts, S2 has no lines; the opening rows are left out,
// also when their key is typed in lower case.
TEST(SchemaViews, ReckonOneRowPerShipmentAndContract)
{
    TestDb db;
    // The opening rows 'InitC1' and 'initC2' must not show up in the view. The line keyed 's1'
    // must still join shipment 'S1'.
    db.exec(R"(
        INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, Days, SendAmount, Arrearage)
        VALUES ('S', 'C1', 'InitC1', '2024-01-01', 0, 500, 500),
               ('S', 'C2', 'initC2', '2024-01-01', 0, 100, 100),
               ('S', 'C1', 'S1', '2024-03-01', 3, 250, 250),
               ('S', 'C1', 'S2', '2024-03-02', 0, 0, 0);
        INSERT INTO sale_ConsignmentList (ConsigID, ContractID, Num, Price) VALUES
            ('S1', 'K1', 4, 5), ('s1', 'K1', 2, 100), ('S1', 'K2', 1, 30);
    )");
    cs::db::Query q("SELECT ConsigID, ContractID, ContractSum, ContractAmount, Days, SendDate "
                    "FROM View_Reckon_1 ORDER BY ConsigID, ContractID");
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "S1");
    EXPECT_EQ(q.value(1).toString(), "K1");
    // K1 adds 4 + 2 = 6 pieces and 4×5 + 2×100 = 220, the 's1' line included.
    EXPECT_EQ(q.value(2).toDouble(), 6.0);
    EXPECT_EQ(q.value(3).toDouble(), 220.0);
    EXPECT_EQ(q.value(4).toInt(), 3);
    EXPECT_EQ(q.value(5).toString(), "2024-03-01");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), "K2");
    EXPECT_EQ(q.value(2).toDouble(), 1.0);
    EXPECT_EQ(q.value(3).toDouble(), 30.0);
    ASSERT_TRUE(q.next());
    // S2 has no lines and still gives one row, with a NULL contract and amount.
    EXPECT_EQ(q.value(0).toString(), "S2");
    EXPECT_TRUE(q.value(1).isNull());
    EXPECT_TRUE(q.value(3).isNull());
    // Three rows in all: the opening rows gave none.
    EXPECT_FALSE(q.next());
}

TEST(SchemaViews, ContractMainTotalsPerContract)
{
    TestDb db;
    db.exec(R"(
        INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, RecordDate) VALUES
            ('K1', 'S', 'C1', '2024-02-01'), ('K2', 'S', 'C1', '2024-02-02'), ('K3', 'T', 'C2', '2024-02-03');
        INSERT INTO sale_ContractList (ContractID, Num, Price, HaveSend) VALUES
            ('K1', 10, 5, 4), ('K1', 2, 100, 2), ('K2', 3, 30, 1);
        INSERT INTO sale_ConsignmentList (ConsigID, ContractID, Num, Price) VALUES
            ('S1', 'K1', 4, 5), ('S1', 'K1', 2, 100), ('S1', 'K2', 1, 30);
        INSERT INTO sale_ReckonCenter (CustomerID, ConsigID, SendAmount, Payment, Arrearage, OverDue) VALUES
            ('C1', 'S1', 250, 100, 150, 50), ('C1', 'InitC1', 80, 0, 80, 80);
    )");
    // In the expected rows, unless is ordered minus sent per line: K1 (10−4) + (2−2) = 6 and K2
    // 3−1 = 2. Send figures come from the shipment lines. Paid, owed and overdue split the S1
    // ledger row, 100, 150 and 50, by shipped amount: K1 gets 220/250 = 88%, giving 88, 132 and
    // 44. The InitC1 ledger row goes to no contract.
    struct Row { const char* id; double orderNum, orderAmount, unless, sendNum, sendAmount, paid, owed, overdue; };
    // S1 is 220 of K1 and 30 of K2: its ledger row is shared 88% / 12%.
    const Row expected[] = {
        {"K1", 12, 250, 6, 6, 220, 88, 132, 44},
        {"K2", 3, 90, 2, 1, 30, 12, 18, 6},
        {"K3", 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Row& r : expected) {
        cs::db::Query q("SELECT OrderNum, OrderAmount, UnLess, SendNum, SendAmount, PaymentSum, Arreage, OverDue, "
                        "SalesID, CustomerID, RecordDate FROM View_ContractMain WHERE ContractID = :k",
                        Params{{"k", r.id}});
        q.exec();
        ASSERT_TRUE(q.next()) << r.id;
        const double got[] = {q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(),
                              q.value(3).toDouble(), q.value(4).toDouble(), q.value(5).toDouble(),
                              q.value(6).toDouble(), q.value(7).toDouble()};
        const double want[] = {r.orderNum, r.orderAmount, r.unless, r.sendNum, r.sendAmount, r.paid, r.owed, r.overdue};
        for (int i = 0; i < 8; ++i)
            EXPECT_TRUE(near(got[i], want[i])) << r.id << " column " << i << ": " << got[i] << " != " << want[i];
        EXPECT_FALSE(q.value(0).isNull()) << r.id;
    }
    // 'c1' finds C1's two contracts K1 and K2.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM View_ContractMain WHERE CustomerID = 'c1'").toInt(), 2);
    // K3 has no lines, yet its header fields still come through.
    EXPECT_EQ(db.scalar("SELECT RecordDate FROM View_ContractMain WHERE ContractID = 'K3'").toString(), "2024-02-03");
}

TEST(SchemaViews, MonthPerformanceEndsWithTheTwelveMeasures)
{
    TestDb db;
    db.exec(R"(
        INSERT INTO Temp_MonthAnayze (Name, Title, InvoicePri) VALUES ('张三', '甲', 10);
        INSERT INTO Temp_MonthAnayze (Name, Title, PaymentTotal) VALUES ('张三', '甲', 7);
        INSERT INTO Temp_MonthAnayze (Name, Title, UninvTotal) VALUES ('张三', '乙', 2);
        INSERT INTO Temp_MonthAnayze (Name, Title, ArrageTotal) VALUES ('李四', '甲', 3);
    )");
    const QStringList measures = {"上期发出本月开票", "本月开票", "开票合计", "上期发出本月到帐", "本月到帐",
                                  "到帐合计", "上期发出本月未到帐", "本月未到帐", "未到帐合计", "上期发出本月未开票",
                                  "本月未开票", "未开票合计"};
    // Each view has its grouping columns followed by the twelve measures. The rows are: salesmen
    // 张三 and 李四 (2), customers 甲 and 乙 (2), and their pairs that occur (3).
    struct Case { const char* view; int groups; int rows; } cases[] = {
        {"View_CollageMonthSal", 1, 2}, {"View_CollageMonthCus", 1, 2}, {"View_CollageMonthAll", 2, 3}};
    for (const auto& c : cases) {
        const QStringList cols = columnNames(c.view);
        ASSERT_EQ(cols.size(), c.groups + 12) << c.view;
        EXPECT_EQ(cols.mid(cols.size() - 12), measures) << c.view;
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(c.view)).toInt(), c.rows) << c.view;
    }
    // 张三's three inserted values add up to 10 + 7 + 2 = 19.
    EXPECT_EQ(db.scalar("SELECT 上期发出本月开票 + 到帐合计 + 未开票合计 FROM View_CollageMonthSal "
                        "WHERE 销售员 = '张三'").toDouble(), 19.0);
    // Customer 甲 gathers rows of both salesmen, 10 + 7 + 3 = 20.
    EXPECT_EQ(db.scalar("SELECT 未到帐合计 + 上期发出本月开票 + 到帐合计 FROM View_CollageMonthCus "
                        "WHERE 客户名称 = '甲'").toDouble(), 20.0);
    // A measure never given comes out 0, not NULL.
    EXPECT_EQ(db.scalar("SELECT 本月开票 FROM View_CollageMonthAll WHERE 销售员 = '李四'").toDouble(), 0.0);
}

TEST(SchemaViews, ExportsFilterOnRecordDate)
{
    TestDb db;
    db.exec(R"(
        INSERT INTO sale_Sales (SalesID, Name) VALUES ('S', '张三');
        INSERT INTO sale_Customer (CustomerID, SalesID, Title) VALUES ('C1', 'S', '甲公司');
        INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, RecordDate) VALUES ('K1', 'S', 'C1', '2024-03-01');
        INSERT INTO sale_ContractList (ContractID, Num, Price) VALUES ('K1', 2, 5);
        INSERT INTO sale_Consignment (ConsigID, SalesID, CustomerID, RecordDate) VALUES ('S1', 'S', 'C1', '2024-03-02');
        INSERT INTO sale_ConsignmentList (ConsigID, SalesID, CustomerID, ContractID, Num, Price, RecordDate)
            VALUES ('S1', 'S', 'C1', 'K1', 2, 5, '2024-03-02');
        INSERT INTO sale_Invoice (InvoiceID, SalesID, CustomerID, RecordDate) VALUES ('F1', 'S', 'C1', '2024-03-03');
        INSERT INTO sale_InvoiceList (InvoiceID, RecordDate, CustomerID, Name, Num, Price)
            VALUES ('F1', '2024-03-03', 'C1', 'x', 2, 5), ('F1', '2024-03-03', '0', '运费', 1, 8);
        INSERT INTO sale_Payment (UniqueCollection, SalesID, CustomerID, RecordDate, Amount) VALUES (1, 'S', 'C1', '2024-03-04', 10);
        INSERT INTO sale_FeeManager (SalesID, CustomerID, RecordDate, FeeFund, ScaleCompany) VALUES ('S', 'C1', '2024-03-05', 100, 60);
        INSERT INTO sale_TrafficList (ConsigID, SalesID, CustomerID, RecordDate, Fee) VALUES ('S1', 'S', 'C1', '2024-03-06', 20);
        INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendAmount, Arrearage) VALUES ('S', 'C1', 'S1', 10, 10);
    )");
    // The invoice view has 2 rows: the product line and the attachment line whose CustomerID is
    // '0'.
    struct Case { const char* view; int rows; } dated[] = {
        {"View_ExcelContract", 1}, {"View_ExcelConsigMain", 1}, {"View_ExcelConsigList", 1},
        {"View_ExcelInvoice", 2}, {"View_ExcelPayment", 1}, {"View_ExcelFee", 1}, {"View_ExcelTraffic", 1}};
    for (const auto& c : dated) {
        EXPECT_TRUE(columnNames(c.view).contains("RecordDate")) << c.view;
        const QString sql = QStringLiteral("SELECT count(*) FROM %1 WHERE RecordDate BETWEEN :b AND :e").arg(c.view);
        // QDate parameters are compared with the stored 'YYYY-MM-DD' text; the April range must
        // match nothing.
        EXPECT_EQ(db.scalar(sql, {{"b", QDate(2024, 3, 1)}, {"e", QDate(2024, 3, 31)}}).toInt(), c.rows) << c.view;
        EXPECT_EQ(db.scalar(sql, {{"b", QDate(2024, 4, 1)}, {"e", QDate(2024, 4, 30)}}).toInt(), 0) << c.view;
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM View_ExcelRecv").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT 销售员 FROM View_ExcelCustomer").toString(), QStringLiteral("张三"));
    // Attachment lines are the header's customer's.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM View_ExcelInvoice WHERE 客户名称 = '甲公司'").toInt(), 2);
    // 2 pieces at 5 give 10.
    EXPECT_TRUE(near(db.scalar("SELECT 发货金额 FROM View_ExcelConsigMain").toDouble(), 10));
    EXPECT_TRUE(near(db.scalar("SELECT 公司承担金额 FROM View_ExcelFee").toDouble(), 60));
    // A salesman code entered twice does not double the rows.
    cs::db::execute("INSERT INTO sale_Sales (SalesID, Name) VALUES ('S', '张三')");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM View_ExcelConsigList").toInt(), 1);
}

TEST(SchemaViews, ComparisonExportsSumTheWorkTables)
{
    TestDb db;
    db.exec(R"(
        INSERT INTO Report_Comparat (Name, PMOneNum, PMOneAmount) VALUES ('张三', 2, 20);
        INSERT INTO Report_Comparat (Name, NYTwoNum, NYTwoAmount) VALUES ('张三', 1, 15);
        INSERT INTO Report_MonthColTot (Name, Title, SendAmount, TolArr) VALUES ('张三', '甲', 100, 30), ('张三', '乙', 50, 0);
    )");
    // The two rows of 张三 fold into one, adding 20 + 15 = 35.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM View_ExcelCompart").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT 本年月份产品一金额 + 上年累计产品二金额 FROM View_ExcelCompart").toDouble(), 35.0);
    EXPECT_EQ(columnNames("View_ExcelCompart").size(), 21);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM View_ExcelMonthOne").toInt(), 2);
    // 100 + 50 = 150 over both of 张三's customers.
    EXPECT_EQ(db.scalar("SELECT 销售总金额 FROM View_ExcelMonthTwo WHERE 销售员 = '张三'").toDouble(), 150.0);
}

// The views use no function of the program's own, so a plain connection (a backup tool, the
// sqlite3 shell) reads them too.
TEST(SchemaViews, ReadableWithoutTheProgramsFunctions)
{
    TestDb db;
    QStringList views;
    {
        cs::db::Query q("SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY name");
        q.exec();
        while (q.next())
            views << q.value(0).toString();
    }
    // The count fixes the number of views: adding or dropping one must update it.
    EXPECT_EQ(views.size(), 17);
    {
        // A second connection under its own name, through Qt's stock QSQLITE driver, opens the
        // same file without the program's functions.
        QSqlDatabase plain = QSqlDatabase::addDatabase("QSQLITE", "schema_plain");
        plain.setDatabaseName(db.path());
        ASSERT_TRUE(plain.open());
        for (const QString& v : views) {
            QSqlQuery q(plain);
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1").arg(v))) << v.toStdString();
        }
    }
    // The inner block has already destroyed the connection object and its queries, so Qt can
    // remove the connection without it still being in use.
    QSqlDatabase::removeDatabase("schema_plain");
}
