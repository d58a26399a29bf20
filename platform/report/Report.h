#pragma once
// The banded report: a definition (page, bands, controls) bound to a snapshot of rows, laid out
// into a Document of page primitives.
//
// A print form builds its report once, in millimetres:
//
//   cs::report::Report rep;
//   rep.setPaper(cs::report::Paper::A4, cs::report::Orientation::Portrait);
//   rep.setData(cs::report::DataSet::fromQuery(query));
//   rep.title().setHeight(20);
//   rep.title().label("合同汇总表", {0, 0, 190, 10}).size(18).bold().center();
//   rep.columnHeader().label("金额", {150, 1, 30, 6}).right();
//   rep.detail().field("Amount", {150, 0, 30, 6}).mask("#,###.00").right();
//   auto& g = rep.addGroup("Name");
//   g.footer().expr("SUM(Amount)", {150, 0, 30, 6}).mask("#,###.00").right();
//   rep.summary().expr("SUM(Amount)", ...);
//   rep.pageFooter().label("第", ...); rep.pageFooter().sysData(SysData::PageNumber, ...);
//   rep.pageFooter().label("", ...).name("TotalPage");
//   rep.setText("TotalPage", QString::number(rep.prepare().pageCount()));   // CountPages
//   Document doc = rep.prepare();                                           // for the preview
//
// Order on a page: page header (every page; optionally not the first), title (first page
// only), column header (every page), then group headers, detail lines, group footers and the
// summary as the rows go; the page footer at the foot of every page (optionally not the last);
// controls outside bands on every page at their own page position.
// A group breaks when its key expression changes from one row to the next (rows are not
// sorted); an outer break closes the inner groups too. Aggregates (SUM, COUNT...) in a group
// footer cover that group's rows and restart after it prints; in the summary, every row; in a
// page footer, the page's rows; in a detail line, the rows so far.
// Each prepare() is a fresh pass: row numbers and running values start again.
#include "platform/report/DataSet.h"
#include "platform/report/Document.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QPicture>
#include <QRectF>
#include <memory>
#include <vector>

namespace cs::report {

inline constexpr double kMmPerInch = 25.4;
inline double inches(double in) { return in * kMmPerInch; }

enum class Paper { A4, A3, A5, B5, Letter, Custom };
enum class Orientation { Portrait, Landscape };
enum class SysData { PageNumber, PageCount, Date, Time, DateTime, RowNumber };

// Which sides of a control or band get a ruled line.
enum Frame { NoFrame = 0, FrameTop = 1, FrameBottom = 2, FrameLeft = 4, FrameRight = 8, FrameAll = 15 };

// The default family of report text (Chinese serif, as printed forms are).
QString defaultFontFamily();

// One control of a band. Setters return the control, so a definition reads as one line.
class Element {
public:
    enum Kind { Label, Field, Expr, Sys, Line, Box, Image, RichText, RichField, Picture };

    Element(Kind kind, const QRectF& rect) : m_kind(kind), m_rect(rect) {}

    Element& name(const QString& n) { m_name = n; return *this; }
    Element& text(const QString& t) { m_text = t; return *this; }       // a label's caption
    Element& mask(const QString& m) { m_mask = m; return *this; }       // number display pattern
    Element& prefix(const QString& p) { m_prefix = p; return *this; }   // printed before a value
    Element& suffix(const QString& s) { m_suffix = s; return *this; }
    Element& family(const QString& f) { m_font.family = f; return *this; }
    Element& size(double pt) { m_font.pointSize = pt; return *this; }
    Element& bold(bool on = true) { m_font.bold = on; return *this; }
    Element& italic(bool on = true) { m_font.italic = on; return *this; }
    Element& underline(bool on = true) { m_font.underline = on; return *this; }
    Element& align(int qtAlignment) { m_align = qtAlignment; return *this; }
    Element& left() { return hAlign(Qt::AlignLeft); }
    Element& center() { return hAlign(Qt::AlignHCenter); }
    Element& right() { return hAlign(Qt::AlignRight); }
    Element& top() { m_align = (m_align & ~Qt::AlignVertical_Mask) | Qt::AlignTop; return *this; }
    // Wraps at the control's width; with stretch() the band grows to the text's height.
    Element& wrap(bool on = true) { m_wrap = on; return *this; }
    Element& stretch(bool on = true) { m_stretch = on; return *this; }
    // A one-line text wider than the control prints in a smaller size, so it never runs into
    // its neighbours (amounts in narrow columns).
    Element& shrinkToFit(bool on = true) { m_shrink = on; return *this; }
    Element& color(const QColor& c) { m_color = c.rgba(); return *this; }
    Element& pen(double widthMm) { m_pen = widthMm; return *this; }
    Element& fill(const QColor& c) { m_fill = c.rgba(); return *this; }
    Element& frame(int sides, double widthMm = 0.2) { m_frame = sides; m_pen = widthMm; return *this; }
    Element& visible(bool on) { m_visible = on; return *this; }
    Element& image(const QImage& img) { m_image = std::make_shared<QImage>(img); return *this; }
    Element& picture(const QPicture& pic) { m_picture = std::make_shared<Drawing>(drawingFromPicture(pic)); return *this; }
    Element& move(const QRectF& r) { m_rect = r; return *this; }

