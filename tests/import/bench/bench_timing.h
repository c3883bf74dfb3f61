#pragma once
// The import benchmarks' timing: the median of several runs, and a file
// read into a buffer already in use (the raw floor).
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <algorithm>
#include <functional>
#include <vector>

namespace lx::bench {

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double Time(int runs, const std::function<void()> &work)
{
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        seconds.push_back(t.nsecsElapsed() / 1e9);
    }
    return Median(seconds);
}

// The medians of the works, run in rounds that each start with the next
// work, so that none is always the one after the others.
inline std::vector<double> TimeAlternating(int runs, const std::vector<std::function<void()>> &works)
{
    std::vector<std::vector<double>> seconds(works.size());
    for (int round = 0; round < runs; ++round) {
        for (std::size_t k = 0; k < works.size(); ++k) {
            const std::size_t w = (k + std::size_t(round)) % works.size();
            QElapsedTimer t;
            t.start();
            works[w]();
            seconds[w].push_back(t.nsecsElapsed() / 1e9);
        }
    }
    std::vector<double> medians;
    for (const std::vector<double> &s : seconds)
        medians.push_back(Median(s));
    return medians;
}

inline QByteArray ReadFile(const QString &path, QByteArray &buffer)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    buffer.resize(f.size());
    f.read(buffer.data(), buffer.size());
    return buffer;
}

} // namespace lx::bench
