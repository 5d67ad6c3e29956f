#pragma once

// The platform's stand-ins for the clock and the resources,
// and a port that a test holds and frees, each installed through its seam
// for the lifetime of the object.

#include "platform/base/Seam.h"
#include "platform/system/Clock.h"
#include "platform/system/Comm.h"
#include "platform/system/Resources.h"

#include <QDateTime>

// A clock that moves only when told; some 58 days after boot.
class TTestClock {
 public:
  TTestClock() : seam_(clock_) {}
  TManualClock& operator*() { return clock_; }
  TManualClock* operator->() { return &clock_; }

 private:
  TManualClock clock_{QDateTime(QDate(2026, 3, 29), QTime(1, 59, 59)), 5'000'000'000};
  ScopedOverride<IClock> seam_;
};

// Resources as set; counts the reads.
class TTestResources final : public ISystemResources {
 public:
  TTestResources() : seam_(*this) {
    Values.Set(GFSR_SYSTEMRESOURCES, 50);
    Values.Set(GFSR_GDIRESOURCES, 60);
    Values.Set(GFSR_USERRESOURCES, 70);
  }
  uint16_t FreePercent(uint16_t kind) override {
    ++Reads;
    return Values.FreePercent(kind);
  }
  TFixedResources Values;
  int Reads = 0;

 private:
  ScopedOverride<ISystemResources> seam_;
};

// A port that another program holds while Busy is true. Records the probes,
// so a test can tell that each successful one is released.
class TTestPorts final : public ICommPorts {
 public:
  TTestPorts() : seam_(*this) {}
  int16_t Open(const QString& portName, uint16_t /*inQueue*/, uint16_t /*outQueue*/) override {
    ++Probes;
    LastName = portName;
    if (Busy) {
      return IE_OPEN;
    }
    ++Unreleased;
    return 7;
  }
  int16_t Close(int16_t id) override {
    if (id != 7) {
      return -1;
    }
    --Unreleased;
    return 0;
  }
  bool Busy = false;
  int Probes = 0;
  int Unreleased = 0;
  QString LastName;

 private:
  ScopedOverride<ICommPorts> seam_;
};
