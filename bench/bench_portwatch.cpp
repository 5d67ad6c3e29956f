// CPU spent watching a port: the probes and resource reads of a program
// whose timer bar is open and counting (the bar's check every 500 ms, the
// toolbar's watch every 1500 ms, the resources panel's three reads every
// 200 ms) against one whose bar is closed (the toolbar's watch alone), an
// event loop with no timers at all, and the same timers doing nothing (what
// the event loop itself costs). The port is a pty held by a child that
// set the exclusive flag, as a modem manager or dialler does. Reports CPU
// milliseconds per second of each, measured with the process's CPU clock over the run,
// and the bar open against the last, its floor. It measures; it never fails a build.
//
// Usage: bench_portwatch [seconds per scenario, default 60] [--as-user]
//   --as-user  drops to uid 65534 first (when run as root): the probe then
//              cannot see other users' open files and takes its open step.

#include "platform/system/Comm.h"
#include "platform/system/Resources.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// The scheduler's own account of the process's run time, in ns; getrusage
// would only count ticks, far too coarse here.
double CpuMsec() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct TResult {
  double cpuPerSecond = 0;
  long probes = 0;
  long reads = 0;
  long held = 0;
};

TResult Run(int seconds, bool barOpen, bool anyTimers, bool work = true) {
  QTimer bar;
  QTimer toolbar;
  QTimer panel;
  TResult r;
  const auto probe = [&r, work] {
    if (!work) {
      return;
    }
    const int16_t id = OpenComm("COM2", 1, 1);
    ++r.probes;
    if (id == IE_OPEN) {
      ++r.held;
    } else {
      CloseComm(id);
    }
  };
  QObject::connect(&bar, &QTimer::timeout, probe);
  QObject::connect(&toolbar, &QTimer::timeout, probe);
  QObject::connect(&panel, &QTimer::timeout, [&r, work] {
    if (!work) {
      return;
    }
    for (const uint16_t kind : {GFSR_GDIRESOURCES, GFSR_SYSTEMRESOURCES, GFSR_USERRESOURCES}) {
      GetFreeSystemResources(kind);
      ++r.reads;
    }
  });
  if (anyTimers) {
    toolbar.start(1500);
    if (barOpen) {
      bar.start(500);
      panel.start(200);
    }
  }
  QTimer end;
  end.setSingleShot(true);
  QObject::connect(&end, &QTimer::timeout, QCoreApplication::instance(), &QCoreApplication::quit);
  const double cpu0 = CpuMsec();
  QElapsedTimer wall;
  wall.start();
  end.start(seconds * 1000);
  QCoreApplication::exec();
  r.cpuPerSecond = (CpuMsec() - cpu0) / (static_cast<double>(wall.elapsed()) / 1000.0);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 60;
  bool asUser = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--as-user") == 0) {
      asUser = true;
    } else {
      seconds = std::max(1, std::atoi(argv[i]));
    }
  }
  int master = -1;
  int slave = -1;
  char name[128] = {};
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
    std::perror("openpty");
    return 1;
  }
  fchmod(slave, 0666);
  close(slave);
  int ready[2];
  int life[2];
  if (pipe(ready) != 0 || pipe(life) != 0) {
    return 1;
  }
  char c0 = 0;
  const pid_t holder = fork();
  if (holder == 0) {
    const int fd = open(name, O_RDWR | O_NOCTTY);
    ioctl(fd, TIOCEXCL);
    (void)!write(ready[1], "r", 1);
    // Holds the port until this program ends (and the pipe with it).
    close(life[1]);
    (void)!read(life[0], &c0, 1);
    _exit(0);
  }
  close(life[0]);
  char c = 0;
  (void)!read(ready[0], &c, 1);
  if (asUser && geteuid() == 0 &&
      (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
       setresuid(65534, 65534, 65534) != 0)) {
    std::perror("dropping to uid 65534");
    return 1;
  }

  QCoreApplication app(argc, argv);
  TCommSettings settings;
  settings.Devices.insert("COM2", QString::fromLocal8Bit(name));
  SetCommDevices(settings);

  std::printf("port watch, %d s per scenario, probing as %s (uid %d), COM2 = %s held exclusively\n", seconds,
              geteuid() == 0 ? "root" : "a user", static_cast<int>(geteuid()), name);
  const TResult idle = Run(seconds, false, false);
  const TResult closed = Run(seconds, false, true);
  const TResult open = Run(seconds, true, true);
  const TResult empty = Run(seconds, true, true, false);
  std::printf("%-36s %10s %8s %8s %8s\n", "scenario", "CPU ms/s", "probes", "busy", "reads");
  const auto line = [](const char* what, const TResult& r) {
    std::printf("%-36s %10.3f %8ld %8ld %8ld\n", what, r.cpuPerSecond, r.probes, r.held, r.reads);
  };
  line("event loop, no timers", idle);
  line("timer bar closed (toolbar watch)", closed);
  line("timer bar open and counting", open);
  line("the same timers doing nothing", empty);
  // The floor is the last scenario: the same timers firing with nothing to do.
  const auto ratio = [&empty](const TResult& r) {
    return empty.cpuPerSecond > 0 ? r.cpuPerSecond / empty.cpuPerSecond : 0.0;
  };
  std::printf("bar open and counting against the same timers doing nothing (same run): %.2fx\n", ratio(open));
  std::printf("open and counting: %.3f ms of CPU per second, of which probes and reads %.3f\n",
              open.cpuPerSecond, open.cpuPerSecond - empty.cpuPerSecond);
  std::printf("(no window, X connection or painting here: bench/idle_cpu.sh measures the whole program)\n");
  close(life[1]);
  waitpid(holder, nullptr, 0);
  return 0;
}
