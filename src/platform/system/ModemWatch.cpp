/*
 * Mirrors the modem manager's modems and bearers into two hashes fed by D-Bus replies and signals,
 * and answers device queries from them without a bus round trip. SetOwner starts each round: it
 * clears the state, bumps the epoch and asks the new owner for its pid and its objects. Those
 * replies, the later signals and the follow-up reads all end in TakeObject, TakeModemProperties or
 * the bearer hash. Replies are matched by epoch and signals by sender, so nothing from an earlier
 * owner mixes with the present one's state.
 */
#include "platform/system/ModemWatch.h"

#include "platform/system/BusValues.h"

#include <QDBusMessage>
#include <QFileInfo>

namespace {

const QString kService = QStringLiteral("org.freedesktop.ModemManager1");
const QString kRoot = QStringLiteral("/org/freedesktop/ModemManager1");
const QString kModem = QStringLiteral("org.freedesktop.ModemManager1.Modem");
const QString kBearer = QStringLiteral("org.freedesktop.ModemManager1.Bearer");

// The manager names a port by its kernel name ("ttyUSB2"); the watch compares
// device files, with links resolved.
QStringList DevicesOf(const QStringList& portNames) {
  QStringList devices;
  for (const QString& name : portNames) {
    // An empty name would become "/dev/" itself, so it is skipped.
    if (name.isEmpty()) {
      continue;
    }
    // "ttyUSB2" becomes "/dev/ttyUSB2"; a name that is already an absolute path is kept as it is.
    const QString path = name.startsWith(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
    const QString real = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist, for instance when the device
    // node is not there yet; the unresolved path is then kept, so the port stays listed.
    devices << (real.isEmpty() ? path : real);
  }
  return devices;
}

}  // namespace

TModemWatch::TModemWatch(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus) {
  if (!bus_.isConnected()) {
    // With no bus the question of the owner is settled: owner_ stays empty, so Ready() is true and
    // PortOf() finds nothing.
    ownerKnown_ = true;
    return;
  }
  // Signals first, so that nothing said while the first answers travel is
  // missed; they are taken only from the current owner.
  bus_.connect(kService, kRoot, bus::kObjectManager, QStringLiteral("InterfacesAdded"), this,
               SLOT(OnInterfacesAdded(QDBusMessage)));
  bus_.connect(kService, kRoot, bus::kObjectManager, QStringLiteral("InterfacesRemoved"), this,
               SLOT(OnInterfacesRemoved(QDBusMessage)));
  // The empty path matches every object of the service, since modems and bearers each signal from
  // a path of their own.
  bus_.connect(kService, QString(), bus::kProperties, QStringLiteral("PropertiesChanged"), this,
               SLOT(OnPropertiesChanged(QDBusMessage)));
  bus::FollowOwner(bus_, kService, this, [this](const QString& owner) { SetOwner(owner); });
}

TModemWatch::~TModemWatch() = default;

// An absent service is ready at once. A present one needs both replies, which may come in either
// order; a pid of 0 counts as not read.
bool TModemWatch::Ready() const { return ownerKnown_ && (owner_.isEmpty() || (pid_ > 0 && objectsRead_)); }

std::optional<TModemPort> TModemWatch::PortOf(const QString& devicePath) const {
  if (!Ready() || owner_.isEmpty() || modems_.isEmpty()) {
    return std::nullopt;
  }
  // Resolved the same way as in DevicesOf, so that a link such as one under /dev/serial/by-id
  // matches the port's real node. A path that does not exist resolves to nothing and has no port.
  const QString real = QFileInfo(devicePath).canonicalFilePath();
  if (real.isEmpty()) {
    return std::nullopt;
  }
  for (const TModem& modem : modems_) {
    if (!modem.Devices.contains(real)) {
      continue;
    }
    TModemPort port;
    port.ManagerPid = pid_;
    for (const QString& bearer : modem.Bearers) {
      // One connected bearer is enough. A bearer whose state has not been answered yet counts as
      // not connected; its reply emits Changed, and the caller can ask again.
      port.Connected = port.Connected || bearers_.value(bearer, false);
    }
    return port;
  }
  return std::nullopt;
}

// Runs for each change of the name's owner, an empty string meaning that nobody owns it. All that
// was learnt from the former owner is dropped before anything is asked of the new one.
void TModemWatch::SetOwner(const QString& owner) {
  ++epoch_;
  ownerKnown_ = true;
  owner_ = owner;
  pid_ = 0;
  objectsRead_ = false;
  modems_.clear();
  bearers_.clear();
  if (owner_.isEmpty()) {
    Q_EMIT Changed();
    return;
  }
  const int epoch = epoch_;
  // The pid of the name's owner, from the bus daemon: a process name can be
  // taken by anyone, the owner of a name on the system bus cannot.
  bus::Call(bus_,
            QDBusMessage::createMethodCall(bus::kDaemon, bus::kDaemonPath, bus::kDaemon,
                                           QStringLiteral("GetConnectionUnixProcessID"))
                << owner_,
            this, [this, epoch](const QDBusMessage& reply) {
              // If the owner changed while the call travelled, say from epoch 1 to 2, this reply
              // still holds 1 and is dropped; otherwise the former owner's pid would be stored for
              // the new one.
              if (epoch != epoch_) {
                return;
              }
              pid_ = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                         ? static_cast<pid_t>(bus::UInt(reply.arguments().first()))
                         : 0;
              Q_EMIT Changed();
            });
  // Asked of the owner itself, so that the answer cannot come from a later one.
  bus::Call(
      bus_,
      QDBusMessage::createMethodCall(owner_, kRoot, bus::kObjectManager, QStringLiteral("GetManagedObjects")),
      this, [this, epoch](const QDBusMessage& reply) {
        if (epoch != epoch_) {
          return;
        }
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
          const auto objects = bus::ManagedObjects(reply.arguments().first());
          for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
            // value() gives an empty map both for a missing interface and for one without
            // properties, so the presence of each is passed separately.
            TakeObject(it.key(), it.value().value(kModem), it.value().value(kBearer),
                       it.value().contains(kModem), it.value().contains(kBearer));
          }
        }
        // Set on an error reply too: the list then counts as read and empty, and Ready() does not
        // wait for it any longer.
        objectsRead_ = true;
        Q_EMIT Changed();
      });
}

