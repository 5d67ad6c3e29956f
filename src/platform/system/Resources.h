#pragma once

// Free system resources as three percentages, 0..100, lower meaning closer to
// exhaustion:
// - system: available memory (MemAvailable of MemTotal);
// - GDI: free swap, 100 where there is no swap (SwapFree of SwapTotal, read
//   with the memory figure; sysinfo(2), whose counters those lines format,
//   where the text lacks them);
// - user: free process slots for this user: the tasks of the user's own
//   control group against its pids limit where the system keeps one, else
//   the user's tasks against RLIMIT_NPROC (counted now and then, not at every
//   read), else the system's tasks against its task limit.
// Each read costs a few microseconds, so that a panel can ask five times a
// second.

#include <QString>

#include <cstdint>

constexpr uint16_t GFSR_SYSTEMRESOURCES = 0;
constexpr uint16_t GFSR_GDIRESOURCES = 1;
constexpr uint16_t GFSR_USERRESOURCES = 2;

class ISystemResources {
 public:
  virtual ~ISystemResources() = default;
  // The free percentage of one kind; 0 for an unknown kind.
  virtual uint16_t FreePercent(uint16_t kind) = 0;
  static ISystemResources& Real();
};

// Resources for tests: each kind reads as set (100 until set).
class TFixedResources final : public ISystemResources {
 public:
  void Set(uint16_t kind, uint16_t percent) {
    if (kind <= GFSR_USERRESOURCES) {
      values_[kind] = percent > 100 ? 100 : percent;
    }
  }
  uint16_t FreePercent(uint16_t kind) override { return kind <= GFSR_USERRESOURCES ? values_[kind] : 0; }

 private:
  uint16_t values_[3] = {100, 100, 100};
};

// The percentages from what they are read from (exposed for tests).
// meminfo: /proc/meminfo's text; -1 when it lacks the figures.
int FreeMemoryPercent(const char* meminfo, long size);
// The swap figure of /proc/meminfo's text; -1 when it lacks a swap line.
int FreeSwapPercentOf(const char* meminfo, long size);
// Free of total swap in any one unit (sysinfo's); 100 where there is no swap.
int FreeSwapPercent(unsigned long long total, unsigned long long free);
// used of limit as a free percentage, 0..100; limit 0 or less gives 100.
int FreeSlotsPercent(long long used, long long limit);
// The control group of the user's tasks (…/user-UID.slice) from
// /proc/self/cgroup's text, "" when there is none.
QString UserSliceOf(const QByteArray& procSelfCgroup);

uint16_t GetFreeSystemResources(uint16_t kind);
