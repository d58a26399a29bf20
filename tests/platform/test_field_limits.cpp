#include "support/TestSupport.h"
#include "platform/db/Dataset.h"
#include "platform/db/FieldRules.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/KeyFilters.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

using cs::db::Dataset;
using cs::db::DsState;
using cs::test::MessageScript;
using cs::test::TestDb;

namespace {
void type(QLineEdit* e, const QString& text)
{
    e->setText(text);
    emit e->textEdited(text);
}

void paste(QLineEdit* e, const QString& text)
{
    QApplication::clipboard()->setText(text);
    e->paste();
}
} // namespace

TEST(FieldRules, ReadFromTheColumnsOfTheSchema)
{
    TestDb db;
    using K = cs::db::FieldRule::Kind;
    const auto name = cs::db::columnRule("sale_Sales", "name");
    EXPECT_EQ(name.kind, K::Text);
    EXPECT_EQ(name.maxLength, 8);
    // SalesID's width is not taken for Name, nor GroupName's for Name.
    EXPECT_EQ(cs::db::columnRule("sale_ProductOne", "Name").maxLength, 50);
    const auto scale = cs::db::columnRule("sale_ContractPay_1Sample", "PayScale");
    EXPECT_EQ(scale.kind, K::Integer);
    EXPECT_TRUE(scale.hasRange);
    EXPECT_EQ(scale.min, -32768);
    EXPECT_EQ(scale.max, 32767);
    EXPECT_EQ(cs::db::columnRule("sale_Customer", "Arrearage").kind, K::Number);
    EXPECT_EQ(cs::db::columnRule("sale_Customer", "RecordDate").kind, K::Date);
    EXPECT_EQ(cs::db::columnRule("sale_ContractExample", "Content").maxLength, 0);
    EXPECT_EQ(cs::db::columnRule("sale_Customer", "NoSuchColumn").kind, K::Any);
    EXPECT_EQ(cs::db::columnRule("NoSuchTable", "Name").kind, K::Any);

    // A declared size narrows the column's width; a query's field takes its declared type.
    Dataset ds;
    ds.setTable("sale_Customer");
    ds.field("Title").size = 30;
    EXPECT_EQ(cs::db::fieldRule(ds, "Title").maxLength, 30);
    Dataset q;
    q.setSql("SELECT RecordDate, Arrearage * 2 AS Twice FROM sale_Customer");
    q.open();
    EXPECT_EQ(cs::db::fieldRule(q, "RecordDate").kind, K::Date);
    EXPECT_EQ(cs::db::fieldRule(q, "Twice").kind, K::Any);
}

