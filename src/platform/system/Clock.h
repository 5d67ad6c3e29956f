#pragma once

// The clock: the time of day for what is shown, and a monotonic count for
// every duration, so that clock changes, daylight-saving switches and NTP
// steps never add or lose counted time.

#include <QDateTime>

#include <cstdint>

class IClock {
 public:
  virtual ~IClock() = default;
  // Local time of day.
  virtual QDateTime Now() = 0;
  // Milliseconds of a clock that never jumps and runs on while the machine
  // sleeps; only differences mean anything.
  virtual int64_t MonotonicMsec() = 0;
  static IClock& Real();
};

// A clock for tests that moves only when told.
class TManualClock final : public IClock {
 public:
  explicit TManualClock(QDateTime now = QDateTime(QDate(2000, 1, 1), QTime(12, 0)), int64_t msec = 0)
      : now_(std::move(now)), msec_(msec) {}
  QDateTime Now() override { return now_; }
  int64_t MonotonicMsec() override { return msec_; }
  void SetNow(const QDateTime& now) { now_ = now; }
  // Moves both clocks on.
  void Advance(int64_t msec) {
    msec_ += msec;
    now_ = now_.addMSecs(msec);
  }

 private:
  QDateTime now_;
  int64_t msec_;
};

// The clock in use (the real one unless a test replaced it).
IClock& Clock();