// Signals carry the sender's unique name, which is what owner_ holds. Before the owner is known
// everything is refused; nothing is lost by that, as SetOwner reads the whole state afterwards.
bool TModemWatch::FromOwner(const QDBusMessage& message) const {
  return !owner_.isEmpty() && message.service() == owner_;
}

void TModemWatch::TakeObject(const QString& path, const QVariantMap& modem, const QVariantMap& bearer,
                             bool hasModem, bool hasBearer) {
  if (hasModem) {
    TakeModemProperties(path, modem);
  }
  if (hasBearer && bearer.contains(QStringLiteral("Connected"))) {
    bearers_.insert(path, bus::Bool(bearer.value(QStringLiteral("Connected"))));
  }
}

// Takes a full or a partial property map: a key that is absent leaves the stored list as it was.
// The modem is created when missing, so callers handling changes check first that it is known.
void TModemWatch::TakeModemProperties(const QString& path, const QVariantMap& properties) {
  TModem& modem = modems_[path];
  if (properties.contains(QStringLiteral("Ports"))) {
    modem.Devices = DevicesOf(bus::FirstStrings(properties.value(QStringLiteral("Ports"))));
  }
  if (properties.contains(QStringLiteral("Bearers"))) {
    modem.Bearers = bus::ObjectPaths(properties.value(QStringLiteral("Bearers")));
    ReadUnknownBearers(modem.Bearers);
  }
}

