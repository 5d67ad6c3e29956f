#pragma once

// What the system's network manager (org.freedesktop.NetworkManager on the
// system bus) says of its connections: which ones it knows (its saved
// connection profiles) and which are activated, each named by its id or its
// UUID. Followed through the bus's signals: the name's owner changing, the
// manager's list of active connections, each active connection's state, and
// profiles added, changed and removed. Nothing is polled and no call waits
// for a reply.

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QDBusMessage;

// Whether the network manager knows a connection.
enum class TConnectionKnown {
  NoService,  // no network manager on the bus (or no bus)
  Asking,     // its first answers are still on their way
  Known,
  Unknown,
};

class TNetworkWatch final : public QObject {
  Q_OBJECT

 public:
  explicit TNetworkWatch(const QDBusConnection& bus, QObject* parent = nullptr);
  ~TNetworkWatch() override;

  // Whether the service owns its name on the bus.
  bool Present() const { return !owner_.isEmpty(); }
  // Whether an active connection of that id or UUID is in the state
  // "activated".
  bool IsActivated(const QString& idOrUuid) const;
  TConnectionKnown Knows(const QString& idOrUuid) const;

 Q_SIGNALS:
  void Changed();

 private Q_SLOTS:
  void OnPropertiesChanged(const QDBusMessage& message);
  void OnActiveStateChanged(const QDBusMessage& message);
  void OnNewConnection(const QDBusMessage& message);
  void OnConnectionRemoved(const QDBusMessage& message);
  void OnConnectionUpdated(const QDBusMessage& message);

 private:
  struct TNamed {
    QString Id;
    QString Uuid;
    uint State = 0;  // active connections: 2 is activated
    bool Read = false;
  };

  void SetOwner(const QString& owner);
  bool FromOwner(const QDBusMessage& message) const;
  void TakeActiveList(const QStringList& paths);
  void ReadActive(const QString& path);
  void ReadProfile(const QString& path);
  static bool Names(const TNamed& named, const QString& idOrUuid);

  QDBusConnection bus_;
  bool ownerKnown_ = false;
  QString owner_;
  int epoch_ = 0;
  bool activeRead_ = false;
  bool profilesRead_ = false;
  QHash<QString, TNamed> active_;    // active connection path -> its names and state
  QHash<QString, TNamed> profiles_;  // saved connection path -> its names
};
