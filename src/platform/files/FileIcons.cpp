/*
 * Finds out what kind of icon source some bytes are and takes one icon from them at the wanted
 * size. Content decides, not the file name: an "MZ" start leads to the PE and then the NE reader,
 * anything else is tried as an icon file and then as a plain image. Counting and extracting make
 * the same choices in the same order, so an index below the count means the same icon to both.
 */
#include "platform/files/FileIcons.h"

#include "platform/files/IcoFile.h"
#include "platform/files/IconsImage.h"
#include "platform/files/NeIcons.h"
#include "platform/files/PeIcons.h"

#include <QBuffer>
#include <QImageReader>

namespace {

// Plain images are read whole; a picture larger than this is no icon.
constexpr uint64_t kMaxPlainImageBytes = 32U << 20;
constexpr int kMaxPlainImageSide = 8192;
// Enough of a file to tell which image format it is in.
constexpr size_t kSniffBytes = 4096;

bool StartsWithMz(const TByteSource& source) {
  uint8_t h[2];
  return source.ReadAt(0, h, sizeof h) && h[0] == 'M' && h[1] == 'Z';
}

bool IsPlainImageFormat(const QByteArray& format) {
  return format == "png" || format == "xpm" || format == "svg" || format == "svgz";
}

// Asks for no more than the source holds, so a 100-byte file passes a 4096-byte limit. A failed
// read and an empty source both come back empty.
QByteArray ReadHead(const TByteSource& source, uint64_t limit) {
  QByteArray bytes(qsizetype(std::min(source.Size(), limit)), Qt::Uninitialized);
  if (!source.ReadAt(0, bytes.data(), size_t(bytes.size()))) {
    return {};
  }
  return bytes;
}

bool IsPlainImage(const TByteSource& source) {
  QByteArray head = ReadHead(source, kSniffBytes);
  if (head.isEmpty()) {
    return false;
  }
  QBuffer buffer(&head);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  return IsPlainImageFormat(reader.format());
}

QImage PlainImage(const TByteSource& source, int pixels) {
  // Refused before reading, since ReadHead would cut a larger picture short.
  if (source.Size() > kMaxPlainImageBytes) {
    return {};
  }
  QByteArray bytes = ReadHead(source, kMaxPlainImageBytes);
  if (bytes.isEmpty()) {
    return {};
  }
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QByteArray format = reader.format();
  if (!IsPlainImageFormat(format)) {
    return {};
  }
  // The size is asked for before read() decodes any pixels, so an oversized picture is turned away
  // early.
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > kMaxPlainImageSide || size.height() > kMaxPlainImageSide) {
    return {};
  }
  // A 200 x 100 drawing at 32 pixels is rendered 32 x 16.
  if (format.startsWith("svg")) {
    // Drawings are rendered at the icon size rather than scaled afterwards.
    reader.setScaledSize(size.scaled(pixels, pixels, Qt::KeepAspectRatio));
  }
  return ToIconSize(reader.read(), pixels);
}

}  // namespace

bool IsIconFormat(const TByteSource& source) {
  return StartsWithMz(source) || IsIcoFile(source) || IsPlainImage(source);
}

int FileIconCount(const TByteSource& source) {
  if (StartsWithMz(source)) {
    const int pe = PeIconCount(source);
    return pe > 0 ? pe : NeIconCount(source);
  }
  return IsIcoFile(source) || IsPlainImage(source) ? 1 : 0;
}

QImage FileIcon(const TByteSource& source, int index, int pixels) {
  if (StartsWithMz(source)) {
    const int pe = PeIconCount(source);
    return pe > 0 ? PeIcon(source, index, pixels) : NeIcon(source, index, pixels);
  }
  // Icon files and plain images count as one icon, so only index 0 exists.
  if (index != 0) {
    return {};
  }
  if (IsIcoFile(source)) {
    return IcoIcon(source, pixels);
  }
  if (IsPlainImage(source)) {
    return PlainImage(source, pixels);
  }
  return {};
}

QImage FileIcon(const QString& fileName, int index, int pixels) {
  if (index < 0 || pixels <= 0 || pixels > kMaxIconImageSide) {
    return {};
  }
  const TFileByteSource source(fileName);
  return source.IsOpen() ? FileIcon(source, index, pixels) : QImage();
}
