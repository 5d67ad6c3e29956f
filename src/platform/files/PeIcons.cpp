/*
 * Finds the icons in the resource tree of a PE32 or PE32+ image and hands the chosen one's
 * candidate images to BestIconImage. Each public call builds its own TPeResources, whose
 * constructor parses the headers, so nothing is kept between calls. The tree is walked from type
 * to name to language to data entry. Offsets within the tree count from the resource root and are
 * checked against its limit, while a data entry holds an image address that the section table must
 * translate into a file offset.
 */
#include "platform/files/PeIcons.h"

#include "platform/files/IconsBytes.h"
#include "platform/files/IconsImage.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr uint32_t kResourceDirectoryIndex = 2;
constexpr uint32_t kRtIcon = 3;
constexpr uint32_t kRtGroupIcon = 14;
// The Windows loader refuses images with more sections than this.
constexpr size_t kMaxSections = 96;
constexpr uint32_t kHighBit = 0x80000000U;

// Only bytes stored in the file matter here, so the raw size, not the size in memory, bounds a
// section.
struct TSection {
  uint32_t virtualAddress = 0;
  uint32_t rawSize = 0;
  uint32_t rawOffset = 0;
};

struct TDirEntry {
  uint32_t name = 0;    // an id, or (high bit) the offset of a name string
  uint32_t target = 0;  // (high bit) a subdirectory, else a data entry
};

// Holds the source by reference, so the source must outlive it. The lookups mean something only
// when Valid() is true: Load() sets the root and its limit last, after the sections.
class TPeResources {
 public:
  explicit TPeResources(const TByteSource& source) : source_(source) { valid_ = Load(); }

  [[nodiscard]] bool Valid() const { return valid_; }

  // File offset of `length` bytes at `rva`, when a section holds them in the file.
  [[nodiscard]] std::optional<uint64_t> Map(uint32_t rva, uint32_t length) const {
    // The first section in table order that holds the whole range decides. With virtualAddress
    // 0x1000, rawSize 0x200 and rawOffset 0x400, rva 0x1010 and length 0x20 give delta 0x10 and
    // file offset 0x410.
    for (const TSection& s : sections_) {
      if (rva < s.virtualAddress) {
        continue;
      }
      const uint64_t delta = uint64_t(rva) - s.virtualAddress;
      // The sum is made in 64 bits, so a huge length cannot wrap round and pass.
      if (delta + length > s.rawSize) {
        continue;
      }
      const uint64_t offset = uint64_t(s.rawOffset) + delta;
      if (!source_.Contains(offset, length)) {
        return std::nullopt;
      }
      return offset;
    }
    return std::nullopt;
  }

  // The number of entries of the directory at `dirOffset` (relative to the
  // resource root), or nullopt when its header or entries lie outside.
  [[nodiscard]] std::optional<uint32_t> DirectoryEntryCount(uint32_t dirOffset) const {
    uint8_t h[16];
    if (!ReadResource(dirOffset, h, sizeof h)) {
      return std::nullopt;
    }
    // Named and numbered entries are counted separately and stand in one array, named ones first.
    // Two 16-bit counts can add up to 131070, hence the wider type.
    const uint32_t count = uint32_t(LeU16(h + 12)) + LeU16(h + 14);
    if (!Inside(uint64_t(dirOffset) + 16, uint64_t(count) * 8)) {
      return std::nullopt;
    }
    return count;
  }

  // An unreadable directory and an empty one both give an empty list. The count has been checked
  // against the resource limit before it sizes the buffer.
  [[nodiscard]] std::vector<TDirEntry> Entries(uint32_t dirOffset) const {
    const auto count = DirectoryEntryCount(dirOffset);
    if (!count || *count == 0) {
      return {};
    }
    std::vector<uint8_t> raw(size_t(*count) * 8);
    if (!ReadResource(dirOffset + 16, raw.data(), raw.size())) {
      return {};
    }
    std::vector<TDirEntry> entries(*count);
    for (size_t i = 0; i < entries.size(); ++i) {
      entries[i] = {LeU32(raw.data() + 8 * i), LeU32(raw.data() + 8 * i + 4)};
    }
    return entries;
  }

