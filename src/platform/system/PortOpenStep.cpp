/*
 * Opens the device once and, on success, asks TIOCGEXCL too, since a privileged open gets past the
 * exclusive flag that fails others with EBUSY.
 */
#include "platform/system/PortOpenStep.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>

TOpenStep OpenDeviceOnce(const QByteArray& path) {
  TOpenStep step;
  const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    step.Error = errno;
    step.Exclusive = step.Error == EBUSY;
    return step;
  }
  int excl = 0;
  step.Exclusive = ::ioctl(fd, TIOCGEXCL, &excl) == 0 && excl != 0;
  ::close(fd);
  return step;
}
