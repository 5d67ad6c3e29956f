#include "platform/system/Clock.h"

#include "platform/base/Seam.h"

#include <ctime>

namespace {

class TRealClock final : public IClock {
 public:
  QDateTime Now() override { return QDateTime::currentDateTime(); }
  int64_t MonotonicMsec() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  }
};

}  // namespace

IClock& IClock::Real() {
  static TRealClock real;
  return real;
}

IClock& Clock() { return Seam<IClock>::Get(); }
