/*
 * Answers questions about ports from two watches, one for modems and one for network connections,
 * that share one private system bus connection. A question creates the watch it needs if there is
 * none yet. Each watch's Changed signal is passed on as the object's own, so a listener needs only
 * one connection. PortServices() hands out the current instance, and RestartPortServices() deletes
 * it so that the next call builds another.
 */
#include "platform/system/PortServices.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QPointer>

namespace {

// Where the system bus is when the environment does not say.
constexpr char kStandardSystemBus[] = "unix:path=/var/run/dbus/system_bus_socket";

QString SystemBusAddress() {
  const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
  return QString::fromLocal8Bit(address.isEmpty() ? QByteArray(kStandardSystemBus) : address);
}

QPointer<TPortServices>& Current() {
  static QPointer<TPortServices> current;
  return current;
}

}  // namespace

// The object's address keeps the connection name unique among live instances. connectToBus returns
// the existing connection when a name is already taken.
TPortServices::TPortServices(QObject* parent)
    : QObject(parent),
      name_(QString::asprintf("kelpdock-system-bus-%p", static_cast<void*>(this))),
      bus_(name_) {
  if (QCoreApplication::instance() == nullptr) {
    return;
  }
  bus_ = QDBusConnection::connectToBus(SystemBusAddress(), name_);
  if (!bus_.isConnected()) {
    qInfo(
        "kelpdock: no system bus (%s): ports count by their holders alone, and a port that follows a "
        "network connection is never in use",
        qPrintable(bus_.lastError().message()));
  }
}

TPortServices::~TPortServices() {
  // The watches go first: they hold the connection.
  delete modems_;
  delete networks_;
  // A QDBusConnection only refers to a shared connection, which stays open until the last
  // reference is gone, so ours is replaced before the name is dropped.
  bus_ = QDBusConnection(QString());
  QDBusConnection::disconnectFromBus(name_);
}

TModemWatch& TPortServices::Modems() {
  if (modems_ == nullptr) {
    modems_ = new TModemWatch(bus_, this);
    connect(modems_, &TModemWatch::Changed, this, [this] {
      // Waits for Ready(), since before that Present() could not yet be relied on for a message
      // that is given once.
      if (!modemsTold_ && bus_.isConnected() && modems_->Ready()) {
        modemsTold_ = true;
        qInfo(
            modems_->Present()
                ? "kelpdock: ModemManager is on the system bus: a port of one of its modems counts as in use "
                  "while the modem is connected, or while another program holds it"
                : "kelpdock: ModemManager is not on the system bus: ports count by their holders alone");
      }
      Q_EMIT Changed();
    });
  }
  return *modems_;
}

TNetworkWatch& TPortServices::Networks() {
  if (networks_ == nullptr) {
    networks_ = new TNetworkWatch(bus_, this);
    connect(networks_, &TNetworkWatch::Changed, this, [this] {
      // A bus that could not be reached was reported by the constructor. The flag is set only with
      // the message, so a service found missing later is still reported once.
      if (!networksTold_ && bus_.isConnected() &&
          networks_->Knows(QString()) == TConnectionKnown::NoService) {
        networksTold_ = true;
        qInfo(
            "kelpdock: NetworkManager is not on the system bus: a port that follows one of its connections "
            "is never in use");
      }
      Q_EMIT Changed();
    });
  }
  return *networks_;
}

void TPortServices::Start(bool modems, bool networks) {
  if (modems) {
    Modems();
  }
  if (networks) {
    Networks();
  }
}

std::optional<TModemPort> TPortServices::ModemPortOf(const QString& devicePath) {
  return Modems().PortOf(devicePath);
}

bool TPortServices::ConnectionActivated(const QString& idOrUuid) { return Networks().IsActivated(idOrUuid); }

TConnectionKnown TPortServices::ConnectionKnown(const QString& idOrUuid) {
  return Networks().Knows(idOrUuid);
}

TPortServices& PortServices() {
  QPointer<TPortServices>& current = Current();
  if (current.isNull()) {
    // The QPointer turns null when the application object deletes its child, so no dangling
    // instance is returned.
    current = new TPortServices(QCoreApplication::instance());
  }
  return *current;
}

// References and signal connections to the old instance end here; users must fetch the new one and
// connect again.
void RestartPortServices() { delete Current().data(); }
