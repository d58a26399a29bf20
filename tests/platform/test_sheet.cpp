#include "platform/sheet/RowPipe.h"
#include "platform/sheet/Workbook.h"
#include "platform/XlsxReader.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using cs::sheet::SheetError;
using cs::sheet::Workbook;
using cs::test::XlsxCell;
using cs::test::XlsxSheet;

namespace {

double serial(const QDate& d) { return QDate(1899, 12, 30).daysTo(d); }

QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST(Sheet, CellKindsArriveWithTheirTypesAndValues)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kinds.xlsx");
    const QDate day(2002, 11, 13);
    const QTime time(8, 57, 18);
    {
        Workbook book(path);
        book.writeText(0, 0, QStringLiteral("客户名称"));
        book.writeNumber(0, 1, 42);
        book.writeNumber(0, 2, -1234.56);
        book.writeDate(0, 3, day);
        book.writeTime(0, 4, time);
        book.writeDateTime(0, 5, QDateTime(day, time));
        // column 6 left empty, as a NULL leaves it
        book.writeText(0, 7, QStringLiteral("after the gap"));
        book.writeDate(1, 0, QDate(1850, 1, 2));
        book.writeText(1, 1, QString());
        book.save();
    }
    const XlsxSheet s = XlsxSheet::read(path);
    ASSERT_TRUE(s.ok) << s.error.toStdString();

    struct Expect {
        int col;
        XlsxCell::Type type;
        QString value;        // for text
        double number;        // for numbers
        QString format;
    };
    const double dayFraction = (8 * 3600 + 57 * 60 + 18) / 86400.0;
    const Expect table[] = {
        {0, XlsxCell::Text, QStringLiteral("客户名称"), 0, {}},
        {1, XlsxCell::Number, {}, 42, {}},
        {2, XlsxCell::Number, {}, -1234.56, {}},
        {3, XlsxCell::Number, {}, serial(day), "yyyy-mm-dd"},
        {4, XlsxCell::Number, {}, dayFraction, "hh:mm:ss"},
        {5, XlsxCell::Number, {}, serial(day) + dayFraction, "yyyy-mm-dd hh:mm:ss"},
        {7, XlsxCell::Text, QStringLiteral("after the gap"), 0, {}},
    };
    for (const Expect& e : table) {
        SCOPED_TRACE(e.col);
        const XlsxCell* c = s.cell(0, e.col);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->type, e.type);
        if (e.type == XlsxCell::Text)
            EXPECT_EQ(c->value, e.value);
        else
            EXPECT_NEAR(c->number(), e.number, 1e-9);
        EXPECT_EQ(c->numFormat, e.format);
    }
    EXPECT_FALSE(s.has(0, 6));
    // The sheet cannot hold a date before 1900: it stays readable as text rather than being lost.
    ASSERT_TRUE(s.has(1, 0));
    EXPECT_EQ(s.cell(1, 0)->type, XlsxCell::Text);
    EXPECT_EQ(s.text(1, 0), QStringLiteral("1850-01-02"));
    // A date column widens to show the whole date even when widths are not fitted.
    EXPECT_GE(s.widths.value(3), 10.0);
    EXPECT_FALSE(s.widths.contains(0));
}

TEST(Sheet, FontAndFittedWidthsApplyToTheSheet)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("font.xlsx");
    {
        Workbook book(path);
        book.setFont({QStringLiteral("宋体"), 9, true, true, false, false});
        book.setColumnsFitContent(true);
        book.writeTextRow(0, {QStringLiteral("编号"), QStringLiteral("客户名称"), QStringLiteral("备注")});
        book.writeText(1, 0, QStringLiteral("1"));
        book.writeText(1, 1, QStringLiteral("澄穗机械制造有限公司华东分公司"));
        book.writeText(1, 2, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
        book.save();
    }
    const XlsxSheet s = XlsxSheet::read(path);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    const XlsxCell* c = s.cell(1, 1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->fontName, QStringLiteral("宋体"));
    EXPECT_DOUBLE_EQ(c->fontSize, 9);
    EXPECT_TRUE(c->bold);
    EXPECT_TRUE(c->italic);
    EXPECT_FALSE(c->underline);
    // Fifteen Chinese characters are wider than twenty-six Latin letters; a short column keeps
    // at least the default width.
    EXPECT_GT(s.widths.value(1), s.widths.value(2));
    EXPECT_GT(s.widths.value(2), s.widths.value(0));
    EXPECT_GE(s.widths.value(0), 8.43);
}

