#include "platform/report/RichText.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <algorithm>
#include <QImageReader>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextTable>
#include <QTextFormat>
#include <QTextFrame>
#include <QTextLength>
#include <QUrl>
#include <cmath>

namespace cs::report {
namespace {

constexpr int kMaxImageSide = 8192;
constexpr qint64 kMaxImagePixels = 16 * 1024 * 1024;

QImage nothing()
{
    QImage img(1, 1, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

// "data:image/png;base64,...": the image it holds, within bounds, or a null image. Only plain
// pixel formats: a vector format such as SVG may itself name files to draw.
QImage decodeDataUrl(const QString& url)
{
    if (!url.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return {};
    const qsizetype comma = url.indexOf(QLatin1Char(','));
    if (comma < 0)
        return {};
    const QString head = url.mid(5, comma - 5).toLower();
    static const std::pair<const char*, const char*> kinds[] = {
        {"image/png;base64", "png"}, {"image/jpeg;base64", "jpeg"}, {"image/jpg;base64", "jpeg"},
        {"image/gif;base64", "gif"}, {"image/bmp;base64", "bmp"}};
    const char* format = nullptr;
    for (const auto& [mime, fmt] : kinds)
        if (head == QLatin1String(mime))
            format = fmt;
    if (!format)
        return {};
    QByteArray bytes = QByteArray::fromBase64(QStringView(url).mid(comma + 1).toLatin1());
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf, format);
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxImageSide || size.height() > kMaxImageSide
        || qint64(size.width()) * size.height() > kMaxImagePixels)
        return {};
    return reader.read();
}

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char(':'); }

// Elements that never hold others.
bool isVoidElement(QStringView name)
{
    static const char* const kVoid[] = {"area", "base", "br", "col", "embed", "hr", "img", "input",
                                        "link", "meta", "param", "source", "track", "wbr"};
    for (const char* v : kVoid)
        if (name.compare(QLatin1String(v), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Walks the tags of the markup the way Qt's HTML reader nests them, building nothing: Qt's reader
// slows down with the square of the nesting and builds every column a cell claims to span, so
// both are settled before it sees the text. Closing a tag closes what it holds; a paragraph or
// list item opened straight inside its like closes it; a cell or row opened closes up to its row
// or table. Where this reckons deeper than Qt would, a strange text is refused, never a deep one
// let through.
bool markupWithinBounds(const QString& text, double* work = nullptr)
{
    std::vector<QStringView> open;
    const QStringView t(text);
    const qsizetype n = t.size();
    auto popTo = [&](auto isStop) {
        for (qsizetype k = qsizetype(open.size()) - 1; k >= 0; --k)
            if (isStop(open[size_t(k)])) {
                open.resize(size_t(k));
                return true;
            }
        return false;
    };
    auto is = [](QStringView a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; };
    // Qt builds every table as a full grid, its columns as many as the widest row spans, and
    // lays a table inside a cell out again for each pass over the table around it: the grids,
    // weighted by the tables around them, are counted while the tags go by.
    struct Grid {
        double weight;
        double rows = 0, columns = 0, rowColumns = 0, rowSpan = 0;
    };
    std::vector<Grid> grids;
    double tableWork = 0;
    auto settleGrids = [&] {
        const auto tables = std::count_if(open.begin(), open.end(), [&](QStringView o) { return is(o, "table"); });
        while (qsizetype(grids.size()) > tables) {
            const Grid& g = grids.back();
            tableWork += (g.rows + g.rowSpan) * qMax(1.0, g.columns) * g.weight;
            grids.pop_back();
        }
        return tableWork <= kMaxRichTextTableWork;
    };
    for (qsizetype i = 0; i < n; ++i) {
        if (t[i] != QLatin1Char('<'))
            continue;
        if (t.mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype end = t.indexOf(QLatin1String("-->"), i + 4);
            i = end < 0 ? n : end + 2;
            continue;
        }
        qsizetype j = i + 1;
        const bool closing = j < n && t[j] == QLatin1Char('/');
        if (closing)
            ++j;
        const qsizetype nameStart = j;
        while (j < n && isNameChar(t[j]))
            ++j;
        const QStringView name = t.mid(nameStart, j - nameStart);
        if (name.isEmpty()) {
            // "<!DOCTYPE ...>", "<?...>" or a lone "<" in the text
            if (j < n && (t[j] == QLatin1Char('!') || t[j] == QLatin1Char('?'))) {
                const qsizetype end = t.indexOf(QLatin1Char('>'), j);
                i = end < 0 ? n : end;
            }
            continue;
        }
        // The attributes, up to the tag's end outside quotes.
        bool selfClosing = false;
        int colSpan = 1, rowSpan = 1;
        while (j < n && t[j] != QLatin1Char('>')) {
            if (t[j].isSpace() || t[j] == QLatin1Char('/')) {
                selfClosing = t[j] == QLatin1Char('/');
                ++j;
                continue;
            }
            selfClosing = false;
            const qsizetype attrStart = j;
            while (j < n && !t[j].isSpace() && t[j] != QLatin1Char('=') && t[j] != QLatin1Char('>') && t[j] != QLatin1Char('/'))
                ++j;
            const QStringView attr = t.mid(attrStart, j - attrStart);
            while (j < n && t[j].isSpace())
                ++j;
            if (j >= n || t[j] != QLatin1Char('='))
                continue;
            ++j;
            while (j < n && t[j].isSpace())
                ++j;
            qsizetype valueStart = j, valueEnd = j;
            if (j < n && (t[j] == QLatin1Char('"') || t[j] == QLatin1Char('\''))) {
                const QChar quote = t[j];
                valueStart = j + 1;
                const qsizetype close = t.indexOf(quote, valueStart);
                valueEnd = close < 0 ? n : close;
                j = close < 0 ? n : close + 1;
            } else {
                while (j < n && !t[j].isSpace() && t[j] != QLatin1Char('>'))
                    ++j;
                valueEnd = j;
            }
            if (is(attr, "colspan") || is(attr, "rowspan")) {
                bool ok = false;
                const int span = t.mid(valueStart, valueEnd - valueStart).trimmed().toInt(&ok);
                if (ok && span > kMaxRichTextSpan)
                    return false;
                if (ok && span > 1)
                    (is(attr, "colspan") ? colSpan : rowSpan) = span;
            }
        }
        i = j;
        if (closing) {
            popTo([&](QStringView o) { return o.compare(name, Qt::CaseInsensitive) == 0; });
            if (!settleGrids())
                return false;
            continue;
        }
        if (selfClosing || isVoidElement(name))
            continue;
        // Pops what lies above the innermost element that holds, when one does.
        auto popAbove = [&](auto holds) {
            if (std::none_of(open.begin(), open.end(), holds))
                return;
            while (!holds(open.back()))
                open.pop_back();
        };
        if (is(name, "p") || is(name, "li")) {
            if (!open.empty() && open.back().compare(name, Qt::CaseInsensitive) == 0)
                open.pop_back();
        } else if (is(name, "td") || is(name, "th")) {
            popAbove([&](QStringView o) { return is(o, "tr"); });
        } else if (is(name, "tr")) {
            popAbove([&](QStringView o) { return is(o, "table") || is(o, "thead") || is(o, "tbody") || is(o, "tfoot"); });
        }
        if (!settleGrids())
            return false;
        if (is(name, "table")) {
            grids.push_back({grids.empty() ? 1.0 : grids.back().weight * 3});
        } else if (!grids.empty() && is(name, "tr")) {
            Grid& g = grids.back();
            g.rows += 1;
            g.rowColumns = 0;
        } else if (!grids.empty() && (is(name, "td") || is(name, "th"))) {
            Grid& g = grids.back();
            g.rowColumns += colSpan;
            g.columns = qMax(g.columns, g.rowColumns);
            g.rowSpan = qMax(g.rowSpan, double(rowSpan));
        }
        open.push_back(name);
        if (int(open.size()) > kMaxRichTextElementDepth)
            return false;
    }
    open.clear();
    const bool within = settleGrids();
    if (work)
        *work = tableWork;
    return within;
}

// The words of a text whose markup is not to be read by Qt (too long or too deep): what lies
// outside the tags, with the common character references resolved.
QString wordsOutsideTags(const QString& text)
{
    QString out;
    out.reserve(qMin<qsizetype>(text.size(), kMaxRichTextLength));
    bool inTag = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inTag) {
            inTag = c != QLatin1Char('>');
            continue;
        }
        if (c == QLatin1Char('<')) {
            inTag = true;
            continue;
        }
        if (c == QLatin1Char('&')) {
            static const std::pair<const char*, char16_t> kRefs[] = {
                {"&lt;", u'<'}, {"&gt;", u'>'}, {"&amp;", u'&'}, {"&quot;", u'"'}, {"&nbsp;", u' '}};
            bool done = false;
            for (const auto& [ref, ch] : kRefs)
                if (QStringView(text).mid(i).startsWith(QLatin1String(ref))) {
                    out += QChar(ch);
                    i += qsizetype(qstrlen(ref)) - 1;
                    done = true;
                    break;
                }
            if (done)
                continue;
        }
        out += c;
    }
    return out;
}

} // namespace

QVariant ReportTextDocument::loadResource(int type, const QUrl& name)
{
    if (type == QTextDocument::ImageResource)
        return imageFor(name);
    m_outside = true;
    return {};
}

QImage ReportTextDocument::imageFor(const QUrl& name)
{
    const QImage img = decodeDataUrl(name.toString(QUrl::FullyEncoded));
    if (img.isNull()) {
        m_outside = true;
        return nothing();
    }
    return img;
}

void ReportTextDocument::setContent(const QString& text)
{
    m_outside = false;
    if (!Qt::mightBeRichText(text)) {
        setPlainText(text);
        return;
    }
    setHtml(text);
    // Qt's image handler reads an image file by its name itself when the document gives it
    // nothing, so every name is given its image before anything is laid out.
    for (const QTextFormat& f : allFormats()) {
        QStringList names;
        if (f.isImageFormat())
            names << f.toImageFormat().name();
        if (f.hasProperty(QTextFormat::BackgroundImageUrl))
            names << f.stringProperty(QTextFormat::BackgroundImageUrl);
        for (QString n : names) {
            if (n.startsWith(QLatin1String(":/")))
                n.prepend(QLatin1String("qrc"));
            const QUrl url(n);
            addResource(QTextDocument::ImageResource, url, imageFor(url));
        }
    }
}

int ReportTextDocument::nesting() const
{
    int deepest = 0;
    std::vector<std::pair<QTextFrame*, int>> pending{{rootFrame(), 1}};
    while (!pending.empty()) {
        auto [frame, depth] = pending.back();
        pending.pop_back();
        deepest = qMax(deepest, depth);
        for (QTextFrame* child : frame->childFrames())
            pending.push_back({child, depth + 1});
    }
    return deepest;
}

bool ReportTextDocument::lengthsWithinBounds() const
{
    auto within = [](double v, double bound) { return std::isfinite(v) && std::fabs(v) <= bound; };
    auto lengthWithin = [&](const QTextLength& l) {
        return l.type() == QTextLength::VariableLength || within(l.rawValue(), kMaxRichTextExtent);
    };
    // A measure is a length in pixels or a percentage, alone or in a list (column widths).
    auto measureWithin = [&](const QVariant& v) {
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return within(v.toDouble(), kMaxRichTextExtent);
        if (v.typeId() == qMetaTypeId<QTextLength>())
            return lengthWithin(v.value<QTextLength>());
        return true;
    };
    for (const QTextFormat& f : allFormats()) {
        const QMap<int, QVariant> props = f.properties();
        for (auto it = props.constBegin(); it != props.constEnd(); ++it) {
            const QVariant& v = it.value();
            switch (it.key()) {
            case QTextFormat::FontPointSize:
                if (!within(v.toDouble(), kMaxRichTextFontPoints))
                    return false;
                continue;
            case QTextFormat::FontPixelSize:
                if (!within(v.toDouble(), kMaxRichTextFontPoints * 96 / 72))
                    return false;
                continue;
            case QTextFormat::BlockIndent:
            case QTextFormat::ListIndent:
                if (!within(v.toDouble(), kMaxRichTextIndentLevels))
                    return false;
                continue;
            default:
                break;
            }
            if (v.typeId() == QMetaType::QVariantList) {
                const QVariantList list = v.toList();
                if (!std::all_of(list.begin(), list.end(), measureWithin))
                    return false;
            } else if (!measureWithin(v)) {
                return false;
            }
        }
    }
    return true;
}

bool richTextIsSelfContained(const QString& text)
{
    if (text.size() > kMaxRichTextLength)
        return false;
    if (!Qt::mightBeRichText(text))
        return true;
    if (!markupWithinBounds(text))
        return false;
    ReportTextDocument doc;
    doc.setContent(text);
    return !doc.reachesOutside() && doc.nesting() <= kMaxRichTextNesting && doc.lengthsWithinBounds();
}

namespace {
// The words of a text as plain text, without its markup and images.
QString richTextWords(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    if (text.size() <= kMaxRichTextLength && markupWithinBounds(text)) {
        ReportTextDocument doc;
        doc.setContent(text);
        return doc.toPlainText().remove(QChar::ObjectReplacementCharacter);
    }
    return wordsOutsideTags(text);
}

// Words as HTML again, so text that only looks like markup stays text; cut to the length bound.
QString wordsAsRichText(QString words)
{
    QString out = Qt::convertFromPlainText(words);
    while (out.size() > kMaxRichTextLength) {
        words.truncate(qsizetype(double(words.size()) * kMaxRichTextLength / out.size() * 0.9));
        out = Qt::convertFromPlainText(words + QStringLiteral("……"));
    }
    return out;
}
} // namespace

QString selfContainedRichText(const QString& text)
{
    // Layout asks for the same text several times (height, breaks, drawing).
    thread_local QString lastIn, lastOut;
    if (text.isSharedWith(lastIn) || text == lastIn)
        return lastOut;
    const QString out = richTextIsSelfContained(text) ? text : wordsAsRichText(richTextWords(text));
    lastIn = text;
    lastOut = out;
    return out;
}

void ReportTextDocument::setReportContent(const QString& text, const FontSpec& font)
{
    // No page yet: Qt would lay the text out, unbounded and unwrapped, as it is read.
    setPageSize(QSizeF(0, 0));
    documentLayout()->setPaintDevice(referenceDevice());
    setDocumentMargin(0);
    setDefaultFont(toQFont(font, kRefPxPerMm, kRefDpi));
    setContent(text);
}

void ReportTextDocument::layOutAt(double widthMm)
{
    // Without a page height Qt's layout crawls once a text passes some three hundred metres;
    // a page twice as tall as any text allowed keeps it quick for the check that refuses
    // longer texts, and changes nothing for the others.
    constexpr double kPageHeightPx = 2 * kMaxRichTextHeightMm * kRefPxPerMm;
    setPageSize(QSizeF(qMax(1.0, widthMm * kRefPxPerMm), kPageHeightPx));
}

bool ReportTextDocument::layoutWorkWithinBounds(double widthMm) const
{
    // Sizes in pixels of 96 a inch; the default font is in points on the reference device.
    const QFont base = defaultFont();
    const double basePx = base.pixelSize() > 0 ? base.pixelSize() * 96 / kRefDpi : base.pointSizeF() * 96 / 72;
    double area = 0;
    const double widthPx = qMax(1.0, widthMm * kRefPxPerMm);
    double runWork = 0;
    for (QTextBlock b = begin(); b.isValid(); b = b.next()) {
        double lineWidth = 0, largestPx = 0;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat cf = f.charFormat();
            double px = basePx;
            if (cf.hasProperty(QTextFormat::FontPixelSize))
                px = cf.doubleProperty(QTextFormat::FontPixelSize);
            else if (cf.hasProperty(QTextFormat::FontPointSize))
                px = cf.doubleProperty(QTextFormat::FontPointSize) * 96 / 72;
            // <font size=7>, <big>: a few steps up
            if (cf.hasProperty(QTextFormat::FontSizeAdjustment))
                px *= std::pow(1.5, qBound(0, cf.intProperty(QTextFormat::FontSizeAdjustment), 4));
            area += double(f.length()) * px * px;
            largestPx = qMax(largestPx, px);
            // Lines that may not wrap (white-space: pre, nowrap) are as wide as what they hold:
            // at least a quarter of the size a character.
            if (b.blockFormat().nonBreakableLines()) {
                const QString t = f.text();
                for (qsizetype from = 0; from < t.size();) {
                    qsizetype end = t.indexOf(QChar::LineSeparator, from);
                    if (end < 0)
                        end = t.size();
                    lineWidth += double(end - from) * px / 4;
                    if (lineWidth * kRefDpi / 96 > kMaxRichTextWidthMm * kRefPxPerMm)
                        return false;
                    if (end < t.size())
                        lineWidth = 0;
                    from = end + 1;
                }
            }
        }
        if (area > kMaxRichTextGlyphArea)
            return false;
        // A run of characters with no place to break between them (letters, no-break spaces)
        // is broken anywhere, and Qt reads the rest of the run again for every line it breaks:
        // the work grows with the square of the run. Characters are taken as wide as their size.
        const double perLine = qMax(1.0, std::floor(widthPx / (qMax(largestPx, 1.0) * kRefDpi / 96)));
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, b.text());
        for (qsizetype from = 0, to = breaks.toNextBoundary(); to > 0; from = to, to = breaks.toNextBoundary()) {
            const double run = double(to - from);
            if (run > perLine)
                runWork += run * std::ceil(run / perLine);
        }
        if (runWork > kMaxRichTextRunWork)
            return false;
    }
    double tableWork = 0;
    std::vector<std::pair<QTextFrame*, double>> pending{{rootFrame(), 1}};
    while (!pending.empty()) {
        auto [frame, weight] = pending.back();
        pending.pop_back();
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            tableWork += double(table->rows()) * table->columns() * weight;
            weight *= 3;
        }
        for (QTextFrame* child : frame->childFrames())
            pending.push_back({child, weight});
    }
    return tableWork <= kMaxRichTextTableWork;
}

