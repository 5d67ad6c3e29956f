#include "platform/files/IconsImage.h"

#include "platform/files/IconsBytes.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint32_t kBiRgb = 0;
// Decoding is tried on the best few candidates only, so a group of broken
// images cannot make us read the whole file many times over.
constexpr size_t kMaxDecodeAttempts = 3;

uint32_t BeU32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool IsPng(const uint8_t* data, size_t size) {
  return size >= sizeof kPngSignature && std::equal(kPngSignature, kPngSignature + 8, data);
}

bool SaneSide(int64_t side) { return side >= 1 && side <= kMaxIconImageSide; }

// The layout of a DIB icon image, worked out from its header and checked
// against the bytes that are really there.
struct TDibLayout {
  int width = 0;
  int height = 0;
  int bitCount = 0;
  size_t paletteOffset = 0;
  size_t paletteEntries = 0;
  size_t pixelOffset = 0;
  size_t xorStride = 0;
  size_t andStride = 0;
  bool hasMask = false;
};

bool ReadDibHeader(const uint8_t* data, size_t size, TIconImageInfo& info, uint32_t& headerSize,
                   uint32_t& compression, uint32_t& colorsUsed) {
  if (size < 40) {
    return false;
  }
  headerSize = LeU32(data);
  // The plain header and its longer later forms; the fields we need are the same.
  if (headerSize != 40 && headerSize != 108 && headerSize != 124) {
    return false;
  }
  const int64_t width = LeI32(data + 4);
  const int64_t height = LeI32(data + 8);  // XOR image and AND mask stacked
  const int bitCount = LeU16(data + 14);
  compression = LeU32(data + 16);
  colorsUsed = LeU32(data + 32);
  if (!SaneSide(width) || !SaneSide(height / 2)) {
    return false;
  }
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
    return false;
  }
  info = {int(width), int(height / 2), bitCount, false};
  return true;
}

bool DibLayout(const uint8_t* data, size_t size, TDibLayout& layout) {
  TIconImageInfo info;
  uint32_t headerSize = 0;
  uint32_t compression = 0;
  uint32_t colorsUsed = 0;
  if (!ReadDibHeader(data, size, info, headerSize, compression, colorsUsed)) {
    return false;
  }
  if (compression != kBiRgb || colorsUsed > 256) {
    return false;
  }
  layout.width = info.width;
  layout.height = info.height;
  layout.bitCount = info.bitCount;
  layout.paletteOffset = headerSize;
  if (info.bitCount <= 8) {
    const size_t full = size_t(1) << info.bitCount;
    layout.paletteEntries = colorsUsed != 0 ? std::min<size_t>(colorsUsed, full) : full;
    layout.pixelOffset = headerSize + 4 * (colorsUsed != 0 ? colorsUsed : full);
  } else {
    // A true-colour image may still carry a palette (a hint for old displays).
    layout.pixelOffset = headerSize + 4 * size_t(colorsUsed);
  }
  layout.xorStride = (size_t(layout.width) * size_t(layout.bitCount) + 31) / 32 * 4;
  layout.andStride = (size_t(layout.width) + 31) / 32 * 4;
  const size_t xorEnd = layout.pixelOffset + layout.xorStride * size_t(layout.height);
  const size_t andEnd = xorEnd + layout.andStride * size_t(layout.height);
  if (andEnd <= size) {
    layout.hasMask = true;
  } else if (layout.bitCount == 32 && xorEnd <= size) {
    layout.hasMask = false;  // its alpha channel is enough
  } else {
    return false;
  }
  return true;
}

