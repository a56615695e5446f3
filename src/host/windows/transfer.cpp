#include "host/windows/transfer.h"

#include <atomic>

namespace host {

namespace {
// How long the end waits for a transfer to give up once cancelled, and how often it
// asks again: a cancel that comes before the thread has entered the call finds
// nothing to cancel.
constexpr DWORD kCancelPatienceMs = 200;
constexpr DWORD kCancelRetryMs = 10;
}  // namespace

struct Transfer::Shared {
  Shared(HANDLE to, Direction way) : file(to), direction(way) {}

  HANDLE file;
  Direction direction;
  // Both auto-reset: no one resets them, which would cost a system call for each
  // transfer. A signal of `done` that nobody waited for wakes the next wait once,
  // which then finds the transfer not over yet and waits again.
  HANDLE start = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::vector<std::uint8_t> buffer;
  Outcome outcome;
  std::atomic<bool> over{false};  // what is looked at, with no system call
  std::atomic<bool> quit{false};

  void Perform() {
    DWORD count = 0;
    const DWORD size = static_cast<DWORD>(buffer.size());
    const BOOL ok = direction == Direction::kRead ? ReadFile(file, buffer.data(), size, &count, nullptr)
                                                  : WriteFile(file, buffer.data(), size, &count, nullptr);
    outcome = {ok != FALSE, count, ok ? 0 : GetLastError()};
    over = true;
  }
};

Transfer::Transfer(HANDLE file, Direction direction) : shared_(std::make_unique<Shared>(file, direction)) {}

Transfer::~Transfer() {
  Shared& shared = *shared_;
  if (thread_ == nullptr) {
    CloseHandle(shared.start);
    CloseHandle(shared.done);
    return;
  }
  for (DWORD waited = 0; busy_ && !over() && waited < kCancelPatienceMs; waited += kCancelRetryMs) {
    CancelSynchronousIo(thread_);
    Sleep(kCancelRetryMs);
  }
  if (busy_ && !over()) {
    // Still inside the call, with the buffer and the events: they stay, and the
    // thread ends with the process.
    (void)shared_.release();
    CloseHandle(thread_);
    return;
  }
  shared.quit = true;
  SetEvent(shared.start);
  WaitForSingleObject(thread_, kCancelPatienceMs);
  CloseHandle(thread_);
  CloseHandle(shared.start);
  CloseHandle(shared.done);
}

DWORD WINAPI Transfer::Serve(void* context) {
  Shared& shared = *static_cast<Shared*>(context);
  for (;;) {
    WaitForSingleObject(shared.start, INFINITE);
    if (shared.quit) return 0;
    shared.Perform();
    SetEvent(shared.done);
  }
}

void Transfer::StartRead(DWORD size, bool may_wait) {
  shared_->buffer.assign(size, 0);
  Start(may_wait);
}

void Transfer::StartWrite(std::span<const std::uint8_t> bytes, bool may_wait) {
  shared_->buffer.assign(bytes.begin(), bytes.end());
  Start(may_wait);
}

void Transfer::Start(bool may_wait) {
  busy_ = true;
  shared_->over = false;
  if (may_wait && thread_ == nullptr) thread_ = CreateThread(nullptr, 0, Serve, shared_.get(), 0, nullptr);
  // Without a thread of its own (none could be made) it waits here, as a plain call would.
  if (may_wait && thread_ != nullptr) {
    SetEvent(shared_->start);
  } else {
    shared_->Perform();
  }
}

bool Transfer::over() const { return busy_ && shared_->over; }

HANDLE Transfer::done_event() const { return shared_->done; }

Transfer::Outcome Transfer::Take() {
  busy_ = false;
  return shared_->outcome;
}

const std::vector<std::uint8_t>& Transfer::bytes() const { return shared_->buffer; }

}  // namespace host