  // The subdirectory of the numbered type `type` in the root directory.
  [[nodiscard]] std::optional<uint32_t> TypeDirectory(uint32_t type) const {
    for (const TDirEntry& e : Entries(0)) {
      // Comparing the whole field also rules out named entries, since their high bit is set and
      // the type numbers used here are small.
      if (e.name == type && (e.target & kHighBit) != 0) {
        return e.target & ~kHighBit;
      }
    }
    return std::nullopt;
  }

  // Follows a name-level entry to its first language and that one's data:
  // where the resource's bytes lie in the file, and how many there are.
  [[nodiscard]] std::optional<TIconImageRef> ResourceData(const TDirEntry& nameEntry,
                                                          uint32_t maxSize) const {
    if ((nameEntry.target & kHighBit) == 0) {
      return std::nullopt;
    }
    uint8_t first[8];
    // With the high bit cleared the offset stays below 2^31, so adding the 16 header bytes below
    // cannot wrap.
    const uint32_t languages = nameEntry.target & ~kHighBit;
    const auto count = DirectoryEntryCount(languages);
    if (!count || *count == 0 || !ReadResource(languages + 16, first, sizeof first)) {
      return std::nullopt;
    }
    // The second half of the 8-byte entry is its target; the language id in the first half is
    // ignored.
    const uint32_t dataEntry = LeU32(first + 4);
    if ((dataEntry & kHighBit) != 0) {
      return std::nullopt;  // a fourth level: not a resource
    }
    uint8_t d[16];
    if (!ReadResource(dataEntry, d, sizeof d)) {
      return std::nullopt;
    }
    const uint32_t rva = LeU32(d);
    const uint32_t size = LeU32(d + 4);
    // An oversized resource is refused rather than cut, before anything is read from it.
    if (size == 0 || size > maxSize) {
      return std::nullopt;
    }
    // This address counts from the image base, not from the resource root, so it may lie in any
    // section.
    const auto offset = Map(rva, size);
    if (!offset) {
      return std::nullopt;
    }
    return TIconImageRef{*offset, size};
  }

 private:
  bool Load() {
    const auto header = ExeHeaderOffset(source_);
    if (!header) {
      return false;
    }
    const uint32_t peOffset = *header;
    // The 4-byte signature and the 20-byte file header; the optional header follows directly.
    uint8_t nt[24];
    if (!source_.ReadAt(peOffset, nt, sizeof nt) || std::memcmp(nt, "PE\0\0", 4) != 0) {
      return false;
    }
    const size_t declaredSections = std::min<size_t>(LeU16(nt + 6), kMaxSections);
    const uint16_t optionalSize = LeU16(nt + 20);
    std::vector<uint8_t> opt(optionalSize);
    if (optionalSize < 2 || !source_.ReadAt(uint64_t(peOffset) + 24, opt.data(), opt.size())) {
      return false;
    }
    const uint16_t magic = LeU16(opt.data());
    // Where the number of data directories stands, which differs because PE32+ has wider address
    // fields. The directories follow that 4-byte number, 8 bytes each, so the resource entry is at
    // 92 + 4 + 16 = 112 or at 108 + 4 + 16 = 128.
    size_t countAt = 0;
    if (magic == kPe32Magic) {
      countAt = 92;
    } else if (magic == kPe32PlusMagic) {
      countAt = 108;
    } else {
      return false;
    }
    if (opt.size() < countAt + 4) {
      return false;
    }
    const size_t dirAt = countAt + 4 + 8 * size_t(kResourceDirectoryIndex);
    // The declared number must cover index 2, so at least 3, and the optional header must really
    // reach past that entry.
    if (LeU32(opt.data() + countAt) <= kResourceDirectoryIndex || opt.size() < dirAt + 8) {
      return false;
    }
    const uint32_t rsrcRva = LeU32(opt.data() + dirAt);

    // A table longer than the file is read as far as it goes.
    const uint64_t tableAt = uint64_t(peOffset) + 24 + optionalSize;
    // Without this test the unsigned subtraction below would wrap to a huge size.
    if (tableAt > source_.Size()) {
      return false;
    }
    // Only whole 40-byte records count: with 100 bytes left in the file, at most 2 sections are
    // read.
    const size_t sectionCount = size_t(std::min<uint64_t>(declaredSections, (source_.Size() - tableAt) / 40));
    std::vector<uint8_t> table(sectionCount * 40);
    if (!source_.ReadAt(tableAt, table.data(), table.size())) {
      return false;
    }
    for (size_t i = 0; i < sectionCount; ++i) {
      const uint8_t* s = table.data() + 40 * i;
      sections_.push_back({LeU32(s + 12), LeU32(s + 16), LeU32(s + 20)});
    }
    if (rsrcRva == 0) {
      return false;
    }
    // The resource directory reaches to the end of the section that holds it.
    for (const TSection& s : sections_) {
      if (rsrcRva < s.virtualAddress || uint64_t(rsrcRva) - s.virtualAddress >= s.rawSize) {
        continue;
      }
      rootOffset_ = uint64_t(s.rawOffset) + (rsrcRva - s.virtualAddress);
      // A section may claim more bytes than the file has, so the tree's limit stops at the file
      // end.
      const uint64_t sectionEnd = std::min<uint64_t>(uint64_t(s.rawOffset) + s.rawSize, source_.Size());
      if (rootOffset_ >= sectionEnd) {
        return false;
      }
      rootLimit_ = sectionEnd - rootOffset_;
      return true;
    }
    return false;
  }

