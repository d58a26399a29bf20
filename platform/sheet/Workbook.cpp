#include "platform/sheet/Workbook.h"
#include "platform/format/NumberFormat.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTime>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <vector>
#include <xlsxwriter.h>
#include <zlib.h>

// libxlsxwriter packs a workbook with minizip at zlib's default level. For a sheet of 100,000 rows
// that deflate is the slowest step of an export, about a second alone on one processor; the
// fastest level packs the same sheet in less than half the time into a file about a third larger,
// which spreadsheet programs read the same. Neither library offers a setting, so the program
// defines minizip's entry point itself: libxlsxwriter's call arrives here and goes on to minizip's
// own function with the fastest level. Where libxlsxwriter carries its own copy of minizip, this
// is never called and the default level stays. The parameters are minizip 1.1's (zip.h).
extern "C" int zipOpenNewFileInZip4_64(void* file, const char* filename, const void* zipfi,
                                       const void* extrafieldLocal, unsigned sizeExtrafieldLocal,
                                       const void* extrafieldGlobal, unsigned sizeExtrafieldGlobal,
                                       const char* comment, int method, int level, int raw, int windowBits,
                                       int memLevel, int strategy, const char* password,
                                       unsigned long crcForCrypting, unsigned long versionMadeBy,
                                       unsigned long flagBase, int zip64)
{
    using Open = int (*)(void*, const char*, const void*, const void*, unsigned, const void*, unsigned,
                         const char*, int, int, int, int, int, int, const char*, unsigned long,
                         unsigned long, unsigned long, int);
    static const auto minizip = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "zipOpenNewFileInZip4_64"));
    if (!minizip)
        return -104;   // ZIP_INTERNALERROR: the save fails and says so
    if (method == Z_DEFLATED && level == Z_DEFAULT_COMPRESSION)
        level = Z_BEST_SPEED;
    return minizip(file, filename, zipfi, extrafieldLocal, sizeExtrafieldLocal, extrafieldGlobal,
                   sizeExtrafieldGlobal, comment, method, level, raw, windowBits, memLevel, strategy, password,
                   crcForCrypting, versionMadeBy, flagBase, zip64);
}

namespace cs::sheet {

namespace {

constexpr double kDefaultFontSize = 11.0;
constexpr double kMaxColumnWidth = 255.0;

// Width of a text in the spreadsheet's column unit (one digit of the default font): Chinese and
// other wide characters take two.
int displayWidth(const QString& text)
{
    int widest = 0;
    int w = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('\n')) {
            widest = std::max(widest, w);
            w = 0;
            continue;
        }
        const char16_t u = c.unicode();
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF)
            || (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF)
            || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60)
            || (u >= 0xFFE0 && u <= 0xFFE6);
        if (!c.isLowSurrogate())
            w += wide ? 2 : 1;
    }
    return std::max(widest, w);
}

} // namespace

struct Workbook::Impl {
    QString path;
    QString tempPath;
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    Font font;
    bool fitContent = false;
    int currentRow = 0;
    bool saved = false;

    enum FormatKind { Plain, Date, Time, DateTime, FormatCount };
    lxw_format* formats[FormatCount] = {};

    // The number formats asked for, by id - 1: the program's pattern, the spreadsheet's code and
    // the library's format, made when first written (formats belong to the workbook, one each).
    struct NumberFormat {
        QString pattern;
        QByteArray code;
        lxw_format* format = nullptr;
    };
    std::vector<NumberFormat> numberFormats;

    // Per column: widest value written, and whether a date lives there; of its formatted
    // numbers, the largest of either sign measured so far (a smaller one is never wider).
    struct Column {
        int width = 0;
        int dateWidth = 0;
        int numberFormat = 0;
        double largestPositive = -1;
        double largestNegative = -1;
    };
    std::map<int, Column> columns;

    [[noreturn]] void fail(const QString& what) const
    {
        throw SheetError(QStringLiteral("无法写入电子表格 %1：%2").arg(QDir::toNativeSeparators(path), what));
    }

    void check(lxw_error err) const
    {
        if (err != LXW_NO_ERROR)
            fail(QString::fromUtf8(lxw_strerror(err)));
    }

