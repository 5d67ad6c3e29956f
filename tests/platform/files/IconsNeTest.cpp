/*
 * Builds 16-bit NE program files in memory, stores them in a scratch folder and reads their icons
 * back through ExtractIconCount and ExtractIcon. ThreeGroups is the one icon set behind each test:
 * first read whole, then with a single 16-bit field patched, then cut short. Since the fixture
 * reports where it placed its tables, the patches can hit exact fields.
 */
#include "app/SharedState.h"
#include "platform/files/Icons.h"
#include "support/TestRegistry.h"

#include "IconsChecks.h"

#include <QTest>

using fixture::Dib;
using fixture::Solid;
using fixture::TGroup;
using fixture::TNeLayout;

namespace {

using fixture::kBlue;
using fixture::kGreen;
using fixture::kRed;
using fixture::kYellow;

// A named group first, then numbered ones; the first offers three images and
// must give its 32 x 32 one.
QList<TGroup> ThreeGroups() {
  // The numbers run 9 then 3, so a reader that sorted by number would swap green and yellow.
  return {{"MAIN", 0, {Dib(Solid(16, kBlue), 4), Dib(Solid(32, kRed, true), 4), Dib(Solid(64, kBlue), 8)}},
          {QString(), 9, {Dib(Solid(32, kGreen), 8)}},
          {QString(), 3, {Dib(Solid(16, kYellow, true), 4)}}};
}

}  // namespace

// Icons of 16-bit programs and libraries.
class IconsNeTest : public QObject {
  Q_OBJECT

  fixture::TFixtureDir dir_;

  QString Store(const QString& name, const QByteArray& bytes) { return dir_.Store(name, bytes); }

 private Q_SLOTS:
  void init() { InitSharedState(); }

  void groupsInTableOrder() {
    const QString path = Store("three.exe", fixture::Ne(ThreeGroups()));
    fixture::CheckIconColours(path, {kRed, kGreen, kYellow});
    // Column 25 lies in the right half, which the red and yellow images leave transparent. Yellow
    // is 16 wide, so after doubling this is its column 12.
    QCOMPARE(qAlpha(ExtractIcon(path, 0).pixel(25, 20)), 0);
    QCOMPARE(qAlpha(ExtractIcon(path, 2).pixel(25, 20)), 0);
    QCOMPARE(qAlpha(ExtractIcon(path, 1).pixel(25, 20)), 255);
  }

  void hostileFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("count");
    QTest::addColumn<QRgb>("firstIcon");  // 0: none
    TNeLayout l;
    const QByteArray good = fixture::Ne(ThreeGroups(), &l);
    auto patched = [&](qsizetype at, uint16_t value) {
      QByteArray b = good;
      fixture::Put16(b, at, value);
      return b;
    };
    // Making the resource table's offset equal to that of the table after it is how an NE header
    // says it has no resources.
    QTest::newRow("no resource table")
        << patched(0x40 + 0x24, qFromLittleEndian<uint16_t>(good.constData() + 0x40 + 0x26)) << 0 << QRgb(0);
    QTest::newRow("resource table past the end") << patched(0x40 + 0x24, 0xFFF0) << 0 << QRgb(0);
    QTest::newRow("65535 groups in a short table") << patched(l.groupType + 2, 0xFFFF) << 0 << QRgb(0);
    QTest::newRow("65535 images in a short table")
        << patched(l.resourceTable + 2 + 2, 0xFFFF) << 0 << QRgb(0);
    QTest::newRow("alignment shift of 40") << patched(l.resourceTable, 40) << 0 << QRgb(0);
    // A type entry has 8 bytes before its first record, so this overwrites the first group's data
    // offset. The group still counts, but gives no icon.
    QTest::newRow("group data past the end") << patched(l.groupType + 8, 0xFFFF) << 3 << QRgb(0);
    // The first image record is the group's 16 x 16 one; its 32 x 32 image is intact.
    QTest::newRow("image past the end") << patched(l.resourceTable + 2 + 8, 0xFFFF) << 3 << kRed;
    QTest::newRow("image of 1 MB in a small file") << patched(l.resourceTable + 2 + 10, 0xFFFF) << 3 << kRed;
  }

  void hostileFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, count);
    QFETCH(QRgb, firstIcon);
    fixture::CheckSpoiled(Store("hostile.exe", bytes), count, firstIcon, 2, kYellow);
  }

  void everyTruncationIsHandled() {
    fixture::CheckEveryCut(dir_, "cut.exe", fixture::Ne(ThreeGroups()), 0x200, 7, 3);
  }
};

KD_TEST(IconsNeTest)
#include "IconsNeTest.moc"