// Every column of the supplied schema: the width and range read from the declaration are exactly
// where the database starts refusing.
TEST(FieldRules, MatchWhatTheDatabaseRefusesInEveryColumn)
{
    TestDb db;
    using K = cs::db::FieldRule::Kind;
    QStringList tables;
    {
        cs::db::Query q("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name");
        q.exec();
        while (q.next())
            tables << q.value(0).toString();
    }
    ASSERT_GT(tables.size(), 20);
    auto takes = [](const QString& table, const QString& column, const QVariant& v) {
        cs::db::execute("SAVEPOINT probe");
        bool ok = true;
        try {
            cs::db::Query(QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (:v)").arg(table, column), cs::db::Params{{"v", v}}).exec();
        } catch (const cs::db::DbError&) {
            ok = false;
        }
        cs::db::execute("ROLLBACK TO probe");
        cs::db::execute("RELEASE probe");
        return ok;
    };
    int widths = 0, ranges = 0;
    cs::db::execute("BEGIN");
    for (const QString& t : tables) {
        cs::db::Query q("SELECT name, pk FROM pragma_table_info(:t)", cs::db::Params{{"t", t}});
        q.exec();
        while (q.next()) {
            const QString c = q.value(0).toString();
            if (q.value(1).toInt() > 0)
                continue;   // keys are numbered by the database
            SCOPED_TRACE((t + "." + c).toStdString());
            const cs::db::FieldRule r = cs::db::columnRule(t, c);
            ASSERT_NE(r.kind, K::Any);
            if (r.kind == K::Text && r.maxLength > 0) {
                ++widths;
                EXPECT_TRUE(takes(t, c, QString(r.maxLength, u'字')));
                EXPECT_FALSE(takes(t, c, QString(r.maxLength + 1, u'字')));
            } else if (r.kind == K::Text) {
                EXPECT_TRUE(takes(t, c, QString(5000, u'x')));
            }
            if (r.kind == K::Integer && r.hasRange) {
                ++ranges;
                EXPECT_TRUE(takes(t, c, r.max));
                EXPECT_TRUE(takes(t, c, r.min));
                EXPECT_FALSE(takes(t, c, r.max + 1));
                EXPECT_FALSE(takes(t, c, r.min - 1));
            }
            if (r.kind == K::Number)
                EXPECT_FALSE(takes(t, c, "12abc"));
            if (r.kind == K::Date)
                EXPECT_TRUE(takes(t, c, "2024-03-05"));
        }
    }
    cs::db::execute("ROLLBACK");
    EXPECT_GT(widths, 200);
    EXPECT_GT(ranges, 40);
}

// What a clerk types into a data-aware edit: refused with one Chinese message and nothing
// written, or stored in the column's own form.
TEST(DbEdit, TextTheColumnCannotTakeStopsThePostWithOneMessage)
{
    TestDb db;
    db.exec("INSERT INTO sale_ContractPay_1Sample (Name, PayScale, Payday) VALUES ('首付', 30, 10);"
            "INSERT INTO sale_Customer (CustomerID, Title, Arrearage, RecordDate) VALUES ('C1', 'ACME', 100.5, '2024-01-02');");
    struct Case {
        const char* table;
        const char* field;
        QString typed;
        QString message;   // empty: taken
        QString stored;    // the column's value afterwards, as text
    };
    const Case cases[] = {
        {"sale_ContractPay_1Sample", "PayScale", "12a", "“12a”不是有效的整数。", "30"},
        {"sale_ContractPay_1Sample", "PayScale", "1.5", "“1.5”不是有效的整数。", "30"},
        {"sale_ContractPay_1Sample", "PayScale", "40000", "“40000”超出了允许的范围（-32768至32767）。", "30"},
        {"sale_ContractPay_1Sample", "PayScale", " 15 ", "", "15"},
        {"sale_Customer", "Arrearage", "8OOOO", "“8OOOO”不是有效的数值。", "100.5"},
        {"sale_Customer", "Arrearage", "1,200.5", "", "1200.5"},
        {"sale_Customer", "RecordDate", "2024-02-30", "“2024-02-30”不是有效的日期。", "2024-01-02"},
        {"sale_Customer", "RecordDate", "2024/3/5", "", "2024-03-05"},
        {"sale_Customer", "RecordDate", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.field, c.typed).toStdString());
        MessageScript msgs;
        Dataset ds;
        ds.setTable(c.table);
        ds.open();
        cs::ui::DbEdit edit;
        edit.bind(&ds, c.field);
        type(&edit, c.typed);
        ASSERT_EQ(ds.state(), DsState::Edit);
        const bool posted = ds.post();
        EXPECT_EQ(posted, c.message.isEmpty());
        EXPECT_EQ(msgs.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(ds.state(), c.message.isEmpty() ? DsState::Browse : DsState::Edit);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT %1 FROM %2").arg(c.field, c.table)).toString(), c.stored);
        if (c.field == QLatin1String("PayScale") && posted)
            EXPECT_EQ(db.scalar("SELECT typeof(PayScale) FROM sale_ContractPay_1Sample").toString(), "integer");
    }

    // Text cannot be typed longer than the column: the salesman's name takes eight characters.
    db.exec("INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '张三')");
    Dataset sales;
    sales.setTable("sale_Sales");
    sales.open();
    cs::ui::DbEdit name;
    name.bind(&sales, "Name");
    EXPECT_EQ(name.maxLength(), 8);
    name.selectAll();
    QTest::keyClicks(&name, "abcdefghij");
    EXPECT_EQ(name.text(), "abcdefgh");
    ASSERT_TRUE(sales.post());
    EXPECT_EQ(db.scalar("SELECT Name FROM sale_Sales").toString(), "abcdefgh");

    // A memo cannot stop the typing: a text longer than its column is refused at the post.
    db.exec("INSERT INTO sale_LetterRegist (ID, Backup) VALUES ('L1', '旧')");
    MessageScript msgs;
    Dataset letters;
    letters.setTable("sale_LetterRegist");
    letters.open();
    cs::ui::DbMemo backup;
    backup.bind(&letters, "Backup");
    backup.setPlainText(QString(101, u'备'));
    EXPECT_FALSE(letters.post());
    EXPECT_EQ(msgs.texts(), QStringList{"输入的文字太长，最多100个字符。"});
    EXPECT_EQ(db.scalar("SELECT Backup FROM sale_LetterRegist").toString(), "旧");
    backup.setPlainText(QString(100, u'备'));
    EXPECT_TRUE(letters.post());
    EXPECT_EQ(db.scalar("SELECT length(Backup) FROM sale_LetterRegist").toInt(), 100);
}

TEST(DbEdit, ARefusedTextIsSaidOnceWhateverFollows)
{
    TestDb db;
    db.exec("INSERT INTO sale_Customer (CustomerID, Arrearage) VALUES ('C1', 100)");
    MessageScript msgs;
    Dataset ds;
    ds.setTable("sale_Customer");
    ds.open();
    cs::ui::DbEdit limit, title;
    limit.bind(&ds, "Arrearage");
    title.bind(&ds, "Title");
    type(&title, "New title");
    type(&limit, "8OOOO");
    // Leaving the edit (a click on a save button takes the focus first), then the save's post.
    emit limit.editingFinished();
    EXPECT_FALSE(ds.post());
    EXPECT_EQ(msgs.texts(), QStringList{"“8OOOO”不是有效的数值。"});
    // The clerk has been told: another post, leaving the edit again, a save made later refuse the
    // same text without a word.
    EXPECT_FALSE(ds.post());
    emit limit.editingFinished();
    cs::test::settle();
    EXPECT_FALSE(ds.post());
    EXPECT_EQ(msgs.texts().size(), 1);
    // Nothing of the record was written meanwhile.
    EXPECT_EQ(ds.state(), DsState::Edit);
    EXPECT_TRUE(db.scalar("SELECT Title FROM sale_Customer").isNull());
    EXPECT_EQ(limit.text(), "8OOOO");
    // Another wrong text is told.
    type(&limit, "9OOOO");
    EXPECT_FALSE(ds.post());
    EXPECT_EQ(msgs.texts(), (QStringList{"“8OOOO”不是有效的数值。", "“9OOOO”不是有效的数值。"}));
    type(&limit, "80000");
    ASSERT_TRUE(ds.post());
    EXPECT_EQ(db.scalar("SELECT Title || '/' || Arrearage FROM sale_Customer").toString(), "New title/80000.0");
}

TEST(DbGrid, CellEditorsTakeTheColumnsLimits)
{
    TestDb db;
    db.exec("INSERT INTO sale_LetterRegist (ID, Name, Amount, RecordDate) VALUES ('L1', '王', 5, '2024-01-02')");
    MessageScript msgs;
    Dataset ds;
    ds.setTable("sale_LetterRegist");
    ds.setVisibleFields({"ID", "Name", "Amount", "RecordDate"});
    ds.open();
    cs::ui::DbGrid grid;
    grid.setDataset(&ds);
    grid.show();
    QApplication::setActiveWindow(&grid);

    auto open = [&](const char* field) {
        const QModelIndex i = ds.index(0, ds.columnOfField(field));
        grid.setCurrentIndex(i);
        static_cast<QAbstractItemView&>(grid).edit(i);
        auto* e = qobject_cast<QLineEdit*>(grid.indexWidget(i));
        EXPECT_TRUE(e) << field;
        if (e)
            e->selectAll();
        return e;
    };

    QLineEdit* name = open("Name");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->maxLength(), 20);
    QTest::keyClick(name, Qt::Key_Escape);

    // Letters do not enter a whole-number cell, typed or pasted.
    QLineEdit* amount = open("Amount");
    ASSERT_TRUE(amount);
    QTest::keyClicks(amount, "1a2.b");
    EXPECT_EQ(amount->text(), "12");
    paste(amount, "3x");
    EXPECT_EQ(amount->text(), "12");
    EXPECT_TRUE(amount->inputMethodHints() & Qt::ImhPreferLatin);
    // What still is no value of the column is refused with a message once the editor is
    // closed, and the cell opens again on the text; Enter does not move on.
    const QModelIndex amountCell = ds.index(0, ds.columnOfField("Amount"));
    auto cellText = [&]() -> QLineEdit* { return qobject_cast<QLineEdit*>(grid.indexWidget(amountCell)); };
    amount->selectAll();
    QTest::keyClicks(amount, "3000000000");
    QTest::keyClick(amount, Qt::Key_Return);
    cs::test::settle();
    EXPECT_EQ(msgs.texts(), QStringList{"“3000000000”超出了允许的范围（-2147483648至2147483647）。"});
    ASSERT_TRUE(cellText());
    EXPECT_EQ(cellText()->text(), "3000000000");
    EXPECT_EQ(grid.currentIndex(), amountCell);
    QTest::keyClick(cellText(), Qt::Key_Return);   // the same text again: refused without a word
    cs::test::settle();
    EXPECT_EQ(msgs.texts().size(), 1);
    ASSERT_TRUE(cellText());
    EXPECT_EQ(grid.currentIndex(), amountCell);
    EXPECT_EQ(db.scalar("SELECT Amount FROM sale_LetterRegist").toInt(), 5);
    cellText()->selectAll();
    QTest::keyClicks(cellText(), "30");
    QTest::keyClick(cellText(), Qt::Key_Return);
    EXPECT_EQ(ds.value("Amount").toLongLong(), 30);

    // A date cell takes the characters of a date and stores the date in its own form.
    QLineEdit* date = open("RecordDate");
    ASSERT_TRUE(date);
    QTest::keyClicks(date, "2024-2-30x");
    EXPECT_EQ(date->text(), "2024-2-30");
    QTest::keyClick(date, Qt::Key_Return);
    cs::test::settle();
    EXPECT_EQ(msgs.last(), "“2024-2-30”不是有效的日期。");
    date = qobject_cast<QLineEdit*>(grid.indexWidget(ds.index(0, ds.columnOfField("RecordDate"))));
    ASSERT_TRUE(date);
    date->selectAll();
    QTest::keyClicks(date, "2024-2-3");
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_EQ(ds.state(), DsState::Browse);
    EXPECT_EQ(db.scalar("SELECT Amount || ' ' || RecordDate FROM sale_LetterRegist").toString(), "30 2024-02-03");
    EXPECT_EQ(msgs.texts().size(), 2);

    // A refused text whose editor closed as the cursor moved on still holds the record: the
    // save that follows at once is refused with one message, and the cell opens on the text.
    QLineEdit* again = open("Amount");
    ASSERT_TRUE(again);
    again->setText("3000000000");
    grid.setCurrentIndex(ds.index(0, ds.columnOfField("Name")));
    EXPECT_FALSE(grid.indexWidget(amountCell));
    EXPECT_FALSE(ds.post());
    EXPECT_EQ(ds.state(), DsState::Edit);
    cs::test::settle();
    EXPECT_EQ(msgs.texts().size(), 3);
    auto* reopened = cellText();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->text(), "3000000000");
    // Esc takes the edit back; the record is free again.
    QTest::keyClick(reopened, Qt::Key_Escape);
    EXPECT_EQ(ds.state(), DsState::Browse);
    EXPECT_TRUE(ds.edit());
    EXPECT_TRUE(ds.post());
    EXPECT_EQ(db.scalar("SELECT Amount FROM sale_LetterRegist").toInt(), 30);
}

