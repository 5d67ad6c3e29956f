/*
 * Runs a D-Bus daemon of the test's own in a temporary directory and puts python-dbusmock
 * processes on it in place of the modem and network managers. Start() must succeed first: it
 * yields the address that the mocks get in their environment and the connection that all calls
 * use. The functions in the mock namespace then fill a mock with objects and change their state
 * through blocking calls. Most steps report failure as a text and success as an empty string, so a
 * test can show the text directly.
 */
#include "support/PrivateBus.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QMap>
#include <QStandardPaths>
#include <QTest>

#include <sys/prctl.h>
#include <csignal>

namespace {

// The limit for each single wait, not for a whole setup, which may go through several of them.
constexpr int kWaitMsec = 20000;
const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");
const QString kTestInterface = QStringLiteral("org.kelpdock.Test");

// A modem port as the modem manager lists it (a(su)).
struct TBusPort {
  QString Name;
  uint Type = 0;
};
// A method the mock is to add to an object (a(ssss)).
struct TBusMethod {
  QString Name;
  QString InSignature;
  QString OutSignature;
  QString Code;
};

// The order of the fields is the wire format: name then type gives (su). The reading operator
// below must keep the same order, and Qt needs both to register the type.
QDBusArgument& operator<<(QDBusArgument& arg, const TBusPort& port) {
  arg.beginStructure();
  arg << port.Name << port.Type;
  arg.endStructure();
  return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, TBusPort& port) {
  arg.beginStructure();
  arg >> port.Name >> port.Type;
  arg.endStructure();
  return arg;
}
// Four strings in this order make the (ssss) that AddMethods expects; swapping two of them would
// still match the signature and go unnoticed.
QDBusArgument& operator<<(QDBusArgument& arg, const TBusMethod& method) {
  arg.beginStructure();
  arg << method.Name << method.InSignature << method.OutSignature << method.Code;
  arg.endStructure();
  return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, TBusMethod& method) {
  arg.beginStructure();
  arg >> method.Name >> method.InSignature >> method.OutSignature >> method.Code;
  arg.endStructure();
  return arg;
}

using TSettings = QMap<QString, QVariantMap>;

}  // namespace

// The macro has to stand at global scope, so the unnamed namespace closes before it and opens
// again after it.
Q_DECLARE_METATYPE(TBusPort)
Q_DECLARE_METATYPE(TBusMethod)

namespace {

// QtDBus cannot marshal these types until they are registered, the lists as well as their
// elements. The static makes it happen once, however many buses a test creates.
void RegisterTypes() {
  static const bool registered = [] {
    qDBusRegisterMetaType<TBusPort>();
    qDBusRegisterMetaType<QList<TBusPort>>();
    qDBusRegisterMetaType<TBusMethod>();
    qDBusRegisterMetaType<QList<TBusMethod>>();
    qDBusRegisterMetaType<TSettings>();
    return true;
  }();
  (void)registered;
}

// Children end with the test process, whatever way it ends.
void EndWithParent(QProcess& process) {
  // Runs in the child between fork and exec, so it must be set before start(). The kernel ties the
  // signal to the thread that forked: a child started from a short-lived thread would die with
  // that thread.
  process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// Asks politely first and kills after 5 seconds, so it may block for about 10 seconds at worst. A
// process that never started or has already ended is left alone.
void End(QProcess& process) {
  if (process.state() == QProcess::NotRunning) {
    return;
  }
  process.terminate();
  if (!process.waitForFinished(5000)) {
    process.kill();
    process.waitForFinished(5000);
  }
}

// Empty for anything but an error reply, which is what lets callers pass the result on as their
// own.
QString ErrorOf(const QDBusMessage& reply) {
  return reply.type() == QDBusMessage::ErrorMessage
             ? reply.errorName() + QStringLiteral(": ") + reply.errorMessage()
             : QString();
}

}  // namespace

// Qt keeps connections by name for the whole process; the object's address in the name keeps two
// buses alive at the same time apart.
TPrivateBus::TPrivateBus()
    : connectionName_(QString::asprintf("kelpdock-test-bus-%p", static_cast<void*>(this))) {
  RegisterTypes();
}

// The mocks end while their bus still runs, then the test's connection closes, and the daemon goes
// last.
TPrivateBus::~TPrivateBus() {
  for (TMock& mock : mocks_) {
    End(*mock.Process);
  }
  mocks_.clear();
  QDBusConnection::disconnectFromBus(connectionName_);
  End(daemon_);
}

// Names the first thing not found, or gives an empty string when the tests can run. The import is
// tried with the same interpreter that later runs the mocks, and the answer is kept, so the probe
// costs its time only once per process.
QString TPrivateBus::Missing() {
  static const QString missing = [] {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
      return QStringLiteral("dbus-daemon");
    }
    QProcess probe;
    probe.start(kPython, {QStringLiteral("-c"), QStringLiteral("import dbusmock")});
    if (!probe.waitForFinished(kWaitMsec) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0) {
      End(probe);
      return QStringLiteral("python3-dbusmock for /usr/bin/python3");
    }
    return QString();
  }();
  return missing;
}

