#include "platform/report/Document.h"

#include "platform/report/PaintCost.h"
#include "platform/report/RichText.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QSet>
#include <QLineF>
#include <QSaveFile>
#include <QStringDecoder>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cs::report {

QStringList Page::texts() const
{
    QStringList out;
    for (const Primitive& p : items)
        if (p.kind == Primitive::Text)
            out << p.text;
    return out;
}

const Primitive* Page::findText(const QString& text) const
{
    for (const Primitive& p : items)
        if (p.kind == Primitive::Text && p.text == text)
            return &p;
    return nullptr;
}

double Page::paintCost() const
{
    PaintCost cost(size);
    // Rich text is laid out again whenever it is not the text painted just before (Render.cpp).
    const Primitive* lastRich = nullptr;
    for (const Primitive& p : items) {
        cost.item();
        const double area = p.rect.width() * p.rect.height();
        switch (p.kind) {
        case Primitive::Text:
        case Primitive::RichText: {
            cost.font(p.font.family, p.font.pointSize, int(p.font.bold) + 2 * int(p.font.italic));
            // As toQFont sizes it: no size is the default ten points.
            const double em = (p.font.pointSize > 0 ? p.font.pointSize : 10) * 25.4 / 72;
            if (p.kind == Primitive::Text) {
                cost.glyphs(p.text, em);
                break;
            }
            if (!lastRich || lastRich->font != p.font || lastRich->rect.width() != p.rect.width()
                || !(p.text.isSharedWith(lastRich->text) || p.text == lastRich->text))
                cost.layout(p.text, em, richTextLayoutWork(p.text));
            // The slice shown is at most covered with glyphs.
            cost.textArea(area);
            lastRich = &p;
            break;
        }
        case Primitive::Line:
            // A plain line with square caps on an even scale: the painter draws it directly.
            cost.line(QLineF(p.rect.topLeft(), p.rect.bottomRight()).length(), p.penWidth);
            break;
        case Primitive::Box:
            if (p.penWidth > 0)
                cost.boxOutline(p.rect.width(), p.rect.height(), p.penWidth);
            if (qAlpha(p.fill))
                cost.fill(area);
            break;
        case Primitive::Image:
            if (p.image && !p.image->isNull())
                cost.image(area, double(p.image->width()) * p.image->height());
            break;
        case Primitive::Picture:
            if (p.picture)
                p.picture->addPaintCost(cost, p.rect);
            break;
        }
    }
    return cost.total();
}

QString invalidFileMessage() { return QStringLiteral("文件不是有效的报表文件。"); }

