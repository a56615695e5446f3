// The two ways the program ends: normally (`EndProgram`), or with a fatal error that
// carries its error number and the place of the failing operation. Both unwind to
// the program's entry, which alone catches them.
#pragma once

#include <cstdint>

namespace console {

// The error numbers the program can end with.
enum class ErrorNumber : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kDivisionByZero = 11,
  kOutOfStringSpace = 14,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kBadFileNameOrNumber = 52,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// A source file of the program that holds operations that can fail. Its number is
// the segment of the fatal report's address: each such file declares its own, as
// kModule beside its code, and passes it with every failure. A number stays with
// its module through any rename and is never given to another, so that a report
// keeps its meaning from one build to the next. Given so far: 1 the program, 2
// start-up, 3 console stream, 4 text screen, 6 info text; 5, 7, 8 and 9 went to the
// key input, viewer, intro and outro files, which fail only through these. Next: 10.
struct Module {
  std::uint16_t number = 0;
};

// Where a failing operation stands: its module, and its line there.
struct SourcePlace {
  Module module;
  unsigned line = 0;
};

struct FatalError {
  int number = 0;
  SourcePlace where;
};

struct ProgramEnd {};

// Ends the program with the fatal error report; `line` is the caller's. (Not
// std::source_location: clang 14 cannot build libstdc++'s, while both compilers
// have this builtin.)
[[noreturn]] inline void Fail(ErrorNumber number, Module module, unsigned line = __builtin_LINE()) {
  throw FatalError{static_cast<int>(number), {module, line}};
}

// Ends the program normally: streams closed, cursor and break setting given back.
[[noreturn]] inline void EndProgram() { throw ProgramEnd{}; }

}  // namespace console
