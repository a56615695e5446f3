// How the program ends when it cannot go on, checked against the figures a user
// meets: the error table, what each device error a driver reports through
// interrupt 24h becomes, the exit status 1, and the oldest DOS it runs on.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "app/fatal_report.h"
#include "app/program.h"
#include "console/program_exit.h"
#include "support/test_host.h"

namespace {

// The table is the one place of the numbers and their messages: each number has one
// message and each message one number, the report finds each, and every other number
// up to 255 is unprintable, as a negative one is.
TEST(ErrorTable, EachNumberAndEachMessageOnceAndNoOther) {
  std::set<int> numbers;
  std::set<std::string_view> messages;
  for (const auto& [number, message] : console::kErrorTable) {
    EXPECT_TRUE(numbers.insert(static_cast<int>(number)).second) << static_cast<int>(number) << " is in the table twice";
    EXPECT_TRUE(messages.insert(message).second) << message << " has two numbers";
    EXPECT_EQ(app::ErrorMessage(static_cast<int>(number)), message);
  }
  for (int number = -1; number <= 255; ++number) {
    if (numbers.contains(number)) continue;
    EXPECT_EQ(app::ErrorMessage(number), "Unprintable error") << number;
  }
}

// The program with its output redirected, so that a report ends it without a prompt;
// a key for the intro and Escape for the viewer are typed.
struct RedirectedHost : testing_support::TestHost {
  RedirectedHost() {
    stdout_is_console = false;
    Type(' ', 0x39);
    Type(0x1B, 0x01);
  }
};
struct RedirectedRun {
  RedirectedRun() { machine.dos.SetConditions(faults); }
  RedirectedHost host;
  testing_support::DosFaults faults;
  pc::Machine machine{host};
  int Run() { return app::RunQvxnfo(machine); }
  // The message of the report, without its place.
  std::string Message() const {
    const std::string& out = host.stdout_bytes;
    const std::size_t end = out.find(" in module ");
    return out.starts_with("\r\n") && end != std::string::npos ? out.substr(2, end - 2) : "no report: " + out;
  }
};

// The first write of the intro meets the device error; the driver's code picks the
// message, and "not ready" is a timeout only on a character device.
TEST(CriticalError, EveryDriverCodeEndsTheProgramWithItsMessage) {
  struct Case {
    std::uint8_t code;
    bool character_device;
    const char* message;
  };
  const Case cases[] = {
      {0x00, false, "Permission denied"},  // write-protected
      {0x01, false, "Device unavailable"},  // unknown unit
      {0x02, true, "Device timeout"},       // not ready: a printer or a port
      {0x02, false, "Disk not ready"},      // not ready: a drive without a disk
      {0x03, false, "Device fault"},        // unknown command
      {0x04, false, "Disk-media error"},    // data error
      {0x05, false, "Device fault"},        // bad request
      {0x06, false, "Disk-media error"},    // seek error
      {0x07, false, "Disk-media error"},    // unknown media
      {0x08, false, "Disk-media error"},    // sector not found
      {0x09, true, "Out of paper"},
      {0x0A, true, "Device fault"},         // write fault
      {0x0B, false, "Device I/O error"},    // read fault
      {0x0C, true, "Device fault"},         // general failure
      {0x0F, false, "Device fault"},        // a code no driver should send
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code) + (c.character_device ? ", character device" : ""));
    RedirectedRun run;
    run.faults.write_critical = pc::CriticalError{c.character_device, c.code};
    EXPECT_EQ(run.Run(), 1);
    EXPECT_EQ(run.Message(), c.message);
    EXPECT_EQ(run.machine.dos.open_handles(), 5);  // the console streams closed all the same
  }
}

TEST(ExitStatus, IsOneAfterAReportAndZeroAfterTheOutro) {
  RedirectedRun fails;
  fails.faults.open = pc::DosError::kTooManyOpenFiles;
  EXPECT_EQ(fails.Run(), 1);
  EXPECT_EQ(fails.Message(), "Too many files");

  testing_support::TestMachine prompted;  // on the console: the report waits for a key
  prompted.faults.open = pc::DosError::kTooManyOpenFiles;
  prompted.host.Type('y', 0x15);
  EXPECT_EQ(app::RunQvxnfo(prompted.machine), 1);

  RedirectedRun ends;
  EXPECT_EQ(ends.Run(), 0);
}

// 2.10 is the oldest DOS the program runs on; one minor version less is refused,
// and so is DOS 1, with the fatal exit status.
TEST(ExitStatus, DosTwoTenRunsAndTwoNineIsRefused) {
  RedirectedRun oldest;
  oldest.faults.version = pc::DosVersion{2, 10};
  EXPECT_EQ(oldest.Run(), 0);
  EXPECT_EQ(oldest.host.stdout_bytes.size(), 23u * 81) << "the viewer's one window";

  RedirectedRun older;
  older.faults.version = pc::DosVersion{2, 9};
  EXPECT_EQ(older.Run(), 1);
  EXPECT_EQ(older.host.stdout_bytes, "\r\nRequires DOS 2.10 or later\r\n");

  RedirectedRun first;  // DOS 1 has no direct console output to say why
  first.faults.version = pc::DosVersion{1, 10};
  EXPECT_EQ(first.Run(), 1);
  EXPECT_EQ(first.host.stdout_bytes, "");
}

}  // namespace
