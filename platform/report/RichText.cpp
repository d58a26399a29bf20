#include "platform/report/RichText.h"

#include <QBuffer>
#include <QImageReader>
#include <QTextFormat>
#include <QTextFrame>
#include <QUrl>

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

bool richTextIsSelfContained(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return true;
    ReportTextDocument doc;
    doc.setContent(text);
    return !doc.reachesOutside() && doc.nesting() <= kMaxRichTextNesting;
}

QString selfContainedRichText(const QString& text)
{
    // Layout asks for the same text several times (height, breaks, drawing).
    thread_local QString lastIn, lastOut;
    if (text.isSharedWith(lastIn) || text == lastIn)
        return lastOut;
    QString out = text;
    if (!richTextIsSelfContained(text)) {
        ReportTextDocument doc;
        doc.setContent(text);
        // As HTML again, so text that only looks like markup stays text.
        out = Qt::convertFromPlainText(doc.toPlainText().remove(QChar::ObjectReplacementCharacter));
    }
    lastIn = text;
    lastOut = out;
    return out;
}

} // namespace cs::report
