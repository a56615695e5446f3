/*
 * Checks a machine's DOS services: handles, device information, console and redirected streams,
 * memory accounting and error codes. Each test makes its own TestMachine, so the handle table and
 * the free memory start afresh. Output is observed in the machine's video or in the bytes the host
 * collected. Tests of redirection set the host's flag first and then build a second Machine on
 * that host.
 */
#include "pc/dos.h"

#include <gtest/gtest.h>

#include <string_view>

#include "support/screen_text.h"
#include "support/test_host.h"

namespace {

// Views the text without copying it, so the span is valid only while the text lives. A literal
// passed here ends at its first NUL, because that is how string_view measures it.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(DosTest, ReservedDeviceNamesOpenInAnyDirectory) {
  testing_support::TestMachine m;
  pc::Dos& dos = m.machine.dos;
  for (std::string_view name : {"CON", "C:\\CON", "C:\\GAMES\\DEMO\\con", "A:\\CON.TXT", "NUL"}) {
    const auto opened = dos.Open(name, 1);
    ASSERT_TRUE(opened.ok()) << name;
    EXPECT_NE(dos.GetDeviceInformation(opened.value).value & pc::device_info::kCharacterDevice, 0);
    EXPECT_EQ(dos.Close(opened.value), pc::DosError::kNone);
  }
  // An ordinary name has to fail, or the loop above would also pass with an Open that accepts
  // everything.
  EXPECT_EQ(dos.Open("C:\\README.TXT", 1).error, pc::DosError::kFileNotFound);
}

TEST(DosTest, HandleTableHoldsTwentyWithTheFiveStandardOnes) {
  testing_support::TestMachine m;
  pc::Dos& dos = m.machine.dos;
  // The count starts at 5 because the standard handles already fill that many slots.
  for (int i = 5; i < pc::Dos::kMaxHandles; ++i) ASSERT_TRUE(dos.Open("CON", 1).ok());
  EXPECT_EQ(dos.Open("CON", 1).error, pc::DosError::kTooManyOpenFiles);
  EXPECT_EQ(dos.ExtendedError(), pc::DosError::kTooManyOpenFiles);
}

TEST(DosTest, ConsoleWritesReachTheDriverAndRedirectedOnesTheHost) {
  testing_support::TestMachine m;
  m.host.stdout_is_console = false;
  pc::Machine redirected(m.host);
  EXPECT_TRUE(redirected.dos.Write(pc::Dos::kStdout, Bytes("row\r\n")).ok());
  EXPECT_EQ(m.host.stdout_bytes, "row\r\n");
  EXPECT_EQ(redirected.dos.GetDeviceInformation(pc::Dos::kStdout).value & pc::device_info::kCharacterDevice, 0);

  const auto con = m.machine.dos.Open("CON", 1);
  // The count covers all six bytes passed in, four of them the escape sequence, though only two
  // glyphs appear.
  EXPECT_EQ(m.machine.dos.Write(con.value, Bytes("\x1b[1mhi")).value, 6);
  EXPECT_EQ(testing_support::TrimmedRow(m.machine.video, 1), "hi");
}

TEST(DosTest, CookedConsoleOutputExpandsTabsAndRawDoesNot) {
  testing_support::TestMachine m;
  pc::Dos& dos = m.machine.dos;
  const auto con = dos.Open("CON", 1);
  // "ab" fills columns 1 and 2, so the tab becomes six spaces and c stands in column 9.
  dos.Write(con.value, Bytes("ab\tc\r\n"));
  const auto info = dos.GetDeviceInformation(con.value).value;
  // Only the low byte of the information is passed back, with the raw bit added, as DOS wants the
  // high byte zero in this call.
  ASSERT_EQ(dos.SetDeviceInformation(con.value, (info & 0xFF) | pc::device_info::kRaw), pc::DosError::kNone);
  dos.Write(con.value, Bytes("ab\tc"));
  EXPECT_EQ(testing_support::TrimmedRow(m.machine.video, 1), "ab      c");
  EXPECT_EQ(testing_support::TrimmedRow(m.machine.video, 2), "ab\tc");
}

TEST(DosTest, StandardInputReadsUntilItsEnd) {
  testing_support::TestMachine m;
  m.host.stdin_is_console = false;
  m.host.Input(std::string_view("\0z", 2));
  pc::Machine machine(m.host);
  // The 0xFF shows that the NUL was really stored. A NUL is data with a count of 1; the end of
  // input is told by a count of 0.
  std::uint8_t byte = 0xFF;
  EXPECT_EQ(machine.dos.Read(pc::Dos::kStdin, std::span(&byte, 1)).value, 1);
  EXPECT_EQ(byte, 0);
  EXPECT_EQ(machine.dos.Read(pc::Dos::kStdin, std::span(&byte, 1)).value, 1);
  EXPECT_EQ(machine.dos.Read(pc::Dos::kStdin, std::span(&byte, 1)).value, 0);
}

// What is free can all be allocated, to the last byte, and not a byte more; what is
// freed is free again.
TEST(DosTest, MemoryIsAllocatedUpToTheLastFreeByte) {
  testing_support::TestMachine m;
  pc::Dos& dos = m.machine.dos;
  const std::size_t at_start = dos.free_memory();
  // Keeps the unsigned subtraction of 1000 below from wrapping round.
  ASSERT_GT(at_start, 1000u);
  EXPECT_FALSE(dos.Allocate(at_start + 1));
  EXPECT_EQ(dos.free_memory(), at_start);  // a refusal takes nothing
  ASSERT_TRUE(dos.Allocate(at_start - 1000));
  EXPECT_FALSE(dos.Allocate(1001));
  EXPECT_TRUE(dos.Allocate(1000));  // exactly what is left
  EXPECT_EQ(dos.free_memory(), 0u);
  EXPECT_FALSE(dos.Allocate(1));
  EXPECT_TRUE(dos.Allocate(0));
  // One call gives back both allocations, at_start - 1000 and 1000 bytes: the accounting is by
  // amount, not by block.
  dos.Free(at_start);
  EXPECT_EQ(dos.free_memory(), at_start);
}

TEST(DosTest, ClosingAHandleNotOpenOrOutOfRangeIsRefused) {
  testing_support::TestMachine m;
  pc::Dos& dos = m.machine.dos;
  // The program has its interrupt handlers in place while it closes its streams.
  const auto handler = std::make_shared<const std::function<void(const pc::CriticalError&)>>(
      [](const pc::CriticalError&) {});
  dos.SetVector(0x00, handler);
  const auto con = dos.Open("CON", 1);
  ASSERT_TRUE(con.ok());
  EXPECT_EQ(dos.Close(con.value), pc::DosError::kNone);
  // The first handle was open a moment ago, and kMaxHandles is the first number past the table.
  // The checks after the loop show that the refused calls left the open count and the vector
  // alone.
  for (std::uint16_t handle : {con.value, std::uint16_t{19}, std::uint16_t{pc::Dos::kMaxHandles},
                               std::uint16_t{0xFFFF}}) {
    EXPECT_EQ(dos.Close(handle), pc::DosError::kInvalidHandle) << handle;
    EXPECT_EQ(dos.ExtendedError(), pc::DosError::kInvalidHandle) << handle;
  }
  EXPECT_EQ(dos.open_handles(), 5);
  EXPECT_EQ(dos.GetVector(0x00), handler);
  EXPECT_EQ(dos.Open("CON", 1).value, con.value);  // the slot is free again, and only once
}

}  // namespace
