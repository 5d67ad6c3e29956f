/*
 * Keeps two tables, active connections and saved profiles, keyed by object path, and answers
 * queries by id or UUID from them alone. SetOwner empties both and asks the new owner for the two
 * lists; each path found goes in as an unread placeholder, and a call of its own then fills in its
 * names. Signals add, update and remove entries in the same tables. Replies are checked against
 * the epoch and signals against the owner's unique name, so a restarted service begins with clean
 * tables.
 */
#include "platform/system/NetworkWatch.h"

#include "platform/system/BusValues.h"

#include <QDBusMessage>

namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kManager = QStringLiteral("org.freedesktop.NetworkManager");
const QString kActive = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString kSettingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
const QString kSettings = QStringLiteral("org.freedesktop.NetworkManager.Settings");
const QString kProfile = QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");

constexpr uint kActivated = 2;

}  // namespace

// All signals are subscribed before the owner is followed, so that a change made while the first
// lists travel is heard. Without a bus the owner counts as known and absent, which makes Knows()
// answer NoService.
TNetworkWatch::TNetworkWatch(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus) {
  if (!bus_.isConnected()) {
    ownerKnown_ = true;
    return;
  }
  // The empty path takes the signal from every object: the manager and each active connection
  // report through this one slot, which tells them apart by interface and path.
  bus_.connect(kService, QString(), bus::kProperties, QStringLiteral("PropertiesChanged"), this,
               SLOT(OnPropertiesChanged(QDBusMessage)));
  bus_.connect(kService, QString(), kActive, QStringLiteral("StateChanged"), this,
               SLOT(OnActiveStateChanged(QDBusMessage)));
  bus_.connect(kService, kSettingsPath, kSettings, QStringLiteral("NewConnection"), this,
               SLOT(OnNewConnection(QDBusMessage)));
  bus_.connect(kService, kSettingsPath, kSettings, QStringLiteral("ConnectionRemoved"), this,
               SLOT(OnConnectionRemoved(QDBusMessage)));
  bus_.connect(kService, QString(), kProfile, QStringLiteral("Updated"), this,
               SLOT(OnConnectionUpdated(QDBusMessage)));
  bus::FollowOwner(bus_, kService, this, [this](const QString& owner) { SetOwner(owner); });
}

TNetworkWatch::~TNetworkWatch() = default;

// Ids are compared exactly, UUIDs without regard to case, so "AB12..." finds "ab12...". An empty
// query matches nothing; otherwise it would match an entry whose Id is empty.
bool TNetworkWatch::Names(const TNamed& named, const QString& idOrUuid) {
  return !idOrUuid.isEmpty() &&
         (named.Id == idOrUuid ||
          (!named.Uuid.isEmpty() && named.Uuid.compare(idOrUuid, Qt::CaseInsensitive) == 0));
}

// Several active connections may share an id, so the search goes on past a match that is not
// activated. An entry whose names have not been read is passed over.
bool TNetworkWatch::IsActivated(const QString& idOrUuid) const {
  for (const TNamed& active : active_) {
    if (active.Read && active.State == kActivated && Names(active, idOrUuid)) {
      return true;
    }
  }
  return false;
}

// Known is given as soon as one entry that has been read matches, even while others are pending.
// Unknown needs proof: both lists in and every entry in them read.
TConnectionKnown TNetworkWatch::Knows(const QString& idOrUuid) const {
  if (!ownerKnown_) {
    return TConnectionKnown::Asking;
  }
  if (owner_.isEmpty()) {
    return TConnectionKnown::NoService;
  }
  for (const QHash<QString, TNamed>* list : {&profiles_, &active_}) {
    for (const TNamed& named : *list) {
      if (named.Read && Names(named, idOrUuid)) {
        return TConnectionKnown::Known;
      }
    }
  }
  // With profiles A and B listed but only A read, a name that is not A's gives Asking, since B may
  // still turn out to carry it.
  bool allRead = profilesRead_ && activeRead_;
  for (const QHash<QString, TNamed>* list : {&profiles_, &active_}) {
    for (const TNamed& named : *list) {
      allRead = allRead && named.Read;
    }
  }
  return allRead ? TConnectionKnown::Unknown : TConnectionKnown::Asking;
}

