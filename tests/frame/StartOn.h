#pragma once
// Start-up of the program on a given database file, as the frame's tests drive it.
#include "support/TestSupport.h"
#include "frame/DataModule.h"
#include "frame/MainBoard.h"
#include "frame/Startup.h"

namespace cs::test {

struct StartResult {
    bool started = false;
    std::vector<cs::ui::MessageRecord> messages;
};

// Runs StartChengsui on a file and returns what it said; whileOpen runs while the main window is
// up, which is then closed.
inline StartResult startOn(const QString& path, const std::function<void()>& whileOpen = {})
{
    cs::db::Settings s;
    s.databasePath = path;
    TDataModuleConnection dm(s);
    MessageScript msgs;
    StartResult r;
    r.started = StartChengsui(dm);
    if (r.started && whileOpen)
        whileOpen();
    if (MainBoard)
        MainBoard->close();
    settle();
    dm.Disconnect();
    // The data module lives only here: no later test may reach it.
    DataModuleConnection = nullptr;
    r.messages = msgs.records();
    return r;
}

} // namespace cs::test
