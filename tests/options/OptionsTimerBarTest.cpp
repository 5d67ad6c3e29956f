// Apply while the timer bar counts a connection on a port that another
// process really holds: which bar stays, which closes and which is built anew.

#include "app/SharedState.h"
#include "platform/forms/RadioGroup.h"
#include "platform/system/Comm.h"
#include "support/DialogDriver.h"
#include "support/ModalHelper.h"
#include "support/TestRegistry.h"
#include "timerbar/Timestat.h"
#include "toolbar/Mainwin.h"
#include "toolbar/ToolbarFixture.h"

#include <QCheckBox>
#include <QPointer>
#include <QRadioButton>
#include <QTest>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A pseudo-terminal that a child process holds open, with the exclusive flag
// set, as a dialler holds its modem.
class TPortHolder {
 public:
  TPortHolder() {
    int slave = -1;
    char name[256] = {};
    if (openpty(&master_, &slave, name, nullptr, nullptr) != 0) return;
    ::close(slave);
    path_ = QString::fromLocal8Bit(name);
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      signal(SIGTERM, SIG_DFL);
      ::close(ready[0]);
      const int fd = ::open(name, O_RDWR | O_NOCTTY);
      const char ok = fd >= 0 && ioctl(fd, TIOCEXCL) == 0 ? 1 : 0;
      (void)!write(ready[1], &ok, 1);
      pause();
      _exit(0);
    }
    ::close(ready[1]);
    char ok = 0;
    held_ = pid_ > 0 && read(ready[0], &ok, 1) == 1 && ok == 1;
    ::close(ready[0]);
  }
  ~TPortHolder() {
    LetGo();
    if (master_ >= 0) ::close(master_);
  }
  TPortHolder(const TPortHolder&) = delete;
  TPortHolder& operator=(const TPortHolder&) = delete;

  bool Held() const { return held_; }
  const QString& Path() const { return path_; }
  void LetGo() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  bool held_ = false;
  QString path_;
};

// The toolbar of a program whose COM2 is the held pseudo-terminal.
struct TConnection {
  TProgramDir dir;
  TPortHolder holder;
  std::unique_ptr<TMainWindowDlg> window;

  explicit TConnection(int displayMode) {
    dir.Program(QStringLiteral("kdicolib.dll"));
    dir.WriteIni(dir.Entries(2, "WindowPlacement=0\n") +
                 "[Timer Bar Settings]\nTimerLagTime=0\nUseTimerBar=0\nAppCommPortSettings=COM2\n"
                 "TimerDisplayMode=" +
                 QByteArray::number(displayMode) + "\n[Ports]\nCOM2=" + holder.Path().toUtf8() + "\n");
    window = std::make_unique<TMainWindowDlg>();
    window->show();
  }
  ~TConnection() {
    window.reset();
    SetCommDevices({});
  }

  // Waits until the open bar counts.
  static bool Counting() {
    return QTest::qWaitFor([] { return OnlineCounting; }, 5000);
  }

  // Options from the bar's own menu; `user` works the dialog.
  static void OptionsFromBar(const std::function<void(QWidget*)>& user) {
    OnNextModal(user);
    static_cast<TTimeConectDlg*>(TimerBarWindow)->Options1Click(nullptr);
  }
};

void ChooseDisplay(QWidget* dialog, int item) {
  qobject_cast<TRadioGroup*>(FindControl(dialog, QStringLiteral("TimerDisplayModeRadioGroup")))
      ->Button(item)
      ->click();
}

}  // namespace

