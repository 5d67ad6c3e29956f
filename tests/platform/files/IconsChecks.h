#pragma once

// What the icon reader tests share: a folder for their files, the colours of
// their fixtures, and the checks every icon source must pass.

#include "platform/files/Icons.h"

#include "IconsFixtures.h"

#include <QTemporaryDir>
#include <QTest>

namespace fixture {

constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00,
               kWhite = 0xFFFFFFFF;

// Fixture files in one temporary folder that lives as long as the test object.
class TFixtureDir {
 public:
  QString Store(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    if (!Write(path, bytes)) qFatal("cannot write %s", qPrintable(path));
    return path;
  }
  [[nodiscard]] QString FilePath(const QString& name) const { return dir_.filePath(name); }
  [[nodiscard]] QString Path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
};

// The icons of `path` in order, each 32 x 32 and premultiplied and of its
// colour at (3, 20), and none beyond them.
inline void CheckIconColours(const QString& path, const QList<QRgb>& expected) {
  QCOMPARE(ExtractIconCount(path), int(expected.size()));
  for (int i = 0; i < expected.size(); ++i) {
    const QImage icon = ExtractIcon(path, i);
    QCOMPARE(icon.size(), QSize(32, 32));
    QCOMPARE(icon.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(icon.pixel(3, 20), expected[i]);
  }
  QVERIFY(ExtractIcon(path, int(expected.size())).isNull());
}

// A spoiled file lists `count` icons, the first of colour `firstIcon` (0: no
// first icon), and, when it lists any, icon `last` is still `lastIcon`.
inline void CheckSpoiled(const QString& path, int count, QRgb firstIcon, int last, QRgb lastIcon) {
  QCOMPARE(ExtractIconCount(path), count);
  const QImage icon = ExtractIcon(path, 0);
  QCOMPARE(icon.isNull(), firstIcon == 0);
  if (firstIcon != 0) QCOMPARE(icon.pixel(3, 20), firstIcon);
  if (count > 0) QCOMPARE(ExtractIcon(path, last).pixel(3, 20), lastIcon);
}

// Every cut of `good`, at each byte up to `dense` and then every `step`th,
// lists at most `most` icons, each either missing or 32 x 32; the first is
// asked for even when none is listed.
inline void CheckEveryCut(TFixtureDir& dir, const QString& name, const QByteArray& good, qsizetype dense,
                          qsizetype step, int most) {
  for (qsizetype n = 0; n < good.size(); n += n < dense ? 1 : step) {
    const QString path = dir.Store(name, good.left(n));
    const int count = ExtractIconCount(path);
    QVERIFY(count >= 0 && count <= most);
    for (int i = 0; i < qMax(count, 1); ++i) {
      const QImage icon = ExtractIcon(path, i);
      QVERIFY(icon.isNull() || icon.size() == QSize(32, 32));
    }
  }
}

}  // namespace fixture