// A number a money column cannot hold to the cent is refused, in an edit and in a grid cell
// alike, whatever its spelling; the largest it can hold is taken.
TEST(DataControls, NumbersBeyondWhatAnAmountHoldsAreRefusedInEditsAndCells)
{
    TestDb db;
    db.exec("INSERT INTO sale_Customer (CustomerID, Arrearage) VALUES ('C1', 100)");
    const QString range = QStringLiteral("超出了允许的范围（绝对值不能超过1,000,000,000,000）。");
    auto refused = [&](const QString& t) { return QStringLiteral("“%1”").arg(t) + range; };
    auto noNumber = [](const QString& t) { return QStringLiteral("“%1”不是有效的数值。").arg(t); };
    const QString huge = QStringLiteral("1") + QString(308, u'0');
    struct Case {
        QString typed;
        QString message;   // empty: taken
        double stored;
    };
    const Case cases[] = {
        {"1e308", noNumber("1e308"), 100},
        {huge, refused(huge), 100},
        {"inf", noNumber("inf"), 100},
        {"nan", noNumber("nan"), 100},
        {"1000000000001", refused("1000000000001"), 100},
        {"-10000000000000", refused("-10000000000000"), 100},
        {"999999999999.99", "", 999999999999.99},
        {"-1,000,000,000,000", "", -1e12},
    };
    auto stored = [&] { return db.scalar("SELECT Arrearage FROM sale_Customer").toDouble(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.left(20).toStdString());
        db.exec("UPDATE sale_Customer SET Arrearage = 100");
        {
            MessageScript msgs;
            Dataset ds;
            ds.setTable("sale_Customer");
            ds.open();
            cs::ui::DbEdit edit;
            edit.bind(&ds, "Arrearage");
            type(&edit, c.typed);
            EXPECT_EQ(ds.post(), c.message.isEmpty());
            EXPECT_EQ(msgs.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
            EXPECT_DOUBLE_EQ(stored(), c.stored);
        }
        db.exec("UPDATE sale_Customer SET Arrearage = 100");
        {
            MessageScript msgs;
            Dataset ds;
            ds.setTable("sale_Customer");
            ds.setVisibleFields({"CustomerID", "Arrearage"});
            ds.open();
            cs::ui::DbGrid grid;
            grid.setDataset(&ds);
            grid.show();
            QApplication::setActiveWindow(&grid);
            const QModelIndex cell = ds.index(0, ds.columnOfField("Arrearage"));
            grid.setCurrentIndex(cell);
            static_cast<QAbstractItemView&>(grid).edit(cell);
            auto* e = qobject_cast<QLineEdit*>(grid.indexWidget(cell));
            ASSERT_TRUE(e);
            e->setText(c.typed);   // pasted, past the key filter
            QTest::keyClick(e, Qt::Key_Return);
            cs::test::settle();
            EXPECT_EQ(msgs.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
            if (c.message.isEmpty()) {
                EXPECT_TRUE(!ds.isEditing() || ds.post());
            } else {
                EXPECT_FALSE(ds.post());
                ds.cancel();
            }
            EXPECT_DOUBLE_EQ(stored(), c.stored);
        }
    }
}

// A number or a code with a control or direction character in it could not be typed into a find
// box again and would print reversed or on two lines: it is refused, the message naming the field
// by its label or the caption before the edit. A name or an address keeps its words: a line
// break becomes a blank, the other characters go. A memo keeps its lines.
TEST(DataControls, NumbersAndCodesRefuseControlAndDirectionCharactersTextsDropThem)
{
    TestDb db;
    db.exec("INSERT INTO sale_Customer (CustomerID, Title, Addr) VALUES ('K01', '甲', '旧址');"
            "INSERT INTO sale_LetterRegist (ID, Name, Backup) VALUES ('L1', '王', '旧')");
    const QString refusedTail = QStringLiteral("不能含有控制字符、换行、文字方向字符或零宽空格等看不见的字符。");
    struct Case {
        const char* field;
        QString typed;
        QString message;   // empty: taken
        QString stored;
    };
    const Case cases[] = {
        {"CustomerID", QStringLiteral("K\u202E02"), "客户编号" + refusedTail, "K01"},
        {"CustomerID", "K\n02", "客户编号" + refusedTail, "K01"},
        {"CustomerID", QStringLiteral("\u2066K02\u2069"), "客户编号" + refusedTail, "K01"},
        {"CustomerID", "K\t02", "客户编号" + refusedTail, "K01"},
        // Invisible format characters make two numbers that look the same.
        {"CustomerID", QStringLiteral("K\u200B02"), "客户编号" + refusedTail, "K01"},
        {"CustomerID", QStringLiteral("K0\u20602"), "客户编号" + refusedTail, "K01"},
        {"CustomerID", QStringLiteral("K\u00AD02"), "客户编号" + refusedTail, "K01"},
        // So do the other characters that show as nothing.
        {"CustomerID", QStringLiteral("K0\u034F2"), "客户编号" + refusedTail, "K01"},
        {"CustomerID", QStringLiteral("K02\uFE0F"), "客户编号" + refusedTail, "K01"},
        {"CustomerID", QStringLiteral("\u3164K02"), "客户编号" + refusedTail, "K01"},
        {"CustomerID", QStringLiteral("K\u280002"), "客户编号" + refusedTail, "K01"},
        {"CustomerID", QString::fromUcs4(U"K02\U000E0100"), "客户编号" + refusedTail, "K01"},
        // A no-break or full-width space is taken as the blank it looks like: between the
        // characters it is a plain blank, at either end it goes.
        {"CustomerID", QStringLiteral("K\u00A002"), "", "K 02"},
        {"CustomerID", QStringLiteral("K\u300002"), "", "K 02"},
        {"CustomerID", QStringLiteral("\u3000K02\u00A0\u2003"), "", "K02"},
        {"Title", QStringLiteral("东方\u200D机械\u00AD厂"), "", "东方机械厂"},
        // A name keeps them: a variation selector may choose a glyph of its own.
        {"Title", QStringLiteral("葛\uFE00\u3000机械厂"), "", QStringLiteral("葛\uFE00\u3000机械厂")},
        {"CustomerID", " K02", "", " K02"},
        {"Title", QStringLiteral("东方\r\n机械厂\u200F"), "", "东方 机械厂"},
        {"Title", QStringLiteral("\u202E甲\u202C乙\u0007"), "", "甲乙"},
        {"Addr", "北京市\n\n海淀区\t1号", "", "北京市 海淀区 1号"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.field, c.typed).toStdString());
        db.exec("UPDATE sale_Customer SET CustomerID = 'K01', Title = '甲', Addr = '旧址'");
        MessageScript msgs;
        Dataset ds;
        ds.setTable("sale_Customer");
        ds.open();
        // A card: each edit with its caption before it.
        QWidget card;
        auto* layout = new QGridLayout(&card);
        auto* number = new cs::ui::DbEdit;
        auto* title = new cs::ui::DbEdit;
        auto* addr = new cs::ui::DbEdit;
        layout->addWidget(new QLabel("客户编号："), 0, 0);
        layout->addWidget(number, 0, 1);
        layout->addWidget(new QLabel("客户名称："), 1, 0);
        layout->addWidget(title, 1, 1);
        layout->addWidget(new QLabel("地址："), 2, 0);
        layout->addWidget(addr, 2, 1);
        number->bind(&ds, "CustomerID");
        title->bind(&ds, "Title");
        addr->bind(&ds, "Addr");
        cs::ui::DbEdit* edit = c.field == QLatin1String("CustomerID") ? number : c.field == QLatin1String("Title") ? title : addr;
        type(edit, c.typed);
        EXPECT_EQ(ds.post(), c.message.isEmpty());
        EXPECT_EQ(msgs.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT %1 FROM sale_Customer").arg(c.field)).toString(), c.stored);
        if (!c.message.isEmpty())
            EXPECT_EQ(edit->text(), c.typed);   // kept in the edit to be put right
    }

    // A memo keeps its lines.
    {
        Dataset ds;
        ds.setTable("sale_LetterRegist");
        ds.open();
        cs::ui::DbMemo memo;
        memo.bind(&ds, "Backup");
        memo.setPlainText("第一行\n第二行");
        ASSERT_TRUE(ds.post());
        EXPECT_EQ(db.scalar("SELECT Backup FROM sale_LetterRegist").toString(), "第一行\n第二行");
    }

    // Grid cells alike: the field's label names it; a field without one is a number.
    MessageScript msgs;
    Dataset ds;
    ds.setTable("sale_LetterRegist");
    ds.field("ID").label = "信函编号";
    ds.setVisibleFields({"ID", "Name", "TicketCode"});
    ds.open();
    cs::ui::DbGrid grid;
    grid.setDataset(&ds);
    grid.show();
    QApplication::setActiveWindow(&grid);
    auto typeIntoCell = [&](const char* field, const QString& text) {
        const QModelIndex i = ds.index(0, ds.columnOfField(field));
        grid.setCurrentIndex(i);
        static_cast<QAbstractItemView&>(grid).edit(i);
        auto* e = qobject_cast<QLineEdit*>(grid.indexWidget(i));
        EXPECT_TRUE(e) << field;
        if (!e)
            return;
        e->setText(text);
        QTest::keyClick(e, Qt::Key_Return);
        cs::test::settle();
    };
    typeIntoCell("Name", QStringLiteral("王\u2028五\uFEFF"));
    ASSERT_TRUE(!ds.isEditing() || ds.post());
    EXPECT_EQ(db.scalar("SELECT Name FROM sale_LetterRegist").toString(), "王 五");
    typeIntoCell("ID", QStringLiteral("L\u200E2"));
    EXPECT_EQ(msgs.texts(), QStringList{"信函编号" + refusedTail});
    QTest::keyClick(grid.indexWidget(ds.index(0, ds.columnOfField("ID"))), Qt::Key_Escape);
    typeIntoCell("TicketCode", "P\r1");
    EXPECT_EQ(msgs.texts(), (QStringList{"信函编号" + refusedTail, "编号" + refusedTail}));
    EXPECT_FALSE(ds.post());
    ds.cancel();
    EXPECT_EQ(db.scalar("SELECT ID || '/' || Name || '/' || coalesce(TicketCode, '-') FROM sale_LetterRegist").toString(),
              "L1/王 五/-");
}

TEST(DataControls, TheFirstKeyTypedIntoAnEmptyTableIsKept)
{
    TestDb db;
    Dataset ds;
    ds.setTable("sale_ContractExample");
    ds.open();
    ASSERT_TRUE(ds.isEmpty());
    cs::ui::DbEdit title;
    cs::ui::DbMemo content;
    title.bind(&ds, "Title");
    content.bind(&ds, "Content");
    QTest::keyClicks(&title, "Xyz");
    EXPECT_EQ(ds.state(), DsState::Insert);
    EXPECT_EQ(title.text(), "Xyz");
    QTest::keyClicks(&content, "Abc");
    ASSERT_TRUE(ds.post());
    EXPECT_EQ(db.scalar("SELECT Title || '/' || Content FROM sale_ContractExample").toString(), "Xyz/Abc");

    // Also the memo's first key, when it starts the record.
    Dataset other;
    other.setTable("sale_ContractExample");
    other.setFilter("Title", "none");
    other.open();
    ASSERT_TRUE(other.isEmpty());
    cs::ui::DbMemo memo;
    memo.bind(&other, "Content");
    QTest::keyClicks(&memo, "Qrs");
    EXPECT_EQ(other.state(), DsState::Insert);
    EXPECT_EQ(memo.toPlainText(), "Qrs");
}

TEST(DataControls, WithoutAutoEditOnlyANewOrEditedRecordTakesKeys)
{
    TestDb db;
    db.exec("INSERT INTO sale_Area (AreaID, Name) VALUES ('A1', '华东'), ('A2', '华南');"
            "INSERT INTO sale_Customer (CustomerID, AreaID, Title) VALUES ('C1', 'A1', 'ACME')");
    Dataset ds;
    ds.setTable("sale_Customer");
    ds.setAutoEdit(false);
    ds.setVisibleFields({"CustomerID", "Title"});
    ds.open();
    cs::ui::DbEdit title;
    cs::ui::DbMemo memo;
    cs::ui::DbLookupCombo area;
    title.bind(&ds, "Title");
    memo.bind(&ds, "Addr");
    area.bind(&ds, "AreaID", "SELECT AreaID, Name FROM sale_Area");
    cs::ui::DbGrid grid;
    grid.setDataset(&ds);
    grid.show();

    EXPECT_TRUE(title.isReadOnly());
    EXPECT_TRUE(memo.isReadOnly());
    EXPECT_FALSE(area.isEnabled());
    // A key that reaches the control anyway changes nothing.
    type(&title, "Typed");
    EXPECT_EQ(ds.state(), DsState::Browse);
    EXPECT_EQ(title.text(), "ACME");
    const QModelIndex cell = ds.index(0, ds.columnOfField("Title"));
    grid.setCurrentIndex(cell);
    static_cast<QAbstractItemView&>(grid).edit(cell);
    EXPECT_FALSE(grid.indexWidget(cell));
    EXPECT_EQ(ds.state(), DsState::Browse);

    // Put into edit by the window: the controls take keys until the record is posted.
    ASSERT_TRUE(ds.edit());
    EXPECT_FALSE(title.isReadOnly());
    EXPECT_FALSE(memo.isReadOnly());
    EXPECT_TRUE(area.isEnabled());
    type(&title, "ACME Ltd");
    static_cast<QAbstractItemView&>(grid).edit(cell);
    EXPECT_TRUE(grid.indexWidget(cell));
    grid.closePersistentEditor(cell);
    ASSERT_TRUE(ds.post());
    EXPECT_EQ(db.scalar("SELECT Title FROM sale_Customer").toString(), "ACME Ltd");
    EXPECT_TRUE(title.isReadOnly());
    EXPECT_FALSE(area.isEnabled());
}

TEST(KeyFilters, TypedAndPastedTextAlike)
{
    QLineEdit date, year, price, signedPrice, line;
    cs::ui::dateKeysOnly(&date);
    cs::ui::digitsOnly(&year);
    cs::ui::decimalOnly(&price);
    cs::ui::decimalOnly(&signedPrice, true);
    cs::ui::singleLineOnly(&line);

    // Each case starts from an empty edit.
    struct Case {
        QLineEdit* edit;
        bool pasted;
        QString input, result;
    };
    const Case cases[] = {
        {&date, false, "2024/a-01", "2024-01"},
        {&date, true, "2024-0a-01", ""},
        {&date, true, " 2024-03-05 ", "2024-03-05"},
        {&year, false, "20-24", "2024"},
        {&year, true, "12a", ""},
        {&year, true, "1 2", "12"},
        {&price, false, "1.2.3", "1.23"},
        {&price, false, "-7x", "7"},
        {&price, true, "1.2.3", ""},
        {&price, true, "abc", ""},
        {&price, true, "12.50", "12.50"},
        {&signedPrice, false, "-1.5-", "-1.5"},
        {&signedPrice, true, "-2.5", "-2.5"},
        {&signedPrice, true, "2-", ""},
        {&line, true, QStringLiteral("北京市\r\n海淀区\u202E 1号\u200F"), "北京市 海淀区 1号"},
        {&line, false, "Room 5", "Room 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        c.edit->clear();
        if (c.pasted)
            paste(c.edit, c.input);
        else
            QTest::keyClicks(c.edit, c.input);
        EXPECT_EQ(c.edit->text(), c.result);
    }
    // Pasted into what is there: the whole text is judged.
    price.setText("1.5");
    price.setCursorPosition(3);
    paste(&price, ".2");
    EXPECT_EQ(price.text(), "1.5");
    paste(&price, "25");
    EXPECT_EQ(price.text(), "1.525");
}
