// One ReadFile or WriteFile of a handle at a time, made on a thread of its own where
// it may keep its caller waiting. Windows has no wait for a pipe to be ready; this
// gives the nearest thing, a wait for the transfer to be over (done_event()), so that
// the thread that waits is free to read the console's keys meanwhile and to end the
// run. A transfer that may not wait (a disk file, a write to a device, a read of a
// pipe that holds the bytes) is made at once on the caller's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>
#include <windows.h>

namespace host {

class Transfer {
 public:
  enum class Direction { kRead, kWrite };
  struct Outcome {
    bool ok = false;
    DWORD count = 0;  // bytes read or written
    DWORD error = 0;  // GetLastError() where not ok
  };

  Transfer(HANDLE file, Direction direction);
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  // A transfer still under way is cancelled, within a bound. One that cannot be
  // (wine cannot cancel a write to a Unix pipe) is left to end with the process.
  ~Transfer();

  // Starts a read of up to `size` bytes, or a write of `bytes` (copied); on the
  // transfer's thread where `may_wait`. Only while not busy().
  void StartRead(DWORD size, bool may_wait);
  void StartWrite(std::span<const std::uint8_t> bytes, bool may_wait);

  // Started, and its outcome not yet taken.
  bool busy() const { return busy_; }
  // Started and over.
  bool over() const;
  // Signalled once a transfer made on the thread is over; now and then also for one
  // before it, which over() tells apart.
  HANDLE done_event() const;
  // The outcome of the one that is over; from then on the transfer is free again.
  Outcome Take();
  // What the last read brought: its first Outcome::count bytes.
  const std::vector<std::uint8_t>& bytes() const;

 private:
  struct Shared;  // what the thread uses: it may outlive this object (see the destructor)
  static DWORD WINAPI Serve(void* shared);
  void Start(bool may_wait);

  std::unique_ptr<Shared> shared_;
  HANDLE thread_ = nullptr;  // started at the first transfer that may wait
  bool busy_ = false;
};

}  // namespace host
