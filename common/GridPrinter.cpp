#include "common/GridPrinter.h"
#include "common/GridPage.h"
#include "platform/db/Dataset.h"
#include "platform/format/NumberFormat.h"
#include "platform/report/PrinterSetup.h"
#include "platform/report/Render.h"
#include "platform/sheet/CellKind.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/ModalHost.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

const QString kFloatFormat = QStringLiteral("#,###.00");

int fontHeightPx(const QFont& f)
{
    if (f.pixelSize() > 0)
        return f.pixelSize();
    return qRound(f.pointSizeF() * screenPixelsPerInch() / 72.0);
}

// Fonts are handed to the printer by point size, so a font the grid sized in pixels keeps its
// size on paper, and on the print faces, so the printed text can be searched and copied.
QFont physicalFont(QFont f)
{
    f = cs::report::printFont(f);
    if (f.pointSizeF() <= 0 && f.pixelSize() > 0)
        f.setPointSizeF(f.pixelSize() * 72.0 / screenPixelsPerInch());
    return f;
}

QFont songti(int points)
{
    QFont f = cs::report::printFont(QFont(QStringLiteral("宋体")));
    f.setPointSize(points);
    return f;
}

// A print target that can take a job: a PDF file, or a real printer the system knows.
bool printerInstalled(const QPrinter& printer)
{
    if (cs::report::printsToFile(printer))
        return true;
    return printer.outputFormat() == QPrinter::NativeFormat && !QPrinterInfo::availablePrinterNames().isEmpty();
}

// Puts the printer's orientation back however the print ends: the program's printer is shared,
// and the next report must not inherit the orientation a wide grid needed.
class OrientationGuard {
public:
    explicit OrientationGuard(QPrinter& p) : m_printer(p), m_orientation(p.pageLayout().orientation()) {}
    ~OrientationGuard() { m_printer.setPageOrientation(m_orientation); }
private:
    QPrinter& m_printer;
    QPageLayout::Orientation m_orientation;
};

struct ColumnKind {
    bool isFloat = false;
    bool numeric = false;
};

// A column is floating-point when the schema declares it so, by the rule the exports use. An
// expression has no declared type: there it is floating-point when any of its values is, so one
// integral amount does not change how the column prints.
ColumnKind columnKind(const cs::db::Dataset& ds, const QString& field, int rows)
{
    ColumnKind k;
    const cs::db::ColumnDecl decl = ds.declaredColumn(field);
    const cs::sheet::CellKind declared = cs::sheet::cellKindOf(decl.type, decl.autoNumber);
    if (declared != cs::sheet::CellKind::ByValue) {
        k.isFloat = declared == cs::sheet::CellKind::Float || declared == cs::sheet::CellKind::Currency;
        k.numeric = k.isFloat || declared == cs::sheet::CellKind::Integer
            || declared == cs::sheet::CellKind::Counter;
        return k;
    }
    for (int r = 0; r < rows; ++r) {
        const QVariant v = ds.valueAt(r, field);
        if (v.isNull())
            continue;
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            k.isFloat = k.numeric = true;
            return k;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            k.numeric = true;
            break;
        default:
            break;
        }
    }
    return k;
}

} // namespace

int RowsThatFit(int availableHeight, int rowHeight)
{
    if (rowHeight <= 0)
        return INT_MAX;
    return qMax(1, availableHeight / rowHeight);
}

int CountPages(int records, int firstRows, int laterRows)
{
    firstRows = qMax(1, firstRows);
    laterRows = qMax(1, laterRows);
    if (records <= firstRows)
        return 1;
    const int rest = records - firstRows;
    return 1 + rest / laterRows + (rest % laterRows ? 1 : 0);
}

// ---------------------------------------------------------------- TDBGridPrinter

TDBGridPrinter::TDBGridPrinter(QPrinter* printer)
    : m_printer(printer ? printer : &cs::report::sharedPrinter())
{
    InitDefaults();
}

TDBGridPrinter::~TDBGridPrinter() = default;

