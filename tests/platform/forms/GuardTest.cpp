/*
 * Checks what RunGuarded and Guarded do when a handler throws. Platform errors and standard
 * exceptions end the handler and become a message box, or go to the OnException hook if one is
 * set, while TProgramEnded passes through to the caller. ScopedOverride swaps in a recording box,
 * so the text, caption and flags can be compared without a dialog. The title and the hook belong
 * to the shared Application() object, which is reset before and after each test.
 */
#include "WindowFixtures.h"
#include "platform/base/ExitProcs.h"
#include "platform/base/PlatformError.h"
#include "platform/base/Seam.h"
#include "platform/forms/Application.h"
#include "platform/forms/Guard.h"
#include "support/TestRegistry.h"

#include <QPushButton>
#include <QTest>

#include <stdexcept>

class GuardTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() {
    Application().Reset();
    // The first test expects this title as the caption of the error box.
    Application().SetTitle(QStringLiteral("Kelpdock v1.2"));
  }
  void cleanup() { Application().Reset(); }

  void aPlatformErrorEndsTheHandlerAndIsShown() {
    TRecordingMessageBox box;
    ScopedOverride<IMessageBoxService> use(box);
    bool after = false;
    const bool finished = RunGuarded([&] {
      throw EPlatformError(QStringLiteral("Unable to write to /tmp/x/kelpdock.ini"));
      after = true;  // NOLINT: never reached
    });
    // False means that an exception cut the handler short; a handler that returns normally gives
    // true, as the second call below shows.
    QVERIFY(!finished);
    QVERIFY(!after);
    QCOMPARE(box.Shown.size(), std::size_t(1));
    QCOMPARE(box.Shown[0].Text, QStringLiteral("Unable to write to /tmp/x/kelpdock.ini"));
    QCOMPARE(box.Shown[0].Caption, QStringLiteral("Kelpdock v1.2"));
    QCOMPARE(box.Shown[0].Flags, MB_OK | MB_ICONHAND);
    // The program goes on: the next handler runs normally.
    QVERIFY(RunGuarded([&] { after = true; }));
    QVERIFY(after);
    QCOMPARE(box.Shown.size(), std::size_t(1));
  }

  void otherStandardErrorsAreShownToo() {
    TRecordingMessageBox box;
    ScopedOverride<IMessageBoxService> use(box);
    QVERIFY(!RunGuarded([] { throw std::runtime_error("out of room"); }));
    QCOMPARE(box.Shown.size(), std::size_t(1));
    QCOMPARE(box.Shown[0].Text, QStringLiteral("out of room"));
  }

  void theProgramsEndPassesThrough() {
    TRecordingMessageBox box;
    ScopedOverride<IMessageBoxService> use(box);
    bool ended = false;
    // RunGuarded must let this exception out, so the test catches it itself. Had it been
    // swallowed, ended would stay false.
    try {
      RunGuarded([] { throw TProgramEnded{0}; });
    } catch (const TProgramEnded& end) {
      ended = end.Code == 0;
    }
    QVERIFY(ended);
    QVERIFY(box.Shown.empty());
  }

  void aGuardedSlotKeepsTheErrorOutOfQt() {
    TRecordingMessageBox box;
    ScopedOverride<IMessageBoxService> use(box);
    QPushButton button;
    int clicks = 0;
    // Qt does not support exceptions thrown out of a slot through its signal code, so the wrapper
    // has to stop them here. The second click shows that the connection still works after the
    // first error.
    connect(&button, &QPushButton::clicked, this, Guarded([&] {
      ++clicks;
      throw EPlatformError(QStringLiteral("Unable to write to a.ini"));
    }));
    bool checkedSeen = true;
    connect(&button, &QPushButton::toggled, this, Guarded([&](bool checked) { checkedSeen = checked; }));
    button.click();
    button.click();
    QCOMPARE(clicks, 2);
    QCOMPARE(box.Shown.size(), std::size_t(2));
    button.setCheckable(true);
    button.setChecked(false);
    button.toggle();
    QVERIFY(checkedSeen);
  }

  void onExceptionReplacesTheBox() {
    TRecordingMessageBox box;
    // The recorder stays installed although the hook should take the message, so that a box shown
    // as well would be noticed.
    ScopedOverride<IMessageBoxService> use(box);
    QString seen;
    Application().OnException = [&](QObject*, const QString& message) { seen = message; };
    RunGuarded([] { throw EPlatformError(QStringLiteral("disk full")); });
    QCOMPARE(seen, QStringLiteral("disk full"));
    QVERIFY(box.Shown.empty());
  }
};

KD_TEST(GuardTest)
#include "GuardTest.moc"
