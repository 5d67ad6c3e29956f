/*
 * Turns kernel counters into free percentages for memory, swap and task slots. A request passes
 * through the seam to FreePercent, which takes text from proc and cgroup files, picks out the
 * figures and hands them to small arithmetic functions. Those give -1 when a needed figure is
 * missing, and FreePercent reports that as 100, so an unreadable source does not look like
 * exhaustion. Buffers and cached counts are kept between calls without a lock, so calls on the
 * real object must not overlap.
 */
#include "platform/system/Resources.h"

#include "platform/base/Seam.h"

#include <QByteArray>
#include <QList>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// The coarse clock is cheap to read and accurate to a few milliseconds, enough for the ages of 50
// ms and 30 s checked below. Being monotonic, it ignores changes of the wall clock.
int64_t CoarseMsec() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The kilobytes of one meminfo line ("MemAvailable:   123456 kB"); -1 when absent.
long long MeminfoValue(const char* text, long size, const char* key) {
  const size_t keyLen = std::strlen(key);
  const char* end = text + size;
  for (const char* p = text; p < end;) {
    const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (eol == nullptr) {
      eol = end;
    }
    // The length test keeps p[keyLen] inside the line, and the colon stops a key from matching a
    // longer name that begins with it.
    if (static_cast<size_t>(eol - p) > keyLen && std::memcmp(p, key, keyLen) == 0 && p[keyLen] == ':') {
      const char* q = p + keyLen + 1;
      while (q < eol && *q == ' ') {
        ++q;
      }
      long long v = 0;
      bool digits = false;
      while (q < eol && *q >= '0' && *q <= '9') {
        v = v * 10 + (*q - '0');
        digits = true;
        ++q;
      }
      return digits ? v : -1;
    }
    p = eol + 1;
  }
  return -1;
}

// Rounds down: 6000000 of 16000000 gives 37. A missing figure arrives as -1 and leaves as -1.
int Percent(long long part, long long whole) {
  if (whole <= 0 || part < 0) {
    return -1;
  }
  if (part >= whole) {
    return 100;
  }
  return static_cast<int>(part * 100 / whole);
}

// A proc or sysfs file kept open and read from its start at every call: no
// path lookup at each read.
class TKeptFile {
 public:
  explicit TKeptFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~TKeptFile() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  TKeptFile(const TKeptFile&) = delete;
  TKeptFile& operator=(const TKeptFile&) = delete;
  bool Ok() const { return fd_ >= 0; }
  // The text read, NUL-terminated; its length, or -1.
  long Read() {
    if (fd_ < 0) {
      return -1;
    }
    // Reading at offset 0 needs no seek before the next call. One byte is held back for the NUL,
    // so text beyond 8191 bytes is cut off.
    const ssize_t n = ::pread(fd_, buf_, sizeof buf_ - 1, 0);
    if (n < 0) {
      return -1;
    }
    buf_[n] = '\0';
    return static_cast<long>(n);
  }
  const char* Text() const { return buf_; }
  long long Number() {
    const long n = Read();
    // Text that does not start with a digit is no number. A pids.max of "max", meaning no limit,
    // therefore gives -1.
    if (n <= 0 || buf_[0] < '0' || buf_[0] > '9') {
      return -1;
    }
    return std::atoll(buf_);
  }

 private:
  int fd_;
  char buf_[8192];
};

long long ReadNumberFile(const char* path) {
  TKeptFile f(path);
  return f.Number();
}

// The tasks (threads) whose real user is uid; RLIMIT_NPROC counts these.
long long CountTasksOf(uid_t uid) {
  DIR* dir = ::opendir("/proc");
  if (dir == nullptr) {
    return -1;
  }
  long long tasks = 0;
  char path[300];
  char buf[2048];
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_name[0] < '1' || e->d_name[0] > '9') {
      continue;
    }
    std::snprintf(path, sizeof path, "/proc/%s/status", e->d_name);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    // A process may end between readdir and open; it is simply not counted.
    if (fd < 0) {
      continue;
    }
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) {
      continue;
    }
    buf[n] = '\0';
    // The leading newline ties the match to the start of a line. Five characters on, the first
    // number is the real user id; "\nThreads:" is nine long, and its number is what the process
    // adds to the sum.
    const char* u = std::strstr(buf, "\nUid:");
    const char* t = std::strstr(buf, "\nThreads:");
    if (u != nullptr && t != nullptr && std::strtoul(u + 5, nullptr, 10) == uid) {
      tasks += std::strtoll(t + 9, nullptr, 10);
    }
  }
  ::closedir(dir);
  return tasks;
}

