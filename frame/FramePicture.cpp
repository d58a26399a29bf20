#include "frame/FramePicture.h"

#include <QApplication>
#include <QImage>
#include <QImageReader>

// The pictures live in the application library; naming the resource keeps the linker from
// dropping it.
static void initFrameImages() { Q_INIT_RESOURCE(frame_images); }

QPixmap FramePicture(const QString& name, const QSize& size)
{
    static const bool loaded = (initFrameImages(), true);
    Q_UNUSED(loaded);
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QImageReader reader(QStringLiteral(":/frame/%1.svg").arg(name));
    reader.setScaledSize(size * dpr);
    const QImage image = reader.read();
    if (image.isNull()) {
        // Without the SVG image plugin the layout stays as it is, only the picture is blank.
        QPixmap blank(size);
        blank.fill(Qt::transparent);
        return blank;
    }
    QPixmap p = QPixmap::fromImage(image);
    p.setDevicePixelRatio(dpr);
    return p;
}
