#pragma once
#include <QPixmap>
#include <QSize>
#include <QString>

// A picture of the frame's image set (frame/images/<name>.svg) drawn at the given size.
QPixmap FramePicture(const QString& name, const QSize& size);