QString TPrivateBus::Start() {
  if (!dir_.isValid()) {
    return QStringLiteral("no temporary directory");
  }
  // Ordinary users reach the socket too (tests of the program as one).
  QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                         QFile::ExeGroup);
  const QString config = dir_.filePath(QStringLiteral("bus.conf"));
  {
    // The inner block closes the file, which flushes it to disk before the daemon reads it.
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
      return QStringLiteral("cannot write ") + config;
    }
    file.write(
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n  <listen>unix:path=" +
        QFile::encodeName(dir_.filePath(QStringLiteral("bus"))) +
        "</listen>\n  <auth>EXTERNAL</auth>\n"
        "  <policy context=\"default\">\n"
        "    <allow user=\"*\"/>\n    <allow own=\"*\"/>\n"
        "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n    <allow eavesdrop=\"true\"/>\n"
        "  </policy>\n</busconfig>\n");
  }
  EndWithParent(daemon_);
  daemon_.setStandardErrorFile(QProcess::nullDevice());
  daemon_.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1")});
  if (!daemon_.waitForStarted(kWaitMsec)) {
    return QStringLiteral("dbus-daemon did not start: ") + daemon_.errorString();
  }
  QByteArray out;
  const QDeadlineTimer deadline(kWaitMsec);
  // The address may arrive in parts, so output is collected up to the first newline. The loop
  // looks again every 200 ms at the latest and ends early when the daemon dies.
  while (!out.contains('\n') && !deadline.hasExpired() && daemon_.state() == QProcess::Running) {
    daemon_.waitForReadyRead(200);
    out += daemon_.readAllStandardOutput();
  }
  // Without a newline indexOf() gives -1 and left() an empty array, so half an address is dropped
  // and reported as none.
  address_ = QString::fromLocal8Bit(out.left(out.indexOf('\n')));
  if (address_.isEmpty()) {
    return QStringLiteral("dbus-daemon told no address");
  }
  if (!QDBusConnection::connectToBus(address_, connectionName_).isConnected()) {
    return QStringLiteral("cannot connect to ") + address_;
  }
  return QString();
}

// Looks the connection up by name, so before a successful Start() the result is not connected.
QDBusConnection TPrivateBus::Connection() const { return QDBusConnection(connectionName_); }

// Waits until the name's presence on the bus equals `owned`, so it serves starting and stopping
// alike. Between looks qWait() runs the event loop, and the test's own slots and timers may fire
// meanwhile.
bool TPrivateBus::WaitForOwner(const QString& busName, bool owned) const {
  const QDeadlineTimer deadline(kWaitMsec);
  while (!deadline.hasExpired()) {
    if (Connection().interface()->isServiceRegistered(busName).value() == owned) {
      return true;
    }
    QTest::qWait(20);
  }
  return false;
}

