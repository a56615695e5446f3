#include "host/windows/control_events.h"

#include <atomic>
#include <csignal>

namespace host::control_events {

namespace {
// Windows ends the process some 5 s after a close, logoff or shutdown event.
constexpr DWORD kGiveBackWaitMs = 3000;

std::atomic<ConsoleModes*> modes{nullptr};
std::atomic<bool> ctrl_c_is_a_key{false};
const HANDLE wake_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
const HANDLE given_back_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
std::atomic<int> ctrl_c_count{0};
std::atomic<int> ctrl_break_count{0};
std::atomic<bool> end_requested{false};
// Set after the wake, cleared before it is reset: while it is clear the wake is not
// looked at, which costs a system call (a trip to the server under wine).
std::atomic<bool> pending_flag{false};

void Wake() {
  SetEvent(wake_event);
  pending_flag = true;
}

void GiveBackNow() {
  if (ConsoleModes* found = modes.exchange(nullptr)) found->GiveBack();
}

BOOL WINAPI OnControlEvent(DWORD event) {
  switch (MeaningOf(event, ctrl_c_is_a_key)) {
    case Meaning::kCtrlCKey:
      ++ctrl_c_count;
      Wake();
      return TRUE;
    case Meaning::kBreakKey:
      ++ctrl_break_count;
      Wake();
      return TRUE;
    case Meaning::kNotOurs:
      return FALSE;
    case Meaning::kEnd:
      break;
  }
  end_requested = true;
  Wake();
  if (WaitForSingleObject(given_back_event, kGiveBackWaitMs) == WAIT_OBJECT_0) return TRUE;
  GiveBackNow();
  return FALSE;  // Windows' own handler ends the process
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS*) {
  GiveBackNow();
  return EXCEPTION_CONTINUE_SEARCH;
}

// abort(), which std::terminate calls, raises SIGABRT rather than an exception.
void OnAbort(int signal) {
  GiveBackNow();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}
}  // namespace

Meaning MeaningOf(DWORD event, bool keys_from_console) {
  switch (event) {
    case CTRL_C_EVENT:
      return keys_from_console ? Meaning::kCtrlCKey : Meaning::kEnd;
    case CTRL_BREAK_EVENT:
      return keys_from_console ? Meaning::kBreakKey : Meaning::kEnd;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      return Meaning::kEnd;
    default:
      return Meaning::kNotOurs;
  }
}

void Install(ConsoleModes& console_modes, bool keys_from_console) {
  static const bool installed = [] {
    SetConsoleCtrlHandler(OnControlEvent, TRUE);
    SetUnhandledExceptionFilter(OnCrash);
    std::signal(SIGABRT, OnAbort);
    return true;
  }();
  (void)installed;
  ResetEvent(given_back_event);
  end_requested = false;
  ctrl_c_is_a_key = keys_from_console;
  modes = &console_modes;
}

Typed TakeTyped() { return {ctrl_c_count.exchange(0), ctrl_break_count.exchange(0)}; }

bool EndRequested() {
  if (pending_flag.exchange(false)) ResetEvent(wake_event);
  return end_requested;
}

bool pending() { return pending_flag; }

HANDLE wake() { return wake_event; }

void GivenBack() {
  modes = nullptr;
  SetEvent(given_back_event);
}

}  // namespace host::control_events
