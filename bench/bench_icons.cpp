// How long the icon reader takes on a large library: counting the icons of a
// 20 MB PE file with 500 icon groups (which must read only the resource
// directory), and extracting one icon from it.
#include "platform/files/Icons.h"

#include "../tests/platform/files/IconsFixtures.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace fixture;

// 500 groups of six images each, from 16 x 16 in 16 colours to 64 x 64 in
// true colour: about 22 MB.
const QString& BigLibrary() {
  static QTemporaryDir dir;
  static const QString path = [] {
    const QList<TImg> images{Dib(Solid(16, 0xFF0000FF, true), 4),  Dib(Solid(32, 0xFF0000FF, true), 4),
                             Dib(Solid(32, 0xFF00FF00, true), 32), Dib(Solid(48, 0xFFFF0000, true), 32),
                             Dib(Solid(64, 0xFFFF0000, true), 32), Dib(Solid(64, 0xFFFFFF00, true), 24)};
    QList<TGroup> groups;
    for (int i = 0; i < 500; ++i) groups.append({QString(), uint16_t(i + 1), images});
    const QString file = dir.filePath(QStringLiteral("big.dll"));
    Write(file, Pe(groups));
    std::fprintf(stderr, "library: %lld bytes, %d icons\n", QFileInfo(file).size(), ExtractIconCount(file));
    return file;
  }();
  return path;
}

void CountIconsOfLargeLibrary(benchmark::State& state) {
  const QString& path = BigLibrary();
  for (auto _ : state) benchmark::DoNotOptimize(ExtractIconCount(path));
}
BENCHMARK(CountIconsOfLargeLibrary)->Unit(benchmark::kMicrosecond);

void ExtractOneIconOfLargeLibrary(benchmark::State& state) {
  const QString& path = BigLibrary();
  for (auto _ : state) benchmark::DoNotOptimize(ExtractIcon(path, 250));
}
BENCHMARK(ExtractOneIconOfLargeLibrary)->Unit(benchmark::kMicrosecond);

void ExtractIconOfDefaultLibrary(benchmark::State& state) {
  const QString path = QStringLiteral(KD_BIN_DIR "/KDICOLIB.DLL");
  for (auto _ : state) benchmark::DoNotOptimize(ExtractIcon(path, 0));
}
BENCHMARK(ExtractIconOfDefaultLibrary)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
