#pragma once

// What the system's modem manager (org.freedesktop.ModemManager1 on the
// system bus) says of a device: whether one of its modems lists the device
// among its ports, whether that modem has a connected bearer, and which
// process owns the service's bus name (the one whose open descriptor and
// exclusive flag on the device mean nothing by themselves, since the manager
// keeps an enabled modem's ports open whether or not it is on line).
//
// Everything follows the bus's signals: the name's owner changing, modems
// coming and going through the object manager, and the properties of modems
// and bearers changing. Nothing is polled and no call waits for a reply.

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <optional>

class QDBusMessage;

// One device of a managed modem.
struct TModemPort {
  bool Connected = false;  // the modem has a connected bearer
  pid_t ManagerPid = 0;    // the process that owns the manager's bus name
};

class TModemWatch final : public QObject {
  Q_OBJECT

 public:
  // Follows the service on the given connection (the system bus; a test's
  // private bus). A connection that is not connected makes a watch that
  // knows no modem.
  explicit TModemWatch(const QDBusConnection& bus, QObject* parent = nullptr);
  ~TModemWatch() override;

  // Whether the first answers are in: the service is absent, or its owner's
  // pid and its modems have been read.
  bool Ready() const;
  // Whether the service owns its name on the bus.
  bool Present() const { return !owner_.isEmpty(); }
  // The modem state of a device (any path to it: links are followed); none
  // while the watch is not ready or no modem lists the device.
  std::optional<TModemPort> PortOf(const QString& devicePath) const;

 Q_SIGNALS:
  // Anything above may answer differently now.
  void Changed();

 private Q_SLOTS:
  void OnInterfacesAdded(const QDBusMessage& message);
  void OnInterfacesRemoved(const QDBusMessage& message);
  void OnPropertiesChanged(const QDBusMessage& message);

 private:
  struct TModem {
    QStringList Devices;  // device paths ("/dev/ttyUSB2")
    QStringList Bearers;
  };

  void SetOwner(const QString& owner);
  bool FromOwner(const QDBusMessage& message) const;
  void TakeObject(const QString& path, const QVariantMap& modem, const QVariantMap& bearer, bool hasModem,
                  bool hasBearer);
  void TakeModemProperties(const QString& path, const QVariantMap& properties);
  void ReadUnknownBearers(const QStringList& bearers);
  void ReadModem(const QString& path);

  QDBusConnection bus_;
  bool ownerKnown_ = false;
  QString owner_;  // the unique name that owns the service, empty when none
  int epoch_ = 0;  // bumped with each owner: older replies are dropped
  pid_t pid_ = 0;
  bool objectsRead_ = false;
  QHash<QString, TModem> modems_;
  QHash<QString, bool> bearers_;  // bearer path -> Connected
};
