/*
 * Turns loosely typed D-Bus values into plain Qt types and wraps two asynchronous bus operations.
 * Each public reader takes off a variant wrapper, checks for the exact type or signature, and
 * answers with an empty result or the caller's fallback on a mismatch. The map readers share one
 * read position in the argument, so they must take the fields in the order they were marshalled.
 * Call delivers a reply through a callback, and FollowOwner builds on it.
 */
#include "platform/system/BusValues.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <memory>
#include <utility>

namespace {

// The marshalled form of a value, when it is one of the given signature.
// Read through a const object: QDBusArgument's non-const members write.
bool Argument(const QVariant& value, const char* signature, QDBusArgument& out) {
  if (value.metaType() != QMetaType::fromType<QDBusArgument>()) {
    return false;
  }
  // out is assigned before the signature is compared, so callers may use it only when the answer
  // is true.
  out = value.value<QDBusArgument>();
  return std::as_const(out).currentSignature() == QLatin1String(signature);
}

// A value inside a variant arrives as a QDBusVariant when it was read from a
// marshalled map.
QVariant Unwrapped(const QVariant& value) {
  // Takes off one layer; a variant inside that one stays wrapped.
  if (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
    return value.value<QDBusVariant>().variant();
  }
  return value;
}

// Reads one a{sv} at arg's current position and stops just after it, which lets ReadInterfaces
// call it in the middle of its own map entry.
QVariantMap ReadProperties(const QDBusArgument& arg) {
  QVariantMap map;
  arg.beginMap();
  while (!arg.atEnd()) {
    QString key;
    QDBusVariant v;
    arg.beginMapEntry();
    arg >> key >> v;
    arg.endMapEntry();
    map.insert(key, v.variant());
  }
  arg.endMap();
  return map;
}

// Each entry is an interface name followed by that interface's property map.
TBusInterfaces ReadInterfaces(const QDBusArgument& arg) {
  TBusInterfaces interfaces;
  arg.beginMap();
  while (!arg.atEnd()) {
    QString name;
    arg.beginMapEntry();
    arg >> name;
    interfaces.insert(name, ReadProperties(arg));
    arg.endMapEntry();
  }
  arg.endMap();
  return interfaces;
}

}  // namespace

