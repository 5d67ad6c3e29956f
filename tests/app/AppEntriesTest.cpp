/*
 * Tests the operations on program entries, which kelpdock.ini keeps in sections [App1], [App2] and
 * so on, with their count under [AppsInfo]. A test writes a fixture to a fresh file, sets the
 * count in memory where it matters, runs an operation and then compares either the raw bytes on
 * disk or the keys read through the shared IniFile. Fixture and expected values are built from the
 * same entry id, so a comparison shows which entry ended up at which position. Positions start at
 * 1, and a remove or reorder leaves sections behind the count alone.
 */
#include "app/AppEntries.h"

#include "IniTestSupport.h"
#include "app/Prefs.h"
#include "app/SharedState.h"
#include "platform/base/PlatformError.h"
#include "support/TestRegistry.h"

#include <QMap>
#include <QTest>

using initest::Get;
using initest::Put;

namespace {

using Contents = QMap<QString, QString>;

// Entry i of a fixture: every key it can have, one value holding "=", and
// entry 2 with an empty command line.
QByteArray FixtureSection(int section, int id) {
  QByteArray s = "[App" + QByteArray::number(section) + "]\n";
  const QByteArray n = QByteArray::number(id);
  // The value starts with a blank and holds a second "=", so it only survives if the line is split
  // at its first "=" and the value is not trimmed.
  s += "AppCommandLine=" + (id == 2 ? QByteArray() : " -o key=" + n) + "\n";
  s += "AppCaption=Caption " + n + "\nAppFileName=/opt/p" + n + "/run\nAppCommPort=COM" + n +
       "\nAppWindowStyle=Maximized\nAppFileIconIndex=" + n + "\nAppFileDefaultLibName=/lib/l" + n +
       ".dll\nExtra=x" + n + "\n\n";
  return s;
}

// The count and the number of sections are independent: Fixture(6, 7) stores TotalNumber=6 but
// also writes [App7], a section behind the count.
QByteArray Fixture(int count, int sections) {
  QByteArray file =
      "[Settings]\nMaxIconsShown=8\n\n[AppsInfo]\nTotalNumber=" + QByteArray::number(count) + "\n\n";
  for (int i = 1; i <= sections; ++i) file += FixtureSection(i, i);
  return file;
}

// What SectionContents must give for the section that FixtureSection wrote for this id, at
// whatever position the entry stands now.
Contents Expected(int id) {
  const QString n = QString::number(id);
  Contents c{{"AppCaption", "Caption " + n},
             {"AppFileName", "/opt/p" + n + "/run"},
             {"AppCommPort", "COM" + n},
             {"AppWindowStyle", "Maximized"},
             {"AppFileIconIndex", n},
             {"AppFileDefaultLibName", "/lib/l" + n + ".dll"},
             {"Extra", "x" + n}};
  // Entry 2 has the key in the file but with an empty value, and ReadSection does not list such
  // keys.
  if (id != 2) c.insert(QStringLiteral("AppCommandLine"), " -o key=" + n);
  return c;
}

// Reads section k through IniFile. A missing section gives an empty map, which is how the tests
// check that a position is free. The map sorts its keys, so their order in the file is not
// compared here.
Contents SectionContents(int k) {
  Contents c;
  const QString section = AppSectionName(k);
  const QStringList keys = IniFile->ReadSection(section);
  for (const QString& key : keys) c.insert(key, IniFile->ReadString(section, key, QString()));
  return c;
}

}  // namespace

class AppEntriesTest : public QObject {
  Q_OBJECT

  initest::ProgramDirFixture fx_;

