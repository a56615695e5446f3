// How the program ends when it cannot go on, checked against the figures a user
// meets: every message of the error table, what each device error a driver reports
// through interrupt 24h becomes, the exit status 1, and the oldest DOS it runs on.
#include <gtest/gtest.h>

#include <string>

#include "app/fatal_report.h"
#include "app/program.h"
#include "support/test_host.h"

namespace {

TEST(ErrorTable, EveryNumberHasItsMessage) {
  const std::pair<int, std::string_view> table[] = {
      {5, "Illegal function call"},  {6, "Overflow"},
      {7, "Out of memory"},          {11, "Division by zero"},
      {14, "Out of string space"},   {24, "Device timeout"},
      {25, "Device fault"},          {27, "Out of paper"},
      {52, "Bad file name or number"}, {55, "File already open"},
      {57, "Device I/O error"},      {67, "Too many files"},
      {68, "Device unavailable"},    {70, "Permission denied"},
      {71, "Disk not ready"},        {72, "Disk-media error"},
      {75, "Path/File access error"}, {76, "Path not found"},
  };
  int listed = 0;
  for (const auto& [number, message] : table) EXPECT_EQ(app::ErrorMessage(number), message) << number;
  // Every other number up to 255 is unprintable: the table holds no more than these.
  for (int number = 0; number <= 255; ++number) {
    if (app::ErrorMessage(number) != "Unprintable error") ++listed;
  }
  EXPECT_EQ(listed, static_cast<int>(std::size(table)));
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
  RedirectedHost host;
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
    run.machine.dos.faults.write_critical = pc::CriticalError{c.character_device, c.code};
    EXPECT_EQ(run.Run(), 1);
    EXPECT_EQ(run.Message(), c.message);
    EXPECT_EQ(run.machine.dos.open_handles(), 5);  // the console streams closed all the same
  }
}

TEST(ExitStatus, IsOneAfterAReportAndZeroAfterTheOutro) {
  RedirectedRun fails;
  fails.machine.dos.faults.open = pc::DosError::kTooManyOpenFiles;
  EXPECT_EQ(fails.Run(), 1);
  EXPECT_EQ(fails.Message(), "Too many files");

  testing_support::TestMachine prompted;  // on the console: the report waits for a key
  prompted.machine.dos.faults.open = pc::DosError::kTooManyOpenFiles;
  prompted.host.Type('y', 0x15);
  EXPECT_EQ(app::RunQvxnfo(prompted.machine), 1);

  RedirectedRun ends;
  EXPECT_EQ(ends.Run(), 0);
}

// 2.10 is the oldest DOS the program runs on; one minor version less is refused,
// and so is DOS 1, with the fatal exit status.
TEST(ExitStatus, DosTwoTenRunsAndTwoNineIsRefused) {
  RedirectedRun oldest;
  oldest.machine.dos.faults.version = pc::DosVersion{2, 10};
  EXPECT_EQ(oldest.Run(), 0);
  EXPECT_EQ(oldest.host.stdout_bytes.size(), 23u * 81) << "the viewer's one window";

  RedirectedRun older;
  older.machine.dos.faults.version = pc::DosVersion{2, 9};
  EXPECT_EQ(older.Run(), 1);
  EXPECT_EQ(older.host.stdout_bytes, "\r\nRequires DOS 2.10 or later\r\n");

  RedirectedRun first;  // DOS 1 has no direct console output to say why
  first.machine.dos.faults.version = pc::DosVersion{1, 10};
  EXPECT_EQ(first.Run(), 1);
  EXPECT_EQ(first.host.stdout_bytes, "");
}

}  // namespace
