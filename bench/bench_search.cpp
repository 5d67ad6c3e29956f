// The recursive file search against find(1) on the same tree, warm cache:
// 20,000 directories holding 200,000 files, looking for a name that is not
// there, so that the whole tree is walked.
//
// Usage: bench_search [--tree=DIR] [benchmark options]
// The tree is made in DIR (default $TMPDIR/kd-bench-search-tree) when it is
// not there yet, and kept for the next run.

#include "app/SharedState.h"
#include "toolbar/Shortcut.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Times an in-process SearchFiles walk and a spawned find process over one generated directory
// tree, then prints the ratio of their wall times. main settles the path in treeDir before
// anything else reads it, and MakeTree fills that directory unless an earlier run finished it.
// Both benchmarks then take their root from treeDir, and TRatioReporter keeps their times under
// the benchmark names, by which main looks them up once the runs are over.
extern char** environ;

namespace {

constexpr int kTopDirs = 100;
constexpr int kSubDirs = 199;  // 100 + 100 * 199 = 20,000 directories
// Must not exceed the ten entries of kExts in MakeTree, which is indexed by file number.
constexpr int kFilesPerDir = 10;
const char* const kMissing = "NoSuchProgram.EXE";

std::string treeDir;

// The marker is created last, so an interrupted build leaves none and the next run goes through
// the whole tree again, accepting directories that exist and truncating files.
bool MakeTree(const std::string& root) {
  const std::string done = root + ".complete";  // beside the tree, not in it
  if (::access(done.c_str(), F_OK) == 0) {
    return true;
  }
  std::fprintf(stderr, "making the tree in %s ...\n", root.c_str());
  ::mkdir(root.c_str(), 0755);
  static const char* const kExts[] = {".exe", ".DLL", ".txt", ".Hlp", ".ini",
                                      "",     ".dat", ".ICO", ".lnk", ".c"};
  char path[512];
  auto files = [&](const std::string& dir) {
    for (int f = 0; f < kFilesPerDir; ++f) {
      // File 0 becomes File0000.exe, file 1 File0037.DLL and file 9 File0333.c, the same ten names
      // in every directory.
      std::snprintf(path, sizeof path, "%s/File%04d%s", dir.c_str(), f * 37 % 10000, kExts[f]);
      const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) {
        return false;
      }
      ::close(fd);
    }
    return true;
  };
  for (int t = 0; t < kTopDirs; ++t) {
    const std::string top = root + "/Top" + std::to_string(t);
    if (::mkdir(top.c_str(), 0755) != 0 && errno != EEXIST) {
      return false;
    }
    if (!files(top)) {
      return false;
    }
    for (int s = 0; s < kSubDirs; ++s) {
      const std::string sub = top + "/sub" + std::to_string(s) + (s % 3 == 0 ? ".d" : "");
      if ((::mkdir(sub.c_str(), 0755) != 0 && errno != EEXIST) || !files(sub)) {
        return false;
      }
    }
  }
  const int fd = ::open(done.c_str(), O_WRONLY | O_CREAT, 0644);
  if (fd >= 0) {
    ::close(fd);
  }
  return true;
}

// The void pointer must address a long, as BM_SearchFiles passes; the count runs on across all
// iterations.
bool Count(const QByteArray&, const TSearchRec&, void* found) {
  ++*static_cast<long*>(found);
  return true;
}

void BM_SearchFiles(benchmark::State& state) {
  const QString root = QFile::decodeName(treeDir.c_str());
  long found = 0;
  for (auto _ : state) {
    SearchFiles(root, QString::fromLatin1(kMissing), &found, Count);
  }
  if (found != 0) {
    state.SkipWithError("found a file that is not there");
  }
}

void BM_Find(benchmark::State& state) {
  std::vector<std::string> args{"find", treeDir, "-iname", kMissing};
  std::vector<char*> argv;
  // argv points into the strings of args, so args must be complete before this loop and outlive
  // the spawns.
  for (std::string& a : args) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawnp(&pid, "find", &actions, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("cannot start find");
      break;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}

// The work happens in a child process, whose CPU time is not the benchmark's own, hence real time.
// MinTime and UseRealTime also become part of the reported name, which main spells out in its
// lookups.
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SearchFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Keeps the wall time of each benchmark for the ratio at the end.
class TRatioReporter final : public benchmark::ConsoleReporter {
 public:
  TRatioReporter() : ConsoleReporter(::isatty(1) != 0 ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Time per iteration in the benchmark's unit, here milliseconds; a later run of the same
      // name replaces the earlier one.
      times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  InitSharedState();
  const char* tmp = std::getenv("TMPDIR");
  treeDir = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/kd-bench-search-tree";
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    // Taken out here so that the benchmark library sees only its own options; argv[0] stays in
    // rest.
    if (std::strncmp(argv[i], "--tree=", 7) == 0) {
      treeDir = argv[i] + 7;
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (!MakeTree(treeDir)) {
    std::fprintf(stderr, "cannot make the tree in %s\n", treeDir.c_str());
    return 1;
  }
  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto find = reporter.times.find("BM_Find/min_time:2.000/real_time");
  const auto ours = reporter.times.find("BM_SearchFiles/min_time:2.000/real_time");
  // A benchmark filter can leave either one out, and then no ratio is printed. With 300 ms against
  // 200 ms it reads 1.50x, so above 1 means SearchFiles is slower.
  if (find != reporter.times.end() && ours != reporter.times.end() && find->second > 0) {
    std::printf("SearchFiles / find wall time: %.2fx (%.1f ms / %.1f ms)\n", ours->second / find->second,
                ours->second, find->second);
  }
  return 0;
}
