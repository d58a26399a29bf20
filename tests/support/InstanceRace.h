#pragma once
// Starts at the same moment that race for one single-instance lock: each racer is this test
// program run again as a small child that claims the instance and says whether it holds it. The
// lock, its files and its sockets are real, and so is the contention: two processes.
#include <QString>
#include <QStringList>

namespace cs::test {

// The key the racers claim.
inline constexpr char kRaceKey[] = "cs-test-race";

// What each of count starts, let go at once, ended with: "held" (it runs), "ended" (it found
// another running and knocked), "unavailable" (it could make no lock), or what went wrong.
// folder and spareFolder are the instance's places (the test's own, never the user's).
QStringList raceForInstance(const QString& folder, const QString& spareFolder, int count = 2);

// The child side, called first thing by main(): runs the child and gives its exit code when
// this program was started as a racer, -1 otherwise.
int runInstanceRacer(int argc, char** argv);

} // namespace cs::test
