#include "WindowFixtures.h"
#include "platform/base/PlatformError.h"
#include "platform/base/Seam.h"
#include "platform/forms/Application.h"
#include "platform/forms/WinHelp.h"
#include "platform/system/Metrics.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <vector>

namespace {

// The fields are copied out because the hook gets its message by reference and the checks run
// after the hook has returned.
struct TSeen {
  QWidget* Window;
  uint32_t Message;
  uint32_t WParam;
};

// A widget that takes the focus and ignores every key, so Qt hands keys on to
// its parent.
class TIgnoringWidget final : public QWidget {
 public:
  using QWidget::QWidget;
  int Keys = 0;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    ++Keys;
    // An ignored key event is offered by Qt to the parent widget. That second delivery is the one
    // the hook must not report as a new message.
    event->ignore();
  }
};

// The end of the chain: accepting the key stops it here, so Keys tells how many deliveries reached
// the parent.
class TCountingParent final : public QWidget {
 public:
  int Keys = 0;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    ++Keys;
    event->accept();
  }
};

// Runs a real event loop (which blocks and so goes idle) for `ms`.
void RunLoop(int ms) {
  QEventLoop loop;
  // Armed before exec(), which returns only once quit() has been called.
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

// Qt Test runs each private slot as a test, with init() before it and cleanup() after it. A slot
// whose name ends in _data fills the table of rows for the test it is named after.
class ApplicationTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() { Application().Reset(); }
  void cleanup() { Application().Reset(); }

  void propertiesKeepTheirValues() {
    TApplication& app = Application();
    // These two are the values expected straight after Reset(), so they are read before a setter
    // runs.
    QCOMPARE(app.HintColor(), 0x80FFFF);
    QCOMPARE(app.HintPause(), int16_t(800));
    app.SetTitle(QString(300, QLatin1Char('t')));
    // 300 characters go in and 255 come back: a title that is too long is cut, not refused.
    QCOMPARE(app.Title().size(), 255);
    app.SetHelpFile(QStringLiteral("/opt/kd/KELPDOK.HLP"));
    QCOMPARE(Application().HelpFile(), QStringLiteral("/opt/kd/KELPDOK.HLP"));
    app.SetHintColor(clAqua);
    // The colour has to arrive in Qt's own tool tip palette, not just be stored in the application
    // object.
    QCOMPARE(QToolTip::palette().color(QPalette::ToolTipBase), QColor(0, 255, 255));
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    app.SetIcon(QIcon(pixmap));
    QVERIFY(!QApplication::windowIcon().isNull());
  }

  // Keys typed into a window: the hook sees each once, before the widget.
  void theHookSeesKeysFirstAndOnce() {
    TCountingParent window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    auto* ignoring = new TIgnoringWidget(&window);
    ignoring->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(edit);
    layout->addWidget(ignoring);
    window.show();
    window.activateWindow();
    // Keys sent to the window handle go to its focus widget, so the window must be active before
    // the first click.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    std::vector<TSeen> seen;
    QString editTextAtHook;
    Application().OnMessage = [&](TMsg& msg, bool&) {
      seen.push_back({msg.Window, msg.Message, msg.WParam});
      // Overwritten on each call, so after the R key it holds the text as it was at the WM_CHAR
      // call, the last one before the letter is inserted.
      editTextAtHook = edit->text();
    };
    edit->setFocus();
    QTest::keyClick(window.windowHandle(), Qt::Key_R);
    QCOMPARE(edit->text(), QStringLiteral("r"));
    QCOMPARE(editTextAtHook, QString());  // the hook ran before the edit took the key
    // One click gives a key down carrying the virtual key 'R', then a character message carrying
    // 'r'. The release adds nothing.
    QCOMPARE(seen.size(), std::size_t(2));
    QCOMPARE(seen[0].Window, edit);
    QCOMPARE(seen[0].Message, WM_KEYDOWN);
    QCOMPARE(seen[0].WParam, uint32_t('R'));
    QCOMPARE(seen[1].Message, WM_CHAR);
    QCOMPARE(seen[1].WParam, uint32_t('r'));

    // A key the focused widget passes on to its parent is still one message.
    seen.clear();
    ignoring->setFocus();
    QTest::keyClick(window.windowHandle(), Qt::Key_PageDown);
    QCOMPARE(ignoring->Keys, 1);
    QCOMPARE(window.Keys, 1);
    // Page Down types no character, so there is no WM_CHAR. Two widgets handled the event, yet the
    // hook has one entry, and it names the widget that had the focus.
    QCOMPARE(seen.size(), std::size_t(1));
    QCOMPARE(seen[0].Window, ignoring);
    QCOMPARE(seen[0].WParam, uint32_t(VK_NEXT));
  }

  void handledMessagesStopThere() {
    QLineEdit edit;
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    Application().OnMessage = [&](TMsg& msg, bool& handled) {
      // Assigned on every call, so the keys not named here come out as false and go on to the
      // edit.
      handled = (msg.Message == WM_CHAR && msg.WParam == 'x') ||
                (msg.Message == WM_KEYDOWN && msg.WParam == VK_HOME);
    };
    // The x is let through as a key down and stopped as a character, so b lands right behind a and
    // the cursor ends at 2.
    QTest::keyClicks(&edit, QStringLiteral("axb"));
    QCOMPARE(edit.text(), QStringLiteral("ab"));  // the edit never saw the x
    QCOMPARE(edit.cursorPosition(), 2);
    QTest::keyClick(&edit, Qt::Key_Home);  // handled key down: the edit does not move
    QCOMPARE(edit.cursorPosition(), 2);
    QTest::keyClick(&edit, Qt::Key_Left);
    QCOMPARE(edit.cursorPosition(), 1);
  }

  void aFailingHookIsShownAndTheKeyGoesOn() {
    TRecordingMessageBox box;
    // Declared after the box, so the override is destroyed first and does not outlast the object
    // it points to.
    ScopedOverride<IMessageBoxService> use(box);
    QLineEdit edit;
    Application().OnMessage = [](TMsg& msg, bool&) {
      // Throwing for WM_CHAR alone lets the key down pass, which is why one click shows exactly
      // one box.
      if (msg.Message == WM_CHAR) throw EPlatformError(QStringLiteral("Unable to write to x.ini"));
    };
    QTest::keyClick(&edit, Qt::Key_Q);
    // An exception does not count as handling the message: the letter is still typed.
    QCOMPARE(edit.text(), QStringLiteral("q"));
    QCOMPARE(box.Shown.size(), std::size_t(1));
  }

  void idleRunsWhenTheQueueIsEmptyWithoutSpinning() {
    int idle = 0;
    int work = 0;
    // Starts at -1, so an idle hook that never ran cannot be mistaken for one that saw 0 jobs
    // done.
    int workSeenByIdle = -1;
    Application().OnIdle = [&](QObject* sender, bool& done) {
      // The flag comes in as true. A QVERIFY that fails in a lambda leaves just the lambda, but
      // still marks the test as failed.
      QVERIFY(done);
      QCOMPARE(sender, &Application());
      ++idle;
      workSeenByIdle = work;
    };
    // Queued calls are merely posted here; they run once RunLoop() has entered its event loop.
    for (int i = 0; i < 5; ++i) {
      QMetaObject::invokeMethod(
          this, [&] { ++work; }, Qt::QueuedConnection);
    }
    RunLoop(200);
    QCOMPARE(workSeenByIdle, 5);  // the queued work ran before the queue was empty
    QVERIFY(idle >= 1);
    // An idle program waits: a spinning loop would go idle thousands of times.
    QVERIFY2(idle < 50, qPrintable(QString::number(idle)));
  }

  void minimiseShowsTheApplicationTitle() {
    QWidget form;
    form.setWindowTitle(QStringLiteral("Kelpdock v1.2"));
    Application().SetMainForm(&form);
    Application().SetTitle(QStringLiteral("0:00:05"));
    int minimised = 0;
    int restored = 0;
    Application().OnMinimize = [&](QObject*) { ++minimised; };
    Application().OnRestore = [&](QObject*) { ++restored; };
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The application title was set before the form was shown, and must not have touched the
    // caption of a form that is not minimised.
    QCOMPARE(form.windowTitle(), QStringLiteral("Kelpdock v1.2"));

    form.showMinimized();
    // The state change arrives through the event loop, so the check is repeated until the count is
    // there.
    QTRY_COMPARE(minimised, 1);
    QCOMPARE(form.windowTitle(), QStringLiteral("0:00:05"));
    Application().SetTitle(QStringLiteral("0:00:06"));  // the counter goes on while minimised
    QCOMPARE(form.windowTitle(), QStringLiteral("0:00:06"));

    form.showNormal();
    QTRY_COMPARE(restored, 1);
    QCOMPARE(minimised, 1);
    // The form's own caption has to be kept aside while the application title replaces it, even
    // when that title changes in between.
    QCOMPARE(form.windowTitle(), QStringLiteral("Kelpdock v1.2"));
    Application().SetTitle(QStringLiteral("0:00:07"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Kelpdock v1.2"));
  }

  void theFirstOrdinaryWindowShownIsTheMainForm() {
    QDialog dialog;
    dialog.show();
    // A dialog shown first does not become the main form; the plain widget after it does, and a
    // later one does not take its place.
    QVERIFY(Application().MainForm() == nullptr);
    QWidget toolbar;
    toolbar.show();
    QCOMPARE(Application().MainForm(), &toolbar);
    QWidget timerBar;
    timerBar.show();
    QCOMPARE(Application().MainForm(), &toolbar);
    // The icon every window gets is the program's own.
    QVERIFY(QApplication::windowIcon().availableSizes().contains(QSize(32, 32)));
  }

  void hourglassComesAndGoes() {
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    // The cursor follows the scope of the objects. The end of the inner one must leave the outer
    // one's wait cursor alone, and the throw checks that unwinding the stack also brings the
    // default cursor back.
    try {
      THourglass outer;
      QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
      {
        THourglass inner;
        QCOMPARE(Screen().Cursor(), crHourGlass);
      }
      QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
      throw EPlatformError(QStringLiteral("failed"));
    } catch (const EPlatformError&) {
    }
    QCOMPARE(Screen().Cursor(), crDefault);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
  }

  void helpCommandAsksOnHelpFirst() {
    TRecordingHelpViewer viewer;
    ScopedOverride<IHelpViewer> use(viewer);
    QWidget form;
    Application().SetMainForm(&form);
    Application().SetHelpFile(QStringLiteral("/p/KELPDOK.HLP"));
    // With no OnHelp set, the request goes straight to the viewer, with the main form as owner.
    QVERIFY(Application().HelpCommand(HELP_INDEX, 1));
    QCOMPARE(viewer.Calls.size(), std::size_t(1));
    QCOMPARE(viewer.Calls[0].Owner, &form);
    QCOMPARE(viewer.Calls[0].HelpFile, QStringLiteral("/p/KELPDOK.HLP"));
    QCOMPARE(viewer.Calls[0].Command, HELP_INDEX);
    QCOMPARE(viewer.Calls[0].Data, 1u);
    Application().OnHelp = [](uint16_t, int32_t, bool& callHelp) {
      callHelp = false;
      return false;
    };
    QVERIFY(!Application().HelpCommand(HELP_INDEX, 1));
    // Still one call: the hook cleared callHelp, so the viewer was not asked again.
    QCOMPARE(viewer.Calls.size(), std::size_t(1));
  }

  void virtualKeys_data() {
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<int>("vk");
    QTest::newRow("page down") << int(Qt::Key_PageDown) << false << int(VK_NEXT);
    QTest::newRow("page up") << int(Qt::Key_PageUp) << false << int(VK_PRIOR);
    QTest::newRow("letter") << int(Qt::Key_L) << false << int('L');
    QTest::newRow("digit") << int(Qt::Key_7) << false << int('7');
    // The same Qt key as the row above. The keypad flag alone turns '7' into VK_NUMPAD0 + 7.
    QTest::newRow("keypad digit") << int(Qt::Key_7) << true << int(VK_NUMPAD0 + 7);
    // Function keys count up from VK_F1, so F10 lies 9 further on.
    QTest::newRow("F10") << int(Qt::Key_F10) << false << int(VK_F1 + 9);
    // A key without a virtual key code gives 0.
    QTest::newRow("no key") << int(Qt::Key_Launch0) << false << 0;
  }
  void virtualKeys() {
    QFETCH(int, qtKey);
    QFETCH(bool, keypad);
    QFETCH(int, vk);
    QCOMPARE(int(VirtualKeyFromQt(qtKey, keypad)), vk);
  }
};

// The .moc file is included below because a Q_OBJECT class defined in a .cpp file needs its
// generated code compiled along with it.
KD_TEST(ApplicationTest)
#include "ApplicationTest.moc"
