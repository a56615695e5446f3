// The program on its machine: start-up, the screen sequence, and the one place where
// its normal end and its fatal errors are caught and carried out.
#pragma once

#include "app/start_up.h"
#include "console/console_stream.h"
#include "console/key_input.h"
#include "console/program_exit.h"
#include "console/text_screen.h"
#include "pc/machine.h"
#include "viewer/viewer.h"

namespace app {

// Runs the whole program; the exit code: 0 after a normal end, non-zero after the
// fatal error report or when DOS is too old.
int RunQvxnfo(pc::Machine& machine);

class Program {
 public:
  static constexpr int kFatalExitCode = 1;

  explicit Program(pc::Machine& machine);

  // RunProgram, then the normal end or the fatal report it ends with; returns the
  // exit code.
  int RunToExitCode();

 private:
  [[noreturn]] void RunProgram();  // ends through EndProgram or a fatal error
  void WaitForKey();
  int End();
  int Report(const console::FatalError& error);
  void PromptForKey();
  void FinalSteps();

  pc::Machine& machine_;
  StartUp start_up_;
  console::TextScreen screen_;
  console::ConsoleStreams streams_;
  console::KeyInput keys_;
  viewer::Viewer viewer_;
};

}  // namespace app
