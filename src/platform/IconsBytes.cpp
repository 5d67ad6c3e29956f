/*
 * Gives bounds-checked random access to bytes held in memory or in a regular file. Both sources
 * refuse a range that fails Contains, and a read either fills the whole buffer or returns false.
 * The file source keeps its descriptor open from construction to destruction.
 */
#include "platform/IconsBytes.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

bool TMemoryByteSource::ReadAt(uint64_t offset, void* out, size_t length) const {
  if (!Contains(offset, length)) {
    return false;
  }
  // memcpy must not be given a null pointer even for zero bytes, so an empty read skips it.
  if (length > 0) {
    std::memcpy(out, data_ + offset, length);
  }
  return true;
}

TFileByteSource::TFileByteSource(const QString& fileName) {
  if (fileName.isEmpty()) {
    return;
  }
  const QByteArray path = QFile::encodeName(fileName);
  // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below anyway.
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    return;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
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

bool TFileByteSource::ReadAt(uint64_t offset, void* out, size_t length) const {
  if (fd_ < 0 || !Contains(offset, length)) {
    return false;
  }
  auto* dst = static_cast<uint8_t*>(out);
  while (length > 0) {
    // pread may deliver less than asked: after 60 of 100 bytes, the next round asks for 40 at
    // offset + 60.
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
