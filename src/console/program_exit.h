// The two ways the program ends: normally (`EndProgram`), or with a fatal error that
// carries its error number and the place of the failing operation. Both unwind to
// the program's entry, which alone catches them. Here too the table of the error
// numbers and their messages, and the modules' numbers.
#pragma once

#include <cstdint>
#include <string_view>

namespace console {

// The error numbers the program can end with, each with the message the fatal
// report gives it: the one table of them. Columns: name, number, message.
#define QVXNFO_ERROR_TABLE(ROW)                                   \
  ROW(kIllegalFunctionCall, 5, "Illegal function call")           \
  ROW(kOverflow, 6, "Overflow")                                   \
  ROW(kOutOfMemory, 7, "Out of memory")                           \
  ROW(kDivisionByZero, 11, "Division by zero")                    \
  ROW(kOutOfStringSpace, 14, "Out of string space")               \
  ROW(kDeviceTimeout, 24, "Device timeout")                       \
  ROW(kDeviceFault, 25, "Device fault")                           \
  ROW(kOutOfPaper, 27, "Out of paper")                            \
  ROW(kBadFileNameOrNumber, 52, "Bad file name or number")        \
  ROW(kFileAlreadyOpen, 55, "File already open")                  \
  ROW(kDeviceIoError, 57, "Device I/O error")                     \
  ROW(kTooManyFiles, 67, "Too many files")                        \
  ROW(kDeviceUnavailable, 68, "Device unavailable")               \
  ROW(kPermissionDenied, 70, "Permission denied")                 \
  ROW(kDiskNotReady, 71, "Disk not ready")                        \
  ROW(kDiskMediaError, 72, "Disk-media error")                    \
  ROW(kPathFileAccessError, 75, "Path/File access error")         \
  ROW(kPathNotFound, 76, "Path not found")

enum class ErrorNumber : int {
#define QVXNFO_ERROR_NUMBER(name, number, message) name = number,
  QVXNFO_ERROR_TABLE(QVXNFO_ERROR_NUMBER)
#undef QVXNFO_ERROR_NUMBER
};

struct ErrorTableRow {
  ErrorNumber number;
  std::string_view message;
};

inline constexpr ErrorTableRow kErrorTable[] = {
#define QVXNFO_ERROR_MESSAGE(name, number, message) {ErrorNumber::name, message},
    QVXNFO_ERROR_TABLE(QVXNFO_ERROR_MESSAGE)
#undef QVXNFO_ERROR_MESSAGE
};

// A source file of the program that holds operations that can fail. Its number is
// the segment of the fatal report's address: each such file passes its own with
// every failure.
struct Module {
  std::uint16_t number = 0;
};

// Every module number ever given. A number stays with its module through any rename
// and is never given to another, so that a report keeps its meaning from one build
// to the next; a new module takes the next free number.
namespace module {
inline constexpr Module kProgram{1};
inline constexpr Module kStartUp{2};
inline constexpr Module kConsoleStream{3};
inline constexpr Module kTextScreen{4};
inline constexpr Module kKeyInput{5};  // fails only through the modules it uses
inline constexpr Module kInfoText{6};
inline constexpr Module kViewer{7};  // fails only through the modules it uses
inline constexpr Module kIntro{8};   // fails only through the console streams
inline constexpr Module kOutro{9};   // fails only through the console streams
}  // namespace module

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
