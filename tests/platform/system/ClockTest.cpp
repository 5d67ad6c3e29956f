#include "platform/system/Clock.h"
#include "support/TestRegistry.h"

#include <QTest>

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

int64_t Msec(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

class ClockTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The counting clock goes on through a suspend. A time namespace whose
  // boot clock is a day ahead of its monotonic clock stands for a machine
  // that slept a day: the real clock must read the boot clock there.
  void countsTheTimeAMachineSlept() {
    const pid_t child = ::fork();
    if (child == 0) {
      // 2: no time namespace here (not root, or an older kernel).
      if (::unshare(CLONE_NEWTIME) != 0) {
        ::_exit(2);
      }
      const int fd = ::open("/proc/self/timens_offsets", O_WRONLY | O_CLOEXEC);
      const char offsets[] = "boottime 86400 0\n";
      if (fd < 0 || ::write(fd, offsets, std::strlen(offsets)) < 0) {
        ::_exit(2);
      }
      ::close(fd);
      // The namespace takes effect in the children.
      const pid_t inside = ::fork();
      if (inside == 0) {
        const int64_t boot = Msec(CLOCK_BOOTTIME);
        const int64_t counted = IClock::Real().MonotonicMsec();
        const bool slept = boot - Msec(CLOCK_MONOTONIC) >= 86'400'000;
        ::_exit(slept && counted >= boot && counted - boot < 1000 ? 0 : 1);
      }
      int status = 0;
      ::waitpid(inside, &status, 0);
      ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) {
      QSKIP("needs a time namespace of its own (root, Linux 5.6 or later)");
    }
    QCOMPARE(WEXITSTATUS(status), 0);
  }
};

KD_TEST(ClockTest)
#include "ClockTest.moc"
