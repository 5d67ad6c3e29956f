/*
 * Sends WinHelp its commands and looks at the result: the topic at the top of the viewer, the
 * reuse of one window, the message for a file that cannot be opened, and the closing on HELP_QUIT.
 * These tests run the real viewer, apart from the last, which puts a recording one in its place.
 * The viewer outlives a single call, so cleanup quits it after each test and then checks for
 * leftovers.
 */
#include "WindowFixtures.h"
#include "platform/base/Seam.h"
#include "platform/forms/WinHelp.h"
#include "support/ModalHelper.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

namespace {

// KD_BIN_DIR has to be a string literal, because it is joined to the file name at compile time.
QString HelpFile() { return QStringLiteral(KD_BIN_DIR "/KELPDOK.HLP"); }

// The text of the block the viewer scrolled to (the top line of its view).
QString TopLine(QWidget* viewer) {
  // The browser is found by its object name, so the viewer must be open and keep the name
  // HelpText; findChild gives null otherwise.
  auto* browser = viewer->findChild<QTextBrowser*>(QStringLiteral("HelpText"));
  // The point is in viewport coordinates, just inside the top left corner, so the cursor lands in
  // the first visible block however far the text is scrolled.
  const QTextCursor at = browser->cursorForPosition(QPoint(4, 4));
  return at.block().text();
}

}  // namespace

class WinHelpTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cleanup() {
    // Sent whether or not the test left a viewer open, so a test that stops at a failed check does
    // not hand its window to the next one.
    WinHelp(nullptr, QString(), HELP_QUIT, 0);
    const QString left = CheckNoLeftovers();
    QVERIFY2(left.isEmpty(), qPrintable(left));
  }

  void aMissingFileIsReportedByTheViewer() {
    TRecordingMessageBox box;
    ScopedOverride<IMessageBoxService> use(box);
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("KELPDOK.HLP"));
    // The call still returns true for a missing file: the failure is told by the box and by the
    // absence of a window, not by the result.
    QVERIFY(WinHelp(nullptr, missing, HELP_INDEX, 1));
    QCOMPARE(box.Shown.size(), std::size_t(1));
    QCOMPARE(box.Shown[0].Text, QStringLiteral("Cannot find the help file %1.").arg(missing));
    QVERIFY(HelpViewerWindow() == nullptr);
    // A directory of that name is no help file either.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("KELPDOK.HLP")));
    // The path exists now, so a check for mere existence would accept it; the same outcome as
    // before is expected, with a second box.
    QVERIFY(WinHelp(nullptr, missing, HELP_INDEX, 1));
    QCOMPARE(box.Shown.size(), std::size_t(2));
    QVERIFY(HelpViewerWindow() == nullptr);
  }

  void theShippedHelpOpensAtItsIndexAndContents() {
    QVERIFY2(QFile::exists(HelpFile()), qPrintable(HelpFile()));
    QVERIFY(WinHelp(nullptr, HelpFile(), HELP_INDEX, 1));
    QWidget* viewer = HelpViewerWindow();
    QVERIFY(viewer != nullptr);
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Kelpdock Help"));
    // TopLine depends on the laid-out and scrolled text, so the window has to be on screen before
    // it is asked.
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QCOMPARE(TopLine(viewer), QStringLiteral("Index"));
    QVERIFY(WinHelp(nullptr, HelpFile(), HELP_CONTENTS, 2));
    QCOMPARE(HelpViewerWindow(), viewer);  // one viewer window
    QCOMPARE(TopLine(viewer), QStringLiteral("Contents"));
    QVERIFY(WinHelp(nullptr, HelpFile(), HELP_HELPONHELP, 0));
    QCOMPARE(TopLine(viewer), QStringLiteral("Using Help"));
    QVERIFY(WinHelp(nullptr, HelpFile(), HELP_QUIT, 0));
    // The window may go away only after the call has returned, hence the wait.
    QTRY_VERIFY(HelpViewerWindow() == nullptr);
  }

  // Following a link stays in the help text: the topic comes to the top.
  void linksLeadToTheirTopics() {
    QVERIFY(WinHelp(nullptr, HelpFile(), HELP_CONTENTS, 2));
    QWidget* viewer = HelpViewerWindow();
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    auto* browser = viewer->findChild<QTextBrowser*>(QStringLiteral("HelpText"));
    // Key presses move between links only while the browser has the focus.
    browser->setFocus();
    QTest::keyClick(browser, Qt::Key_Tab);  // the first link: "About Kelpdock"
    QTest::keyClick(browser, Qt::Key_Return);
    QTRY_COMPARE(TopLine(viewer), QStringLiteral("About Kelpdock"));
    // A command must still move the view after a link has been followed in it.
    QVERIFY(WinHelp(nullptr, HelpFile(), HELP_INDEX, 1));
    QCOMPARE(TopLine(viewer), QStringLiteral("Index"));
  }

  void unknownCommandsDoNothing() {
    TRecordingMessageBox box;
    ScopedOverride<IMessageBoxService> use(box);
    // Unlike a missing file, an unknown command is refused through the result alone, with neither
    // box nor window.
    QVERIFY(!WinHelp(nullptr, HelpFile(), 0x0105, 0));
    QVERIFY(HelpViewerWindow() == nullptr);
    QVERIFY(box.Shown.empty());
  }

  void testsRecordTheCalls() {
    TRecordingHelpViewer viewer;
    ScopedOverride<IHelpViewer> use(viewer);
    // The path need not exist, since the recorder only notes the call and no file is opened.
    QVERIFY(WinHelp(nullptr, QStringLiteral("/p/KELPDOK.HLP"), HELP_INDEX, 1));
    QCOMPARE(viewer.Calls.size(), std::size_t(1));
    QCOMPARE(viewer.Calls[0].Command, HELP_INDEX);
    QVERIFY(HelpViewerWindow() == nullptr);
  }
};

KD_TEST(WinHelpTest)
#include "WinHelpTest.moc"
