/*
 * Lists the desktop entries found in the XDG data folders and decides which of them a menu shows.
 * The first test parses single entries and checks the desktop filters alone. The second writes
 * entries into three folders, points the environment at them and compares the listings, so the
 * variables must be set before the listing is asked for. Each entry there stands for one reason to
 * be kept, shadowed or dropped.
 */
#include "helpers/ProcessEnv.h"
#include "platform/files/Applications.h"
#include "support/FileHelpers.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Puts the group header in front, so callers pass only the keys that follow it.
void Write(const QString& path, const QByteArray& keys) {
  testfiles::Write(path, "[Desktop Entry]\n" + keys);
}

// The extra keys come last and so land in the same group; a key given there adds to the three
// fixed ones.
QByteArray App(const QByteArray& name, const QByteArray& more = {}) {
  return "Type=Application\nName=" + name + "\nExec=/bin/true %f\n" + more;
}

}  // namespace

class ApplicationsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void menusShowEntriesForTheirDesktop_data() {
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QString>("desktops");
    QTest::addColumn<bool>("shown");
    QTest::newRow("plain") << QByteArray() << "GNOME" << true;
    QTest::newRow("no display") << QByteArray("NoDisplay=true\n") << "GNOME" << false;
    // One match among the current desktops is enough: X-Kd is not in the list, but GNOME is.
    QTest::newRow("only on ours") << QByteArray("OnlyShowIn=KDE;GNOME;\n") << "X-Kd:GNOME" << true;
    QTest::newRow("only on another") << QByteArray("OnlyShowIn=KDE;\n") << "GNOME" << false;
    // With no current desktop nothing can match OnlyShowIn, so the entry is hidden.
    QTest::newRow("only somewhere, no desktop") << QByteArray("OnlyShowIn=KDE;\n") << "" << false;
    QTest::newRow("not on ours") << QByteArray("NotShowIn=GNOME;\n") << "KDE:GNOME" << false;
    // The list is read the same way without its closing semicolon.
    QTest::newRow("not on another") << QByteArray("NotShowIn=KDE\n") << "GNOME" << true;
  }
  void menusShowEntriesForTheirDesktop() {
    QFETCH(QByteArray, keys);
    QFETCH(QString, desktops);
    QFETCH(bool, shown);
    const std::optional<TDesktopEntry> entry = ParseDesktopEntry("[Desktop Entry]\n" + App("A", keys), {});
    // Skipping empty parts turns an empty desktops string into an empty list, not into a list
    // holding one empty name.
    QCOMPARE(ShownOnDesktops(*entry, desktops.split(u':', Qt::SkipEmptyParts)), shown);
  }

  // Three folders, most important first; ids shadow across them, and the
  // menu's filters and the localised names apply to what is left.
  void listsTheApplicationsOfEveryFolder() {
    QTemporaryDir dir;
    kdtest::TScopedEnv env;
    const QString home = dir.filePath(QStringLiteral("home/applications/"));
    const QString first = dir.filePath(QStringLiteral("first/applications/"));
    const QString second = dir.filePath(QStringLiteral("second/applications/"));
    // The home folder ranks before both folders of XDG_DATA_DIRS, which rank in the order they are
    // written.
    env.Set("XDG_DATA_HOME", dir.filePath(QStringLiteral("home")));
    env.Set("XDG_DATA_DIRS",
            dir.filePath(QStringLiteral("first")) + u':' + dir.filePath(QStringLiteral("second")));
    env.Set("XDG_CURRENT_DESKTOP", QStringLiteral("GNOME"));
    env.Set("LC_ALL", QStringLiteral("de_DE.UTF-8"));

    Write(home + QStringLiteral("mine.desktop"), App("Mine from home"));
    Write(second + QStringLiteral("mine.desktop"), App("Mine shadowed"));
    // Hidden=true removes the id altogether: the entry is not listed itself and still shadows the
    // one in the first folder.
    Write(home + QStringLiteral("gone.desktop"), App("Gone", "Hidden=true\n"));
    Write(first + QStringLiteral("gone.desktop"), App("Gone deleted by the user"));
    // The subfolder becomes part of the id, kd/sub.desktop giving kd-sub.desktop, so this file
    // shadows the one of that name in the second folder.
    Write(first + QStringLiteral("kd/sub.desktop"), App("Sub from a folder"));
    Write(second + QStringLiteral("kd-sub.desktop"), App("Sub shadowed"));
    Write(first + QStringLiteral("local.desktop"), App("Local", "Name[de]=alpha lokal\n"));
    Write(first + QStringLiteral("quiet.desktop"), App("Quiet", "NoDisplay=true\n"));
    Write(first + QStringLiteral("kde.desktop"), App("Kde only", "OnlyShowIn=KDE;\n"));
    // The program does not exist, which keeps the entry out of the Startable list as well as the
    // menu.
    Write(first + QStringLiteral("missing.desktop"), App("Missing", "TryExec=/nonexistent/kd-prog\n"));
    Write(first + QStringLiteral("nameless.desktop"), App(""));
    Write(first + QStringLiteral("link.desktop"), "Type=Link\nName=Link\nURL=https://example.org\n");
    Write(second + QStringLiteral("notes.txt"), App("Not an entry"));
    Write(second + QStringLiteral("zeta.desktop"), App("Zeta", "Keywords=one;two\\;half;\n"));

    const auto describe = [](TApplicationsWanted wanted) {
      QStringList out;
      for (const TDesktopApp& app : ListApplications(wanted)) {
        out << app.Id + u'=' + app.Entry.Name;
      }
      return out;
    };
    // The order follows the localised name without regard to case: alpha lokal comes before Mine,
    // although a capital M has the lower character code.
    QCOMPARE(describe(TApplicationsWanted::Shown),
             QStringList({"local.desktop=alpha lokal", "mine.desktop=Mine from home",
                          "kd-sub.desktop=Sub from a folder", "zeta.desktop=Zeta"}));
    // Called without an argument, the listing gives the same four entries as Shown, and File holds
    // the real path, with the subfolder that the id has folded in.
    QStringList files;
    for (const TDesktopApp& app : ListApplications()) {
      files << QDir(dir.path()).relativeFilePath(app.File);
    }
    QCOMPARE(files, QStringList({"first/applications/local.desktop", "home/applications/mine.desktop",
                                 "first/applications/kd/sub.desktop", "second/applications/zeta.desktop"}));
    // Startable also takes entries the menu leaves out: the one without a name, which sorts first,
    // the NoDisplay one and the one for another desktop.
    QCOMPARE(describe(TApplicationsWanted::Startable),
             QStringList({"nameless.desktop=", "local.desktop=alpha lokal", "kde.desktop=Kde only",
                          "mine.desktop=Mine from home", "quiet.desktop=Quiet",
                          "kd-sub.desktop=Sub from a folder", "zeta.desktop=Zeta"}));
    // Zeta sorts last, so back() is its entry; the escaped semicolon belongs to the second keyword
    // and does not split it.
    QCOMPARE(ListApplications().back().Entry.Keywords, QStringList({"one", "two;half"}));

    // The desktop is looked up again at the next call, so the changed variable takes effect at
    // once.
    env.Set("XDG_CURRENT_DESKTOP", QStringLiteral("KDE"));
    QVERIFY(describe(TApplicationsWanted::Shown).contains(QStringLiteral("kde.desktop=Kde only")));
  }
};

KD_TEST(ApplicationsTest)
#include "ApplicationsTest.moc"