namespace bus {

// The type must match exactly: a plain string that looks like a path gives an empty result.
QString ObjectPath(const QVariant& value) {
  const QVariant v = Unwrapped(value);
  return v.metaType() == QMetaType::fromType<QDBusObjectPath>() ? v.value<QDBusObjectPath>().path()
                                                                : QString();
}

QStringList Strings(const QVariant& value) {
  const QVariant v = Unwrapped(value);
  // Without the type check, toStringList would turn a single string into a list of one.
  return v.metaType() == QMetaType::fromType<QStringList>() ? v.toStringList() : QStringList();
}

QStringList ObjectPaths(const QVariant& value) {
  const QVariant v = Unwrapped(value);
  QStringList paths;
  QDBusArgument out;
  // The list may come still marshalled or already converted by Qt; both forms give the same paths.
  if (Argument(v, "ao", out)) {
    const QDBusArgument& arg = out;
    arg.beginArray();
    while (!arg.atEnd()) {
      QDBusObjectPath path;
      arg >> path;
      paths << path.path();
    }
    arg.endArray();
  } else if (v.metaType() == QMetaType::fromType<QList<QDBusObjectPath>>()) {
    for (const QDBusObjectPath& path : v.value<QList<QDBusObjectPath>>()) {
      paths << path.path();
    }
  }
  return paths;
}

QString String(const QVariant& value) {
  const QVariant v = Unwrapped(value);
  // toString alone would also turn a number into its digits.
  return v.metaType() == QMetaType::fromType<QString>() ? v.toString() : QString();
}

bool Bool(const QVariant& value, bool fallback) {
  const QVariant v = Unwrapped(value);
  return v.metaType() == QMetaType::fromType<bool>() ? v.toBool() : fallback;
}

uint UInt(const QVariant& value, uint fallback) {
  const QVariant v = Unwrapped(value);
  // Other integer types, a signed int for one, get the fallback even if their value would fit.
  return v.metaType() == QMetaType::fromType<uint>() ? v.toUInt() : fallback;
}

QVariantMap Properties(const QVariant& value) {
  const QVariant v = Unwrapped(value);
  QDBusArgument arg;
  // As in ObjectPaths, a marshalled map and one already converted are both taken.
  if (Argument(v, "a{sv}", arg)) {
    return ReadProperties(std::as_const(arg));
  }
  return v.metaType() == QMetaType::fromType<QVariantMap>() ? v.toMap() : QVariantMap();
}

TBusInterfaces Interfaces(const QVariant& value) {
  QDBusArgument arg;
  return Argument(Unwrapped(value), "a{sa{sv}}", arg) ? ReadInterfaces(std::as_const(arg)) : TBusInterfaces();
}

// Three levels deep: object path, interface name, property. This is the shape that the standard
// ObjectManager call GetManagedObjects answers with.
QMap<QString, TBusInterfaces> ManagedObjects(const QVariant& value) {
  QMap<QString, TBusInterfaces> objects;
  QDBusArgument out;
  if (!Argument(Unwrapped(value), "a{oa{sa{sv}}}", out)) {
    return objects;
  }
  const QDBusArgument& arg = out;
  arg.beginMap();
  while (!arg.atEnd()) {
    QDBusObjectPath path;
    arg.beginMapEntry();
    arg >> path;
    // Consumes exactly the value half of the entry, so that endMapEntry finds the position it
    // expects.
    objects.insert(path.path(), ReadInterfaces(arg));
    arg.endMapEntry();
  }
  arg.endMap();
  return objects;
}

QStringList FirstStrings(const QVariant& value) {
  QStringList strings;
  QDBusArgument out;
  if (!Argument(Unwrapped(value), "a(su)", out)) {
    return strings;
  }
  const QDBusArgument& arg = out;
  arg.beginArray();
  while (!arg.atEnd()) {
    QString first;
    uint second = 0;
    arg.beginStructure();
    // The number is read only to step past it; the result keeps the string.
    arg >> first >> second;
    arg.endStructure();
    strings << first;
  }
  arg.endArray();
  return strings;
}

// Returns at once; done runs later from the event loop, with an error message as its argument if
// the call failed. context owns the watcher and is the receiver, so done does not run once context
// is gone.
void Call(const QDBusConnection& connection, const QDBusMessage& call, QObject* context,
          std::function<void(const QDBusMessage&)> done) {
  auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(call), context);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                   [done = std::move(done)](QDBusPendingCallWatcher* w) {
                     // w is the sender of the signal being handled, so it must not be deleted on
                     // the spot.
                     w->deleteLater();
                     done(w->reply());
                   });
}

// Reports the present owner of the service and then each change, with an empty string for no
// owner. The watcher is set up before the question is sent, so a change in between is not lost.
void FollowOwner(const QDBusConnection& connection, const QString& service, QObject* context,
                 std::function<void(const QString& owner)> changed) {
  // Shared by both lambdas, which outlive this function. It records that an owner has been
  // reported.
  auto seen = std::make_shared<bool>(false);
  auto tell = std::make_shared<std::function<void(const QString&)>>(std::move(changed));
  auto* watcher =
      new QDBusServiceWatcher(service, connection, QDBusServiceWatcher::WatchForOwnerChange, context);
  QObject::connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, context,
                   [seen, tell](const QString&, const QString&, const QString& newOwner) {
                     *seen = true;
                     (*tell)(newOwner);
                   });
  Call(connection,
       QDBusMessage::createMethodCall(kDaemon, kDaemonPath, kDaemon, QStringLiteral("GetNameOwner"))
           << service,
       context, [seen, tell](const QDBusMessage& reply) {
         // A change signal came first, so this reply may be out of date and must not replace the
         // newer owner.
         if (*seen) {
           return;
         }
         *seen = true;
         (*tell)(reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                     ? String(reply.arguments().first())
                     : QString());
       });
}

}  // namespace bus
