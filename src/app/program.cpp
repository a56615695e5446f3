#include "app/program.h"

#include <atomic>
#include <new>
#include <string_view>

#include "app/fatal_report.h"
#include "screens/intro.h"
#include "screens/outro.h"
#include "viewer/info_document.h"

namespace app {

namespace {
constexpr console::Module kModule = console::module::kProgram;
constexpr int kBusyPauseCount = 200 * 1000;
}  // namespace

int RunQvxnfo(pc::Machine& machine) {
  if (const auto refused = CheckVersion(machine)) return *refused;
  Program program(machine);
  return program.RunToExitCode();
}

Program::Program(pc::Machine& machine)
    : machine_(machine),
      start_up_(machine),
      screen_(machine, start_up_.standard_handles()),
      streams_(machine),
      keys_(machine, start_up_.standard_handles()),
      viewer_(screen_, keys_, machine.dos, viewer::kDocumentLines) {}

int Program::RunToExitCode() {
  try {
    RunProgram();
  } catch (const console::ProgramEnd&) {
    return End();
  } catch (const console::FatalError& error) {
    return Report(error);
  } catch (const std::bad_alloc&) {
    // The computer's memory ran out, not the machine's: the same report all the same.
    return Report(console::FatalError{static_cast<int>(console::ErrorNumber::kOutOfMemory), {kModule, __LINE__}});
  }
}

void Program::RunProgram() {
  screen_.ClearScreen();
  screens::ShowIntro(streams_);
  WaitForKey();
  screen_.ClearScreen();
  viewer_.RunViewer();
  screen_.ClearScreen();
  screens::ShowOutro(streams_, screen_);
}

// Any key string ends the wait, taken whole and thrown away.
void Program::WaitForKey() {
  while (keys_.PollKey().empty()) {
  }
}

int Program::End() {
  try {
    streams_.CloseAllStreams();
  } catch (const console::FatalError& error) {
    return Report(error);
  }
  FinalSteps();
  return 0;
}

int Program::Report(const console::FatalError& error) {
  WriteDirect(machine_.dos, FatalReportLines(error.number, error.where));
  try {
    streams_.CloseAllStreams();
  } catch (const console::FatalError& again) {
    return Report(again);  // each stream leaves the table before its close, so this ends
  }
  const console::StandardHandles& handles = start_up_.standard_handles();
  if (handles.input_is_console && handles.output_is_console) PromptForKey();
  FinalSteps();
  return kFatalExitCode;
}

void Program::PromptForKey() {
  WriteDirect(machine_.dos, "\r\nHit any key to return to system");
  // The busy count the report has always made before it discards the waiting keys:
  // on the PCs it was written for, a pause long enough for a key still held to be
  // flushed rather than taken as the answer. Here it is a count and no more (about a
  // tenth of a millisecond in an optimised build) and lets no key in: the machine
  // takes the host's keys only when the flush below looks. The fence keeps the
  // compiler from dropping the loop.
  for (int count = 0; count < kBusyPauseCount; ++count) std::atomic_signal_fence(std::memory_order_seq_cst);
  machine_.dos.FlushAndReadWithoutEcho();
  WriteDirect(machine_.dos, "\r\n");
}

void Program::FinalSteps() {
  screen_.RestoreAtEnd();
  start_up_.GiveBack();
}

}  // namespace app