QImage DecodeDib(const uint8_t* data, size_t size) {
  TDibLayout l;
  if (!DibLayout(data, size, l)) {
    return {};
  }
  QImage image(l.width, l.height, QImage::Format_ARGB32);
  if (image.isNull()) {
    return {};
  }

  QRgb palette[256] = {};
  for (size_t i = 0; i < l.paletteEntries; ++i) {
    const uint8_t* q = data + l.paletteOffset + 4 * i;
    palette[i] = qRgb(q[2], q[1], q[0]);
  }

  bool anyAlpha = false;
  for (int y = 0; y < l.height; ++y) {
    // Rows are stored bottom-up.
    const uint8_t* row = data + l.pixelOffset + l.xorStride * size_t(l.height - 1 - y);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < l.width; ++x) {
      QRgb c = 0;
      switch (l.bitCount) {
        case 1:
          c = palette[(row[x / 8] >> (7 - x % 8)) & 1];
          break;
        case 4:
          c = palette[(row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F];
          break;
        case 8:
          c = palette[row[x]];
          break;
        case 16: {
          const uint16_t v = LeU16(row + 2 * size_t(x));  // 5-5-5
          c = qRgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
          break;
        }
        case 24:
          c = qRgb(row[3 * size_t(x) + 2], row[3 * size_t(x) + 1], row[3 * size_t(x)]);
          break;
        case 32: {
          const uint8_t* p = row + 4 * size_t(x);
          c = qRgba(p[2], p[1], p[0], p[3]);
          anyAlpha = anyAlpha || p[3] != 0;
          break;
        }
        default:
          break;
      }
      out[x] = c;
    }
  }

  // A 32-bit image with a real alpha channel uses it; every other image (and a
  // 32-bit one whose alpha is all zero, as older tools wrote them) uses the mask.
  const bool useAlpha = l.bitCount == 32 && anyAlpha;
  if (!useAlpha) {
    const uint8_t* mask = data + l.pixelOffset + l.xorStride * size_t(l.height);
    for (int y = 0; y < l.height; ++y) {
      const uint8_t* row = l.hasMask ? mask + l.andStride * size_t(l.height - 1 - y) : nullptr;
      auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < l.width; ++x) {
        // A set mask bit shows the screen through; where the image is not black
        // there it would invert the screen, which an image cannot do: we show
        // it as transparent as well.
        const bool transparent = row != nullptr && ((row[x / 8] >> (7 - x % 8)) & 1) != 0;
        out[x] = transparent ? qRgba(0, 0, 0, 0) : (out[x] | 0xFF000000U);
      }
    }
  }
  return image;
}

bool PeekPng(const uint8_t* data, size_t size, TIconImageInfo& info) {
  // The signature, then the IHDR chunk, which a PNG must begin with.
  if (size < 24 || !IsPng(data, size) || std::memcmp(data + 12, "IHDR", 4) != 0) {
    return false;
  }
  const uint32_t width = BeU32(data + 16);
  const uint32_t height = BeU32(data + 20);
  if (!SaneSide(width) || !SaneSide(height)) {
    return false;
  }
  info = {int(width), int(height), 32, true};
  return true;
}

QImage DecodePng(const uint8_t* data, size_t size) {
  TIconImageInfo info;
  if (!PeekPng(data, size, info) || size > kMaxIconImageBytes) {
    return {};
  }
  QImage image = QImage::fromData(data, int(size), "PNG");
  if (image.isNull() || image.width() != info.width || image.height() != info.height) {
    return {};
  }
  return image.convertToFormat(QImage::Format_ARGB32);
}

// Orders candidates by how well they suit `wanted`: the exact size first,
// then the smallest of those larger (shrinking looks better than growing),
// then the largest of those smaller; at one size, the deeper colour first.
bool BetterForIcon(const TIconImageInfo& a, const TIconImageInfo& b, int wanted) {
  auto rank = [wanted](const TIconImageInfo& i) {
    const int side = std::max(i.width, i.height);
    if (i.width == wanted && i.height == wanted) {
      return std::pair{0, 0};
    }
    if (std::min(i.width, i.height) >= wanted) {
      return std::pair{1, side};
    }
    return std::pair{2, -side};
  };
  const auto ra = rank(a);
  const auto rb = rank(b);
  if (ra != rb) {
    return ra < rb;
  }
  return a.bitCount > b.bitCount;
}

}  // namespace