namespace {

// File layout: magic, format version, payload length, CRC of the payload, payload. The payload
// is a QDataStream of fixed stream version, so a file written today reads the same tomorrow.
// Version 2 keeps charts as drawings of plain steps; version 1 kept them as Qt pictures, whose
// contents cannot be checked before they are played, so a version 1 file is read only when it
// holds no chart.
constexpr char kMagic[8] = {'C', 'S', 'Q', 'R', 'P', '\x1a', '\r', '\n'};
constexpr quint16 kFormatVersion = 2;
constexpr int kStreamVersion = QDataStream::Qt_6_0;
constexpr quint32 kMaxPages = 100000;
constexpr qint64 kMaxFileBytes = qint64(256) * 1024 * 1024;
constexpr double kMaxPaperMm = 5000;     // no paper is five metres long
constexpr double kMaxCoordinate = 1e6;
constexpr quint32 kMaxString = 16 * 1024 * 1024;
constexpr qsizetype kMaxFamily = 256;     // font family names are short
constexpr quint32 kMinItemBytes = 1 + 4 * 8;
constexpr quint32 kMinStepBytes = 1 + 11 * 8;
constexpr quint32 kMinPathElementBytes = 1 + 2 * 8;
// What images may cost once decoded: a page-sized scan at print resolution fits easily, a
// crafted one that claims a giant size is refused before it is decoded.
constexpr int kMaxImageSide = 16384;
constexpr qint64 kMaxImagePixels = qint64(64) * 1024 * 1024;

void writeBytes(QDataStream& out, const QByteArray& b)
{
    out << quint32(b.size());
    out.writeRawData(b.constData(), int(b.size()));
}

void writeString(QDataStream& out, const QString& s) { writeBytes(out, s.toUtf8()); }

void writeFont(QDataStream& out, const FontSpec& f)
{
    writeString(out, f.family);
    out << f.pointSize << quint8((f.bold ? 1 : 0) | (f.italic ? 2 : 0) | (f.underline ? 4 : 0));
}

void writeRect(QDataStream& out, const QRectF& r) { out << r.x() << r.y() << r.width() << r.height(); }

// Images are written once per image, however many pages show it.
class ImageWriter {
public:
    void write(QDataStream& out, const std::shared_ptr<const QImage>& img)
    {
        if (!img || img->isNull()) {
            writeBytes(out, {});
            return;
        }
        QByteArray& png = m_done[img.get()];
        if (png.isEmpty()) {
            QBuffer buf(&png);
            buf.open(QIODevice::WriteOnly);
            img->save(&buf, "PNG");
        }
        writeBytes(out, png);
    }

private:
    QHash<const QImage*, QByteArray> m_done;
};

void writeDrawing(QDataStream& out, const Drawing& d, ImageWriter& images)
{
    writeRect(out, d.bounds);
    out << quint32(d.steps.size());
    for (const DrawStep& s : d.steps) {
        const QTransform& t = s.transform;
        out << quint8(s.kind) << t.m11() << t.m12() << t.m21() << t.m22() << t.dx() << t.dy();
        writeRect(out, s.clip);
        out << s.opacity;
        switch (s.kind) {
        case DrawStep::Path:
            out << quint8(s.path.fillRule()) << quint32(s.path.elementCount());
            for (int i = 0; i < s.path.elementCount(); ++i) {
                const QPainterPath::Element e = s.path.elementAt(i);
                out << quint8(e.type) << e.x << e.y;
            }
            out << s.penStyle << s.penCap << s.penJoin << quint8(s.cosmetic) << s.penWidth << quint32(s.penColor)
                << s.brushStyle << quint32(s.brushColor);
            break;
        case DrawStep::Text:
            out << s.at.x() << s.at.y();
            writeString(out, s.text);
            writeString(out, s.family);
            out << s.pixelSize << quint16(s.weight) << quint8(s.italic) << quint32(s.penColor);
            break;
        case DrawStep::Image:
            writeRect(out, s.target);
            images.write(out, s.image);
            break;
        }
    }
}

// Reads the payload defensively: every count and length is checked against what is left
// before anything is allocated, every value against what a page can hold, and any failure
// stops the whole load.
class Reader {
public:
    Reader(const QByteArray& data, quint16 version) : m_in(data), m_version(version)
    {
        m_in.setVersion(kStreamVersion);
    }
    bool ok() const { return m_ok && m_in.status() == QDataStream::Ok; }
    qint64 left() const { return m_in.device()->bytesAvailable(); }
    void fail() { m_ok = false; }
    quint16 version() const { return m_version; }

    quint8 u8() { quint8 v = 0; m_in >> v; return v; }
    quint16 u16() { quint16 v = 0; m_in >> v; return v; }
    quint32 u32() { quint32 v = 0; m_in >> v; return v; }
    double real()
    {
        double v = 0;
        m_in >> v;
        if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate)
            fail();
        return v;
    }
    // A count of things of at least minBytes each, no more than the rest of the file holds.
    quint32 count(quint32 minBytes, quint32 cap)
    {
        const quint32 n = u32();
        if (!ok() || n > cap || qint64(n) * minBytes > left())
            fail();
        return ok() ? n : 0;
    }
    QByteArray bytes(quint32 cap)
    {
        const quint32 n = u32();
        if (!ok() || n > cap || qint64(n) > left()) {
            fail();
            return {};
        }
        QByteArray b(int(n), Qt::Uninitialized);
        if (m_in.readRawData(b.data(), int(n)) != int(n))
            fail();
        return b;
    }
    QString string() { return QString::fromUtf8(bytes(kMaxString)); }
    QRectF rect()
    {
        const double x = real(), y = real(), w = real(), h = real();
        return QRectF(x, y, w, h);
    }
    FontSpec font()
    {
        FontSpec f;
        f.family = string();
        f.pointSize = real();
        const quint8 flags = u8();
        f.bold = flags & 1;
        f.italic = flags & 2;
        f.underline = flags & 4;
        if (f.pointSize < 0 || f.pointSize > 1000 || f.family.size() > kMaxFamily)
            fail();
        return f;
    }

