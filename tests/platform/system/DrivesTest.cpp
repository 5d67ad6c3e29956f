/*
 * Checks how mount table text becomes a list of lettered drives, and how the drive functions
 * answer from such a list. The parsing tests pass fixed text through ParseMountInfo and then
 * DrivesFromMounts, with a probe answering for the system. The others go through IDriveService:
 * one asks the real service, the next puts a TFixedDrives in its place until the test ends.
 * InitSharedState runs before each test.
 */
#include "app/SharedState.h"
#include "platform/base/Seam.h"
#include "platform/system/Drives.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Device 8:2 is mounted with root / at /home and again at /srv/home-again, and the second gives no
// drive; /data is the same device with another root, so it does. The disk at /mnt/x is covered by
// a later tmpfs and drops out with it. \040 is the table's escape for a space.
const char* const kMountInfo =
    "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
    "28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
    "30 28 8:17 / /media/u/USB\\040STICK rw - vfat /dev/sdb1 rw\n"
    "31 28 8:2 / /home rw shared:5 master:2 - ext4 /dev/sda2 rw\n"
    "32 28 0:50 / /net/share rw - nfs4 server:/export rw\n"
    "33 28 0:51 / /mnt/remote rw - fuse.sshfs u@host:/x rw\n"
    "34 28 0:26 / /tmp rw - tmpfs tmpfs rw\n"
    "35 28 8:2 / /srv/home-again rw - ext4 /dev/sda2 rw\n"
    "36 28 8:2 /lib/docker/vol /data rw - ext4 /dev/sda2 rw\n"
    "37 28 254:0 /hosts /etc/hosts rw - ext4 /dev/vda rw\n"
    "38 28 8:33 / /mnt/card rw - ext4 /dev/sdc1 rw\n"
    "39 28 0:60 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
    "40 28 11:0 / /run/media/u/CD ro - iso9660 /dev/sr0 ro\n"
    "41 28 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
    "42 28 8:65 / /mnt/x rw - ext4 /dev/sde1 rw\n"
    "43 42 0:80 / /mnt/x rw - tmpfs tmpfs rw\n"
    "44 28 8:3 / /boot rw ext4 /dev/sda3 rw\n"
    "garbage\n"
    "\n";

// The first function turns down /etc/hosts/, so that mount gives no drive; the path arrives with a
// slash added. The second says yes to 8:33 alone, which makes /mnt/card removable while /home,
// also ext4, is fixed.
const TMountProbe kProbe{[](const QString& path) { return path != QLatin1String("/etc/hosts/"); },
                         [](unsigned major, unsigned minor) { return major == 8 && minor == 33; }};

}  // namespace

class DrivesTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() { InitSharedState(); }

  void drivesFromTheMountTable() {
    const std::vector<TMount> mounts = ParseMountInfo(kMountInfo);
    QCOMPARE(mounts.size(), std::size_t(16));  // the line without "-" and the garbage are left out
    QCOMPARE(mounts[3].Major, 8u);
    QCOMPARE(mounts[3].Root, QStringLiteral("/"));

    QStringList got;
    for (const TDrive& drive : DrivesFromMounts(mounts, kProbe)) {
      got << drive.Root + QLatin1Char(' ') + QString::number(int(drive.Kind));
    }
    const QString removable = QString::number(int(TDriveKind::Removable));
    const QString fixed = QString::number(int(TDriveKind::Fixed));
    const QString remote = QString::number(int(TDriveKind::Remote));
    // The drives come sorted by root, not in the order of the table, where /home stands before
    // /data.
    QCOMPARE(got, (QStringList{"/ " + fixed, "/data/ " + fixed, "/home/ " + fixed,
                               "/media/u/USB STICK/ " + removable, "/mnt/card/ " + removable,
                               "/mnt/remote/ " + remote, "/net/share/ " + remote,
                               "/run/media/u/CD/ " + removable}));
  }

  void atMostTwentyFourDrives() {
    QByteArray text = "1 0 254:0 / / rw - ext4 /dev/vda rw\n";
    for (int i = 0; i < 30; ++i) {
      // The names run from /disk10 to /disk39, all with two digits, so text order is number order.
      // The minors all differ, so none is dropped as a second mount of one device.
      text += QStringLiteral("%1 1 9:%1 / /disk%2 rw - xfs /dev/md%1 rw\n").arg(i + 2).arg(i + 10).toLatin1();
    }
    const std::vector<TDrive> drives = DrivesFromMounts(ParseMountInfo(text), kProbe);
    QCOMPARE(drives.size(), std::size_t(24));
    QCOMPARE(drives.front().Root, QStringLiteral("/"));
    // The 24 places go to / and the first 23 disks, /disk10 to /disk32; the other seven are cut
    // off.
    QCOMPARE(drives.back().Root, QStringLiteral("/disk32/"));
    // Without a root file system nothing gets a letter.
    QVERIFY(DrivesFromMounts(ParseMountInfo("2 1 9:1 / /disk rw - xfs /dev/md1 rw\n"), kProbe).empty());
  }

  void realSystem() {
    IDriveService& real = IDriveService::Real();
    const std::vector<TDrive> drives = real.Drives();
    QVERIFY(!drives.empty());
    QCOMPARE(drives.front().Root, QStringLiteral("/"));
    QVERIFY(real.MountPoints().contains(QStringLiteral("/proc/")));
    QVERIFY(real.FreeSpace(QStringLiteral("/")) > 0);
    QCOMPARE(FreeSpaceOf(QStringLiteral("/no/such/place")), int64_t(-1));
    // /proc is a mount point but no drive, so the path falls to /, the first drive, whose letter
    // is C.
    QCOMPARE(DriveOfPath(QStringLiteral("/proc/self")), QChar(u'C'));
  }

  void driveFunctions() {
    QTemporaryDir tmp;
    const QString c = tmp.path() + QStringLiteral("/c/");
    const QString d = tmp.path() + QStringLiteral("/d/");
    const QString e = d + QStringLiteral("e/");  // a drive mounted inside another
    QVERIFY(QDir().mkpath(c) && QDir().mkpath(e + QStringLiteral("sub")));
    TFixedDrives drives({{c, TDriveKind::Fixed}, {d, TDriveKind::Removable}, {e, TDriveKind::Remote}});
    drives.SetFreeSpace(e, -1);
    ScopedOverride<IDriveService> use(drives);

    // The index counts from 0 for A, and the list is lettered from C on: 2 is C, 4 is E. A, B and
    // F have no drive and give 0.
    const int expectedTypes[] = {0, 0, DRIVE_FIXED, DRIVE_REMOVABLE, DRIVE_REMOTE, 0};
    for (int drive = 0; drive < 6; ++drive) {
      QCOMPARE(GetDriveType(drive), expectedTypes[drive]);
    }
    QCOMPARE(GetDriveType(-1), 0);
    QCOMPARE(GetDriveType(26), 0);

    QCOMPARE(DriveRoot(QChar(u'd')), d);
    QCOMPARE(DriveRoot(QChar(u'F')), QString());
    QCOMPARE(DriveRoot(QChar(u'A')), QString());

    // DiskFree counts from 1 for A, one more than GetDriveType, so 3 is C, 5 is E and 6 the absent
    // F. E gives the -1 set above.
    QVERIFY(DiskFree(3) > 0);
    QCOMPARE(DiskFree(5), int64_t(-1));
    QCOMPARE(DiskFree(6), int64_t(-1));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(e + QStringLiteral("sub")));
    QCOMPARE(DiskFree(0), int64_t(-1));  // the current drive is E
    QVERIFY(QDir::setCurrent(before));

    QCOMPARE(DriveOfPath(d + QStringLiteral("x/y.lnk")), QChar(u'D'));
    // D's root is a prefix of this path too; the longer root wins.
    QCOMPARE(DriveOfPath(e + QStringLiteral("sub/y.lnk")), QChar(u'E'));
    // A root without its last slash still belongs to its drive. The /dx path below only shares
    // letters with it and gets no drive, as this list has no /.
    QCOMPARE(DriveOfPath(d.chopped(1)), QChar(u'D'));
    QCOMPARE(DriveOfPath(tmp.path() + QStringLiteral("/dx/y.lnk")), QChar());
    // A path through a link lies on the drive the link leads to.
    QVERIFY(QFile::link(e, c + QStringLiteral("toE")));
    QCOMPARE(DriveOfPath(c + QStringLiteral("toE/sub/y.lnk")), QChar(u'E'));

    const unsigned previous = SetErrorMode(SEM_FAILCRITICALERRORS);
    QCOMPARE(SetErrorMode(previous), SEM_FAILCRITICALERRORS);
  }
};

KD_TEST(DrivesTest)
#include "DrivesTest.moc"
