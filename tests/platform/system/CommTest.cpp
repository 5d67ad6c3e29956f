#include "platform/system/Comm.h"
#include "platform/system/PortLockFiles.h"
#include "support/Pty.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <memory>

namespace {

constexpr uid_t kNobody = 65534;

enum class THow { Nothing, Open, Exclusive, Flock };

// A child process that holds a device the way a dialler or a terminal program
// does, until told to end. It sets terminal settings of its own first and, at
// the end, reports whether anyone changed them or hung it up: exit code 0 all
// well, 3 settings changed, 4 hung up.
class THolder {
 public:
  THolder(const QString& device, THow how) {
    int ready[2];
    int go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0) {
      return;
    }
    const QByteArray path = QFile::encodeName(device);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      int fd = -1;
      termios mine{};
      if (how != THow::Nothing) {
        fd = ::open(path.constData(), O_RDWR | O_NOCTTY);
        if (fd < 0) {
          ::_exit(1);
        }
        ::tcgetattr(fd, &mine);
        ::cfmakeraw(&mine);
        ::cfsetspeed(&mine, B19200);
        mine.c_cflag |= HUPCL | CLOCAL;
        ::tcsetattr(fd, TCSANOW, &mine);
        ::tcgetattr(fd, &mine);
        if ((how == THow::Exclusive && ::ioctl(fd, TIOCEXCL) != 0) ||
            (how == THow::Flock && ::flock(fd, LOCK_EX) != 0)) {
          ::_exit(2);
        }
      }
      char c = 'r';
      (void)!::write(ready[1], &c, 1);
      (void)!::read(go[0], &c, 1);
      if (fd >= 0) {
        termios now{};
        ::tcgetattr(fd, &now);
        if (std::memcmp(&now, &mine, sizeof now) != 0) {
          ::_exit(3);
        }
        if (::write(fd, "k", 1) != 1) {
          ::_exit(4);
        }
        // The last close of a real port ends its exclusive flag; a pty's
        // slave keeps it while the master is open, so the holder ends it.
        if (how == THow::Exclusive) {
          ::ioctl(fd, TIOCNXCL);
        }
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    go_ = go[1];
    char c = 0;
    ready_ = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
  }
  ~THolder() { Stop(); }
  THolder(const THolder&) = delete;
  THolder& operator=(const THolder&) = delete;

  bool Ready() const { return pid_ > 0 && ready_; }
  pid_t Pid() const { return pid_; }

  // Ends the holder and gives its exit code (-1 when it did not end well).
  int Stop() {
    if (pid_ <= 0) {
      return exitCode_;
    }
    ::close(go_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exitCode_;
  }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
  bool ready_ = false;
  int exitCode_ = -1;
};

// A pid that no process has any more.
pid_t ReapedPid() {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::_exit(0);
  }
  ::waitpid(pid, nullptr, 0);
  return pid;
}

bool WriteLock(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
         file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
}

QByteArray TenBytePid(pid_t pid) { return QString::asprintf("%10d\n", pid).toLatin1(); }

// How a probe in a forked child runs.
struct TChild {
  uid_t Uid = 0;           // not 0: runs as this user
  int Probes = 1;          // looks, one after the other,
  int ForMsec = 0;         // or as many as fit into this time
  bool NoInotify = false;  // the user's inotify instances used up first
};

// What a probe in a forked child finds; -1 when the child failed, -2 when it
// did not answer within five seconds (it is killed then).
int HoldInChild(const TPortProbeOptions& options, const QString& device, const TChild& how,
                int* opens = nullptr) {
  int result[2];
  if (::pipe(result) != 0) {
    return -1;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(result[0]);
    if (how.Uid != 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(how.Uid, how.Uid, how.Uid) != 0 ||
                         ::setresuid(how.Uid, how.Uid, how.Uid) != 0)) {
      ::_exit(1);
    }
    while (how.NoInotify && ::inotify_init1(IN_CLOEXEC) >= 0) {
    }
    TPortProbe probe(options);
    int held = -1;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < how.Probes || clock.elapsed() < how.ForMsec; ++i) {
      held = static_cast<int>(probe.HoldOf(device));
    }
    const int out[2] = {held, probe.Opens()};
    (void)!::write(result[1], out, sizeof out);
    ::_exit(0);
  }
  ::close(result[1]);
  int out[2] = {-1, -1};
  pollfd wait{result[0], POLLIN, 0};
  const bool answered = ::poll(&wait, 1, 5000) == 1;
  const bool got = answered && ::read(result[0], out, sizeof out) == sizeof out;
  ::close(result[0]);
  if (!answered) {
    ::kill(pid, SIGKILL);
  }
  ::waitpid(pid, nullptr, 0);
  if (opens != nullptr) {
    *opens = out[1];
  }
  return !answered ? -2 : got ? out[0] : -1;
}