class OptionsTimerBarTest final : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cleanup() {
    const QString left = CheckNoLeftovers();
    QVERIFY2(left.isEmpty(), qPrintable(left));
  }

  // A bar the port watch opened closes on Apply in "When port is active",
  // even while it counts, and stays closed until the port was seen free.
  void WatchOpenedBarClosesInWhenPortIsActive() {
    TConnection c(1);
    QVERIFY(c.holder.Held());
    MainToolBarTimerTimer(c.window.get());
    QVERIFY(TimerBarOpen && !TimerBarOpenedByUser);
    QVERIFY(TConnection::Counting());
    TConnection::OptionsFromBar([](QWidget* dialog) { PressKey(dialog, Qt::Key_Return); });
    QVERIFY(!TimerBarOpen);
    QVERIFY(!OnlineCounting);
    MainToolBarTimerTimer(c.window.get());
    QVERIFY(!TimerBarOpen);  // still held: no automatic opening
    c.holder.LetGo();
    MainToolBarTimerTimer(c.window.get());
    QVERIFY(!TimerBarClosedByUser);
  }

  // In "Always" the same bar stays open, takes up the settings and counts on
  // without losing or doubling the time.
  void WatchOpenedBarStaysInAlwaysAndCountsOn() {
    TConnection c(1);
    MainToolBarTimerTimer(c.window.get());
    QVERIFY(TConnection::Counting());
    const QPointer<QWidget> bar = TimerBarWindow;
    QTest::qWait(1200);
    const int32_t before = ConnectionMSec;
    QVERIFY(before >= 500);
    TConnection::OptionsFromBar([](QWidget* dialog) {
      ChooseDisplay(dialog, 0);
      PressKey(dialog, Qt::Key_Return);
    });
    QCOMPARE(TimerDisplayMode, int16_t(0));
    QVERIFY(!bar.isNull() && TimerBarWindow == bar.data() && TimerBarOpen);
    QVERIFY(QTest::qWaitFor([&] { return OnlineCounting && ConnectionMSec > before; }, 5000));
    QVERIFY(ConnectionMSec < before + 5000);  // carried on, not doubled
  }

  // A bar the user opened is closed and a new one opened, which counts again
  // from the start of its own connection.
  void UserOpenedBarIsBuiltAnew() {
    TConnection c(0);  // "Always": the bar opens at start-up, as by the user
    QVERIFY(TimerBarOpen && TimerBarOpenedByUser);
    QVERIFY(TConnection::Counting());
    const QPointer<QWidget> old = TimerBarWindow;
    QTest::qWait(1200);
    TConnection::OptionsFromBar([](QWidget* dialog) { PressKey(dialog, Qt::Key_Return); });
    QVERIFY(TimerBarOpen);
    QVERIFY(TimerBarWindow != nullptr && TimerBarWindow != old.data());
    QVERIFY(TConnection::Counting());
    QVERIFY(ConnectionMSec < 1000);  // the connection so far is not carried over
  }

  // "Use Timer Bar" unchecked: at once the watch opens nothing, even before
  // Apply (the value stays in memory after Cancel until the next load);
  // applied, the Options command closes an open bar.
  void UnusedTimerBarIsNotOpenedAndAnOpenOneCloses() {
    TConnection c(1);
    bool opened = true;
    OnNextModal([&](QWidget* dialog) {
      qobject_cast<QCheckBox*>(FindControl(dialog, QStringLiteral("UseTimerBarCheckBox")))->click();
      MainToolBarTimerTimer(c.window.get());  // the watch ticks while the dialog is up
      opened = TimerBarOpen;
      PressKey(dialog, Qt::Key_Escape);
    });
    c.window->OptionsSpeedButtonClick(nullptr);
    QVERIFY(!opened);
    QVERIFY(!TimerBarOpen);

    UseTimerBar = 0;
    MainToolBarTimerTimer(c.window.get());
    QVERIFY(TimerBarOpen);
    OnNextModal([](QWidget* dialog) {
      qobject_cast<QCheckBox*>(FindControl(dialog, QStringLiteral("UseTimerBarCheckBox")))->click();
      PressKey(dialog, Qt::Key_Return);
    });
    c.window->OptionsSpeedButtonClick(nullptr);
    QVERIFY(!TimerBarOpen);
  }
};

KD_TEST(OptionsTimerBarTest)
#include "OptionsTimerBarTest.moc"
