#pragma once

// The drive table of the missing-application search: which drives C to Z
// can be searched.
//
// The drives are read once, when the object is made; every question after
// that is answered from that reading. A network drive counts as usable
// without asking it for its free space: a server that has gone away can
// keep that question waiting for ever.

#include "platform/system/Drives.h"

#include <QChar>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class TSystemInfo {
 public:
  // Builds the table and scans the drives of the drive service, the one in
  // use unless one is given.
  TSystemInfo();
  explicit TSystemInfo(IDriveService& service);

  // The root of the drive with this letter as it was read, or "".
  [[nodiscard]] QString DriveRoot(QChar letter) const;

  // The letters of the usable drives, in alphabetical order.
  QString DriveLetters();
  // 0 none, 1 removable, 2 fixed, 3 remote.
  int16_t DriveKind(QChar letter);
  // Free bytes (at most 2147483647), or -1 when the drive cannot be read.
  int32_t DriveFreeSpace(QChar letter);

  int16_t DriveCount = -1;          // usable drives; -1 until the first scan
  std::array<char, 28> DriveTable;  // index 0 = A: 'Y' usable, 'N' not

 private:
  void Scan();

  IDriveService& service_;
  std::vector<TDrive> drives_;  // C first
};
