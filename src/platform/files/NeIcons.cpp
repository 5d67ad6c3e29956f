#include "platform/files/NeIcons.h"

#include "platform/files/IconsBytes.h"
#include "platform/files/IconsImage.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr uint16_t kRtIcon = 0x8003;
constexpr uint16_t kRtGroupIcon = 0x800E;
constexpr uint16_t kIntegerId = 0x8000;
// Offsets in the NE header are 16-bit, so a real resource table fits in 64 KB.
constexpr uint64_t kMaxTableBytes = 0x10000;
// Shifts beyond this would place resources past any file we could hold.
constexpr uint16_t kMaxAlignShift = 24;

struct TNameInfo {
  uint64_t offset = 0;
  uint64_t length = 0;
  uint16_t id = 0;
};

// The resource table, read in one piece: an alignment shift, then type
// records (type id, count, 4 reserved bytes, count 12-byte name records)
// up to a zero type id.
class TNeResources {
 public:
  explicit TNeResources(const TByteSource& source) : source_(source) { valid_ = Load(); }

  [[nodiscard]] bool Valid() const { return valid_; }

  // The records of type `type`, or nullopt when the table does not list it.
  [[nodiscard]] std::optional<std::pair<size_t, uint16_t>> FindType(uint16_t type) const {
    size_t at = 2;
    while (at + 2 <= table_.size()) {
      const uint16_t id = LeU16(table_.data() + at);
      if (id == 0 || at + 8 > table_.size()) {
        return std::nullopt;
      }
      const uint16_t count = LeU16(table_.data() + at + 2);
      const size_t records = at + 8;
      if (records + size_t(count) * 12 > table_.size()) {
        return std::nullopt;  // truncated table
      }
      if (id == type) {
        return std::pair{records, count};
      }
      at = records + size_t(count) * 12;
    }
    return std::nullopt;
  }

  [[nodiscard]] TNameInfo Record(size_t at) const {
    const uint8_t* r = table_.data() + at;
    return {uint64_t(LeU16(r)) << shift_, uint64_t(LeU16(r + 2)) << shift_, LeU16(r + 6)};
  }

  // Where a resource's bytes lie; its length in alignment units may run past
  // the end of the file for the last resource, so it is cut there.
  [[nodiscard]] std::optional<TIconImageRef> Data(const TNameInfo& info, uint64_t maxSize) const {
    if (info.length == 0 || info.offset >= source_.Size()) {
      return std::nullopt;
    }
    const uint64_t size = std::min({info.length, source_.Size() - info.offset, maxSize});
    return TIconImageRef{info.offset, size};
  }

 private:
  bool Load() {
    const auto header = ExeHeaderOffset(source_);
    if (!header) {
      return false;
    }
    const uint64_t ne = *header;
    uint8_t h[0x28];
    if (!source_.ReadAt(ne, h, sizeof h) || h[0] != 'N' || h[1] != 'E') {
      return false;
    }
    const uint16_t resources = LeU16(h + 0x24);
    const uint16_t residentNames = LeU16(h + 0x26);
    if (resources == residentNames) {
      return false;  // no resource table
    }
    const uint64_t start = ne + resources;
    if (start >= source_.Size()) {
      return false;
    }
    uint64_t length = std::min(kMaxTableBytes, source_.Size() - start);
    if (residentNames > resources) {
      length = std::min<uint64_t>(length, residentNames - resources);
    }
    if (length < 2) {
      return false;
    }
    table_.resize(size_t(length));
    if (!source_.ReadAt(start, table_.data(), table_.size())) {
      return false;
    }
    shift_ = LeU16(table_.data());
    return shift_ <= kMaxAlignShift;
  }

  const TByteSource& source_;
  std::vector<uint8_t> table_;
  uint16_t shift_ = 0;
  bool valid_ = false;
};

}  // namespace

int NeIconCount(const TByteSource& source) {
  const TNeResources ne(source);
  if (!ne.Valid()) {
    return 0;
  }
  const auto groups = ne.FindType(kRtGroupIcon);
  return groups ? int(groups->second) : 0;
}

QImage NeIcon(const TByteSource& source, int index, int side) {
  if (index < 0) {
    return {};
  }
  const TNeResources ne(source);
  if (!ne.Valid()) {
    return {};
  }
  const auto groups = ne.FindType(kRtGroupIcon);
  const auto icons = ne.FindType(kRtIcon);
  if (!groups || !icons || index >= groups->second) {
    return {};
  }

  const auto groupRef = ne.Data(ne.Record(groups->first + 12 * size_t(index)), kMaxIconGroupBytes);
  if (!groupRef) {
    return {};
  }
  const std::vector<uint16_t> ids = ReadIconGroup(source, *groupRef);

  std::vector<TNameInfo> images;
  for (size_t i = 0; i < icons->second; ++i) {
    const TNameInfo info = ne.Record(icons->first + 12 * i);
    if ((info.id & kIntegerId) != 0) {
      images.push_back(info);
    }
  }
  std::vector<TIconImageRef> refs;
  for (const uint16_t id : ids) {
    const auto it = std::find_if(images.begin(), images.end(),
                                 [id](const TNameInfo& i) { return (i.id & ~kIntegerId) == id; });
    if (it == images.end()) {
      continue;
    }
    if (const auto ref = ne.Data(*it, kMaxIconImageBytes)) {
      refs.push_back(*ref);
    }
    if (refs.size() >= kMaxImagesPerIcon) {
      break;
    }
  }
  return BestIconImage(source, refs, side);
}