class TRealResources final : public ISystemResources {
 public:
  TRealResources() : meminfo_("/proc/meminfo"), loadavg_("/proc/loadavg") {
    // Where the user's free task slots come from, decided once.
    TKeptFile self("/proc/self/cgroup");
    const long n = self.Read();
    const QString slice = n > 0 ? UserSliceOf(QByteArray(self.Text(), static_cast<int>(n))) : QString();
    if (!slice.isEmpty()) {
      const std::string dir = "/sys/fs/cgroup" + slice.toStdString();
      auto current = std::make_unique<TKeptFile>(dir + "/pids.current");
      auto max = std::make_unique<TKeptFile>(dir + "/pids.max");
      // Both files must give a number, and the limit must be above zero. Otherwise the pointers
      // stay null and the next source is tried.
      if (current->Number() >= 0 && max->Number() > 0) {
        pidsCurrent_ = std::move(current);
        pidsMax_ = std::move(max);
      }
    }
    rlimit lim{};
    // Root is not held to RLIMIT_NPROC. Without a finite limit nprocLimit_ stays -1, and
    // UserPercent falls through to the system-wide figure.
    if (!pidsMax_ && ::geteuid() != 0 && ::getrlimit(RLIMIT_NPROC, &lim) == 0 &&
        lim.rlim_cur != RLIM_INFINITY) {
      nprocLimit_ = static_cast<long long>(lim.rlim_cur);
    }
    const long long threadsMax = ReadNumberFile("/proc/sys/kernel/threads-max");
    const long long pidMax = ReadNumberFile("/proc/sys/kernel/pid_max");
    // Takes the smaller of the two limits, or the one that could be read: 127000 and 32768 give
    // 32768. With neither, the limit is not positive and FreeSlotsPercent answers 100.
    taskLimit_ = threadsMax > 0 && (pidMax <= 0 || threadsMax < pidMax) ? threadsMax : pidMax;
  }

  uint16_t FreePercent(uint16_t kind) override {
    int p = -1;
    switch (kind) {
      case GFSR_SYSTEMRESOURCES: {
        const TText text = Meminfo();
        p = FreeMemoryPercent(text.Data, text.Size);
        break;
      }
      case GFSR_GDIRESOURCES: {
        // The swap lines of the text that the memory figure reads anyway; the
        // same counters through sysinfo(2) only where the text lacks them.
        const TText text = Meminfo();
        p = FreeSwapPercentOf(text.Data, text.Size);
        struct sysinfo info {};
        if (p < 0 && ::sysinfo(&info) == 0) {
          p = FreeSwapPercent(static_cast<unsigned long long>(info.totalswap),
                              static_cast<unsigned long long>(info.freeswap));
        }
        break;
      }
      case GFSR_USERRESOURCES:
        p = UserPercent();
        break;
      default:
        return 0;
    }
    return static_cast<uint16_t>(p < 0 ? 100 : p);
  }

 private:
  // Data points into the buffer of meminfo_, which the next read overwrites, so it must be used
  // before Meminfo() is called again.
  struct TText {
    const char* Data;
    long Size;
  };

  // Asked once per kind a tick; a read serves what comes right after it.
  // The text of one read together with its length.
  TText Meminfo() {
    const int64_t now = CoarseMsec();
    // A failed read leaves memLen_ negative, so the next call tries again at once instead of
    // waiting out the 50 ms.
    if (memLen_ < 0 || now - memAt_ > 50) {
      memLen_ = meminfo_.Read();
      memAt_ = now;
    }
    return memLen_ < 0 ? TText{"", 0} : TText{meminfo_.Text(), memLen_};
  }

