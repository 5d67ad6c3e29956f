#include "app/SharedState.h"
#include "platform/base/ExitProcs.h"
#include "platform/base/Seam.h"
#include "platform/forms/MessageBox.h"
#include "platform/system/Drives.h"
#include "support/TestRegistry.h"
#include "toolbar/OPSYSTM.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <utility>
#include <vector>

namespace {

class TRecordingBox final : public IMessageBoxService {
 public:
  int Show(QWidget* owner, const QString& text, const QString& caption, int flags) override {
    Shown << (owner == nullptr ? QString() : QStringLiteral("owned ")) + text + u'|' + caption + u'|' +
                 QString::number(flags);
    return IDOK;
  }
  QStringList Shown;
};

// Counts what the drive table asks of the drive service.
class TCountingDrives final : public IDriveService {
 public:
  explicit TCountingDrives(std::vector<TDrive> drives) : drives_(std::move(drives)) {}
  std::vector<TDrive> Drives() override {
    ++Readings;
    return drives_.Drives();
  }
  int64_t FreeSpace(const QString& root) override {
    Asked << root;
    return drives_.FreeSpace(root);
  }
  QStringList MountPoints() override { return drives_.MountPoints(); }

  int Readings = 0;
  QStringList Asked;

 private:
  TFixedDrives drives_;
};

class TThrowingEnd final : public IProgramEnd {
 public:
  [[noreturn]] void End(int code) override { throw TProgramEnded{code}; }
};

}  // namespace

class OPSYSTMTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() { InitSharedState(); }

  void scansTheDrives() {
    QTemporaryDir tmp;
    QStringList roots;
    for (const char* name : {"c", "d", "e", "f", "g"}) {
      roots << tmp.path() + u'/' + QLatin1String(name) + u'/';
      QVERIFY(QDir().mkpath(roots.back()));
    }
    TFixedDrives drives({{roots[0], TDriveKind::Fixed},
                         {roots[1], TDriveKind::Removable},
                         {roots[2], TDriveKind::Remote},
                         {roots[3], TDriveKind::Fixed},
                         {roots[4], TDriveKind::Removable}});
    drives.SetFreeSpace(roots[1], -1);               // a drive without a disk
    drives.SetFreeSpace(roots[3], 5LL << 30);        // more than 32 bits can count
    drives.SetFreeSpace(roots[4], (4LL << 30) - 1);  // would wrap to -1
    ScopedOverride<IDriveService> use(drives);
    SetErrorMode(0);

    TSystemInfo info;
    QCOMPARE(info.DriveCount, int16_t(4));
    QCOMPARE(info.DriveLetters(), QStringLiteral("CEFG"));
    QCOMPARE(QByteArray(info.DriveTable.data(), 28), QByteArray("NNYNYYY") + QByteArray(21, 'N'));
    QCOMPARE(SetErrorMode(0), 0u);  // the scan put the mode back

    QCOMPARE(info.DriveKind(QChar(u'c')), int16_t(2));
    QCOMPARE(info.DriveKind(QChar(u'D')), int16_t(1));
    QCOMPARE(info.DriveKind(QChar(u'E')), int16_t(3));
    QCOMPARE(info.DriveKind(QChar(u'H')), int16_t(0));
    QCOMPARE(info.DriveKind(QChar(u'A')), int16_t(0));
    QVERIFY(info.DriveFreeSpace(QChar(u'C')) > 0);
    QCOMPARE(info.DriveFreeSpace(QChar(u'f')), int32_t(2147483647));
    QCOMPARE(info.DriveFreeSpace(QChar(u'G')), int32_t(2147483647));

    TFixedDrives none({});
    ScopedOverride<IDriveService> useNone(none);
    TSystemInfo empty;
    QCOMPARE(empty.DriveCount, int16_t(0));
    QCOMPARE(empty.DriveLetters(), QString());
  }

  // One reading of the drives serves the whole table, and a network drive is
  // never asked for its free space (a dead server would keep the question).
  void oneReadingAndNoQuestionToTheNetwork() {
    QTemporaryDir tmp;
    const QString local = tmp.path() + QStringLiteral("/c/");
    const QString remote = tmp.path() + QStringLiteral("/share/");
    QVERIFY(QDir().mkpath(local) && QDir().mkpath(remote));
    TCountingDrives drives({{local, TDriveKind::Fixed}, {remote, TDriveKind::Remote}});
    ScopedOverride<IDriveService> use(drives);
    TSystemInfo info;
    QCOMPARE(info.DriveLetters(), QStringLiteral("CD"));
    QCOMPARE(info.DriveKind(QChar(u'D')), int16_t(3));
    QCOMPARE(info.DriveRoot(QChar(u'd')), remote);
    QVERIFY(info.DriveFreeSpace(QChar(u'C')) > 0);
    QCOMPARE(drives.Readings, 1);
    QVERIFY(!drives.Asked.contains(remote));
  }

  void failedChecksEndTheProgram_data() {
    QTest::addColumn<int>("call");
    QTest::addColumn<QString>("caption");
    QTest::newRow("kind of no letter") << 0 << "OPSYSTM(20)";
    QTest::newRow("free space of no letter") << 1 << "OPSYSTM(10)";
    QTest::newRow("free space of an unusable drive") << 2 << "OPSYSTM(12)";
  }
  void failedChecksEndTheProgram() {
    QFETCH(int, call);
    QFETCH(QString, caption);
    QTemporaryDir tmp;
    TFixedDrives drives({{tmp.path() + u'/', TDriveKind::Fixed}});
    ScopedOverride<IDriveService> use(drives);
    TSystemInfo info;
    TRecordingBox box;
    TThrowingEnd end;
    ScopedOverride<IMessageBoxService> catchBox(box);
    ScopedOverride<IProgramEnd> catchEnd(end);
    const std::function<void()> calls[] = {[&] { info.DriveKind(QChar(u'1')); },
                                           [&] { info.DriveFreeSpace(QChar(u'#')); },
                                           [&] { info.DriveFreeSpace(QChar(u'D')); }};
    int code = -1;
    try {
      calls[call]();
    } catch (const TProgramEnded& ended) {
      code = ended.Code;
    }
    QCOMPARE(code, 0);
    QCOMPARE(box.Shown, QStringList{QStringLiteral("Assert Failed|") + caption + QStringLiteral("|0")});
  }
};

KD_TEST(OPSYSTMTest)
#include "OPSYSTMTest.moc"