  [[nodiscard]] bool Inside(uint64_t offset, uint64_t length) const {
    // Comparing with the remainder instead of adding offset and length keeps the test free of
    // overflow.
    return offset <= rootLimit_ && length <= rootLimit_ - offset;
  }

  bool ReadResource(uint64_t offset, void* out, size_t length) const {
    return Inside(offset, length) && source_.ReadAt(rootOffset_ + offset, out, length);
  }

  const TByteSource& source_;
  std::vector<TSection> sections_;
  uint64_t rootOffset_ = 0;
  // Bytes from the root to the end of the tree; every read through ReadResource stays below it.
  uint64_t rootLimit_ = 0;
  bool valid_ = false;
};

}  // namespace

int PeIconCount(const TByteSource& source) {
  const TPeResources pe(source);
  if (!pe.Valid()) {
    return 0;
  }
  const auto groups = pe.TypeDirectory(kRtGroupIcon);
  if (!groups) {
    return 0;
  }
  // Counts entries without following them, so an index below this count can still give a null
  // image when its data is damaged.
  return int(pe.DirectoryEntryCount(*groups).value_or(0));
}

QImage PeIcon(const TByteSource& source, int index, int side) {
  if (index < 0) {
    return {};
  }
  const TPeResources pe(source);
  if (!pe.Valid()) {
    return {};
  }
  const auto groups = pe.TypeDirectory(kRtGroupIcon);
  const auto icons = pe.TypeDirectory(kRtIcon);
  if (!groups || !icons) {
    return {};
  }
  const std::vector<TDirEntry> groupEntries = pe.Entries(*groups);
  if (size_t(index) >= groupEntries.size()) {
    return {};
  }

  // The group resource holds no pixels, only the ids of the images that make up the icon.
  const auto groupRef = pe.ResourceData(groupEntries[size_t(index)], kMaxIconGroupBytes);
  if (!groupRef) {
    return {};
  }
  const std::vector<uint16_t> ids = ReadIconGroup(source, *groupRef);

  // Image resources are numbered; look them up by id.
  std::vector<TDirEntry> images;
  for (const TDirEntry& e : pe.Entries(*icons)) {
    if ((e.name & kHighBit) == 0) {
      images.push_back(e);
    }
  }
  // Sorting allows the binary search below. Being stable, it keeps equal ids in directory order,
  // so the search lands on the first of them.
  std::stable_sort(images.begin(), images.end(),
                   [](const TDirEntry& a, const TDirEntry& b) { return a.name < b.name; });
  std::vector<TIconImageRef> refs;
  for (const uint16_t id : ids) {
    const auto it = std::lower_bound(images.begin(), images.end(), uint32_t(id),
                                     [](const TDirEntry& e, uint32_t v) { return e.name < v; });
    // lower_bound gives the next larger id when the wanted one is absent: for 5 among 3 and 7 it
    // stops at 7. Such an id is skipped and the group's other images still count.
    if (it == images.end() || it->name != id) {
      continue;
    }
    if (const auto ref = pe.ResourceData(*it, uint32_t(kMaxIconImageBytes))) {
      refs.push_back(*ref);
    }
    if (refs.size() >= kMaxImagesPerIcon) {
      break;
    }
  }
  return BestIconImage(source, refs, side);
}
