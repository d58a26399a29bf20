/*
 * Lists the mounted volumes a user can browse and fills a drive combo box with them.
 * mountedVolumes drops invalid, unready and system volumes (via isSystemVolume) and builds each
 * label. fillDriveList stores each root path as item data, and driveIndexFor then picks the item
 * whose root is the longest prefix of a path.
 */
#include "viewer/Volumes.h"

#include <QComboBox>
#include <QDir>
#include <QStorageInfo>

namespace cs::viewer {

namespace {

bool isSystemVolume(const QStorageInfo& v)
{
    // A volume with any of these file system types counts as a system volume, wherever it is
    // mounted.
    static const QByteArray kPseudo[] = {"proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2",
        "securityfs", "debugfs", "tracefs", "pstore", "bpf", "mqueue", "hugetlbfs", "configfs",
        "fusectl", "autofs", "binfmt_misc", "nsfs", "efivarfs", "rpc_pipefs", "squashfs"};
    for (const QByteArray& t : kPseudo)
        if (v.fileSystemType() == t)
            return true;
    const QString root = v.rootPath();
    for (const char* prefix : {"/proc", "/sys", "/dev", "/run", "/snap", "/boot/efi"}) {
        const QString p = QString::fromLatin1(prefix);
        // Matching the prefix plus '/' keeps "/devices" from matching "/dev". Mounts under
        // /run/media/ stay in the list although /run is excluded.
        if ((root == p || root.startsWith(p + QLatin1Char('/'))) && !root.startsWith(QLatin1String("/run/media/")))
            return true;
    }
    return false;
}

} // namespace

QList<Volume> mountedVolumes()
{
    QList<Volume> out;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady() || isSystemVolume(v))
            continue;
        const QString root = v.rootPath();
        QString label = QDir::toNativeSeparators(root);
        const QString name = v.displayName();
        // The display name is added only when it says more than the root path.
        if (!name.isEmpty() && name != root)
            label = QStringLiteral("%1  [%2]").arg(QDir::toNativeSeparators(root), name);
        out.push_back({root, label});
    }
    // If every volume was filtered out, the root is offered so the list is never empty.
    if (out.isEmpty())
        out.push_back({QDir::rootPath(), QDir::rootPath()});
    return out;
}

int driveIndexFor(const QComboBox* combo, const QString& path)
{
    const QString p = QDir::cleanPath(QDir(path).absolutePath());
    int best = -1;
    int bestLen = -1;
    for (int i = 0; i < combo->count(); ++i) {
        const QString root = QDir::cleanPath(combo->itemData(i).toString());
        // The '/' check keeps "/home" from holding "/home2". With roots "/" and "/home",
        // "/home/a/x.qrp" picks "/home", the longer root.
        const bool holds = p == root || root == QLatin1String("/") || p.startsWith(root + QLatin1Char('/'));
        if (holds && root.size() > bestLen) {
            best = i;
            bestLen = root.size();
        }
    }
    return best;
}

void fillDriveList(QComboBox* combo, const QString& path)
{
    // Clearing and refilling emit no change signals while the blocker lives. Index 0 is the
    // fallback when no root holds the path.
    const QSignalBlocker block(combo);
    combo->clear();
    for (const Volume& v : mountedVolumes())
        combo->addItem(v.label, v.rootPath);
    const int i = driveIndexFor(combo, path);
    combo->setCurrentIndex(i >= 0 ? i : 0);
}

} // namespace cs::viewer
