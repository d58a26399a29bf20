#pragma once
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

class QDate;
class QDateTime;
class QTime;

namespace cs::sheet {

// A workbook that could not be written: the library's own text, with the file name.
class SheetError : public std::runtime_error {
public:
    explicit SheetError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }
private:
    QString m_text;
};

// The font of the whole sheet. An empty name or a size of 0 keeps the spreadsheet's default.
struct Font {
    QString name;
    double pointSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

// A one-sheet .xlsx workbook, written row by row (rows and columns count from 0).
//
// Rows stream to disk as they are finished, so memory stays flat however many rows a query has;
// the price is that a row, once left for a later one, cannot be written again (SheetError).
// Within a row the columns may come in any order. A cell that is never written stays empty: that
// is how a NULL looks in the sheet.
//
// Nothing appears at the target path until save() succeeds: the workbook is written beside it
// under a temporary name and renamed into place, so a failure never leaves half a file, and an
// existing file of that name is replaced only by a complete one.
class Workbook {
public:
    explicit Workbook(const QString& path);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    QString path() const;

    // Applies to every cell written afterwards and to the empty cells of written columns.
    void setFont(const Font& font);
    // Sizes every column to its widest written value at save(). Without it the columns keep the
    // default width, except that date columns widen to show the whole date, as the spreadsheet
    // program itself does when a date is entered.
    void setColumnsFitContent(bool on);

    // A number format for writeNumber, given as the program's display pattern ("#,###.00", the
    // patterns of cs::fmt::formatFloat): the cell then reads as the program shows the number.
    // The same pattern gives the same id; 0 is the spreadsheet's General form.
    int numberFormat(const QString& displayPattern);

    void writeText(int row, int col, const QString& text);
    void writeNumber(int row, int col, double value, int numberFormat = 0);
    // Date and time cells are numbers with a date or time format; dates the spreadsheet cannot
    // hold (before 1900) are written as ISO text so no value is lost.
    void writeDate(int row, int col, const QDate& date);
    void writeTime(int row, int col, const QTime& time);
    void writeDateTime(int row, int col, const QDateTime& dateTime);
    // A row of texts from column 0 on, e.g. the field names above the data.
    void writeTextRow(int row, const QStringList& texts, int firstCol = 0);

    // Writes the file. Throws SheetError; after a failure nothing is at path().
    void save();

    // The largest cell text the format allows; longer text is cut to it.
    static constexpr int kMaxText = 32767;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace cs::sheet