void TDBGridPrinter::SetUp(const QString& title, cs::ui::DbGrid* grid, bool showSetup)
{
    SetTitle(title);
    Grid = grid;
    ShowSetup = showSetup;
}

void TDBGridPrinter::SetTitle(const QString& title)
{
    m_titleText = title;
    Title.Text = title;
}

void TDBGridPrinter::InitDefaults()
{
    MarginTop = MarginLeft = MarginRight = MarginBottom = 56;
    UnitIndex = 1;
    Units = {QStringLiteral("厘米"), QStringLiteral("像素")};
    Title = {m_titleText, Qt::AlignHCenter, songti(18)};
    TitleHeight = fontHeightPx(Title.Font) + 1;
    PageLine = {QString(), Qt::AlignRight, songti(9)};
    PageLineHeight = fontHeightPx(PageLine.Font) + 1;
    SerialTitle = {QStringLiteral("序号"), Qt::AlignHCenter, songti(9)};
    SerialCell = {QString(), Qt::AlignHCenter, songti(9)};
    SerialWidth = 30;
    RowHeight = fontHeightPx(SerialCell.Font) + 2;
    HeaderHeight = fontHeightPx(SerialTitle.Font) + 2;
    HPad = VPad = 1;
    ColumnWidths.clear();
    TitleCells.clear();
    DataCells.clear();
}

// ---- margins in the unit the margin dialog shows

int TDBGridPrinter::marginFrom(double v) const
{
    return UnitIndex == 0 ? CmToPixels(v) : int(std::lround(v));
}

double TDBGridPrinter::GetMarginTop() const { return UnitIndex == 0 ? PixelsToCm(MarginTop) : MarginTop; }
double TDBGridPrinter::GetMarginBottom() const { return UnitIndex == 0 ? PixelsToCm(MarginBottom) : MarginBottom; }
double TDBGridPrinter::GetMarginLeft() const { return UnitIndex == 0 ? PixelsToCm(MarginLeft) : MarginLeft; }
double TDBGridPrinter::GetMarginRight() const { return UnitIndex == 0 ? PixelsToCm(MarginRight) : MarginRight; }
void TDBGridPrinter::SetMarginTop(double v) { MarginTop = marginFrom(v); }
void TDBGridPrinter::SetMarginBottom(double v) { MarginBottom = marginFrom(v); }
void TDBGridPrinter::SetMarginLeft(double v) { MarginLeft = marginFrom(v); }
void TDBGridPrinter::SetMarginRight(double v) { MarginRight = marginFrom(v); }

// ---- measuring

int TDBGridPrinter::toX(int px) const { return int(std::lround(px * XScale)); }
int TDBGridPrinter::toY(int px) const { return int(std::lround(px * YScale)); }

void TDBGridPrinter::MeasurePage()
{
    const double screen = screenPixelsPerInch();
    XScale = m_printer->logicalDpiX() / screen;
    YScale = m_printer->logicalDpiY() / screen;
    const QRect page = m_printer->pageRect(QPrinter::DevicePixel).toRect();
    PageWidth = int(std::lround(page.width() / XScale));
    PageHeight = int(std::lround(page.height() / YScale));
}

QStringList TDBGridPrinter::columnFields() const
{
    QStringList out;
    if (!Grid || !Grid->model())
        return out;
    const int n = Grid->model()->columnCount();
    cs::db::Dataset* ds = Grid->dataset();
    for (int c = 0; c < n; ++c)
        out << (ds ? ds->fieldAtColumn(c) : QString());
    return out;
}

// Columns hidden in the grid count like the others, at the width a column gets by default. A
// column prints as wide as what it holds, not with the room the screen gave the name column, so
// that the columns after it still reach the paper.
QVector<int> TDBGridPrinter::gridColumnWidths() const
{
    QVector<int> out;
    if (!Grid || !Grid->model())
        return out;
    const QHeaderView* h = Grid->horizontalHeader();
    const int n = Grid->model()->columnCount();
    for (int c = 0; c < n; ++c)
        out << (h->isSectionHidden(c) ? h->defaultSectionSize() : Grid->contentWidth(c));
    return out;
}

