#include "platform/system/ShellExecute.h"

#include "platform/base/Paths.h"
#include "platform/base/PlatformError.h"
#include "platform/base/RegularFile.h"
#include "platform/base/Seam.h"
#include "platform/files/DesktopEntry.h"
#include "platform/system/StartupNotify.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// ---------------------------------------------------------------------------
// Texts

// The platform took C strings: a text ends at its first NUL.
QString CText(const QString& text) {
  const qsizetype nul = text.indexOf(QChar(0));
  return nul < 0 ? text : text.left(nul);
}

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

bool StatPath(const QString& path, struct stat& st) { return ::stat(Native(path).constData(), &st) == 0; }

bool IsDirectory(const QString& path) {
  struct stat st {};
  return StatPath(path, st) && S_ISDIR(st.st_mode);
}

// ---------------------------------------------------------------------------
// Started instances. Each one has a thread that waits for its end, so it is
// reaped the moment it exits, whether or not anybody asks about it, and without
// a SIGCHLD handler that could take the children of QProcess away.

struct TInstance {
  pid_t Pid = 0;
  std::atomic<bool> Running{true};
};

class TInstanceTable {
 public:
  // The handle for a new instance; 0 when every handle is taken by a running one.
  uint16_t Add(const std::shared_ptr<TInstance>& instance) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int tries = 0; tries <= 0xFFFF - SE_FIRST_INSTANCE; ++tries) {
      const uint16_t handle = next_;
      next_ = next_ == 0xFFFF ? SE_FIRST_INSTANCE : uint16_t(next_ + 1);
      auto it = instances_.find(handle);
      if (it == instances_.end() || !it->second->Running.load()) {
        instances_[handle] = instance;
        return handle;
      }
    }
    return 0;
  }

  int Usage(uint16_t handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = instances_.find(handle);
    return it != instances_.end() && it->second->Running.load() ? 1 : 0;
  }

 private:
  std::mutex mutex_;
  std::map<uint16_t, std::shared_ptr<TInstance>> instances_;
  uint16_t next_ = SE_FIRST_INSTANCE;
};

TInstanceTable& Instances() {
  static TInstanceTable table;
  return table;
}

void WaitForExit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// ---------------------------------------------------------------------------
// Spawning

enum TStage : int { kStageChdir = 1, kStageExec = 2 };

struct TChildReport {
  int Stage;
  int Error;
};

uint16_t CodeForError(int stage, int error) {
  if (stage == kStageChdir) {
    switch (error) {
      case EACCES:
      case EPERM:
        return SE_ERR_ACCESSDENIED;
      case ENOMEM:
        return SE_ERR_OOM;
      default:
        return SE_ERR_PNF;
    }
  }
  switch (error) {
    case ENOENT:
    case ENAMETOOLONG:
      return SE_ERR_FNF;
    case ENOTDIR:
    case ELOOP:
      return SE_ERR_PNF;
    case EACCES:
    case EPERM:
    case ETXTBSY:
      return SE_ERR_ACCESSDENIED;
    case ENOMEM:
    case E2BIG:
    case EAGAIN:
    case EMFILE:
    case ENFILE:
      return SE_ERR_OOM;
    default:  // ENOEXEC, ELIBBAD, EINVAL, EISDIR: the file is no program we can run
      return SE_ERR_BADFORMAT;
  }
}

// Only async-signal-safe calls from here on: the parent may have threads.
[[noreturn]] void ReportAndExit(int fd, int stage, int error) {
  const TChildReport report{stage, error};
  ssize_t written;
  do {
    written = ::write(fd, &report, sizeof report);
  } while (written < 0 && errno == EINTR);
  ::_exit(127);
}