bool richTextFits(const QString& text, const FontSpec& font, double widthMm)
{
    if (!richTextIsSelfContained(text))
        return false;
    ReportTextDocument doc;
    doc.setReportContent(text, font);
    if (!doc.layoutWorkWithinBounds(widthMm))
        return false;
    doc.layOutAt(widthMm);
    const QSizeF size = doc.size();
    return size.height() <= kMaxRichTextHeightMm * kRefPxPerMm && size.width() <= kMaxRichTextWidthMm * kRefPxPerMm;
}

double richTextLayoutWork(const QString& text)
{
    double tables = 0;
    if (text.size() > kMaxRichTextLength || !markupWithinBounds(text, &tables))
        return HUGE_VAL;
    return double(text.size()) + kTableCellChars * tables;
}

QString printableRichText(const QString& text, const FontSpec& font, double widthMm)
{
    // Layout asks for the same text several times (height, breaks, drawing).
    struct Last {
        QString in;
        FontSpec font;
        double widthMm = -1;
        QString out;
    };
    thread_local Last last;
    if ((text.isSharedWith(last.in) || text == last.in) && font == last.font && widthMm == last.widthMm)
        return last.out;
    QString out = selfContainedRichText(text);
    if (!richTextFits(out, font, widthMm)) {
        // The words alone, and of them as many as fit.
        QString words = richTextWords(text);
        out = wordsAsRichText(words);
        while (!richTextFits(out, font, widthMm)) {
            if (words.isEmpty()) {
                out.clear();
                break;
            }
            words.truncate(words.size() / 2);
            out = wordsAsRichText(words + QStringLiteral("……"));
        }
    }
    last = {text, font, widthMm, out};
    return out;
}

} // namespace cs::report
