#pragma once

// The open step: the last resort of opening a device (O_RDWR | O_NONBLOCK |
// O_NOCTTY | O_CLOEXEC) and closing it at once. An idle serial port raises
// its modem lines while open, so this runs only where a holder could hide
// from every other look.

#include <QByteArray>

struct TOpenStep {
  // The open failed with EBUSY, or found the exclusive flag set.
  bool Exclusive = false;
  // errno of a failed open, 0 when it opened.
  int Error = 0;
};

TOpenStep OpenDeviceOnce(const QByteArray& path);
