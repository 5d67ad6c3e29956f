#include "app/SharedState.h"
#include "platform/files/Icons.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

const QString kLibrary = QStringLiteral(KD_BIN_DIR "/KDICOLIB.DLL");

// The icon files the library was linked from, in the order its script lists them.
QStringList SourceIcons() {
  const QDir art(QStringLiteral(KD_BIN_DIR "/../tools/iconlib/art"));
  QFile script(art.filePath(QStringLiteral("kdicolib.rc")));
  if (!script.open(QIODevice::ReadOnly)) return {};
  QStringList files;
  const QRegularExpression line(QStringLiteral("^\\d+ ICON \"([^\"]+)\"$"),
                                QRegularExpression::MultilineOption);
  for (auto it = line.globalMatch(QString::fromLatin1(script.readAll())); it.hasNext();)
    files << art.filePath(it.next().captured(1));
  return files;
}

}  // namespace

// The default icon library that the build makes and ships beside the program.
class IconsLibraryTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() { InitSharedState(); }

  void holdsDistinctIconsWithTransparency() {
    const int count = ExtractIconCount(kLibrary);
    QVERIFY2(count >= 16, qPrintable(QString::number(count)));
    QCOMPARE(ExtractIconCount(QStringLiteral(KD_BIN_DIR "/kdicolib.dll")), count);
    QList<QImage> icons;
    for (int i = 0; i < count; ++i) {
      const QImage icon = ExtractIcon(kLibrary, i);
      QCOMPARE(icon.size(), QSize(32, 32));
      int clear = 0;
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) clear += qAlpha(icon.pixel(x, y)) == 0 ? 1 : 0;
      QVERIFY2(clear > 0 && clear < 32 * 32 * 3 / 4, qPrintable(QStringLiteral("icon %1").arg(i)));
      QVERIFY2(!icons.contains(icon), qPrintable(QStringLiteral("icon %1 repeats").arg(i)));
      icons << icon;
    }
    QVERIFY(ExtractIcon(kLibrary, count).isNull());
  }

  // Each icon comes out of the library exactly as it was drawn, in order.
  void iconsMatchTheirSourceFiles() {
    const QStringList sources = SourceIcons();
    QCOMPARE(sources.size(), ExtractIconCount(kLibrary));
    for (int i = 0; i < sources.size(); ++i) {
      const QImage drawn = ExtractIcon(sources[i], 0);
      QVERIFY(!drawn.isNull());
      QVERIFY2(ExtractIcon(kLibrary, i) == drawn, qPrintable(sources[i]));
    }
  }
};

KD_TEST(IconsLibraryTest)
#include "IconsLibraryTest.moc"
