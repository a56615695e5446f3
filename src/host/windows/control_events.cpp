#include "host/windows/control_events.h"

#include <atomic>
#include <csignal>

namespace host::control_events {

namespace {
// Windows ends the process some 5 s after a close, logoff or shutdown event.
constexpr DWORD kGiveBackWaitMs = 3000;

ConsoleModes* modes = nullptr;
bool ctrl_c_is_a_key = false;
HANDLE wake_event = nullptr;
HANDLE given_back_event = nullptr;
HANDLE main_thread = nullptr;
std::atomic<int> ctrl_c_count{0};
std::atomic<bool> end_requested{false};

BOOL WINAPI OnControlEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      if (!ctrl_c_is_a_key) break;
      ++ctrl_c_count;
      SetEvent(wake_event);
      return TRUE;
    case CTRL_BREAK_EVENT:
      if (ctrl_c_is_a_key) return TRUE;  // a break key never interrupts the program
      break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  end_requested = true;
  SetEvent(wake_event);
  if (main_thread) CancelSynchronousIo(main_thread);  // a read of redirected input, a full pipe
  if (WaitForSingleObject(given_back_event, kGiveBackWaitMs) == WAIT_OBJECT_0) return TRUE;
  modes->GiveBack();
  return FALSE;  // Windows' own handler ends the process
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS*) {
  modes->GiveBack();
  return EXCEPTION_CONTINUE_SEARCH;
}

// abort(), which std::terminate calls, raises SIGABRT rather than an exception.
void OnAbort(int signal) {
  modes->GiveBack();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}
}  // namespace

void Install(ConsoleModes& console_modes, bool keys_from_console) {
  modes = &console_modes;
  ctrl_c_is_a_key = keys_from_console;
  wake_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  given_back_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  main_thread = OpenThread(THREAD_TERMINATE, FALSE, GetCurrentThreadId());
  SetConsoleCtrlHandler(OnControlEvent, TRUE);
  SetUnhandledExceptionFilter(OnCrash);
  std::signal(SIGABRT, OnAbort);
}

Pending Take() {
  ResetEvent(wake_event);
  return {ctrl_c_count.exchange(0), end_requested.load()};
}

HANDLE wake() { return wake_event; }

void GivenBack() {
  if (given_back_event) SetEvent(given_back_event);
}

}  // namespace host::control_events
