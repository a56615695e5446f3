// The two ways the program ends: normally (`EndProgram`), or with a fatal error that
// carries its error number and the place of the failing operation. Both unwind to
// the program's entry, which alone catches them.
#pragma once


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

// Where in the source a failing operation stands. (Not std::source_location: clang
// 14 cannot build libstdc++'s, while both compilers have these builtins.)
struct SourcePlace {
  const char* file = "";
  unsigned line = 0;
  static constexpr SourcePlace Here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    return {file, line};
  }
};

struct FatalError {
  int number = 0;
  SourcePlace where;
};

struct ProgramEnd {};

// Ends the program with the fatal error report.
[[noreturn]] inline void Fail(ErrorNumber number, SourcePlace where = SourcePlace::Here()) {
  throw FatalError{static_cast<int>(number), where};
}

// Ends the program normally: streams closed, cursor and break setting given back.
[[noreturn]] inline void EndProgram() { throw ProgramEnd{}; }

}  // namespace console
