#!/usr/bin/env python3
"""Packs a land/water raster into the LANDMAP source file that UNPACKMAP reads.

Input: 1800 x 900 bytes of 0 (water) or 1 (land), south row first and west
first within a row, as `gmt grd2xyz -ZBLu` writes them (make_worldmap.sh
produces it). The raster is checked, packed with the map's run-length code,
unpacked again with the same byte-wise algorithm the program uses and compared,
and written as a C++ source file with the constant LANDMAP (header and runs).

Run-length code: the bits of the world bitmap (rows of ((width + 31) / 32) * 4
bytes, most significant bit first, padding bits included) are cut into runs of
alternating value, starting with 0. A run byte 0..250 is a run length; after a
250 the value does not alternate, so longer runs are 250s and a remainder, and a
run of exactly 250 before a change is 250, 0. A byte 251..255 ends the data;
this packer writes 255. Padding bits repeat the last pel of their row, which
adds no runs.
"""

import argparse
import struct
import sys
import zlib

WIDTH = 1800
HEIGHT = 900
PLANES = 1
ROW_BYTES = (WIDTH + 31) // 32 * 4
ROW_BITS = ROW_BYTES * 8
MAP_BYTES = ROW_BYTES * HEIGHT
END_BYTE = 255
LONGEST_RUN = 250

# Plausibility limits for the Earth at this resolution.
LAND_SHARE_RANGE = (0.30, 0.37)
MAX_RUN_BYTES = 40000


def fail(message):
    print("pack_worldmap: " + message, file=sys.stderr)
    sys.exit(1)


def read_raster(path):
    """Returns the raster bytes after checking size and values."""
    with open(path, "rb") as f:
        raster = f.read()
    if len(raster) != WIDTH * HEIGHT:
        fail(f"{path}: {len(raster)} bytes, expected {WIDTH * HEIGHT}")
    if raster.translate(None, b"\x00\x01"):
        fail(f"{path}: values other than 0 and 1")
    return raster


def check_raster(raster):
    """Checks the facts the program relies on; returns the land share."""
    row0 = raster[0:WIDTH]
    top = raster[(HEIGHT - 1) * WIDTH:HEIGHT * WIDTH]
    if row0.count(1) != WIDTH:
        fail("row 0 (the south pole) is not all land")
    if top.count(0) != WIDTH:
        fail(f"row {HEIGHT - 1} (the north pole) is not all water")
    share = raster.count(1) / (WIDTH * HEIGHT)
    if not LAND_SHARE_RANGE[0] <= share <= LAND_SHARE_RANGE[1]:
        fail(f"land share {share:.4f} outside {LAND_SHARE_RANGE}")
    return share


def bitmap_bits(raster):
    """The bitmap's bits as a bytes object of 0/1, one row after the other,
    each row's padding repeating its last pel."""
    pad = ROW_BITS - WIDTH
    rows = []
    for r in range(HEIGHT):
        row = raster[r * WIDTH:(r + 1) * WIDTH]
        rows.append(row + row[-1:] * pad)
    return b"".join(rows)


def runs_of(bits):
    """Maximal runs as lengths, alternating from value 0 (a first run of 0
    when the bits start with 1)."""
    runs = []
    value = 0
    i = 0
    n = len(bits)
    while i < n:
        j = i
        while j < n and bits[j] == value:
            j += 1
        runs.append(j - i)
        i = j
        value ^= 1
    return runs


def encode(runs):
    """Run bytes for the runs, ending with the end byte."""
    out = bytearray()
    for index, length in enumerate(runs):
        last = index == len(runs) - 1
        while length > LONGEST_RUN:
            out.append(LONGEST_RUN)
            length -= LONGEST_RUN
        out.append(length)
        if length == LONGEST_RUN and not last:
            out.append(0)  # a 250 keeps the value; switch explicitly
    out.append(END_BYTE)
    return bytes(out)


