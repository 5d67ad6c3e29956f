#include "app/SharedState.h"
#include "platform/base/Seam.h"
#include "platform/system/Drives.h"
#include "support/TestRegistry.h"
#include "toolbar/Shortcut.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <memory>

namespace {

void MakeFile(const QString& path, const QByteArray& bytes = {}) {
  QVERIFY(QDir().mkpath(path.left(path.lastIndexOf(u'/'))));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

bool Record(const QByteArray& dir, const TSearchRec& entry, void* found) {
  static_cast<QStringList*>(found)->append(QFile::decodeName(dir) + entry.Name);
  return true;
}

bool StopAtOnce(const QByteArray& dir, const TSearchRec& entry, void* found) {
  static_cast<QStringList*>(found)->append(QFile::decodeName(dir) + entry.Name);
  return false;
}

QStringList Search(const QString& start, const QString& mask) {
  QStringList found;
  SearchFiles(start, mask, &found, Record);
  return found;
}

}  // namespace

// Drive C and drive D are temporary directories. On C: APPS/NEWS.EXE. On D:
// TOOLS/Mail.exe, a directory TOOLS.OLD and the shortcuts in LINKS.
class ShortcutTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> tmp_;
  std::unique_ptr<TFixedDrives> drives_;
  std::unique_ptr<ScopedOverride<IDriveService>> override_;
  QString c_;
  QString d_;

  QString Shortcut(const QByteArray& bytes) {
    const QString path = d_ + QStringLiteral("LINKS/x.lnk");
    MakeFile(path, bytes);
    return path;
  }

 private Q_SLOTS:
  void init() {
    InitSharedState();
    tmp_ = std::make_unique<QTemporaryDir>();
    c_ = tmp_->path() + QStringLiteral("/c/");
    d_ = tmp_->path() + QStringLiteral("/d/");
    MakeFile(c_ + QStringLiteral("APPS/NEWS.EXE"));
    MakeFile(d_ + QStringLiteral("TOOLS/Mail.exe"));
    QVERIFY(QDir().mkpath(d_ + QStringLiteral("TOOLS.OLD/EMPTY")));
    drives_ =
        std::make_unique<TFixedDrives>(std::vector<TDrive>{{c_, TDriveKind::Fixed}, {d_, TDriveKind::Fixed}});
    override_ = std::make_unique<ScopedOverride<IDriveService>>(*drives_);
  }
  void cleanup() {
    override_.reset();
    drives_.reset();
    tmp_.reset();
  }

