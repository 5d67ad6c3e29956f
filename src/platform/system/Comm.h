#pragma once

// The communication ports, as far as the program uses them: a probe that
// tells whether another program holds a port. Nothing here ever keeps a port
// open or changes its settings.
//
// Port names are COM1-COM3 and LPT1-LPT3 (letter case ignored). Each maps to
// a device: /dev/ttyS0-2 and /dev/lp0-2 unless the program maps it to another
// one (SetCommDevices).
//
// Linux ports are not exclusive, and opening an idle serial port raises its
// modem lines (the close drops them again), which resets boards and disturbs
// modems. So the probe looks before it opens. A port is held when:
// - a live lock file names its device in one of the lock directories
//   (LCK..<path after /dev/ with "/" as "_">, LCK..<base name>,
//   LCK.<major>.<minor> with three digits each; the pid as text, or as four
//   binary bytes). Alive: kill(pid, 0) succeeds or fails with EPERM. A stale
//   file is never deleted (that is the next locker's business);
// - /proc/locks shows a lock on the device's inode (flock or fcntl);
// - another process has the device open (/proc/PID/fd);
// - only when that last check could not see every process (not root): an open
//   (O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, closed at once) fails with
//   EBUSY or finds the exclusive flag set. EACCES there counts as free and is
//   logged once per device.
// Anything else, a missing device or one that is not a character device
// included, is free.
//
// The probe is event-driven: inotify on the device node (opens and closes by
// anyone) and on the lock directories tells when something changed; between
// changes the verdict comes from a cache that only re-checks the lock owners'
// pids, and /proc/locks once a second. The process scan runs at the first look
// and after another process opened or closed the device; the open step at the
// first look, after such an event, and now and then only while somebody else
// is known to have the device open, so that an idle port is not opened again
// and again.

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

constexpr int16_t IE_BADID = -1;      // no such port name
constexpr int16_t IE_OPEN = -2;       // held by another program
constexpr int16_t IE_HARDWARE = -10;  // no such device on this machine

// The probe of one machine's devices.
struct TPortProbeOptions {
  // Where lock files are looked for, in this order.
  QStringList LockDirs{"/var/lock", "/run/lock", "/run/lock/lockdev"};
  // The last resort of opening the device. Off for devices that must never be
  // opened by anybody but their user (boards that reset on DTR).
  bool OpenStep = true;
  // The proc file system (its locks file and process directories).
  QString ProcDir = "/proc";
  // Longest time a cached verdict is trusted without any event, in ms.
  int RecheckMsec = 5000;
};

// Why a device counts as held; None when free.
enum class THoldKind { None, LockFile, FileLock, OpenByProcess, Exclusive };

class TPortProbe {
 public:
  explicit TPortProbe(TPortProbeOptions options = {});
  ~TPortProbe();
  TPortProbe(const TPortProbe&) = delete;
  TPortProbe& operator=(const TPortProbe&) = delete;

  // Whether another program holds the device; cheap on repeated calls.
  bool IsHeld(const QString& devicePath) { return HoldOf(devicePath) != THoldKind::None; }
  THoldKind HoldOf(const QString& devicePath);

  // What the checks cost so far (for the benchmark and the tests): scans of
  // the processes' open files, and opens of a device.
  int ProcessScans() const;
  int Opens() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

// The comm port service: OpenComm and CloseComm go through it.
class ICommPorts {
 public:
  virtual ~ICommPorts() = default;
  // An identifier (0 or more) of a free port, or IE_OPEN when another program
  // holds it, IE_BADID for an unknown name, IE_HARDWARE when the device does
  // not exist.
  virtual int16_t Open(const QString& portName, uint16_t inQueue, uint16_t outQueue) = 0;
  // 0 when the identifier was open, -1 otherwise.
  virtual int16_t Close(int16_t id) = 0;
  static ICommPorts& Real();
};

// Ports for tests: each name is free unless set held.
class TFixedCommPorts final : public ICommPorts {
 public:
  void SetHeld(const QString& portName, bool held) { held_[portName.toUpper()] = held; }
  int16_t Open(const QString& portName, uint16_t inQueue, uint16_t outQueue) override;
  int16_t Close(int16_t id) override;
  int OpenCount() const { return opens_; }

 private:
  QHash<QString, bool> held_;
  uint8_t openIds_ = 0;
  int opens_ = 0;
};

// The port's identifier while probed: COM1-COM3 are 0-2, LPT1-LPT3 128-130;
// -1 for any other name.
int16_t CommPortIndex(const QString& portName);

// Maps port names to devices (names not given keep their defaults); the
// probe's open step can be turned off. Called by the program at start-up.
struct TCommSettings {
  QHash<QString, QString> Devices;  // "COM2" -> "/dev/ttyUSB0"
  bool OpenStep = true;
  QStringList LockDirs = TPortProbeOptions{}.LockDirs;
};
void SetCommDevices(const TCommSettings& settings);
// The settings in force (names upper case, only the valid ones).
TCommSettings CommSettings();

// The device a port name stands for ("" for an unknown name).
QString CommDevicePath(const QString& portName);

// The platform's functions.
int16_t OpenComm(const QString& portName, uint16_t inQueue, uint16_t outQueue);
int16_t CloseComm(int16_t id);
