/*
 * Finds a file's icon by the first kind that matches: a desktop entry, then icon data in the
 * bytes, then an executable. The first match is final, so a Windows program without icons gets
 * none, even when marked executable. No state is kept between calls; each looks the file up
 * afresh.
 */
#include "platform/files/Icons.h"

#include "platform/base/Paths.h"
#include "platform/files/Applications.h"
#include "platform/files/DesktopEntry.h"
#include "platform/files/FileIcons.h"
#include "platform/files/IconTheme.h"
#include "platform/files/IconsBytes.h"
#include "platform/files/IconsImage.h"

namespace {

// A program of this system rather than a Windows one: an executable file
// without icon resources or icon bytes of its own.
bool IsLinuxProgram(const QString& fileName, const TByteSource& source) {
  return !IsIconFormat(source) && IsExecutableFile(fileName);
}

QImage LinuxProgramIcon(const QString& program, int pixels) {
  const QString entryFile = FindDesktopEntryForProgram(program);
  if (!entryFile.isEmpty()) {
    if (const std::optional<TDesktopEntry> entry = ReadDesktopEntry(entryFile)) {
      const QImage icon = DesktopEntryIcon(*entry, pixels);
      if (!icon.isNull()) {
        return icon;
      }
    }
  }
  // Also reached when an entry was found but could not be read or gave no image.
  return ThemeIcon(ExtractFileName(program), pixels);
}

}  // namespace

int ExtractIconCount(const QString& fileName) {
  if (IsDesktopEntryFile(fileName)) {
    // Counted by making the icon at the default 32 pixels, so an entry whose icon cannot be made
    // counts 0.
    return ExtractIcon(fileName, 0).isNull() ? 0 : 1;
  }
  const TFileByteSource source(fileName);
  if (!source.IsOpen()) {
    return 0;
  }
  if (IsIconFormat(source)) {
    return FileIconCount(source);
  }
  return IsExecutableFile(fileName) && !LinuxProgramIcon(fileName, kIconSize).isNull() ? 1 : 0;
}

QImage ExtractIcon(const QString& fileName, int index, int pixels) {
  // Refused before any file is opened; ToIconSize has the same upper bound.
  if (index < 0 || pixels <= 0 || pixels > kMaxIconImageSide) {
    return {};
  }
  if (IsDesktopEntryFile(fileName)) {
    // A desktop entry's one icon is the one it names.
    const std::optional<TDesktopEntry> entry = index == 0 ? ReadDesktopEntry(fileName) : std::nullopt;
    return entry ? DesktopEntryIcon(*entry, pixels) : QImage();
  }
  const TFileByteSource source(fileName);
  if (!source.IsOpen()) {
    return {};
  }
  if (IsIconFormat(source)) {
    return FileIcon(source, index, pixels);
  }
  // A program has at most one icon, so index 1 ends here without a lookup.
  if (index != 0) {
    return {};
  }
  return IsExecutableFile(fileName) ? LinuxProgramIcon(fileName, pixels) : QImage();
}

bool IconComesFromTheme(const QString& fileName) {
  if (IsDesktopEntryFile(fileName)) {
    return true;
  }
  const TFileByteSource source(fileName);
  // A file that does not open gives false.
  return source.IsOpen() && IsLinuxProgram(fileName, source);
}
