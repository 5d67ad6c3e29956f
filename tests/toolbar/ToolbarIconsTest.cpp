#include "ToolbarFixture.h"
#include "helpers/ProcessEnv.h"
#include "platform/files/IconTheme.h"
#include "platform/forms/Image.h"
#include "platform/forms/SpeedButton.h"
#include "support/FileHelpers.h"
#include "support/TestRegistry.h"
#include "toolbar/Addapps.h"
#include "toolbar/EntryButton.h"
#include "toolbar/Mainwin.h"

#include "../platform/files/IconsFixtures.h"

#include <QIcon>
#include <QListView>
#include <QTest>

#include <sys/stat.h>

namespace {

using testfiles::Write;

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

// A desktop without a desktop environment: a theme chosen by its folders
// alone (Adwaita, with hicolor beneath it), two desktop entries that name an
// icon of each, a Linux program started by one of them, and an icon file with
// a 32 and a 64-pixel image, each image a colour of its own.
struct TIconDesktop {
  TProgramDir Dir{1280, 800};
  kdtest::TScopedEnv Env;
  QString Adwaita, Hicolor, Program, Ico;

  TIconDesktop() {
    for (const char* name : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION",
                             "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"}) {
      Env.Unset(name);
    }
    Env.Set("HOME", Dir.Path(QStringLiteral("home")));
    Env.Set("XDG_DATA_HOME", Dir.Path(QStringLiteral("home/data")));
    Env.Set("XDG_CONFIG_HOME", Dir.Path(QStringLiteral("home/config")));
    Env.Set("XDG_CONFIG_DIRS", Dir.Path(QStringLiteral("etc")));
    Env.Set("XDG_DATA_DIRS", Dir.Path(QStringLiteral("share")));
    Env.Set("PATH", Dir.Path(QStringLiteral("bin")) + QStringLiteral(":/usr/bin:/bin"));
    const QString share = Dir.Path(QStringLiteral("share"));
    Theme(share + QStringLiteral("/icons"), QStringLiteral("Adwaita"), QStringLiteral("kd-adwaita"),
          kAdwaita32, kAdwaita64);
    Theme(share + QStringLiteral("/icons"), QStringLiteral("hicolor"), QStringLiteral("kd-hicolor"),
          kHicolor32, kHicolor64);
    Adwaita = Write(share + QStringLiteral("/applications/kd-a.desktop"),
                    "[Desktop Entry]\nType=Application\nName=A\nExec=true\nIcon=kd-adwaita\n");
    Hicolor = Write(share + QStringLiteral("/applications/kd-h.desktop"),
                    "[Desktop Entry]\nType=Application\nName=H\nExec=kd-prog %F\nIcon=kd-hicolor\n");
    Program = Write(Dir.Path(QStringLiteral("bin/kd-prog")), "#!/bin/sh\n");
    chmod(QFile::encodeName(Program).constData(), 0755);
    Ico = Write(Dir.Path(QStringLiteral("two.ico")),
                fixture::Ico({fixture::Dib(Solid(32, kIco32), 32), fixture::Dib(Solid(64, kIco64), 32)}));
    SetUpIconTheme(QString());
  }

  static constexpr QRgb kAdwaita32 = 0xFF00FF00, kAdwaita64 = 0xFFFFFF00;
  static constexpr QRgb kHicolor32 = 0xFFFF0000, kHicolor64 = 0xFF0000FF;
  static constexpr QRgb kIco32 = 0xFF00FFFF, kIco64 = 0xFFFF00FF;
};

// The screen's ratio, as this run of the test was started with.
qreal ExpectedRatio() { return qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble(); }

}  // namespace

// Every button, and every row of the applications window, shows its own icon
// from the image for the device pixels it fills: the 32-pixel images at scale
// 1, the 64-pixel ones at scale 2 (this test runs at both), with no desktop
// environment to name a theme.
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
    TIconDesktop desktop;
    TProgramDir& dir = desktop.Dir;
    QCOMPARE(QIcon::themeName(), QStringLiteral("Adwaita"));

    struct TCase {
      QString file;
      QRgb at32;
      QRgb at64;
    };
    const QList<TCase> cases{
        {desktop.Adwaita, TIconDesktop::kAdwaita32, TIconDesktop::kAdwaita64},
        {desktop.Hicolor, TIconDesktop::kHicolor32, TIconDesktop::kHicolor64},
        {desktop.Program, TIconDesktop::kHicolor32, TIconDesktop::kHicolor64},  // started by kd-h.desktop
        {desktop.Ico, TIconDesktop::kIco32, TIconDesktop::kIco64}};
    QByteArray ini = "[AppsInfo]\nTotalNumber=" + QByteArray::number(cases.size()) + "\n";
    for (qsizetype k = 0; k < cases.size(); ++k) {
      ini += "[App" + QByteArray::number(k + 1) + "]\nAppCaption=E" + QByteArray::number(k + 1) +
             "\nAppFileName=" + cases[k].file.toUtf8() + "\n";
    }
    dir.WriteIni(ini);
    TMainWindowDlg window;
    window.show();
    const qreal ratio = window.devicePixelRatioF();
    QCOMPARE(ratio, ExpectedRatio());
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

  void theApplicationsWindowDrawsItsIconsAtTheScreensScale() {
    TIconDesktop desktop;
    TApplicationsDlg dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* list = dialog.findChild<QListView*>(QStringLiteral("AppsListView"));
    QVERIFY(list != nullptr);
    QTRY_COMPARE(dialog.IconsRead(), 2);
    // Nothing chosen, so that no row is drawn in the selection's colours.
    list->clearSelection();
    list->setCurrentIndex({});
    const qreal ratio = list->devicePixelRatioF();
    QCOMPARE(ratio, ExpectedRatio());
    const int side = int(32 * ratio);
    const QImage painted = list->viewport()->grab().toImage();
    const QList<std::pair<QString, QRgb>> rows{
        {QStringLiteral("A"), ratio >= 2 ? TIconDesktop::kAdwaita64 : TIconDesktop::kAdwaita32},
        {QStringLiteral("H"), ratio >= 2 ? TIconDesktop::kHicolor64 : TIconDesktop::kHicolor32}};
    const QAbstractItemModel* model = list->model();
    QCOMPARE(model->rowCount(), rows.size());
    for (int row = 0; row < model->rowCount(); ++row) {
      const QModelIndex index = model->index(row, 0);
      QCOMPARE(index.data().toString(), rows[row].first);
      // The icon's own image: one for the device pixels, not a smaller one
      // grown to them.
      const QImage icon =
          index.data(Qt::DecorationRole).value<QIcon>().pixmap(QSize(32, 32), ratio).toImage();
      QCOMPARE(icon.size(), QSize(side, side));
      QCOMPARE(icon.pixel(side / 2, side / 2), rows[row].second);
      // As drawn: the whole 32 x 32 place in the row is that image.
      const QRect place(list->visualRect(index).topLeft() * ratio, list->visualRect(index).size() * ratio);
      int count = 0;
      for (int y = place.top(); y <= place.bottom() && y < painted.height(); ++y) {
        for (int x = place.left(); x <= place.right() && x < painted.width(); ++x) {
          count += painted.pixel(x, y) == rows[row].second ? 1 : 0;
        }
      }
      QCOMPARE(count, side * side);
    }
  }
};

KD_TEST(ToolbarIconsTest)
#include "ToolbarIconsTest.moc"
