/*
 * Points the XDG folders, the locale and Qt's icon theme at a temporary directory, so tests see
 * just the icons and desktop entries they write, and puts Qt's theme settings back afterwards.
 */
#pragma once

#include "ToolbarFixture.h"
#include "helpers/ProcessEnv.h"
#include "support/FileHelpers.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QTest>

namespace {

using testfiles::Write;

// A desktop of its own: an icon theme with one icon in a solid colour per
// name, applications folders below the test's directory, and a language.
struct TDesktop {
  // Must stay first: the paths below are built from it, in declaration order.
  TProgramDir dir;
  kdtest::TScopedEnv env;
  QString data = dir.Path(QStringLiteral("share"));
  QString apps = data + QStringLiteral("/applications");
  // Saved by the initialisers, before the constructor body replaces them.
  QStringList themePaths = QIcon::themeSearchPaths();
  QString themeName = QIcon::themeName();

  TDesktop() {
    env.Set("XDG_DATA_HOME", data);
    env.Set("XDG_DATA_DIRS", dir.Path(QStringLiteral("none")));
    env.Set("LC_ALL", QStringLiteral("de_DE.UTF-8"));
    Write(data + QStringLiteral("/icons/kdtest/index.theme"),
          "[Icon Theme]\nName=kdtest\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\nType=Fixed\n");
    QIcon::setThemeSearchPaths({data + QStringLiteral("/icons")});
    QIcon::setThemeName(QStringLiteral("kdtest"));
  }
  ~TDesktop() {
    QIcon::setThemeSearchPaths(themePaths);
    QIcon::setThemeName(themeName);
  }

  void Icon(const QString& name, QColor colour) const {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(colour);
    QDir().mkpath(data + QStringLiteral("/icons/kdtest/32x32/apps"));
    // A failed QVERIFY leaves only this helper; the calling test runs on.
    QVERIFY(image.save(data + QStringLiteral("/icons/kdtest/32x32/apps/") + name + QStringLiteral(".png")));
  }

  QString Entry(const QString& name, const QByteArray& keys) const {
    const QString path = apps + QLatin1Char('/') + name;
    // The group header comes first so that the caller's keys fall inside it.
    Write(path, "[Desktop Entry]\nType=Application\n" + keys);
    return path;
  }
};

}  // namespace