void TDBGridPrinter::ChooseOrientation()
{
    m_printer->setPageOrientation(QPageLayout::Portrait);
    MeasurePage();
    const int a = PageWidth - MarginLeft - MarginRight;
    m_printer->setPageOrientation(QPageLayout::Landscape);
    MeasurePage();
    const int b = PageWidth - MarginLeft - MarginRight;
    int w = SerialWidth;
    for (int cw : gridColumnWidths())
        w += cw;
    const int m = qMin(a, b);
    bool landscape;
    if (w < m)
        landscape = a > b;               // the narrower side is enough
    else
        landscape = a < b;               // the wider side; portrait when both are the same
    m_printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    Landscape = landscape;
    MeasurePage();
}

void TDBGridPrinter::TakeGridFonts()
{
    if (!Grid)
        return;
    const QFont f = physicalFont(Grid->font());
    SerialTitle.Font = f;
    SerialCell.Font = f;
    HeaderHeight = RowHeight = fontHeightPx(f) + 3;
    SerialWidth = std::abs(3 * fontHeightPx(SerialTitle.Font));
}

int TDBGridPrinter::CountRecords()
{
    cs::db::Dataset* ds = Grid ? Grid->dataset() : nullptr;
    if (!ds || !ds->isActive())
        return -1;
    // Every row is read for the print, the grid staying on the row the clerk is on.
    ds->fetchAll();
    return ds->recordCount();
}

// The page plan in printer units: the page total announced on every page is the number of
// pages the printing then makes.
void TDBGridPrinter::Paginate()
{
    const int bottom = toY(PageHeight) - toY(MarginBottom);
    const int rowTop1 = toY(MarginTop) + toY(TitleHeight) + toY(PageLineHeight) + toY(HeaderHeight);
    const int rowTopN = toY(MarginTop) + toY(PageLineHeight) + toY(HeaderHeight);
    m_firstRows = RowsThatFit(bottom - rowTop1, toY(RowHeight));
    m_laterRows = RowsThatFit(bottom - rowTopN, toY(RowHeight));
    PageCount = RecordCount < 0 ? 1 : CountPages(RecordCount, m_firstRows, m_laterRows);
}

int TDBGridPrinter::FittingColumns() const
{
    const int usable = PageWidth - MarginLeft - MarginRight;
    int total = SerialWidth;
    int n = 0;
    for (int w : gridColumnWidths()) {
        total += w;
        if (total > usable)
            break;
        ++n;
    }
    return n;
}

void TDBGridPrinter::LoadColumns(int n)
{
    ColumnWidths.clear();
    TitleCells.clear();
    DataCells.clear();
    if (!Grid || !Grid->model())
        return;
    const QVector<int> widths = gridColumnWidths();
    const QStringList fields = columnFields();
    n = qMin(n, int(widths.size()));
    const QAbstractItemModel* model = Grid->model();
    const QHeaderView* header = Grid->horizontalHeader();
    cs::db::Dataset* ds = Grid->dataset();
    const int rows = ds && ds->isActive() ? ds->rowCount() : 0;
    for (int c = 0; c < n; ++c) {
        ColumnWidths << widths[c];
        TDBGridCell title;
        title.Text = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        const QVariant a = model->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole);
        title.Alignment = (a.isValid() ? Qt::Alignment(a.toInt()) : header->defaultAlignment())
            & Qt::AlignHorizontal_Mask;
        title.Font = physicalFont(header->font());
        TitleCells << title;
        TDBGridCell data;
        data.Font = physicalFont(Grid->font());
        if (ds) {
            const ColumnKind k = columnKind(*ds, fields.value(c), rows);
            data.Text = k.isFloat ? kFloatFormat : QString();
            data.Alignment = k.numeric ? Qt::AlignRight : Qt::AlignLeft;
        }
        DataCells << data;
    }
}

