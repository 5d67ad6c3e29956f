/*
 * Reads the machine's drives once and answers which of the letters C to Z can be searched. The
 * constructor copies the drive list and Scan marks DriveTable from it; DriveLetters then reads
 * that table, while DriveKind and DriveRoot go by the copied list. DriveFreeSpace asks the drive
 * service again, so the service must outlive the object.
 */
#include "toolbar/OPSYSTM.h"

#include "platform/base/ExitProcs.h"
#include "platform/base/Seam.h"
#include "platform/forms/MessageBox.h"

#include <limits>

namespace {

// A failed check is a programming error: say which one, then end.
void Check(bool holds, int number) {
  if (holds) {
    return;
  }
  MessageBox(nullptr, QStringLiteral("Assert Failed"), QStringLiteral("OPSYSTM(%1)").arg(number), MB_OK);
  EndProgram();
}

bool IsDriveLetter(QChar letter) { return letter >= u'A' && letter <= u'Z'; }

}  // namespace

TSystemInfo::TSystemInfo() : TSystemInfo(Seam<IDriveService>::Get()) {}

TSystemInfo::TSystemInfo(IDriveService& service) : service_(service), drives_(service.Drives()) {
  // The table has to be filled first: Scan writes only the letters in use and does not visit A and
  // B.
  DriveTable.fill('N');
  DriveCount = -1;
  Scan();
}

QString TSystemInfo::DriveRoot(QChar letter) const {
  // C is index 0, so d gives 1, while A gives -2 and is answered with an empty root.
  const int index = letter.toUpper().unicode() - u'C';
  return index >= 0 && index < static_cast<int>(drives_.size())
             ? drives_[static_cast<std::size_t>(index)].Root
             : QString();
}

void TSystemInfo::Scan() {
  DriveCount = 0;
  for (char16_t letter = u'C'; letter <= u'Z'; ++letter) {
    const int position = letter - u'A';
    Check(IsDriveLetter(QChar(letter)), 1);
    Check(position < 27, 2);
    const int16_t kind = DriveKind(QChar(letter));
    if (kind != 0) {
      // The mark must be set before the free space is asked, because DriveFreeSpace treats a
      // letter not marked Y as a failed check. It is taken back when the answer is -1.
      DriveTable[static_cast<std::size_t>(position)] = 'Y';
      ++DriveCount;
      if (kind != 3 && DriveFreeSpace(QChar(letter)) == -1) {
        DriveTable[static_cast<std::size_t>(position)] = 'N';
        --DriveCount;
      }
    }
  }
}

QString TSystemInfo::DriveLetters() {
  QString letters;
  for (std::size_t position = 0; position < DriveTable.size(); ++position) {
    if (DriveTable[position] == 'Y') {
      Check(position < 27, 3);
      letters += QChar(static_cast<char16_t>(u'A' + position));
    }
  }
  return letters;
}

int16_t TSystemInfo::DriveKind(QChar letter) {
  letter = letter.toUpper();
  Check(IsDriveLetter(letter), 20);
  const int index = letter.unicode() - u'C';
  // Letters follow the order of the list: with three drives C, D and E exist, while F has index 3
  // and gives 0.
  if (index < 0 || index >= static_cast<int>(drives_.size())) {
    return 0;
  }
  switch (drives_[static_cast<std::size_t>(index)].Kind) {
    case TDriveKind::Removable:
      return 1;
    case TDriveKind::Fixed:
      return 2;
    case TDriveKind::Remote:
      return 3;
  }
  return 0;
}

int32_t TSystemInfo::DriveFreeSpace(QChar letter) {
  letter = letter.toUpper();
  Check(IsDriveLetter(letter), 10);
  const int position = letter.unicode() - u'A';
  Check(position < 27, 11);
  Check(DriveTable[static_cast<std::size_t>(position)] == 'Y', 12);

  // No "drive not ready" prompt while a removable drive without a disk is asked.
  const unsigned previousMode = SetErrorMode(SEM_FAILCRITICALERRORS);
  const QString root = DriveRoot(letter);
  const int64_t free = root.isEmpty() ? -1 : service_.FreeSpace(root);
  SetErrorMode(previousMode);
  if (free < 0) {
    return -1;
  }
  // More than 32 bits can count: saying "as much as we can tell" beats a
  // wrapped value, which could even read as -1.
  return static_cast<int32_t>(std::min<int64_t>(free, std::numeric_limits<int32_t>::max()));
}