// A number cell takes the format of the program's display pattern, one format per pattern, with
// the sheet's font; the column is wide enough for the number as the format shows it, separators
// and decimals included, so it never reads "###".
TEST(Sheet, NumbersReadAsTheirDisplayPatternShowsThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("numbers.xlsx");
    {
        Workbook book(path);
        book.setFont({QStringLiteral("宋体"), 9, false, false, false, false});
        book.setColumnsFitContent(true);
        const int amount = book.numberFormat(QStringLiteral("#,###.00"));
        const int quantity = book.numberFormat(QStringLiteral("#,##0.000"));
        EXPECT_GT(amount, 0);
        EXPECT_NE(quantity, amount);
        EXPECT_EQ(book.numberFormat(QStringLiteral("#,###.00")), amount);
        EXPECT_EQ(book.numberFormat(QString()), 0);   // General
        book.writeNumber(0, 0, 7900.2, amount);
        book.writeNumber(0, 1, 0, amount);
        book.writeNumber(0, 2, 1234567.5, quantity);
        book.writeNumber(0, 3, 42);
        book.writeNumber(1, 0, -12345678.9, amount);
        book.save();
    }
    const XlsxSheet s = XlsxSheet::read(path);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    const struct {
        int row, col;
        double value;
        QString format;
    } cases[] = {
        {0, 0, 7900.2, "#,###.00"},      // reads 7,900.20
        {0, 1, 0, "#,###.00"},           // reads .00
        {0, 2, 1234567.5, "#,##0.000"},  // reads 1,234,567.500
        {0, 3, 42, ""},
        {1, 0, -12345678.9, "#,###.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.row).arg(c.col).toStdString());
        const XlsxCell* cell = s.cell(c.row, c.col);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->type, XlsxCell::Number);
        EXPECT_DOUBLE_EQ(cell->number(), c.value);
        EXPECT_EQ(cell->numFormat, c.format);
        EXPECT_EQ(cell->fontName, QStringLiteral("宋体"));
    }
    // "-12,345,678.90" and "1,234,567.500" are fourteen and thirteen characters.
    EXPECT_GE(s.widths.value(0), 14.0 * 9 / 11);
    EXPECT_GE(s.widths.value(2), 13.0 * 9 / 11);
}

TEST(Sheet, NothingAppearsUntilSaveAndAFailureLeavesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.xlsx");
    {
        Workbook book(path);
        book.writeText(0, 0, "x");
        EXPECT_FALSE(QFile::exists(path));
        // dropped without save: no file, no leftovers
    }
    EXPECT_TRUE(entries(dir.path()).isEmpty()) << entries(dir.path()).join(',').toStdString();

    // An existing file is replaced by the complete new one.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();
    {
        Workbook book(path);
        book.writeText(0, 0, "new");
        book.save();
    }
    EXPECT_EQ(XlsxSheet::read(path).text(0, 0), "new");
    EXPECT_EQ(entries(dir.path()), QStringList{"out.xlsx"});

    // A folder that does not exist: an error, and nothing written.
    EXPECT_THROW(Workbook(dir.filePath("missing/out.xlsx")), SheetError);
}

