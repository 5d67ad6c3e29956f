// Runs two programs in turn, each as a whole process, and compares their
// median wall time, CPU time and peak memory (the child's own rusage, from its
// start to its end). Used by the start-up and dialog benchmarks; it reports,
// it never judges a build.
//
// Usage: startup_runner RUNS NAME1 CMD1... -- NAME2 CMD2...
// The second program is compared against the first, the floor: each ratio is
// the median of the ratios of the runs taken side by side (each goes first in
// every other pair), so that a machine whose speed drifts during the run still
// compares like with like. Lines "name_ms=value" a program prints are reported
// as medians too, and as ratios where both programs print them; "expect=TEXT"
// after RUNS makes every run of the second program print a line TEXT.

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TSample {
  double wallMs = 0;
  double cpuMs = 0;
  double peakKb = 0;
  std::vector<std::pair<std::string, double>> phases;  // in the order printed
  std::string output;
};

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

TSample RunOnce(const std::vector<char*>& argv) {
  int out[2];
  if (pipe(out) != 0) {
    std::perror("pipe");
    std::exit(1);
  }
  TSample sample;
  const double start = Now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
    sample.output.append(buffer, size_t(n));
  }
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  sample.wallMs = Now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d)\n", argv[0], status);
    std::exit(1);
  }
  sample.cpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                 double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  sample.peakKb = double(usage.ru_maxrss);
  size_t at = 0;
  while (at < sample.output.size()) {
    size_t end = sample.output.find('\n', at);
    if (end == std::string::npos) end = sample.output.size();
    const std::string line = sample.output.substr(at, end - at);
    const size_t eq = line.find("_ms=");
    if (eq != std::string::npos) {
      sample.phases.emplace_back(line.substr(0, eq), std::atof(line.c_str() + eq + 4));
    }
    at = end + 1;
  }
  return sample;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

struct TProgram {
  std::string name;
  std::vector<char*> argv;
  std::vector<TSample> samples;

  double MedianOf(double TSample::*field) const {
    std::vector<double> values;
    for (const TSample& s : samples) values.push_back(s.*field);
    return Median(values);
  }

  void Print() const {
    std::printf("  %-18s %7.1f ms wall %7.1f ms CPU %7.1f MB peak", name.c_str(), MedianOf(&TSample::wallMs),
                MedianOf(&TSample::cpuMs), MedianOf(&TSample::peakKb) / 1024);
    if (!samples.empty() && !samples.front().phases.empty()) {
      std::printf("   (in the process:");
      for (size_t p = 0; p < samples.front().phases.size(); ++p) {
        std::vector<double> values;
        for (const TSample& s : samples) values.push_back(p < s.phases.size() ? s.phases[p].second : 0);
        std::printf(" %s %.1f", samples.front().phases[p].first.c_str(), Median(values));
      }
      std::printf(" ms)");
    }
    std::printf("\n");
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: startup_runner RUNS [expect=TEXT] NAME1 CMD1... -- NAME2 CMD2...\n");
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  int i = 2;
  std::string expect;
  if (std::strncmp(argv[i], "expect=", 7) == 0) {
    expect = argv[i++] + 7;
  }
  TProgram programs[2];
  for (TProgram& program : programs) {
    if (i >= argc) {
      std::fprintf(stderr, "a program is missing\n");
      return 2;
    }
    program.name = argv[i++];
    while (i < argc && std::strcmp(argv[i], "--") != 0) program.argv.push_back(argv[i++]);
    ++i;
    program.argv.push_back(nullptr);
  }

  // One warm-up run each (file cache, fonts, plug-ins), then turn about. Who
  // goes first changes at every pair: the second of two runs finds the caches
  // the first left warm, and the first finds the processor woken by the pair
  // before.
  for (TProgram& program : programs) RunOnce(program.argv);
  for (int run = 0; run < runs; ++run) {
    const int first = run % 2;
    for (const int p : {first, 1 - first}) {
      programs[p].samples.push_back(RunOnce(programs[p].argv));
    }
    if (!expect.empty() && programs[1].samples.back().output.find(expect + "\n") == std::string::npos) {
      std::fprintf(stderr, "%s did not print %s: %s\n", programs[1].name.c_str(), expect.c_str(),
                   programs[1].samples.back().output.c_str());
      return 1;
    }
  }

  std::printf("median of %d runs:\n", runs);
  for (const TProgram& program : programs) program.Print();
  const auto pairRatio = [&programs](const std::function<double(const TSample&)>& figure) {
    std::vector<double> ratios;
    for (size_t r = 0; r < programs[0].samples.size(); ++r) {
      const double floor = figure(programs[0].samples[r]);
      if (floor > 0) ratios.push_back(figure(programs[1].samples[r]) / floor);
    }
    return Median(ratios);
  };
  const double extraMb =
      (programs[1].MedianOf(&TSample::peakKb) - programs[0].MedianOf(&TSample::peakKb)) / 1024;
  std::printf("  against the floor, pair by pair: wall time %.2fx, CPU time %.2fx, peak memory %+.1f MB\n",
              pairRatio([](const TSample& s) { return s.wallMs; }),
              pairRatio([](const TSample& s) { return s.cpuMs; }), extraMb);
  if (!programs[0].samples.empty()) {
    for (const auto& [phase, value] : programs[0].samples.front().phases) {
      const std::string name = phase;
      const auto of = [&name](const TSample& s) {
        for (const auto& [n, v] : s.phases) {
          if (n == name) return v;
        }
        return -1.0;
      };
      if (of(programs[1].samples.front()) >= 0) {
        std::printf("  %s: %.2fx\n", name.c_str(), pairRatio(of));
      }
    }
  }
  return 0;
}
