/*
 * Runs a second copy of this test program as a child that holds the test's database, and drives it
 * from the test. The child, runHoldingProgram, opens the file through the program's connection
 * code and says "open" or why it was refused. It then answers each line read from its standard
 * input with one line on standard output, until that input closes. The parent class starts the
 * child, reads that first line in its constructor and pairs each command with the next line read.
 * end() closes the child's input, so the child's loop ends and it closes its connection.
 */
#include "support/HoldingProgram.h"
#include "platform/db/Database.h"
#include "platform/db/InUse.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <sqlite3.h>
#include <cstdio>
#include <iostream>
#include <string>

namespace cs::test {

namespace {

const char kHolderFlag[] = "--cs-holding-program";

void say(const QString& line)
{
    // stdout is a pipe here and so fully buffered: without the flush an answer would stay in the
    // child and the parent's nextLine would wait out its timeout.
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString stateText(cs::db::SoleUse::State s)
{
    switch (s) {
    case cs::db::SoleUse::State::Held: return QStringLiteral("held");
    case cs::db::SoleUse::State::InUse: return QStringLiteral("in use");
    // Unsure, and any value outside the three, falls through to "unsure".
    case cs::db::SoleUse::State::Unsure: break;
    }
    return QStringLiteral("unsure");
}

// One small change after another, each committed on its own, for ms milliseconds: a row of a
// code list comes and goes. Returns how many commits landed.
int writeFor(const QString& file, int ms, bool program)
{
    // Only the raw path opens its own connection; with program true raw stays null and the closing
    // sqlite3_close(nullptr) does nothing.
    sqlite3* raw = nullptr;
    if (!program)
        sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    int landed = 0;
    const QDeadlineTimer deadline(ms);
    for (int i = 0; !deadline.hasExpired(); ++i) {
        const char* sql = i % 2 ? "DELETE FROM sale_Area WHERE AreaID = 'cs-writer'"
                                : "INSERT INTO sale_Area (AreaID, Name) VALUES ('cs-writer', 'w')";
        // Each change is a transaction of its own on the program's connection; a DbError is
        // swallowed and only commits are counted.
        if (program) {
            try {
                cs::db::Transaction tx;
                cs::db::execute(QString::fromLatin1(sql));
                tx.commit();
                ++landed;
            } catch (const cs::db::DbError&) {
            }
        } else if (sqlite3_exec(raw, sql, nullptr, nullptr, nullptr) == SQLITE_OK) {
            ++landed;
        }
    }
    sqlite3_close(raw);
    return landed;
}

} // namespace

int runHoldingProgram(int argc, char** argv)
{
    // Anything other than exactly the flag and one file is a normal test run, told to main by -1.
    if (argc != 3 || qstrcmp(argv[1], kHolderFlag) != 0)
        return -1;
    const QString file = QString::fromLocal8Bit(argv[2]);
    try {
        cs::db::openConnection(file);
    } catch (const cs::db::DbError& e) {
        say(QStringLiteral("refused: ") + e.message());
        return 0;
    }
    say(QStringLiteral("open"));
    std::unique_ptr<cs::db::SoleUse> sole;
    for (std::string line; std::getline(std::cin, line);) {
        const QString command = QString::fromStdString(line);
        const QString word = command.section(QLatin1Char(' '), 0, 0);
        const QString rest = command.section(QLatin1Char(' '), 1);
        if (word == QLatin1String("sole")) {
            sole = std::make_unique<cs::db::SoleUse>(file);
            say(stateText(sole->state()));
            // With a duration the child holds the file that long, lets go and says a second line,
            // which the parent reads with nextLine.
            if (!rest.isEmpty()) {
                QThread::msleep(rest.toULong());
                sole.reset();
                say(QStringLiteral("shared"));
            }
        } else if (word == QLatin1String("shared")) {
            sole.reset();
            say(QStringLiteral("shared"));
        } else if (word == QLatin1String("replace")) {
            say(std::rename(QFile::encodeName(rest).constData(), QFile::encodeName(file).constData()) == 0
                    ? QStringLiteral("replaced")
                    : QStringLiteral("failed"));
        } else if (word == QLatin1String("writes")) {
            const int ms = rest.section(QLatin1Char(' '), 0, 0).toInt();
            const bool program = rest.section(QLatin1Char(' '), 1) == QLatin1String("program");
            say(QStringLiteral("wrote %1").arg(writeFor(file, ms, program)));
        } else if (word == QLatin1String("lock")) {
            sqlite3* raw = nullptr;
            sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
            say(sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK ? QStringLiteral("locked")
                                                                                           : QStringLiteral("failed"));
            // "unlocked" follows even after "failed", so the parent always has two lines to read.
            QThread::msleep(rest.toULong());
            sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(raw);
            say(QStringLiteral("unlocked"));
        } else if (word == QLatin1String("die-saving")) {
            // A save of n rows through a cache of two pages, so that the pages it changed go to
            // the file before the commit (and its journal with them), held until it is killed.
            sqlite3* raw = nullptr;
            sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_exec(raw, "PRAGMA cache_size = 2; BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            const int rows = rest.toInt();
            bool ok = true;
            for (int i = 0; i < rows && ok; ++i)
                ok = sqlite3_exec(raw, "INSERT INTO sale_Area (AreaID, Name) VALUES ('cut', 'a save cut off')", nullptr,
                                  nullptr, nullptr)
                    == SQLITE_OK;
            say(ok ? QStringLiteral("saving") : QStringLiteral("failed"));
            // Never answers again: the child sleeps with its transaction open until the test kills
            // it.
            QThread::sleep(600);
        } else {
            say(QStringLiteral("unknown"));
        }
    }
    // Input closed: the sole hold is released before the connection closes.
    sole.reset();
    cs::db::closeConnection();
    return 0;
}

HoldingProgram::HoldingProgram(const QString& databaseFile) : m_process(std::make_unique<QProcess>())
{
    // Only stdout carries answers; the child's stderr passes through to the test's own.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kHolderFlag), databaseFile});
    m_opened = nextLine();
}

HoldingProgram::~HoldingProgram() { end(); }

QString HoldingProgram::nextLine()
{
    // Waits up to 20 seconds for each piece of a line; a child that dies or stays silent gives "no
    // answer" instead of a hang.
    while (!m_process->canReadLine())
        if (!m_process->waitForReadyRead(20000))
            return QStringLiteral("no answer");
    return QString::fromUtf8(m_process->readLine()).trimmed();
}

void HoldingProgram::send(const QString& command)
{
    m_process->write((command + QLatin1Char('\n')).toUtf8());
    m_process->waitForBytesWritten(5000);
}

QString HoldingProgram::ask(const QString& command)
{
    send(command);
    return nextLine();
}

bool HoldingProgram::end()
{
    if (m_process->state() == QProcess::NotRunning)
        return true;
    // End of input ends the child's command loop; a child still running after 20 seconds is killed
    // and counts as not ended normally.
    m_process->closeWriteChannel();
    if (m_process->waitForFinished(20000))
        return m_process->exitStatus() == QProcess::NormalExit;
    m_process->kill();
    m_process->waitForFinished();
    return false;
}

bool HoldingProgram::kill()
{
    if (m_process->state() == QProcess::NotRunning)
        return false;
    m_process->kill();  // SIGKILL
    // True only if the killed child has finished within 20 seconds.
    return m_process->waitForFinished(20000);
}

} // namespace cs::test
