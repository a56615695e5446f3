// The text of the fatal error report: the message of an error number and the place
// of the failing operation in the segment:offset form.
#pragma once

#include <string>
#include <string_view>

#include "console/program_exit.h"

namespace app {

// The message for an error number; "Unprintable error" for one without its own.
std::string_view ErrorMessage(int number);

// "SSSS:OOOO": the segment is the number of the module that failed (its kModule),
// the offset the line of the failing operation there. The same on every run and in
// every build, and a maintainer finds the operation from it.
std::string ErrorPlace(const console::SourcePlace& where);

// CR LF, the message, " in module QVXNFO   at address SSSS:OOOO", CR LF.
std::string FatalReportLines(int number, const console::SourcePlace& where);

}  // namespace app
