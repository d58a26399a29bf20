#include "platform/report/Document.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <cmath>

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

QString invalidFileMessage() { return QStringLiteral("文件不是有效的报表文件。"); }

namespace {

// File layout: magic, format version, payload length, CRC of the payload, payload. The payload
// is a QDataStream of fixed stream version, so a file written today reads the same tomorrow.
constexpr char kMagic[8] = {'C', 'S', 'Q', 'R', 'P', '\x1a', '\r', '\n'};
constexpr quint16 kFormatVersion = 1;
constexpr int kStreamVersion = QDataStream::Qt_6_0;
constexpr quint32 kMaxPages = 100000;
constexpr double kMaxPaperMm = 5000;     // no paper is five metres long
constexpr quint32 kMinItemBytes = 1 + 4 * 8;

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

// Reads the payload defensively: every count and length is checked against what is left
// before anything is allocated, and any failure stops the whole load.
class Reader {
public:
    explicit Reader(const QByteArray& data) : m_in(data) { m_in.setVersion(kStreamVersion); }
    bool ok() const { return m_ok && m_in.status() == QDataStream::Ok; }
    qint64 left() const { return m_in.device()->bytesAvailable(); }
    void fail() { m_ok = false; }

    quint8 u8() { quint8 v = 0; m_in >> v; return v; }
    quint32 u32() { quint32 v = 0; m_in >> v; return v; }
    double real()
    {
        double v = 0;
        m_in >> v;
        if (!std::isfinite(v) || std::fabs(v) > 1e6)
            fail();
        return v;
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
    QString string() { return QString::fromUtf8(bytes(16 * 1024 * 1024)); }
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
        if (f.pointSize < 0 || f.pointSize > 1000)
            fail();
        return f;
    }

private:
    QDataStream m_in;
    bool m_ok = true;
};

} // namespace

QByteArray Document::toBytes() const
{
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        writeString(out, title);
        out << quint32(pages.size());
        for (const Page& page : pages) {
            out << page.size.width() << page.size.height() << quint32(page.items.size());
            for (const Primitive& p : page.items) {
                out << quint8(p.kind) << p.rect.x() << p.rect.y() << p.rect.width() << p.rect.height();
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
                case Primitive::Image: {
                    QByteArray png;
                    QBuffer buf(&png);
                    buf.open(QIODevice::WriteOnly);
                    if (p.image)
                        p.image->save(&buf, "PNG");
                    writeBytes(out, png);
                    break;
                }
                case Primitive::Picture:
                    writeBytes(out, p.picture ? QByteArray(p.picture->data(), int(p.picture->size())) : QByteArray());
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
    const QByteArray payload = bytes.mid(headSize);
    if (qChecksum(payload) != crc)
        return refuse(QStringLiteral("报表文件不完整或已损坏。"));

    Reader r(payload);
    Document doc;
    doc.title = r.string();
    const quint32 pageCount = r.u32();
    if (!r.ok() || pageCount > kMaxPages || qint64(pageCount) * 20 > r.left())
        return refuse(invalidFileMessage());
    doc.pages.reserve(pageCount);
    for (quint32 i = 0; i < pageCount && r.ok(); ++i) {
        Page page;
        const double w = r.real(), h = r.real();
        const quint32 n = r.u32();
        if (!r.ok() || w <= 0 || h <= 0 || w > kMaxPaperMm || h > kMaxPaperMm || qint64(n) * kMinItemBytes > r.left())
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
                break;
            case Primitive::RichText:
                p.text = r.string();
                p.font = r.font();
                p.offset = r.real();
                break;
            case Primitive::Line:
            case Primitive::Box:
                p.penWidth = r.real();
                p.color = r.u32();
                p.fill = r.u32();
                break;
            case Primitive::Image: {
                const QByteArray png = r.bytes(256 * 1024 * 1024);
                auto img = std::make_shared<QImage>();
                if (r.ok() && !png.isEmpty() && !img->loadFromData(png, "PNG"))
                    r.fail();
                p.image = img;
                break;
            }
            case Primitive::Picture: {
                const QByteArray data = r.bytes(256 * 1024 * 1024);
                auto pic = std::make_shared<QPicture>();
                if (r.ok() && !data.isEmpty()) {
                    // QPicture checks its own signature and checksum before it accepts data.
                    pic->setData(data.constData(), uint(data.size()));
                    if (pic->isNull())
                        r.fail();
                }
                p.picture = pic;
                break;
            }
            default:
                r.fail();
            }
            p.kind = Primitive::Kind(kind);
            if (r.ok())
                page.items.push_back(std::move(p));
        }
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
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法打开文件：%1").arg(path);
        return false;
    }
    // A saved report is pages of primitives; a file of hundreds of megabytes is not one.
    if (f.size() > qint64(1) << 30) {
        if (error)
            *error = invalidFileMessage();
        return false;
    }
    return fromBytes(f.readAll(), error);
}

} // namespace cs::report
