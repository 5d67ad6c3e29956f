#include "platform/files/IcoFile.h"

#include "platform/files/IconsBytes.h"
#include "platform/files/IconsImage.h"

#include <vector>

namespace {

// Directory: reserved word 0, type 1 (icon; 2 would be a cursor), image count;
// then one 16-byte entry per image ending with its size and file offset.
constexpr size_t kHeaderSize = 6;
constexpr size_t kEntrySize = 16;

bool ReadHeader(const TByteSource& source, uint16_t& count) {
  uint8_t h[kHeaderSize];
  if (!source.ReadAt(0, h, sizeof h)) {
    return false;
  }
  if (LeU16(h) != 0 || LeU16(h + 2) != 1) {
    return false;
  }
  count = LeU16(h + 4);
  return count > 0 && source.Contains(kHeaderSize, uint64_t(count) * kEntrySize);
}

}  // namespace

bool IsIcoFile(const TByteSource& source) {
  uint16_t count = 0;
  return ReadHeader(source, count);
}

int IcoIconCount(const TByteSource& source) { return IsIcoFile(source) ? 1 : 0; }

QImage IcoIcon(const TByteSource& source, int side) {
  uint16_t count = 0;
  if (!ReadHeader(source, count)) {
    return {};
  }
  std::vector<uint8_t> dir(size_t(count) * kEntrySize);
  if (!source.ReadAt(kHeaderSize, dir.data(), dir.size())) {
    return {};
  }
  std::vector<TIconImageRef> refs;
  refs.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = dir.data() + i * kEntrySize;
    refs.push_back({LeU32(e + 12), LeU32(e + 8)});
  }
  return BestIconImage(source, refs, side);
}