bool TDBGridPrinter::ShowSetupDialog()
{
    TFrm_GridPage dlg(Grid);
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    dlg.SetValues(UnitIndex, printers, int(printers.indexOf(m_printer->printerName())),
                  GetMarginTop(), GetMarginLeft(), GetMarginRight(), GetMarginBottom());
    if (cs::ui::execModal(&dlg) != QDialog::Accepted)
        return false;
    MarginTop = int(std::lround(dlg.MarginTop()));
    MarginLeft = int(std::lround(dlg.MarginLeft()));
    MarginRight = int(std::lround(dlg.MarginRight()));
    MarginBottom = int(std::lround(dlg.MarginBottom()));
    return true;
}

void TDBGridPrinter::Print()
{
    // The program's printer on a machine without one prints into a file, once it has a name.
    if (Grid && m_printer == &cs::report::sharedPrinter() && !cs::report::sharedPrinterReady(Grid))
        return;
    if (!printerInstalled(*m_printer) || m_printer->printerState() == QPrinter::Active || !Grid)
        return;
    PrintedPages = 0;
    PrintedColumns = 0;
    OrientationGuard keepOrientation(*m_printer);
    InitDefaults();
    ChooseOrientation();
    TakeGridFonts();
    HeaderHeight = 40;
    RowHeight = 20;
    RecordCount = CountRecords();
    Paginate();
    int n = FittingColumns();
    if (n > 0)
        LoadColumns(n);
    if (ShowSetup) {
        if (!ShowSetupDialog())
            return;
        TakeGridFonts();
        HeaderHeight = 40;
        RowHeight = 20;
        Paginate();
        ColumnWidths.clear();
        TitleCells.clear();
        DataCells.clear();
        n = FittingColumns();
        if (n > 0)
            LoadColumns(n);
    }
    PrintedColumns = int(ColumnWidths.size());
    PrintPages();
}

void TDBGridPrinter::DrawCell(QPainter& p, const QFont& font, const QRect& r, bool boxed, int vAlign,
                              Qt::Alignment hAlign, const QString& text)
{
    if (m_printer->printerState() == QPrinter::Aborted)
        return;
    if (boxed)
        p.drawRect(r);
    if (text.isEmpty())
        return;
    // Every font change, clip and saved state is written into the page: a hundred thousand rows
    // set them only where they change anything.
    if (p.font() != font)
        p.setFont(font);
    const int hp = std::abs(toX(HPad)) + (boxed ? std::abs(toX(TextMargin)) : 0), vp = std::abs(toY(VPad));
    const QRect inner = r.adjusted(hp, vp, -hp, -vp);
    // The text is laid out once, in the printer's own metrics: its width places it and tells
    // whether it must be clipped, and the same glyphs are drawn. A hundred thousand rows are a
    // million and a half cells: measuring and then drawing would shape each text twice.
    // A cell is one line: the breaks of a stored text print as blanks, as on the screen's grid.
    const auto isBreak = [](QChar c) {
        return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    };
    QString oneLine = text;
    if (std::any_of(text.cbegin(), text.cend(), isBreak))
        std::replace_if(oneLine.begin(), oneLine.end(), isBreak, QChar(u' '));
    QTextLayout layout(oneLine, p.font(), m_printer);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);   // else the glyphs are shaped again to be drawn
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(0x01000000);
    layout.endLayout();
    const qreal width = line.naturalTextWidth();
    const qreal height = line.height();
    qreal x = inner.x();
    if (hAlign & Qt::AlignRight)
        x += inner.width() - width;
    else if (hAlign & Qt::AlignHCenter)
        x += (inner.width() - width) / 2;
    qreal y = inner.y();
    if (vAlign == 1)
        y += inner.height() - height;
    else if (vAlign != 0)
        y += (inner.height() - height) / 2;
    const QFontMetrics fm = p.fontMetrics();
    if (fm.height() <= inner.height() && width < inner.width()) {
        layout.draw(&p, QPointF(x, y));
        return;
    }
    p.save();
    p.setClipRect(inner);
    layout.draw(&p, QPointF(x, y));
    p.restore();
}

