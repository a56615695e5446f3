// What the host asks of the page it runs in: the functions of page_library.js,
// imported into the WebAssembly module. The two waits suspend the program (Asyncify)
// and resume it from the browser's event loop, so the page never stops responding.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// The 16 colours, `count` records of `stride` bytes each starting red, green, blue.
void web_set_palette(const std::uint8_t* colours, int count, int stride);
// The glyph of each of the `count` character bytes, as a Unicode code point: what the
// page's text of the screen is written in.
void web_set_code_page(const char32_t* glyphs, int count);
// A picture the program shows, for the page's text of the screen: its short name and
// its description (UTF-8, `*_size` bytes each). The rows that follow are its own.
void web_add_picture(const char* name, int name_size, const char* description, int description_size);
// A row of the picture added last: the character bytes it shows, by which the page
// knows the picture on the screen.
void web_add_picture_row(const std::uint8_t* characters, int size);
// Shows a frame as the core composed it: the 80 x 25 cells (a character and an
// attribute byte each, row by row, the blanks already spaces) and the cursor, its
// cell and its top and bottom scan lines of the 16 (a top of -1: no cursor).
void web_present(const std::uint8_t* cells, int cursor_row, int cursor_column, int cursor_top, int cursor_bottom);
// Sounds the PC speaker's beep `count` times, for the console's BELs.
void web_ring_bell(int count);
// Returns once a key is waiting, or after `timeout_ms` (never when negative).
void web_wait_for_key(int timeout_ms);
// The next key as the bytes a terminal sends for it, at most `capacity` of them into
// `bytes`; 0 when no key is waiting.
int web_take_key(std::uint8_t* bytes, int capacity);
// The run has ended: the page keeps its last frame and offers to run again, and
// returns when the person asks for it.
void web_wait_to_run_again();

}
