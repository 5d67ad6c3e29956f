// `cmake --install` of this build into a prefix of the test's own: the
// desktop entry it writes starts the installed program, whatever characters
// the prefix holds.

#include "platform/files/DesktopEntry.h"
#include "support/TestRegistry.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Each data row installs into a fresh temporary directory, then reads the entry back, checks it
// and expands its command. The installed program is not run: the test ends at its path and
// executable bit.
class InstallTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void theDesktopEntryStartsTheInstalledProgram_data() {
    QTest::addColumn<QString>("prefix");
    QTest::newRow("a blank") << QStringLiteral("my apps");
    // In an Exec line a percent sign starts a field code, and dollar and backquote are special
    // even inside double quotes.
    QTest::newRow("quote, percent, dollar, backquote") << QStringLiteral("it's 100% $HOME `y`");
  }
  void theDesktopEntryStartsTheInstalledProgram() {
    QFETCH(QString, prefix);
    QTemporaryDir dir;
    const QString root = dir.filePath(prefix);
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    // No shell sits between, so `$HOME` and the backquotes reach cmake literally.
    install.start(
        QStringLiteral(KD_CMAKE_COMMAND),
        {QStringLiteral("--install"), QStringLiteral(KD_BUILD_DIR), QStringLiteral("--prefix"), root});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAll().constData());
    const QString file = root + QStringLiteral("/share/applications/kelpdock.desktop");
    const std::optional<TDesktopEntry> entry = ReadDesktopEntry(file);
    QVERIFY(entry);
    QCOMPARE(DesktopEntryProblem(*entry), QString());
    const std::optional<QStringList> command = ExpandExec(*entry, file, {});
    // One element exactly: a prefix split at its blank would give two, ending in "my" and starting
    // with "apps". A match also proves `command` holds a value before it is dereferenced.
    QCOMPARE(command, std::optional<QStringList>(QStringList{root + QStringLiteral("/bin/kelpdock")}));
    QVERIFY(QFileInfo(command->front()).isExecutable());
  }
};

KD_TEST(InstallTest)
#include "InstallTest.moc"