    // A PNG within the size limits, decoded once however often it appears.
    std::shared_ptr<const QImage> image()
    {
        const QByteArray png = bytes(kMaxString * 16);
        if (!ok() || png.isEmpty())
            return std::make_shared<const QImage>();
        if (auto known = m_images.find(png); known != m_images.end())
            return known.value();
        QBuffer buf;
        buf.setData(png);
        buf.open(QIODevice::ReadOnly);
        QImageReader reader(&buf, "PNG");
        reader.setAutoDetectImageFormat(false);   // PNG only: no other decoder sees these bytes
        const QSize size = reader.size();
        const qint64 pixels = size.isValid() ? qint64(size.width()) * size.height() : -1;
        if (pixels <= 0 || size.width() > kMaxImageSide || size.height() > kMaxImageSide
            || m_pixels + pixels > kMaxImagePixels) {
            fail();
            return {};
        }
        m_pixels += pixels;
        auto img = std::make_shared<const QImage>(reader.read());
        if (img->isNull() || img->size() != size) {
            fail();
            return {};
        }
        m_images.insert(png, img);
        return img;
    }

    // Rich text that keeps to itself, checked once per text (a long text repeats on every page
    // it continues on).
    QString richText()
    {
        QString text = string();
        if (!ok())
            return {};
        if (text != m_lastRich) {
            if (!richTextIsSelfContained(text)) {
                fail();
                return {};
            }
            m_lastRich = text;
        }
        return m_lastRich;
    }

    // Rich text that also lays out within bounds at its width. Each text, font and width is laid
    // out once for all the pages it appears on, and what laying out all of them costs is bounded
    // over the whole file: pages taking turns between texts do not lay each out again.
    void checkLayout(const Primitive& p)
    {
        if (!ok())
            return;
        const double width = p.rect.width();
        if (p.text.isSharedWith(m_lastFitting) && p.font == m_lastFittingFont && width == m_lastFittingWidth)
            return;
        const QString key = p.text + QChar(0) + p.font.family + QChar(0) + QString::number(p.font.pointSize, 'g', 17)
            + QChar(0) + QString::number(int(p.font.bold) | int(p.font.italic) << 1 | int(p.font.underline) << 2)
            + QChar(0) + QString::number(width, 'g', 17);
        if (!m_laidOut.contains(key)) {
            m_layoutWork += richTextLayoutWork(p.text);
            if (!(m_layoutWork <= kMaxFileRichTextWork) || !richTextFits(p.text, p.font, width)) {
                fail();
                return;
            }
            m_laidOut.insert(key);
        }
        m_lastFitting = p.text;
        m_lastFittingFont = p.font;
        m_lastFittingWidth = width;
    }

    std::shared_ptr<const Drawing> drawing()
    {
        auto d = std::make_shared<Drawing>();
        d->bounds = rect();
        const quint32 n = count(kMinStepBytes, 10'000'000);
        d->steps.reserve(n);
        for (quint32 i = 0; i < n && ok(); ++i) {
            DrawStep s;
            const quint8 kind = u8();
            const double m11 = real(), m12 = real(), m21 = real(), m22 = real(), dx = real(), dy = real();
            s.transform = QTransform(m11, m12, m21, m22, dx, dy);
            s.clip = rect();
            s.opacity = real();
            if (s.opacity < 0 || s.opacity > 1)
                fail();
            switch (kind) {
            case DrawStep::Path: {
                s.kind = DrawStep::Path;
                const quint8 rule = u8();
                if (rule > Qt::WindingFill)
                    fail();
                s.path = path(count(kMinPathElementBytes, 10'000'000));
                s.path.setFillRule(Qt::FillRule(rule));
                s.penStyle = u8();
                s.penCap = u8();
                s.penJoin = u8();
                s.cosmetic = u8() != 0;
                s.penWidth = real();
                s.penColor = u32();
                s.brushStyle = u8();
                s.brushColor = u32();
                if (s.penStyle > Qt::DashDotDotLine || s.brushStyle > Qt::DiagCrossPattern || s.penWidth < 0
                    || s.penWidth > 1000 || (s.penCap != Qt::FlatCap && s.penCap != Qt::SquareCap && s.penCap != Qt::RoundCap)
                    || (s.penJoin != Qt::MiterJoin && s.penJoin != Qt::BevelJoin && s.penJoin != Qt::RoundJoin))
                    fail();
                break;
            }
            case DrawStep::Text:
                s.kind = DrawStep::Text;
                s.at.setX(real());
                s.at.setY(real());
                s.text = string();
                s.family = string();
                s.pixelSize = real();
                s.weight = u16();
                s.italic = u8() != 0;
                s.penColor = u32();
                if (s.pixelSize <= 0 || s.pixelSize > 10000 || s.weight < 1 || s.weight > 1000
                    || s.family.size() > kMaxFamily)
                    fail();
                break;
            case DrawStep::Image:
                s.kind = DrawStep::Image;
                s.target = rect();
                s.image = image();
                break;
            default:
                fail();
            }
            if (ok())
                d->steps.push_back(std::move(s));
        }
        return d;
    }

private:
    // The element types are built first at distinct places (a path drops a line to where it
    // already is), then every element is put where the file says.
    QPainterPath path(quint32 n)
    {
        std::vector<std::pair<quint8, QPointF>> elements;
        elements.reserve(n);
        for (quint32 i = 0; i < n && ok(); ++i) {
            const quint8 type = u8();
            const double x = real(), y = real();
            elements.push_back({type, QPointF(x, y)});
        }
        QPainterPath p;
        if (!ok())
            return p;
        for (size_t i = 0; i < elements.size(); ++i) {
            const double at = double(i);
            switch (elements[i].first) {
            case QPainterPath::MoveToElement:
                p.moveTo(at, -1);
                break;
            case QPainterPath::LineToElement:
                p.lineTo(at, -1);
                break;
            case QPainterPath::CurveToElement:
                if (i + 2 >= elements.size() || elements[i + 1].first != QPainterPath::CurveToDataElement
                    || elements[i + 2].first != QPainterPath::CurveToDataElement) {
                    fail();
                    return {};
                }
                p.cubicTo(at, -1, at + 1, -1, at + 2, -1);
                i += 2;
                break;
            default:
                fail();
                return {};
            }
        }
        if (p.elementCount() != int(elements.size())) {
            fail();
            return {};
        }
        for (int i = 0; i < p.elementCount(); ++i)
            p.setElementPositionAt(i, elements[size_t(i)].second.x(), elements[size_t(i)].second.y());
        return p;
    }

