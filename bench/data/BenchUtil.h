#pragma once
// Small helpers of the window benchmarks: the median of timed rounds and components by name.
#include <QObject>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace cs::bench {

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
