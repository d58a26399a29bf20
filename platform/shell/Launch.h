#pragma once
#include <QString>

namespace cs::shell {

// The folder companion programs are started from: the running program's own folder. Tests point
// it elsewhere; an empty text restores the default.
QString programFolder();
void setProgramFolder(const QString& folder);

// Starts a companion program from the program folder, without parameters, in the current folder.
// A missing (or not executable) program does nothing and reports nothing; the result only tells
// whether a process was started. The name is a plain file name, never a path.
bool startProgram(const QString& name);

// True for an absolute http or https address with a host: the only addresses the program hands
// to the desktop.
bool isWebAddress(const QString& address);
// Opens a web page with the desktop's default handler. Anything but an http or https address is
// ignored, so a setting can never make the program run a local file or another handler.
bool openUrl(const QString& address);

} // namespace cs::shell
