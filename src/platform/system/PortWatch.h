#pragma once

// The inotify watch of the port probe: device nodes (opens and closes by
// anyone) and lock directories (lock files coming and going), so that the
// probe looks again only when something changed.

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <functional>

// What one event says.
struct TPortEvent {
  enum class TKind {
    Overflow,  // events were lost: every verdict is stale
    LockDir,   // something changed in a lock directory
    Device,    // something happened to the watched node Wd
  };
  TKind Kind = TKind::Overflow;
  int Wd = -1;
  bool Opened = false;
  bool Closed = false;
  bool Changed = false;     // new owner or mode
  bool Gone = false;        // the node was removed or renamed
  bool WatchEnded = false;  // the kernel dropped the watch Wd
};

class TPortWatch {
 public:
  TPortWatch();
  ~TPortWatch();
  TPortWatch(const TPortWatch&) = delete;
  TPortWatch& operator=(const TPortWatch&) = delete;

  bool Available() const { return fd_ >= 0; }
  // Watches every directory of the list not watched yet (one that was
  // missing may exist now).
  void WatchLockDirs(const QStringList& dirs);
  // A watch of the device node; -1 when there is none.
  int WatchDevice(const QByteArray& path);
  void Unwatch(int wd);
  // Reads every pending event.
  void Drain(const std::function<void(const TPortEvent&)>& onEvent);

 private:
  int fd_ = -1;
  QHash<int, int> lockDirWds_;  // wd -> index in the list of lock directories
};
