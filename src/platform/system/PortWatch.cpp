#include "platform/system/PortWatch.h"

#include <QFile>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace {

constexpr uint32_t kLockDirMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                  IN_MODIFY | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Added to whatever the folder is watched for already (it may be a lock
// directory itself, whose mask holds these bits too).
constexpr uint32_t kParentMask =
    IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_MASK_ADD;

}  // namespace

TPortWatch::TPortWatch() { fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC); }

TPortWatch::~TPortWatch() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

bool TPortWatch::WatchLockDirs(const QStringList& dirs) {
  stale_ = false;
  unwatched_ = false;
  if (fd_ < 0) {
    return false;
  }
  while (dirWds_.size() < dirs.size()) {
    dirWds_.append(-1);
  }
  bool added = false;
  QSet<int> parents;
  for (int i = 0; i < dirs.size(); ++i) {
    if (dirWds_[i] >= 0) {
      continue;
    }
    const QByteArray dir = QFile::encodeName(dirs[i]);
    // /var/lock and /run/lock are often one directory: one watch then.
    const int wd = ::inotify_add_watch(fd_, dir.constData(), kLockDirMask);
    if (wd >= 0) {
      dirWds_[i] = wd;
      added = true;
      continue;
    }
    if (errno != ENOENT) {
      unwatched_ = true;
      continue;
    }
    // Missing: its creation shows in the nearest folder above that exists.
    // Not so for a link that leads nowhere yet: what it leads to may be made
    // anywhere.
    QByteArray up = dir;
    int parent = -1;
    struct stat st {};
    while (parent < 0 && ::lstat(up.constData(), &st) != 0) {
      while (up.size() > 1 && up.endsWith('/')) {
        up.chop(1);
      }
      const qsizetype slash = up.lastIndexOf('/');
      if (slash < 0) {
        break;
      }
      up.truncate(slash == 0 ? 1 : slash);
      parent = ::inotify_add_watch(fd_, up.constData(), kParentMask);
      if (parent < 0 && errno != ENOENT) {
        break;
      }
      if (up == "/") {
        break;
      }
    }
    if (parent < 0) {
      unwatched_ = true;
    } else if (!dirWds_.contains(parent)) {
      parents.insert(parent);
    }
  }
  // A folder above a directory that is watched now tells nothing any more.
  for (const int wd : std::as_const(parentWds_)) {
    if (!parents.contains(wd) && !dirWds_.contains(wd)) {
      ::inotify_rm_watch(fd_, wd);
    }
  }
  for (const int wd : std::as_const(dirWds_)) {
    parents.remove(wd);
  }
  parentWds_ = parents;
  return added;
}

int TPortWatch::WatchDevice(const QByteArray& path) {
  if (fd_ < 0) {
    return -1;
  }
  return ::inotify_add_watch(fd_, path.constData(),
                             IN_OPEN | IN_CLOSE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF);
}

void TPortWatch::Unwatch(int wd) {
  if (fd_ >= 0 && wd >= 0) {
    ::inotify_rm_watch(fd_, wd);
  }
}

void TPortWatch::Drain(const std::function<void(const TPortEvent&)>& onEvent) {
  if (fd_ < 0) {
    return;
  }
  alignas(inotify_event) char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n <= 0) {
      break;
    }
    for (ssize_t off = 0; off < n;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
      off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
      TPortEvent event;
      if ((ev->mask & IN_Q_OVERFLOW) != 0) {
        // A directory may have come or gone unseen.
        stale_ = true;
        onEvent(event);
        continue;
      }
      const bool gone = (ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0;
      // A folder made or moved in may be a missing lock directory.
      const bool newDir = (ev->mask & IN_ISDIR) != 0 && (ev->mask & (IN_CREATE | IN_MOVED_TO)) != 0;
      const bool lockDir = dirWds_.contains(ev->wd);
      if (lockDir || parentWds_.contains(ev->wd)) {
        if (newDir && dirWds_.contains(-1)) {
          stale_ = true;
        }
        if (gone) {
          // Removed or moved away: its path is looked at afresh. A moved
          // folder's watch would follow it elsewhere, so it ends here.
          stale_ = true;
          parentWds_.remove(ev->wd);
          for (int& wd : dirWds_) {
            wd = wd == ev->wd ? -1 : wd;
          }
          if ((ev->mask & IN_MOVE_SELF) != 0) {
            ::inotify_rm_watch(fd_, ev->wd);
          }
        }
        if (lockDir) {
          event.Kind = TPortEvent::TKind::LockDir;
          onEvent(event);
        }
        continue;
      }
      event.Kind = TPortEvent::TKind::Device;
      event.Wd = ev->wd;
      event.Opened = (ev->mask & IN_OPEN) != 0;
      event.Closed = (ev->mask & IN_CLOSE) != 0;
      event.Changed = (ev->mask & IN_ATTRIB) != 0;
      event.Gone = gone;
      event.WatchEnded = (ev->mask & IN_IGNORED) != 0;
      onEvent(event);
    }
  }
}
