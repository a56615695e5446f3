#include "host/posix/memory_reserve.h"

#include <cstdlib>
#include <new>

namespace host {

namespace {
// Enough for a frame drawn from scratch, the report and the unwinding's exception.
constexpr std::size_t kReserveBytes = 256 * 1024;

void* reserve = nullptr;

void OnAllocationFailure() {
  std::free(reserve);
  reserve = nullptr;
  std::set_new_handler(nullptr);  // from now on a failure is thrown at once
  throw std::bad_alloc();
}
}  // namespace

bool KeepMemoryInReserve() {
  reserve = std::malloc(kReserveBytes);
  if (!reserve) return false;
  // Touched, so that the pages are the process's and not merely promised.
  for (std::size_t i = 0; i < kReserveBytes; i += 4096) static_cast<volatile char*>(reserve)[i] = 0;
  std::set_new_handler(OnAllocationFailure);
  return true;
}

}  // namespace host
