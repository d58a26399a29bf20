#pragma once
// Another program of this system on the test's database, in a process of its own: this test
// program run again as a child that opens the file through the program's own connection code and
// holds it, idle, until it is told to end or is killed. Its locks, and what the system does with
// them when it ends, are real: a second connection in the test's own process would not show them.
#include <QProcess>
#include <QString>
#include <memory>

namespace cs::test {

class HoldingProgram {
public:
    // Starts it and waits until it has opened the file (or said why not: opened() tells).
    explicit HoldingProgram(const QString& databaseFile);
    // Ends it, if it still runs, as end() does.
    ~HoldingProgram();
    HoldingProgram(const HoldingProgram&) = delete;
    HoldingProgram& operator=(const HoldingProgram&) = delete;

    // "open", or "refused: " and the message the program gave.
    QString opened() const { return m_opened; }
    // Sends one command and gives its answer:
    //   "sole"          takes the file to itself as a restore does: "held", "in use" or "unsure"
    //   "shared"        lets that go again: "shared"
    //   "sole <ms>"     takes it, answers, holds it ms milliseconds, then lets go ("shared" follows)
    //   "replace <f>"   renames file f over the database file: "replaced" or "failed"
    //   "writes <ms> program|raw"
    //                   commits one small change after another for ms milliseconds, through the
    //                   program's connection (a program at work) or a plain SQLite connection
    //                   without a busy wait (a sqlite3 shell running updates): "wrote <n>", the
    //                   commits that landed
    //   "lock <ms>"     holds the file's exclusive lock for ms milliseconds, as a writer in the
    //                   middle of a long commit does: "locked", then "unlocked"
    //   "die-saving <n>" begins a save of n rows and, "saving", waits to be killed in its middle
    QString ask(const QString& command);
    // Sends one command without waiting for its answer (nextLine() reads it).
    void send(const QString& command);
    // The next line it says, waiting for it.
    QString nextLine();
    // Closes its input: it closes its connection and ends. True once it has.
    bool end();
    // Ends it at once with SIGKILL, as a crash would: nothing of its own runs.
    bool kill();

private:
    std::unique_ptr<QProcess> m_process;
    QString m_opened;
};

// The child side, called first thing by main(): runs the child and gives its exit code when
// this program was started as one, -1 otherwise.
int runHoldingProgram(int argc, char** argv);

} // namespace cs::test
