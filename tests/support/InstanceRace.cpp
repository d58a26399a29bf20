/*
 * Races several copies of this test program for one single-instance lock. Each child,
 * runInstanceRacer, builds its instance first, says "ready" and waits for a line. The parent
 * starts them all, sends the word only once every child is ready, and collects one result line
 * from each, in start order. The child that holds the lock keeps running until the parent closes
 * its input, which happens last.
 */
#include "support/InstanceRace.h"
#include "platform/shell/SingleInstance.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QSocketNotifier>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace cs::test {

namespace {
const char kRacerFlag[] = "--cs-instance-racer";
} // namespace

int runInstanceRacer(int argc, char** argv)
{
    if (argc != 4 || qstrcmp(argv[1], kRacerFlag) != 0)
        return -1;
    cs::shell::SingleInstance instance(QString::fromLatin1(kRaceKey), QString::fromLocal8Bit(argv[2]),
                                       QString::fromLocal8Bit(argv[3]));
    // Ready, then wait for the word: the racers claim within a moment of each other.
    std::printf("ready\n");
    std::fflush(stdout);
    std::string go;
    if (!std::getline(std::cin, go))
        return 2;
    // Each racer gets two seconds to claim; the line it prints is what raceForInstance returns for
    // it.
    const bool held = instance.claim(2000);
    std::printf("%s\n", held ? "held" : instance.lockUnavailable() ? "unavailable" : "ended");
    std::fflush(stdout);
    if (!held)
        return 0;
    // The holder answers knocks until the test closes its input.
    QEventLoop loop;
    // Any byte read is ignored; only end of input or a read error quits the loop.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &loop, [&] {
        char c;
        if (::read(STDIN_FILENO, &c, 1) <= 0)
            loop.quit();
    });
    loop.exec();
    return 0;
}

QStringList raceForInstance(const QString& folder, const QString& spareFolder, int count)
{
    std::vector<std::unique_ptr<QProcess>> racers;
    for (int i = 0; i < count; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kRacerFlag), folder, spareFolder});
        racers.push_back(std::move(p));
    }
    auto line = [](QProcess& p) {
        while (!p.canReadLine())
            if (!p.waitForReadyRead(20000))
                return QStringLiteral("no answer");
        return QString::fromLatin1(p.readLine()).trimmed();
    };
    QStringList out;
    for (auto& p : racers)
        if (line(*p) != QLatin1String("ready"))
            out << QStringLiteral("not ready");
    // If any child never said ready, no word is sent; those children meet end of input and exit
    // with 2, and the result holds only "not ready" entries.
    if (out.isEmpty()) {
        for (auto& p : racers)
            p->write("go\n");
        for (auto& p : racers)
            p->waitForBytesWritten(5000);
        for (auto& p : racers)
            out << line(*p);
    }
    for (auto& p : racers) {
        p->closeWriteChannel();
        if (!p->waitForFinished(10000)) {
            p->kill();
            p->waitForFinished();
        }
    }
    return out;
}

} // namespace cs::test