int HoldAsUser(const TPortProbeOptions& options, const QString& device, int* opens = nullptr,
               int probes = 1) {
  TChild how;
  how.Uid = kNobody;
  how.Probes = probes;
  return HoldInChild(options, device, how, opens);
}

}  // namespace

class CommTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> tmp_;
  TPortProbeOptions options_;

 private Q_SLOTS:
  void init() {
    tmp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp_->isValid());
    // Readable by the unprivileged probes too.
    QFile::setPermissions(tmp_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadOther | QFile::ExeOther);
    QDir(tmp_->path()).mkpath("lock");
    QDir(tmp_->path()).mkpath("lockdev");
    QFile::setPermissions(tmp_->filePath("lock"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::ExeOther);
    QFile::setPermissions(tmp_->filePath("lockdev"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                         QFile::ReadOther | QFile::ExeOther);
    options_ = TPortProbeOptions{};
    // Every look here waits for its scan, however loaded the machine.
    options_.ScanWaitMsec = 10000;
    options_.LockDirs = {tmp_->filePath("nosuchdir"), tmp_->filePath("lock"), tmp_->filePath("lockdev")};
  }
  void cleanup() { tmp_.reset(); }

  // The three forms writers use, told apart by length and content.
  void lockFilePids_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("pid");
    const auto binary = [](int32_t pid) { return QByteArray(reinterpret_cast<const char*>(&pid), 4); };
    QTest::newRow("ten-byte text") << QByteArray("       561\n") << 561;
    QTest::newRow("four bytes of text") << QByteArray("561\n") << 561;
    QTest::newRow("text and words") << QByteArray("561 minicom user\n") << 561;
    QTest::newRow("binary") << binary(4321) << 4321;
    // 561 is "1\x02\0\0": its low byte is a digit.
    QTest::newRow("binary, low byte a digit") << binary(561) << 561;
    QTest::newRow("binary, not positive") << binary(-5) << 0;
    QTest::newRow("words only") << QByteArray("locked\n") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("too large") << QByteArray("99999999999\n") << 0;
  }
  void lockFilePids() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, pid);
    QCOMPARE(int(LockFilePid(bytes.toStdString())), pid);
  }

  // Every way a holder shows itself, for a probe as root (or the holder's
  // own user) and for one as another user, who cannot see root's open files.
  void holdersAreSeen_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("asRoot");
    QTest::addColumn<int>("asUser");
    const int none = int(THoldKind::None);
    const int lock = int(THoldKind::LockFile);
    QTest::newRow("nobody") << "none" << none << none;
    QTest::newRow("lock file, path form, ten-byte pid") << "lock-path" << lock << lock;
    QTest::newRow("lock file, base name, pid and words") << "lock-base" << lock << lock;
    QTest::newRow("lock file, device numbers") << "lock-numbers" << lock << lock;
    QTest::newRow("lock file, binary pid") << "lock-binary" << lock << lock;
    QTest::newRow("stale lock file") << "lock-stale" << none << none;
    QTest::newRow("lock file without a pid") << "lock-garbage" << none << none;
    // Anybody may make one in a lock directory: it must not hang the look.
    QTest::newRow("FIFO as lock file") << "lock-fifo" << none << none;
    QTest::newRow("flock") << "flock" << int(THoldKind::FileLock) << int(THoldKind::FileLock);
    QTest::newRow("exclusive") << "exclusive" << int(THoldKind::OpenByProcess) << int(THoldKind::Exclusive);
    // Only an open file shows this one, and only to root.
    QTest::newRow("open only") << "open" << int(THoldKind::OpenByProcess) << none;
  }
  void holdersAreSeen() {
    QFETCH(QString, setup);
    QFETCH(int, asRoot);
    QFETCH(int, asUser);
    TPty pty;
    QVERIFY(!pty.Slave.isEmpty());
    const QString slave = pty.Slave;
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(slave).constData(), &st), 0);

    const THow how = setup == "flock"       ? THow::Flock
                     : setup == "exclusive" ? THow::Exclusive
                     : setup == "open"      ? THow::Open
                                            : THow::Nothing;
    THolder holder(slave, how);
    QVERIFY(holder.Ready());
    const QString lock = tmp_->filePath("lock/");
    const QString tail = slave.mid(5);  // "pts/3"
    const QString base = QFileInfo(slave).fileName();
    if (setup == "lock-path") {
      QVERIFY(WriteLock(lock + "LCK.." + QString(tail).replace('/', '_'), TenBytePid(holder.Pid())));
    } else if (setup == "lock-base") {
      QVERIFY(WriteLock(lock + "LCK.." + base, QByteArray::number(holder.Pid()) + " minicom root\n"));
    } else if (setup == "lock-numbers") {
      QVERIFY(WriteLock(tmp_->filePath("lockdev/") +
                            QString::asprintf("LCK.%03u.%03u", major(st.st_rdev), minor(st.st_rdev)),
                        TenBytePid(holder.Pid())));
    } else if (setup == "lock-binary") {
      const int32_t pid = holder.Pid();
      QVERIFY(WriteLock(lock + "LCK.." + base, QByteArray(reinterpret_cast<const char*>(&pid), 4)));
    } else if (setup == "lock-stale") {
      QVERIFY(WriteLock(lock + "LCK.." + base, TenBytePid(ReapedPid())));
    } else if (setup == "lock-garbage") {
      QVERIFY(WriteLock(lock + "LCK.." + base, "locked\n"));
    } else if (setup == "lock-fifo") {
      QCOMPARE(::mkfifo(QFile::encodeName(lock + "LCK.." + base).constData(), 0644), 0);
    }

    // First in a child, so that a look that hangs fails the test.
    QCOMPARE(HoldInChild(options_, slave, {}), asRoot);
    TPortProbe probe(options_);
    QCOMPARE(int(probe.HoldOf(slave)), asRoot);
    if (::geteuid() == 0) {
      // It saw every process: it had no need to open the device.
      QCOMPARE(probe.Opens(), 0);
      QCOMPARE(HoldAsUser(options_, slave), asUser);
    }
    // Nothing was deleted, and the holder kept its settings and its line.
    const bool wroteOne = setup.startsWith("lock-") && setup != "lock-numbers";
    QCOMPARE(QDir(lock).entryList(QDir::Files | QDir::System).size(), qsizetype(wroteOne ? 1 : 0));
    QCOMPARE(holder.Stop(), 0);
  }

  // The unprivileged probe's last resort opens the device: the holder keeps
  // its terminal settings and is not hung up, and when the holder set the
  // exclusive flag the probe does not even get the device open.
  void openingNeverDisturbsTheHolder() {
    if (::geteuid() != 0) {
      QSKIP("needs root to probe as another user");
    }
    for (const THow how : {THow::Open, THow::Exclusive}) {
      TPty pty;
      THolder holder(pty.Slave, how);
      QVERIFY(holder.Ready());
      int opens = -1;
      const int held = HoldAsUser(options_, pty.Slave, &opens);
      QCOMPARE(held, int(how == THow::Exclusive ? THoldKind::Exclusive : THoldKind::None));
      QCOMPARE(opens, 1);
      QCOMPARE(holder.Stop(), 0);
      char c = 0;
      QCOMPARE(::read(pty.Master, &c, 1), ssize_t(1));
      QCOMPARE(c, 'k');
    }
    // An idle device is opened at the first look only, not at every probe:
    // each open of an idle serial port toggles its modem lines.
    {
      TPty idle;
      int opens = -1;
      QCOMPARE(HoldAsUser(options_, idle.Slave, &opens, 20), int(THoldKind::None));
      QCOMPARE(opens, 1);
    }
    // The open step can be turned off.
    TPty pty;
    THolder holder(pty.Slave, THow::Exclusive);
    TPortProbeOptions noOpen = options_;
    noOpen.OpenStep = false;
    int opens = -1;
    QCOMPARE(HoldAsUser(noOpen, pty.Slave, &opens), int(THoldKind::None));
    QCOMPARE(opens, 0);
  }

  // Without inotify (the user's instances used up) the probe looks by the
  // clock, but opens an idle device no more often than with a watch: once.
  void withoutInotifyAnIdlePortIsOpenedOnce() {
    if (::geteuid() != 0) {
      QSKIP("needs root to probe as a user of its own");
    }
    TPty idle;
    TPortProbeOptions quick = options_;
    quick.RecheckMsec = 50;
    TChild how;
    how.Uid = 61234;  // a user nothing else runs as, whose instances the child may use up
    how.ForMsec = 600;
    how.NoInotify = true;
    int opens = -1;
    QCOMPARE(HoldInChild(quick, idle.Slave, how, &opens), int(THoldKind::None));
    QCOMPARE(opens, 1);
    // And a holder still shows: the lock files are read by the clock too.
    THolder sleeper(idle.Slave, THow::Nothing);
    QVERIFY(WriteLock(tmp_->filePath("lock/LCK..") + QFileInfo(idle.Slave).fileName(),
                      TenBytePid(sleeper.Pid())));
    QCOMPARE(HoldInChild(quick, idle.Slave, how), int(THoldKind::LockFile));
  }

  // Names of one device (a link and its node; a second node of the same
  // number) share what happens to it: an open through one shows on all.
  void everyNameOfADeviceSeesItsHolder() {
    if (::geteuid() != 0) {
      QSKIP("needs root to make a device node and to see every open file");
    }
    TPty pty;
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(pty.Slave).constData(), &st), 0);
    const QString link = tmp_->filePath("by-id");
    const QString node = tmp_->filePath("node");
    QVERIFY(QFile::link(pty.Slave, link));
    QCOMPARE(::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0600, st.st_rdev), 0);
    TPortProbe probe(options_);
    const QStringList names{pty.Slave, link, node};
    for (const QString& name : names) {
      QCOMPARE(probe.HoldOf(name), THoldKind::None);
    }
    THolder holder(pty.Slave, THow::Open);
    QVERIFY(holder.Ready());
    for (const QString& name : names) {
      QCOMPARE(probe.HoldOf(name), THoldKind::OpenByProcess);
    }
    QCOMPARE(holder.Stop(), 0);
    for (const QString& name : names) {
      QCOMPARE(probe.HoldOf(name), THoldKind::None);
    }
  }

  // /proc/locks is read after another process opened or closed the device,
  // and otherwise only at the recheck: a lock taken on a device that was
  // already open shows within that time. Where the probe sees every open
  // (root) and nobody else has the device open, no lock can come without an
  // event, so the clock does not read the list. (A locks file of our own
  // stands in for the kernel's.)
  void fileLocksAreReadOnEventsAndAtTheRecheck() {
    TPty pty;
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(pty.Slave).constData(), &st), 0);
    const QString locks = tmp_->filePath("proc/locks");
    QVERIFY(QDir().mkpath(tmp_->filePath("proc")));
    QVERIFY(WriteLock(locks, ""));
    TPortProbeOptions options = options_;
    options.ProcDir = tmp_->filePath("proc");
    options.RecheckMsec = 1500;
    options.OpenStep = false;
    const QByteArray line =
        QString::asprintf("1: FLOCK  ADVISORY  WRITE %d %02x:%02x:%lu 0 EOF\n", ::getpid() + 1,
                          major(st.st_dev), minor(st.st_dev), static_cast<unsigned long>(st.st_ino))
            .toLatin1();
    const auto openAndClose = [&pty] {
      const int fd = ::open(QFile::encodeName(pty.Slave).constData(), O_RDWR | O_NOCTTY);
      QVERIFY(fd >= 0);
      ::close(fd);
    };
    if (::geteuid() == 0) {
      TPortProbeOptions quick = options;
      quick.RecheckMsec = 50;
      TPortProbe probe(quick);
      QCOMPARE(probe.HoldOf(pty.Slave), THoldKind::None);
      QVERIFY(WriteLock(locks, line));
      QElapsedTimer rechecks;
      rechecks.start();
      while (rechecks.elapsed() < 400) {
        QCOMPARE(probe.HoldOf(pty.Slave), THoldKind::None);
      }
      openAndClose();
      QCOMPARE(probe.HoldOf(pty.Slave), THoldKind::FileLock);
      QVERIFY(WriteLock(locks, ""));
    }

    TPortProbe probe(options);
    QCOMPARE(probe.HoldOf(pty.Slave), THoldKind::None);
    // A program has the device open (the stand-in /proc shows no process).
    THolder holder(pty.Slave, THow::Open);
    QVERIFY(holder.Ready());
    QCOMPARE(probe.HoldOf(pty.Slave), THoldKind::None);
    QVERIFY(WriteLock(locks, line));
    QCOMPARE(probe.HoldOf(pty.Slave), THoldKind::None);  // no event: not read at every look
    QTRY_COMPARE_WITH_TIMEOUT(probe.HoldOf(pty.Slave), THoldKind::FileLock, 5000);

    QVERIFY(WriteLock(locks, ""));
    QCOMPARE(probe.HoldOf(pty.Slave), THoldKind::FileLock);
    // Somebody opens and closes the device: the list is read at once.
    openAndClose();
    QCOMPARE(probe.HoldOf(pty.Slave), THoldKind::None);
    QCOMPARE(holder.Stop(), 0);
  }

  // Lock directories that are missing at the start, or go and come back,
  // are watched once they exist: a lock file in them shows at the next look,
  // with no recheck to help.
  void lockDirsMadeLaterAreWatched() {
    TPty pty;
    TPortProbeOptions options = options_;
    options.RecheckMsec = 600000;
    options.LockDirs = {tmp_->filePath("nosuchdir"), tmp_->filePath("deep/er/lock"), tmp_->filePath("lock")};
    TPortProbe probe(options);
    QCOMPARE(probe.HoldOf(pty.Slave), THoldKind::None);
    THolder sleeper(pty.Slave, THow::Nothing);
    const QString name = "/LCK.." + QFileInfo(pty.Slave).fileName();
    for (const QString& dir : {options.LockDirs[0], options.LockDirs[1], options.LockDirs[0]}) {
      QVERIFY(QDir().mkpath(dir));
      QVERIFY(WriteLock(dir + name, TenBytePid(sleeper.Pid())));
      QCOMPARE(probe.HoldOf(pty.Slave), THoldKind::LockFile);
      QVERIFY(QDir(dir).removeRecursively());
      QCOMPARE(probe.HoldOf(pty.Slave), THoldKind::None);
    }
    // Made first, filled only after the probe looked.
    QVERIFY(QDir().mkpath(options.LockDirs[1]));
    QCOMPARE(probe.HoldOf(pty.Slave), THoldKind::None);
    QVERIFY(WriteLock(options.LockDirs[1] + name, TenBytePid(sleeper.Pid())));
    QCOMPARE(probe.HoldOf(pty.Slave), THoldKind::LockFile);

    // A link that leads to a directory made later, somewhere else: no folder
    // of its path tells, so the recheck finds it.
    QVERIFY(QDir().mkpath(tmp_->filePath("elsewhere")));
    QVERIFY(QFile::link(tmp_->filePath("elsewhere/lock"), tmp_->filePath("linked")));
    TPortProbeOptions linked = options_;
    linked.RecheckMsec = 200;
    linked.LockDirs = {tmp_->filePath("linked")};
    TPortProbe linkProbe(linked);
    QCOMPARE(linkProbe.HoldOf(pty.Slave), THoldKind::None);
    QVERIFY(QDir().mkpath(tmp_->filePath("elsewhere/lock")));
    QVERIFY(WriteLock(tmp_->filePath("elsewhere/lock") + name, TenBytePid(sleeper.Pid())));
    QTRY_COMPARE_WITH_TIMEOUT(linkProbe.HoldOf(pty.Slave), THoldKind::LockFile, 5000);
  }

  // Devices that are not there, or are no character devices, are free.
  void missingDevicesAreFree() {
    QVERIFY(WriteLock(tmp_->filePath("plain"), "x"));
    QVERIFY(WriteLock(tmp_->filePath("lock/LCK..plain"), TenBytePid(::getpid())));
    TPortProbe probe(options_);
    for (const QString& path :
         {tmp_->filePath("nothing"), tmp_->filePath("plain"), tmp_->path(), QString()}) {
      QCOMPARE(probe.HoldOf(path), THoldKind::None);
    }
  }

  // One probe over a holder's comings and goings: every change shows at the
  // next probe, and between changes the probe answers without scanning the
  // processes again.
  void changesShowAtOnceAndNothingElseCostsAScan() {
    TPty pty;
    TPortProbe probe(options_);
    QCOMPARE(probe.HoldOf(pty.Slave), THoldKind::None);
    const int scans = probe.ProcessScans();
    for (int i = 0; i < 20; ++i) {
      QCOMPARE(probe.HoldOf(pty.Slave), THoldKind::None);
    }
    QCOMPARE(probe.ProcessScans(), scans);

    const QString lock = tmp_->filePath("lock/LCK..") + QFileInfo(pty.Slave).fileName();
    {
      THolder sleeper(pty.Slave, THow::Nothing);
      QVERIFY(WriteLock(lock, TenBytePid(sleeper.Pid())));
      QCOMPARE(probe.HoldOf(pty.Slave), THoldKind::LockFile);
      // The locker ends without removing its file: stale, so free.
      sleeper.Stop();
      QCOMPARE(probe.HoldOf(pty.Slave), THoldKind::None);
      QVERIFY(QFile::exists(lock));
      QFile::remove(lock);
    }
    for (const THow how : {THow::Flock, THow::Exclusive, THow::Open}) {
      THolder holder(pty.Slave, how);
      QVERIFY(holder.Ready());
      QVERIFY(probe.HoldOf(pty.Slave) != THoldKind::None);
      QCOMPARE(holder.Stop(), 0);
      QCOMPARE(probe.HoldOf(pty.Slave), THoldKind::None);
    }
    const int afterChanges = probe.ProcessScans();
    for (int i = 0; i < 20; ++i) {
      QCOMPARE(probe.HoldOf(pty.Slave), THoldKind::None);
    }
    QCOMPARE(probe.ProcessScans(), afterChanges);
    if (::geteuid() == 0) {
      QCOMPARE(probe.Opens(), 0);
    }
  }

  // The device node removed and made again (a USB adapter unplugged and
  // plugged in) is watched afresh.
  void aReplacedNodeIsWatchedAfresh() {
    TPty first;
    const QString link = tmp_->filePath("port");
    QVERIFY(QFile::link(first.Slave, link));
    TPortProbe probe(options_);
    {
      THolder holder(first.Slave, THow::Exclusive);
      QVERIFY(probe.HoldOf(link) != THoldKind::None);
    }
    TPty second;
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(second.Slave, link));
    QCOMPARE(probe.HoldOf(link), THoldKind::None);
    THolder holder(second.Slave, THow::Open);
    QVERIFY(holder.Ready());
    if (::geteuid() == 0) {
      QCOMPARE(probe.HoldOf(link), THoldKind::OpenByProcess);
    }
    // Lock files name the link and the device it stands for.
    holder.Stop();
    THolder sleeper(second.Slave, THow::Nothing);
    QVERIFY(WriteLock(tmp_->filePath("lock/LCK..port"), TenBytePid(sleeper.Pid())));
    QCOMPARE(probe.HoldOf(link), THoldKind::LockFile);
  }

  // The platform's functions, on ports mapped to ptys.
  void openCommTellsHeldPortsApart() {
    TPty pty;
    const TCommSettings saved = CommSettings();
    TCommSettings settings;
    settings.Devices = {{"com2", pty.Slave}, {"LPT1", tmp_->filePath("nothing")}, {"COM7", "/dev/null"}};
    settings.LockDirs = options_.LockDirs;
    SetCommDevices(settings);

    QCOMPARE(CommDevicePath("COM2"), pty.Slave);
    QCOMPARE(CommDevicePath("com1"), QStringLiteral("/dev/ttyS0"));
    QCOMPARE(CommDevicePath("LPT3"), QStringLiteral("/dev/lp2"));
    QCOMPARE(CommDevicePath("COM7"), QString());
    QCOMPARE(OpenComm("COM7", 1, 1), IE_BADID);
    QCOMPARE(OpenComm("LPT1", 1, 1), IE_HARDWARE);

    const int16_t id = OpenComm("Com2", 1, 1);
    QCOMPARE(id, int16_t(1));
    QCOMPARE(CloseComm(id), int16_t(0));
    QCOMPARE(CloseComm(id), int16_t(-1));
    {
      THolder holder(pty.Slave, THow::Exclusive);
      QVERIFY(holder.Ready());
      QCOMPARE(OpenComm("COM2", 1, 1), IE_OPEN);
      QCOMPARE(CloseComm(IE_OPEN), int16_t(-1));
      QCOMPARE(holder.Stop(), 0);
    }
    QVERIFY(OpenComm("COM2", 1, 1) >= 0);
    CloseComm(1);
    SetCommDevices(saved);
  }
};

KD_TEST(CommTest)
#include "CommTest.moc"