// Changed goes out before the calls, as the cleared tables already alter the answers: Knows() now
// says NoService or Asking. Each reply emits it again.
void TNetworkWatch::SetOwner(const QString& owner) {
  ++epoch_;
  ownerKnown_ = true;
  owner_ = owner;
  activeRead_ = profilesRead_ = false;
  active_.clear();
  profiles_.clear();
  Q_EMIT Changed();
  if (owner_.isEmpty()) {
    return;
  }
  const int epoch = epoch_;
  bus::Call(bus_,
            QDBusMessage::createMethodCall(owner_, kManagerPath, bus::kProperties, QStringLiteral("Get"))
                << kManager << QStringLiteral("ActiveConnections"),
            this, [this, epoch](const QDBusMessage& reply) {
              // A reply asked for under an earlier owner holds an older epoch; its paths belong to
              // that owner's objects and must not enter the present tables.
              if (epoch != epoch_) {
                return;
              }
              // Set whatever the reply holds, so that an error leaves an empty list that counts as
              // read.
              activeRead_ = true;
              if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                TakeActiveList(bus::ObjectPaths(reply.arguments().first()));
              }
              Q_EMIT Changed();
            });
  bus::Call(
      bus_,
      QDBusMessage::createMethodCall(owner_, kSettingsPath, kSettings, QStringLiteral("ListConnections")),
      this, [this, epoch](const QDBusMessage& reply) {
        if (epoch != epoch_) {
          return;
        }
        const QStringList paths = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                                      ? bus::ObjectPaths(reply.arguments().first())
                                      : QStringList();
        for (const QString& path : paths) {
          // A profile announced by NewConnection while the list travelled is already in the table
          // with its read under way, so it is not asked for twice.
          if (!profiles_.contains(path)) {
            profiles_.insert(path, TNamed{});
            ReadProfile(path);
          }
        }
        // The placeholders are in the table by now, so Knows() keeps answering Asking until each
        // of them has been read or dropped.
        profilesRead_ = true;
        Q_EMIT Changed();
      });
}

bool TNetworkWatch::FromOwner(const QDBusMessage& message) const {
  return !owner_.isEmpty() && message.service() == owner_;
}

// Brings the table in line with the manager's full list. With A and B held and B and C given, A is
// erased, B keeps the names already read, and C goes in unread and is asked for.
void TNetworkWatch::TakeActiveList(const QStringList& paths) {
  for (auto it = active_.begin(); it != active_.end();) {
    // erase() returns the next valid iterator, so the loop steps forward only when the entry
    // stays.
    it = paths.contains(it.key()) ? std::next(it) : active_.erase(it);
  }
  for (const QString& path : paths) {
    if (!active_.contains(path)) {
      active_.insert(path, TNamed{});
      ReadActive(path);
    }
  }
}

void TNetworkWatch::ReadActive(const QString& path) {
  const int epoch = epoch_;
  bus::Call(bus_,
            QDBusMessage::createMethodCall(owner_, path, bus::kProperties, QStringLiteral("GetAll"))
                << kActive,
            this, [this, epoch, path](const QDBusMessage& reply) {
              // The connection may have been deactivated and left the list meanwhile; the check
              // keeps active_[path] from bringing it back.
              if (epoch != epoch_ || !active_.contains(path) || reply.type() != QDBusMessage::ReplyMessage ||
                  reply.arguments().isEmpty()) {
                return;
              }
              const QVariantMap properties = bus::Properties(reply.arguments().first());
              TNamed& active = active_[path];
              active.Id = bus::String(properties.value(QStringLiteral("Id")));
              active.Uuid = bus::String(properties.value(QStringLiteral("Uuid")));
              // A state told by a signal meanwhile is newer than this answer.
              if (!active.Read) {
                active.State = bus::UInt(properties.value(QStringLiteral("State")));
              }
              active.Read = true;
              Q_EMIT Changed();
            });
}

