#include "platform/files/IconsBytes.h"

#include "platform/base/RegularFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

bool TMemoryByteSource::ReadAt(uint64_t offset, void* out, size_t length) const {
  if (!Contains(offset, length)) {
    return false;
  }
  if (length > 0) {
    std::memcpy(out, data_ + offset, length);
  }
  return true;
}

TFileByteSource::TFileByteSource(const QString& fileName) {
  if (fileName.isEmpty()) {
    return;
  }
  struct stat st {};
  const int fd = OpenRegularFile(fileName, &st);
  if (fd < 0) {
    return;
  }
  fd_ = fd;
  size_ = uint64_t(st.st_size);
}

TFileByteSource::~TFileByteSource() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

namespace {

// Large enough for the headers and the resource directory of a common program
// in one read, small enough to cost nothing for a library of many megabytes.
constexpr size_t kWindowBytes = 64 * 1024;

}  // namespace

bool TFileByteSource::ReadAt(uint64_t offset, void* out, size_t length) const {
  if (fd_ < 0 || !Contains(offset, length)) {
    return false;
  }
  auto* dst = static_cast<uint8_t*>(out);
  if (length >= kWindowBytes) {
    return ReadDirect(offset, dst, length);
  }
  if (offset < windowOffset_ || offset + length > windowOffset_ + windowSize_) {
    // Move the window to start at this read; what the file no longer holds
    // (it shrank under us) is simply not in it.
    if (!window_) {
      window_ = std::make_unique_for_overwrite<uint8_t[]>(size_t(std::min<uint64_t>(kWindowBytes, size_)));
    }
    const size_t want = size_t(std::min<uint64_t>(kWindowBytes, size_ - offset));
    size_t got = 0;
    while (got < want) {
      const ssize_t n = ::pread(fd_, window_.get() + got, want - got, off_t(offset + got));
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        break;
      }
      got += size_t(n);
    }
    windowSize_ = got;
    windowOffset_ = offset;
    if (length > got) {
      return false;
    }
  }
  if (length > 0) {
    std::memcpy(dst, window_.get() + (offset - windowOffset_), length);
  }
  return true;
}

bool TFileByteSource::ReadDirect(uint64_t offset, uint8_t* dst, size_t length) const {
  while (length > 0) {
    const ssize_t n = ::pread(fd_, dst, length, off_t(offset));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;  // an error, or the file shrank under us
    }
    dst += n;
    offset += uint64_t(n);
    length -= size_t(n);
  }
  return true;
}

std::optional<uint32_t> ExeHeaderOffset(const TByteSource& source) {
  uint8_t dos[64];
  if (!source.ReadAt(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') {
    return std::nullopt;
  }
  return LeU32(dos + 0x3C);
}
