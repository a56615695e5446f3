#!/usr/bin/env python3
"""Makes the page's glyph data: the PC's 8 x 16 character generator, 256 glyphs of
16 bytes (one a scan line, the leftmost pixel in the top bit), in character order.

  make_glyphs.py VGA_CP865_FONT FILL_FONT OUT

The glyphs come from the VGA's own 8 x 16 font as Debian's console-data ships it in
code page 865, which is code page 437 but for three bytes. Those three come, by
their code page 437 character, from a second font of the same design that carries a
Unicode table. Both are PSF1 files, gzipped.
"""
import gzip
import struct
import sys

PSF1_MAGIC = b"\x36\x04"
PSF1_MODE_512 = 0x01
PSF1_MODE_HAS_TABLE = 0x06
PSF1_SEPARATOR = 0xFFFF
PSF1_SEQUENCE_START = 0xFFFE
GLYPH_HEIGHT = 16

# byte: (its character in code page 437, in code page 865)
CP865_DIFFERS = {
    0x9B: ("\u00A2", "\u00F8"),  # cent sign, o with stroke
    0x9D: ("\u00A5", "\u00D8"),  # yen sign, O with stroke
    0xAF: ("\u00BB", "\u00A4"),  # right guillemet, currency sign
}


def read_psf1(path):
    """The glyphs of a PSF1 font and its table of code point -> glyph index."""
    data = gzip.open(path).read()
    if data[:2] != PSF1_MAGIC:
        sys.exit(f"{path}: not a PSF1 font")
    mode, height = data[2], data[3]
    if height != GLYPH_HEIGHT:
        sys.exit(f"{path}: glyphs are {height} lines high, not {GLYPH_HEIGHT}")
    count = 512 if mode & PSF1_MODE_512 else 256
    glyphs = [data[4 + height * i:4 + height * (i + 1)] for i in range(count)]
    table = {}
    if mode & PSF1_MODE_HAS_TABLE:
        rest = data[4 + height * count:]
        glyph = 0
        in_sequence = False  # a combining sequence names no single character
        for (value,) in struct.iter_unpack("<H", rest[:len(rest) // 2 * 2]):
            if value == PSF1_SEPARATOR:
                glyph += 1
                in_sequence = False
            elif value == PSF1_SEQUENCE_START:
                in_sequence = True
            elif not in_sequence:
                table.setdefault(value, glyph)
    return glyphs, table


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: make_glyphs.py VGA_CP865_FONT FILL_FONT OUT")
    base, _ = read_psf1(sys.argv[1])
    fill, fill_table = read_psf1(sys.argv[2])
    out = bytearray()
    for byte in range(256):
        if byte in CP865_DIFFERS:
            character = CP865_DIFFERS[byte][0]
            if ord(character) not in fill_table:
                sys.exit(f"{sys.argv[2]}: has no glyph for U+{ord(character):04X}")
            out += fill[fill_table[ord(character)]]
        else:
            out += base[byte]
    with open(sys.argv[3], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
