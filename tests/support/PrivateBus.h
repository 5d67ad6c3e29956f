#pragma once

// A private message bus of the test's own that stands in for the system bus,
// and mocked system services on it (python3-dbusmock), driven through the
// mock's generic calls. Every process started here ends with this object,
// and with the test process should that die first.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>
#include <vector>

// Skips the test where the bus or the mocked services cannot be had.
#define KD_SKIP_WITHOUT_PRIVATE_BUS()                                           \
  do {                                                                          \
    if (const QString missing = TPrivateBus::Missing(); !missing.isEmpty()) {   \
      QSKIP(qPrintable(QStringLiteral("needs ") + missing +                     \
                       QStringLiteral(" (scripts/bootstrap.sh installs it)"))); \
    }                                                                           \
  } while (false)

class TPrivateBus {
 public:
  TPrivateBus();
  ~TPrivateBus();
  TPrivateBus(const TPrivateBus&) = delete;
  TPrivateBus& operator=(const TPrivateBus&) = delete;

  // What is missing for these tests ("" when nothing is).
  static QString Missing();

  // Starts the bus; any user may connect to it. Empty on success, else why not.
  QString Start();
  QString Address() const { return address_; }
  // The test's own connection to it.
  QDBusConnection Connection() const;

  // Starts /usr/bin/python3 -m dbusmock --system with these arguments and
  // waits until busName is owned; returns the mock's pid, 0 on failure.
  qint64 StartMock(const QStringList& arguments, const QString& busName);
  // Ends the mock that owns busName and waits until the name is gone.
  bool StopMock(const QString& busName);

  // A blocking call (for driving the mocks); an error reply fails the test
  // through the message it returns.
  QDBusMessage Call(const QString& service, const QString& path, const QString& interface,
                    const QString& method, const QVariantList& arguments = {}) const;

 private:
  bool WaitForOwner(const QString& busName, bool owned) const;

  QTemporaryDir dir_;
  QProcess daemon_;
  QString address_;
  QString connectionName_;
  struct TMock {
    QString BusName;
    std::unique_ptr<QProcess> Process;
  };
  std::vector<TMock> mocks_;
};

// Mocked services of the system bus, built on a private bus.
namespace mock {

inline const QString kModemManager = QStringLiteral("org.freedesktop.ModemManager1");
inline const QString kNetworkManager = QStringLiteral("org.freedesktop.NetworkManager");

// A modem manager with one modem that lists the device among its ports, and
// one bearer, disconnected. Its process holds the device open with the
// exclusive flag set, as the real one holds an enabled modem's ports. Empty
// on success, else what failed.
QString StartModemManager(TPrivateBus& bus, const QString& device);
QString SetBearerConnected(TPrivateBus& bus, bool connected);

// A network manager with one wired device and one saved connection of that
// id and UUID; connections are activated and deactivated by name.
QString StartNetworkManager(TPrivateBus& bus, const QString& id, const QString& uuid);
// The active connection's path, or an empty text when that failed.
QString Activate(TPrivateBus& bus, uint state = 2);
QString Deactivate(TPrivateBus& bus, const QString& activePath);
// Sets an active connection's state (1 activating, 2 activated, 3 deactivating).
QString SetActiveState(TPrivateBus& bus, const QString& activePath, uint state);

}  // namespace mock