// Bearers are objects of their own, outside the object manager: each one's
// state is asked for once, then followed through its signals.
void TModemWatch::ReadUnknownBearers(const QStringList& bearers) {
  const int epoch = epoch_;
  for (const QString& path : bearers) {
    // A known state is kept up by signals, so only new bearers cost a call when the list changes.
    if (bearers_.contains(path)) {
      continue;
    }
    bus::Call(
        bus_,
        QDBusMessage::createMethodCall(owner_, path, bus::kProperties, QStringLiteral("Get"))
            << kBearer << QStringLiteral("Connected"),
        this, [this, epoch, path](const QDBusMessage& reply) {
          if (epoch != epoch_ || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return;
          }
          // A signal may have told it meanwhile; that is newer.
          if (!bearers_.contains(path)) {
            bearers_.insert(path, bus::Bool(reply.arguments().first()));
            Q_EMIT Changed();
          }
        });
  }
}

// Reads a modem's properties afresh when a signal says that they changed without giving the
// values.
void TModemWatch::ReadModem(const QString& path) {
  const int epoch = epoch_;
  bus::Call(bus_,
            QDBusMessage::createMethodCall(owner_, path, bus::kProperties, QStringLiteral("GetAll"))
                << kModem,
            this, [this, epoch, path](const QDBusMessage& reply) {
              // The modem may have been removed while the call travelled; without the contains()
              // check TakeModemProperties would create it again.
              if (epoch != epoch_ || reply.type() != QDBusMessage::ReplyMessage ||
                  reply.arguments().isEmpty() || !modems_.contains(path)) {
                return;
              }
              TakeModemProperties(path, bus::Properties(reply.arguments().first()));
              Q_EMIT Changed();
            });
}

void TModemWatch::OnInterfacesAdded(const QDBusMessage& message) {
  if (!FromOwner(message) || message.arguments().size() < 2) {
    return;
  }
  const QString path = bus::ObjectPath(message.arguments().at(0));
  const TBusInterfaces interfaces = bus::Interfaces(message.arguments().at(1));
  TakeObject(path, interfaces.value(kModem), interfaces.value(kBearer), interfaces.contains(kModem),
             interfaces.contains(kBearer));
  Q_EMIT Changed();
}

void TModemWatch::OnInterfacesRemoved(const QDBusMessage& message) {
  if (!FromOwner(message) || message.arguments().size() < 2) {
    return;
  }
  const QString path = bus::ObjectPath(message.arguments().at(0));
  const QStringList interfaces = bus::Strings(message.arguments().at(1));
  // Only the interfaces named are gone; the object may live on with others, so each hash is
  // touched only for its own interface.
  if (interfaces.contains(kModem)) {
    modems_.remove(path);
  }
  if (interfaces.contains(kBearer)) {
    bearers_.remove(path);
  }
  Q_EMIT Changed();
}

void TModemWatch::OnPropertiesChanged(const QDBusMessage& message) {
  if (!FromOwner(message) || message.arguments().size() < 2) {
    return;
  }
  const QString interface = bus::String(message.arguments().at(0));
  const QVariantMap changed = bus::Properties(message.arguments().at(1));
  const QStringList invalidated =
      message.arguments().size() > 2 ? bus::Strings(message.arguments().at(2)) : QStringList();
  const QString path = message.path();
  // Changes of a modem not yet known are left out: its properties come whole with
  // GetManagedObjects or InterfacesAdded.
  if (interface == kModem && modems_.contains(path)) {
    TakeModemProperties(path, changed);
    if (invalidated.contains(QStringLiteral("Ports")) || invalidated.contains(QStringLiteral("Bearers"))) {
      ReadModem(path);
    }
  } else if (interface == kBearer) {
    // Taken even when no modem lists the bearer yet, so the state is already there when the
    // modem's list names it.
    if (changed.contains(QStringLiteral("Connected"))) {
      bearers_.insert(path, bus::Bool(changed.value(QStringLiteral("Connected"))));
    } else if (invalidated.contains(QStringLiteral("Connected"))) {
      // Forgotten first, because ReadUnknownBearers skips any path that has a state. Until the
      // answer comes the bearer counts as not connected.
      bearers_.remove(path);
      ReadUnknownBearers({path});
    }
  } else {
    return;
  }
  Q_EMIT Changed();
}
