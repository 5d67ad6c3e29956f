/*
 * Checks that writing through TIniFile either replaces the file completely or leaves it untouched.
 * Each test works in a fresh temporary folder and compares raw bytes on disk with what the object
 * reads back, because after a failure both must show the old content. Failures come from a file
 * size limit, from places that cannot hold a file, from abandoned batches and from a child process
 * killed while writing. The last tests read huge malformed files and check that a write keeps
 * their bytes.
 */
#include "platform/base/PlatformError.h"
#include "platform/files/IniFile.h"
#include "support/FileHelpers.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testfiles::FileSizeLimit;
using testfiles::Get;
using testfiles::Put;

// Every write replaces the file whole or not at all.
class IniFileDurabilityTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> dir_;
  QString Path() const { return dir_->filePath(QStringLiteral("kelpdock.ini")); }
  // Temporary files have .tmp in their names. Hidden and System are needed to list dot files and
  // special entries too, so an empty result means that no half-written copy was left behind.
  QStringList Leftovers() const {
    return QDir(dir_->path())
        .entryList(QDir::Files | QDir::Hidden | QDir::System)
        .filter(QStringLiteral(".tmp"));
  }

 private Q_SLOTS:
  // Replacing the pointer destroys the previous QTemporaryDir, which deletes its folder, so no row
  // sees files from an earlier one.
  void init() { dir_ = std::make_unique<QTemporaryDir>(); }

  void aFailedWriteLeavesTheFileAsItWas() {
    const QByteArray before = "; mine\r\n[S]\r\nA=1\r\n";
    Put(Path(), before);
    TIniFile ini(Path());
    QString message;
    try {
      // The file has 18 bytes and the new line would add 204, giving 222, well over the limit of
      // 64. The limit ends with the try block, which lets the later write succeed.
      FileSizeLimit limit(64);
      ini.WriteString(QStringLiteral("S"), QStringLiteral("B"), QString(200, u'x'));
    } catch (const EPlatformError& e) {
      message = e.Message();
    }
    QCOMPARE(message, QStringLiteral("Unable to write to ") + Path());
    QCOMPARE(Get(Path()), before);
    QCOMPARE(Leftovers(), QStringList());
    // The view went back to the file, and the next write works again.
    QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("none")),
             QStringLiteral("none"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("2"));
    // The added line ends in CR LF, as the existing lines do.
    QCOMPARE(Get(Path()), QByteArray("; mine\r\n[S]\r\nA=1\r\nB=2\r\n"));
  }

  // Whether a write could replace the file, which decides whether a file
  // beside the program is used where it stands; a seed copies another file
  // once, byte for byte, and never over an existing one.
  void whatCanBeReplacedAndWhatSeeds_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("replaceable");
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("writable") << "writable" << true;
    QTest::newRow("read-only file") << "0444" << false;
    QTest::newRow("read-only folder") << "folder 0555" << false;
    QTest::newRow("link to a writable file") << "link" << true;
    QTest::newRow("link that leads nowhere") << "dangling" << false;
  }
  void whatCanBeReplacedAndWhatSeeds() {
    QFETCH(QString, what);
    QFETCH(bool, replaceable);
    const QByteArray text = "; kept\r\n[S]\r\nA=1\r\n";
    if (what == QLatin1String("link") || what == QLatin1String("dangling")) {
      if (what == QLatin1String("link")) Put(dir_->filePath(QStringLiteral("real.ini")), text);
      // For "dangling" the target was never written, so the link leads nowhere.
      QVERIFY(QFile::link(dir_->filePath(QStringLiteral("real.ini")), Path()));
    } else if (what != QLatin1String("missing")) {
      Put(Path(), text);
    }
    // Renaming a new file over this one would need only the folder's permission, so the file's own
    // mode must be checked to respect a read-only file.
    if (what == QLatin1String("0444")) QCOMPARE(::chmod(QFile::encodeName(Path()).constData(), 0444), 0);
    if (what == QLatin1String("folder 0555"))
      QCOMPARE(::chmod(QFile::encodeName(dir_->path()).constData(), 0555), 0);
    // The folder gets its write permission back right after this check; without it the temporary
    // folder could not be emptied and removed.
    QCOMPARE(TIniFile(Path()).CanReplace(), replaceable);
    ::chmod(QFile::encodeName(dir_->path()).constData(), 0700);

    QTemporaryDir other;
    TIniFile copy(other.filePath(QStringLiteral("copy.ini")));
    // The read-only cases count as readable: they cannot be replaced, but they can still serve as
    // a seed.
    const bool readable = what != QLatin1String("missing") && what != QLatin1String("dangling");
    QCOMPARE(copy.SeedFrom(Path()), readable);
    QCOMPARE(Get(copy.FileName()), readable ? text : QByteArray());
    QCOMPARE(copy.ReadString(QStringLiteral("S"), QStringLiteral("A"), QString()),
             readable ? QStringLiteral("1") : QString());
    if (readable) {
      QCOMPARE(TIniFile(copy.FileName()).CanReplace(), true);  // a copy of a read-only file is the user's
      copy.WriteString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("2"));
      // The copy exists by now, so a second seed returns false and the value 2 just written
      // survives.
      QVERIFY(!copy.SeedFrom(Path()));
      QCOMPARE(Get(copy.FileName()), QByteArray("; kept\r\n[S]\r\nA=2\r\n"));
    }
  }

  void placesThatCannotHoldTheFile_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("directory is a regular file") << "notadir/kelpdock.ini";
    QTest::newRow("file is a directory") << "adir";
    QTest::newRow("file is a FIFO") << "fifo";
    QTest::newRow("read-only file") << "readonly.ini";
    QTest::newRow("dangling link") << "dangling.ini";
    QTest::newRow("link loop") << "loop.ini";
    QTest::newRow("link through a plain file") << "unreachable.ini";
  }
  void placesThatCannotHoldTheFile() {
    // All the obstacles are built for each row, not just the one under test. The checks at the end
    // can then show that a refused write did not disturb any of them.
    QFETCH(QString, what);
    const QDir here(dir_->path());
    const auto at = [&](const char* name) { return dir_->filePath(QLatin1String(name)); };
    // Gives the target of one link without following further ones, so it works for the loop as
    // well.
    const auto linkTarget = [&](const char* name) { return QFileInfo(at(name)).symLinkTarget(); };
    Put(at("notadir"), "plain file\n");
    QVERIFY(here.mkdir(QStringLiteral("adir")));
    QCOMPARE(::mkfifo(QFile::encodeName(at("fifo")).constData(), 0600), 0);
    Put(at("readonly.ini"), "[T]\nB=2\n");
    QCOMPARE(::chmod(QFile::encodeName(at("readonly.ini")).constData(), 0444), 0);
    QVERIFY(QFile::link(at("nowhere.ini"), at("dangling.ini")));
    QVERIFY(QFile::link(at("loop2.ini"), at("loop.ini")));
    QVERIFY(QFile::link(at("loop.ini"), at("loop2.ini")));
    QVERIFY(QFile::link(at("notadir") + QStringLiteral("/kelpdock.ini"), at("unreachable.ini")));
    const QString path = dir_->filePath(what);
    // The read-only file has only section T, so asking for section S gives the default there too.
    TIniFile ini(path);
    // Reading gives the defaults (and never waits on the FIFO)...
    QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("d")),
             QStringLiteral("d"));
    QCOMPARE(ini.ReadSection(QStringLiteral("S")), QStringList());
    // ...writing is refused with the platform's text and nothing there is replaced.
    QString message;
    try {
      ini.WriteString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("1"));
    } catch (const EPlatformError& e) {
      message = e.Message();
    }
    // The message names the path the caller gave, not the target of a link.
    QCOMPARE(message, QStringLiteral("Unable to write to ") + path);
    QVERIFY_THROWS_EXCEPTION(EPlatformError, ini.WriteInteger(QStringLiteral("S"), QStringLiteral("A"), 1));
    QCOMPARE(Get(at("notadir")), QByteArray("plain file\n"));
    QVERIFY(QFileInfo(at("adir")).isDir());
    struct stat st {};
    // lstat examines the entry itself without opening it, so this cannot wait on the FIFO.
    QCOMPARE(::lstat(QFile::encodeName(at("fifo")).constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
    QCOMPARE(Get(at("readonly.ini")), QByteArray("[T]\nB=2\n"));
    QCOMPARE(::stat(QFile::encodeName(at("readonly.ini")).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), 0444);
    QCOMPARE(linkTarget("dangling.ini"), at("nowhere.ini"));
    // Writing through the dangling link must not create its target.
    QVERIFY(!QFile::exists(at("nowhere.ini")));
    QCOMPARE(linkTarget("loop.ini"), at("loop2.ini"));
    QCOMPARE(linkTarget("loop2.ini"), at("loop.ini"));
    QCOMPARE(linkTarget("unreachable.ini"), at("notadir") + QStringLiteral("/kelpdock.ini"));
    QCOMPARE(Leftovers(), QStringList());
  }

  void permissionBitsAndLinksAreKept() {
    Put(Path(), "[S]\nA=1\n");
    // A replacement is a new file and would lose this mode unless it were carried over. 0640
    // differs both from the 0644 common for new files and from the 0600 common for temporary ones.
    QVERIFY(::chmod(QFile::encodeName(Path()).constData(), 0640) == 0);
    TIniFile ini(Path());
    ini.WriteString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("2"));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(Path()).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), 0640);

    // Through a symbolic link the named file is replaced and the link stays.
    const QString link = dir_->filePath(QStringLiteral("link.ini"));
    QVERIFY(QFile::link(Path(), link));
    TIniFile viaLink(link);
    viaLink.WriteString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("3"));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(Get(Path()), QByteArray("[S]\nA=3\n"));

    // A new file gets the usual mode for new files.
    const mode_t mask = ::umask(022);
    // With the mask at 022 the usual 0666 becomes 0644. The mask belongs to the whole process, so
    // the old one is put back after the write.
    TIniFile fresh(dir_->filePath(QStringLiteral("new.ini")));
    fresh.WriteString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("1"));
    ::umask(mask);
    QCOMPARE(::stat(QFile::encodeName(dir_->filePath(QStringLiteral("new.ini"))).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), 0644);
  }

  void aBatchIsOneReplacement() {
    Put(Path(), "[S]\nA=1\n");
    TIniFile ini(Path());
    {
      TIniBatch batch(ini);
      ini.WriteString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("2"));
      {
        TIniBatch inner(ini);  // joins the outer one
        ini.WriteString(QStringLiteral("T"), QStringLiteral("B"), QStringLiteral("3"));
        // Committing the inner batch writes nothing yet: the file and the replace count are still
        // unchanged below, until the outer batch commits.
        inner.Commit();
      }
      // Erasing S also drops the A=2 written earlier in the batch. The next write creates S anew
      // at the end, which is why T comes first in the final file, with a blank line between them.
      ini.EraseSection(QStringLiteral("S"));
      ini.WriteString(QStringLiteral("S"), QStringLiteral("C"), QStringLiteral("4"));
      // Reads inside the batch see its writes; the file does not yet.
      QCOMPARE(ini.ReadString(QStringLiteral("T"), QStringLiteral("B"), {}), QStringLiteral("3"));
      QCOMPARE(Get(Path()), QByteArray("[S]\nA=1\n"));
      QCOMPARE(ini.ReplaceCount(), uint64_t(0));
      batch.Commit();
    }
    QCOMPARE(ini.ReplaceCount(), uint64_t(1));
    QCOMPARE(Get(Path()), QByteArray("[T]\nB=3\n\n[S]\nC=4\n"));
  }

  void anAbandonedBatchWritesNothing() {
    Put(Path(), "[S]\nA=1\n");
    TIniFile ini(Path());
    {
      TIniBatch batch(ini);
      ini.WriteString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("2"));
    }
    // Leaving the scope without Commit discards the change in memory as well, so the read shows
    // the file's value again.
    QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("A"), {}), QStringLiteral("1"));
    QCOMPARE(ini.ReplaceCount(), uint64_t(0));

    // An inner batch given up dooms the outer one: its commit raises and writes nothing.
    TIniBatch outer(ini);
    ini.WriteString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("3"));
    {
      TIniBatch inner(ini);
      ini.WriteString(QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("4"));
    }
    QVERIFY_THROWS_EXCEPTION(EPlatformError, outer.Commit());
    QCOMPARE(Get(Path()), QByteArray("[S]\nA=1\n"));
    QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("A"), {}), QStringLiteral("1"));
  }

  void aFailedBatchLeavesTheFileAsItWas() {
    QByteArray before = "[S]\n";
    for (int i = 0; i < 20; ++i) before += "K" + QByteArray::number(i) + "=old\n";
    Put(Path(), before);
    TIniFile ini(Path());
    bool failed = false;
    try {
      // The old file has 4 + 10 * 7 + 10 * 8 = 154 bytes, so the limit is 164. Each of the 20
      // values grows by two characters, which makes 194 and forces the write to fail.
      FileSizeLimit limit(before.size() + 10);
      TIniBatch batch(ini);
      for (int i = 0; i < 20; ++i)
        ini.WriteString(QStringLiteral("S"), QStringLiteral("K%1").arg(i), QStringLiteral("newer"));
      batch.Commit();
    } catch (const EPlatformError&) {
      failed = true;
    }
    QVERIFY(failed);
    QCOMPARE(Get(Path()), before);
    QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("K19"), {}), QStringLiteral("old"));
  }

  // A writer killed at any moment leaves the old file or the new one, whole.
  void aKilledWriterLeavesAWholeFile() {
    const QString path = Path();
    constexpr int keys = 40;
    auto* random = QRandomGenerator::global();
    for (int round = 0; round < 25; ++round) {
      // Each round starts without a file, so the kill may also fall into the very first creation.
      QFile::remove(path);
      const pid_t child = ::fork();
      QVERIFY(child >= 0);
      if (child == 0) {
        TIniFile ini(path);
        // The loop has no end: the child runs until it is killed and never returns into the test
        // framework.
        for (int generation = 0;; ++generation) {
          TIniBatch batch(ini);
          // All keys of a generation get the same value. A file mixed from two generations would
          // therefore show differing values, and a cut one would miss keys.
          for (int k = 0; k < keys; ++k)
            ini.WriteString(QStringLiteral("S"), QStringLiteral("K%1").arg(k),
                            QStringLiteral("%1-").arg(generation) + QString(100, u'v'));
          batch.Commit();
        }
      }
      ::usleep(useconds_t(random->bounded(2000, 30000)));
      ::kill(child, SIGKILL);
      int status = 0;
      // Waiting for the child makes sure it is gone before the file is examined, and leaves no
      // zombie process behind.
      QCOMPARE(::waitpid(child, &status, 0), child);
      if (!QFile::exists(path)) continue;  // killed before the first commit
      TIniFile ini(path);
      const QStringList names = ini.ReadSection(QStringLiteral("S"));
      QCOMPARE(names.size(), keys);
      const QString first = ini.ReadString(QStringLiteral("S"), QStringLiteral("K0"), {});
      for (int k = 1; k < keys; ++k)
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("K%1").arg(k), {}), first);
      // The last value must be complete up to its line end, which comparing the parsed values
      // alone would not prove.
      QVERIFY(Get(path).endsWith("v\n"));
    }
  }

  void badInputIsReadWithoutHarm_data() {
    QTest::addColumn<QByteArray>("junk");
    // The fixed seed gives the same garbage on each run, so a failure can be repeated.
    QRandomGenerator random(20240611);
    QByteArray garbage(50 * 1024 * 1024, Qt::Uninitialized);
    // The size divides by 4 without remainder, so the fill leaves no uninitialized byte.
    random.fillRange(reinterpret_cast<quint32*>(garbage.data()), garbage.size() / 4);
    QTest::newRow("50 MB of garbage") << garbage;
    QTest::newRow("a megabyte line") << "[S]\nA=" + QByteArray(1024 * 1024, 'x') + "\n";
    QByteArray lines;
    // Only 5000 names are used, so the roughly 2.6 million section headers repeat each of them
    // several hundred times.
    for (int i = 0; lines.size() < 50 * 1024 * 1024; ++i)
      lines += "[Sec" + QByteArray::number(i % 5000) + "]\nkey=value\n";
    QTest::newRow("50 MB of sections") << lines;
    // A lone CR counts as a line end, so this is ten million empty lines.
    QTest::newRow("only line ends") << QByteArray(10 * 1024 * 1024, '\r');
  }
  void badInputIsReadWithoutHarm() {
    QFETCH(QByteArray, junk);
    // The leading line end closes whatever unfinished line the junk stops in, so the header of
    // Mine starts a line of its own.
    const QByteArray tail = "\n[Mine]\nA=1\n";
    Put(Path(), junk + tail);
    TIniFile ini(Path());
    QCOMPARE(ini.ReadString(QStringLiteral("Mine"), QStringLiteral("A"), {}), QStringLiteral("1"));
    // The results do not matter, as junk may or may not contain such a section; the calls only
    // have to return.
    ini.ReadSection(QStringLiteral("S"));
    ini.ReadString(QStringLiteral("S"), QStringLiteral("A"), {});
    ini.WriteString(QStringLiteral("Mine"), QStringLiteral("B"), QStringLiteral("2"));
    // Every byte we did not change is still there, in place; the new line
    // ends as the file's first line does.
    const qsizetype end =
        junk.indexOf('\n') >= 0 && (junk.indexOf('\r') < 0 || junk.indexOf('\n') < junk.indexOf('\r'))
            ? junk.indexOf('\n')
            : junk.indexOf('\r');
    QByteArray eol = "\n";
    // A CR counts as CR LF only if an LF follows directly. The row of bare CRs thus expects
    // "B=2\r". Junk without any line end keeps "\n", taken from the start of the tail.
    if (end >= 0 && junk[end] == '\r') eol = (end + 1 < junk.size() && junk[end + 1] == '\n') ? "\r\n" : "\r";
    // Comparing a bool keeps the 50 MB operands out of a failure message.
    QCOMPARE(Get(Path()) == junk + tail + "B=2" + eol, true);
  }
};

KD_TEST(IniFileDurabilityTest)
#include "IniFileDurabilityTest.moc"