TEST(Sheet, RowsAreWrittenInOrderAndOverlongTextIsCut)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("rows.xlsx");
    Workbook book(path);
    book.writeText(3, 2, "c");
    book.writeText(3, 0, "a");   // columns of the current row may come in any order
    EXPECT_THROW(book.writeText(2, 0, "late"), SheetError);
    EXPECT_THROW(book.writeNumber(4, 16384, 1), SheetError);
    book.writeText(5, 0, QString(Workbook::kMaxText + 10, QLatin1Char('x')));
    book.save();

    const XlsxSheet s = XlsxSheet::read(path);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    EXPECT_EQ(s.text(3, 0), "a");
    EXPECT_EQ(s.text(3, 2), "c");
    EXPECT_FALSE(s.has(2, 0));
    EXPECT_EQ(s.text(5, 0).size(), Workbook::kMaxText);
}

// The sheet is packed at zlib's fastest level (minizip records the level in the entry's flags),
// and the package still reads back whole.
TEST(Sheet, TheSheetIsPackedAtTheFastestLevel)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("packed.xlsx");
    {
        Workbook book(path);
        for (int r = 0; r < 2000; ++r) {
            book.writeText(r, 0, QStringLiteral("客户%1").arg(r % 37));
            book.writeNumber(r, 1, r * 1.25);
        }
        book.save();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray zip = f.readAll();
    const auto le16 = [&](qsizetype at) { return int(uchar(zip[at])) | int(uchar(zip[at + 1])) << 8; };
    const QByteArray name("xl/worksheets/sheet1.xml");
    qsizetype at = -1;
    for (qsizetype p = zip.indexOf("PK\x03\x04"); p >= 0 && p + 30 <= zip.size(); p = zip.indexOf("PK\x03\x04", p + 4))
        if (zip.mid(p + 30, le16(p + 26)) == name) {
            at = p;
            break;
        }
    ASSERT_GE(at, 0);
    EXPECT_EQ(le16(at + 8), 8);          // deflated
    EXPECT_EQ(le16(at + 6) & 6, 6);      // at the fastest level
    const XlsxSheet s = XlsxSheet::read(path);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    EXPECT_EQ(s.text(1999, 0), QStringLiteral("客户1"));
    EXPECT_EQ(s.cell(1999, 1)->number(), 1999 * 1.25);
}

// Rows read on one thread and written on another arrive whole and in order, past the few batches
// that may wait; what the writer throws reaches the reader, and a reader that gives up leaves
// no thread behind, however many rows were waiting.
TEST(RowPipe, RowsArriveInOrderAndTheWritersErrorReachesTheReader)
{
    {
        std::vector<QString> written;
        cs::sheet::RowPipe pipe(2, [&](int row, const QVariant* v) {
            EXPECT_EQ(row, int(written.size()));
            written.push_back(v[0].toString() + v[1].toString());
        });
        for (int r = 0; r < 12345; ++r) {
            QVariant* v = pipe.addRow();
            v[0] = QString::number(r);
            if (r % 2)
                v[1] = QStringLiteral("x");
        }
        pipe.finish();
        ASSERT_EQ(written.size(), 12345u);
        EXPECT_EQ(written[0], "0");
        EXPECT_EQ(written[12344], "12344");
        EXPECT_EQ(written[777], "777x");
    }
    {
        cs::sheet::RowPipe pipe(1, [](int row, const QVariant*) {
            if (row == 1500)
                throw cs::sheet::SheetError(QStringLiteral("磁盘已满"));
        });
        bool thrown = false;
        try {
            for (int r = 0; r < 1000000; ++r)
                pipe.addRow()[0] = r;
            pipe.finish();
        } catch (const cs::sheet::SheetError& e) {
            thrown = e.text().contains(QStringLiteral("磁盘已满"));
        }
        EXPECT_TRUE(thrown);
    }
    {
        std::atomic<int> count{0};
        cs::sheet::RowPipe pipe(1, [&](int, const QVariant*) {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            ++count;
        });
        for (int r = 0; r < 5000; ++r)
            pipe.addRow()[0] = r;
        // Left without finish, as when reading fails: the destructor stops the writer.
    }
}
