/*
 * Follows a desktop entry from its text to a command line and an icon. Parsing picks the keys of
 * the entry's own group in the best matching language, and the locale for that is derived from the
 * environment. Expanding turns Exec into a list of words with the files put in, or into no value
 * when nothing can be run. Further tests cover the reasons an entry cannot start and the lookup of
 * its icon. The environment and the icon theme are shared by the whole process, so the tests that
 * need them set their own values first.
 */
#include "helpers/ProcessEnv.h"
#include "platform/files/DesktopEntry.h"
#include "platform/files/Icons.h"
#include "support/FileHelpers.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QIcon>
#include <QTemporaryDir>
#include <QTest>

// Lets the optional word list be used as a column of test data.
Q_DECLARE_METATYPE(std::optional<QStringList>)

namespace {

using testfiles::Write;

// QImage does not create missing folders when saving, so they are made first. Each image has a
// single colour, so one pixel is enough to tell which file was loaded.
QString SolidPng(const QString& path, QColor colour, int side = 48) {
  QDir().mkpath(QFileInfo(path).path());
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(colour);
  image.save(path);
  return path;
}

}  // namespace

class DesktopEntryTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The text mixes in what a reader could trip over: blanks around the equals sign, escapes, a
  // repeated key and a second group that uses the same key names.
  void readsTheKeysOfItsOwnGroup() {
    const QByteArray text =
        "# comment\n"
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Editor\n"
        "Name[de]=Bearbeiter\n"
        "Name[de_AT]=Editor aus Wien\n"
        "Name[sr@latin]=Urednik\n"
        "GenericName=Text Editor\n"
        "GenericName[de]=Texteditor\n"
        "Comment[de]=Texte bearbeiten\n"
        "Keywords=text;\n"
        "Keywords[de]=Text;Notiz\\;Liste;;\n"
        "Categories=Utility;TextEditor;\n"
        "OnlyShowIn=GNOME;X-Kd\n"
        "NotShowIn=KDE;\n"
        "Exec = edit\\s--new %F \n"
        "Exec=second-wins-not\n"
        "TryExec=edit\n"
        "Path=/srv/work\\\\dir\n"
        "Icon=accessories-text-editor\n"
        "Terminal=true\n"
        "NoDisplay=true\n"
        "[Desktop Action New]\n"
        "Name=Action\n"
        "Exec=action\n"
        "Hidden=true\n";
    // There is no value for de_CH, so the localised keys fall back to plain de; the de_AT name
    // belongs to another country and is passed over.
    const std::optional<TDesktopEntry> entry = ParseDesktopEntry(text, QStringLiteral("de_CH"));
    QVERIFY(entry.has_value());
    QCOMPARE(entry->Type, QStringLiteral("Application"));
    QCOMPARE(entry->Name, QStringLiteral("Bearbeiter"));
    QCOMPARE(entry->GenericName, QStringLiteral("Texteditor"));
    QCOMPARE(entry->Comment, QStringLiteral("Texte bearbeiten"));
    // The escaped semicolon stays in its keyword, and the empty element left by the doubled one at
    // the end is dropped.
    QCOMPARE(entry->Keywords, QStringList({"Text", "Notiz;Liste"}));
    QCOMPARE(entry->Categories, QStringList({"Utility", "TextEditor"}));
    QCOMPARE(entry->OnlyShowIn, QStringList({"GNOME", "X-Kd"}));
    QCOMPARE(entry->NotShowIn, QStringList({"KDE"}));
    // The first of two Exec lines counts. The blanks around its value are cut and the escape \s
    // becomes a space, so the result has no blank at the end.
    QCOMPARE(entry->Exec, QStringLiteral("edit --new %F"));
    QCOMPARE(entry->TryExec, QStringLiteral("edit"));
    QCOMPARE(entry->Path, QStringLiteral("/srv/work\\dir"));
    QCOMPARE(entry->Icon, QStringLiteral("accessories-text-editor"));
    QVERIFY(entry->Terminal);
    QVERIFY(entry->NoDisplay);
    QVERIFY(!entry->Hidden);  // the action's key is not the entry's

    // The best locale the entry has: country, then modifier, then language.
    QCOMPARE(ParseDesktopEntry(text, QStringLiteral("de_AT"))->Name, QStringLiteral("Editor aus Wien"));
    QCOMPARE(ParseDesktopEntry(text, QStringLiteral("sr_RS@latin"))->Name, QStringLiteral("Urednik"));
    // A language the entry lacks and an empty locale both give the key without a locale.
    QCOMPARE(ParseDesktopEntry(text, QStringLiteral("fr_FR"))->Name, QStringLiteral("Editor"));
    QCOMPARE(ParseDesktopEntry(text, QString())->Name, QStringLiteral("Editor"));

    QVERIFY(!ParseDesktopEntry("[Other]\nName=x\n", {}).has_value());
    // The length is given explicitly because the data starts with a zero byte, at which a plain
    // string would end.
    QVERIFY(!ParseDesktopEntry(QByteArray("\0\xff\xfe[", 4), {}).has_value());
  }

  void theLocaleComesFromTheEnvironment() {
    kdtest::TScopedEnv env;
    // An empty LC_ALL counts as unset, so LC_MESSAGES decides and LANG is not reached. The
    // encoding is cut out while the modifier stays: de_DE.UTF-8@euro gives de_DE@euro.
    env.Set("LC_ALL", QString());
    env.Set("LC_MESSAGES", QStringLiteral("de_DE.UTF-8@euro"));
    env.Set("LANG", QStringLiteral("fr_FR.UTF-8"));
    QCOMPARE(DesktopEntryLocale(), QStringLiteral("de_DE@euro"));
    // C stands for no translation, so the locale is empty although LC_MESSAGES still names one.
    env.Set("LC_ALL", QStringLiteral("C"));
    QCOMPARE(DesktopEntryLocale(), QString());
  }

  void execLinesExpand_data() {
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<std::optional<QStringList>>("expected");
    using L = QStringList;
    // Wraps the words of a line that can be run; an empty optional in a row means that the line
    // yields no command.
    const auto ok = [](const L& words) { return std::optional<L>(words); };
    QTest::newRow("one file code") << "prog %f" << L{"a"} << ok({"prog", "a"});
    QTest::newRow("every file to a list code") << "prog %U" << L{"a", "b"} << ok({"prog", "a", "b"});
    // The first file code uses up the files, so the later %U vanishes, while the plain word
    // between them stays.
    QTest::newRow("%f and %U pass the files once")
        << "prog %f --rest %U" << L{"doc"} << ok({"prog", "doc", "--rest"});
    QTest::newRow("no files, codes go") << "prog %F -x" << L{} << ok({"prog", "-x"});
    QTest::newRow("no file code: files at the end") << "prog -x" << L{"a"} << ok({"prog", "-x", "a"});
    // A single-file code takes only a; b is not lost but follows as a word of its own.
    QTest::newRow("code inside a word takes the first")
        << "prog --open=%u" << L{"a", "b"} << ok({"prog", "--open=a", "b"});
    // %i becomes two words, the option and the icon name. The quoted %c stays one word despite the
    // space in the name, and %k gives the entry's own path.
    QTest::newRow("icon, name, file, percent")
        << "prog %i \"%c\" %k 50%%" << L{} << ok({"prog", "--icon", "ico", "Two Words", "/e.desktop", "50%"});
    // A file name is not pasted into longer quoted text, where the shell would read it as
    // commands. The code stays as it is and the name is passed as a separate argument.
    QTest::newRow("file code in quoted text stays, files at the end")
        << "sh -c \"cat %f\"" << L{"x; rm y"} << ok({"sh", "-c", "cat %f", "x; rm y"});
    // The quoted code does not use up the files, so %F still gets both: the x joins the first and
    // b becomes its own word.
    QTest::newRow("quoted code stays, a plain one takes the files")
        << "prog '--a=%u' x%F" << L{"a", "b"} << ok({"prog", "--a=%u", "xa", "b"});
    QTest::newRow("a quoted file code alone is the file") << "prog \"%f\"" << L{"a b"} << ok({"prog", "a b"});
    QTest::newRow("deprecated codes go") << "prog %d %D %n %N %v %m" << L{} << ok({"prog"});
    // In double quotes a backslash is dropped before a quote, dollar sign, backslash or backtick.
    // Single quotes keep the double quotes inside them, and outside quotes an escaped space does
    // not end the word.
    QTest::newRow("quoting")
        << "\"/opt/my prog\" \"a \\\"q\\\" \\$x \\\\ \\`\" 'single \"kept\"' back\\ slash" << L{}
        << ok({"/opt/my prog", "a \"q\" $x \\ `", "single \"kept\"", "back slash"});
    // Empty quotes are an argument in their own right, unlike a code with nothing to insert, which
    // leaves no word behind.
    QTest::newRow("empty quoted argument stays") << "prog \"\"" << L{} << ok({"prog", ""});
    QTest::newRow("unclosed quote") << "prog \"open" << L{} << std::optional<L>();
    QTest::newRow("nothing to run") << "  " << L{"a"} << std::optional<L>();
    // With no files the code disappears and no program name is left.
    QTest::newRow("only codes") << "%f" << L{} << std::optional<L>();
  }
  void execLinesExpand() {
    QFETCH(QString, exec);
    QFETCH(QStringList, files);
    QFETCH(std::optional<QStringList>, expected);
    TDesktopEntry entry;
    entry.Exec = exec;
    entry.Name = QStringLiteral("Two Words");
    entry.Icon = QStringLiteral("ico");
    QCOMPARE(ExpandExec(entry, QStringLiteral("/e.desktop"), files), expected);
  }

  void sayWhyAnEntryStartsNothing() {
    QTemporaryDir dir;
    kdtest::TScopedEnv env;
    // The relative element is there to be ignored; kd-tool is found through the temporary folder,
    // which is absolute.
    env.Set("PATH", dir.path() + QStringLiteral(":relative:/usr/bin:/bin"));
    const QString tool = Write(dir.filePath(QStringLiteral("kd-tool")), "#!/bin/sh\n");
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::ExeOwner);
    Write(dir.filePath(QStringLiteral("kd-plain")), "not executable");
    // Gives the reason as text, and an empty string when the entry can start.
    const auto problem = [](const QByteArray& keys) {
      return DesktopEntryProblem(*ParseDesktopEntry("[Desktop Entry]\n" + keys, {}));
    };
    QCOMPARE(problem("Type=Application\nExec=kd-tool %f\nTryExec=kd-tool\n"), QString());
    QCOMPARE(problem("Type=Application\nExec=x\nTryExec=" + tool.toUtf8() + "\n"), QString());
    // The file exists in the PATH but lacks the execute permission, which counts as not installed.
    QVERIFY(
        problem("Type=Application\nExec=x\nTryExec=kd-plain\n").contains(QStringLiteral("not installed")));
    QVERIFY(problem("Type=Application\nExec=x\nTryExec=kd-none\n").contains(QStringLiteral("(kd-none)")));
    QVERIFY(problem("Type=Application\nExec=x\nHidden=true\n").contains(QStringLiteral("deleted")));
    QVERIFY(problem("Type=Link\nURL=x\n").contains(QStringLiteral("starts no program")));
    QVERIFY(problem("Type=Application\n").contains(QStringLiteral("no command")));
    QVERIFY(!DesktopEntryFileProblem(dir.filePath(QStringLiteral("none.desktop"))).isEmpty());
    // A program is found only in the PATH's absolute directories.
    QCOMPARE(ResolveCommand(QStringLiteral("kd-tool")), tool);
    QCOMPARE(ResolveCommand(QStringLiteral("kd-plain")), QString());
  }

  // Icons: a theme name through the icon theme, else the pixmaps folders; an
  // absolute path as an image; the entry file counts as holding one icon.
  void theIconItNames() {
    QTemporaryDir dir;
    kdtest::TScopedEnv env;
    // The theme settings belong to the whole process, so the old ones are kept here and put back
    // at the end.
    const QStringList paths = QIcon::themeSearchPaths();
    const QString theme = QIcon::themeName();
    const QString icons = dir.filePath(QStringLiteral("icons"));
    // The theme needs its index file to be recognised, and the index has to name the folder that
    // holds the image.
    Write(icons + QStringLiteral("/kdfiles/index.theme"),
          "[Icon Theme]\nName=kdfiles\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
    SolidPng(icons + QStringLiteral("/kdfiles/48x48/apps/kd-themed.png"), Qt::red);
    SolidPng(dir.filePath(QStringLiteral("share/pixmaps/kd-pixmap.png")), Qt::green);
    const QString absolute = SolidPng(dir.filePath(QStringLiteral("any/where.png")), Qt::blue);
    env.Set("XDG_DATA_DIRS", dir.filePath(QStringLiteral("share")));
    QIcon::setThemeSearchPaths({icons});
    QIcon::setThemeName(QStringLiteral("kdfiles"));

    // The icons come back 32 pixels wide and high, so 16, 16 is the middle. A missing image gives
    // 0, which equals none of the opaque colours compared here.
    const auto centre = [](const QImage& image) { return image.isNull() ? 0 : image.pixel(16, 16); };
    const auto iconOf = [](const QString& name) {
      TDesktopEntry entry;
      entry.Icon = name;
      return DesktopEntryIcon(entry);
    };
    const QImage themed = iconOf(QStringLiteral("kd-themed"));
    QCOMPARE(themed.size(), QSize(32, 32));
    QCOMPARE(centre(themed), QColor(Qt::red).rgb());
    // A file extension on a theme name does not prevent the match.
    QCOMPARE(centre(iconOf(QStringLiteral("kd-themed.png"))), QColor(Qt::red).rgb());
    QCOMPARE(centre(iconOf(QStringLiteral("kd-pixmap"))), QColor(Qt::green).rgb());
    QCOMPARE(centre(iconOf(absolute)), QColor(Qt::blue).rgb());
    QVERIFY(iconOf(QStringLiteral("kd-nothing")).isNull());
    // The file exists below the temporary folder, but a relative path is not looked up as a file.
    QVERIFY(iconOf(QStringLiteral("any/where.png")).isNull());

    const QString entry = Write(dir.filePath(QStringLiteral("e.desktop")),
                                "[Desktop Entry]\nType=Application\nExec=x\nIcon=kd-themed\n");
    // The icon of this entry is the first entry's file, which does have an icon of its own; that
    // one must not be passed on.
    const QString none = Write(dir.filePath(QStringLiteral("n.desktop")),
                               "[Desktop Entry]\nType=Application\nExec=x\nIcon=" + entry.toUtf8() + "\n");
    QCOMPARE(ExtractIconCount(entry), 1);
    QCOMPARE(centre(ExtractIcon(entry, 0)), QColor(Qt::red).rgb());
    // Index 0 is the single icon, so 1 is out of range and gives a null image.
    QVERIFY(ExtractIcon(entry, 1).isNull());
    QCOMPARE(ExtractIconCount(none), 0);  // an entry is no icon of another
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(theme);
  }
};

KD_TEST(DesktopEntryTest)
#include "DesktopEntryTest.moc"