// Serves both new and changed profiles. During a reread the entry keeps its former names and stays
// read, so Knows() does not fall back to Asking for it.
void TNetworkWatch::ReadProfile(const QString& path) {
  const int epoch = epoch_;
  bus::Call(bus_, QDBusMessage::createMethodCall(owner_, path, kProfile, QStringLiteral("GetSettings")), this,
            [this, epoch, path](const QDBusMessage& reply) {
              if (epoch != epoch_) {
                return;
              }
              // A profile removed while the call travelled must not return through profiles_[path]
              // below.
              if (!profiles_.contains(path)) {
                return;
              }
              if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                // A profile this user may not read is none of ours.
                profiles_.remove(path);
              } else {
                // GetSettings answers with a map of setting groups, each a map of its own; the id
                // and UUID stand in the group "connection". A missing group gives an empty map and
                // so empty names, which match no query.
                const QVariantMap connection =
                    bus::Interfaces(reply.arguments().first()).value(QStringLiteral("connection"));
                TNamed& profile = profiles_[path];
                profile.Id = bus::String(connection.value(QStringLiteral("id")));
                profile.Uuid = bus::String(connection.value(QStringLiteral("uuid")));
                profile.Read = true;
              }
              Q_EMIT Changed();
            });
}

void TNetworkWatch::OnPropertiesChanged(const QDBusMessage& message) {
  if (!FromOwner(message) || message.arguments().size() < 2) {
    return;
  }
  const QString interface = bus::String(message.arguments().at(0));
  const QVariantMap changed = bus::Properties(message.arguments().at(1));
  const QString path = message.path();
  if (interface == kManager && path == kManagerPath &&
      changed.contains(QStringLiteral("ActiveConnections"))) {
    // The signal carries the whole new list, so it serves as a first answer even when the reply to
    // SetOwner's own request is not in yet.
    activeRead_ = true;
    TakeActiveList(bus::ObjectPaths(changed.value(QStringLiteral("ActiveConnections"))));
  } else if (interface == kActive && active_.contains(path)) {
    // Only the properties that changed are in the map; testing for each key keeps an absent one
    // from overwriting a stored value with an empty one.
    TNamed& active = active_[path];
    if (changed.contains(QStringLiteral("State"))) {
      active.State = bus::UInt(changed.value(QStringLiteral("State")));
    }
    if (changed.contains(QStringLiteral("Id"))) {
      active.Id = bus::String(changed.value(QStringLiteral("Id")));
    }
    if (changed.contains(QStringLiteral("Uuid"))) {
      active.Uuid = bus::String(changed.value(QStringLiteral("Uuid")));
    }
  } else {
    // Other interfaces and unlisted connections change no answer, so Changed is not emitted for
    // them.
    return;
  }
  Q_EMIT Changed();
}

// The connection's own state signal, with the new state as first argument. A path that is not
// listed is ignored, since operator[] would otherwise add an entry that the manager's list does
// not hold.
void TNetworkWatch::OnActiveStateChanged(const QDBusMessage& message) {
  if (!FromOwner(message) || message.arguments().isEmpty() || !active_.contains(message.path())) {
    return;
  }
  active_[message.path()].State = bus::UInt(message.arguments().first());
  Q_EMIT Changed();
}

void TNetworkWatch::OnNewConnection(const QDBusMessage& message) {
  if (!FromOwner(message) || message.arguments().isEmpty()) {
    return;
  }
  const QString path = bus::ObjectPath(message.arguments().first());
  // No Changed here: the profile has no names yet, and ReadProfile's reply emits it once they are
  // in.
  if (!path.isEmpty() && !profiles_.contains(path)) {
    profiles_.insert(path, TNamed{});
    ReadProfile(path);
  }
}

void TNetworkWatch::OnConnectionRemoved(const QDBusMessage& message) {
  if (!FromOwner(message) || message.arguments().isEmpty()) {
    return;
  }
  // remove() tells whether the path was held, so a removal of an unknown profile stays silent.
  if (profiles_.remove(bus::ObjectPath(message.arguments().first()))) {
    Q_EMIT Changed();
  }
}

// The signal only says that something changed, so the names are read again; this is how a renamed
// profile comes to be found under its new id.
void TNetworkWatch::OnConnectionUpdated(const QDBusMessage& message) {
  if (FromOwner(message) && profiles_.contains(message.path())) {
    ReadProfile(message.path());
  }
}
