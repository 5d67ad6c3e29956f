#pragma once

// The port probe: whether another program holds a device. Nothing here ever
// keeps a device open or changes its settings.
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
// pids. A lock directory that is missing is waited for through the folder
// above it; only one that cannot be watched at all has its lock files read
// again at each recheck. /proc/locks is read after every open or close by
// another process and otherwise at each recheck (5 s), so a lock taken on a
// device that was already open shows within that time; the recheck skips it
// while nobody else can have the device open (a complete scan found nobody
// and every open since would have been seen). The process scan runs at the first look
// and after another process opened or closed the device; the open step at the
// first look, after such an event, and now and then only while somebody else
// is known to have the device open, so that an idle port is not opened again
// and again. Names that lead to one device (a by-id link, a second node of its
// number) share every event and every holder. Where no watch can be had
// (inotify's limits used up) lock files are read once a second and the scan
// runs at each recheck, but the open step stays as rare as with a watch; the
// log says so once.
//
// The scan's duration is up to other processes, so it runs on a thread of
// its own; a look waits for it at most ScanWaitMsec and otherwise answers
// with what it knew, the result counting from a later look.
//
// Each source of evidence has a file of its own (PortLockFiles, PortFileLocks,
// PortProcessScan, PortOpenStep; PortWatch for the events); the probe asks
// them in turn and keeps the verdicts.

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <memory>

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
  // Longest time a look waits for the descriptor scan, in ms; a scan that
  // takes longer counts from a later look.
  int ScanWaitMsec = 250;
};

// A holder whose open descriptor, file lock and exclusive flag on a device
// mean nothing by themselves: a modem manager keeps the ports of its modems
// open whether or not they are on line.
struct TIgnoredHolder {
  pid_t Pid = 0;           // its descriptors and locks are not looked at
  bool Exclusive = false;  // the exclusive flag (which tells no setter) neither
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
  THoldKind HoldOf(const QString& devicePath, const TIgnoredHolder& ignored = {});
  // Whether the last look at the device found a character device there.
  bool Present(const QString& devicePath) const;

  // What the checks cost so far (for the benchmark and the tests): scans of
  // the processes' open files, and opens of a device.
  int ProcessScans() const;
  int Opens() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};
