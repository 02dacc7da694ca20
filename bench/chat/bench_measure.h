// What the chat benchmarks read from the system: CPU time and resident memory.
#pragma once

#include <QByteArray>
#include <QFile>

#include <ctime>

namespace zo::bench {

inline double secondsOf(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// CPU time of the whole process (every thread), in seconds.
inline double cpuSeconds() {
    return secondsOf(CLOCK_PROCESS_CPUTIME_ID);
}

// CPU time of the calling thread, in seconds.
inline double threadCpuSeconds() {
    return secondsOf(CLOCK_THREAD_CPUTIME_ID);
}

// The process's resident memory (VmRSS), in kB.
inline long residentKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& l : f.readAll().split('\n')) {
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

} // namespace zo::bench
