#include "platform/shell/Launch.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <unistd.h>

namespace cs::shell {
namespace {
QString g_folder;
}

QString programFolder()
{
    return g_folder.isEmpty() ? QCoreApplication::applicationDirPath() : g_folder;
}

void setProgramFolder(const QString& folder) { g_folder = folder; }

bool startProgram(const QString& name)
{
    if (name.isEmpty() || name.contains('/') || name.contains('\\') || name == ".." || name == ".")
        return false;
    const QFileInfo program(QDir(programFolder()).filePath(name));
    if (!program.isFile() || !program.isExecutable())
        return false;
    // A child of this program that the program reaps when it ends. A detached start hands the
    // companion to whoever adopts orphans, which leaves it defunct when that is this program (the
    // first process of a container, a subreaper). The process object is not freed while the
    // companion runs, so ending this program does not end the companion.
    auto* process = new QProcess;
    process->setProgram(program.absoluteFilePath());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setInputChannelMode(QProcess::ForwardedInputChannel);
    // Its own session, as a detached start gives it: a terminal's Ctrl+C for this program
    // does not reach it.
    process->setChildProcessModifier([] { ::setsid(); });
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            process->deleteLater();
    });
    process->start();
    return process->waitForStarted();
}

bool isWebAddress(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool openUrl(const QString& address)
{
    if (!isWebAddress(address))
        return false;
    return QDesktopServices::openUrl(QUrl(address.trimmed(), QUrl::StrictMode));
}

} // namespace cs::shell