  int UserPercent() {
    if (pidsMax_) {
      // Both files are read afresh each time, so a limit changed while the program runs is
      // followed. If it becomes "max", the result is 100.
      return FreeSlotsPercent(pidsCurrent_->Number(), pidsMax_->Number());
    }
    if (nprocLimit_ > 0) {
      // Counting a user's tasks walks /proc; its figure moves slowly.
      const int64_t now = CoarseMsec();
      if (userTasks_ < 0 || now - userTasksAt_ > 30000) {
        userTasks_ = CountTasksOf(::getuid());
        userTasksAt_ = now;
      }
      return FreeSlotsPercent(userTasks_, nprocLimit_);
    }
    // "0.12 0.10 0.09 2/713 12345": running/total tasks.
    const long n = loadavg_.Read();
    const char* slash = n > 0 ? std::strchr(loadavg_.Text(), '/') : nullptr;
    if (slash == nullptr) {
      return -1;
    }
    // In the sample line atoll stops at the space after 713. Against a limit of 32768 that leaves
    // 97 percent free.
    return FreeSlotsPercent(std::atoll(slash + 1), taskLimit_);
  }

  TKeptFile meminfo_;
  TKeptFile loadavg_;
  long memLen_ = -1;
  int64_t memAt_ = 0;
  // Set together or not at all; UserPercent tests only pidsMax_ before using both.
  std::unique_ptr<TKeptFile> pidsCurrent_;
  std::unique_ptr<TKeptFile> pidsMax_;
  long long nprocLimit_ = -1;
  long long userTasks_ = -1;
  int64_t userTasksAt_ = 0;
  long long taskLimit_ = -1;
};

}  // namespace

ISystemResources& ISystemResources::Real() {
  static TRealResources real;
  return real;
}

int FreeMemoryPercent(const char* meminfo, long size) {
  return Percent(MeminfoValue(meminfo, size, "MemAvailable"), MeminfoValue(meminfo, size, "MemTotal"));
}

int FreeSwapPercentOf(const char* meminfo, long size) {
  const long long total = MeminfoValue(meminfo, size, "SwapTotal");
  const long long free = MeminfoValue(meminfo, size, "SwapFree");
  // Must come before the casts: -1 as an unsigned number would be huge and pass for plenty of
  // swap.
  if (total < 0 || free < 0) {
    return -1;
  }
  return FreeSwapPercent(static_cast<unsigned long long>(total), static_cast<unsigned long long>(free));
}

int FreeSwapPercent(unsigned long long total, unsigned long long free) {
  if (total == 0) {
    return 100;
  }
  return free >= total ? 100 : static_cast<int>(free * 100 / total);
}

// The limit is checked first, so without one the answer is 100 even if the use is unknown. 300
// used of 400 gives 25.
int FreeSlotsPercent(long long used, long long limit) {
  if (limit <= 0) {
    return 100;
  }
  if (used < 0) {
    return -1;
  }
  return used >= limit ? 0 : static_cast<int>((limit - used) * 100 / limit);
}

QString UserSliceOf(const QByteArray& procSelfCgroup) {
  for (const QByteArray& line : procSelfCgroup.split('\n')) {
    // "0::/user.slice/user-1000.slice/session-2.scope" (one hierarchy).
    if (!line.startsWith("0::")) {
      continue;
    }
    const QString path = QString::fromUtf8(line.mid(3)).trimmed();
    const QStringList parts = path.split('/', Qt::SkipEmptyParts);
    QString slice;
    // Adds one path part at a time and stops at the user's slice. The sample line gives
    // "/user.slice/user-1000.slice": "user.slice" lacks the dash, and the session part is never
    // reached.
    for (const QString& part : parts) {
      slice += '/' + part;
      if (part.startsWith("user-") && part.endsWith(".slice")) {
        return slice;
      }
    }
  }
  return {};
}

uint16_t GetFreeSystemResources(uint16_t kind) { return Seam<ISystemResources>::Get().FreePercent(kind); }
