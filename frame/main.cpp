/*
 * Runs two process-wide set-ups before RunChengsui makes the application, then returns
 * RunChengsui's exit code.
 */
#include "frame/Startup.h"
#include "platform/shell/Memory.h"
#include "platform/ui/QtTranslations.h"

int main(int argc, char** argv)
{
    cs::shell::keepFreedMemoryForReuse();
    cs::ui::installQtTranslationsAtStart();
    return RunChengsui(argc, argv);
}
