/*
 * Checks the matching of names against masks and the walk over a directory with FindFirst,
 * FindNext and FindClose. The directory tests build real files, links and a fifo in a temporary
 * directory, and List gathers what the walk gives into a map that the checks read by name. The
 * mask table needs no files.
 */
#include "app/SharedState.h"
#include "platform/system/FileSearch.h"
#include "support/TestRegistry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>
#include <map>

namespace {

// When the file cannot be opened, QVERIFY returns from this helper only; the calling test goes on
// with the failure recorded.
void MakeFile(const QString& path, int size = 0) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(size, 'x'));
}

// Every entry FindFirst/FindNext give for path, by name.
std::map<QString, TSearchRec> List(const QString& path, int attr, int* first = nullptr) {
  std::map<QString, TSearchRec> found;
  TSearchRec rec;
  int result = FindFirst(path, attr, rec);
  if (first != nullptr) {
    *first = result;
  }
  while (result == kFindOk) {
    // The record is copied before FindNext fills it again. A name given twice would show up once,
    // since the map is keyed by name.
    found[rec.Name] = rec;
    result = FindNext(rec);
  }
  FindClose(rec);
  return found;
}

QStringList Names(const std::map<QString, TSearchRec>& found) {
  QStringList names;
  for (const auto& [name, rec] : found) {
    names << name;
  }
  return names;
}

}  // namespace

class FileSearchTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() { InitSharedState(); }

  void masks_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    QTest::newRow("*.* takes a name without dot") << "*.*"
                                                  << "README" << true;
    QTest::newRow("*.* takes a dot file") << "*.*"
                                          << ".profile" << true;
    QTest::newRow("case ignored") << "MAIL.EXE"
                                  << "Mail.exe" << true;
    QTest::newRow("exact only") << "MAIL.EXE"
                                << "MAIL.EXE.BAK" << false;
    QTest::newRow("prefix is not enough") << "MAIL.EXE"
                                          << "MAIL.EX" << false;
    QTest::newRow("star ext") << "*.EXE"
                              << "winmail.exe" << true;
    QTest::newRow("star ext wrong ext") << "*.EXE"
                                        << "mail.exe.txt" << false;
    QTest::newRow("question mark is one char") << "M?IL.EXE"
                                               << "MAIL.EXE" << true;
    QTest::newRow("question mark is not zero chars") << "M?IL.EXE"
                                                     << "MIL.EXE" << false;
    // The first star can take X and the second bYb, so that c falls on the end of the name. In the
    // next row no c follows, and every split fails.
    QTest::newRow("stars back up") << "a*b*c"
                                   << "aXbbYbc" << true;
    QTest::newRow("stars fail") << "a*b*c"
                                << "aXbYd" << false;
    // A mask ending in .* also takes a name without a dot, but the part before it must fit whole,
    // so mailx fails.
    QTest::newRow("dot star takes no ext") << "MAIL.*"
                                           << "mail" << true;
    QTest::newRow("dot star not other name") << "MAIL.*"
                                             << "mailx" << false;
    QTest::newRow("non-ascii folded")
        << QString::fromUtf8("ÄPFEL.TXT") << QString::fromUtf8("äpfel.txt") << true;
    // ä is two bytes in UTF-8, and the question mark must take both as one character when the name
    // comes as bytes.
    QTest::newRow("non-ascii name, ascii mask") << "?PFEL.TXT" << QString::fromUtf8("äpfel.txt") << true;
    QTest::newRow("non-ascii differs") << QString::fromUtf8("ÄPFEL") << "APFEL" << false;
    QTest::newRow("empty mask") << ""
                                << "a" << false;
  }
  void masks() {
    QFETCH(QString, mask);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    // One compiled mask serves both forms of Matches, the QString and the UTF-8 bytes with their
    // length, and they must agree.
    const TNameMask compiled(mask);
    QCOMPARE(compiled.Matches(name), matches);
    const QByteArray bytes = name.toUtf8();
    QCOMPARE(compiled.Matches(bytes.constData(), static_cast<std::size_t>(bytes.size())), matches);
  }

  void listsEntriesWithKinds() {
    QTemporaryDir tmp;
    const QString d = tmp.path() + QStringLiteral("/d/");
    QVERIFY(QDir().mkpath(d + QStringLiteral("sub")));
    MakeFile(d + QStringLiteral("a.txt"), 5);
    MakeFile(d + QStringLiteral("B.TXT"));
    MakeFile(d + QStringLiteral("plain"));
    QVERIFY(QFile::link(d + QStringLiteral("sub"), d + QStringLiteral("dirlink")));
    QVERIFY(QFile::link(d + QStringLiteral("a.txt"), d + QStringLiteral("filelink")));
    QVERIFY(QFile::link(d + QStringLiteral("nowhere"), d + QStringLiteral("dangling")));
    QCOMPARE(::mkfifo(QFile::encodeName(d + QStringLiteral("fifo")).constData(), 0600), 0);
    const QDateTime when(QDate(2001, 2, 3), QTime(4, 5, 6));
    {
      // The time is set after the content is written, since writing would change it, and ReadWrite
      // leaves the five bytes in place.
      QFile f(d + QStringLiteral("a.txt"));
      QVERIFY(f.open(QIODevice::ReadWrite));
      QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
    }

    const auto all = List(d + QStringLiteral("*.*"), faAnyFile);
    QCOMPARE(Names(all),
             (QStringList{"B.TXT", "a.txt", "dangling", "dirlink", "fifo", "filelink", "plain", "sub"}));
    QCOMPARE(all.at("sub").Attr & faDirectory, faDirectory);
    QVERIFY(!all.at("sub").Link);
    QCOMPARE(all.at("a.txt").Attr & faDirectory, 0);
    QCOMPARE(all.at("a.txt").Size, int64_t(5));
    // A DOS date and time: years since 1980 (2001 gives 21), month, day, hour, minute, and seconds
    // halved, so 6 is stored as 3.
    QCOMPARE(all.at("a.txt").Time, int32_t((21 << 25) | (2 << 21) | (3 << 16) | (4 << 11) | (5 << 5) | 3));
    // Links show their targets and say that they are links.
    QVERIFY(all.at("dirlink").Link && (all.at("dirlink").Attr & faDirectory) != 0);
    QVERIFY(all.at("filelink").Link && all.at("filelink").Size == 5);
    QVERIFY(all.at("dangling").Link && (all.at("dangling").Attr & faDirectory) == 0);

    // Without the directory bit, directories (and links to them) stay out.
    QCOMPARE(Names(List(d + QStringLiteral("*.*"), 0)),
             (QStringList{"B.TXT", "a.txt", "dangling", "fifo", "filelink", "plain"}));
    // The mask is held against a link's own name: filelink stays out although it leads to a.txt.
    QCOMPARE(Names(List(d + QStringLiteral("*.txt"), faAnyFile)), (QStringList{"B.TXT", "a.txt"}));
    int first = -1;
    QVERIFY(List(d + QStringLiteral("*.doc"), faAnyFile, &first).empty());
    // A directory that can be read but holds no match gives this code from FindFirst; a missing
    // one gives kFindPathNotFound.
    QCOMPARE(first, kFindNoMoreFiles);
  }

  void unlistableDirectoriesYieldNothing() {
    QTemporaryDir tmp;
    MakeFile(tmp.path() + QStringLiteral("/file"));
    int first = -1;
    QVERIFY(List(tmp.path() + QStringLiteral("/missing/*.*"), faAnyFile, &first).empty());
    QCOMPARE(first, kFindPathNotFound);
    QVERIFY(List(tmp.path() + QStringLiteral("/file/*.*"), faAnyFile, &first).empty());
    QCOMPARE(first, kFindPathNotFound);

    // With noFollow a link is not opened as a directory.
    QVERIFY(QFile::link(tmp.path(), tmp.path() + QStringLiteral("/self")));
    QVERIFY(TDirectoryListing(tmp.path() + QStringLiteral("/self/")).Count() > 0);
    // The path ends in a slash, which by itself would make Linux follow the link, so noFollow has
    // to hold in spite of it.
    QVERIFY(!TDirectoryListing(tmp.path() + QStringLiteral("/self/"), true).Ok());

    // Root may read a directory of mode 0 and would find the file. These checks come last because
    // QSKIP leaves the test.
    if (::geteuid() == 0) {
      QSKIP("permissions do not stop root");
    }
    const QString locked = tmp.path() + QStringLiteral("/locked");
    QVERIFY(QDir().mkpath(locked));
    MakeFile(locked + QStringLiteral("/inside"));
    // The mode goes to 0 only once the file inside exists, and back to 0700 at the end so that the
    // temporary directory can be removed.
    QVERIFY(::chmod(QFile::encodeName(locked).constData(), 0) == 0);
    QVERIFY(List(locked + QStringLiteral("/*.*"), faAnyFile).empty());
    ::chmod(QFile::encodeName(locked).constData(), 0700);
  }
};

KD_TEST(FileSearchTest)
#include "FileSearchTest.moc"