[[noreturn]] void RunChild(const char* path, char* const* argv, char* const* envp, const char* dir,
                           int reportFd, int maxFd) {
  // Detached: its own session, so our terminal's signals and our end leave it be.
  ::setsid();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig) {
    ::sigaction(sig, &dfl, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);

  if (dir != nullptr && ::chdir(dir) != 0) {
    ReportAndExit(reportFd, kStageChdir, errno);
  }
  // Nothing of ours (the INI file, the instance lock, the display) goes along.
  if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
    for (int fd = 3; fd < maxFd; ++fd) {
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  ::execve(path, argv, envp);
  ReportAndExit(reportFd, kStageExec, errno);
}

// Starts argv[0] with the arguments argv[1..] in `dir` (the current directory
// when empty). A failed chdir or exec in the child comes back through a pipe
// that exec closes, so the caller learns the real reason.
uint16_t SpawnProcess(const QStringList& words, const QString& dir, int showCmd,
                      const QByteArray& startupId) {
  std::vector<QByteArray> args;
  args.reserve(size_t(words.size()));
  for (const QString& word : words) {
    args.push_back(word.toLocal8Bit());
  }
  args.front() = Native(words.front());
  std::vector<char*> argv;
  for (QByteArray& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);

  const QByteArray prefix = QByteArray(kShowCommandVariable) + '=';
  // Launch ids are for one start each: ours, or none, never one we were given.
  const QByteArray idPrefix = QByteArray(kStartupIdVariable) + '=';
  const QByteArray tokenPrefix = "XDG_ACTIVATION_TOKEN=";
  std::vector<QByteArray> env;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const QByteArray variable(*entry);
    if (!variable.startsWith(prefix) && !variable.startsWith(idPrefix) && !variable.startsWith(tokenPrefix)) {
      env.push_back(variable);
    }
  }
  env.push_back(prefix + QByteArray::number(showCmd));
  if (!startupId.isEmpty()) {
    env.push_back(idPrefix + startupId);
  }
  std::vector<char*> envp;
  for (QByteArray& entry : env) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);

  const QByteArray nativeDir = Native(dir);
  const long openMax = ::sysconf(_SC_OPEN_MAX);
  const int maxFd = openMax > 0 && openMax < 65536 ? int(openMax) : 65536;

  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    return SE_ERR_OOM;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return SE_ERR_OOM;
  }
  if (pid == 0) {
    ::close(pipeFds[0]);
    RunChild(argv[0], argv.data(), envp.data(), dir.isEmpty() ? nullptr : nativeDir.constData(), pipeFds[1],
             maxFd);
  }
  ::close(pipeFds[1]);
  TChildReport report{};
  ssize_t got;
  do {
    got = ::read(pipeFds[0], &report, sizeof report);
  } while (got < 0 && errno == EINTR);
  ::close(pipeFds[0]);
  if (got == ssize_t(sizeof report)) {
    WaitForExit(pid);
    return CodeForError(report.Stage, report.Error);
  }

  auto instance = std::make_shared<TInstance>();
  instance->Pid = pid;
  try {
    std::thread([instance] {
      WaitForExit(instance->Pid);
      instance->Running.store(false);
    }).detach();
  } catch (const std::system_error&) {
    // Without a reaper it would end as a zombie: take it back and say so.
    ::kill(pid, SIGKILL);
    WaitForExit(pid);
    return SE_ERR_OOM;
  }
  const uint16_t handle = Instances().Add(instance);
  return handle != 0 ? handle : SE_ERR_OOM;
}

// Starts a program with launch feedback: its launch id in the environment and,
// when the program reports back, the desktop told that it is starting.
uint16_t Spawn(const QStringList& words, const QString& dir, int showCmd,
               const TLaunchFeedback& feedback = {}) {
  const QByteArray id = BeginLaunchFeedback(words.front(), feedback);
  const uint16_t result = SpawnProcess(words, dir, showCmd, id);
  if (result < SE_FIRST_INSTANCE && feedback.Announce) {
    EndLaunchFeedback(id);
  }
  return result;
}

// ---------------------------------------------------------------------------
// What a file is

enum class TKind { kProgram, kWindows, kBadExe, kDenied, kDocument };

