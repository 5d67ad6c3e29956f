// The modem and network managers' watches, on a private bus with mocked
// services: they follow every change through signals, and take nothing but
// the current owner's word.

#include "platform/system/ModemWatch.h"
#include "platform/system/NetworkWatch.h"
#include "support/PrivateBus.h"
#include "support/TestRegistry.h"

#include <QDBusConnectionInterface>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <pty.h>
#include <unistd.h>

namespace {

constexpr int kWait = 20000;
const QString kId = QStringLiteral("Kdfix Mobile");
const QString kUuid = QStringLiteral("5c0de0a1-7e57-4c0a-9d1e-00000000b0b0");

// A pseudo-terminal's device, for the mocked modem to list and hold.
struct TPty {
  int Master = -1;
  QString Slave;
  TPty() {
    int slave = -1;
    char name[128] = {};
    if (::openpty(&Master, &slave, name, nullptr, nullptr) == 0) {
      Slave = QString::fromLocal8Bit(name);
      ::close(slave);
    }
  }
  ~TPty() {
    if (Master >= 0) {
      ::close(Master);
    }
  }
  TPty(const TPty&) = delete;
  TPty& operator=(const TPty&) = delete;
};

}  // namespace

class BusWatchTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TPrivateBus> bus_;

 private Q_SLOTS:
  void init() {
    if (const QString missing = TPrivateBus::Missing(); !missing.isEmpty()) {
      QSKIP(qPrintable(QStringLiteral("needs ") + missing +
                       QStringLiteral(" (scripts/bootstrap.sh installs it)")));
    }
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
