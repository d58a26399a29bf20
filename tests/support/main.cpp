#include "support/HoldingProgram.h"
#include "support/InstanceRace.h"
#include "support/TestSupport.h"
#include "platform/ui/ProgramFont.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Windows open inside the screen: the tests' screen is a clerk's common display, 1366 x 768,
    // unless the platform is given with a screen of its own.
    QTemporaryDir screenDir;
    if (const QByteArray platform = qgetenv("QT_QPA_PLATFORM"); platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", cs::test::offscreenScreen({1366, 768}, screenDir.path()));
    QApplication app(argc, argv);
    if (const int racer = cs::test::runInstanceRacer(argc, argv); racer >= 0)
        return racer;
    if (const int holder = cs::test::runHoldingProgram(argc, argv); holder >= 0)
        return holder;
    QApplication::setApplicationDisplayName(QStringLiteral("澄穗销售管理系统"));
    // Qt's file dialog keeps its state (folders visited, view, column widths, sidebar) among the
    // user's settings and opens with it: the tests keep theirs in a folder of their own, so that
    // no test opens a dialog as another run, or the machine's user, left it.
    QTemporaryDir qtSettings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qtSettings.path());
    // Grids are measured in the font the program draws them in.
    cs::ui::useProgramFont();
    ::testing::InitGoogleTest(&argc, argv);
    cs::test::guardPrintFileQuestion();
    return RUN_ALL_TESTS();
}
