#include "timerbar/Chronog.h"

#include "platform/system/Clock.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kMsecPerDay = 86'400'000.0;

}  // namespace

TChrono::TChrono(QObject* owner) : QObject(owner) {}

// The monotonic clock as a day fraction. It does not wrap at midnight, so a
// stop is never earlier than its start and no day has to be added.
double TChrono::Now() { return static_cast<double>(Clock().MonotonicMsec()) / kMsecPerDay; }

void TChrono::Start() {
  if (paused_ || running_) {
    return;
  }
  running_ = true;
  paused_ = false;
  startTime_ = Now();
  ++count_;
  accumulated_ = 0.0;
}

void TChrono::Pause() {
  if (paused_ || !running_) {
    return;
  }
  stopTime_ = Now();
  paused_ = true;
  elapsed_ = stopTime_ - startTime_ + accumulated_;
}

void TChrono::Resume() {
  if (!(paused_ && running_)) {
    return;
  }
  paused_ = false;
  accumulated_ = elapsed_;
  startTime_ = Now();
}

void TChrono::Stop() {
  if (paused_) {
    // The run ends with the length it had when it was paused.
    running_ = false;
    paused_ = false;
  } else if (running_) {
    running_ = false;
    stopTime_ = Now();
    elapsed_ = stopTime_ - startTime_ + accumulated_;
  } else {
    return;
  }
  total_ += elapsed_;
  average_ = count_ != 0 ? total_ / count_ : 0.0;
}

void TChrono::Reset() {
  if (!running_) {
    return;
  }
  running_ = false;
  paused_ = false;
  --count_;
  elapsed_ = 0.0;
}

int32_t TChrono::ElapsedMilliseconds() const { return DaysToMilliseconds(elapsed_); }

int32_t TChrono::DaysToMilliseconds(double days) {
  // nearbyint rounds halves to even in the default rounding mode.
  const double ms = std::nearbyint(days * 24 * 3600 * 1000);
  if (ms >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  if (ms <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(ms);
}
