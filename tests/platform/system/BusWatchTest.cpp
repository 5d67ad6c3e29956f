// The modem and network managers' watches, on a private bus with mocked
// services: they follow every change through signals, and take nothing but
// the current owner's word.

#include "platform/system/Comm.h"
#include "platform/system/ModemWatch.h"
#include "platform/system/NetworkWatch.h"
#include "platform/system/PortServices.h"
#include "support/PrivateBus.h"
#include "support/Pty.h"
#include "support/TestRegistry.h"

#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

namespace {

constexpr int kWait = 20000;
const QString kId = QStringLiteral("Kdfix Mobile");
const QString kUuid = QStringLiteral("5c0de0a1-7e57-4c0a-9d1e-00000000b0b0");

// A child process that holds the device open (as a dialler does) until it
// is ended.
class TOpener {
 public:
  explicit TOpener(const QString& device) {
    const QByteArray path = QFile::encodeName(device);
    int ready[2];
    if (::pipe(ready) != 0) {
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::signal(SIGTERM, SIG_DFL);
      const char ok = ::open(path.constData(), O_RDWR | O_NOCTTY) >= 0 ? 1 : 0;
      (void)!::write(ready[1], &ok, 1);
      ::pause();
      ::_exit(0);
    }
    ::close(ready[1]);
    char ok = 0;
    ready_ = pid_ > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 1;
    ::close(ready[0]);
  }
  ~TOpener() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  TOpener(const TOpener&) = delete;
  TOpener& operator=(const TOpener&) = delete;
  bool Ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

// What a probe running as an unprivileged user (a forked child that drops to
// nobody) finds, told to ignore the holder or not; -1 when the child failed.
int HoldAsUser(const QString& device, const TIgnoredHolder& ignored) {
  int result[2];
  if (::pipe(result) != 0) {
    return -1;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    constexpr uid_t kNobody = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0) {
      ::_exit(1);
    }
    TPortProbe probe;
    const int held = static_cast<int>(probe.HoldOf(device, ignored));
    (void)!::write(result[1], &held, sizeof held);
    ::_exit(0);
  }
  ::close(result[1]);
  int held = -1;
  const bool got = ::read(result[0], &held, sizeof held) == sizeof held;
  ::close(result[0]);
  ::waitpid(pid, nullptr, 0);
  return got ? held : -1;
}

// The comm ports on the private bus for the duration of a test.
class TPortsOnBus {
 public:
  TPortsOnBus(const QString& address, const QHash<QString, QString>& devices)
      : saved_(CommSettings()), savedAddress_(qgetenv("DBUS_SYSTEM_BUS_ADDRESS")) {
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toLocal8Bit());
    TCommSettings settings;
    settings.Devices = devices;
    SetCommDevices(settings);
    StartCommServices();  // as the program does once on screen
  }
  ~TPortsOnBus() {
    if (savedAddress_.isEmpty()) {
      qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    } else {
      qputenv("DBUS_SYSTEM_BUS_ADDRESS", savedAddress_);
    }
    SetCommDevices(saved_);
  }
  TPortsOnBus(const TPortsOnBus&) = delete;
  TPortsOnBus& operator=(const TPortsOnBus&) = delete;

  // One look, as the timer bar takes it: busy, or free (and closed again).
  static bool Busy(const QString& port) {
    const int16_t id = OpenComm(port, 1, 1);
    if (id >= 0) {
      CloseComm(id);
    }
    return id == IE_OPEN;
  }

 private:
  TCommSettings saved_;
  QByteArray savedAddress_;
};

}  // namespace

class BusWatchTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TPrivateBus> bus_;

 private Q_SLOTS:
  void init() {
    KD_SKIP_WITHOUT_PRIVATE_BUS();
    bus_ = std::make_unique<TPrivateBus>();
    const QString error = bus_->Start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
  }
  void cleanup() { bus_.reset(); }

  // A modem's port counts as connected exactly while its bearer is, under
  // any name of the device; the manager's pid is the one that owns its name.
  void aModemsPortFollowsItsBearer() {
    TPty pty;
    TPty other;
    QVERIFY(!pty.Slave.isEmpty() && !other.Slave.isEmpty());
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("modem"));
    QVERIFY(QFile::link(pty.Slave, link));

    TModemWatch watch(bus_->Connection());
    QTRY_VERIFY_WITH_TIMEOUT(watch.Ready(), kWait);
    QVERIFY(!watch.Present());
    QVERIFY(!watch.PortOf(pty.Slave));

    const QString error = mock::StartModemManager(*bus_, pty.Slave);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(watch.PortOf(pty.Slave).has_value(), kWait);
    const qint64 managerPid = bus_->Connection().interface()->servicePid(mock::kModemManager).value();
    QCOMPARE(qint64(watch.PortOf(pty.Slave)->ManagerPid), managerPid);
    QVERIFY(!watch.PortOf(pty.Slave)->Connected);
    QVERIFY(watch.PortOf(link).has_value());
    QVERIFY(!watch.PortOf(other.Slave));
    QVERIFY(!watch.PortOf(dir.filePath(QStringLiteral("nothing"))));

    for (const bool connected : {true, false, true}) {
      QVERIFY(mock::SetBearerConnected(*bus_, connected).isEmpty());
      QTRY_COMPARE_WITH_TIMEOUT(watch.PortOf(link)->Connected, connected, kWait);
    }

    // The manager ends: its word no longer counts.
    QVERIFY(bus_->StopMock(mock::kModemManager));
    QTRY_VERIFY_WITH_TIMEOUT(!watch.Present(), kWait);
    QVERIFY(watch.Ready());
    QVERIFY(!watch.PortOf(pty.Slave));
  }

  // A watch that starts while the manager already runs reads what it knows.
  void aRunningManagerIsRead() {
    TPty pty;
    const QString error = mock::StartModemManager(*bus_, pty.Slave);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(mock::SetBearerConnected(*bus_, true).isEmpty());
    TModemWatch watch(bus_->Connection());
    QVERIFY(!watch.Ready());
    QTRY_VERIFY_WITH_TIMEOUT(watch.Ready(), kWait);
    QVERIFY(watch.Present());
    QVERIFY(watch.PortOf(pty.Slave).has_value());
    QVERIFY(watch.PortOf(pty.Slave)->Connected);
  }

  // A connection is activated while an active connection of its id or UUID
  // is in the state activated, and known while a saved profile names it.
  void aNetworkConnectionFollowsItsActiveConnection() {
    TNetworkWatch watch(bus_->Connection());
    QTRY_COMPARE_WITH_TIMEOUT(watch.Knows(kId), TConnectionKnown::NoService, kWait);

    const QString error = mock::StartNetworkManager(*bus_, kId, kUuid);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(watch.Knows(kId), TConnectionKnown::Known, kWait);
    QCOMPARE(watch.Knows(kUuid.toUpper()), TConnectionKnown::Known);
    QCOMPARE(watch.Knows(QStringLiteral("kdfix mobile")), TConnectionKnown::Unknown);
    QCOMPARE(watch.Knows(QString()), TConnectionKnown::Unknown);
    QVERIFY(!watch.IsActivated(kId));

    QSignalSpy changed(&watch, &TNetworkWatch::Changed);
    const QString active = mock::Activate(*bus_);
    QVERIFY(!active.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(watch.IsActivated(kId), kWait);
    QVERIFY(watch.IsActivated(kUuid));
    QVERIFY(!watch.IsActivated(QStringLiteral("Kdfix")));
    QVERIFY(!changed.isEmpty());
    QVERIFY(mock::Deactivate(*bus_, active).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!watch.IsActivated(kId), kWait);

    // Only the state "activated" counts: deactivating does not.
    const QString again = mock::Activate(*bus_);
    QTRY_VERIFY_WITH_TIMEOUT(watch.IsActivated(kId), kWait);
    for (const uint state : {3U, 2U, 1U, 2U}) {
      QVERIFY(mock::SetActiveState(*bus_, again, state).isEmpty());
      QTRY_COMPARE_WITH_TIMEOUT(watch.IsActivated(kId), state == 2, kWait);
    }

    QVERIFY(bus_->StopMock(mock::kNetworkManager));
    QTRY_COMPARE_WITH_TIMEOUT(watch.Knows(kId), TConnectionKnown::NoService, kWait);
    QVERIFY(!watch.IsActivated(kId));
  }

  // A port on a modem's device is busy exactly while the modem is connected:
  // the manager's own exclusive hold means nothing, another holder still
  // counts. As root (the manager's descriptor in plain sight) and as an
  // ordinary user (who finds the device exclusive).
  void aModemPortIsBusyWhileTheModemIsConnected() {
    TPty pty;
    const QString error = mock::StartModemManager(*bus_, pty.Slave);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    TPortsOnBus ports(bus_->Address(), {{QStringLiteral("COM2"), pty.Slave}});
    QTRY_VERIFY_WITH_TIMEOUT(PortServices().ModemPortOf(pty.Slave).has_value(), kWait);

    QVERIFY(!TPortsOnBus::Busy(QStringLiteral("COM2")));
    QVERIFY(mock::SetBearerConnected(*bus_, true).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(TPortsOnBus::Busy(QStringLiteral("COM2")), kWait);
    QVERIFY(mock::SetBearerConnected(*bus_, false).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!TPortsOnBus::Busy(QStringLiteral("COM2")), kWait);
    {
      TOpener dialler(pty.Slave);
      QVERIFY(dialler.Ready());
      if (::geteuid() == 0) {
        QTRY_VERIFY_WITH_TIMEOUT(TPortsOnBus::Busy(QStringLiteral("COM2")), kWait);
      }
    }
    QTRY_VERIFY_WITH_TIMEOUT(!TPortsOnBus::Busy(QStringLiteral("COM2")), kWait);

    if (::geteuid() == 0) {
      const TModemPort modem = *PortServices().ModemPortOf(pty.Slave);
      TPortProbe probe;
      // The descriptor scan answers in its own time.
      QTRY_COMPARE_WITH_TIMEOUT(probe.HoldOf(pty.Slave), THoldKind::OpenByProcess, kWait);
      QTRY_COMPARE_WITH_TIMEOUT(probe.HoldOf(pty.Slave, {modem.ManagerPid, true}), THoldKind::None, kWait);
      QCOMPARE(HoldAsUser(pty.Slave, {}), int(THoldKind::Exclusive));
      QCOMPARE(HoldAsUser(pty.Slave, {modem.ManagerPid, true}), int(THoldKind::None));
    }
  }

  // A port that follows a network connection (by id or by UUID) is busy
  // while that connection is activated.
  void aConnectionPortIsBusyWhileActivated() {
    const QString error = mock::StartNetworkManager(*bus_, kId, kUuid);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    TPortsOnBus ports(bus_->Address(), {{QStringLiteral("COM1"), QStringLiteral("nm:") + kId},
                                        {QStringLiteral("LPT2"), QStringLiteral("NM: ") + kUuid},
                                        {QStringLiteral("COM3"), QStringLiteral("nm:Another")}});
    QCOMPARE(CommNetworkConnection(QStringLiteral("com1")), std::optional<QString>(kId));
    QCOMPARE(CommNetworkConnection(QStringLiteral("LPT2")), std::optional<QString>(kUuid));
    QCOMPARE(CommNetworkConnection(QStringLiteral("COM2")), std::nullopt);
    QTRY_COMPARE_WITH_TIMEOUT(CommConnectionKnown(kId), TConnectionKnown::Known, kWait);
    QCOMPARE(CommConnectionKnown(QStringLiteral("Another")), TConnectionKnown::Unknown);

    for (const QString& port : {QStringLiteral("COM1"), QStringLiteral("LPT2"), QStringLiteral("COM3")}) {
      QVERIFY(!TPortsOnBus::Busy(port));
    }
    const QString active = mock::Activate(*bus_);
    QTRY_VERIFY_WITH_TIMEOUT(TPortsOnBus::Busy(QStringLiteral("COM1")), kWait);
    QVERIFY(TPortsOnBus::Busy(QStringLiteral("LPT2")));
    QVERIFY(!TPortsOnBus::Busy(QStringLiteral("COM3")));
    QVERIFY(mock::Deactivate(*bus_, active).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!TPortsOnBus::Busy(QStringLiteral("COM1")), kWait);
    QVERIFY(!TPortsOnBus::Busy(QStringLiteral("LPT2")));
  }

  // The log says once what the watch of modem ports rests on.
  void theLogSaysOnceWhatApplies_data() {
    QTest::addColumn<QString>("bus");
    QTest::addColumn<QString>("told");
    QTest::newRow("no system bus") << "none"
                                   << "no system bus";
    QTest::newRow("no modem manager") << "empty"
                                      << "ModemManager is not on the system bus";
    QTest::newRow("a modem manager") << "manager"
                                     << "ModemManager is on the system bus";
  }
  void theLogSaysOnceWhatApplies() {
    QFETCH(QString, bus);
    QFETCH(QString, told);
    if (bus == "manager") {
      TPty pty;
      QVERIFY(mock::StartModemManager(*bus_, pty.Slave).isEmpty());
    }
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { messages << message; });
    const QString address = bus == "none"
                                ? QStringLiteral("unix:path=") + QDir::tempPath() + "/kelpdock-no-bus"
                                : bus_->Address();
    auto ports = std::make_unique<TPortsOnBus>(address, QHash<QString, QString>{{"COM1", "/dev/null"}});
    const QDeadlineTimer deadline(kWait);
    while (messages.filter(QStringLiteral("system bus")).isEmpty() && !deadline.hasExpired()) {
      QTest::qWait(20);
    }
    for (int i = 0; i < 5; ++i) {
      TPortsOnBus::Busy(QStringLiteral("COM1"));
      QTest::qWait(20);
    }
    qInstallMessageHandler(previous);
    ports.reset();
    const QStringList said = messages.filter(QStringLiteral("system bus"));
    QCOMPARE(said.size(), qsizetype(1));
    QVERIFY2(said.first().contains(told), qPrintable(said.first()));
  }

  // Without a bus the watches know nothing, at once.
  void withoutABusNothingIsKnown() {
    const QDBusConnection none(QStringLiteral("kelpdock-no-such-connection"));
    TModemWatch modems(none);
    TNetworkWatch networks(none);
    QVERIFY(modems.Ready());
    QVERIFY(!modems.Present());
    QVERIFY(!modems.PortOf(QStringLiteral("/dev/null")));
    QCOMPARE(networks.Knows(kId), TConnectionKnown::NoService);
    QVERIFY(!networks.IsActivated(kId));
  }
};

KD_TEST(BusWatchTest)
#include "BusWatchTest.moc"