    Kind kind() const { return m_kind; }
    const QString& objectName() const { return m_name; }
    const QString& caption() const { return m_text; }
    const QRectF& rect() const { return m_rect; }
    bool isVisible() const { return m_visible; }

private:
    Element& hAlign(int a) { m_align = (m_align & ~Qt::AlignHorizontal_Mask) | a; return *this; }
    friend class Layout;
    friend class Report;
    friend class Band;

    Kind m_kind;
    QRectF m_rect;
    QString m_name;
    QString m_text;      // Label caption; Field/RichField column; Expr source; RichText html
    QString m_mask;
    QString m_prefix;
    QString m_suffix;
    FontSpec m_font{QString(), 0};   // empty family / size 0: the report's font
    int m_align = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_wrap = false;
    bool m_stretch = false;
    bool m_shrink = false;
    bool m_visible = true;
    QRgb m_color = 0xff000000;
    double m_pen = 0.2;
    QRgb m_fill = 0;
    int m_frame = NoFrame;
    SysData m_sys = SysData::PageNumber;
    std::shared_ptr<const QImage> m_image;
    std::shared_ptr<const Drawing> m_picture;
};

// A horizontal strip of controls. Control rectangles are relative to the band's top-left corner
// at the left margin (controls outside bands: to the paper's top-left corner).
class Band {
public:
    Band& setHeight(double mm) { m_height = mm; return *this; }
    double height() const { return m_height; }
    Band& setEnabled(bool on) { m_enabled = on; return *this; }
    bool isEnabled() const { return m_enabled; }
    // Ruled lines along the band's sides, across the printable width.
    Band& setFrame(int sides, double widthMm = 0.2) { m_frame = sides; m_framePen = widthMm; return *this; }
    // Starts a new page before this band (not on an empty page).
    Band& setForceNewPage(bool on) { m_forceNewPage = on; return *this; }
    // Prints the band only for rows whose column holds a value: the detail of an outer join
    // whose master row has no details prints nothing for it.
    Band& setPrintWhen(const QString& column) { m_printWhen = column; return *this; }

    Element& label(const QString& text, const QRectF& r);
    Element& field(const QString& column, const QRectF& r);
    Element& expr(const QString& expression, const QRectF& r);
    Element& sysData(SysData what, const QRectF& r);
    Element& line(const QPointF& from, const QPointF& to, double widthMm = 0.2);
    Element& hline(double y, double x1, double x2, double widthMm = 0.2) { return line({x1, y}, {x2, y}, widthMm); }
    Element& box(const QRectF& r, double widthMm = 0.2);
    Element& image(const QImage& img, const QRectF& r);
    Element& richText(const QString& htmlOrPlain, const QRectF& r);
    Element& richField(const QString& column, const QRectF& r);
    Element& picture(const QPicture& pic, const QRectF& r);    // a chart, see Chart.h