  // The count and entries 1..ids.size() are the fixture entries ids, in this order.
  void VerifyEntries(const QList<int>& ids) {
    // The default -1 tells a missing count from a stored 0. A failing QCOMPARE returns from this
    // helper only; the calling test goes on but is still reported as failed.
    QCOMPARE(IniFile->ReadInteger(QStringLiteral("AppsInfo"), QStringLiteral("TotalNumber"), -1),
             int(ids.size()));
    // Positions count from 1, the list from 0: ids {4, 3, 2, 1} means that [App1] holds entry 4.
    for (int p = 1; p <= ids.size(); ++p) QCOMPARE(SectionContents(p), Expected(ids[p - 1]));
  }

 private Q_SLOTS:
  // Qt Test calls init and cleanup around each test function and each data row, so no row sees the
  // file or the shared state of another.
  void init() { fx_.Start(); }
  void cleanup() { fx_.Stop(); }

  // With false as second argument the entry's port and icon library are not written. The caption
  // of 60 characters reaches the file with 45.
  void appendWritesANewSectionAndTheCount() {
    TAppEntry entry;
    entry.AppCaption = QString(60, u'c');
    entry.AppFileName = "/usr/bin/prog";
    entry.AppCommandLine = " -x";
    entry.AppWindowStyle = "Maximized";
    entry.AppFileIconIndex = -1;
    entry.AppCommPort = "ignored";
    entry.AppFileDefaultLibName = "ignored";
    AppendAppEntry(entry, false);
    QCOMPARE(TotalNumber, int16_t(1));
    // The index -1 is written as an unsigned 16-bit number, 65536 - 1 = 65535, and the check below
    // shows that it reads back as -1.
    QCOMPARE(Get(fx_.path),
             "[AppsInfo]\nTotalNumber=1\n\n[App1]\nAppCommandLine= -x\nAppCaption=" + QByteArray(45, 'c') +
                 "\nAppFileName=/usr/bin/prog\nAppWindowStyle=Maximized\nAppFileIconIndex=65535\n");
    QCOMPARE(ReadAppEntry(1).AppFileIconIndex, int16_t(-1));

    // A dropped file records the port; the icon library is the current one.
    AppCommPortSettings = "COM3";
    UseDefaultIconLib = true;
    DefaultIconLibFileName = "/opt/kd/KDICOLIB.DLL";
    entry.AppFileIconIndex = 2;
    // With true the port and the library come from the shared settings; the entry's own two fields
    // still say "ignored" and must not show up in the file.
    AppendAppEntry(entry, true);
    QCOMPARE(TotalNumber, int16_t(2));
    QVERIFY(Get(fx_.path).endsWith("[App2]\nAppCommandLine= -x\nAppCaption=" + QByteArray(45, 'c') +
                                   "\nAppFileName=/usr/bin/prog\nAppCommPort=COM3\nAppWindowStyle=Maximized\n"
                                   "AppFileIconIndex=2\nAppFileDefaultLibName=/opt/kd/KDICOLIB.DLL\n"));
    // Two appends, two replacements: the new section and the raised count go into the file
    // together.
    QCOMPARE(IniFile->ReplaceCount(), uint64_t(2));
  }

  // The new entry gets position 6 + 1 = 7, where the file already has a section. The append
  // overwrites the keys it writes itself; port and library are not among them here, so COM7 and
  // /lib/l7.dll of the old section remain.
  void appendKeepsKeysOfASectionBehindTheCount() {
    Put(fx_.path, Fixture(6, 7));
    TAppEntry entry;
    entry.AppFileName = "/bin/new";
    entry.AppWindowStyle = "Normal";
    AppendAppEntry(entry, false);
    const TAppEntry read = ReadAppEntry(7);
    QCOMPARE(read.AppFileName.str(), QStringLiteral("/bin/new"));
    QCOMPARE(read.AppCommPort.str(), QStringLiteral("COM7"));
    QCOMPARE(read.AppFileDefaultLibName.str(), QStringLiteral("/lib/l7.dll"));
  }

