#include "platform/system/Clock.h"

#include "platform/base/Seam.h"

#include <ctime>

namespace {

class TRealClock final : public IClock {
 public:
  QDateTime Now() override { return QDateTime::currentDateTime(); }
  int64_t MonotonicMsec() override {
    // The boot clock goes on while the machine sleeps, so a connection that
    // outlives a suspend keeps that time; like the monotonic one it never jumps.
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  }
};

}  // namespace

IClock& IClock::Real() {
  static TRealClock real;
  return real;
}

IClock& Clock() { return Seam<IClock>::Get(); }
