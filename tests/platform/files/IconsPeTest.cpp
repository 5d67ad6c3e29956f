#include "app/SharedState.h"
#include "platform/files/Icons.h"
#include "support/TestRegistry.h"

#include "IconsChecks.h"

#include <QTest>

using fixture::Dib;
using fixture::Png;
using fixture::Solid;
using fixture::TGroup;
using fixture::TPeLayout;

namespace {

using fixture::kBlue;
using fixture::kGreen;
using fixture::kRed;
using fixture::kWhite;
using fixture::kYellow;

// Two named groups, then two numbered ones; the first group offers three
// sizes and must give its 32 x 32 PNG.
QList<TGroup> FourGroups() {
  return {{"ZEBRA", 0, {Dib(Solid(16, kBlue), 4), Png(Solid(32, kRed, true)), Dib(Solid(48, kBlue), 32)}},
          {"APPLE", 0, {Dib(Solid(32, kGreen, true), 4)}},
          {QString(), 7, {Dib(Solid(32, kYellow), 8), Dib(Solid(16, kRed), 8)}},
          {QString(), 2, {Dib(Solid(32, kWhite), 1)}}};
}

}  // namespace

// Icons of PE32 and PE32+ programs and libraries.
class IconsPeTest : public QObject {
  Q_OBJECT

  fixture::TFixtureDir dir_;

  QString Store(const QString& name, const QByteArray& bytes) { return dir_.Store(name, bytes); }

 private Q_SLOTS:
  void init() { InitSharedState(); }

  void groupsInDirectoryOrder_data() {
    QTest::addColumn<bool>("plus");
    QTest::newRow("PE32") << false;
    QTest::newRow("PE32+") << true;
  }

  void groupsInDirectoryOrder() {
    QFETCH(bool, plus);
    const QString path = Store("four.dll", fixture::Pe(FourGroups(), plus));
    fixture::CheckIconColours(path, {kRed, kGreen, kYellow, kWhite});
    // The two groups drawn with holes keep them.
    QCOMPARE(qAlpha(ExtractIcon(path, 0).pixel(25, 20)), 0);
    QCOMPARE(qAlpha(ExtractIcon(path, 1).pixel(25, 20)), 0);
    QCOMPARE(qAlpha(ExtractIcon(path, 2).pixel(25, 20)), 255);
    QVERIFY(ExtractIcon(path, -1).isNull());
  }

  void imagesWithoutGroupsAreNoIcons() {
    // A PE whose only resource type is the image type: nothing to count.
    TPeLayout l;
    QByteArray bytes = fixture::Pe({{QString(), 1, {Dib(Solid(32, kRed), 4)}}}, false, &l);
    fixture::Put32(bytes, l.rsrcStart + 24, 99);  // the group type becomes type 99
    const QString path = Store("nogroups.dll", bytes);
    QCOMPARE(ExtractIconCount(path), 0);
    QVERIFY(ExtractIcon(path, 0).isNull());
  }

  void hostileFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("count");
    QTest::addColumn<QRgb>("firstIcon");  // 0: none
    TPeLayout l;
    const QByteArray good = fixture::Pe(FourGroups(), false, &l);
    auto patched = [&](qsizetype at, uint32_t value) {
      QByteArray b = good;
      fixture::Put32(b, at, value);
      return b;
    };
    QTest::newRow("PE header past the end") << patched(0x3C, 0x7FFFFFF0u) << 0 << QRgb(0);
    QTest::newRow("resource directory outside every section")
        << patched(0x40 + 24 + 96 + 16, 0x900000u) << 0 << QRgb(0);
    QTest::newRow("section data past the end") << patched(0x40 + 24 + 224 + 20, 0x10000000u) << 0 << QRgb(0);
    QByteArray sections = good;
    fixture::Put16(sections, 0x40 + 6, 0xFFFF);
    QTest::newRow("65535 sections") << sections << 4 << kRed;  // the first is real
    QByteArray many = good;
    fixture::Put16(many, l.groupTypeDir + 14, 0xFFFF);
    QTest::newRow("65535 groups beyond the section") << many << 0 << QRgb(0);
    // The first group's entry leads back to the root directory.
    QTest::newRow("directory loop") << patched(l.groupTypeDir + 16 + 4, 0x80000000u) << 4 << QRgb(0);
    QTest::newRow("language level points at a directory")
        << patched(l.firstGroupLang + 20, 0x80000000u) << 4 << QRgb(0);
    // The spoiled image is the group's 16 x 16 one; its 32 x 32 image is intact.
    QTest::newRow("image data of 4 GB") << patched(l.firstImageData + 4, 0xFFFFFFF0u) << 4 << kRed;
    QTest::newRow("image data outside the image") << patched(l.firstImageData, 0x7FFF0000u) << 4 << kRed;
  }

  // Spoiled files never crash or hang; what the spoiled structure carried is
  // missing, and the rest still reads.
  void hostileFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, count);
    QFETCH(QRgb, firstIcon);
    fixture::CheckSpoiled(Store("hostile.dll", bytes), count, firstIcon, 3, kWhite);
  }

  // Every cut through the headers and the directory, then every 13th byte.
  void everyTruncationIsHandled() {
    fixture::CheckEveryCut(dir_, "cut.dll", fixture::Pe(FourGroups()), 0x400, 13, 4);
  }
};

KD_TEST(IconsPeTest)
#include "IconsPeTest.moc"
