#include "frame/Startup.h"
#include "platform/ui/QtTranslations.h"

int main(int argc, char** argv)
{
    cs::ui::installQtTranslationsAtStart();
    return RunChengsui(argc, argv);
}
