#pragma once

#include <functional>

// The exit procedures of the program: run, last added first, when the program
// ends through EndProgram.
void AddExitProc(std::function<void()> proc);

// Runs the exit procedures, last added first, each once. The program's entry
// calls it when the message loop ends, so that they run however it ends.
void RunExitProcs();

// Runs the exit procedures and ends the process at once with exit code 0
// (`code` when given). No close handler runs and nothing else is written.
[[noreturn]] void EndProgram(int code = 0);

// What EndProgram does after the exit procedures. The real one ends the
// process; a test puts in one that records the call and unwinds instead.
class IProgramEnd {
 public:
  virtual ~IProgramEnd() = default;
  [[noreturn]] virtual void End(int code) = 0;
  static IProgramEnd& Real();
};

// Thrown by a test's IProgramEnd to leave the handler that ended the program.
struct TProgramEnded {
  int Code;
};
