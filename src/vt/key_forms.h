// The terminal's key sequences as data: for each form, the part that tells one key
// from another and the PC key it names. The key decoder includes these tables, and
// the page's build reads them line by line (src/host/web/make_key_forms.py), so every
// line between a table's #define and its end must be one ROW, or that build fails.
// Columns: code (a final byte or a number), key (a pc::Key), shift (whether the
// sequence itself says Shift is held).
#pragma once

// CSI [1;m] final and SS3 [m] final: one table for both introducers. The first row
// of a key is the form xterm sends for it.
#define QVXNFO_LETTER_FORMS(ROW)                                                     \
  ROW('A', kUp, false)                                                               \
  ROW('B', kDown, false)                                                             \
  ROW('C', kRight, false)                                                            \
  ROW('D', kLeft, false)                                                             \
  ROW('E', kKpBegin, false) /* keypad 5 with Num Lock off */                         \
  ROW('F', kEnd, false)                                                              \
  ROW('G', kKpBegin, false) /* the Linux console's keypad 5 */                       \
  ROW('H', kHome, false)                                                             \
  ROW('P', kF1, false)                                                               \
  ROW('Q', kF2, false)                                                               \
  ROW('R', kF3, false)                                                               \
  ROW('S', kF4, false)                                                               \
  ROW('Z', kTab, true) /* back tab */

// CSI number [;m] ~
#define QVXNFO_TILDE_FORMS(ROW)                                                      \
  ROW(1, kHome, false) /* tmux, Linux console */                                     \
  ROW(2, kInsert, false)                                                             \
  ROW(3, kDelete, false)                                                             \
  ROW(4, kEnd, false) /* tmux, Linux console */                                      \
  ROW(5, kPageUp, false)                                                             \
  ROW(6, kPageDown, false)                                                           \
  ROW(7, kHome, false) /* rxvt */                                                    \
  ROW(8, kEnd, false)  /* rxvt */                                                    \
  ROW(11, kF1, false)  /* rxvt */                                                    \
  ROW(12, kF2, false)  /* rxvt */                                                    \
  ROW(13, kF3, false)  /* rxvt, kitty */                                             \
  ROW(14, kF4, false)  /* rxvt */                                                    \
  ROW(15, kF5, false)                                                                \
  ROW(17, kF6, false)                                                                \
  ROW(18, kF7, false)                                                                \
  ROW(19, kF8, false)                                                                \
  ROW(20, kF9, false)                                                                \
  ROW(21, kF10, false)                                                               \
  ROW(23, kF11, false) /* also the Linux console's Shift+F1 */                       \
  ROW(24, kF12, false) /* also the Linux console's Shift+F2 */                       \
  ROW(25, kF3, true) /* the Linux console sends F13 to F20 for Shift+F3 to F10 */    \
  ROW(26, kF4, true)                                                                 \
  ROW(28, kF5, true)                                                                 \
  ROW(29, kF6, true)                                                                 \
  ROW(31, kF7, true)                                                                 \
  ROW(32, kF8, true)                                                                 \
  ROW(33, kF9, true)                                                                 \
  ROW(34, kF10, true)                                                                \
  ROW(57427, kKpBegin, false) /* kitty */

// CSI code [;m[:event]] u: kitty's reports of the keys that type no character.
// Codes of printable ASCII characters are the typewriter keys, and not here.
#define QVXNFO_KITTY_CODES(ROW)                                                      \
  ROW(9, kTab, false)                                                                \
  ROW(13, kEnter, false)                                                             \
  ROW(27, kEscape, false)                                                            \
  ROW(127, kBackspace, false)                                                        \
  ROW(57399, kKp0, false)                                                            \
  ROW(57400, kKp1, false)                                                            \
  ROW(57401, kKp2, false)                                                            \
  ROW(57402, kKp3, false)                                                            \
  ROW(57403, kKp4, false)                                                            \
  ROW(57404, kKp5, false)                                                            \
  ROW(57405, kKp6, false)                                                            \
  ROW(57406, kKp7, false)                                                            \
  ROW(57407, kKp8, false)                                                            \
  ROW(57408, kKp9, false)                                                            \
  ROW(57409, kKpDecimal, false)                                                      \
  ROW(57410, kKpDivide, false)                                                       \
  ROW(57411, kKpMultiply, false)                                                     \
  ROW(57412, kKpSubtract, false)                                                     \
  ROW(57413, kKpAdd, false)                                                          \
  ROW(57414, kKpEnter, false)                                                        \
  ROW(57417, kKpLeft, false)                                                         \
  ROW(57418, kKpRight, false)                                                        \
  ROW(57419, kKpUp, false)                                                           \
  ROW(57420, kKpDown, false)                                                         \
  ROW(57421, kKpPageUp, false)                                                       \
  ROW(57422, kKpPageDown, false)                                                     \
  ROW(57423, kKpHome, false)                                                         \
  ROW(57424, kKpEnd, false)                                                          \
  ROW(57425, kKpInsert, false)                                                       \
  ROW(57426, kKpDelete, false)                                                       \
  ROW(57427, kKpBegin, false)

// ESC [ [ final: the Linux console's F1 to F5.
#define QVXNFO_LINUX_FUNCTION_FORMS(ROW)                                             \
  ROW('A', kF1, false)                                                               \
  ROW('B', kF2, false)                                                               \
  ROW('C', kF3, false)                                                               \
  ROW('D', kF4, false)                                                               \
  ROW('E', kF5, false)