void TDBGridPrinter::PrintPages()
{
    if (m_printer->printerState() == QPrinter::Active)
        return;
    if (m_printer->docName().isEmpty())
        m_printer->setDocName(m_titleText);
    QPainter p;
    if (!cs::report::beginPrinting(p, *m_printer))
        throw std::runtime_error(QStringLiteral("打印机无法开始打印。").toStdString());
    try {
        QPen pen(Qt::black);
        pen.setWidth(qMax(1, toX(HPad)));
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const int left = toX(MarginLeft);
        const int right = toX(PageWidth - MarginRight);
        DrawCell(p, Title.Font, QRect(left, toY(MarginTop), right - left, toY(TitleHeight)), false, 2,
                 Title.Alignment, Title.Text);
        PrintedPages = 1;

        cs::db::Dataset* ds = Grid ? Grid->dataset() : nullptr;
        const int records = ds && ds->isActive() ? qMin(RecordCount, ds->rowCount()) : 0;
        // A printed column without a field of the dataset prints two blanks.
        QStringList fields = columnFields();
        for (QString& f : fields)
            if (ds && !ds->columnNames().contains(f, Qt::CaseInsensitive) && !ds->findField(f))
                f.clear();
        int y = toY(MarginTop) + toY(TitleHeight);
        int onPage = 0;
        int capacity = m_firstRows;
        int page = 1;
        for (int row = 0; row < records; ++row) {
            if (m_printer->printerState() == QPrinter::Aborted)
                break;
            if (onPage == capacity) {
                if (!m_printer->newPage())
                    throw std::runtime_error(QStringLiteral("打印机无法换页。").toStdString());
                ++page;
                PrintedPages = page;
                y = toY(MarginTop);
                onPage = 0;
                capacity = m_laterRows;
            }
            if (onPage == 0) {
                const QString line = QStringLiteral("第%1页 共%2页").arg(page).arg(PageCount);
                DrawCell(p, PageLine.Font, QRect(left, y, right - left, toY(PageLineHeight)), false, 2,
                         PageLine.Alignment, line);
                y += toY(PageLineHeight);
                int x = left;
                const int hh = toY(HeaderHeight);
                DrawCell(p, SerialTitle.Font, QRect(x, y, toX(SerialWidth), hh), true, 2,
                         SerialTitle.Alignment, SerialTitle.Text);
                x += toX(SerialWidth);
                for (int c = 0; c < ColumnWidths.size(); ++c) {
                    DrawCell(p, TitleCells[c].Font, QRect(x, y, toX(ColumnWidths[c]), hh), true, 2,
                             TitleCells[c].Alignment, TitleCells[c].Text);
                    x += toX(ColumnWidths[c]);
                }
                y += hh;
            }
            int x = left;
            const int rh = toY(RowHeight);
            DrawCell(p, SerialCell.Font, QRect(x, y, toX(SerialWidth), rh), true, 1, SerialCell.Alignment,
                     QString::number(row + 1));
            x += toX(SerialWidth);
            for (int c = 0; c < ColumnWidths.size(); ++c) {
                const QString& field = fields.value(c);
                QString text;
                if (field.isEmpty()) {
                    text = QStringLiteral("  ");
                } else {
                    const QVariant v = ds->valueAt(row, field);
                    if (v.isNull())
                        text.clear();
                    else if (!DataCells[c].Text.isEmpty())
                        text = cs::fmt::formatFloat(DataCells[c].Text, v.toDouble());
                    else
                        text = v.toString();
                }
                DrawCell(p, DataCells[c].Font, QRect(x, y, toX(ColumnWidths[c]), rh), true, 1,
                         DataCells[c].Alignment, text);
                x += toX(ColumnWidths[c]);
            }
            y += rh;
            ++onPage;
        }
        p.end();
    } catch (...) {
        if (p.isActive())
            p.end();
        throw;
    }
}
