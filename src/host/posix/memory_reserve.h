// Memory kept back for the end of a run that has run out of it: without some, not even
// the exception that says so can be made, and the process dies in std::terminate.
#pragma once

namespace host {

// Puts the reserve aside and has the first allocation that fails release it before
// std::bad_alloc is thrown, so that the unwinding, the report and the terminal's
// restore have room. False when there is not even room for the reserve.
bool KeepMemoryInReserve();

}  // namespace host
