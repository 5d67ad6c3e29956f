// Removing the first of 100 entries, and reversing the order of 100 entries,
// as the program does them (one replacement of kelpdock.ini each), against the
// floor: writing the very bytes the operation wrote to a file beside it, with
// fsync, rename and a directory fsync, as any safe replacement must. The two
// take turns; each turn's CPU (this thread's) and wall time is taken, and the
// ratio is the median of the turns' ratios. It measures; it never fails a build.
// Usage: bench_entries_write [turns, default 31]
#include "Turns.h"
#include "app/AppEntries.h"
#include "app/SharedState.h"
#include "platform/files/IniFile.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using floorturns::Median;
using floorturns::ReadAll;
using floorturns::SafeReplace;
using floorturns::Timed;
using floorturns::TTimes;

constexpr int kEntries = 100;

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

void Compare(const char* what, int turns, const QString& dirPath, const std::function<void()>& operation) {
  const QString iniPath = dirPath + QStringLiteral("/kelpdock.ini");
  const QByteArray original = EntriesIni();
  const QString floorPath = dirPath + QStringLiteral("/floor.ini");
  std::vector<double> cpu[2], wall[2], cpuRatio, wallRatio;
  for (int t = -1; t < turns; ++t) {  // the first turn warms up
    WriteFile(iniPath, original);
    ReadTotalNumber();  // the program has the file read before the user acts
    const TTimes a = Timed(operation);
    const QByteArray bytes = ReadAll(iniPath);
    const TTimes b = Timed([&] { SafeReplace(floorPath, bytes); });
    if (t < 0) continue;
    cpu[0].push_back(a.cpu * 1e3);
    cpu[1].push_back(b.cpu * 1e3);
    wall[0].push_back(a.wall * 1e3);
    wall[1].push_back(b.wall * 1e3);
    if (b.cpu > 0) cpuRatio.push_back(a.cpu / b.cpu);
    if (b.wall > 0) wallRatio.push_back(a.wall / b.wall);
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