    QDataStream m_in;
    quint16 m_version;
    bool m_ok = true;
    QHash<QByteArray, std::shared_ptr<const QImage>> m_images;
    qint64 m_pixels = 0;
    QString m_lastRich;
    QString m_lastFitting;
    FontSpec m_lastFittingFont;
    double m_lastFittingWidth = 0;
    QSet<QString> m_laidOut;
    double m_layoutWork = 0;
};

} // namespace

QByteArray Document::toBytes() const
{
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        ImageWriter images;
        writeString(out, title);
        out << quint32(pages.size());
        for (const Page& page : pages) {
            out << page.size.width() << page.size.height() << quint32(page.items.size());
            for (const Primitive& p : page.items) {
                out << quint8(p.kind);
                writeRect(out, p.rect);
                switch (p.kind) {
                case Primitive::Text:
                    writeString(out, p.text);
                    writeFont(out, p.font);
                    out << quint32(p.align) << quint8(p.wrap) << quint32(p.color);
                    break;
                case Primitive::RichText:
                    writeString(out, p.text);
                    writeFont(out, p.font);
                    out << p.offset;
                    break;
                case Primitive::Line:
                case Primitive::Box:
                    out << p.penWidth << quint32(p.color) << quint32(p.fill);
                    break;
                case Primitive::Image:
                    images.write(out, p.image);
                    break;
                case Primitive::Picture:
                    writeDrawing(out, p.picture ? *p.picture : Drawing(), images);
                    break;
                }
            }
        }
    }
    QByteArray file(kMagic, sizeof kMagic);
    QDataStream head(&file, QIODevice::Append);
    head.setVersion(kStreamVersion);
    head << kFormatVersion << quint32(payload.size()) << quint16(qChecksum(payload));
    file += payload;
    return file;
}

