/*
 * Runs TIniFile against real files in a temporary directory and checks both the values it returns
 * and the exact bytes it leaves on disk. Put() lays down a file, a TIniFile acts on it, and Get()
 * or a second TIniFile on the same path shows what really reached the disk rather than what the
 * first object remembers. Where a slot has a partner ending in _data, Qt Test calls the partner
 * first to fill a table and then runs the slot once per row. LoadCount() and ReplaceCount() cover
 * what bytes cannot tell: whether an object went to the disk at all.
 */
#include "platform/base/PlatformError.h"
#include "platform/files/IniFile.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <functional>
#include <vector>

namespace {

// The checks return from this helper only, so a failed open or write is recorded but the calling
// test runs on. The destructor of f closes the file, so the bytes are out by the time Put()
// returns. An existing file is truncated and rewritten in place, not swapped for a new one.
void Put(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(f.write(bytes), bytes.size());
}

// A byte literal that may hold NULs.
template <size_t N>
QByteArray Bytes(const char (&text)[N]) {
  // N counts the NUL the compiler adds to the literal, so N - 1 drops that one and keeps those
  // written inside. Building the array from the bare pointer would stop at the first NUL.
  return QByteArray(text, N - 1);
}

// A file that cannot be opened gives the same empty array as an empty file. Tests that must tell
// the two apart ask QFile::exists() instead.
QByteArray Get(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

}  // namespace

// How the profile file reads and writes: names, values, lines, and which
// bytes a write may touch.
class IniFileTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString Path() const { return dir_.filePath(QStringLiteral("kelpdock.ini")); }

 private Q_SLOTS:
  // Qt Test calls this before each test function and again before each row of its table. dir_
  // outlives them all, so without the removal a row that starts with no file would find the one
  // left by the row before. Only Path() is cleared; tests that use other names in dir_ have to
  // look after those themselves.
  void init() { QFile::remove(Path()); }

