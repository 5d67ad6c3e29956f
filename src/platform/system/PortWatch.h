#pragma once

// The inotify watch of the port probe: device nodes (opens and closes by
// anyone) and lock directories (lock files coming and going), so that the
// probe looks again only when something changed. A lock directory that does
// not exist yet is waited for through the nearest folder above it that does,
// so that nothing is tried again and again while it stays missing.

#include <QByteArray>
#include <QList>
#include <QSet>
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
  // Watches every directory of the list not watched yet, and for each one
  // that is missing the nearest folder above it. True when a directory is
  // watched now that was not before (lock files may already stand in it).
  bool WatchLockDirs(const QStringList& dirs);
  // Whether an event says that a lock directory came or went: WatchLockDirs
  // has work to do.
  bool LockDirsStale() const { return stale_; }
  // Whether every lock directory is either watched or waited for; where not
  // (no inotify, its limits used up, no access), only the clock tells of
  // lock files.
  bool LockDirsWatched() const { return fd_ >= 0 && !unwatched_; }
  // A watch of the device node; -1 when there is none.
  int WatchDevice(const QByteArray& path);
  void Unwatch(int wd);
  // Reads every pending event.
  void Drain(const std::function<void(const TPortEvent&)>& onEvent);

 private:
  int fd_ = -1;
  QList<int> dirWds_;    // per lock directory its watch, -1 while none
  QSet<int> parentWds_;  // folders above missing lock directories
  bool stale_ = true;
  bool unwatched_ = false;
};
