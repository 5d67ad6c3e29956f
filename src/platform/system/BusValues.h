#pragma once

// Talking to the system's services over D-Bus: reading the values they send,
// calling them, following who owns their name. Their replies and signals are
// outside input: a value of another type than the one asked for reads as
// empty, never as a crash.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

// The properties of one object, by interface (a{sa{sv}}).
using TBusInterfaces = QMap<QString, QVariantMap>;

namespace bus {

// The standard interfaces every service shares.
inline const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
inline const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");

// An object path (o), and a list of them (ao).
QString ObjectPath(const QVariant& value);
QStringList ObjectPaths(const QVariant& value);
// A list of strings (as).
QStringList Strings(const QVariant& value);
// A string, a boolean or an unsigned number; the fallback for any other type.
QString String(const QVariant& value);
bool Bool(const QVariant& value, bool fallback = false);
uint UInt(const QVariant& value, uint fallback = 0);
// A dictionary of properties (a{sv}).
QVariantMap Properties(const QVariant& value);
// An object's interfaces with their properties (a{sa{sv}}).
TBusInterfaces Interfaces(const QVariant& value);
// What an object manager holds (a{oa{sa{sv}}}), by object path.
QMap<QString, TBusInterfaces> ManagedObjects(const QVariant& value);
// The first member of each structure of an array of structures ((su) for
// modem ports), when it is a string.
QStringList FirstStrings(const QVariant& value);

// Calls a method and hands its reply to done (on this thread, later). An
// error reply reaches done too (its type says so), so nothing waits forever
// on a service that went away.
void Call(const QDBusConnection& connection, const QDBusMessage& call, QObject* context,
          std::function<void(const QDBusMessage&)> done);

// The bus daemon itself, which knows who owns which name.
inline const QString kDaemon = QStringLiteral("org.freedesktop.DBus");
inline const QString kDaemonPath = QStringLiteral("/org/freedesktop/DBus");

// Follows who owns a service's name: `changed` gets the owner's unique name
// (empty while nobody owns it) once the daemon has answered, and again at every
// change of owner. A change seen while that first answer travels is newer,
// and the answer is then dropped. Call it after connecting to the service's
// signals, so that nothing it says meanwhile is missed.
void FollowOwner(const QDBusConnection& connection, const QString& service, QObject* context,
                 std::function<void(const QString& owner)> changed);

}  // namespace bus
