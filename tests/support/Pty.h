#pragma once

// A pseudo-terminal standing in for a port. The test keeps the master end, so
// the device (the slave) stays there, held by nobody, until this object goes.
// Anyone may open the device: a probe or a holder running as an ordinary user
// must meet only what a holder does to it, never its file mode.

#include <QString>

#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

struct TPty {
  int Master = -1;
  QString Slave;  // empty when no pseudo-terminal could be had

  TPty() {
    int slave = -1;
    char name[256] = {};
    if (::openpty(&Master, &slave, name, nullptr, nullptr) == 0) {
      Slave = QString::fromLocal8Bit(name);
      ::fchmod(slave, 0666);
      ::close(slave);
    }
  }
  ~TPty() {
    if (Master >= 0) {
      ::close(Master);
    }
  }
  TPty(const TPty&) = delete;
  TPty& operator=(const TPty&) = delete;
};
