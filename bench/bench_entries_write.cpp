// Removing the first of 100 entries, and reversing the order of 100 entries,
// as the program does them (one replacement of kelpdock.ini each), against the
// floor: writing the very bytes the operation wrote to a file beside it, with
// fsync, rename and a directory fsync, as any safe replacement must. The two
// take turns; each turn's CPU (this thread's) and wall time is taken, and the
// ratio is the median of the turns' ratios. It measures; it never fails a build.
// Usage: bench_entries_write [turns, default 31]
#include "app/AppEntries.h"
#include "app/SharedState.h"
#include "platform/files/IniFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr int kEntries = 100;

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct TTurn {
  double wallMs = 0;
  double cpuMs = 0;
};

TTurn Timed(const std::function<void()>& work) {
  QElapsedTimer wall;
  const double cpu0 = ThreadCpuMs();
  wall.start();
  work();
  return {double(wall.nsecsElapsed()) / 1e6, ThreadCpuMs() - cpu0};
}

QByteArray EntriesIni() {
  QByteArray ini = "; the toolbar's settings\n[Settings]\nWindowPlacement=3\n\n[AppsInfo]\nTotalNumber=" +
                   QByteArray::number(kEntries) + "\n";
  for (int k = 1; k <= kEntries; ++k) {
    const QByteArray n = QByteArray::number(k);
    ini += "\n[App" + n + "]\nAppCaption=Application " + n + "\nAppFileName=/opt/apps/APP" + n +
           ".EXE\nAppCommandLine= -n " + n +
           "\nAppWindowStyle=Normal\nAppFileIconIndex=" + QByteArray::number(k % 16) + "\n";
  }
  return ini;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::exit(1);
  }
}

// What any safe replacement of a file costs: a temporary beside it, written,
// flushed, renamed over it, and the directory flushed.
void SafeReplace(const QByteArray& dir, const QByteArray& path, const QByteArray& bytes) {
  const QByteArray temp = path + ".tmp";
  const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool ok =
      fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::fsync(fd) == 0;
  ok = fd >= 0 && ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.constData(), path.constData()) == 0;
  const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ok = ok && dirFd >= 0 && ::fsync(dirFd) == 0;
  if (dirFd >= 0) ::close(dirFd);
  if (!ok) {
    std::perror("the floor's replacement");
    std::exit(1);
  }
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void Compare(const char* what, int turns, const QString& dirPath, const std::function<void()>& operation) {
  const QString iniPath = dirPath + QStringLiteral("/kelpdock.ini");
  const QByteArray original = EntriesIni();
  const QByteArray dir = QFile::encodeName(dirPath);
  const QByteArray floorPath = QFile::encodeName(dirPath + QStringLiteral("/floor.ini"));
  std::vector<double> cpu[2], wall[2], cpuRatio, wallRatio;
  for (int t = -1; t < turns; ++t) {  // the first turn warms up
    WriteFile(iniPath, original);
    ReadTotalNumber();  // the program has the file read before the user acts
    const TTurn a = Timed(operation);
    QFile written(iniPath);
    written.open(QIODevice::ReadOnly);
    const QByteArray bytes = written.readAll();
    const TTurn b = Timed([&] { SafeReplace(dir, floorPath, bytes); });
    if (t < 0) continue;
    cpu[0].push_back(a.cpuMs);
    cpu[1].push_back(b.cpuMs);
    wall[0].push_back(a.wallMs);
    wall[1].push_back(b.wallMs);
    if (b.cpuMs > 0) cpuRatio.push_back(a.cpuMs / b.cpuMs);
    if (b.wallMs > 0) wallRatio.push_back(a.wallMs / b.wallMs);
  }
  std::printf("%s, median of %d turns:\n", what, turns);
  std::printf("  kelpdock            %7.3f ms CPU %7.3f ms wall\n", Median(cpu[0]), Median(wall[0]));
  std::printf("  the same bytes      %7.3f ms CPU %7.3f ms wall\n", Median(cpu[1]), Median(wall[1]));
  std::printf("  against the floor, turn by turn: CPU %.2fx, wall %.2fx\n", Median(cpuRatio),
              Median(wallRatio));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int turns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
  // Beside the build, on the disk a user's settings would be on, not in a tmpfs.
  QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/kd-bench-entries-XXXXXX"));
  if (!dir.isValid()) {
    std::fprintf(stderr, "cannot make a directory here\n");
    return 1;
  }
  InitSharedState();
  TIniFile ini(dir.filePath(QStringLiteral("kelpdock.ini")));
  IniFile = &ini;
  Compare("remove the first of 100 entries", turns, dir.path(), [] { RemoveAppEntry(1); });
  QList<int> reversed;
  for (int k = kEntries; k >= 1; --k) reversed << k;
  Compare("reverse the order of 100 entries", turns, dir.path(),
          [&reversed] { ReorderAppEntries(reversed); });
  IniFile = nullptr;
  return 0;
}