// Returns the mock's process id once it owns `busName`, or 0 on failure. The arguments must make
// the mock claim that very name, or the wait runs to its limit.
qint64 TPrivateBus::StartMock(const QStringList& arguments, const QString& busName) {
  auto process = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // With --system the mock connects to whatever this variable names, here the private bus instead
  // of the machine's.
  env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address_);
  process->setProcessEnvironment(env);
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(dir_.filePath(busName + QStringLiteral(".err")));
  EndWithParent(*process);
  process->start(
      kPython,
      QStringList{QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system")} + arguments);
  if (!process->waitForStarted(kWaitMsec)) {
    return 0;
  }
  const qint64 pid = process->processId();
  // Stored before the wait, so a mock that never gets its name is still ended by StopMock() or the
  // destructor. The id is read first because the process is moved away here.
  mocks_.push_back({busName, std::move(process)});
  return WaitForOwner(busName, true) ? pid : 0;
}

bool TPrivateBus::StopMock(const QString& busName) {
  for (auto it = mocks_.begin(); it != mocks_.end(); ++it) {
    if (it->BusName == busName) {
      End(*it->Process);
      mocks_.erase(it);
      // Returning at once matters: erase() has made the iterator invalid. Waiting for the name to
      // go lets a test start a new mock under it straight away.
      return WaitForOwner(busName, false);
    }
  }
  return false;
}

// Blocks until the reply or the time limit; a failure comes back as an error message, which
// ErrorOf() turns into text.
QDBusMessage TPrivateBus::Call(const QString& service, const QString& path, const QString& interface,
                               const QString& method, const QVariantList& arguments) const {
  QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
  call.setArguments(arguments);
  return Connection().call(call, QDBus::Block, kWaitMsec);
}

namespace mock {

namespace {

const QString kModemRoot = QStringLiteral("/org/freedesktop/ModemManager1");
const QString kModemPath = QStringLiteral("/org/freedesktop/ModemManager1/Modem/0");
const QString kBearerPath = QStringLiteral("/org/freedesktop/ModemManager1/Bearer/0");
const QString kModem = QStringLiteral("org.freedesktop.ModemManager1.Modem");
const QString kBearer = QStringLiteral("org.freedesktop.ModemManager1.Bearer");

const QString kNetworkPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kDevicePath = QStringLiteral("/org/freedesktop/NetworkManager/Devices/mock_Ethernet1");
const QString kSettingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
const QString kProfilePath = QStringLiteral("/org/freedesktop/NetworkManager/Settings/0");

// Property setters take a D-Bus variant. A bare bool would travel as type b and not match the v in
// the signature.
QVariant Variant(const QVariant& value) { return QVariant::fromValue(QDBusVariant(value)); }

}  // namespace

// Leaves a mock with one modem and one unconnected bearer, and with `device` held open exclusively
// by the mock's process.
QString StartModemManager(TPrivateBus& bus, const QString& device) {
  if (bus.StartMock({QStringLiteral("--is-object-manager"), kModemManager, kModemRoot, kModemManager},
                    kModemManager) == 0) {
    return QStringLiteral("the modem manager's mock did not start");
  }
  // The manager names a port by its device's path below /dev ("pts/3").
  const QString name = device.startsWith(QStringLiteral("/dev/")) ? device.mid(5) : device;
  const QVariantMap modem{
      {QStringLiteral("Ports"),
       QVariant::fromValue(QList<TBusPort>{{name, 3}, {QStringLiteral("wwan0"), 2}})},
      {QStringLiteral("Bearers"), QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(kBearerPath)})},
      {QStringLiteral("PrimaryPort"), name}};
  const QVariantMap bearer{{QStringLiteral("Connected"), false}};
  // An empty list still has to carry its type, so that it goes out as an empty a(ssss).
  const QList<TBusMethod> none;
  // Python bodies that the mock runs as methods. HoldPort keeps the descriptor on self, so the
  // port stays open and exclusive after the call returns.
  const QList<TBusMethod> helpers{
      {QStringLiteral("Announce"), QStringLiteral("s"), QString(),
       QStringLiteral("self.object_manager_emit_added(args[0])")},
      {QStringLiteral("HoldPort"), QStringLiteral("s"), QString(),
       QStringLiteral("import os, fcntl, termios\n"
                      "self.held_port = os.open(args[0], os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)\n"
                      "fcntl.ioctl(self.held_port, termios.TIOCEXCL)")}};
  // The braces make the calls in the written order, and all of them are made before the first
  // reply is looked at; the first error is the one returned. AddMethods has to come before
  // HoldPort and Announce, which it creates, and Announce comes last, when the modem exists and
  // its port is held.
  for (const QDBusMessage& reply :
       {bus.Call(kModemManager, kModemRoot, kMock, QStringLiteral("AddMethods"),
                 {kTestInterface, QVariant::fromValue(helpers)}),
        bus.Call(kModemManager, kModemRoot, kMock, QStringLiteral("AddObject"),
                 {kBearerPath, kBearer, bearer, QVariant::fromValue(none)}),
        bus.Call(kModemManager, kModemRoot, kMock, QStringLiteral("AddObject"),
                 {kModemPath, kModem, modem, QVariant::fromValue(none)}),
        bus.Call(kModemManager, kModemRoot, kTestInterface, QStringLiteral("HoldPort"), {device}),
        bus.Call(kModemManager, kModemRoot, kTestInterface, QStringLiteral("Announce"), {kModemPath})}) {
    if (!ErrorOf(reply).isEmpty()) {
      return ErrorOf(reply);
    }
  }
  return QString();
}

