#pragma once

// The form the program's compiled-in artwork takes: the pixels as Qt holds
// them, so that showing a picture runs no image decoder, and the first one
// shown does not make Qt look through every image format plug-in installed.
// The build draws each picture, writes it as PNG (for the icon theme and for
// looking at), reads that PNG back and stores what it read in this form, so
// the program shows exactly the pixels the PNG holds.
//
// A picture is five 32-bit numbers in the byte order of the machine built for
// (kArtworkMagic, width, height, QImage::Format, bytes per line), then its rows.

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <cstring>

inline constexpr uint32_t kArtworkMagic = 0x3141444BU;  // "KDA1"
inline constexpr int kArtworkMaxSide = 1024;

namespace artwork_detail {

inline constexpr int kHeaderWords = 5;

inline bool StoredFormat(uint32_t format) {
  return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
         format == QImage::Format_ARGB32_Premultiplied;
}

}  // namespace artwork_detail

// The picture in the artwork form; empty for a null image. A picture of another
// format (a palette, say) is stored as 32-bit pixels of the same colours.
inline QByteArray EncodeArtworkImage(const QImage& picture) {
  if (picture.isNull()) {
    return {};
  }
  const QImage image =
      artwork_detail::StoredFormat(uint32_t(picture.format()))
          ? picture
          : picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  const uint32_t line = uint32_t(image.width()) * 4U;
  const uint32_t header[artwork_detail::kHeaderWords] = {
      kArtworkMagic, uint32_t(image.width()), uint32_t(image.height()), uint32_t(image.format()), line};
  QByteArray bytes(reinterpret_cast<const char*>(header), sizeof header);
  for (int y = 0; y < image.height(); ++y) {
    bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)), qsizetype(line));
  }
  return bytes;
}

// The picture held in `size` bytes of the artwork form; a null image for bytes
// that are not a whole picture of that form.
inline QImage DecodeArtworkImage(const char* data, qsizetype size) {
  uint32_t header[artwork_detail::kHeaderWords] = {};
  if (data == nullptr || size < qsizetype(sizeof header)) {
    return {};
  }
  std::memcpy(header, data, sizeof header);
  const auto [magic, width, height, format, line] = header;
  if (magic != kArtworkMagic || width == 0 || height == 0 || width > uint32_t(kArtworkMaxSide) ||
      height > uint32_t(kArtworkMaxSide) || !artwork_detail::StoredFormat(format) || line != width * 4U ||
      size != qsizetype(sizeof header) + qsizetype(line) * qsizetype(height)) {
    return {};
  }
  // Copied row by row: the resource's bytes need not be aligned as QImage's are.
  QImage image{int(width), int(height), QImage::Format(format)};
  if (image.isNull()) {
    return {};
  }
  const char* row = data + sizeof header;
  for (int y = 0; y < int(height); ++y, row += line) {
    std::memcpy(image.scanLine(y), row, line);
  }
  return image;
}
