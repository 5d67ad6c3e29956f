// How long the icon reader takes on a large library: counting the icons of a
// 20 MB PE file with 500 icon groups (which must read only the resource
// directory), and extracting one icon from it. Each against its floor in the
// same run, turn by turn (FloorTurns.h): for the count, opening the file and
// reading its first 4 KB (its headers; the directory is more); for an icon,
// opening the file, reading as many bytes as the image it gives holds and
// making an image of them.
#include "platform/files/Icons.h"

#include "FloorTurns.h"

#include "../tests/platform/files/IconsFixtures.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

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

// Opens `path`, reads `bytes` bytes from its start and closes it.
QByteArray ReadStart(const QString& path, qint64 bytes) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

// The floor of an icon: as many bytes as its image holds, made an image.
void FloorIcon(const QString& path, const QImage& icon) {
  const QByteArray pixels = ReadStart(path, icon.sizeInBytes());
  QImage image(icon.width(), icon.height(), QImage::Format_ARGB32);
  std::memcpy(image.bits(), pixels.constData(),
              size_t(std::min<qsizetype>(pixels.size(), image.sizeInBytes())));
  benchmark::DoNotOptimize(image);
}

void CountIconsOfLargeLibrary(benchmark::State& state) {
  const QString& path = BigLibrary();
  floorturns::AgainstFloor(
      state, [&] { benchmark::DoNotOptimize(ExtractIconCount(path)); },
      [&] { benchmark::DoNotOptimize(ReadStart(path, 4096)); });
}
BENCHMARK(CountIconsOfLargeLibrary)->UseManualTime()->Unit(benchmark::kMicrosecond);

void ExtractOneIconOf(benchmark::State& state, const QString& path, int index) {
  const QImage icon = ExtractIcon(path, index);
  floorturns::AgainstFloor(
      state, [&] { benchmark::DoNotOptimize(ExtractIcon(path, index)); }, [&] { FloorIcon(path, icon); });
}

void ExtractOneIconOfLargeLibrary(benchmark::State& state) { ExtractOneIconOf(state, BigLibrary(), 250); }
BENCHMARK(ExtractOneIconOfLargeLibrary)->UseManualTime()->Unit(benchmark::kMicrosecond);

void ExtractIconOfDefaultLibrary(benchmark::State& state) {
  ExtractOneIconOf(state, QStringLiteral(KD_BIN_DIR "/KDICOLIB.DLL"), 0);
}
BENCHMARK(ExtractIconOfDefaultLibrary)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
