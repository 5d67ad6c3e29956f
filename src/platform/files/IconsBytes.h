#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

// Random access to the bytes of a file (or of a buffer, for the fuzzers) for
// the icon readers. Every read names its offset and length and fails cleanly
// when the range is not wholly inside the source, so the readers never need to
// trust an offset they found in the file.
class TByteSource {
 public:
  virtual ~TByteSource() = default;
  [[nodiscard]] virtual uint64_t Size() const = 0;
  // Copies `length` bytes at `offset` into `out`; false when the range is not
  // wholly inside the source or the read fails.
  virtual bool ReadAt(uint64_t offset, void* out, size_t length) const = 0;

  [[nodiscard]] bool Contains(uint64_t offset, uint64_t length) const {
    return offset <= Size() && length <= Size() - offset;
  }
};

class TMemoryByteSource final : public TByteSource {
 public:
  TMemoryByteSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  [[nodiscard]] uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* out, size_t length) const override;

 private:
  const uint8_t* data_;
  size_t size_;
};

// A regular file opened read-only. The readers ask for many small pieces
// (headers, directory entries) lying close together, so small reads are served
// from one window of the file read at a time with pread: a small file costs one
// read, and a large library is still never loaded whole. Directories, FIFOs
// and devices do not open.
class TFileByteSource final : public TByteSource {
 public:
  explicit TFileByteSource(const QString& fileName);
  ~TFileByteSource() override;
  TFileByteSource(const TFileByteSource&) = delete;
  TFileByteSource& operator=(const TFileByteSource&) = delete;

  [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
  [[nodiscard]] uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* out, size_t length) const override;

 private:
  bool ReadDirect(uint64_t offset, uint8_t* out, size_t length) const;

  int fd_ = -1;
  uint64_t size_ = 0;
  mutable std::unique_ptr<uint8_t[]> window_;  // windowSize_ bytes read at windowOffset_
  mutable size_t windowSize_ = 0;
  mutable uint64_t windowOffset_ = 0;
};

// Little-endian fields of the on-disk structures.
inline uint16_t LeU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t LeU32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline int32_t LeI32(const uint8_t* p) { return int32_t(LeU32(p)); }

// The offset of the header an MZ stub points to (its word at 0x3C), or nullopt
// when the source does not start with a whole MZ stub.
std::optional<uint32_t> ExeHeaderOffset(const TByteSource& source);
