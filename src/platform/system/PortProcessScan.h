#pragma once

// The descriptor scan: whether another process has a device open, read from
// the links in the proc file system's /proc/PID/fd directories. How long it
// takes is up to the other processes (how many there are, how many files they
// keep open), so it runs on a thread of its own.

#include <QString>

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct TProcessScan {
  bool Held = false;
  // Whether every process could be seen (only root sees them all).
  bool Complete = false;
};

// Scans every process but this one (and the ignored one) for a descriptor
// leading to one of `realPaths` (device nodes with every link resolved).
// Ends early, with nothing held, once `stop` is set.
TProcessScan ScanProcessesFor(const QString& procDir, const std::vector<std::string>& realPaths,
                              pid_t ignored = 0, const std::atomic<bool>* stop = nullptr);

// Scans on a worker thread, one after the other.
class TProcessScanner {
 public:
  explicit TProcessScanner(QString procDir) : procDir_(std::move(procDir)) {}
  ~TProcessScanner();
  TProcessScanner(const TProcessScanner&) = delete;
  TProcessScanner& operator=(const TProcessScanner&) = delete;

  // Queues a scan; the ticket fetches its result.
  uint64_t Start(std::vector<std::string> realPaths, pid_t ignored);
  // The result once the scan is done, waiting for it at most waitMsec;
  // nothing while it still runs. A result is handed out once.
  std::optional<TProcessScan> Take(uint64_t ticket, int waitMsec);
  // Forgets a scan whose result nobody wants any more.
  void Drop(uint64_t ticket);

 private:
  struct TJob {
    uint64_t Ticket;
    std::vector<std::string> RealPaths;
    pid_t Ignored;
  };
  void Run();

  QString procDir_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<TJob> queue_;
  std::map<uint64_t, TProcessScan> done_;
  uint64_t next_ = 1;
  uint64_t running_ = 0;  // the ticket being scanned, 0 for none
  bool runningDropped_ = false;
  std::atomic<bool> stop_{false};
  std::thread worker_;
};
