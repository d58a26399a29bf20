#include "support/HoldingProgram.h"
#include "support/InstanceRace.h"
#include "support/TestSupport.h"
#include "platform/ui/ProgramFont.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (const int racer = cs::test::runInstanceRacer(argc, argv); racer >= 0)
        return racer;
    if (const int holder = cs::test::runHoldingProgram(argc, argv); holder >= 0)
        return holder;
    QApplication::setApplicationDisplayName(QStringLiteral("澄穗销售管理系统"));
    // Grids are measured in the font the program draws them in.
    cs::ui::useProgramFont();
    ::testing::InitGoogleTest(&argc, argv);
    cs::test::guardPrintFileQuestion();
    return RUN_ALL_TESTS();
}
