// Times the preference and entry-list operations on a kelpdock.ini of 100
// entries with every preference, flush to disk included, and counts how often
// each operation replaces the file (it should be once) and reads it. Each
// turn of an operation is followed by one of its floor, in the same run:
// writing the very bytes it left safely beside the file (fsync, rename,
// directory fsync), reading the file's bytes for a load, one stat for a save
// with nothing to save. x_floor is the median of the turns' ratios.

#include "app/AppEntries.h"
#include "app/Prefs.h"
#include "app/SharedState.h"
#include "platform/files/IniFile.h"

#include "FloorTurns.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include <sys/stat.h>

namespace {

struct Files {
  QTemporaryDir dir;
  QString path;
  QByteArray with99, with100;
};

void Put(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) std::abort();
}

QByteArray Get(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

ino_t Inode(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// The file of a well-used toolbar, made by the program itself.
Files& Fixture() {
  static Files* files = [] {
    auto* f = new Files;
    f->path = f->dir.filePath(QStringLiteral("kelpdock.ini"));
    InitSharedState();
    ProgramDir = f->dir.path();
    IniFile = new TIniFile(f->path);
    LoadPreferences();
    WindowPlacement = 5;
    WindowPlacementX = 640;
    WindowPlacementY = 12;
    TimerFont->Bold = true;
    OldTimerFont->Italic = true;
    SavePreferences();
    TAppEntry entry;
    for (int i = 1; i <= 100; ++i) {
      if (i == 100) f->with99 = Get(f->path);
      entry.AppCaption = QStringLiteral("Application number %1").arg(i);
      entry.AppFileName = QStringLiteral("/opt/applications/app%1/bin/program").arg(i);
      entry.AppCommandLine = QStringLiteral(" --profile=default --window %1").arg(i);
      entry.AppWindowStyle = "Normal";
      entry.AppFileIconIndex = int16_t(i % 7);
      UseDefaultIconLib = i % 3 == 0;
      AppendAppEntry(entry, i % 2 == 0);
    }
    f->with100 = Get(f->path);
    return f;
  }();
  return *files;
}

// What the floor of an operation does with the bytes the operation left.
using TFloor = std::function<void(const QByteArray& bytes)>;

// Writing the bytes safely to a file beside kelpdock.ini.
void WriteFloor(const QByteArray& bytes) { floorturns::SafeReplace(Fixture().path + ".floor", bytes); }

// Reading the file's bytes, as any load must.
void ReadFloor(const QByteArray&) { benchmark::DoNotOptimize(floorturns::ReadAll(Fixture().path)); }

// One look at the file, as noticing that nothing changed takes.
void StatFloor(const QByteArray&) { benchmark::DoNotOptimize(Inode(Fixture().path)); }

// Runs `op` once per iteration, timed by hand so that resetting the file
// (`reset`, untimed) does not count, then its floor, and reports the medians,
// the median ratio and the replacements and reads of the file per operation.
void Measure(benchmark::State& state, const QByteArray& start, const std::function<void()>& op,
             const std::function<void()>& reset, const TFloor& floor, bool resetSeenBeforeOp = true) {
  Files& f = Fixture();
  Put(f.path, start);
  LoadPreferences();
  std::vector<double> samples, floors, ratios, cpuRatios;
  uint64_t replaced = 0, loads = 0, inodeChanges = 0;
  for (auto _ : state) {
    if (resetSeenBeforeOp) {
      reset();
      LoadPreferences();  // the program has the file in hand before it acts
    } else {
      LoadPreferences();
      reset();
    }
    const uint64_t r0 = IniFile->ReplaceCount(), l0 = IniFile->LoadCount();
    const ino_t before = Inode(f.path);
    const floorturns::TTimes a = floorturns::Timed(op);
    replaced += IniFile->ReplaceCount() - r0;
    loads += IniFile->LoadCount() - l0;
    inodeChanges += Inode(f.path) != before ? 1 : 0;
    const QByteArray bytes = Get(f.path);
    const floorturns::TTimes b = floorturns::Timed([&] { floor(bytes); });
    samples.push_back(a.wall);
    floors.push_back(b.wall);
    if (b.wall > 0) ratios.push_back(a.wall / b.wall);
    if (b.cpu > 0) cpuRatios.push_back(a.cpu / b.cpu);
    state.SetIterationTime(a.wall);
  }
  const double n = double(samples.size());
  state.counters["median_ms"] = floorturns::Median(samples) * 1000.0;
  state.counters["floor_ms"] = floorturns::Median(floors) * 1000.0;
  state.counters["x_floor"] = floorturns::Median(ratios);
  state.counters["x_floor_cpu"] = floorturns::Median(cpuRatios);
  state.counters["replacements/op"] = double(replaced) / n;
  state.counters["inode_changes/op"] = double(inodeChanges) / n;
  state.counters["file_reads/op"] = double(loads) / n;
}

void Nothing() {}

void BM_LoadPreferences(benchmark::State& state) {
  Measure(state, Fixture().with100, LoadPreferences, Nothing, ReadFloor);
}

void BM_LoadPreferencesAfterAnEdit(benchmark::State& state) {
  Files& f = Fixture();
  int i = 0;
  Measure(
      state, f.with100, LoadPreferences,
      [&] {
        // Another program rewrote the file since the last look.
        Put(f.path, f.with100 + (++i % 2 ? "\n" : ""));
      },
      ReadFloor, false);
}

void BM_SavePreferences(benchmark::State& state) {
  int i = 0;
  // One preference changed each time, so that there is something to save.
  Measure(
      state, Fixture().with100, SavePreferences, [&] { MaxIconsShown = int16_t(8 + (++i % 2)); }, WriteFloor,
      false);
}

void BM_SavePreferencesUnchanged(benchmark::State& state) {
  Measure(state, Fixture().with100, SavePreferences, Nothing, StatFloor);
}

void BM_AppendAppEntry(benchmark::State& state) {
  Files& f = Fixture();
  TAppEntry entry;
  entry.AppCaption = "Appended";
  entry.AppFileName = "/usr/bin/appended";
  entry.AppWindowStyle = "Normal";
  Measure(
      state, f.with99, [&] { AppendAppEntry(entry, true); }, [&] { Put(f.path, f.with99); }, WriteFloor);
}

void BM_RemoveAppEntry1(benchmark::State& state) {
  Files& f = Fixture();
  Measure(
      state, f.with100, [] { RemoveAppEntry(1); }, [&] { Put(f.path, f.with100); }, WriteFloor);
}

// The same work without the replacement of the file: an outer batch that is
// given up. Against the floor of writing the file safely, it shows what the
// work costs beside the flush to disk.
void BM_RemoveAppEntry1WithoutWriting(benchmark::State& state) {
  Files& f = Fixture();
  Measure(
      state, f.with100,
      [] {
        TIniBatch dropped(*IniFile);
        RemoveAppEntry(1);
      },
      Nothing, WriteFloor);
}

void BM_ReorderAppEntriesReversed(benchmark::State& state) {
  QList<int> reversed;
  for (int i = 100; i >= 1; --i) reversed.append(i);
  Measure(
      state, Fixture().with100, [&] { ReorderAppEntries(reversed); }, Nothing, WriteFloor);
}

void BM_RemoveAllAppEntries(benchmark::State& state) {
  Files& f = Fixture();
  Measure(
      state, f.with100, RemoveAllAppEntries, [&] { Put(f.path, f.with100); }, WriteFloor);
}

}  // namespace

BENCHMARK(BM_LoadPreferences)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadPreferencesAfterAnEdit)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SavePreferences)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SavePreferencesUnchanged)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendAppEntry)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveAppEntry1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveAppEntry1WithoutWriting)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReorderAppEntriesReversed)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveAllAppEntries)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
