#include "support/HoldingProgram.h"
#include "platform/db/Database.h"
#include "platform/db/InUse.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <string>

namespace cs::test {

namespace {

const char kHolderFlag[] = "--cs-holding-program";

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString stateText(cs::db::SoleUse::State s)
{
    switch (s) {
    case cs::db::SoleUse::State::Held: return QStringLiteral("held");
    case cs::db::SoleUse::State::InUse: return QStringLiteral("in use");
    case cs::db::SoleUse::State::Unsure: break;
    }
    return QStringLiteral("unsure");
}

} // namespace

int runHoldingProgram(int argc, char** argv)
{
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
        } else {
            say(QStringLiteral("unknown"));
        }
    }
    sole.reset();
    cs::db::closeConnection();
    return 0;
}

HoldingProgram::HoldingProgram(const QString& databaseFile) : m_process(std::make_unique<QProcess>())
{
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kHolderFlag), databaseFile});
    m_opened = nextLine();
}

HoldingProgram::~HoldingProgram() { end(); }

QString HoldingProgram::nextLine()
{
    while (!m_process->canReadLine())
        if (!m_process->waitForReadyRead(20000))
            return QStringLiteral("no answer");
    return QString::fromUtf8(m_process->readLine()).trimmed();
}

QString HoldingProgram::ask(const QString& command)
{
    m_process->write((command + QLatin1Char('\n')).toUtf8());
    m_process->waitForBytesWritten(5000);
    return nextLine();
}

bool HoldingProgram::end()
{
    if (m_process->state() == QProcess::NotRunning)
        return true;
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
    return m_process->waitForFinished(20000);
}

} // namespace cs::test