def unpack(runs_bytes):
    """The program's decoder, byte by byte: whole bytes stored directly, only
    the partial bytes at run boundaries shifted bit by bit."""
    out = bytearray(MAP_BYTES)
    pos = 0
    free = 0
    bit = 0
    whole = 0x00
    for run in runs_bytes:
        if run > LONGEST_RUN:
            break
        n = run
        if n < free:
            out[pos] = ((out[pos] << n) | (bit * ((1 << n) - 1))) & 0xFF
            free -= n
        else:
            if free > 0:
                out[pos] = ((out[pos] << free) | (bit * ((1 << free) - 1))) & 0xFF
                n -= free
                pos += 1
                free = 0
            for _ in range(n // 8):
                out[pos] = whole
                pos += 1
            rest = n % 8
            if rest:
                out[pos] = ((out[pos] << rest) | (bit * ((1 << rest) - 1))) & 0xFF
                free = 8 - rest
        if run != LONGEST_RUN:  # the run byte as read, not what is left of it
            bit ^= 1
            whole ^= 0xFF
    if pos != MAP_BYTES or free != 0:
        fail(f"decoder stopped at byte {pos} with {free} bits free")
    return bytes(out)


def pack_bits(bits):
    """The bitmap bytes of a 0/1 bit sequence, most significant bit first."""
    out = bytearray(len(bits) // 8)
    for i in range(len(out)):
        b = 0
        for bit in bits[i * 8:i * 8 + 8]:
            b = (b << 1) | bit
        out[i] = b
    return bytes(out)


def write_png(path, raster):
    """A preview: north up, land green, water blue, one pixel per pel."""
    land = b"\x2e\x8b\x57"
    water = b"\x1e\x3c\x96"
    lines = []
    for r in range(HEIGHT - 1, -1, -1):
        row = raster[r * WIDTH:(r + 1) * WIDTH]
        lines.append(b"\x00" + b"".join(land if v else water for v in row))
    data = zlib.compress(b"".join(lines), 9)

    def chunk(kind, body):
        crc = zlib.crc32(kind + body) & 0xFFFFFFFF
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc)

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) +
                chunk(b"IEND", b""))


def write_source(path, landmap, source_note, share, run_count):
    header_bytes = len(landmap) - run_count - 1
    lines = [
        "// The packed world map LANDMAP: land (1) and water (0) of the whole Earth,",
        f"// {WIDTH} x {HEIGHT} pels of 0.2 degree, row 0 at the south pole, pel 0 of",
        "// a row at 180 degrees west, packed with the run-length code that UNPACKMAP",
        f"// reads: a {header_bytes}-byte header (width, height, planes as little-endian",
        f"// 32-bit integers), {run_count} run bytes and the end byte 255.",
        f"// Land share {share * 100:.2f} %.",
        "//",
        "// Generated by tools/make_worldmap.sh; do not edit by hand.",
        "//",
    ]
    lines += ["// " + s if s else "//" for s in source_note]
    lines += [
        "//",
        "// Licence: the shoreline data are distributed under the GNU Lesser General",
        "// Public License, version 3 or later (LGPL-3+). This file is derived from",
        "// them and is distributed under the same licence.",
        '#include "earthmap/world_map.h"',
        "",
        "namespace {",
        "",
        "// clang-format off",
        "constexpr uint8_t kLandmapBytes[] = {",
        "    // width, height, planes",
        "    " + ", ".join(str(b) for b in landmap[:header_bytes]) + ",",
        "    // runs",
    ]
    per_line = 20
    for i in range(header_bytes, len(landmap), per_line):
        lines.append("    " + ", ".join(str(b) for b in landmap[i:i + per_line]) + ",")
    lines += [
        "};",
        "// clang-format on",
        "",
        "} // namespace",
        "",
        "constinit const std::span<const uint8_t> LANDMAP{kLandmapBytes};",
        "",
    ]
    with open(path, "w") as f:
        f.write("\n".join(lines))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("raster", help="1800 x 900 bytes of 0/1, south row first")
    parser.add_argument("output", help="C++ source file to write")
    parser.add_argument("--source-note", action="append", default=[],
                        help="a line naming where the raster came from (repeatable)")
    parser.add_argument("--preview", help="also write a PNG preview here")
    args = parser.parse_args()

    raster = read_raster(args.raster)
    share = check_raster(raster)
    bits = bitmap_bits(raster)
    runs_bytes = encode(runs_of(bits))
    run_count = len(runs_bytes) - 1
    if run_count > MAX_RUN_BYTES:
        fail(f"{run_count} run bytes, more than the expected at most {MAX_RUN_BYTES}")
    if unpack(runs_bytes) != pack_bits(bits):
        fail("unpacking the packed map does not give the raster back")

    landmap = struct.pack("<iii", WIDTH, HEIGHT, PLANES) + runs_bytes
    write_source(args.output, landmap, args.source_note, share, run_count)
    if args.preview:
        write_png(args.preview, raster)
    print(f"pack_worldmap: {WIDTH} x {HEIGHT}, land {share * 100:.2f} %, "
          f"{run_count} run bytes, {len(landmap)} bytes in all -> {args.output}")


if __name__ == "__main__":
    main()