  void resolvesFromTheBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");  // "D:" stands for drive D's root
    const QByteArray header("L\0\0\0\x01\x14\x02\0", 8);
    QTest::newRow("absolute, no search")
        << header + QByteArray("\0C:\\APPS\\MAIL.EXE\0no dot here", 30) << "C:\\APPS\\MAIL.EXE";
    QTest::newRow("native absolute") << header + QByteArray("\0/usr/bin/tool.bin\0", 20)
                                     << "/usr/bin/tool.bin";
    QTest::newRow("relative, found on its drive")
        << header + QByteArray("\0APPS\\MAIL.EXE\0", 15) << "D:TOOLS/Mail.exe";
    QTest::newRow("relative, only on another drive") << header + QByteArray("\0NEWS.EXE\0", 10) << "ERROR";
    QTest::newRow("dotted directory is no match") << header + QByteArray("\0TOOLS.OLD\0", 11) << "ERROR";
    QTest::newRow("last dotted name wins")
        << header + QByteArray("\0C:\\A\\ONE.EXE\0\0C:\\B\\TWO.EXE\0", 28) << "C:\\B\\TWO.EXE";
    QTest::newRow("three bytes behind the dot")
        << QByteArray("\0C:\\APPS\\MAIL.EXEXYZ", 20) << "C:\\APPS\\MAIL.EXE";
    QTest::newRow("short tail ends at the last byte")
        << QByteArray("\0C:\\APPS\\MAIL.E", 15) << "C:\\APPS\\MAIL.E";
    QTest::newRow("zero byte ends the name") << QByteArray("\0C:\\APPS\\MAIL.E\0X", 17) << "C:\\APPS\\MAIL.E";
    QTest::newRow("bytes are characters")
        << QByteArray("\0C:\\APPS\\M\xc4IL.EXE", 17) << QString::fromUtf8("C:\\APPS\\M\u00c4IL.EXE");
    QTest::newRow("cut at 255") << QByteArray("\0C:\\", 4) + QByteArray(300, 'A') + ".EXE"
                                << "C:\\" + QString(252, u'A');
    QTest::newRow("only the first 2050 bytes")
        << QByteArray("\0C:\\X\\IN.EXE\0", 13) + QByteArray(2050, 'x') + QByteArray("\0C:\\Y\\OUT.EXE", 13)
        << "C:\\X\\IN.EXE";
    QTest::newRow("name past 2050 bytes is not seen")
        << QByteArray(2050, 'x') + QByteArray("\0C:\\Y\\OUT.EXE", 13) << "ERROR";
    QTest::newRow("no dot") << QByteArray("\0\0abc\0", 6) << "ERROR";
    QTest::newRow("no zero before the dot") << QByteArray("C:\\APPS\\MAIL.EXE") << "ERROR";
    QTest::newRow("dot first") << QByteArray(".EXE\0", 5) << "ERROR";
    QTest::newRow("empty") << QByteArray() << "ERROR";
    QTest::newRow("all zeros") << QByteArray(2050, '\0') << "ERROR";
    QTest::newRow("wildcard name") << QByteArray("\0*.EXE\0", 7) << "ERROR";
    QTest::newRow("no file name") << QByteArray("\0A.B\\", 5) << "ERROR";
  }
  void resolvesFromTheBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    expected.replace(QStringLiteral("D:"), d_);
    QCOMPARE(ResolveShortcut(Shortcut(bytes)), expected);
  }

  void searchResultIsKept() {
    QCOMPARE(ResolveShortcut(Shortcut(QByteArray("\0MAIL.EXE\0", 10))),
             d_ + QStringLiteral("TOOLS/Mail.exe"));
    QCOMPARE(ShortcutTarget.str(), d_ + QStringLiteral("TOOLS/Mail.exe"));
    QCOMPARE(ResolveShortcut(Shortcut(QByteArray("\0C:\\A\\B.EXE", 11))), QStringLiteral("C:\\A\\B.EXE"));
    QCOMPARE(ShortcutTarget.str(), QString());
    QCOMPARE(ResolveShortcut(Shortcut(QByteArray("\0NONE.EXE", 9))), QStringLiteral("ERROR"));
    QCOMPARE(ShortcutTarget.str(), QStringLiteral("ERROR"));
  }

  void whereTheShortcutLies() {
    const QByteArray relative("\0MAIL.EXE\0", 10);
    // Without a directory part the name comes back as it is.
    MakeFile(d_ + QStringLiteral("LINKS/here.lnk"), relative);
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(d_ + QStringLiteral("LINKS")));
    QCOMPARE(ResolveShortcut(QStringLiteral("here.lnk")), QStringLiteral("MAIL.EXE"));
    QVERIFY(QDir::setCurrent(before));
    // On drive C only C is searched; outside every drive nothing is.
    MakeFile(c_ + QStringLiteral("x.lnk"), relative);
    QCOMPARE(ResolveShortcut(c_ + QStringLiteral("x.lnk")), QStringLiteral("ERROR"));
    MakeFile(tmp_->path() + QStringLiteral("/elsewhere/x.lnk"), relative);
    QCOMPARE(ResolveShortcut(tmp_->path() + QStringLiteral("/elsewhere/x.lnk")), QStringLiteral("ERROR"));
    // A link to a shortcut is read; the search is on the drive of the path given.
    QVERIFY(QFile::link(d_ + QStringLiteral("LINKS/here.lnk"), c_ + QStringLiteral("link.lnk")));
    QCOMPARE(ResolveShortcut(c_ + QStringLiteral("link.lnk")), QStringLiteral("ERROR"));
    QVERIFY(QFile::link(d_ + QStringLiteral("LINKS/here.lnk"), d_ + QStringLiteral("link.lnk")));
    QCOMPARE(ResolveShortcut(d_ + QStringLiteral("link.lnk")), d_ + QStringLiteral("TOOLS/Mail.exe"));
  }

  void hostileFiles() {
    const QString dir = tmp_->path() + QStringLiteral("/hostile/");
    QVERIFY(QDir().mkpath(dir + QStringLiteral("folder.lnk")));
    QCOMPARE(ResolveShortcut(dir + QStringLiteral("folder.lnk")), QStringLiteral("ERROR"));
    QCOMPARE(::mkfifo(QFile::encodeName(dir + QStringLiteral("fifo.lnk")).constData(), 0600), 0);
    QCOMPARE(ResolveShortcut(dir + QStringLiteral("fifo.lnk")),
             QStringLiteral("ERROR"));  // and no wait for a writer
    QCOMPARE(ResolveShortcut(QStringLiteral("/dev/zero")), QStringLiteral("ERROR"));
    QCOMPARE(ResolveShortcut(dir + QStringLiteral("missing.lnk")), QStringLiteral("ERROR"));
    QCOMPARE(ResolveShortcut(QString()), QStringLiteral("ERROR"));
    // A name with a zero character in it must not open the file named by its front.
    MakeFile(dir + QStringLiteral("front"), QByteArray("\0C:\\A\\B.EXE", 11));
    QCOMPARE(ResolveShortcut(dir + QStringLiteral("front") + QChar(0) + QStringLiteral("tail")),
             QStringLiteral("ERROR"));

    // 2 GB, sparse: only the front is read.
    const QString big = dir + QStringLiteral("big.lnk");
    MakeFile(big, QByteArray("\0C:\\BIG\\APP.EXE\0", 16));
    QVERIFY(QFile::resize(big, qint64(2) << 30));
    QCOMPARE(ResolveShortcut(big), QStringLiteral("C:\\BIG\\APP.EXE"));
    const QString zeros = dir + QStringLiteral("zeros.lnk");
    MakeFile(zeros);
    QVERIFY(QFile::resize(zeros, qint64(2) << 30));
    QCOMPARE(ResolveShortcut(zeros), QStringLiteral("ERROR"));
  }

  void searchOrder() {
    const QString root = tmp_->path() + QStringLiteral("/tree/");
    for (const char* file : {"a.exe", "X/b.EXE", "X/Y/c.exe", "X/notes.txt", "Z/d.exe", "Z/Q/e.exe", "f"}) {
      MakeFile(root + QLatin1String(file));
    }
    const QStringList found = Search(root, QStringLiteral("*.EXE"));
    QCOMPARE(QSet<QString>(found.begin(), found.end()).size(), found.size());
    QStringList relative;
    for (const QString& path : found) {
      relative << path.mid(root.size());
    }
    QCOMPARE(relative.size(), 5);
    QCOMPARE(relative.first(), QStringLiteral("a.exe"));  // files before subdirectories
    // Depth first: each subtree is searched whole, its own files first.
    const qsizetype b = relative.indexOf(QStringLiteral("X/b.EXE"));
    const qsizetype c = relative.indexOf(QStringLiteral("X/Y/c.exe"));
    const qsizetype d = relative.indexOf(QStringLiteral("Z/d.exe"));
    const qsizetype e = relative.indexOf(QStringLiteral("Z/Q/e.exe"));
    QVERIFY(b >= 0 && c == b + 1 && d >= 0 && e == d + 1);

    // An empty mask reports every file, and no directory.
    QCOMPARE(Search(root, QString()).size(), 7);
    // An empty start is the current directory.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(root + QStringLiteral("Z")));
    const QStringList here = Search(QString(), QStringLiteral("*.exe"));
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(here.size(), 2);
    QVERIFY(here.contains(root + QStringLiteral("Z/Q/e.exe")));
  }

  void callbackEndsTheSearch() {
    const QString root = tmp_->path() + QStringLiteral("/tree/");
    MakeFile(root + QStringLiteral("one.exe"));
    MakeFile(root + QStringLiteral("sub/two.exe"));
    QStringList found;
    SearchFiles(root, QStringLiteral("*.exe"), &found, StopAtOnce);
    QCOMPARE(found, QStringList{root + QStringLiteral("one.exe")});
    found.clear();
    SearchFiles(root + QStringLiteral("sub"), QStringLiteral("*.exe"), &found, StopAtOnce);
    QCOMPARE(found, QStringList{root + QStringLiteral("sub/two.exe")});
  }

  void linksAreNeverEntered() {
    const QString root = tmp_->path() + QStringLiteral("/tree/");
    MakeFile(root + QStringLiteral("real/app.exe"));
    QVERIFY(QFile::link(root, root + QStringLiteral("real/loop")));
    QVERIFY(QFile::link(root + QStringLiteral("real"), root + QStringLiteral("dir.exe")));
    QVERIFY(QFile::link(root + QStringLiteral("real/app.exe"), root + QStringLiteral("alias.exe")));
    QVERIFY(QFile::link(root + QStringLiteral("nowhere"), root + QStringLiteral("dangling.exe")));
    QVERIFY(QFile::link(root + QStringLiteral("loop.exe"), root + QStringLiteral("loop.exe")));
    QVERIFY(QFile::link(root + QStringLiteral("ping.exe"), root + QStringLiteral("pong.exe")));
    QVERIFY(QFile::link(root + QStringLiteral("pong.exe"), root + QStringLiteral("ping.exe")));
    QStringList found = Search(root, QStringLiteral("*.exe"));
    found.sort();
    // A link to a file is a file; a link to a directory is neither a match nor
    // entered; a link that leads nowhere is no program.
    QCOMPARE(found, (QStringList{root + QStringLiteral("alias.exe"), root + QStringLiteral("real/app.exe")}));
  }

  // Names that are not UTF-8 are searched and reported by their bytes.
  void namesThatAreNotUtf8() {
    const QByteArray root = QFile::encodeName(tmp_->path()) + "/bytes/";
    const QByteArray odd = root + "caf\xe9/";
    QVERIFY(QDir().mkpath(QFile::decodeName(root)));
    QCOMPARE(::mkdir(odd.constData(), 0700), 0);
    for (const QByteArray& path : {odd + "app.exe", root + "n\xfc.exe", root + "plain.exe"}) {
      const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
      QVERIFY(fd >= 0);
      ::close(fd);
    }
    struct TFound {
      QList<QByteArray> Paths;
      QStringList Texts;
    } found;
    SearchFiles(QFile::decodeName(root), QStringLiteral("*.exe"), &found,
                [](const QByteArray& dir, const TSearchRec& entry, void* user) {
                  auto* into = static_cast<TFound*>(user);
                  into->Paths << dir + entry.RawName;
                  into->Texts << FoundPathText(dir, entry);
                  return true;
                });
    QList<QByteArray> paths = found.Paths;
    std::sort(paths.begin(), paths.end());
    QCOMPARE(paths, (QList<QByteArray>{odd + "app.exe", root + "n\xfc.exe", root + "plain.exe"}));
    for (const QByteArray& path : paths) {
      struct stat st {};
      QCOMPARE(::lstat(path.constData(), &st), 0);
    }
    // Only the UTF-8 path has a text form that names the file.
    found.Texts.removeAll(QString());
    QCOMPARE(found.Texts, QStringList{QFile::decodeName(root) + QStringLiteral("plain.exe")});
  }

  void pathsStopAt255() {
    const QString root = tmp_->path() + QStringLiteral("/long/");
    const qsizetype room = 255 - root.size() - 1;  // a name this long makes a 255-character directory
    const QString fits = root + QString(room, u'a') + u'/';
    const QString tooLong = root + QString(room + 1, u'b') + u'/';
    QCOMPARE(fits.size(), 255);
    MakeFile(fits + QStringLiteral("in.exe"));
    MakeFile(tooLong + QStringLiteral("out.exe"));
    MakeFile(root + QStringLiteral("c/next.exe"));
    QStringList found = Search(root, QStringLiteral("*.exe"));
    found.sort();
    QCOMPARE(found, (QStringList{fits + QStringLiteral("in.exe"), root + QStringLiteral("c/next.exe")}));
    // The shortcut search keeps only 255 characters of what it found.
    QVERIFY(QFile::rename(root, d_ + QStringLiteral("L")));
    const QString deep = d_ + QStringLiteral("L/") + QString(room, u'a') + u'/';
    QVERIFY(deep.size() < 255);
    QCOMPARE(ResolveShortcut(Shortcut(QByteArray("\0IN.EXE\0", 8))),
             (deep + QStringLiteral("in.exe")).left(255));
  }

  void drivesStayApart() {
    // Drive E is mounted inside drive D: searching D leaves it out.
    const QString e = d_ + QStringLiteral("mnt/e/");
    MakeFile(e + QStringLiteral("MAIL.EXE"));
    TFixedDrives drives({{c_, TDriveKind::Fixed}, {d_, TDriveKind::Fixed}, {e, TDriveKind::Removable}});
    ScopedOverride<IDriveService> use(drives);
    QCOMPARE(Search(d_, QStringLiteral("mail.exe")), QStringList{d_ + QStringLiteral("TOOLS/Mail.exe")});
    QCOMPARE(Search(QStringLiteral("E:\\"), QStringLiteral("mail.exe")),
             QStringList{e + QStringLiteral("MAIL.EXE")});
    QCOMPARE(Search(QStringLiteral("D:\\TOOLS"), QStringLiteral("*.*")),
             QStringList{d_ + QStringLiteral("TOOLS/Mail.exe")});
    QVERIFY(Search(QStringLiteral("Q:\\"), QStringLiteral("*.*")).isEmpty());
    MakeFile(e + QStringLiteral("link.lnk"), QByteArray("\0APPS\\MAIL.EXE\0", 15));
    QCOMPARE(ResolveShortcut(e + QStringLiteral("link.lnk")), e + QStringLiteral("MAIL.EXE"));
  }
};

KD_TEST(ShortcutTest)
#include "ShortcutTest.moc"
