#pragma once
// Prints what a data grid shows as a paged, boxed table: a title on the first page, a page line
// "第n页 共m页" on every page, a header row of the grid's column titles and one numbered row per
// record, in the widths of what the grid's columns hold, its fonts and alignments scaled from
// screen to printer.
#include "common/GridPage.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <climits>

class QPainter;
class QPrinter;
class QRect;

namespace cs::ui { class DbGrid; }

// One cell style: the caption of a title cell or the number format of a data cell (empty =
// none), its horizontal alignment and its font.
struct TDBGridCell {
    QString Text;
    Qt::Alignment Alignment = Qt::AlignLeft;
    QFont Font;
};

// Pagination, shared by the announced page total and the printing so that both always agree.
// Rows that fit in the height left for them; a page carries at least one row (so a page too
// small for a row still makes progress), and a row height of 0 or less means "no limit".
int RowsThatFit(int availableHeight, int rowHeight);
// Pages for records rows when the first page holds firstRows and every later page laterRows
// (both taken as at least 1). No records still make one page (the title).
int CountPages(int records, int firstRows, int laterRows);

// A printer object serves one print: create it, SetUp, Print, destroy it (also when Print
// throws). Sizes are in screen pixels unless said otherwise.
class TDBGridPrinter {
public:
    // Prints on the given printer, or on the program's printer (the one the printer set-up
    // chooses) when none is given.
    explicit TDBGridPrinter(QPrinter* printer = nullptr);
    ~TDBGridPrinter();
    TDBGridPrinter(const TDBGridPrinter&) = delete;
    TDBGridPrinter& operator=(const TDBGridPrinter&) = delete;

    void SetUp(const QString& title, cs::ui::DbGrid* grid, bool showSetup);
    void SetTitle(const QString& title);
    // Prints the grid, or does nothing when no printer is installed, the printer is busy or no
    // grid was set. The printer's orientation is chosen to fit the table and put back afterwards.
    // A failure while printing ends the print job and is then thrown on (cs::db::DbError or
    // std::runtime_error).
    void Print();

    // Margins in the current unit (pixels, or centimetres when UnitIndex is 0).
    double GetMarginTop() const;
    double GetMarginBottom() const;
    double GetMarginLeft() const;
    double GetMarginRight() const;
    void SetMarginTop(double v);
    void SetMarginBottom(double v);
    void SetMarginLeft(double v);
    void SetMarginRight(double v);

    // What the last Print did, for the caller's curiosity and for tests.
    int RecordCount = 0;     // records of the grid's dataset; -1 when it has none open
    int PageCount = 0;       // pages announced in the page line (and printed)
    int PrintedPages = 0;    // pages that reached the printer
    int PrintedColumns = 0;  // grid columns printed beside the serial-number column
    bool Landscape = false;  // the orientation the table was printed in
    int UnitIndex = 1;       // 0 = "厘米", 1 = "像素"

private:
    void InitDefaults();
    void ChooseOrientation();
    void MeasurePage();
    void TakeGridFonts();
    int CountRecords();
    void Paginate();
    int FittingColumns() const;
    void LoadColumns(int n);
    bool ShowSetupDialog();
    void PrintPages();
    void DrawCell(QPainter& p, const QFont& font, const QRect& r, bool boxed, int vAlign,
                  Qt::Alignment hAlign, const QString& text);
    int toX(int px) const;
    int toY(int px) const;
    QStringList columnFields() const;
    QVector<int> gridColumnWidths() const;
    int marginIn(int px) const;
    int marginFrom(double v) const;

    QPrinter* m_printer;
    QPointer<cs::ui::DbGrid> Grid;
    bool ShowSetup = false;

    double XScale = 1, YScale = 1;
    int PageWidth = 0, PageHeight = 0;
    int MarginTop = 56, MarginLeft = 56, MarginRight = 56, MarginBottom = 56;
    int TitleHeight = 0;
    TDBGridCell Title;
    int PageLineHeight = 0;
    TDBGridCell PageLine;
    TDBGridCell SerialTitle;
    TDBGridCell SerialCell;
    int SerialWidth = 30;
    int RowHeight = 0;
    int HeaderHeight = 0;
    int HPad = 1, VPad = 1;
    // Room between a cell's text and its box left and right, so that a right-aligned amount and
    // the left-aligned date beside it read as two values on paper and in the PDF's text.
    int TextMargin = 3;
    QStringList Units;
    QVector<int> ColumnWidths;
    QVector<TDBGridCell> TitleCells, DataCells;
    QString m_titleText;
    // Rows on the first page and on every later page, in printer units.
    int m_firstRows = INT_MAX, m_laterRows = INT_MAX;
};