TKind Classify(const QString& path, const struct stat& st) {
  char head[4] = {};
  ssize_t got = -1;
  // The file was regular a moment ago, but never hang on a swap.
  const int fd = OpenRegularFile(Native(path));
  if (fd >= 0) {
    do {
      got = ::read(fd, head, sizeof head);
    } while (got < 0 && errno == EINTR);
    ::close(fd);
  }
  const bool readable = got >= 0;
  const bool elf = got >= 4 && std::memcmp(head,
                                           "\x7f"
                                           "ELF",
                                           4) == 0;
  const bool script = got >= 2 && head[0] == '#' && head[1] == '!';
  const bool mz = got >= 2 && ((head[0] == 'M' && head[1] == 'Z') || (head[0] == 'Z' && head[1] == 'M'));
  const QString suffix = QFileInfo(path).suffix().toLower();

  if (elf || script) {
    return TKind::kProgram;
  }
  if (mz || suffix == QLatin1String("com") || suffix == QLatin1String("bat") ||
      suffix == QLatin1String("pif")) {
    return TKind::kWindows;
  }
  if (suffix == QLatin1String("exe")) {
    return TKind::kBadExe;
  }
  if ((st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0) {
    return TKind::kProgram;
  }
  return readable ? TKind::kDocument : TKind::kDenied;
}

// A batch file runs in Wine's command interpreter, which reads its command
// line again and acts on these; words that hold one are refused rather than
// let through to a language the user never meant to write.
void RefuseInterpretedWords(const QString& file, const QStringList& words) {
  static const QString kActive = QStringLiteral("&|^%<>\"\r\n");
  for (const QString& word : words) {
    for (const QChar c : word) {
      if (kActive.contains(c)) {
        const bool lineBreak = c == u'\r' || c == u'\n';
        const QString shown = lineBreak ? QStringLiteral("a line break") : QStringLiteral("\"%1\"").arg(c);
        throw EPlatformError(QStringLiteral("Unable to run ") + QFileInfo(file).fileName() +
                             QStringLiteral(": its parameters hold ") + shown +
                             QStringLiteral(", which the batch file's command interpreter would act on"));
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Documents: xdg-mime names the desktop entry, whose Exec line we run
// ourselves (no shell); xdg-open stands in when the entry cannot be used.

// How long the query may take is up to the desktop's configuration (and
// whoever wrote it): the program's events go on while it runs, and it is
// given up after a while.
QString RunQuery(const QString& program, const QStringList& args) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(args);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  QEventLoop loop;
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  process.start();
  limit.start(10000);
  if (process.state() != QProcess::NotRunning) {
    loop.exec();
  }
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished(1000);
    return {};
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    return {};
  }
  const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
  return out.section(QLatin1Char('\n'), 0, 0).trimmed();
}

// The command of a desktop entry made ready to run: its program found, and
// run in the desktop's terminal when the entry asks for one. 0 when it can
// run, else the error code.
// A terminal entry's own StartupNotify speaks for its program, not for the
// terminal it runs in.
TLaunchFeedback Feedback(const TDesktopEntry& entry) {
  return {entry.Name, entry.Icon, entry.StartupNotify && !entry.Terminal};
}

uint16_t PrepareEntryCommand(const TDesktopEntry& entry, QStringList& words) {
  const QString program = ResolveCommand(words.front());
  if (program.isEmpty()) {
    return SE_ERR_FNF;
  }
  words.front() = program;
  if (entry.Terminal) {
    const QString terminal = FindOnSearchPath(QStringLiteral("x-terminal-emulator"));
    if (terminal.isEmpty()) {
      return SE_ERR_FNF;
    }
    words = QStringList{terminal, QStringLiteral("-e")} + words;
  }
  return 0;
}

uint16_t OpenDocument(const QString& document, const QString& dir, int showCmd) {
  const QString xdgMime = FindOnSearchPath(QStringLiteral("xdg-mime"));
  if (xdgMime.isEmpty()) {
    return SE_ERR_NOASSOC;
  }
  const QString type = RunQuery(xdgMime, {QStringLiteral("query"), QStringLiteral("filetype"), document});
  if (type.isEmpty()) {
    return SE_ERR_NOASSOC;
  }
  const QString id = RunQuery(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type});
  if (id.isEmpty()) {
    return SE_ERR_NOASSOC;
  }
  const QString entryFile = FindDesktopEntryById(id);
  const std::optional<TDesktopEntry> entry = entryFile.isEmpty() ? std::nullopt : ReadDesktopEntry(entryFile);
  std::optional<QStringList> words = entry && DesktopEntryProblem(*entry).isEmpty()
                                         ? ExpandExec(*entry, entryFile, {document})
                                         : std::nullopt;
  if (!words) {
    const QString xdgOpen = FindOnSearchPath(QStringLiteral("xdg-open"));
    return xdgOpen.isEmpty() ? SE_ERR_NOASSOC : Spawn({xdgOpen, document}, dir, showCmd);
  }
  // An entry whose program is not installed associates nothing.
  if (PrepareEntryCommand(*entry, *words) != 0) {
    return SE_ERR_NOASSOC;
  }
  return Spawn(*words, dir, showCmd, Feedback(*entry));
}

// Starts the program of a desktop entry: the parameters are its documents,
// its Path is the directory when none is given.
uint16_t StartDesktopEntry(const QString& entryFile, const QString& parameters, const QString& dir,
                           int showCmd) {
  const std::optional<TDesktopEntry> entry = ReadDesktopEntry(entryFile);
  if (!entry) {
    return SE_ERR_BADFORMAT;
  }
  if (entry->Hidden) {
    return SE_ERR_FNF;  // a deleted entry
  }
  if (!DesktopEntryProblem(*entry).isEmpty()) {
    const bool missingProgram = entry->Type == QLatin1String("Application") && SplitExec(entry->Exec);
    return missingProgram ? SE_ERR_FNF : SE_ERR_BADFORMAT;
  }
  std::optional<QStringList> words = ExpandExec(*entry, entryFile, SplitParameters(parameters));
  if (!words) {
    return SE_ERR_BADFORMAT;
  }
  if (const uint16_t refused = PrepareEntryCommand(*entry, *words); refused != 0) {
    return refused;
  }
  QString startDir = dir;
  if (startDir.isEmpty() && !entry->Path.isEmpty()) {
    struct stat st {};
    if (!StatPath(entry->Path, st) || !S_ISDIR(st.st_mode)) {
      return SE_ERR_PNF;
    }
    startDir = entry->Path;
  }
  return Spawn(*words, startDir, showCmd, Feedback(*entry));
}

// ---------------------------------------------------------------------------

class TRealProgramStarter final : public IProgramStarter {
 public:
  uint16_t ShellExecute(QWidget* /*owner*/, const QString& operation, const QString& file,
                        const QString& parameters, const QString& directory, int showCmd) override {
    const QString verb = CText(operation);
    if (!verb.isEmpty() && verb.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0) {
      return SE_ERR_NOASSOC;
    }

    QString dir = CText(directory);
    if (!dir.isEmpty()) {
      struct stat st {};
      if (!StatPath(dir, st)) {
        return errno == EACCES ? SE_ERR_ACCESSDENIED : SE_ERR_PNF;
      }
      if (!S_ISDIR(st.st_mode)) {
        return SE_ERR_PNF;
      }
      dir = QDir(dir).absolutePath();
    }

    const QString name = CText(file);
    if (name.isEmpty()) {
      return SE_ERR_FNF;
    }
    const QString path = Resolve(name, dir);
    struct stat st {};
    if (!StatPath(path, st)) {
      switch (errno) {
        case ENOENT:
          return IsDirectory(QFileInfo(path).absolutePath()) ? SE_ERR_FNF : SE_ERR_PNF;
        case ENOTDIR:
        case ELOOP:
          return SE_ERR_PNF;
        case EACCES:
          return SE_ERR_ACCESSDENIED;
        default:
          return SE_ERR_FNF;
      }
    }
    if (S_ISDIR(st.st_mode)) {
      return OpenDocument(path, dir, showCmd);
    }
    if (!S_ISREG(st.st_mode)) {
      return SE_ERR_NOASSOC;  // a pipe or a device is nothing anybody opens
    }

    if (IsDesktopEntryFile(path)) {
      return StartDesktopEntry(path, CText(parameters), dir, showCmd);
    }
    switch (Classify(path, st)) {
      case TKind::kProgram:
        return Spawn(QStringList{path} + SplitParameters(CText(parameters)), dir, showCmd);
      case TKind::kWindows: {
        const QString wine = FindOnSearchPath(QStringLiteral("wine"));
        if (wine.isEmpty()) {
          return SE_ERR_OTHEROS;
        }
        const QStringList words = SplitParameters(CText(parameters));
        if (QFileInfo(path).suffix().compare(QLatin1String("bat"), Qt::CaseInsensitive) == 0) {
          RefuseInterpretedWords(path, words);
        }
        return Spawn(QStringList{wine, path} + words, dir, showCmd);
      }
      case TKind::kBadExe:
        return SE_ERR_BADFORMAT;
      case TKind::kDenied:
        return SE_ERR_ACCESSDENIED;
      case TKind::kDocument:
        break;
    }
    return OpenDocument(path, dir, showCmd);
  }

  int GetModuleUsage(uint16_t instance) override { return Instances().Usage(instance); }

 private:
  // A name without a directory is looked for in the start directory first and
  // then, like a command, on the PATH.
  static QString Resolve(const QString& name, const QString& dir) {
    if (QDir::isAbsolutePath(name)) {
      return name;
    }
    const QString candidate = (dir.isEmpty() ? QDir::currentPath() : dir) + QLatin1Char('/') + name;
    struct stat st {};
    if (!name.contains(QLatin1Char('/')) && !StatPath(candidate, st)) {
      const QString onPath = FindOnSearchPath(name);
      if (!onPath.isEmpty()) {
        return onPath;
      }
    }
    return candidate;
  }
};

}  // namespace

IProgramStarter& IProgramStarter::Real() {
  static TRealProgramStarter real;
  return real;
}

uint16_t ShellExecute(QWidget* owner, const QString& operation, const QString& file,
                      const QString& parameters, const QString& directory, int showCmd) {
  return Seam<IProgramStarter>::Get().ShellExecute(owner, operation, file, parameters, directory, showCmd);
}

int GetModuleUsage(uint16_t instance) { return Seam<IProgramStarter>::Get().GetModuleUsage(instance); }

namespace {

bool IsParameterBlank(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

// A backslash-newline joins lines: it is no part of any word.
bool IsContinuation(const QString& text, qsizetype i) {
  return text[i] == QLatin1Char('\\') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n');
}

}  // namespace

bool NextParameter(const QString& parameters, qsizetype& pos, QString& word) {
  const qsizetype n = parameters.size();
  word.clear();
  while (pos < n && (IsParameterBlank(parameters[pos]) || IsContinuation(parameters, pos))) {
    pos += IsContinuation(parameters, pos) ? 2 : 1;
  }
  if (pos >= n) {
    return false;
  }
  while (pos < n && !IsParameterBlank(parameters[pos])) {
    const QChar c = parameters[pos];
    if (IsContinuation(parameters, pos)) {
      pos += 2;
    } else if (c == QLatin1Char('\'')) {
      for (++pos; pos < n && parameters[pos] != QLatin1Char('\''); ++pos) {
        word += parameters[pos];
      }
      pos = std::min(pos + 1, n);
    } else if (c == QLatin1Char('"')) {
      for (++pos; pos < n && parameters[pos] != QLatin1Char('"'); ++pos) {
        if (parameters[pos] == QLatin1Char('\\') && pos + 1 < n) {
          const QChar next = parameters[pos + 1];
          if (next == QLatin1Char('\n')) {
            ++pos;
            continue;
          }
          if (next == QLatin1Char('"') || next == QLatin1Char('\\') || next == QLatin1Char('$') ||
              next == QLatin1Char('`')) {
            word += next;
            ++pos;
            continue;
          }
        }
        word += parameters[pos];
      }
      pos = std::min(pos + 1, n);
    } else if (c == QLatin1Char('\\') && pos + 1 < n) {
      word += parameters[pos + 1];
      pos += 2;
    } else {
      word += c;
      ++pos;
    }
  }
  return true;
}

QStringList SplitParameters(const QString& parameters) {
  QStringList words;
  qsizetype pos = 0;
  QString word;
  while (NextParameter(parameters, pos, word)) {
    words << word;
  }
  return words;
}
