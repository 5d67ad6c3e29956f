#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <vector>

class TByteSource;

// One icon image inside a file: a device-independent bitmap with its AND mask,
// or a PNG stream, as icon files and icon resources hold them.

// The system icon size: the size an icon is delivered in unless another is
// asked for (a screen with more device pixels asks for more).
constexpr int kIconSize = 32;
// Bounds that keep a hostile file from making us allocate or read much: no
// real icon image is larger than 256 x 256.
constexpr int kMaxIconImageSide = 1024;
constexpr uint64_t kMaxIconImageBytes = 16U << 20;
// A group lists at most 65535 images of 14 bytes after a 6-byte header.
constexpr uint32_t kMaxIconGroupBytes = 6 + 14 * 65535;
// Groups of real icons list a handful of images; beyond this many we stop looking.
constexpr size_t kMaxImagesPerIcon = 256;

// What an image says about itself in its first bytes.
struct TIconImageInfo {
  int width = 0;
  int height = 0;
  int bitCount = 0;  // PNG images count as 32
  bool png = false;
};

// Where one candidate image of an icon lies in its source.
struct TIconImageRef {
  uint64_t offset = 0;
  uint64_t size = 0;
};

// Reads the header of an image from its first `size` bytes (at most the first
// 40 are looked at); false when it is neither a DIB nor a PNG of sane size.
bool PeekIconImage(const uint8_t* data, size_t size, TIconImageInfo& info);

// Decodes a whole image at its own size, as Format_ARGB32 with transparency
// from the alpha channel or the AND mask; a null image when malformed.
QImage DecodeIconImage(const uint8_t* data, size_t size);

// Brings an image to `side` x `side`, premultiplied, keeping its aspect and
// centred; shrinking and growing are smooth, except that a whole-number
// enlargement to the system size keeps its crisp pixels.
QImage ToIconSize(const QImage& image, int side = kIconSize);

// Of the candidate images of one icon, decodes the one that suits `side`
// best (that size, else the smallest larger one, else the largest) and
// returns it at that size; a null image when none can be decoded.
QImage BestIconImage(const TByteSource& source, const std::vector<TIconImageRef>& refs, int side = kIconSize);

// The icon ids listed by an icon group resource (the directory that names the
// images of one icon, in the RT_GROUP_ICON layout); empty when malformed.
std::vector<uint16_t> ParseIconGroup(const uint8_t* data, size_t size);

// Reads the icon group resource at `ref` and lists its icon ids; empty when
// it cannot be read or is malformed.
std::vector<uint16_t> ReadIconGroup(const TByteSource& source, const TIconImageRef& ref);
