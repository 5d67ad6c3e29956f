/*
 * Finds another process that has a device open by comparing the links of open descriptors with
 * resolved paths, and runs such scans one at a time on a worker thread. Start queues a job and
 * hands out a ticket, Run scans with the mutex released, and Take collects the result by that
 * ticket. The mutex guards the queue, the results and the running ticket; stop_ is atomic as well
 * because a scan reads it without the mutex. One condition variable signals new jobs, finished
 * results and shutdown.
 */
#include "platform/system/PortProcessScan.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

TProcessScan ScanProcessesFor(const QString& procDir, const std::vector<std::string>& realPaths,
                              pid_t ignored, const std::atomic<bool>* stop) {
  TProcessScan scan;
  scan.Complete = ::geteuid() == 0;
  const auto stopped = [stop] { return stop != nullptr && stop->load(std::memory_order_relaxed); };
  const QByteArray proc = QFile::encodeName(procDir);
  DIR* dir = ::opendir(proc.constData());
  if (dir == nullptr) {
    scan.Complete = false;
    return scan;
  }
  const pid_t self = ::getpid();
  char link[PATH_MAX];
  while (const dirent* e = ::readdir(dir)) {
    if (stopped()) {
      scan = {};
      break;
    }
    if (e->d_name[0] < '1' || e->d_name[0] > '9' || std::atoi(e->d_name) == self ||
        (ignored > 0 && std::atoi(e->d_name) == ignored)) {
      continue;
    }
    const int pidDir = ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pidDir < 0) {
      continue;
    }
    const int fdDirFd = ::openat(pidDir, "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(pidDir);
    if (fdDirFd < 0) {
      // A process that exited in between gives another error, such as ENOENT, and leaves Complete
      // alone; a refusal means that a possible holder went unseen.
      if (errno == EACCES || errno == EPERM) {
        scan.Complete = false;
      }
      continue;
    }
    DIR* fds = ::fdopendir(fdDirFd);
    if (fds == nullptr) {
      ::close(fdDirFd);
      continue;
    }
    while (const dirent* f = ::readdir(fds)) {
      if (f->d_name[0] < '0' || f->d_name[0] > '9') {
        continue;
      }
      const ssize_t n = ::readlinkat(::dirfd(fds), f->d_name, link, sizeof link - 1);
      if (n > 0 && std::any_of(realPaths.begin(), realPaths.end(), [&](const std::string& path) {
            // readlinkat writes no terminating zero, so the lengths must agree first: a link to
            // /dev/ttyS10 does not match /dev/ttyS1.
            return static_cast<size_t>(n) == path.size() && std::memcmp(link, path.data(), path.size()) == 0;
          })) {
        scan.Held = true;
        break;
      }
    }
    ::closedir(fds);
    if (scan.Held) {
      break;
    }
  }
  ::closedir(dir);
  return scan;
}

TProcessScanner::~TProcessScanner() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex so that the worker cannot find stop_ false and then miss the
    // notification before it sleeps.
    stop_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) {
    worker_.join();
  }
}

uint64_t TProcessScanner::Start(std::vector<std::string> realPaths, pid_t ignored) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!worker_.joinable()) {
    worker_ = std::thread([this] { Run(); });
  }
  const uint64_t ticket = next_++;
  queue_.push_back({ticket, std::move(realPaths), ignored});
  changed_.notify_all();
  return ticket;
}

std::optional<TProcessScan> TProcessScanner::Take(uint64_t ticket, int waitMsec) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, std::chrono::milliseconds(waitMsec), [&] { return done_.count(ticket) != 0; });
  const auto it = done_.find(ticket);
  if (it == done_.end()) {
    return std::nullopt;
  }
  const TProcessScan scan = it->second;
  done_.erase(it);
  return scan;
}

void TProcessScanner::Drop(uint64_t ticket) {
  const std::lock_guard<std::mutex> lock(mutex_);
  done_.erase(ticket);
  // A running scan is not interrupted; the flag makes Run discard its result, which would
  // otherwise stay in done_ with nobody to take it.
  runningDropped_ = runningDropped_ || ticket == running_;
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(),
                              [ticket](const TJob& job) { return job.Ticket == ticket; }),
               queue_.end());
}

void TProcessScanner::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (stop_) {
      return;
    }
    TJob job = std::move(queue_.front());
    queue_.pop_front();
    running_ = job.Ticket;
    runningDropped_ = false;
    lock.unlock();
    const TProcessScan scan = ScanProcessesFor(procDir_, job.RealPaths, job.Ignored, &stop_);
    lock.lock();
    if (!runningDropped_) {
      done_[job.Ticket] = scan;
    }
    running_ = 0;
    changed_.notify_all();
  }
}
