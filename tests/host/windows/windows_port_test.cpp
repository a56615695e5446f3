/*
 * Runs WindowsPort over real anonymous pipes, the test holding the far ends and playing the slow,
 * silent or departed peer. Wait says which side is ready, ReadInput and WriteOutput then act on
 * it, and a transfer begun in one call may finish in a later one. A writer that has gone is read
 * as kEnd, while a reader that has gone ends the run by a pc::HostExit. Limits and sleeps are in
 * real time.
 */
#include "host/windows/windows_port.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cstdint>
#include <thread>
#include <vector>

#include "pc/host.h"

namespace host {
namespace {

using namespace std::chrono_literals;
using Ready = hosting::Port::Ready;

// An anonymous pipe whose other end the test holds.
struct Pipe {
  // Size 0 asks Windows for its default buffer, which the 64 KiB write of the output test has to
  // exceed.
  Pipe() { CreatePipe(&read, &write, nullptr, 0); }
  ~Pipe() {
    Close(read);
    Close(write);
  }
  // Clears the caller's handle, so that a test may close one end early without the destructor
  // closing it a second time.
  static void Close(HANDLE& handle) {
    if (handle != nullptr) CloseHandle(handle);
    handle = nullptr;
  }
  // Peeking counts the bytes without taking them; 0 is also the answer when the peek fails.
  DWORD held() const {
    DWORD available = 0;
    PeekNamedPipe(read, nullptr, 0, nullptr, &available, nullptr);
    return available;
  }
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

void Put(HANDLE pipe, const char* bytes) {
  DWORD written = 0;
  WriteFile(pipe, bytes, static_cast<DWORD>(std::strlen(bytes)), &written, nullptr);
}

TEST(WindowsPortTest, InputIsReadAByteAtATimeAndAWaitForAnEmptyPipeWaitsForItsByte) {
  Pipe input, output;
  WindowsPort port(input.read, output.write);
  std::uint8_t byte = 0;
  EXPECT_FALSE(port.Wait({.input = true}, port.Now()).input) << "a look at an empty pipe";
  EXPECT_FALSE(port.Wait({.input = true}, port.Now() + 50ms).input) << "a wait that runs out";
  // The read begun by that wait is still under way, and takes the byte that comes.
  std::thread writer([&] {
    std::this_thread::sleep_for(100ms);
    Put(input.write, "xyz");
  });
  EXPECT_TRUE(port.Wait({.input = true}, std::nullopt).input);
  writer.join();
  ASSERT_EQ(port.ReadInput(byte), hosting::Port::Read::kByte);
  EXPECT_EQ(byte, 'x');
  EXPECT_TRUE(port.Wait({.input = true}, port.Now()).input) << "a look at a pipe that holds bytes";
  ASSERT_EQ(port.ReadInput(byte), hosting::Port::Read::kByte);
  EXPECT_EQ(byte, 'y');
  // Three bytes came and two were read, so one left shows that the port does not read ahead.
  EXPECT_EQ(input.held(), 1u) << "the bytes after the one asked for stay in the pipe";
  // Takes the z, so that the close below leaves a pipe with nothing before its end.
  ASSERT_EQ(port.ReadInput(byte), hosting::Port::Read::kByte);
  Pipe::Close(input.write);
  EXPECT_TRUE(port.Wait({.input = true}, port.Now()).input) << "a pipe whose writer has gone says so at once";
  EXPECT_EQ(port.ReadInput(byte), hosting::Port::Read::kEnd);
}

TEST(WindowsPortTest, AWriteToAFullPipeIsUnderWayUntilItsReaderTakesAndTheRunEndsWhereItGoes) {
  Pipe input, output;
  WindowsPort port(input.read, output.write);
  const std::vector<std::uint8_t> bytes(1 << 16, 'r');  // more than the pipe holds
  EXPECT_TRUE(port.Wait({.output = true}, port.Now()).output) << "nothing under way: a write can begin";
  // The 0 does not mean that the bytes were refused: the caller hands the same ones again, and the
  // call after the reader has emptied the pipe returns their full 65536.
  EXPECT_EQ(port.WriteOutput(bytes), 0u) << "under way";
  EXPECT_FALSE(port.Wait({.output = true}, port.Now() + 50ms).output) << "nobody reads";
  std::thread reader([&] {
    std::vector<char> chunk(bytes.size());
    for (DWORD taken = 0, n = 0; taken < bytes.size(); taken += n)
      if (!ReadFile(output.read, chunk.data(), static_cast<DWORD>(chunk.size()), &n, nullptr)) return;
  });
  EXPECT_TRUE(port.Wait({.output = true}, std::nullopt).output);
  EXPECT_EQ(port.WriteOutput(bytes), bytes.size()) << "the bytes handed again are the ones under way";
  reader.join();
  Pipe::Close(output.read);
  // The call that meets the closed pipe need not be the first, so this tries up to 100 times,
  // waiting at most 100 ms before each. A HostExit with a signal other than 0, or none at all,
  // counts as failure.
  const auto ends = [&] {
    for (int tries = 0; tries < 100; ++tries) {
      port.Wait({.output = true}, port.Now() + 100ms);
      try {
        port.WriteOutput(bytes);
      } catch (const pc::HostExit& exit) {
        return exit.signal == 0;
      }
    }
    return false;
  };
  EXPECT_TRUE(ends()) << "a pipe whose reader has gone ends the run quietly";
}

TEST(WindowsPortTest, AWaitForKeysWithoutAConsoleOfTheProgramsEndsTheRunButOneWithALimitRunsOut) {
  Pipe input, output;
  WindowsPort port(input.read, output.write);  // keys from a pipe: none from the console
  EXPECT_FALSE(port.Wait({.display = true}, port.Now() + 20ms).any());
  // With no limit and no console to give a key, nothing could end this wait, so the port throws;
  // the 0 below shows that no signal was behind it.
  EXPECT_THROW(port.Wait({.display = true}, std::nullopt), pc::HostExit);
  EXPECT_EQ(port.TakeEvents().end_signal, 0);
}

}  // namespace
}  // namespace host