    const std::vector<std::unique_ptr<Element>>& elements() const { return m_elements; }
    bool isEmpty() const { return m_elements.empty() && m_height <= 0; }

private:
    friend class Layout;
    Element& add(Element::Kind k, const QRectF& r);
    std::vector<std::unique_ptr<Element>> m_elements;
    double m_height = 0;
    bool m_enabled = true;
    int m_frame = NoFrame;
    double m_framePen = 0.2;
    bool m_forceNewPage = false;
    QString m_printWhen;
};

class Group {
public:
    explicit Group(const QString& keyExpression) : m_key(keyExpression) {}
    Band& header() { return m_header; }
    Band& footer() { return m_footer; }
    const QString& key() const { return m_key; }
private:
    friend class Layout;
    QString m_key;
    Band m_header;
    Band m_footer;
};

class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Page: a standard paper in an orientation, or a custom size (millimetres, as printed).
    void setPaper(Paper paper, Orientation o = Orientation::Portrait);
    void setCustomPaper(const QSizeF& mm);                 // e.g. {inches(8.27), inches(5.69)}
    void setPageHeight(double mm);                         // keeps the width
    void setPageWidth(double mm);
    void setMargins(const QMarginsF& mm) { m_margins = mm; }
    QSizeF pageSize() const { return m_pageSize; }
    QMarginsF margins() const { return m_margins; }
    Orientation orientation() const { return m_orientation; }
    // Width inside the margins: the span of bands.
    double printableWidth() const { return m_pageSize.width() - m_margins.left() - m_margins.right(); }

    void setTitle(const QString& t) { m_title = t; }        // printer job and saved file's title
    const QString& title() const { return m_title; }
    void setFont(const QString& family, double pt) { m_font.family = family; m_font.pointSize = pt; }
    const FontSpec& font() const { return m_font; }

    // The rows: a snapshot, taken when given.
    void setData(DataSet data) { m_data = std::move(data); }
    const DataSet& data() const { return m_data; }
    DataSet& data() { return m_data; }

    // Print the report (title, headings, summary, footers) also when there are no rows. On.
    void setPrintIfEmpty(bool on) { m_printIfEmpty = on; }
    // The page header on the first page, the page footer on the last page. Both on.
    void setFirstPageHeader(bool on) { m_firstPageHeader = on; }
    void setLastPageFooter(bool on) { m_lastPageFooter = on; }

    Band& pageHeader() { return m_pageHeader; }
    Band& title() { return m_titleBand; }
    Band& columnHeader() { return m_columnHeader; }
    Band& detail() { return m_detail; }
    Band& summary() { return m_summary; }
    Band& pageFooter() { return m_pageFooter; }
    // Controls outside any band: printed on every page at their own position on the paper.
    Band& page() { return m_page; }
    // Groups, outermost first.
    Group& addGroup(const QString& keyExpression);
    int groupCount() const { return int(m_groups.size()); }
    Group& group(int level) { return *m_groups.at(size_t(level)); }

    // Finds a control by name in any band; nullptr when there is none.
    Element* find(const QString& name);
    // Sets the caption of the named label ("TotalPage", "DateTitle"); throws ReportError when
    // there is no such control, since that is a mistake in the print form.
    void setText(const QString& name, const QString& text);

    // One preparation pass over the rows: the pages as they print. Throws ReportError on a
    // mistake in the definition (bad expression, unknown column).
    Document prepare() const;
    // CountPages: one pass, its page count.
    int countPages() const { return prepare().pageCount(); }

private:
    friend class Layout;
    QSizeF m_pageSize{210, 297};
    Orientation m_orientation = Orientation::Portrait;
    QMarginsF m_margins{10, 10, 10, 10};
    QString m_title;
    FontSpec m_font;
    DataSet m_data;
    bool m_printIfEmpty = true;
    bool m_firstPageHeader = true;
    bool m_lastPageFooter = true;
    Band m_pageHeader, m_titleBand, m_columnHeader, m_detail, m_summary, m_pageFooter, m_page;
    std::vector<std::unique_ptr<Group>> m_groups;
};

// The display of a value under a mask: numbers with the program's number patterns, dates as
// yyyy-MM-dd, an empty value as nothing.
QString formatValue(const QVariant& value, const QString& mask);

} // namespace cs::report
