// The real program's timer bar on a private X server and a private system
// bus with mocked services: it counts while a network connection it follows
// is activated, and for a modem's port that the modem manager holds
// exclusively all day, only while the modem's bearer is connected. As root
// and as an ordinary user.

#include "TimerBarWindow.h"
#include "XServer.h"
#include "support/PrivateBus.h"
#include "support/Pty.h"
#include "support/TestRegistry.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>

using namespace timerbar;

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// The program in a directory of its own with this kelpdock.ini, on the X
// server and the bus given, run as root or as nobody.
class TProgram {
 public:
  TProgram(const QByteArray& ini, bool asUser) : asUser_(asUser) {
    ok_ = copy_.Ok() && WriteFile(copy_.Ini(), ini);
    if (asUser_) {
      for (const QString& path : {copy_.Dir(), copy_.Ini(), copy_.RuntimeDir()}) {
        ok_ = ok_ && ::chown(QFile::encodeName(path).constData(), kNobody, kNoGroup) == 0;
      }
    }
  }
  ~TProgram() {
    process_.kill();
    process_.waitForFinished(5000);
  }
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;

  bool Start(const QString& display, const QString& busAddress) {
    if (!ok_) {
      return false;
    }
    QProcessEnvironment env = copy_.Environment(display);
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), busAddress);
    env.insert(QStringLiteral("HOME"), copy_.Dir());
    process_.setProcessEnvironment(env);
    const bool asUser = asUser_;
    process_.setChildProcessModifier([asUser] {
      if (asUser && (::setgroups(0, nullptr) != 0 || ::setresgid(kNoGroup, kNoGroup, kNoGroup) != 0 ||
                     ::setresuid(kNobody, kNobody, kNobody) != 0)) {
        ::_exit(126);
      }
      // Set after the change of user, which clears it.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    process_.start(copy_.Program(), {});
    return process_.waitForStarted(kWait);
  }

  QProcess& Process() { return process_; }
  QString Ini() const { return copy_.Ini(); }
  // Everything the program logged so far.
  QString Log() {
    log_ += QString::fromLocal8Bit(process_.readAllStandardError());
    return log_;
  }

 private:
  bool asUser_;
  bool ok_ = false;
  TProgramCopy copy_;
  QProcess process_;
  QString log_;
};

// The timer bar settings of these tests: open while the port is busy, no
// lag, and the count kept across connections (so LastMSec holds it).
QByteArray Settings(const QByteArray& port) {
  return "[Timer Bar Settings]\nTimerDisplayMode=1\nTimerLagTime=0\nTimerBarCounterResetMode=1\n"
         "AppCommPortSettings=COM1\n[Ports]\nCOM1=" +
         port + "\n";
}

// The bar counts on: a few captions a second apart.
bool Counts(const QString& display, const QProcess& program, QString* last) {
  const QStringList seen = CountedCaptions(display, program, 3);
  if (seen.size() != 3) {
    return false;
  }
  for (qsizetype i = 1; i < seen.size(); ++i) {
    if (Seconds(seen[i]) != Seconds(seen[i - 1]) + 1) {
      return false;
    }
  }
  *last = seen.last();
  return true;
}

void AsRootAndAsAUser() {
  QTest::addColumn<bool>("asUser");
  QTest::newRow("as root") << false;
  QTest::newRow("as an ordinary user") << true;
}

}  // namespace

class ConnectionProcessTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TXServer> server_;
  std::unique_ptr<TPrivateBus> bus_;
  QString display_;

 private Q_SLOTS:
  void init() {
    KD_SKIP_WITHOUT_PROGRAMS(QStringLiteral("Xvfb"), QStringLiteral("xwininfo"));
    KD_SKIP_WITHOUT_PRIVATE_BUS();
    server_ = std::make_unique<TXServer>(1024, 768);
    display_ = server_->Start();
    QVERIFY2(!display_.isEmpty(), qPrintable(server_->Errors()));
    bus_ = std::make_unique<TPrivateBus>();
    const QString error = bus_->Start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
  }
  void cleanup() {
    bus_.reset();
    server_.reset();
  }

  // COM1=nm:<id>: the bar opens and counts while the connection is
  // activated, and closes with the time counted stored when it ends.
  void theBarFollowsANetworkConnection_data() { AsRootAndAsAUser(); }
  void theBarFollowsANetworkConnection() {
    QFETCH(bool, asUser);
    if (asUser && ::geteuid() != 0) {
      QSKIP("needs root to run the program as another user");
    }
    const QString error = mock::StartNetworkManager(*bus_, QStringLiteral("Kdfix Mobile"),
                                                    QStringLiteral("8f0c5a52-0c2e-4c59-9a43-3d2f7e0b6a11"));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    TProgram program(Settings("nm:Kdfix Mobile"), asUser);
    QVERIFY(program.Start(display_, bus_->Address()));
    // Up and watching: the toolbar is on the server.
    QTRY_VERIFY2_WITH_TIMEOUT(!WindowNames(display_).isEmpty(), qPrintable(program.Log()), kWait);
    QVERIFY(CounterCaption(display_).isEmpty());

    const QString active = mock::Activate(*bus_);
    QVERIFY(!active.isEmpty());
    QString last;
    QVERIFY2(Counts(display_, program.Process(), &last), qPrintable(program.Log()));

    QVERIFY(mock::Deactivate(*bus_, active).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(CounterCaption(display_).isEmpty(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(StoredLastMSec(program.Ini()) > 0, kWait);
    const int stored = StoredLastMSec(program.Ini());
    QVERIFY2(stored >= Seconds(last) * 1000 && stored < (Seconds(last) + 3) * 1000,
             qPrintable(QString::number(stored)));
    QVERIFY(program.Process().state() == QProcess::Running);
  }

  // A modem's port that the manager holds exclusively: the bar stays closed
  // while the bearer is disconnected, opens and counts once it is connected,
  // and closes when it disconnects.
  void theBarFollowsAModemsBearer_data() { AsRootAndAsAUser(); }
  void theBarFollowsAModemsBearer() {
    QFETCH(bool, asUser);
    if (asUser && ::geteuid() != 0) {
      QSKIP("needs root to run the program as another user");
    }
    const TPty tty;
    QVERIFY(!tty.Slave.isEmpty());
    const QString& pty = tty.Slave;
    const QString error = mock::StartModemManager(*bus_, pty);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    TProgram program(Settings(QFile::encodeName(pty)), asUser);
    QVERIFY(program.Start(display_, bus_->Address()));
    QTRY_VERIFY2_WITH_TIMEOUT(!WindowNames(display_).isEmpty(), qPrintable(program.Log()), kWait);
    // The manager holds the port all the time; for several of the toolbar's
    // looks (1.5 s apart) the bar stays closed.
    const QDeadlineTimer quiet(4000);
    while (!quiet.hasExpired()) {
      QVERIFY2(CounterCaption(display_).isEmpty(), qPrintable(program.Log()));
      QTest::qWait(100);
    }

    QVERIFY(mock::SetBearerConnected(*bus_, true).isEmpty());
    QString last;
    QVERIFY2(Counts(display_, program.Process(), &last), qPrintable(program.Log()));
    QVERIFY(mock::SetBearerConnected(*bus_, false).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(CounterCaption(display_).isEmpty(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(StoredLastMSec(program.Ini()) > 0, kWait);
    QVERIFY(program.Process().state() == QProcess::Running);
    const QString log = program.Log();
    QVERIFY2(log.count(QStringLiteral("ModemManager is on the system bus")) == 1, qPrintable(log));
  }
};

KD_TEST(ConnectionProcessTest)
#include "ConnectionProcessTest.moc"
