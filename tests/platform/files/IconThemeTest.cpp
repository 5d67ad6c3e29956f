/*
 * Checks which icon theme is chosen and which images it gives for named icons and for Linux
 * programs. The XSETTINGS tests parse properties built here byte by byte. The others write theme
 * folders, settings files and desktop entries into a temporary folder and point HOME, the XDG
 * variables and, for programs, PATH at it before calling the code under test. Each icon file is
 * one solid colour, so a single pixel tells which file an answer came from. QIcon's theme settings
 * are shared by the whole process and are put back after every test.
 */
#include "helpers/ProcessEnv.h"
#include "platform/files/IconTheme.h"
#include "platform/files/Icons.h"
#include "support/FileHelpers.h"
#include "support/TestRegistry.h"

#include "IconsChecks.h"

#include <QIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/stat.h>

namespace {

using testfiles::Write;

// The parent folders are made first because QImage::save does not create them. A failed write
// aborts the run, so a broken fixture can't pass for a missing icon.
void SolidPng(const QString& path, int side, QRgb colour) {
  QDir().mkpath(QFileInfo(path).path());
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(colour);
  if (!image.save(path, "PNG")) qFatal("cannot write %s", qPrintable(path));
}

// An icon theme with fixed-size folders of application icons.
void Theme(const QString& root, const QString& name, const QList<int>& sizes,
           const QByteArray& inherits = {}) {
  QByteArray index = "[Icon Theme]\nName=" + name.toUtf8() + "\n";
  if (!inherits.isEmpty()) index += "Inherits=" + inherits + "\n";
  QByteArrayList dirs;
  QByteArray groups;
  // Every size gets a folder in the Directories line and a group of the same name. Sizes {32, 64}
  // give "Directories=32x32/apps,64x64/apps" and the groups [32x32/apps] and [64x64/apps]. Being
  // Fixed, a folder matches its own size only, so other sizes have to be scaled.
  for (int size : sizes) {
    const QByteArray dir = QByteArray::number(size) + "x" + QByteArray::number(size) + "/apps";
    dirs << dir;
    groups += "\n[" + dir + "]\nSize=" + QByteArray::number(size) + "\nType=Fixed\n";
  }
  Write(root + u'/' + name + QStringLiteral("/index.theme"),
        index + "Directories=" + dirs.join(',') + "\n" + groups);
}

// The path must agree with the folders Theme() lists, or the icon is not found: theme kdfix, size
// 32 and icon kd-two give kdfix/32x32/apps/kd-two.png. The one size argument fills both places
// marked %3.
void ThemeIconFile(const QString& root, const QString& theme, int size, const QString& icon, QRgb colour) {
  SolidPng(QStringLiteral("%1/%2/%3x%3/apps/%4.png").arg(root, theme).arg(size).arg(icon), size, colour);
}

// One XSETTINGS setting, in the byte order the writer chose.
QByteArray Setting(bool big, uint8_t type, const QByteArray& name, const QByteArray& value) {
  // Fills up to a multiple of four bytes. The length fields hold the size before padding:
  // "Net/IconThemeName" is stored as length 17 followed by 20 bytes.
  const auto pad = [](QByteArray b) {
    while (b.size() % 4 != 0) b += '\0';
    return b;
  };
  const auto u16 = [big](uint16_t v) {
    QByteArray b(2, '\0');
    big ? qToBigEndian(v, b.data()) : qToLittleEndian(v, b.data());
    return b;
  };
  const auto u32 = [big](uint32_t v) {
    QByteArray b(4, '\0');
    big ? qToBigEndian(v, b.data()) : qToLittleEndian(v, b.data());
    return b;
  };
  QByteArray out = QByteArray(1, char(type)) + '\0' + u16(uint16_t(name.size())) + pad(name) + u32(7);
  // Only strings (type 1) carry a length and padding. Other values are appended bare, so the
  // caller must pass a whole number of 4-byte words to keep the next setting aligned.
  if (type == 1)
    out += u32(uint32_t(value.size())) + pad(value);
  else
    out += value;  // integer and colour values as given
  return out;
}

// Builds a 12-byte header and the settings after it: the byte order in byte 0 with three zero
// bytes, a 32-bit word, then the number of settings at offset 8. All but the first four bytes
// follow the chosen order.
QByteArray Settings(bool big, const QByteArrayList& settings) {
  QByteArray out(4, '\0');
  out[0] = big ? 1 : 0;
  QByteArray words(8, '\0');
  const uint32_t count = uint32_t(settings.size());
  big ? qToBigEndian(uint32_t(3), words.data()) : qToLittleEndian(uint32_t(3), words.data());
  big ? qToBigEndian(count, words.data() + 4) : qToLittleEndian(count, words.data() + 4);
  return out + words + settings.join();
}

}  // namespace

