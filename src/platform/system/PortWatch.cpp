#include "platform/system/PortWatch.h"

#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

TPortWatch::TPortWatch() { fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC); }

TPortWatch::~TPortWatch() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

void TPortWatch::WatchLockDirs(const QStringList& dirs) {
  if (fd_ < 0) {
    return;
  }
  for (int i = 0; i < dirs.size(); ++i) {
    if (lockDirWds_.key(i, -1) >= 0) {
      continue;
    }
    const QByteArray dir = QFile::encodeName(dirs[i]);
    const int wd = ::inotify_add_watch(fd_, dir.constData(),
                                       IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                           IN_MODIFY | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    // /var/lock and /run/lock are often one directory: one watch then.
    if (wd >= 0 && !lockDirWds_.contains(wd)) {
      lockDirWds_.insert(wd, i);
    }
  }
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
        onEvent(event);
        continue;
      }
      const bool gone = (ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0;
      if (lockDirWds_.contains(ev->wd)) {
        if (gone) {
          lockDirWds_.remove(ev->wd);
        }
        event.Kind = TPortEvent::TKind::LockDir;
        onEvent(event);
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