bool Document::fromBytes(const QByteArray& bytes, QString* error)
{
    auto refuse = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const qsizetype headSize = sizeof kMagic + 2 + 4 + 2;
    if (bytes.size() < headSize || !bytes.startsWith(QByteArray(kMagic, sizeof kMagic)))
        return refuse(invalidFileMessage());
    QDataStream head(bytes.mid(sizeof kMagic, 8));
    head.setVersion(kStreamVersion);
    quint16 version = 0, crc = 0;
    quint32 length = 0;
    head >> version >> length >> crc;
    if (version == 0)
        return refuse(invalidFileMessage());
    if (version > kFormatVersion)
        return refuse(QStringLiteral("报表文件由更新的版本保存，本程序无法打开。"));
    if (qint64(length) != bytes.size() - headSize)
        return refuse(QStringLiteral("报表文件不完整或已损坏。"));
    // A view of the payload, not a copy: the file may be large.
    const QByteArray payload = QByteArray::fromRawData(bytes.constData() + headSize, bytes.size() - headSize);
    if (qChecksum(payload) != crc)
        return refuse(QStringLiteral("报表文件不完整或已损坏。"));

    Reader r(payload, version);
    Document doc;
    doc.title = r.string();
    const quint32 pageCount = r.count(20, kMaxPages);
    if (!r.ok())
        return refuse(invalidFileMessage());
    doc.pages.reserve(pageCount);
    for (quint32 i = 0; i < pageCount && r.ok(); ++i) {
        Page page;
        const double w = r.real(), h = r.real();
        const quint32 n = r.count(kMinItemBytes, 10'000'000);
        if (!r.ok() || w <= 0 || h <= 0 || w > kMaxPaperMm || h > kMaxPaperMm)
            return refuse(invalidFileMessage());
        page.size = QSizeF(w, h);
        page.items.reserve(n);
        for (quint32 k = 0; k < n && r.ok(); ++k) {
            Primitive p;
            const quint8 kind = r.u8();
            p.rect = r.rect();
            switch (kind) {
            case Primitive::Text:
                p.text = r.string();
                p.font = r.font();
                p.align = int(r.u32());
                p.wrap = r.u8() != 0;
                p.color = r.u32();
                if (p.align & ~int(Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask))
                    r.fail();
                break;
            case Primitive::RichText:
                p.text = r.richText();
                p.font = r.font();
                p.offset = r.real();
                break;
            case Primitive::Line:
            case Primitive::Box:
                p.penWidth = r.real();
                p.color = r.u32();
                p.fill = r.u32();
                if (p.penWidth < 0 || p.penWidth > kMaxPaperMm)
                    r.fail();
                break;
            case Primitive::Image:
                p.image = r.image();
                break;
            case Primitive::Picture:
                if (r.version() < 2)
                    r.fail();
                else
                    p.picture = r.drawing();
                // A drawing squashed into its place, or text stretched beyond what the painter
                // rasterises, is no page of a report.
                if (p.picture && !p.picture->paintsSafelyInto(p.rect))
                    r.fail();
                break;
            default:
                r.fail();
            }
            p.kind = Primitive::Kind(kind);
            if (r.ok())
                page.items.push_back(std::move(p));
        }
        // What the page adds up to is reckoned before any of it is laid out or painted.
        if (r.ok() && !(page.paintCost() <= kMaxPagePaintCost))
            r.fail();
        for (const Primitive& p : page.items)
            if (p.kind == Primitive::RichText)
                r.checkLayout(p);
        if (!r.ok())
            break;
        doc.pages.push_back(std::move(page));
    }
    if (!r.ok() || r.left() != 0)
        return refuse(invalidFileMessage());
    *this = std::move(doc);
    return true;
}

bool Document::save(const QString& path, QString* error) const
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("无法写入文件：%1").arg(path);
        return false;
    }
    const QByteArray b = toBytes();
    if (f.write(b) != b.size() || !f.commit()) {
        if (error)
            *error = QStringLiteral("无法写入文件：%1").arg(path);
        return false;
    }
    return true;
}

bool Document::load(const QString& path, QString* error)
{
    return loadNative(QFile::encodeName(path), error, path);
}

bool Document::loadNative(const QByteArray& nativePath, QString* error, const QString& shownName)
{
    auto cannotOpen = [&] {
        if (error)
            *error = QStringLiteral("无法打开文件：%1").arg(shownName.isEmpty() ? displayName(nativePath) : shownName);
        return false;
    };
    // Opened without waiting (a pipe named like a report must not hang the program), then
    // checked on the open file itself, so nothing swapped in after a check is read.
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return cannotOpen();
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return cannotOpen();
    }
    // A saved report is pages of primitives; a file of hundreds of megabytes is not one.
    if (st.st_size > kMaxFileBytes) {
        ::close(fd);
        if (error)
            *error = invalidFileMessage();
        return false;
    }
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    bytes.truncate(got);
    return fromBytes(bytes, error);
}

QString displayName(const QByteArray& nativeName)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8.decode(nativeName);
    if (!utf8.hasError())
        return s;
    // Chinese systems commonly name files in GBK, which GB18030 includes.
    QStringDecoder gb("GB18030", QStringDecoder::Flag::Stateless);
    if (gb.isValid()) {
        s = gb.decode(nativeName);
        if (!gb.hasError())
            return s;
    }
    QString out;
    for (char c : nativeName) {
        const uchar u = uchar(c);
        if (u >= 0x20 && u < 0x7f)
            out += QLatin1Char(c);
        else
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    return out;
}

} // namespace cs::report