// Finding the desktop's icon theme, and named icons from it at every size.
class IconThemeTest : public QObject {
  Q_OBJECT

  QStringList paths_;
  QString theme_;
  QString fallback_;

 private Q_SLOTS:
  // Runs once, before any test changes QIcon, so these are the values the process started with.
  void initTestCase() {
    paths_ = QIcon::themeSearchPaths();
    theme_ = QIcon::themeName();
    fallback_ = QIcon::fallbackThemeName();
  }
  // Runs after every data row too. Without it QIcon would keep pointing at a temporary folder that
  // is deleted when the test function returns.
  void cleanup() {
    QIcon::setThemeSearchPaths(paths_);
    QIcon::setFallbackSearchPaths({});
    QIcon::setFallbackThemeName(fallback_);
    QIcon::setThemeName(theme_);
  }

  void xsettingsName_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    const QByteArray colour(8, '\x11');
    // Four equal bytes read as the same integer in either byte order, so the value needs no
    // conversion.
    const QByteArray number(4, '\x01');
    for (bool big : {false, true}) {
      const char* order = big ? "MSB first" : "LSB first";
      // The wanted name comes last, so the reader has to step over a 4-byte integer, an 8-byte
      // colour and a padded string ("Sans 10", 7 bytes stored as 8) and stay aligned.
      QTest::addRow("%s, among other settings", order)
          << Settings(big, {Setting(big, 0, "Net/DoubleClickTime", number),
                            Setting(big, 2, "Gtk/Colour", colour), Setting(big, 1, "Gtk/FontName", "Sans 10"),
                            Setting(big, 1, "Net/IconThemeName", "Papirus-Dark")})
          << QStringLiteral("Papirus-Dark");
    }
    QTest::newRow("not published") << Settings(false, {Setting(false, 1, "Net/ThemeName", "Adwaita")})
                                   << QString();
    // The size of a value follows from its type, so nothing after an unknown type can be located,
    // and the name behind it must not be reported.
    QTest::newRow("unknown type before it")
        << Settings(false, {Setting(false, 9, "X/Odd", number), Setting(false, 1, "Net/IconThemeName", "a")})
        << QString();
    // The byte 0xff never occurs in UTF-8; the name is refused as a whole, not repaired or
    // shortened.
    QTest::newRow("not UTF-8") << Settings(false, {Setting(false, 1, "Net/IconThemeName",
                                                           QByteArray("Pap\xffrus", 7))})
                               << QString();
    // Byte 0 may be 0 or 1 only. The length 12 is passed because a plain literal would end at its
    // first zero byte.
    QTest::newRow("bad byte order") << QByteArray("\x05\0\0\0\0\0\0\0\0\0\0\0", 12) << QString();
    // Offset 8 is the count in the header. It now claims 0xffffffff settings while none follow, so
    // the reader must stop at the end of the bytes, not trust the count.
    QTest::newRow("count beyond the bytes")
        << Settings(false, {}).replace(8, 4, QByteArray("\xff\xff\xff\xff", 4)) << QString();
    QTest::newRow("empty") << QByteArray() << QString();
  }

  void xsettingsName() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(XSettingsIconThemeName(bytes), expected);
  }

  // No cut of a valid property reads past its end or finds a name it does not hold whole.
  void xsettingsEveryCut() {
    // The property is 52 bytes: 12 of header and 40 of setting. "breeze" ends at byte 50 and two
    // bytes of padding follow, so even cuts of 50 and 51 bytes, which hold all six letters, must
    // give nothing.
    const QByteArray whole = Settings(false, {Setting(false, 1, "Net/IconThemeName", "breeze")});
    for (qsizetype n = 0; n < whole.size(); ++n) {
      QVERIFY2(XSettingsIconThemeName(whole.left(n)).isEmpty(), qPrintable(QString::number(n)));
    }
    QCOMPARE(XSettingsIconThemeName(whole), QStringLiteral("breeze"));
  }

  // Qt's own theme when it knows a real one; else where the desktop publishes
  // one that is installed; else Adwaita or breeze; hicolor last.
  void themeChoice_data() {
    QTest::addColumn<QString>("qt");
    QTest::addColumn<QString>("xsettings");
    QTest::addColumn<QByteArray>("gtk");
    QTest::addColumn<QByteArray>("kde");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("expected");
    const QStringList all{"kdqt", "kdx", "kdgtk", "kdkde", "Adwaita", "breeze"};
    QTest::newRow("Qt's theme") << "kdqt"
                                << "kdx" << QByteArray("kdgtk") << QByteArray("kdkde") << all << "kdqt";
    QTest::newRow("Qt knows only hicolor") << "hicolor"
                                           << "kdx" << QByteArray("kdgtk") << QByteArray() << all << "kdx";
    QTest::newRow("Qt's theme is not installed") << "kdgone"
                                                 << "kdx" << QByteArray() << QByteArray() << all << "kdx";
    // The published theme kdgone is in no folder, so the search goes on; GTK's theme and KDE's are
    // both installed, and GTK's wins.
    QTest::newRow("GTK's settings") << ""
                                    << "kdgone" << QByteArray("kdgtk") << QByteArray("kdkde") << all
                                    << "kdgtk";
    QTest::newRow("kdeglobals") << ""
                                << "" << QByteArray("kdgone") << QByteArray("kdkde") << all << "kdkde";
    QTest::newRow("Adwaita before breeze") << ""
                                           << "" << QByteArray() << QByteArray() << all << "Adwaita";
    QTest::newRow("breeze") << ""
                            << "" << QByteArray() << QByteArray() << QStringList{"breeze"} << "breeze";
    // Here hicolor has no folder either: it is the answer when all else fails, whether or not it
    // is installed.
    QTest::newRow("nothing installed")
        << ""
        << "kdx" << QByteArray("kdgtk") << QByteArray() << QStringList{} << "hicolor";
    QTest::newRow("a name that is a path")
        << ""
        << "../kdx" << QByteArray() << QByteArray() << QStringList{"kdx"} << "hicolor";
  }

  void themeChoice() {
    QFETCH(QString, qt);
    QFETCH(QString, xsettings);
    QFETCH(QByteArray, gtk);
    QFETCH(QByteArray, kde);
    QFETCH(QStringList, installed);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    kdtest::TScopedEnv env;
    env.Set("HOME", dir.filePath("home"));
    env.Set("XDG_DATA_HOME", dir.filePath("home/data"));
    // Folder "a" is never created, so the search must pass over a missing data folder to reach
    // "b".
    env.Set("XDG_DATA_DIRS", dir.filePath("a") + u':' + dir.filePath("b"));
    env.Set("XDG_CONFIG_HOME", dir.filePath("home/config"));
    env.Set("XDG_CONFIG_DIRS", dir.filePath("etc"));
    // Themes spread over every search folder: the user's, ~/.icons, the shared ones.
    const QStringList roots{dir.filePath("home/data/icons"), dir.filePath("home/.icons"),
                            dir.filePath("b/icons")};
    // Themes are dealt out in turn. Of the six in `all`, kdqt and kdkde land in home/data/icons,
    // kdx and Adwaita in home/.icons, kdgtk and breeze in b/icons, so a search that skips one
    // folder fails some row.
    for (qsizetype i = 0; i < installed.size(); ++i) Theme(roots[i % roots.size()], installed[i], {32});
    if (!gtk.isEmpty()) {
      // The gtk-theme-name line is a decoy that must not be taken for the icon theme, and the
      // spaces around "=" must be dropped from the name.
      Write(dir.filePath("home/config/gtk-3.0/settings.ini"),
            "[Settings]\ngtk-theme-name = Other\ngtk-icon-theme-name = " + gtk + "\n");
    }
    // Theme= also stands under [General], so the reader has to heed the group. The file lies in
    // the system-wide configuration folder, not the user's.
    if (!kde.isEmpty())
      Write(dir.filePath("etc/kdeglobals"), "[General]\nTheme=no\n[Icons]\nTheme=" + kde + "\n");
    QCOMPARE(ChooseIconTheme(qt, xsettings), expected);
  }

  // Icons come at the size asked for, from the theme's image for it (a parent
  // theme's, hicolor's), else from the pixmaps folders; sizes the theme lacks
  // are scaled from its nearest.
  void namedIconsAtEverySize_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pixels");
    // An expected colour of 0 means no icon at all; the fixture colours are opaque and so never 0.
    QTest::addColumn<QRgb>("expected");
    using fixture::kBlue;
    using fixture::kGreen;
    using fixture::kRed;
    using fixture::kYellow;
    QTest::newRow("32 from the theme's 32") << "kd-two" << 32 << kRed;
    QTest::newRow("64 from the theme's 64") << "kd-two" << 64 << kBlue;
    // The theme has kd-two in red at 32 and in blue at 64. Blue at 128 shows that the nearer,
    // larger image was enlarged.
    QTest::newRow("128 grown from 64") << "kd-two" << 128 << kBlue;
    QTest::newRow("with its extension") << "kd-two.png" << 64 << kBlue;
    QTest::newRow("from the parent theme") << "kd-parent" << 32 << kGreen;
    QTest::newRow("from hicolor") << "kd-hicolor" << 48 << kYellow;
    QTest::newRow("XPM in pixmaps") << "kd-xpm" << 32 << kRed;
    QTest::newRow("PNG in pixmaps, grown") << "kd-pix" << 64 << kGreen;
    QTest::newRow("none") << "kd-none" << 32 << QRgb(0);
    // Joined to share/icons this path would reach the existing share/pixmaps/kd-pix.png, so only a
    // check of the name itself keeps the icon from being found.
    QTest::newRow("a path is no name") << "../pixmaps/kd-pix" << 32 << QRgb(0);
  }

  void namedIconsAtEverySize() {
    QFETCH(QString, name);
    QFETCH(int, pixels);
    QFETCH(QRgb, expected);
    QTemporaryDir dir;
    kdtest::TScopedEnv env;
    env.Set("HOME", dir.filePath("home"));
    env.Set("XDG_DATA_HOME", dir.filePath("home/data"));
    env.Set("XDG_DATA_DIRS", dir.filePath("share"));
    env.Set("XDG_CONFIG_HOME", dir.filePath("home/config"));
    const QString icons = dir.filePath("share/icons");
    Theme(icons, "kdfix", {32, 64}, "kdparent");
    ThemeIconFile(icons, "kdfix", 32, "kd-two", fixture::kRed);
    ThemeIconFile(icons, "kdfix", 64, "kd-two", fixture::kBlue);
    Theme(icons, "kdparent", {32});
    ThemeIconFile(icons, "kdparent", 32, "kd-parent", fixture::kGreen);
    Theme(icons, "hicolor", {48});
    ThemeIconFile(icons, "hicolor", 48, "kd-hicolor", fixture::kYellow);
    // At 16 pixels a side the XPM is half the size its row asks for, so that row covers scaling as
    // well.
    QImage xpm(16, 16, QImage::Format_RGB32);
    xpm.fill(fixture::kRed);
    QDir().mkpath(dir.filePath("share/pixmaps"));
    QVERIFY(xpm.save(dir.filePath("share/pixmaps/kd-xpm.xpm"), "XPM"));
    SolidPng(dir.filePath("share/pixmaps/kd-pix.png"), 32, fixture::kGreen);
    Write(dir.filePath("home/config/gtk-3.0/settings.ini"), "[Settings]\ngtk-icon-theme-name=kdfix\n");

    // Called only once the environment, the themes and settings.ini are in place, since the choice
    // is made from them.
    SetUpIconTheme(QString());
    // Only settings.ini names kdfix as the theme to use, so this shows that the rows below run
    // against the temporary themes and not the desktop's own.
    QCOMPARE(QIcon::themeName(), QStringLiteral("kdfix"));
    const QImage icon = ThemeIcon(name, pixels);
    if (expected == 0) {
      QVERIFY(icon.isNull());
      return;
    }
    QCOMPARE(icon.size(), QSize(pixels, pixels));
    QCOMPARE(icon.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(icon.pixel(pixels / 2, pixels / 2), expected);
    // An image centred without scaling would pass the check above but not this one: 64 pixels
    // centred in 128 cover 32 to 95 and leave (1, 126) empty.
    QCOMPARE(icon.pixel(1, pixels - 2), expected);  // filling the whole square
  }

  // A Linux program holds no icon: the entry that starts it (its bare name
  // found through the PATH) lends its icon, else the theme icon named like
  // the program. Its icon, like an entry's, comes from the theme. An entry
  // whose icon names a program file, even the one it starts, lends none.
  void linuxProgramsTakeTheDesktopsIcon() {
    QTemporaryDir dir;
    kdtest::TScopedEnv env;
    env.Set("HOME", dir.filePath("home"));
    env.Set("XDG_DATA_HOME", dir.filePath("home/data"));
    env.Set("XDG_DATA_DIRS", dir.filePath("share"));
    env.Set("XDG_CONFIG_HOME", dir.filePath("home/config"));
    env.Set("PATH", dir.filePath("bin") + QStringLiteral(":/usr/bin:/bin"));
    const QString icons = dir.filePath("share/icons");
    Theme(icons, "hicolor", {32, 64});
    // The icon is named kd-term but the program kd-term-prog, so blue can be reached only through
    // the desktop entry. Program kd-plain has no entry and shares its name with its icon.
    ThemeIconFile(icons, "hicolor", 64, "kd-term", fixture::kBlue);
    ThemeIconFile(icons, "hicolor", 32, "kd-plain", fixture::kGreen);
    // Write here is the one from testfiles, whose result serves as the path; fixture::Write
    // returns a bool. The execute bits are set because a search through PATH looks for executable
    // files.
    const auto program = [&](const char* name) {
      const QString path = Write(dir.filePath(QStringLiteral("bin/") + QLatin1String(name)), "#!/bin/sh\n");
      chmod(QFile::encodeName(path).constData(), 0755);
      return path;
    };
    const QString term = program("kd-term-prog");
    const QString plain = program("kd-plain");
    const QString bare = program("kd-bare");
    const QString loop = program("kd-loop");
    // Exec holds a bare name with arguments, so the reader must split off "-e %U" and look the
    // name up in PATH to match the entry to the program.
    Write(dir.filePath("share/applications/kd-term.desktop"),
          "[Desktop Entry]\nType=Application\nExec=kd-term-prog -e %U\nIcon=kd-term\n");
    Write(dir.filePath("share/applications/kd-loop.desktop"),
          "[Desktop Entry]\nType=Application\nExec=kd-loop\nIcon=" + loop.toUtf8() + "\n");
    const QString document = Write(dir.filePath("notes.txt"), "text\n");
    SetUpIconTheme(QString());

    QCOMPARE(ExtractIconCount(term), 1);
    const QImage big = ExtractIcon(term, 0, 64);
    QCOMPARE(big.size(), QSize(64, 64));
    QCOMPARE(big.pixel(32, 32), fixture::kBlue);
    QCOMPARE(ExtractIconCount(plain), 1);
    // With no size given the icon is 32 x 32, as CheckIconColours also expects, so (16, 16) is its
    // middle.
    QCOMPARE(ExtractIcon(plain, 0).pixel(16, 16), fixture::kGreen);
    QCOMPARE(ExtractIconCount(bare), 0);
    QVERIFY(ExtractIcon(bare, 0).isNull());
    QCOMPARE(ExtractIconCount(loop), 0);
    QVERIFY(ExtractIcon(dir.filePath("share/applications/kd-loop.desktop"), 0).isNull());
    QVERIFY(IconComesFromTheme(term));
    // True although kd-bare has no icon: the answer tells where a file's icon would come from, not
    // whether there is one. An ordinary document and a missing file give false.
    QVERIFY(IconComesFromTheme(bare));
    QVERIFY(IconComesFromTheme(dir.filePath("share/applications/kd-term.desktop")));
    QVERIFY(!IconComesFromTheme(document));
    QVERIFY(!IconComesFromTheme(dir.filePath("missing")));
  }
};

KD_TEST(IconThemeTest)
#include "IconThemeTest.moc"