    void open()
    {
        const QFileInfo target(path);
        QTemporaryFile tmp(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.part").arg(target.fileName())));
        tmp.setAutoRemove(false);
        if (!tmp.open())
            fail(tmp.errorString());
        tempPath = tmp.fileName();
        tmp.close();
        // Only the unique name was wanted: the library creates the file itself at save, with the
        // user's ordinary permissions rather than the private ones of a temporary file.
        QFile::remove(tempPath);

        lxw_workbook_options options{};
        // Rows go to disk as they are finished, so a large export needs no more memory than a
        // small one.
        options.constant_memory = LXW_TRUE;
        const QByteArray name = QFile::encodeName(tempPath);
        book = workbook_new_opt(name.constData(), &options);
        if (!book)
            fail(QStringLiteral("out of memory"));
        sheet = workbook_add_worksheet(book, nullptr);
        if (!sheet)
            fail(QStringLiteral("no worksheet"));
    }

    bool plainFont() const
    {
        return font.name.isEmpty() && font.pointSize <= 0 && !font.bold && !font.italic && !font.underline
            && !font.strikeOut;
    }

    // A new format of the workbook with the sheet's font.
    lxw_format* fontFormat()
    {
        lxw_format* f = workbook_add_format(book);
        if (!f)
            fail(QStringLiteral("out of memory"));
        if (!font.name.isEmpty())
            format_set_font_name(f, font.name.toUtf8().constData());
        if (font.pointSize > 0)
            format_set_font_size(f, font.pointSize);
        if (font.bold)
            format_set_bold(f);
        if (font.italic)
            format_set_italic(f);
        if (font.underline)
            format_set_underline(f, LXW_UNDERLINE_SINGLE);
        if (font.strikeOut)
            format_set_font_strikeout(f);
        return f;
    }

    lxw_format* format(FormatKind kind)
    {
        if (formats[kind])
            return formats[kind];
        if (kind == Plain && plainFont())
            return nullptr;
        lxw_format* f = fontFormat();
        switch (kind) {
        case Date: format_set_num_format(f, "yyyy-mm-dd"); break;
        case Time: format_set_num_format(f, "hh:mm:ss"); break;
        case DateTime: format_set_num_format(f, "yyyy-mm-dd hh:mm:ss"); break;
        default: break;
        }
        formats[kind] = f;
        return f;
    }

    lxw_format* numberFormat(int id)
    {
        if (id <= 0 || id > int(numberFormats.size()))
            return format(Plain);
        NumberFormat& n = numberFormats[size_t(id) - 1];
        if (!n.format) {
            n.format = fontFormat();
            format_set_num_format(n.format, n.code.constData());
        }
        return n.format;
    }

    void enterRow(int row, int col)
    {
        if (row < 0 || col < 0 || row >= LXW_ROW_MAX || col >= LXW_COL_MAX)
            fail(QStringLiteral("cell (%1, %2) is outside the sheet").arg(row + 1).arg(col + 1));
        if (row < currentRow)
            fail(QStringLiteral("row %1 was already written").arg(row + 1));
        currentRow = row;
    }

    void note(int col, int width, bool isDate = false)
    {
        Column& c = columns[col];
        c.width = std::max(c.width, width);
        if (isDate)
            c.dateWidth = std::max(c.dateWidth, width);
    }

    void writeSerial(int row, int col, const lxw_datetime& dt, FormatKind kind, int width)
    {
        enterRow(row, col);
        lxw_datetime copy = dt;
        check(worksheet_write_datetime(sheet, row, col, &copy, format(kind)));
        note(col, width, true);
    }

    void applyColumns()
    {
        const double scale = font.pointSize > 0 ? font.pointSize / kDefaultFontSize : 1.0;
        lxw_format* plain = format(Plain);
        for (const auto& [col, c] : columns) {
            const int chars = fitContent ? c.width : c.dateWidth;
            if (chars <= 0) {
                if (plain)
                    check(worksheet_set_column(sheet, col, col, LXW_DEF_COL_WIDTH, plain));
                continue;
            }
            const double width = std::clamp((chars + 1) * scale, LXW_DEF_COL_WIDTH, kMaxColumnWidth);
            check(worksheet_set_column(sheet, col, col, width, plain));
        }
    }
};

Workbook::Workbook(const QString& path) : d(std::make_unique<Impl>())
{
    d->path = path;
    d->open();
}

Workbook::~Workbook()
{
    if (d->book) {
        // Unsaved: the library must still close to free its memory; its file is discarded.
        workbook_close(d->book);
        d->book = nullptr;
    }
    if (!d->saved && !d->tempPath.isEmpty())
        QFile::remove(d->tempPath);
}

QString Workbook::path() const { return d->path; }

void Workbook::setFont(const Font& font)
{
    d->font = font;
    std::fill(std::begin(d->formats), std::end(d->formats), nullptr);
    for (Impl::NumberFormat& n : d->numberFormats)
        n.format = nullptr;
}

int Workbook::numberFormat(const QString& displayPattern)
{
    const QString code = cs::fmt::sheetNumberFormat(displayPattern);
    if (code == QLatin1String("General"))
        return 0;
    for (size_t i = 0; i < d->numberFormats.size(); ++i)
        if (d->numberFormats[i].pattern == displayPattern)
            return int(i) + 1;
    d->numberFormats.push_back({displayPattern, code.toUtf8(), nullptr});
    return int(d->numberFormats.size());
}

void Workbook::setColumnsFitContent(bool on) { d->fitContent = on; }

void Workbook::writeText(int row, int col, const QString& text)
{
    d->enterRow(row, col);
    const QString cut = text.size() > kMaxText ? text.left(kMaxText) : text;
    const QByteArray utf8 = cut.toUtf8();
    d->check(worksheet_write_string(d->sheet, row, col, utf8.constData(), d->format(Impl::Plain)));
    d->note(col, displayWidth(cut));
}

void Workbook::writeNumber(int row, int col, double value, int numberFormat)
{
    d->enterRow(row, col);
    d->check(worksheet_write_number(d->sheet, row, col, value, d->numberFormat(numberFormat)));
    if (numberFormat > 0 && numberFormat <= int(d->numberFormats.size())) {
        // Its width as the format shows it: separators and decimals take room too, and a number
        // wider than its column reads "###". Measured only where it may be wider than the
        // numbers before it, so a long column formats few of its numbers twice.
        Impl::Column& c = d->columns[col];
        if (c.numberFormat != numberFormat) {
            c.numberFormat = numberFormat;
            c.largestPositive = c.largestNegative = -1;
        }
        double& largest = value < 0 ? c.largestNegative : c.largestPositive;
        if (std::fabs(value) > largest || std::isnan(value)) {
            largest = std::fabs(value);
            d->note(col, displayWidth(cs::fmt::formatFloat(d->numberFormats[size_t(numberFormat) - 1].pattern, value)));
        }
        return;
    }
    // Its width as read at 15 significant digits, worked out without a string for every cell.
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 15);
    d->note(col, written.ec == std::errc() ? int(written.ptr - digits) : 15);
}