bool PeekIconImage(const uint8_t* data, size_t size, TIconImageInfo& info) {
  if (IsPng(data, size)) {
    return PeekPng(data, size, info);
  }
  uint32_t headerSize = 0;
  uint32_t compression = 0;
  uint32_t colorsUsed = 0;
  return ReadDibHeader(data, size, info, headerSize, compression, colorsUsed) && compression == kBiRgb;
}

QImage DecodeIconImage(const uint8_t* data, size_t size) {
  if (data == nullptr || size == 0) {
    return {};
  }
  return IsPng(data, size) ? DecodePng(data, size) : DecodeDib(data, size);
}

QImage ToIconSize(const QImage& image, int side) {
  if (image.isNull() || side <= 0 || side > kMaxIconImageSide) {
    return {};
  }
  QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  src.setDevicePixelRatio(1.0);
  if (src.width() == side && src.height() == side) {
    return src;
  }
  // Whole-number enlargements (a 16 x 16 image) to the system size keep
  // their crisp pixels, as the system drew them; at any other size a grown
  // picture would look blocky beside its neighbours.
  const bool wholeSteps =
      side == kIconSize && src.width() == src.height() && src.width() < side && side % src.width() == 0;
  const QImage scaled = src.scaled(side, side, Qt::KeepAspectRatio,
                                   wholeSteps ? Qt::FastTransformation : Qt::SmoothTransformation);
  QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage((side - scaled.width()) / 2, (side - scaled.height()) / 2, scaled);
  painter.end();
  return out;
}

QImage BestIconImage(const TByteSource& source, const std::vector<TIconImageRef>& refs, int side) {
  struct TCandidate {
    TIconImageInfo info;
    TIconImageRef ref;
  };
  std::vector<TCandidate> candidates;
  for (size_t i = 0; i < refs.size() && i < kMaxImagesPerIcon; ++i) {
    const TIconImageRef& ref = refs[i];
    if (ref.size == 0 || ref.size > kMaxIconImageBytes || !source.Contains(ref.offset, ref.size)) {
      continue;
    }
    uint8_t head[40];
    const size_t n = size_t(std::min<uint64_t>(sizeof head, ref.size));
    TIconImageInfo info;
    if (source.ReadAt(ref.offset, head, n) && PeekIconImage(head, n, info)) {
      candidates.push_back({info, ref});
    }
  }
  std::stable_sort(candidates.begin(), candidates.end(), [side](const TCandidate& a, const TCandidate& b) {
    return BetterForIcon(a.info, b.info, side);
  });
  for (size_t i = 0; i < candidates.size() && i < kMaxDecodeAttempts; ++i) {
    QByteArray bytes(qsizetype(candidates[i].ref.size), Qt::Uninitialized);
    if (!source.ReadAt(candidates[i].ref.offset, bytes.data(), size_t(bytes.size()))) {
      continue;
    }
    const QImage image =
        DecodeIconImage(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    if (!image.isNull()) {
      return ToIconSize(image, side);
    }
  }
  return {};
}

std::vector<uint16_t> ParseIconGroup(const uint8_t* data, size_t size) {
  // Reserved word, type (1 = icon), count, then 14-byte entries whose last
  // word is the id of the image resource.
  if (data == nullptr || size < 6 || LeU16(data + 2) != 1) {
    return {};
  }
  const size_t count = std::min<size_t>(LeU16(data + 4), (size - 6) / 14);
  std::vector<uint16_t> ids;
  ids.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    ids.push_back(LeU16(data + 6 + 14 * i + 12));
  }
  return ids;
}

std::vector<uint16_t> ReadIconGroup(const TByteSource& source, const TIconImageRef& ref) {
  std::vector<uint8_t> group(size_t(ref.size));
  if (!source.ReadAt(ref.offset, group.data(), group.size())) {
    return {};
  }
  return ParseIconGroup(group.data(), group.size());
}
