#pragma once

// What the benchmarks share: an operation timed by hand (wall and this
// thread's CPU), the median of a run of figures, and what any safe
// replacement of a file costs, the floor of every write the program makes.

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