// Goes through the standard Properties interface of the bearer object itself.
QString SetBearerConnected(TPrivateBus& bus, bool connected) {
  return ErrorOf(bus.Call(kModemManager, kBearerPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                          QStringLiteral("Set"), {kBearer, QStringLiteral("Connected"), Variant(connected)}));
}

// Uses dbusmock's ready-made network manager, then adds one ethernet device and one gsm profile
// with the given id and uuid.
QString StartNetworkManager(TPrivateBus& bus, const QString& id, const QString& uuid) {
  if (bus.StartMock({QStringLiteral("--template"), QStringLiteral("networkmanager")}, kNetworkManager) == 0) {
    return QStringLiteral("the network manager's mock did not start");
  }
  // Section name to its keys and values, so here a single section "connection" with three entries.
  const TSettings profile{{QStringLiteral("connection"),
                           {{QStringLiteral("id"), id},
                            {QStringLiteral("uuid"), uuid},
                            {QStringLiteral("type"), QStringLiteral("gsm")}}}};
  for (const QDBusMessage& reply :
       {bus.Call(kNetworkManager, kNetworkPath, kMock, QStringLiteral("AddEthernetDevice"),
                 {QStringLiteral("mock_Ethernet1"), QStringLiteral("eth0"), 100}),
        bus.Call(kNetworkManager, kSettingsPath, QStringLiteral("org.freedesktop.NetworkManager.Settings"),
                 QStringLiteral("AddConnection"), {QVariant::fromValue(profile)})}) {
    if (!ErrorOf(reply).isEmpty()) {
      return ErrorOf(reply);
    }
  }
  return QString();
}

// Returns the object path of the new active connection, which the two functions below need, or an
// empty string on any error. The counter gives each one a name of its own ("0", "1" and so on) and
// runs on across buses in the same process.
QString Activate(TPrivateBus& bus, uint state) {
  static int count = 0;
  const QDBusMessage reply = bus.Call(
      kNetworkManager, kNetworkPath, kMock, QStringLiteral("AddActiveConnection"),
      {QStringList{kDevicePath}, kProfilePath, QStringLiteral("/"), QString::number(count++), state});
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
             ? reply.arguments().first().toString()
             : QString();
}

// Needs the path that Activate() returned and takes the connection off the same device it was put
// on.
QString Deactivate(TPrivateBus& bus, const QString& activePath) {
  return ErrorOf(bus.Call(kNetworkManager, kNetworkPath, kMock, QStringLiteral("RemoveActiveConnection"),
                          {kDevicePath, activePath}));
}

// Sent to the manager's object, with the connection to change given as the first argument.
QString SetActiveState(TPrivateBus& bus, const QString& activePath, uint state) {
  return ErrorOf(bus.Call(kNetworkManager, kNetworkPath, kMock, QStringLiteral("SetProperty"),
                          {activePath, QStringLiteral("org.freedesktop.NetworkManager.Connection.Active"),
                           QStringLiteral("State"), Variant(state)}));
}

}  // namespace mock