  // An expected value of DEFAULT means the lookup failed and ReadString() handed back the fallback
  // that reading() passes in. An empty expected value means the key was found with nothing after
  // its "=".
  void reading_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    const QString dflt = QStringLiteral("DEFAULT");
    QTest::newRow("names ignore case") << QByteArray("[SeTTings]\nKEY=v\n") << "settings"
                                       << "key"
                                       << "v";
    // Blanks are dropped on both sides of the comparison: the file's "[ Timer Bar ]" and "\t Key
    // \t" match the requested " Timer Bar" and "Key ", which carry different blanks. The inner
    // blank of "Timer Bar" is part of the name.
    QTest::newRow("blanks around names") << QByteArray("  [ Timer Bar ]  \n\t Key \t=v\n") << " Timer Bar"
                                         << "Key "
                                         << "v";
    // Names lose their outer blanks, values do not: all that follows "=" up to the line end comes
    // back, quotes included.
    QTest::newRow("value as written") << QByteArray("[S]\nK= /switch \"q\" \n") << "S"
                                      << "K"
                                      << " /switch \"q\" ";
    QTest::newRow("first = separates") << QByteArray("[S]\nK=a=b\n") << "S"
                                       << "K"
                                       << "a=b";
    QTest::newRow("empty value is empty") << QByteArray("[S]\nK=\n") << "S"
                                          << "K"
                                          << "";
    QTest::newRow("missing key") << QByteArray("[S]\nJ=1\n") << "S"
                                 << "K" << dflt;
    QTest::newRow("missing section") << QByteArray("[T]\nK=1\n") << "S"
                                     << "K" << dflt;
    QTest::newRow("empty file") << QByteArray() << "S"
                                << "K" << dflt;
    QTest::newRow("; comment") << QByteArray("[S]\n  ;K=1\n") << "S"
                               << "K" << dflt;
    QTest::newRow("# is no comment") << QByteArray("[S]\n#K=1\n") << "S"
                                     << "#K"
                                     << "1";
    QTest::newRow("line without =") << QByteArray("[S]\nK\n") << "S"
                                    << "K" << dflt;
    // [S] and [s] are one name, and only the first of them is searched. K stands in the second, so
    // the default comes back; merging the two would give 3.
    QTest::newRow("first section counts") << QByteArray("[S]\nA=1\n[s]\nA=2\nK=3\n") << "S"
                                          << "K" << dflt;
    QTest::newRow("first key counts") << QByteArray("[S]\nK=1\nk=2\n") << "S"
                                      << "K"
                                      << "1";
    QTest::newRow("keys before any section") << QByteArray("K=top\n[S]\nA=1\n") << "S"
                                             << "K" << dflt;
    // "[T" is no header, so S stays open and K=2 still belongs to it.
    QTest::newRow("[ without ] opens nothing") << QByteArray("[S]\n[T\nK=2\n") << "S"
                                               << "K"
                                               << "2";
    QTest::newRow("text after ]") << QByteArray("[S] ; note\nK=2\n") << "S"
                                  << "K"
                                  << "2";
    QTest::newRow("lone CR ends lines") << QByteArray("[S]\rA=1\rK=2") << "S"
                                        << "K"
                                        << "2";
    QTest::newRow("CR LF ends lines") << QByteArray("[S]\r\nK=2\r\n") << "S"
                                      << "K"
                                      << "2";
    // The mark is skipped at the very start of the file; if it were taken as text, the first line
    // would not begin with "[" and section S would be lost. The next row shows that further on it
    // is an ordinary character and stays in the value.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[S]\nK=2\n") << "S"
                                     << "K"
                                     << "2";
    QTest::newRow("byte-order mark in a value") << QByteArray("[S]\nK=\xEF\xBB\xBFv\n") << "S"
                                                << "K" << QString(QChar(0xFEFF)) + QStringLiteral("v");
    QTest::newRow("NUL ends a value") << Bytes("[S]\nK=ab\0cd\n") << "S"
                                      << "K"
                                      << "ab";
    QTest::newRow("value cut at 255") << "[S]\nK=" + QByteArray(300, 'x') << "S"
                                      << "K" << QString(255, u'x');
    // "é" takes two bytes in UTF-8, so this value is 600 bytes long. A limit counted in bytes
    // would leave 127 characters, not the 255 expected here.
    QTest::newRow("cut counts characters") << "[S]\nK=" + QString(300, u'\u00e9').toUtf8() << "S"
                                           << "K" << QString(255, u'\u00e9');
    QTest::newRow("letters beyond ASCII ignore case")
        << QString::fromUtf8("[\u00c4rger]\n\u00dcber=1\n").toUtf8() << QString::fromUtf8("\u00e4RGER")
        << QString::fromUtf8("\u00fcBER") << "1";
    // The requested name has 200 letters and the one in the file 127, and they match because the
    // request is cut to 127 before the comparison. A name of 128 letters in the file is left out
    // of the listing in readSectionListsReadableKeysInFileOrder().
    QTest::newRow("names used up to 127") << "[S]\n" + QByteArray(127, 'k') + "=1\n"
                                          << "S" << QString(200, u'k') << "1";
    // Bytes that are no valid UTF-8, in names and values alike, must not keep the lines after them
    // from being found.
    QTest::newRow("invalid UTF-8 elsewhere") << QByteArray("[S]\n\xff\xfe=\xc3\n\xc3(\nK=ok\n") << "S"
                                             << "K"
                                             << "ok";
  }
  void reading() {
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    Put(Path(), file);
    TIniFile ini(Path());
    QCOMPARE(ini.ReadString(section, key, QStringLiteral("DEFAULT")), expected);
  }

  // 77 is the default integers() passes to ReadInteger(), so it marks the texts that are refused
  // whole. "12abc" gives 77 and not 12: a number with anything but blanks around it does not
  // count.
  void integers_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("decimal") << QByteArray("12") << 12;
    QTest::newRow("negative") << QByteArray("-16") << -16;
    QTest::newRow("plus") << QByteArray("+5") << 5;
    QTest::newRow("blanks") << QByteArray(" 42\t") << 42;
    QTest::newRow("hex") << QByteArray("0x00FF0000") << 0xFF0000;
    QTest::newRow("hex any case") << QByteArray("0XfF") << 255;
    // Hex covers all 32 bits and is taken as a signed pattern: 0xFFFFFFF0 is 4294967280, less 2^32
    // makes -16. Decimal gets no such wrap, so 2147483648, one above the largest int, falls back
    // to the default below.
    QTest::newRow("hex all bits") << QByteArray("0xFFFFFFF0") << -16;
    QTest::newRow("smallest") << QByteArray("-2147483648") << INT32_MIN;
    QTest::newRow("empty") << QByteArray("") << 77;
    QTest::newRow("text") << QByteArray("abc") << 77;
    QTest::newRow("trailing text") << QByteArray("12abc") << 77;
    QTest::newRow("bare 0x") << QByteArray("0x") << 77;
    QTest::newRow("too big") << QByteArray("2147483648") << 77;
    // This needs 33 bits, so the default is returned instead of the low 32 bits, which would be 0.
    QTest::newRow("hex too big") << QByteArray("0x100000000") << 77;
    QTest::newRow("huge") << QByteArray(5000, '9') << 77;
  }
  void integers() {
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    Put(Path(), "[S]\nN=" + value + "\n");
    TIniFile ini(Path());
    QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("N"), 77), expected);
  }

  void booleansAndNumbersAreWrittenPlainly() {
    Put(Path(), "[S]\nB=7\nZ=0\nT=yes\n");
    TIniFile ini(Path());
    const QString s = QStringLiteral("S");
    // A number other than 0 is true, so B=7 gives true against a default of false, and Z=0 gives
    // false against a default of true. "yes" is not a number: the true that comes back for T is
    // the default, not a reading of the word.
    QCOMPARE(ini.ReadBool(s, QStringLiteral("B"), false), true);
    QCOMPARE(ini.ReadBool(s, QStringLiteral("Z"), true), false);
    QCOMPARE(ini.ReadBool(s, QStringLiteral("T"), true), true);
    QCOMPARE(ini.ReadBool(s, QStringLiteral("none"), false), false);
    ini.WriteBool(s, QStringLiteral("B"), true);
    ini.WriteBool(s, QStringLiteral("Z"), false);
    // Written as a difference because 2147483648 does not fit an int, so "-2147483648" would be
    // the negation of a wider literal.
    ini.WriteInteger(s, QStringLiteral("N"), -2147483647 - 1);
    ini.WriteInteger(s, QStringLiteral("C"), 0x00FF0000);
    // Existing keys change in their places and new ones follow at the end of the section. Hex does
    // not survive a write: 0x00FF0000 is stored as 16711680. T=yes was only read, so it keeps its
    // text.
    QCOMPARE(Get(Path()), QByteArray("[S]\nB=1\nZ=0\nT=yes\nN=-2147483648\nC=16711680\n"));
  }

  // Each row gives the whole file before and after one WriteString(), so a byte changed outside
  // the written line fails the row too.
  void writing_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("replaced where it stands") << QByteArray("; c\n[S]\nA=1\nB=2\n\n[T]\nA=3\n") << "S"
                                              << "A"
                                              << "9" << QByteArray("; c\n[S]\nA=9\nB=2\n\n[T]\nA=3\n");
    // The line is kept up to and including its "=", here "  a =", and all after it is replaced,
    // old blanks as well. The caller's spelling "A" does not replace the file's "a".
    QTest::newRow("name kept as written") << QByteArray("[s]\n  a = old  \n") << "S"
                                          << "A"
                                          << "new" << QByteArray("[s]\n  a =new\n");
    // A comment counts as a non-blank line, so B goes below "; note". The two blank lines stay
    // between it and [T], which keeps the sections apart as they were.
    QTest::newRow("new key after last non-blank line")
        << QByteArray("[S]\nA=1\n; note\n\n\n[T]\n") << "s"
        << "B"
        << "x" << QByteArray("[S]\nA=1\n; note\nB=x\n\n\n[T]\n");
    QTest::newRow("new key in a header-only section") << QByteArray("[S]\n\n[T]\n") << "S"
                                                      << "B"
                                                      << "x" << QByteArray("[S]\nB=x\n\n[T]\n");
    QTest::newRow("new section at the end") << QByteArray("[S]\nA=1\n") << "T"
                                            << "B"
                                            << "x" << QByteArray("[S]\nA=1\n\n[T]\nB=x\n");
    // A new section is set off by one blank line, but a file that already ends in one gets no
    // second.
    QTest::newRow("after a blank line no other") << QByteArray("[S]\nA=1\n\n") << "T"
                                                 << "B"
                                                 << "x" << QByteArray("[S]\nA=1\n\n[T]\nB=x\n");
    QTest::newRow("no final line end, new key") << QByteArray("[S]\nA=1") << "S"
                                                << "B"
                                                << "x" << QByteArray("[S]\nA=1\nB=x\n");
    // Three things are added in front of the new key: the line end that ";c" lacks, a blank line,
    // and the header. Without the first, the header would run on as part of the comment.
    QTest::newRow("no final line end, new section") << QByteArray("[S]\n;c") << "T"
                                                    << "B"
                                                    << "x" << QByteArray("[S]\n;c\n\n[T]\nB=x\n");
    // A replaced line keeps its own ending, and here that is none, so no line end is added.
    QTest::newRow("no final line end, replaced") << QByteArray("[S]\nA=1") << "S"
                                                 << "A"
                                                 << "22" << QByteArray("[S]\nA=22");
    QTest::newRow("CR LF file") << QByteArray("[S]\r\nA=1\r\n") << "S"
                                << "B"
                                << "x" << QByteArray("[S]\r\nA=1\r\nB=x\r\n");
    // Added lines take the file's own kind of line end, for the blank line and the header as well
    // as the key: "\r" alone makes the blank line before [T].
    QTest::newRow("CR file") << QByteArray("[S]\rA=1\r") << "T"
                             << "B"
                             << "x" << QByteArray("[S]\rA=1\r\r[T]\rB=x\r");
    QTest::newRow("mixed line ends") << QByteArray("[S]\r\nA=1\nB=2\r") << "S"
                                     << "A"
                                     << "3" << QByteArray("[S]\r\nA=3\nB=2\r");
    // The line above [S] belongs to no section, so writing S/top cannot replace it and adds a new
    // key under [S].
    QTest::newRow("keys before any section") << QByteArray("top=1\n[S]\n") << "S"
                                             << "top"
                                             << "x" << QByteArray("top=1\n[S]\ntop=x\n");
    QTest::newRow("first of two sections") << QByteArray("[S]\nA=1\n[S]\nA=2\n") << "S"
                                           << "A"
                                           << "9" << QByteArray("[S]\nA=9\n[S]\nA=2\n");
    // Outer blanks are dropped from both names before they are written but kept in the value,
    // giving "A= v ". The empty "before" also makes this the row where the file has to be created.
    QTest::newRow("blanks around requested names") << QByteArray() << " S "
                                                   << "\tA "
                                                   << " v " << QByteArray("[S]\nA= v \n");
    // CR, LF and NUL each become one blank, so the value stays on its line and cannot open a
    // section. "a\r\n[Evil]" turns into "a", two blanks and "[Evil]", and the closing NUL leaves
    // the blank at the end.
    QTest::newRow("no injection") << QByteArray("[S]\n") << "S"
                                  << "A" << QString::fromUtf8(Bytes("a\r\n[Evil]\nX=1\0"))
                                  << QByteArray("[S]\nA=a  [Evil] X=1 \n");
    // The lines around the key must be carried over as raw bytes. Decoding the file to text and
    // encoding it again would replace \xff, which is no valid UTF-8.
    QTest::newRow("unknown bytes survive") << Bytes("\xff\xfe\x01 junk\n[S]\nA=1\n\0\x02\xc3(\n[T]\n") << "S"
                                           << "A"
                                           << "2" << Bytes("\xff\xfe\x01 junk\n[S]\nA=2\n\0\x02\xc3(\n[T]\n");
    QTest::newRow("UTF-8 value") << QByteArray("[S]\n") << "S"
                                 << "A" << QString::fromUtf8("\u00e9t\u00e9")
                                 << QByteArray("[S]\nA=\xc3\xa9t\xc3\xa9\n");
  }
  void writing() {
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    if (!before.isEmpty()) Put(Path(), before);
    TIniFile ini(Path());
    ini.WriteString(section, key, value);
    QCOMPARE(Get(Path()), after);
    // A fresh reader finds what was written, line breaks flattened.
    TIniFile again(Path());
    // Repeats the flattening expected of WriteString(), one blank per character, so that rows with
    // line breaks can be compared with what a fresh reader returns.
    const QString flat = QString(value).replace(u'\r', u' ').replace(u'\n', u' ').replace(QChar(0), u' ');
    QCOMPARE(again.ReadString(section, key, QStringLiteral("DEFAULT")), flat);
  }

  // After its own replacement a reader keeps the lines it wrote instead of
  // reading them again: it must go on exactly as one that reads the file
  // afresh before every write.
  void goesOnAfterItsOwnWriteAsAFreshReader_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("plain") << QByteArray("; c\n[S]\nA=1\n\n[T]\nA=3\n");
    QTest::newRow("no file") << QByteArray();
    QTest::newRow("no final line end") << QByteArray("[S]\nA=1");
    QTest::newRow("comment last, no line end") << QByteArray("[S]\nA=1\n;c");
    QTest::newRow("lone CR last, LF file") << QByteArray("[S]\nA=1\r");
    // The first step adds section S after a line that ends in a lone CR. If a blank line made of
    // LF alone followed it, the two bytes would read back as a single CR LF, and the lines kept in
    // memory would no longer be those in the file.
    QTest::newRow("lone CR last, another section") << QByteArray("[T]\nA=1\r");
    QTest::newRow("CR LF first, LF after") << QByteArray("[S]\r\nA=1\r\n[T]\nB=2\n");
    QTest::newRow("blank lines everywhere") << QByteArray("\n\n[S]\n\nA=1\n\n\n[T]\n\n");
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[S]\nA=1\n");
    QTest::newRow("header last, no line end") << QByteArray("[T]\nA=1\n[S]");
  }
  void goesOnAfterItsOwnWriteAsAFreshReader() {
    QFETCH(QByteArray, before);
    const QString keptPath = dir_.filePath(QStringLiteral("kept.ini"));
    const QString freshPath = dir_.filePath(QStringLiteral("fresh.ini"));
    QFile::remove(keptPath);
    QFile::remove(freshPath);
    if (!before.isEmpty()) {
      Put(keptPath, before);
      Put(freshPath, before);
    }
    const QString s = QStringLiteral("S"), t = QStringLiteral("T"), u = QStringLiteral("U");
    // A key that begins with the byte-order mark character. It is written beside a plain K in the
    // same section, so kept lines that handle the mark differently from a fresh reading would show
    // up.
    const QString bomKey = QString(QChar(0xFEFF)) + QStringLiteral("K");
    // The order matters, as each step works on what the ones before left: S is erased after it
    // gained B, comes back in the first batch, and only then is swapped with U. New steps are best
    // judged against that running state.
    const std::vector<std::function<void(TIniFile&)>> steps{
        [&](TIniFile& ini) { ini.WriteString(s, QStringLiteral("B"), QStringLiteral("x")); },
        [&](TIniFile& ini) { ini.WriteString(t, QStringLiteral("E"), QStringLiteral("1")); },
        [&](TIniFile& ini) { ini.EraseSection(s); },
        [&](TIniFile& ini) { ini.WriteString(u, QStringLiteral("K"), QStringLiteral("v")); },
        [&](TIniFile& ini) { ini.WriteString(t, QStringLiteral("A"), QStringLiteral("2")); },
        [&](TIniFile& ini) { ini.WriteString(u, bomKey, QStringLiteral("mark")); },
        [&](TIniFile& ini) { ini.WriteString(u, QStringLiteral("K"), QStringLiteral("w")); },
        [&](TIniFile& ini) {
          // T is erased and written again before Commit(), so the second call has to build on
          // lines the same batch has already changed.
          TIniBatch batch(ini);
          ini.EraseSection(t);
          ini.WriteString(s, QStringLiteral("A"), QStringLiteral("back"));
          ini.WriteString(t, QStringLiteral("C"), QStringLiteral("3"));
          batch.Commit();
        },
        [&](TIniFile& ini) { ini.WriteString(s, QStringLiteral("D"), QStringLiteral("4")); },
        [&](TIniFile& ini) {
          ini.RenameSections({{s, u}, {u, s}});
        },
        [&](TIniFile& ini) {
          // One section found under two names, and a header renamed twice in one write.
          TIniBatch batch(ini);
          ini.RenameSections({{u, t}, {u.toLower(), s}});
          ini.RenameSections({{s, u}, {t, s}});
          batch.Commit();
        },
        [&](TIniFile& ini) { ini.WriteString(u, QStringLiteral("E"), QStringLiteral("5")); },
    };
    // This object lives through all the steps, while "fresh" is made anew for each one and so has
    // nothing to remember.
    TIniFile kept(keptPath);
    for (size_t step = 0; step < steps.size(); ++step) {
      steps[step](kept);
      TIniFile fresh(freshPath);
      steps[step](fresh);
      QCOMPARE(Get(keptPath), Get(freshPath));
      // Equal bytes do not prove that kept still holds the right lines in memory. Its sections are
      // therefore compared with those of a reader that has just taken them from the file.
      TIniFile reader(freshPath);
      for (const QString& section : {s, t, u})
        QCOMPARE(kept.ReadSectionValues(section), reader.ReadSectionValues(section));
    }
    // Shows that the steps really ran on remembered lines: one load at the first use and none
    // after its own writes. With no file at the start there is nothing to load, and the count
    // stays 0 to the end.
    QCOMPARE(kept.LoadCount(), uint64_t(before.isEmpty() ? 0 : 1));
  }

  void whatIsWrittenReadsBackUnchanged() {
    TIniFile ini(Path());
    // Text that would be a comment or a header at the start of a line is harmless behind "=". The
    // string of 255 letters is the longest that is not cut on reading, and the last value has to
    // come back empty, not as the default "D".
    const QStringList values{QStringLiteral(" /switch"), QStringLiteral("\"quoted\""), QStringLiteral("a=b"),
                             QStringLiteral("  "),       QStringLiteral("tail  "),     QStringLiteral(";not"),
                             QStringLiteral("[x]"),      QString(255, u'v'),           QString()};
    for (int i = 0; i < values.size(); ++i)
      ini.WriteString(QStringLiteral("S"), QString::number(i), values[i]);
    TIniFile fresh(Path());
    for (int i = 0; i < values.size(); ++i)
      QCOMPARE(fresh.ReadString(QStringLiteral("S"), QString::number(i), QStringLiteral("D")), values[i]);
  }

  // A name that would read back as another key or section, or as a comment,
  // is refused whole: the platform's error, and the file as it was.
  void namesThatWouldNotReadBackAreRefused_data() {
    // What the lines would turn into: "A=B" reads back as key A, and "T]x" gives the header
    // "[T]x]", which names T. "S] [U" gives "[S] [U]", which names S, since text after the first
    // "]" is ignored.
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::newRow("key holding =") << "S"
                                   << "A=B";
    QTest::newRow("key starting with [") << "S"
                                         << "[T]";
    QTest::newRow("key starting with [ after blanks") << "S"
                                                      << "  [T";
    QTest::newRow("key starting with ;") << "S"
                                         << ";A";
    QTest::newRow("new section holding ]") << "T]x"
                                           << "A";
    QTest::newRow("] closing a header early") << "S] [U"
                                              << "A";
  }
  void namesThatWouldNotReadBackAreRefused() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    const QByteArray before = "[S]\nA=1\n";
    Put(Path(), before);
    TIniFile ini(Path());
    // The second round uses the same object, so a refused write that left something behind in its
    // kept lines would show up there.
    for (int i = 0; i < 2; ++i) {
      QString message;
      try {
        // The "]" in the value matters for the key "  [T": the line "  [T=v]" would be a header.
        // If nothing is thrown, message stays empty and the comparison below fails.
        ini.WriteString(section, key, QStringLiteral("v]"));
      } catch (const EPlatformError& e) {
        message = e.Message();
      }
      QCOMPARE(message, QStringLiteral("Unable to write to ") + Path());
      QCOMPARE(Get(Path()), before);
    }
    // The value is now "1", so "  [T=1" would not even close a header, yet it is refused as well:
    // the name alone decides.
    QVERIFY_THROWS_EXCEPTION(EPlatformError, ini.WriteInteger(section, key, 1));
    QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("A"), {}), QStringLiteral("1"));
    QCOMPARE(ini.ReadSection(QStringLiteral("S")), QStringList{QStringLiteral("A")});
  }

  // What reads back as itself is written: "]" in a key, "=" in a section.
  void namesWithBracketsThatReadBackAreWritten() {
    TIniFile ini(Path());
    ini.WriteString(QStringLiteral("a=b"), QStringLiteral("x]y"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("[c"), QStringLiteral("k;"), QStringLiteral("2"));
    // The first "]" closes a header, so "[[c]" names "[c". "x]y" and "k;" are fine as keys because
    // only the first character of a line makes it a header or a comment.
    QCOMPARE(Get(Path()), QByteArray("[a=b]\nx]y=1\n\n[[c]\nk;=2\n"));
    TIniFile fresh(Path());
    QCOMPARE(fresh.ReadString(QStringLiteral("a=b"), QStringLiteral("x]y"), {}), QStringLiteral("1"));
    QCOMPARE(fresh.ReadString(QStringLiteral("[c"), QStringLiteral("k;"), {}), QStringLiteral("2"));
  }

  void emptyNamesReadDefaultsAndWriteNothing() {
    TIniFile ini(Path());
    ini.WriteString(QString(), QStringLiteral("A"), QStringLiteral("1"));
    // A key of blanks alone is trimmed to nothing and counts as empty. Neither write may even
    // create the file.
    ini.WriteString(QStringLiteral("S"), QStringLiteral("  "), QStringLiteral("1"));
    QVERIFY(!QFile::exists(Path()));
    // Here the file does hold a section and a key with empty names, and they still must not be
    // found.
    Put(Path(), "[]\n=1\n");
    QCOMPARE(ini.ReadString(QString(), QString(), QStringLiteral("D")), QStringLiteral("D"));
    QCOMPARE(ini.ReadSection(QString()), QStringList());
  }

  void eraseSection() {
    Put(Path(), "; head\n[S]\nA=1\n; inside\n\n[T]\nB=2\n\n[s]\nC=3\n[U]\nD=4\n");
    TIniFile ini(Path());
    ini.EraseSection(QStringLiteral("S"));
    // Both [S] and the later [s] go, each with its comments and blank lines up to the next header;
    // "; head" stands before the section and stays. If only the first went, the second would start
    // to count and C would read as 3.
    QCOMPARE(Get(Path()), QByteArray("; head\n[T]\nB=2\n\n[U]\nD=4\n"));
    QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("C"), QStringLiteral("D")),
             QStringLiteral("D"));
    // Erasing what is not there does not touch the file at all.
    const uint64_t replaced = ini.ReplaceCount();
    ini.EraseSection(QStringLiteral("Nothing"));
    QCOMPARE(ini.ReplaceCount(), replaced);
    // The last section goes with its lines; a new section follows cleanly.
    ini.EraseSection(QStringLiteral("U"));
    // With U gone the file ends in the blank line after B=2, so the header of V follows it without
    // another one.
    ini.WriteString(QStringLiteral("V"), QStringLiteral("E"), QStringLiteral("5"));
    QCOMPARE(Get(Path()), QByteArray("; head\n[T]\nB=2\n\n[V]\nE=5\n"));
  }

  // Only the key's lines go, every one of its name in the section that
  // counts (so that no later duplicate starts to count); comments, other
  // keys, other sections of the same name and line ends stay as they were.
  void deleteKey_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("between others") << QByteArray("[S]\n; c\nA=1\nK=x\nB=2\n\n[T]\nK=y\n")
                                    << QByteArray("[S]\n; c\nA=1\nB=2\n\n[T]\nK=y\n");
    // " k =1" and "K=2" both go, as removing only the first would bring the second to light. K=3
    // stays because its section is the second of that name and is not searched.
    QTest::newRow("any case, with its duplicates")
        << QByteArray("[s]\n k =1\nA=1\nK=2\n[S]\nK=3\n") << QByteArray("[s]\nA=1\n[S]\nK=3\n");
    // A=1 keeps its CR LF although it is now the last line.
    QTest::newRow("last line without a line end")
        << QByteArray("[S]\r\nA=1\r\nK=x") << QByteArray("[S]\r\nA=1\r\n");
    // The header stays when its last key goes; only EraseSection() removes a section.
    QTest::newRow("the section's only key") << QByteArray("[S]\nK=\n[T]\n") << QByteArray("[S]\n[T]\n");
  }
  void deleteKey() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    Put(Path(), before);
    TIniFile ini(Path());
    ini.DeleteKey(QStringLiteral("S"), QStringLiteral("K"));
    QCOMPARE(Get(Path()), after);
    QCOMPARE(TIniFile(Path()).ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("none")),
             QStringLiteral("none"));
  }

  void deletingWhatIsNotThereLeavesTheFileAlone() {
    Put(Path(), "[S]\nA=1\n");
    TIniFile ini(Path());
    // The misses in turn: a key not in its section, a section not in the file, and empty names.
    // None of them may replace the file, not even with equal bytes.
    ini.DeleteKey(QStringLiteral("S"), QStringLiteral("K"));
    ini.DeleteKey(QStringLiteral("T"), QStringLiteral("A"));
    ini.DeleteKey(QString(), QString());
    QCOMPARE(ini.ReplaceCount(), uint64_t(0));
    QFile::remove(Path());
    // A new object that has never seen the file, so the delete starts from nothing and must not
    // create one.
    TIniFile none(Path());
    none.DeleteKey(QStringLiteral("S"), QStringLiteral("A"));
    QVERIFY(!QFile::exists(Path()));
  }

  // Names are swapped at once; a header keeps its spacing and what follows
  // it; a section left under one of the names goes.
  void renameSections() {
    Put(Path(), "[A]\n; a\nX=1\n [ b ] ; note\nX=2\n[a]\nX=dup\n[C]\nX=3\n[D]\nX=4\n");
    TIniFile ini(Path());
    // One after the other, the first two renames would turn A into B and then both back into A.
    // Taken at once, [A] becomes [B] and " [ b ] ; note" becomes " [ A ] ; note". The duplicate
    // [a] goes because its name now belongs to another section, and [C] goes as the target of a
    // rename although Missing does not exist.
    ini.RenameSections({{u"A", u"B"}, {u"B", u"A"}, {u"Missing", u"C"}});
    QCOMPARE(Get(Path()), QByteArray("[B]\n; a\nX=1\n [ A ] ; note\nX=2\n[D]\nX=4\n"));
    QCOMPARE(ini.ReadString(QStringLiteral("b"), QStringLiteral("X"), {}), QStringLiteral("1"));
    QCOMPARE(ini.ReadSections(), (QStringList{"B", "A", "D"}));
    QVERIFY(ini.SectionExists(QStringLiteral("d")));
    QVERIFY(!ini.SectionExists(QStringLiteral("C")));
    // "[E]]" would read back as E, so the rename is refused. The list after it shows that the
    // object's own lines kept D.
    QVERIFY_THROWS_EXCEPTION(EPlatformError, ini.RenameSections({{u"D", u"E]"}}));
    QCOMPARE(ini.ReadSections(), (QStringList{"B", "A", "D"}));
  }

  void readSectionListsReadableKeysInFileOrder() {
    // Left out are an empty value, a comment, a line without "=", a later duplicate, a name over
    // 127 letters and "nul", whose value ends at its NUL and so is empty. C stays because its
    // value is one blank. ReadString() would return the empty value as found; only the listings
    // skip it.
    Put(Path(), "[S]\nZed=1\nempty=\nB=x=y\n;c=1\nnoeq\nzed=dup\n C = \n" + QByteArray(128, 'k') + "=long\n" +
                    Bytes("nul=\0x\n[T]\nT=1\n"));
    TIniFile ini(Path());
    QCOMPARE(ini.ReadSection(QStringLiteral("s")), (QStringList{"Zed", "B", "C"}));
    QCOMPARE(ini.ReadSection(QStringLiteral("none")), QStringList());
    using Pairs = QList<QPair<QString, QString>>;
    QCOMPARE(ini.ReadSectionValues(QStringLiteral("S")), (Pairs{{"Zed", "1"}, {"B", "x=y"}, {"C", " "}}));
  }

  void unchangedWritesLeaveTheFileAlone() {
    Put(Path(), "[S]\nA=1\n");
    TIniFile ini(Path());
    // Writing the value that is already there is no change, so the file is not replaced. The
    // second write shows that the counter does move when the text differs.
    ini.WriteString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("1"));
    QCOMPARE(ini.ReplaceCount(), uint64_t(0));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("2"));
    QCOMPARE(ini.ReplaceCount(), uint64_t(1));
  }

  void changesByAnotherProgramAreReadAfresh() {
    Put(Path(), "[S]\nA=1\n");
    TIniFile ini(Path());
    QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("A"), {}), QStringLiteral("1"));
    for (int i = 0; i < 10; ++i) ini.ReadString(QStringLiteral("S"), QStringLiteral("A"), {});
    // Eleven reads, one load: while the file stays the same, reads are answered from memory.
    QCOMPARE(ini.LoadCount(), uint64_t(1));

    // Edited in place, same size; only the times tell.
    Put(Path(), "[S]\nA=2\n");
    // Two writes in quick succession can end up with the same time stamp, so access and
    // modification time are set by hand. 1000 seconds after the epoch lies before the first write,
    // so looking only for a newer time would miss the change.
    struct timespec times[2] = {{1000, 0}, {1000, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(Path()).constData(), times, 0), 0);
    QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("A"), {}), QStringLiteral("2"));

    // Replaced by another file under our feet.
    const QString other = dir_.filePath(QStringLiteral("other.ini"));
    // Made in the same directory because rename() cannot move a file to another file system. It
    // puts a different file under the old name in one step.
    Put(other, "[S]\nA=3\nB=4\n");
    QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(Path()).constData()) == 0);
    QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("A"), {}), QStringLiteral("3"));

    // A write starts from what the file holds now, not from what we read before.
    Put(Path(), "[S]\nA=3\nB=4\nC=5\n");
    // No read comes between the edit and this write. Starting from the remembered lines, the write
    // would drop C=5.
    ini.WriteString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("9"));
    QCOMPARE(Get(Path()), QByteArray("[S]\nA=9\nB=4\nC=5\n"));

    QVERIFY(QFile::remove(Path()));
    // Remembered lines must not outlive the file: once it is gone, the default comes back.
    QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("gone")),
             QStringLiteral("gone"));
  }
};

// The class is defined in a .cpp file, so the moc output that Q_OBJECT needs is included below,
// after the definition it refers to.
KD_TEST(IniFileTest)
#include "IniFileTest.moc"
