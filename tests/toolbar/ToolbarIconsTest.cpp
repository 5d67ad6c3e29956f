#include "ToolbarFixture.h"
#include "helpers/ProcessEnv.h"
#include "platform/files/IconTheme.h"
#include "platform/forms/Image.h"
#include "platform/forms/SpeedButton.h"
#include "support/TestRegistry.h"
#include "toolbar/EntryButton.h"
#include "toolbar/Mainwin.h"

#include "../platform/files/IconsFixtures.h"

#include <QIcon>
#include <QTest>

#include <sys/stat.h>

namespace {

QString Write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
    qFatal("cannot write %s", qPrintable(path));
  }
  return path;
}

QImage Solid(int side, QRgb colour) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

// A theme folder with a 32 and a 64-pixel image of one icon, in two colours.
void Theme(const QString& icons, const QString& theme, const QString& icon, QRgb at32, QRgb at64) {
  Write(icons + u'/' + theme + QStringLiteral("/index.theme"),
        "[Icon Theme]\nName=" + theme.toUtf8() +
            "\nDirectories=32x32/apps,64x64/apps\n\n[32x32/apps]\nSize=32\nType=Fixed\n\n"
            "[64x64/apps]\nSize=64\nType=Fixed\n");
  for (const auto& [side, colour] : {std::pair{32, at32}, std::pair{64, at64}}) {
    const QString dir = QStringLiteral("%1/%2/%3x%3/apps").arg(icons, theme).arg(side);
    QDir().mkpath(dir);
    QVERIFY(Solid(side, colour).save(dir + u'/' + icon + QStringLiteral(".png")));
  }
}

}  // namespace

// Every button shows its own icon from the image for the device pixels it
// fills: the 32-pixel images at scale 1, the 64-pixel ones at scale 2 (this
// test runs at both), with no desktop environment to name a theme.
class ToolbarIconsTest : public QObject {
  Q_OBJECT

  QStringList paths_ = QIcon::themeSearchPaths();
  QString theme_ = QIcon::themeName();

 private Q_SLOTS:
  void cleanup() {
    QIcon::setThemeSearchPaths(paths_);
    QIcon::setFallbackSearchPaths({});
    QIcon::setThemeName(theme_);
  }

  void eachButtonShowsItsIconAtTheScreensScale() {
    TProgramDir dir(1280, 800);
    kdtest::TScopedEnv env;
    for (const char* name : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION",
                             "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"}) {
      env.Unset(name);
    }
    env.Set("HOME", dir.Path(QStringLiteral("home")));
    env.Set("XDG_DATA_HOME", dir.Path(QStringLiteral("home/data")));
    env.Set("XDG_CONFIG_HOME", dir.Path(QStringLiteral("home/config")));
    env.Set("XDG_CONFIG_DIRS", dir.Path(QStringLiteral("etc")));
    env.Set("XDG_DATA_DIRS", dir.Path(QStringLiteral("share")));
    env.Set("PATH", dir.Path(QStringLiteral("bin")) + QStringLiteral(":/usr/bin:/bin"));
    const QString share = dir.Path(QStringLiteral("share"));
    Theme(share + QStringLiteral("/icons"), QStringLiteral("Adwaita"), QStringLiteral("kd-adwaita"),
          0xFF00FF00, 0xFFFFFF00);
    Theme(share + QStringLiteral("/icons"), QStringLiteral("hicolor"), QStringLiteral("kd-hicolor"),
          0xFFFF0000, 0xFF0000FF);
    const QString adwaita = Write(share + QStringLiteral("/applications/kd-a.desktop"),
                                  "[Desktop Entry]\nType=Application\nName=A\nExec=true\nIcon=kd-adwaita\n");
    const QString hicolor =
        Write(share + QStringLiteral("/applications/kd-h.desktop"),
              "[Desktop Entry]\nType=Application\nName=H\nExec=kd-prog %F\nIcon=kd-hicolor\n");
    const QString program = Write(dir.Path(QStringLiteral("bin/kd-prog")), "#!/bin/sh\n");
    chmod(QFile::encodeName(program).constData(), 0755);
    const QString ico = Write(
        dir.Path(QStringLiteral("two.ico")),
        fixture::Ico({fixture::Dib(Solid(32, 0xFF00FFFF), 32), fixture::Dib(Solid(64, 0xFFFF00FF), 32)}));
    SetUpIconTheme(QString());
    QCOMPARE(QIcon::themeName(), QStringLiteral("Adwaita"));

    struct TCase {
      QString file;
      QRgb at32;
      QRgb at64;
    };
    const QList<TCase> cases{{adwaita, 0xFF00FF00, 0xFFFFFF00},
                             {hicolor, 0xFFFF0000, 0xFF0000FF},
                             {program, 0xFFFF0000, 0xFF0000FF},  // started by kd-h.desktop
                             {ico, 0xFF00FFFF, 0xFFFF00FF}};
    QByteArray ini = "[AppsInfo]\nTotalNumber=" + QByteArray::number(cases.size()) + "\n";
    for (qsizetype k = 0; k < cases.size(); ++k) {
      ini += "[App" + QByteArray::number(k + 1) + "]\nAppCaption=E" + QByteArray::number(k + 1) +
             "\nAppFileName=" + cases[k].file.toUtf8() + "\n";
    }
    dir.WriteIni(ini);
    TMainWindowDlg window;
    window.show();
    const qreal ratio = window.devicePixelRatioF();
    QCOMPARE(ratio, qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble());
    const int side = int(32 * ratio);
    const QList<TEntryButton*> buttons = window.EntryButtons();
    QCOMPARE(buttons.size(), cases.size());
    for (qsizetype k = 0; k < cases.size(); ++k) {
      const QPixmap picture = buttons[k]->EntryIcon->Picture();
      QCOMPARE(picture.deviceIndependentSize().toSize(), QSize(32, 32));
      QCOMPARE(picture.size(), QSize(side, side));
      const QRgb expected = ratio >= 2 ? cases[k].at64 : cases[k].at32;
      const QImage image = picture.toImage();
      QCOMPARE(image.pixel(side / 2, side / 2), expected);
      QCOMPARE(image.pixel(1, side - 2), expected);
      // The icon image fills its 32 x 32 place in the button.
      QCOMPARE(buttons[k]->EntryIcon->size(), QSize(32, 32));
    }
    QVERIFY(!dir.IniText().contains("AppFileDefaultLibName"));
    // The program's own glyphs are drawn for the screen's ratio as well.
    const QPixmap glyph = window.MoveLeftSpeedButton()->Glyph();
    QCOMPARE(glyph.devicePixelRatio(), ratio);
    QCOMPARE(glyph.deviceIndependentSize().toSize(), QSize(32, 16));
  }
};

KD_TEST(ToolbarIconsTest)
#include "ToolbarIconsTest.moc"
