"""Whether the arm64 half of a Mach-O binary carries a code signature that still holds:
arm64 macOS runs nothing whose pages differ from the hashes its signature lists, and
a step after the link (a strip, say) changes the pages without signing anew. Reads
the universal (fat) or thin file, finds the arm64 slice, and checks every page hash of
its CodeDirectory. Usage: macho_signature.py BINARY. It checks what the kernel checks
of an ad-hoc signature, the page hashes; not a certificate, which there is none of."""

import hashlib
import struct
import sys

FAT_MAGIC = 0xCAFEBABE
MH_MAGIC_64 = 0xFEEDFACF
CPU_TYPE_ARM64 = 0x0100000C
LC_CODE_SIGNATURE = 0x1D
CSMAGIC_EMBEDDED_SIGNATURE = 0xFADE0CC0
CSMAGIC_CODEDIRECTORY = 0xFADE0C02
CSSLOT_CODEDIRECTORY = 0
HASHES = {1: hashlib.sha1, 2: hashlib.sha256}


def arm64_slice(data):
    """The arm64 image within `data`, a universal or a thin Mach-O file."""
    if struct.unpack_from(">I", data)[0] == FAT_MAGIC:
        (count,) = struct.unpack_from(">I", data, 4)
        for n in range(count):
            cpu, _, offset, size, _ = struct.unpack_from(">iiIII", data, 8 + 20 * n)
            if cpu == CPU_TYPE_ARM64:
                return data[offset:offset + size]
        raise SystemExit("no arm64 slice")
    return data


def signature(image):
    """The code signature's bytes, from the LC_CODE_SIGNATURE load command."""
    magic, cpu, _, _, commands, _, _, _ = struct.unpack_from("<IiiIIIII", image)
    if magic != MH_MAGIC_64 or cpu != CPU_TYPE_ARM64:
        raise SystemExit("the slice is no arm64 Mach-O image")
    at = 32
    for _ in range(commands):
        command, size = struct.unpack_from("<II", image, at)
        if command == LC_CODE_SIGNATURE:
            offset, length = struct.unpack_from("<II", image, at + 8)
            return image[offset:offset + length]
        at += size
    raise SystemExit("the arm64 slice is not signed")


def check(image):
    blob = signature(image)
    magic, _, count = struct.unpack_from(">III", blob)
    if magic != CSMAGIC_EMBEDDED_SIGNATURE:
        raise SystemExit("the signature is no embedded signature")
    for n in range(count):
        slot, offset = struct.unpack_from(">II", blob, 12 + 8 * n)
        if slot == CSSLOT_CODEDIRECTORY:
            break
    else:
        raise SystemExit("the signature has no code directory")
    (magic, _, _, _, hash_offset, _, _, slots, code_limit, hash_size, hash_type, _, page_shift) = \
        struct.unpack_from(">IIIIIIIIIBBBB", blob, offset)
    if magic != CSMAGIC_CODEDIRECTORY or hash_type not in HASHES:
        raise SystemExit("the code directory is not one this check reads")
    page = 1 << page_shift
    for n in range(slots):
        start = n * page
        expected = blob[offset + hash_offset + n * hash_size:offset + hash_offset + (n + 1) * hash_size]
        if HASHES[hash_type](image[start:min(start + page, code_limit)]).digest() != expected:
            raise SystemExit(f"page {n} of {slots} differs from its signed hash")
    return slots


def main():
    with open(sys.argv[1], "rb") as f:
        slots = check(arm64_slice(f.read()))
    print(f"arm64: signed, all {slots} page hashes hold")


if __name__ == "__main__":
    main()
