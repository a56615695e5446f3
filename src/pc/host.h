// The seam to the real world: everything the machine needs from whoever runs it (a
// host on a terminal, a console window or a web page, or a test host that scripts
// keys and captures output), and what the entry that drives a host must do. This
// file is the whole contract: a new host needs no other.
//
// One thread. The machine calls the host only from inside the program's own calls
// (a key check, a read, a write), never from a signal handler or another thread,
// and the host never calls the program. The machine does no I/O of its own.
//
// Presenting. The host shows the machine's screen (the video cells, the cursor's
// place, shape and visibility) on the real one, read through the HostView it is
// handed and nothing else of the machine. The program never pauses between
// the moments it waits, so what a person can see is what stands when it waits; the
// host presents at exactly those moments:
//   - in PumpKeys with Wait::kBriefly or Wait::kUntilKey, before it waits: the
//     program has just found the key buffer empty;
//   - in ReadStdinByte, before a read of redirected input that may block;
//   - in Finish, once at the end.
// While it waits it may present again (a window resized, a process continued after
// a stop), for the screen is the same. PumpKeys with Wait::kNo never presents.
//
// What is shown, on every host alike:
//   - nothing at all until Video::touched(): a program that ends before it draws
//     leaves the real screen as it was;
//   - the cells at the top-left of the real window; the characters NUL (00h) and
//     FFh show as blanks, as on the PC;
//   - where the window is smaller than 80 x 24 (row 25 may go), what fits, and in
//     its last row the size notice in bright white on red ("Window 60 x 20 is too
//     small: needs 80 x 24"); the cursor only where it is visible and inside what
//     is shown. The portable core composes this once (hosting/frame.h) for every host.
//
// Bells. The console driver counts the BELs written to it (Machine::con.bells(),
// which only grows); the screen itself shows nothing for them. The host keeps the
// count it has rung and, when it presents, rings the new ones with the frame they
// came with. None is rung twice; a host without a bell may show them otherwise or
// let them pass.
//
// Ending a run that cannot go on. When a signal ends the process, the terminal
// (console, page) goes away, or the program waits for a key that can never come,
// the host throws HostExit from whichever of ReadStdinByte, WriteStdout or PumpKeys
// it is in. The machine catches nothing and the program only its own two ends (the
// normal end and the fatal error report), so it passes through both untouched,
// leaving the machine as it stood, up to the entry, which alone catches it.
//
// The entry, each host's main, in this order:
//
//   SomeHost host;               // first, so that it outlives the machine
//   pc::Machine machine(host);   // asks the three questions below, then Attach
//   try {
//     const int exit_code = app::RunQvxnfo(machine);
//     host.Finish();
//     return exit_code;
//   } catch (const pc::HostExit& exit) {
//     host.Finish();
//     if (exit.signal != 0) { /* the signal's default action: it does not return */ }
//     return pc::HostExit::kExitCode;
//   }
//
// The end gives the real screen back as the user had it: the last frame stays, the
// cursor shown at the machine's cursor, and the pen (the colours later text is
// written in) the user's own again: a terminal's SGR 0, the console's attribute as it
// was found. The cells already drawn keep their colours.
//
// The host's destructor runs once the machine is gone and must not reach it; when
// Finish never ran (an exception that no one catches), it gives back what needs no
// frame: the terminal's modes, the cursor shown.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "pc/console_driver.h"
#include "pc/video.h"

namespace pc {

class Keyboard;

// What a host may read of the machine, and all of it: the video (cells, cursor,
// palette loads, touched()) and the count of BELs the console driver was written.
class HostView {
 public:
  HostView(const Video& video, const ConsoleDriver& console) : video_(video), console_(console) {}
  const Video& video() const { return video_; }
  int bells() const { return console_.bells(); }  // only grows

 private:
  const Video& video_;
  const ConsoleDriver& console_;
};

// The one type a host throws to end a run; every host and every entry share it, so
// that what passes through the program is the same whoever runs it.
struct HostExit {
  static constexpr int kExitCode = 1;  // never 0: the run did not reach its end
  int signal = 0;  // a <csignal> number whose default action then ends the process; 0: none
};

class Host {
 public:
  enum class Wait {
    kNo,        // take what has already arrived: no wait, no presenting
    kBriefly,   // a key check found the buffer empty: may wait a short bounded time
                // (the program polls in a loop), returning as soon as a key is in it
    kUntilKey,  // a read found it empty: return only once a key is in the buffer,
                // or throw HostExit when none can come
  };

  virtual ~Host() = default;

  // Asked while the machine is being built, before Attach, and taken as fixed for
  // the whole run. Whether handle 0 / handle 1 are the console (the keyboard and
  // screen the host presents) or redirected to a file, pipe or device.
  virtual bool StdinIsConsole() const = 0;
  virtual bool StdoutIsConsole() const = 0;
  // Whether the keyboard delivers the enhanced keyboard's keys (F11, F12, grey keys).
  virtual bool HasEnhancedKeyboard() const = 0;

  // Called once, by the machine's constructor once all its parts are built, before
  // any call below: the screen to present. What it refers to stays alive until the
  // entry's Finish has returned. The host fills the machine's keyboard only through
  // the Keyboard that PumpKeys is handed.
  virtual void Attach(const HostView& screen) = 0;

  // One byte of redirected standard input; nullopt at its end or on a read error,
  // which end the program normally. Presents before it waits for more input.
  virtual std::optional<std::uint8_t> ReadStdinByte() = 0;
  // Bytes for redirected standard output, unchanged and in order. True once they are
  // all written; false when they could not be (the write request then fails, and
  // the program ends with its report). A host may instead throw HostExit, as for a
  // reader that has gone away (a closed pipe), which ends the run quietly.
  virtual bool WriteStdout(std::span<const std::uint8_t> bytes) = 0;
  // Turns what the user typed into key events for the BIOS buffer, in the order
  // typed. Bytes a terminal sends that are not keys (answers to queries, reports)
  // never become keys.
  virtual void PumpKeys(Keyboard& keyboard, Wait wait) = 0;

  // Called by the entry, never by the machine: once the program has returned, or a
  // HostExit has reached the entry. The machine is still alive. Presents the last
  // frame without the size notice, rings the bells still due, and gives the
  // terminal back as it was found: its modes and keyboard protocol restored, the
  // cursor shown at the machine's cursor, the pen the user's own, and no answer to a
  // query of the host's left to reach the shell as typed text. Every wait in it is
  // bounded: what a terminal that has stopped reading or gone away does not take
  // is dropped. Throws nothing; a second call does nothing.
  virtual void Finish() = 0;
};

}  // namespace pc
