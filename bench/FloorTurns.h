#pragma once

// For the Google Benchmark programs: an operation and its floor (the least
// work that gives the same result, done plainly) run in turns, once each per
// iteration, each timed by hand, wall and this thread's CPU. The figure is
// the median of the turns' ratios, so a machine whose speed drifts compares
// like with like. The benchmark's own time is the operation's (register it
// with UseManualTime()); the counters say the rest:
//   ms, floor_ms       median wall time of each
//   x_floor, x_floor_cpu  the operation against its floor, turn by turn
// It measures; it never fails a build.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

namespace floorturns {

inline double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct TTimes {
  double wall = 0;
  double cpu = 0;
};

inline TTimes Timed(const std::function<void()>& work) {
  const double cpu0 = ThreadCpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  work();
  const auto t1 = std::chrono::steady_clock::now();
  return {std::chrono::duration<double>(t1 - t0).count(), ThreadCpuSeconds() - cpu0};
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// `reset` (untimed) runs before each of the two, `floor` after the
// operation, so a floor may copy what the operation just produced.
inline void AgainstFloor(benchmark::State& state, const std::function<void()>& op,
                         const std::function<void()>& floor, const std::function<void()>& reset = {}) {
  std::vector<double> wall, floorWall, ratio, cpuRatio;
  for (auto _ : state) {
    if (reset) reset();
    const TTimes a = Timed(op);
    if (reset) reset();
    const TTimes b = Timed(floor);
    state.SetIterationTime(a.wall);
    wall.push_back(a.wall);
    floorWall.push_back(b.wall);
    if (b.wall > 0) ratio.push_back(a.wall / b.wall);
    if (b.cpu > 0) cpuRatio.push_back(a.cpu / b.cpu);
  }
  state.counters["ms"] = Median(wall) * 1e3;
  state.counters["floor_ms"] = Median(floorWall) * 1e3;
  state.counters["x_floor"] = Median(ratio);
  state.counters["x_floor_cpu"] = Median(cpuRatio);
}

inline QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What any safe replacement of a file costs: a temporary beside it,
// written, flushed, renamed over it, and the directory flushed.
inline void SafeReplace(const QString& path, const QByteArray& bytes) {
  const QByteArray target = QFile::encodeName(path);
  const QByteArray temp = target + ".floor";
  const QByteArray dir = target.left(std::max<qsizetype>(target.lastIndexOf('/'), 1));
  const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool ok =
      fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::fsync(fd) == 0;
  ok = fd >= 0 && ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.constData(), target.constData()) == 0;
  const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ok = ok && dirFd >= 0 && ::fsync(dirFd) == 0;
  if (dirFd >= 0) ::close(dirFd);
  if (!ok) {
    std::perror("the floor's replacement");
    std::exit(1);
  }
}

}  // namespace floorturns
