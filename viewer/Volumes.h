#pragma once
// The volumes a user can browse or search: what the drive lists of the viewer offer.
#include <QList>
#include <QString>

class QComboBox;

namespace cs::viewer {

struct Volume {
    QString rootPath;
    QString label;   // as the drive lists show it
};

// Mounted, ready volumes, without the kernel's own file systems (/proc, /sys, /dev, /run).
QList<Volume> mountedVolumes();

// Fills a drive list (item data: the root path) and selects the volume holding path.
void fillDriveList(QComboBox* combo, const QString& path);
// The volume among the list's items that holds path: the longest root that is a prefix of it.
int driveIndexFor(const QComboBox* combo, const QString& path);

} // namespace cs::viewer
