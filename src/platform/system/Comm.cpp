/*
 * Maps port names to devices or network connections and answers whether another program has them
 * in use. OpenComm and CloseComm pass through the Seam to an ICommPorts; the real one turns the
 * name into an index and a device path, then asks the port services about a connection or a modem
 * before its probe looks at the device. The settings sit in one shared store that SetCommDevices
 * rebuilds, raising a count that tells the real service its probe is out of date.
 */
#include "platform/system/Comm.h"

#include "platform/base/Seam.h"
#include "platform/system/PortServices.h"

namespace {

TCommSettings& Config() {
  static TCommSettings config;
  return config;
}

// A port that follows a network connection: "nm:<id or UUID>".
constexpr char kConnectionPrefix[] = "nm:";

// Bumped by every SetCommDevices: the probe then starts afresh.
int configGeneration = 0;

// LPT indices lose their offset of 128, so 129 gives /dev/lp1, while 1 gives /dev/ttyS1.
QString DefaultDevice(int16_t index) {
  if (index >= 0 && index <= 2) {
    return QString("/dev/ttyS%1").arg(index);
  }
  if (index >= 128 && index <= 130) {
    return QString("/dev/lp%1").arg(index - 128);
  }
  return {};
}

class TRealCommPorts final : public ICommPorts {
 public:
  int16_t Open(const QString& portName, uint16_t, uint16_t) override {
    const int16_t index = CommPortIndex(portName);
    if (index < 0) {
      return IE_BADID;
    }
    const QString device = CommDevicePath(portName);
    // Built at the first look and again when the generation differs, so a changed OpenStep or
    // LockDirs takes effect at the next Open.
    if (!probe_ || generation_ != configGeneration) {
      TPortProbeOptions options;
      options.OpenStep = Config().OpenStep;
      options.LockDirs = Config().LockDirs;
      probe_ = std::make_unique<TPortProbe>(options);
      generation_ = configGeneration;
    }
    // A followed connection has no device to probe, so this branch returns before the modem and
    // hold checks, which would take the "nm:" text for a path.
    if (const std::optional<QString> connection = CommNetworkConnection(portName)) {
      if (PortServices().ConnectionActivated(*connection)) {
        return IE_OPEN;
      }
      open_[index] = true;
      return index;
    }
    // The modem manager holds its modems' ports all day: its own hold means
    // nothing, its word on the modem's connection does.
    TIgnoredHolder manager;
    if (const std::optional<TModemPort> modem = PortServices().ModemPortOf(device)) {
      if (modem->Connected) {
        return IE_OPEN;
      }
      manager.Pid = modem->ManagerPid;
      manager.Exclusive = true;
    }
    if (probe_->HoldOf(device, manager) != THoldKind::None) {
      return IE_OPEN;
    }
    // The look has just stat'ed the device: one stat a look is enough.
    if (!probe_->Present(device)) {
      return IE_HARDWARE;
    }
    open_[index] = true;
    return index;
  }

  // Removing the entry makes a second Close of the same id return -1.
  int16_t Close(int16_t id) override { return open_.remove(id) ? 0 : -1; }

 private:
  std::unique_ptr<TPortProbe> probe_;
  int generation_ = -1;
  QHash<int16_t, bool> open_;
};

}  // namespace

ICommPorts& ICommPorts::Real() {
  static TRealCommPorts real;
  return real;
}

int16_t TFixedCommPorts::Open(const QString& portName, uint16_t, uint16_t) {
  // Counted before the checks, so refused calls show in OpenCount too.
  ++opens_;
  const int16_t index = CommPortIndex(portName);
  if (index < 0) {
    return IE_BADID;
  }
  if (held_.value(portName.toUpper())) {
    return IE_OPEN;
  }
  // Six ports share the byte: COM1-COM3 take bits 0-2, LPT1-LPT3 bits 3-5. LPT2 is 129, so 129 &
  // 0x7F is 1 and the further shift of 3 sets bit 4.
  openIds_ |= static_cast<uint8_t>(1U << (index & 0x7F) << ((index & 0x80) != 0 ? 3 : 0));
  return index;
}

int16_t TFixedCommPorts::Close(int16_t id) {
  if (id < 0) {
    return -1;
  }
  const auto bit = static_cast<uint8_t>(1U << (id & 0x7F) << ((id & 0x80) != 0 ? 3 : 0));
  if ((openIds_ & bit) == 0) {
    return -1;
  }
  openIds_ &= static_cast<uint8_t>(~bit);
  return 0;
}

int16_t CommPortIndex(const QString& portName) {
  const QString name = portName.trimmed().toUpper();
  // The length test comes first so that name[3] exists; it also turns away COM10.
  if (name.size() == 4 && name[3] >= '1' && name[3] <= '3') {
    const auto n = static_cast<int16_t>(name[3].unicode() - '1');
    if (name.startsWith("COM")) {
      return n;
    }
    if (name.startsWith("LPT")) {
      return static_cast<int16_t>(128 + n);
    }
  }
  return -1;
}

void SetCommDevices(const TCommSettings& settings) {
  ++configGeneration;
  TCommSettings& config = Config();
  config.Devices.clear();
  for (auto it = settings.Devices.cbegin(); it != settings.Devices.cend(); ++it) {
    // An entry with an unknown name or a blank device is dropped, so CommDevicePath uses the
    // default for that port. Keys are trimmed and put in upper case just as the lookup does it.
    if (CommPortIndex(it.key()) >= 0 && !it.value().trimmed().isEmpty()) {
      config.Devices.insert(it.key().trimmed().toUpper(), it.value().trimmed());
    }
  }
  config.OpenStep = settings.OpenStep;
  config.LockDirs = settings.LockDirs;
  // The services of the old settings go; new ones start when asked to or
  // when a look first needs them.
  RestartPortServices();
}

void StartCommServices() {
  bool followsConnection = false;
  // Looking at the explicit mappings is enough, since no default device starts with the prefix.
  for (const QString& device : Config().Devices) {
    followsConnection =
        followsConnection || device.startsWith(QLatin1String(kConnectionPrefix), Qt::CaseInsensitive);
  }
  PortServices().Start(/*modems=*/true, followsConnection);
}

TCommSettings CommSettings() { return Config(); }

QString CommDevicePath(const QString& portName) {
  const int16_t index = CommPortIndex(portName);
  if (index < 0) {
    return {};
  }
  return Config().Devices.value(portName.trimmed().toUpper(), DefaultDevice(index));
}

std::optional<QString> CommNetworkConnection(const QString& portName) {
  const QString device = CommDevicePath(portName);
  if (!device.startsWith(QLatin1String(kConnectionPrefix), Qt::CaseInsensitive)) {
    return std::nullopt;
  }
  // sizeof counts the closing null, so 4 - 1 skips the three characters of the prefix: "nm:
  // Office" gives "Office".
  return device.mid(int(sizeof kConnectionPrefix) - 1).trimmed();
}

TConnectionKnown CommConnectionKnown(const QString& idOrUuid) {
  return PortServices().ConnectionKnown(idOrUuid);
}

void WhenCommServicesChange(QObject* context, std::function<void()> callback) {
  QObject::connect(&PortServices(), &TPortServices::Changed, context, std::move(callback));
}

int16_t OpenComm(const QString& portName, uint16_t inQueue, uint16_t outQueue) {
  return Seam<ICommPorts>::Get().Open(portName, inQueue, outQueue);
}

int16_t CloseComm(int16_t id) { return Seam<ICommPorts>::Get().Close(id); }