  // "remaining" lists the ids left, in their new order. Position 6 has a section in the fixture
  // but lies behind the count of 5, so it is no entry and nothing may be removed; the same goes
  // for position 0.
  void remove_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("k");
    QTest::addColumn<QList<int>>("remaining");
    QTest::newRow("middle") << 5 << 3 << QList<int>{1, 2, 4, 5};
    QTest::newRow("first, moving the empty command line") << 5 << 1 << QList<int>{2, 3, 4, 5};
    QTest::newRow("last") << 5 << 5 << QList<int>{1, 2, 3, 4};
    QTest::newRow("the only one") << 1 << 1 << QList<int>{};
    QTest::newRow("behind the count") << 5 << 6 << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("zero") << 5 << 0 << QList<int>{1, 2, 3, 4, 5};
  }
  // Removing 3 of 5 turns App4 into App3 and App5 into App4 and leaves no App5. App6, behind the
  // count, must keep its number instead of closing up.
  void remove() {
    QFETCH(int, count);
    QFETCH(int, k);
    QFETCH(QList<int>, remaining);
    Put(fx_.path, Fixture(count, count + 1));  // one section behind the count
    TotalNumber = int16_t(count);
    RemoveAppEntry(k);
    QCOMPARE(TotalNumber, int16_t(remaining.size()));
    // A position that is no entry must not cause a write at all, not even of the same contents.
    QCOMPARE(IniFile->ReplaceCount(), uint64_t(remaining.size() == count ? 0 : 1));
    for (int p = 1; p <= remaining.size(); ++p) QCOMPARE(SectionContents(p), Expected(remaining[p - 1]));
    // The positions given up must be gone as sections, since an append would take over the keys
    // still standing there.
    for (int p = int(remaining.size()) + 1; p <= count; ++p) QCOMPARE(SectionContents(p), Contents());
    QCOMPARE(SectionContents(count + 1), Expected(count + 1));
    QVERIFY(Get(fx_.path).startsWith("[Settings]\nMaxIconsShown=8\n"));
  }

  void movedEntriesReadAsBefore() {
    Put(fx_.path, Fixture(3, 3));
    RemoveAppEntry(1);
    // Entry 2 had an empty command line: it has none now and still reads as empty.
    QVERIFY(!IniFile->ReadSection(AppSectionName(1)).contains(QStringLiteral("AppCommandLine")));
    const TAppEntry moved = ReadAppEntry(1);
    QCOMPARE(moved.AppCommandLine.str(), QString());
    QCOMPARE(moved.AppFileName.str(), QStringLiteral("/opt/p2/run"));
    // Entry 3 has moved to position 2 with its command line whole, including the leading blank and
    // the inner "=".
    QCOMPARE(ReadAppEntry(2).AppCommandLine.str(), QStringLiteral(" -o key=3"));
  }

  // The number at place p of the list is the old position of the entry that ends up at p: {1, 3,
  // 2, 4} puts old entry 3 at position 2.
  void reorder_data() {
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("reversed") << QList<int>{4, 3, 2, 1};
    QTest::newRow("unchanged") << QList<int>{1, 2, 3, 4};
    QTest::newRow("one moved up") << QList<int>{1, 3, 2, 4};
  }
  void reorder() {
    QFETCH(QList<int>, order);
    // The fifth section is behind the count of 4. The order does not name it, and it must stay as
    // it is.
    Put(fx_.path, Fixture(4, 5));
    TotalNumber = 4;
    QVERIFY(ReorderAppEntries(order));
    VerifyEntries(order);
    QCOMPARE(SectionContents(5), Expected(5));
    QCOMPARE(TotalNumber, int16_t(4));
    // This holds for the row "unchanged" too: an order that moves nothing still replaces the file
    // once.
    QCOMPARE(IniFile->ReplaceCount(), uint64_t(1));
  }

  // Both entries get the same caption, so only the file name and the icon index can show that they
  // really changed places.
  void reorderKnowsEntriesByPositionNotCaption() {
    QByteArray file = Fixture(2, 2);
    file.replace("Caption 2", "Caption 1");
    Put(fx_.path, file);
    QVERIFY(ReorderAppEntries({2, 1}));
    QCOMPARE(ReadAppEntry(1).AppFileName.str(), QStringLiteral("/opt/p2/run"));
    QCOMPARE(ReadAppEntry(2).AppFileName.str(), QStringLiteral("/opt/p1/run"));
    QCOMPARE(ReadAppEntry(1).AppFileIconIndex, int16_t(2));
  }

  // An order must name each position from 1 to the count exactly once. The rows all have the right
  // length of 3, so it is the values that get them refused.
  void aWrongOrderChangesNothing_data() {
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("twice the same") << QList<int>{1, 1, 3};
    QTest::newRow("out of range") << QList<int>{1, 2, 4};
    QTest::newRow("zero") << QList<int>{0, 1, 2};
  }
  void aWrongOrderChangesNothing() {
    QFETCH(QList<int>, order);
    const QByteArray before = Fixture(3, 3);
    Put(fx_.path, before);
    QVERIFY(!ReorderAppEntries(order));
    QCOMPARE(Get(fx_.path), before);
  }

  // Every App section goes, whatever count memory or the file holds, so that
  // the next entry added inherits no keys; other sections stay.
  void removeAllRemovesEveryAppSection() {
    // The file says 3, memory says 1, and there are sections 1 to 5 and 7, the last in lower case
    // and after a gap. All of these go; [App07] and [Apps] are not entry names and stay.
    Put(fx_.path, Fixture(3, 5) + "[app7]\nAppCommPort=COM4\n\n[App07]\nA=1\n\n[Apps]\nB=2\n");
    TotalNumber = 1;
    RemoveAllAppEntries();
    QCOMPARE(TotalNumber, int16_t(0));
    QCOMPARE(Get(fx_.path),
             "[Settings]\nMaxIconsShown=8\n\n[AppsInfo]\nTotalNumber=0\n\n[App07]\nA=1\n\n[Apps]\nB=2\n");
    // Appending with false writes neither library nor port, so anything left of the old sections 4
    // and 7 would show in the two checks below.
    for (int i = 0; i < 7; ++i) AppendAppEntry(TAppEntry{}, false);
    QCOMPARE(ReadAppEntry(4).AppFileDefaultLibName.str(), QString());
    QCOMPARE(ReadAppEntry(7).AppCommPort.str(), QString());
  }

  // A section moves with everything it holds: comments, keys with empty
  // values, its place in the file.
  void renumberingKeepsWhatTheSectionsHold_data() {
    QTest::addColumn<int>("removed");  // 0: reordered as 3, 1, 2
    QTest::addColumn<QByteArray>("expected");
    // Only the number in the header changes: the old [App2] becomes [App1] and keeps its comment
    // and its lines.
    QTest::newRow("remove the first") << 1
                                      << QByteArray(
                                             "[AppsInfo]\nTotalNumber=2\n\n[App1]\n; two\nAppCaption=b\n\n"
                                             "[App2]\nAppCaption=c\n; three\n");
    // The order 3, 1, 2 makes old 3 the first, old 1 the second and old 2 the third. The blocks
    // stay where they stand in the file, so the headers now read App2, App3, App1 from top to
    // bottom.
    QTest::newRow("reorder") << 0
                             << QByteArray(
                                    "[AppsInfo]\nTotalNumber=3\n\n[App2]\n; one\nAppCaption=a\nEmpty=\n\n"
                                    "[App3]\n; two\nAppCaption=b\n\n[App1]\nAppCaption=c\n; three\n");
  }
  void renumberingKeepsWhatTheSectionsHold() {
    QFETCH(int, removed);
    QFETCH(QByteArray, expected);
    Put(fx_.path,
        "[AppsInfo]\nTotalNumber=3\n\n[App1]\n; one\nAppCaption=a\nEmpty=\n\n[App2]\n; two\nAppCaption=b\n\n"
        "[App3]\nAppCaption=c\n; three\n");
    if (removed > 0)
      RemoveAppEntry(removed);
    else
      QVERIFY(ReorderAppEntries({3, 1, 2}));
    QCOMPARE(Get(fx_.path), expected);
  }

  // A modify writes caption, icon index, command line and window style. The file name in the entry
  // is not taken over; SetAppFileName is the way to change that.
  void modifyAndSetFileNameRewriteOnlyTheirKeys() {
    Put(fx_.path, Fixture(2, 2));
    TAppEntry entry;
    entry.AppCaption = "New caption";
    entry.AppFileIconIndex = -1;
    entry.AppCommandLine = "";
    entry.AppWindowStyle = "Minimized";
    entry.AppFileName = "/not/written";
    DefaultIconLibFileName = "/opt/kd/kdicolib.dll";
    ModifyAppEntry(1, entry, false);
    Contents c = Expected(1);
    c.insert(QStringLiteral("AppCaption"), QStringLiteral("New caption"));
    // A modify writes the index signed, as -1, where an append writes 65535.
    c.insert(QStringLiteral("AppFileIconIndex"), QStringLiteral("-1"));
    c.remove(QStringLiteral("AppCommandLine"));  // empty now
    c.insert(QStringLiteral("AppWindowStyle"), QStringLiteral("Minimized"));
    QCOMPARE(SectionContents(1), c);
    // The third argument decides whether the current icon library is recorded: the call with false
    // left /lib/l1.dll in place, this one replaces it.
    ModifyAppEntry(1, entry, true);
    c.insert(QStringLiteral("AppFileDefaultLibName"), QStringLiteral("/opt/kd/kdicolib.dll"));
    QCOMPARE(SectionContents(1), c);
    SetAppFileName(2, QStringLiteral("/found/again"));
    QCOMPARE(ReadAppEntry(2).AppFileName.str(), QStringLiteral("/found/again"));
    // Changed where they stand.
    QVERIFY(
        Get(fx_.path).contains("[App1]\nAppCommandLine=\nAppCaption=New caption\nAppFileName=/opt/p1/run\n"));
  }

  void readRules_data() {
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<bool>("hasLibrary");
    QTest::addColumn<QString>("iconSource");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("program file") << QByteArray("AppFileName=/bin/a\n") << false << "/bin/a"
                                  << "/bin/a";
    QTest::newRow("library") << QByteArray("AppFileName=/bin/a\nAppFileDefaultLibName=/l.dll\n") << true
                             << "/l.dll"
                             << "/bin/a";
    // The word ERROR counts as no library, so the icon comes from the program file again.
    QTest::newRow("library word ERROR")
        << QByteArray("AppFileName=/bin/a\nAppFileDefaultLibName=ERROR\n") << false << "/bin/a"
        << "/bin/a";
    // A key that is there but empty still counts as a library, and the icon source is then empty
    // rather than the program file.
    QTest::newRow("empty library") << QByteArray("AppFileName=/bin/a\nAppFileDefaultLibName=\n") << true << ""
                                   << "/bin/a";
    // A missing file name reads as the word "Error", and the icon source gives the same word.
    QTest::newRow("no file name: damaged") << QByteArray("AppCaption=x\n") << false << "Error"
                                           << "Error";
  }
  void readRules() {
    QFETCH(QByteArray, keys);
    QFETCH(bool, hasLibrary);
    QFETCH(QString, iconSource);
    QFETCH(QString, fileName);
    Put(fx_.path, "[AppsInfo]\nTotalNumber=1\n[App1]\n" + keys);
    QCOMPARE(AppHasIconLibrary(1), hasLibrary);
    QCOMPARE(AppIconSourceFile(1), iconSource);
    const TAppEntry entry = ReadAppEntry(1);
    QCOMPARE(entry.AppFileName.str(), fileName);
    // None of the rows holds these two keys, so this checks what a missing key reads as.
    QCOMPARE(entry.AppWindowStyle.str(), QStringLiteral("Normal"));
    QCOMPARE(entry.AppCommandLine.str(), QString());
  }

  void theCountIsTakenAsAtMost100() {
    // A count that is no number is the entries there up to the first gap.
    const QList<QPair<QByteArray, int>> cases{{"250", 100}, {"100", 100}, {"-3", 0},
                                              {"x", 3},     {"0x10", 16}, {"", 3},
                                              {"7", 7},     {"0", 0},     {QByteArray(2, '\0'), 3}};
    for (const auto& [stored, taken] : cases) {
      // Section names are matched without regard to case, so App1, app2 and App3 count; App5 comes
      // after the gap at 4 and does not. That gives 3 for a damaged count.
      Put(fx_.path, "[AppsInfo]\nTotalNumber=" + stored + "\n[App1]\n[app2]\nA=1\n[App3]\n[App5]\n");
      QCOMPARE(ReadTotalNumber(), int16_t(taken));
      // A number out of range, such as 250 or -3, is corrected but not called damaged; only text
      // that is no number is.
      QCOMPARE(TotalNumberDamaged(), stored == "x" || stored.isEmpty() || stored.startsWith('\0'));
    }
    // Saved back, the count is the entries kept.
    LoadPreferences();
    SavePreferences();
    // The file is still that of the last case, with two zero bytes as its count. The load took the
    // three entries found, and the save stores that 3.
    QCOMPARE(IniFile->ReadInteger(QStringLiteral("AppsInfo"), QStringLiteral("TotalNumber"), -1), 3);
    Put(fx_.path, "[AppsInfo]\nTotalNumber=250\n");
    // StoredTotalNumber gives the number as it stands in the file, without the limit that
    // ReadTotalNumber applies.
    QCOMPARE(StoredTotalNumber(), 250);
    // The append counts from the capped number.
    AppendAppEntry(TAppEntry{}, false);
    // The stored 250 is taken as 100, and the append adds one. The limit applies to reading the
    // count, so the append itself can go past it.
    QCOMPARE(TotalNumber, int16_t(101));
  }

  // A write that fails half-way through an operation leaves the file and the
  // count as they were.
  void aFailedOperationChangesNothing_data() {
    QTest::addColumn<int>("operation");
    QTest::newRow("remove") << 0;
    QTest::newRow("reorder") << 1;
    QTest::newRow("append") << 2;
    QTest::newRow("remove all") << 3;
  }
  void aFailedOperationChangesNothing() {
    QFETCH(int, operation);
    const QByteArray before = Fixture(5, 5);
    Put(fx_.path, before);
    TotalNumber = 5;
    bool failed = false;
    try {
      // The limit of 16 bytes is shorter than what any of the operations has to write. It ends
      // with the try block, so the checks afterwards run without it.
      initest::FileSizeLimit limit(16);
      TAppEntry entry;
      entry.AppCaption = QString(40, u'c');
      switch (operation) {
        case 0:
          RemoveAppEntry(1);
          break;
        case 1:
          ReorderAppEntries({5, 4, 3, 2, 1});
          break;
        case 2:
          AppendAppEntry(entry, true);
          break;
        default:
          RemoveAllAppEntries();
          break;
      }
    } catch (const EPlatformError& e) {
      // The message has to name kelpdock.ini itself, with its full path.
      failed = e.Message() == QStringLiteral("Unable to write to ") + fx_.path;
    }
    QVERIFY(failed);
    QCOMPARE(Get(fx_.path), before);
    QCOMPARE(TotalNumber, int16_t(5));
    // Get looked at the disk; this asks IniFile, which must not go on answering with the change
    // that failed.
    VerifyEntries({1, 2, 3, 4, 5});
  }
};

// The class has Q_OBJECT but stands in a .cpp file, so its moc file is included here, after the
// definition.
KD_TEST(AppEntriesTest)
#include "AppEntriesTest.moc"
