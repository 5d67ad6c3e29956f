/*
 * Opens and reads files by name, refusing whatever is not a regular file. Both overloads and
 * ReadRegularFile end in the byte-path version, which returns -1 with errno set on failure. A
 * descriptor it returns is the caller's to close.
 */
#include "platform/base/RegularFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

int OpenRegularFile(const QByteArray& nativePath, struct stat* status, int extraFlags) {
  if (nativePath.isEmpty() || nativePath.contains('\0')) {
    errno = ENOENT;
    return -1;
  }
  // O_NONBLOCK keeps a FIFO without a writer from blocking the open before fstat can reject it.
  const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | extraFlags);
  if (fd < 0) {
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // The error is kept aside because close may overwrite errno.
    const int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = error;
    return -1;
  }
  if (status != nullptr) {
    *status = st;
  }
  return fd;
}

int OpenRegularFile(const QString& path, struct stat* status, int extraFlags) {
  return OpenRegularFile(QFile::encodeName(path), status, extraFlags);
}

std::optional<QByteArray> ReadRegularFile(const QString& path, qsizetype limit, int extraFlags) {
  const int fd = OpenRegularFile(path, nullptr, extraFlags);
  if (fd < 0) {
    return std::nullopt;
  }
  QByteArray bytes;
  char buf[4096];
  // A longer file is cut at the limit without an error: with 5000, the reads ask for at most 4096
  // and then 904 bytes.
  while (bytes.size() < limit) {
    const ssize_t n =
        ::read(fd, buf, static_cast<size_t>(std::min<qsizetype>(sizeof buf, limit - bytes.size())));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) {
      break;
    }
    bytes.append(buf, n);
  }
  ::close(fd);
  return bytes;
}
