#include "platform/base/ExitProcs.h"

#include "platform/base/Seam.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

std::vector<std::function<void()>>& ExitProcs() {
  static std::vector<std::function<void()>> procs;
  return procs;
}

class TRealProgramEnd final : public IProgramEnd {
 public:
  [[noreturn]] void End(int code) override {
    std::fflush(nullptr);
    // The windows go with the process; running the toolkit's teardown from
    // inside one of its handlers is exactly what we must not do.
    std::_Exit(code);
  }
};

}  // namespace

void AddExitProc(std::function<void()> proc) { ExitProcs().push_back(std::move(proc)); }

void RunExitProcs() {
  auto procs = std::move(ExitProcs());
  ExitProcs().clear();
  for (auto it = procs.rbegin(); it != procs.rend(); ++it) {
    (*it)();
  }
}

void EndProgram(int code) {
  RunExitProcs();
  Seam<IProgramEnd>::Get().End(code);
  std::_Exit(code);  // not reached: End never returns
}

IProgramEnd& IProgramEnd::Real() {
  static TRealProgramEnd real;
  return real;
}