void Workbook::writeDate(int row, int col, const QDate& date)
{
    if (!date.isValid() || date.year() < 1900 || date.year() > 9999) {
        writeText(row, col, date.toString(Qt::ISODate));
        return;
    }
    d->writeSerial(row, col, lxw_datetime{date.year(), date.month(), date.day(), 0, 0, 0.0}, Impl::Date, 10);
}

void Workbook::writeTime(int row, int col, const QTime& time)
{
    // A time alone is a fraction of a day; the library takes it as the date 0-0-0.
    const double seconds = time.second() + time.msec() / 1000.0;
    d->writeSerial(row, col, lxw_datetime{0, 0, 0, time.hour(), time.minute(), seconds}, Impl::Time, 8);
}

void Workbook::writeDateTime(int row, int col, const QDateTime& dateTime)
{
    const QDate date = dateTime.date();
    if (!date.isValid() || date.year() < 1900 || date.year() > 9999) {
        writeText(row, col, dateTime.toString(Qt::ISODate));
        return;
    }
    const QTime t = dateTime.time();
    d->writeSerial(row, col,
        lxw_datetime{date.year(), date.month(), date.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0},
        Impl::DateTime, 19);
}

void Workbook::writeTextRow(int row, const QStringList& texts, int firstCol)
{
    for (int i = 0; i < texts.size(); ++i)
        writeText(row, firstCol + i, texts.at(i));
}

void Workbook::save()
{
    if (d->saved || !d->book)
        d->fail(QStringLiteral("already saved"));
    d->applyColumns();
    const lxw_error err = workbook_close(d->book);
    d->book = nullptr;
    if (err != LXW_NO_ERROR) {
        QFile::remove(d->tempPath);
        d->fail(QString::fromUtf8(lxw_strerror(err)));
    }
    // rename() replaces an existing file in one step: readers see the old file or the new one.
    const QByteArray from = QFile::encodeName(d->tempPath);
    const QByteArray to = QFile::encodeName(QFileInfo(d->path).absoluteFilePath());
    if (std::rename(from.constData(), to.constData()) != 0) {
        QFile::remove(d->tempPath);
        d->fail(QString::fromLocal8Bit(std::strerror(errno)));
    }
    d->saved = true;
}

} // namespace cs::sheet
