#pragma once

// The system's services that know more of a port than its holders do: the
// modem manager, for the devices of its modems (which it keeps open whether
// or not they are on line), and the network manager, for ports that follow
// one of its connections instead of a device. One connection to the system
// bus (DBUS_SYSTEM_BUS_ADDRESS, else the standard socket), made at first use;
// each watch starts when a port first needs it. Without the bus, or without
// a service on it, ports are watched by their holders alone, and the log
// says so once.

#include "platform/system/ModemWatch.h"
#include "platform/system/NetworkWatch.h"

#include <QObject>
#include <QString>

#include <optional>

class TPortServices final : public QObject {
  Q_OBJECT

 public:
  // A connection of its own under a name of its own, so that a new instance
  // (after new port settings) starts afresh, on the bus the environment
  // names then. Without an application object there is no event loop to
  // follow the services with, and no bus is used.
  explicit TPortServices(QObject* parent = nullptr);
  ~TPortServices() override;
  TPortServices(const TPortServices&) = delete;
  TPortServices& operator=(const TPortServices&) = delete;

  // Starts the watches that the ports will need, ahead of the first look.
  void Start(bool modems, bool networks);

  // The modem state of a device that a modem of the manager lists.
  std::optional<TModemPort> ModemPortOf(const QString& devicePath);
  bool ConnectionActivated(const QString& idOrUuid);
  TConnectionKnown ConnectionKnown(const QString& idOrUuid);

 Q_SIGNALS:
  void Changed();

 private:
  TModemWatch& Modems();
  TNetworkWatch& Networks();

  QString name_;
  QDBusConnection bus_;
  TModemWatch* modems_ = nullptr;
  TNetworkWatch* networks_ = nullptr;
  bool modemsTold_ = false;
  bool networksTold_ = false;
};

// The instance the comm ports use (made at first use, owned by the
// application object), and a new one after the port settings changed.
TPortServices& PortServices();
void RestartPortServices();
