#pragma once

// A pseudo-terminal whose other end a child process holds open with the
// exclusive flag set, as a dialler holds its modem, until it is told to let
// go (or this object goes). Held() says whether the child got that far. On a
// pty whose master stays open the flag outlives its setter, so the child
// clears it as it lets go: the next case finds the pty as a real port would
// be after its last close.

#include "support/Pty.h"

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

class TPortHolder {
 public:
  TPortHolder() {
    if (pty_.Slave.isEmpty()) {
      return;
    }
    const QByteArray name = pty_.Slave.toLocal8Bit();
    int ready[2];
    int go[2];
    if (pipe(ready) != 0) {
      return;
    }
    if (pipe2(go, O_CLOEXEC) != 0) {
      ::close(ready[0]);
      ::close(ready[1]);
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      // The test framework's crash handlers came along with the fork.
      signal(SIGTERM, SIG_DFL);
      ::close(ready[0]);
      ::close(go[1]);
      const int fd = ::open(name.constData(), O_RDWR | O_NOCTTY);
      const char ok = fd >= 0 && ioctl(fd, TIOCEXCL) == 0 ? 1 : 0;
      (void)!write(ready[1], &ok, 1);
      ::close(ready[1]);
      char c = 0;
      (void)!read(go[0], &c, 1);  // until told, or the test is gone
      ioctl(fd, TIOCNXCL);
      _exit(0);
    }
    ::close(go[0]);
    go_ = go[1];
    ::close(ready[1]);
    char ok = 0;
    held_ = pid_ > 0 && read(ready[0], &ok, 1) == 1 && ok == 1;
    ::close(ready[0]);
  }
  TPortHolder(const TPortHolder&) = delete;
  TPortHolder& operator=(const TPortHolder&) = delete;
  ~TPortHolder() { LetGo(); }

  bool Held() const { return held_; }
  const QString& Path() const { return pty_.Slave; }

  void LetGo() {
    if (pid_ > 0) {
      ::close(go_);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

 private:
  TPty pty_;
  pid_t pid_ = -1;
  int go_ = -1;
  bool held_ = false;
};
