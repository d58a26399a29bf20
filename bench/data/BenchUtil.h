#pragma once
// Small helpers of the window benchmarks: timing a step, the median of timed rounds and
// components by name.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace cs::bench {

// Milliseconds a step takes, the events it posted (painting the window) included.
template <typename F>
long long timed(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    QApplication::processEvents();
    return t.elapsed();
}

// The number after key on a line of one of the process's own /proc files; -1 unknown.
inline long long procValue(const char* file, const char* key)
{
    QFile f(QStringLiteral("/proc/self/") + QLatin1String(file));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLongLong();
    return -1;
}

// A line of the process's status in kB ("VmRSS:" memory held now, "VmHWM:" its peak); -1 unknown.
inline long statusKb(const char* key) { return long(procValue("status", key)); }

// Bytes the process has had read from the disk itself, not from the system's file cache. A
// machine that drops the cached pages of a large file while it sits unread (some virtual
// machines do, with most of their memory free) makes a step read the file again; this tells
// such a step from a slow one.
inline long long diskReadBytes() { return procValue("io", "read_bytes:"); }

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The window's component of that name; a missing one ends the program, as the figures would
// mean nothing.
template <typename T>
T* child(QObject* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c) {
        std::fprintf(stderr, "no component %s\n", name);
        std::exit(1);
    }
    return c;
}

} // namespace cs::bench
