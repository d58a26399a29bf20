#include "platform/db/Clock.h"
#include "platform/format/DateFormat.h"
#include "platform/format/NumberFormat.h"
#include "platform/format/NumberRange.h"
#include "platform/format/PlainText.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace cs::fmt;

TEST(FormatFloat, Patterns)
{
    struct Case { const char* pattern; double value; const char* expected; };
    const Case cases[] = {
        // Amounts in grids and reports: no required digit before the point.
        {"#,###.00", 0, ".00"},
        {"#,###.00", 0.5, ".50"},
        {"#,###.00", 1234.5, "1,234.50"},
        {"#,###.00", -1234.5, "-1,234.50"},
        {"#,###.00", -0.5, "-.50"},
        {"#,###.00", 100, "100.00"},
        {"#,###.00", 1000, "1,000.00"},
        {"#,###.00", 1234567.891, "1,234,567.89"},
        {"#,###.00", 999.995, "1,000.00"},
        {"#,###.00", -0.001, ".00"},            // rounds to zero: no "-.00"
        {"#,###.00", 0.005, ".01"},
        {"#,###.00", 2.675, "2.68"},            // stored as 2.67499999...
        {"#,###.00", -2.675, "-2.68"},          // half away from zero
        {"#,###.00", 1.005, "1.01"},
        {"#,###.00", 1234567890.125, "1,234,567,890.13"},
        // Quantities: PriceFormat with 0 to 6 decimals.
        {"#,##0.", 1234.5, "1,235"},
        {"#,##0.", 0, "0"},
        {"#,##0.", 0.4, "0"},
        {"#,##0.", -1234.5, "-1,235"},
        {"#,##0.", 999999.5, "1,000,000"},
        {"#,##0.0", 1.25, "1.3"},
        {"#,##0.00", 0, "0.00"},
        {"#,##0.00", 0.5, "0.50"},
        {"#,##0.00", 1234.5, "1,234.50"},
        {"#,##0.00", -1234.567, "-1,234.57"},
        {"#,##0.00", 1234567.885, "1,234,567.89"},
        {"#,##0.000", 1234.5, "1,234.500"},
        {"#,##0.0000", -0.00005, "-0.0001"},
        {"#,##0.00000", 12.345675, "12.34568"},
        {"#,##0.000000", 1.0000005, "1.000001"},
        // Edit format.
        {"#.00", 0, ".00"},
        {"#.00", 12.345, "12.35"},
        {"#.00", -3, "-3.00"},
        {"#.00", 1234.5, "1234.50"},
        // Whole numbers: nothing at all below 0.5.
        {"##", 0, ""},
        {"##", 0.4, ""},
        {"##", -0.4, ""},
        {"##", 0.5, "1"},
        {"##", 12.5, "13"},
        {"##", -2.5, "-3"},
        {"##", 1234, "1234"},
        // Empty totals and plain figures.
        {"0.00", 0, "0.00"},
        {"0.00", 1234.5, "1234.50"},
        {"0.00", -0.004, "0.00"},
        {"0.00", 2.675, "2.68"},
        {"0.00", 1e15, "1000000000000000.00"},
        {"#,##0", 1234567, "1,234,567"},
        {"#,##0", 0, "0"},
        {"#,##0", 999.5, "1,000"},
        {"#,##0", -1234.5, "-1,235"},
        // Required digits, and digits beyond the placeholders.
        {"0", 12345, "12345"},
        {"000", 7, "007"},
        {"0,000", 5, "0,005"},
        {"00.0", 5.25, "05.3"},
        {".00", 12.5, "12.50"},
        {"#0#.#0#", 1.5, "01.50"},
        {"#.##", 1.5, "1.5"},
        {"#.##", 1, "1"},
        {"#.##", 0, ""},
        {"0.0#", 1, "1.0"},
        {"0.0#", 1.25, "1.25"},
        {"0.00.0", 1.5, "1.500"},               // only the first point counts
        // Sections: positive;negative;zero.
        {"#,##0.00;(#,##0.00)", -1234.5, "(1,234.50)"},
        {"#,##0.00;(#,##0.00)", 1234.5, "1,234.50"},
        {"#,##0.00;(#,##0.00)", 0, "0.00"},
        {"0.00;;'零'", 0, "零"},
        {"0.00;;'零'", -5, "-5.00"},            // empty negative section: first section and '-'
        {"0.00;(0.00);'-'", 0.001, "-"},        // rounds to zero: zero section
        {"0.00;(0.00);'-'", -0.001, "-"},
        {"0.00;(0.00);", 0, "0.00"},            // empty zero section: first section
        // Literal text.
        {"'¥'#,##0.00", 1234.5, "¥1,234.50"},
        {"'¥'#,##0.00", -5, "-¥5.00"},
        {"0.00\"元\"", 12.5, "12.50元"},
        {"#,##0.00 元", 12.5, "12.50 元"},
        {"0.00' ; ,.#0'", 1, "1.00 ; ,.#0"},    // quoted text is not parsed
        // General form.
        {"", 1234.5, "1234.5"},
        {";0.00", 0.25, "0.25"},
        {"#,##0.00", 1e20, "1E20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.pattern), c.value), QString::fromUtf8(c.expected))
            << "pattern " << c.pattern << " value " << c.value;
}

TEST(FormatFloat, NonFiniteValuesDoNotFail)
{
    EXPECT_EQ(formatFloat("#,###.00", std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(formatFloat("#,###.00", std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(formatFloat("#,###.00", -std::numeric_limits<double>::infinity()), "-INF");
}

// The number a pattern shows, as a spreadsheet cell holds it: what the clerk read, without the
// float dust of a product.
TEST(FormatFloat, ShownValueIsTheNumberThePatternShows)
{
    const struct {
        const char* pattern;
        double value;
        double shown;
    } cases[] = {
        {"#,###.00", 200 * 34.675, 6935},       // 6934.999999999999 shows 6,935.00
        {"#,###.00", 34.675, 34.68},            // half-up on the decimal value
        {"#,###.00", -2.675, -2.68},
        {"#,###.00", -0.001, 0},                // shows .00, never -.00
        {"0.0000", 1.23456, 1.2346},
        {"#,##0", 1234.5, 1235},
        {"0.00;(0.00)", -5.125, -5.13},         // the negative section's decimals
        {"0.0;-0.00", -1.005, -1.01},
        {"", 0.1 + 0.2, 0.3},                   // the general form: 15 significant digits
        {"", 6934.999999999999, 6935},
    };
    for (const auto& c : cases) {
        const double shown = shownValue(QString::fromUtf8(c.pattern), c.value);
        EXPECT_EQ(shown, c.shown) << "pattern '" << c.pattern << "' value " << c.value;
        // What the cell holds reads back as the grid's text.
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.pattern), shown), formatFloat(QString::fromUtf8(c.pattern), c.value))
            << "pattern '" << c.pattern << "' value " << c.value;
    }
    EXPECT_TRUE(std::isnan(shownValue("#,###.00", std::nan(""))));
}

// The spreadsheet's format of a display pattern reads as formatFloat shows the number the cell
// holds (shownValue): the same grouping, the same decimals always written, ".00" for a zero
// amount, nothing for a whole number below one half, literal text quoted.
TEST(FormatFloat, SpreadsheetFormatReadsAsThePattern)
{
    const struct {
        const char* pattern;
        const char* code;
    } cases[] = {
        {"#,###.00", "#,###.00"},               // amounts: 0 reads ".00" in both
        {"#,##0.00", "#,##0.00"},
        {"#,##0.000", "#,##0.000"},             // quantities with the company's three places
        {"#,##0.", "#,##0"},                    // no places: no point
        {"##", "#"},                            // whole numbers, nothing for 0
        {"0.00", "0.00"},
        {"#.00", "#.00"},
        {"00000", "00000"},
        {"#,0000", "0,000"},                    // four digits always, grouped
        {"0.####", "General"},                  // optional places only: no point after 5
        {"", "General"},
        {"#,##0.00'元'", "#,##0.00\"元\""},
        {"\"约\"#,##0", "\"约\"#,##0"},
        {"0.00;(0.00)", "0.00;\"(\"0.00\")\""},
        {"#,##0.00;;\"零\"", "#,##0.00;\"-\"#,##0.00;\"零\""},   // no negative section: a minus
        {"0.0;-0.00", "0.0;\"-\"0.00"},
        {"0'\"'", "0\\\""},                         // a quote as text is escaped
    };
    for (const auto& c : cases)
        EXPECT_EQ(sheetNumberFormat(QString::fromUtf8(c.pattern)), QString::fromUtf8(c.code)) << "pattern '" << c.pattern << "'";
}

TEST(Money, RoundsHalfUpOnTheDecimalValueAndComparesToTheCent)
{
    struct Case { double value; double rounded; long long cents; };
    const Case cases[] = {
        {2.675, 2.68, 268},  {-2.675, -2.68, -268}, {1.005, 1.01, 101},   {0.125, 0.13, 13},
        {0.1 + 0.2, 0.3, 30}, {-0.001, 0, 0},        {1234567.885, 1234567.89, 123456789},
        {19.994999, 19.99, 1999},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(round2(c.value), c.rounded) << c.value;
        EXPECT_EQ(toCents(c.value), c.cents) << c.value;
    }
    EXPECT_DOUBLE_EQ(roundHalfUp(2.5, 0), 3);
    EXPECT_DOUBLE_EQ(roundHalfUp(-2.5, 0), -3);
    EXPECT_DOUBLE_EQ(roundHalfUp(1.23456, 4), 1.2346);

    EXPECT_TRUE(moneyEquals(0.1 + 0.2, 0.3));
    EXPECT_TRUE(moneyEquals(1.004, 1.0));
    EXPECT_FALSE(moneyEquals(1.005, 1.0));
    EXPECT_TRUE(moneyEquals(-0.001, 0));
    EXPECT_FALSE(moneyEquals(std::nan(""), std::nan("")));
}

TEST(ParseNumber, EditText)
{
    struct Case { const char* text; std::optional<double> value; };
    const Case cases[] = {
        {"1,234.50", 1234.5}, {" 12 ", 12},       {"-12.5", -12.5},   {"+3", 3},
        {".5", 0.5},          {"12.", 12},        {"1,234,567", 1234567},
        {"１２３．５", 123.5}, // full-width from an input method
        {"", std::nullopt},   {"   ", std::nullopt}, {"abc", std::nullopt},
        {"12abc", std::nullopt}, {"1,2,3", std::nullopt}, {"12,34", std::nullopt},
        {",123", std::nullopt}, {"1e5", std::nullopt}, {"--1", std::nullopt},
        {"-", std::nullopt},  {".", std::nullopt}, {"1.2.3", std::nullopt},
        {"1 234", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt},
        {"1.5,000", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto v = parseNumber(QString::fromUtf8(c.text));
        ASSERT_EQ(v.has_value(), c.value.has_value()) << "text '" << c.text << "'";
        if (v)
            EXPECT_DOUBLE_EQ(*v, *c.value) << c.text;
    }
    EXPECT_FALSE(parseNumber(QString(400, u'9')).has_value());   // beyond a double

    // Beyond what a money column holds to the cent: told apart from no number at all.
    const struct { const char* text; std::optional<double> value; bool outOfRange; } bounds[] = {
        {"1000000000000", 1e12, false},         {"-999,999,999,999.99", -999999999999.99, false},
        {"1000000000000.01", std::nullopt, true}, {"-1000000000001", std::nullopt, true},
        {"1e13", std::nullopt, false},
    };
    for (const auto& b : bounds) {
        const TypedNumber n = readNumber(QString::fromUtf8(b.text));
        EXPECT_EQ(n.value, b.value) << b.text;
        EXPECT_EQ(n.outOfRange, b.outOfRange) << b.text;
        EXPECT_EQ(parseNumber(QString::fromUtf8(b.text)), b.value) << b.text;
    }
    EXPECT_TRUE(readNumber(QString(400, u'9')).outOfRange);
    EXPECT_TRUE(withinAmountRange(-1e12));
    EXPECT_FALSE(withinAmountRange(std::nan("")));
    EXPECT_FALSE(withinAmountRange(HUGE_VAL));
}

TEST(Dates, ParseAndNormalize)
{
    struct Case { const char* text; const char* normalized; };   // nullptr: not a date
    const Case cases[] = {
        {"2024-03-05", "2024-03-05"}, {"2024-3-5", "2024-03-05"},  {"2024/3/5", "2024-03-05"},
        {"2024.3.5", "2024-03-05"},   {"20240305", "2024-03-05"},  {" 2024-03-05 ", "2024-03-05"},
        {"2024年3月5日", "2024-03-05"}, {"２０２４－０３－０５", "2024-03-05"},
        {"2024-02-29", "2024-02-29"}, {"2024-12-31", "2024-12-31"},
        {"2024-02-30", nullptr}, {"2023-02-29", nullptr}, {"20240230", nullptr},
        {"2024-13-01", nullptr}, {"2024-00-10", nullptr}, {"0000-01-01", nullptr},
        {"", nullptr},           {"abc", nullptr},        {"2024-3/5", nullptr},
        {"24-3-5", nullptr},     {"2024-03-05x", nullptr}, {"2024-003-05", nullptr},
        {"2024305", nullptr},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const auto n = normalizeDate(text);
        if (c.normalized) {
            ASSERT_TRUE(n.has_value()) << c.text;
            EXPECT_EQ(*n, QString::fromUtf8(c.normalized)) << c.text;
            EXPECT_EQ(formatDate(*parseDate(text)), *n);
        } else {
            EXPECT_FALSE(n.has_value()) << c.text;
            EXPECT_FALSE(parseDate(text).has_value()) << c.text;
        }
    }
    EXPECT_EQ(formatDate(QDate()), QString());
}

TEST(Dates, DefaultPeriodRunsFromNewYearToToday)
{
    cs::Clock::setToday(QDate(2024, 3, 5));
    const Period p = defaultPeriod();
    cs::Clock::setToday(QDate());
    EXPECT_EQ(p.from, QDate(2024, 1, 1));
    EXPECT_EQ(p.to, QDate(2024, 3, 5));
    EXPECT_EQ(firstDayOfYear(QDate(2023, 12, 31)), QDate(2023, 1, 1));
    EXPECT_EQ(defaultPeriod(QDate(2024, 1, 1)).from, QDate(2024, 1, 1));
}

// What a one-line value may not hold: every control, separator, direction and other invisible
// format character, and none of the blanks and letters a clerk types.
TEST(PlainText, ControlDirectionAndFormatCharacters)
{
    const char32_t control[] = {0x0000, 0x0009, 0x000A, 0x000D, 0x001F, 0x007F, 0x0085, 0x009F, 0x061C, 0x200E, 0x200F,
                                0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2028, 0x2029, 0x2066, 0x2067, 0x2068, 0x2069,
                                0xFEFF,
                                // zero-width space, non-joiner and joiner; word joiner and invisible
                                // operators; soft hyphen; a tag beyond the basic plane
                                0x200B, 0x200C, 0x200D, 0x2060, 0x2061, 0x2062, 0x2063, 0x2064, 0x00AD, 0xE0041};
    for (char32_t c : control) {
        const QString text = QStringLiteral("A") + QStringView(QChar::fromUcs4(c)).toString() + QStringLiteral("B");
        EXPECT_TRUE(cs::fmt::hasControlChars(text)) << int(c);
        EXPECT_TRUE(cs::fmt::singleLine(text) == "AB" || cs::fmt::singleLine(text) == "A B") << int(c);
    }
    const char16_t plain[] = {0x0020, 0x00A0, 0x3000, 0x4E2D, 0x00E9, 0x2010, 0x30FB, 0xFF10};
    for (char16_t c : plain)
        EXPECT_FALSE(cs::fmt::hasControlChars(QStringLiteral("A") + QChar(c))) << int(c);
    // Beyond the basic plane: a face and a rare character stay whole.
    const QString astral = QString::fromUcs4(U"\U0001F600\U00020000");
    EXPECT_FALSE(cs::fmt::hasControlChars(astral));
    EXPECT_EQ(cs::fmt::singleLine(astral + QStringLiteral("\u200B\n")), astral + QStringLiteral(" "));

    // Each run of line breaks and tabs is one blank, whatever else the run holds.
    EXPECT_EQ(cs::fmt::singleLine(QStringLiteral("甲\r\n\u202E\n乙\t丙\u2029")), QStringLiteral("甲 乙 丙 "));
    EXPECT_EQ(cs::fmt::singleLine(QStringLiteral("\u2066东方\u2069机械厂")), QStringLiteral("东方机械厂"));
}

// What a key, a document number or a code may not hold beyond the controls and format characters:
// the rest of what shows as nothing. A no-break or full-width space is the blank it looks like:
// at either end it goes, between the characters it is a plain blank. A name keeps a variation selector: it may choose a glyph of its own.
TEST(PlainText, InvisibleCharactersAndOtherSpacesInCodes)
{
    using Fault = cs::fmt::CodeText::Fault;
    const char32_t invisible[] = {0x034F, 0x115F, 0x1160, 0x17B4, 0x17B5, 0x180B, 0x180C, 0x180D, 0x180F, 0x2065,
                                  0x2800, 0x3164, 0xFE00, 0xFE0E, 0xFE0F, 0xFFA0, 0xFFF0, 0xFFF8, 0x1BCA0, 0x1BCA3,
                                  0x1D173, 0x1D17A, 0xE0000, 0xE0041, 0xE0080, 0xE0100, 0xE01EF, 0xE0FFF,
                                  // the controls and format characters are invisible in a code too
                                  0x0009, 0x200B, 0x202E, 0x00AD, 0xFEFF};
    for (char32_t c : invisible) {
        const QString ch = QStringView(QChar::fromUcs4(c)).toString();
        for (const QString& typed : {"HT17" + ch + "X", ch + "HT17", "HT17" + ch, " HT" + ch + " "}) {
            const cs::fmt::CodeText code = cs::fmt::readCode(typed);
            EXPECT_EQ(code.fault, Fault::Invisible) << std::hex << int(c);
            EXPECT_EQ(code.text, typed);
        }
    }
    for (char32_t c : {0x034FU, 0xFE0FU, 0xE0100U, 0x3164U})
        EXPECT_EQ(cs::fmt::singleLine(QStringLiteral("葛") + QStringView(QChar::fromUcs4(c)).toString()),
                  QStringLiteral("葛") + QStringView(QChar::fromUcs4(c)).toString())
            << std::hex << int(c);

    const char16_t spaces[] = {0x00A0, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006,
                               0x2007, 0x2008, 0x2009, 0x200A, 0x202F, 0x205F, 0x3000};
    for (char16_t c : spaces) {
        const QString sp(QChar{c});
        const struct {
            QString typed, text;
        } ends[] = {
            {"HT" + sp + "17", "HT 17"},
            {" HT" + sp + "17 ", " HT 17 "},
            {"HT" + sp + sp + "17" + sp, "HT  17"},
            {"HT17" + sp, "HT17"},
            {sp + sp + "HT17", "HT17"},
            {sp + " HT 17 " + sp, " HT 17 "},  // the plain blanks are the window's to trim
        };
        for (const auto& e : ends) {
            const cs::fmt::CodeText code = cs::fmt::readCode(e.typed);
            EXPECT_EQ(code.fault, Fault::None) << std::hex << int(c);
            EXPECT_EQ(code.text, e.text) << std::hex << int(c);
        }
    }
    // What a clerk types stays as it is.
    for (const QString& typed : {QStringLiteral("HT 17-甲"), QStringLiteral(" 20260305-001 "), QStringLiteral("ＡＢ１２、"),
                                 QStringLiteral("\U0001F600\U00020000"), QString()}) {
        const cs::fmt::CodeText code = cs::fmt::readCode(typed);
        EXPECT_EQ(code.fault, Fault::None) << typed.toStdString();
        EXPECT_EQ(code.text, typed);
    }
}
