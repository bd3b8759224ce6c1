// The world map: land and water of the whole Earth.
//
// The program carries the map packed (LANDMAP, world_map_data.cpp) and the
// drawing thread unpacks it once, with UNPACKMAP, into the world bitmap: 1800 x
// 900 pels of 0.2 degree, one bit a pel (1 land, 0 water), rows padded to a
// multiple of 4 bytes. Row 0 is the southernmost (latitude -90), row 899 the
// northernmost; pel 0 of a row lies at longitude -180 and pels go east. The
// bitmap is never changed afterwards, so any thread may read it.
//
// Packed form: width, height and planes as little-endian signed 32-bit
// integers, then run bytes. A run byte 0..250 is a run of that many bits;
// runs alternate between 0 and 1, starting with 0, except that after a 250 the
// value stays the same. A byte 251..255 ends the runs. The runs cover every bit
// of the bitmap, row padding included.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

constexpr int32_t WORLD_WIDTH = 1800;                            // pels per row
constexpr int32_t WORLD_HEIGHT = 900;                            // rows
constexpr int32_t WORLD_ROW_BYTES = (WORLD_WIDTH + 31) / 32 * 4; // 228
constexpr std::size_t WORLD_BITMAP_BYTES =
    static_cast<std::size_t>(WORLD_ROW_BYTES) * WORLD_HEIGHT; // 205,200

// The packed map built into the program.
extern const std::span<const uint8_t> LANDMAP;

// The unpacked map. Empty (bits null) until UNPACKMAP fills it.
struct WorldBitmap {
    std::unique_ptr<uint8_t[]> bits; // WORLD_BITMAP_BYTES, row after row from row 0
};

// Result codes of UNPACKMAP.
constexpr int UNPACK_DONE = 0;
constexpr int UNPACK_TOO_MANY_PLANES = -1; // planes above 1
constexpr int UNPACK_WIDTH_NOT_BYTES = -2; // width not a multiple of 8
constexpr int UNPACK_UNEXPECTED_SIZE = -3; // not 1800 x 900
constexpr int UNPACK_NO_MEMORY = -4;       // the bitmap could not be allocated
constexpr int UNPACK_SHORT_HEADER = -5;    // fewer bytes than the header needs

// Unpacks a packed map into `bitmap`. Checks the header (planes, then width,
// then size) and allocates the bitmap; each failure passes its message to
// DiagPrint whatever the diagnostic switches say, returns its negative code and
// leaves `bitmap` unchanged. With `diag` (the DIAG switch), traces the
// allocation and the time the unpack took. The runs need not be well formed: runs beyond the end of
// the bitmap are dropped, and the bits of a stream that ends early (no end
// byte, or too few runs) are followed by water. Returns UNPACK_DONE.
int UNPACKMAP(std::span<const uint8_t> packed, WorldBitmap &bitmap, bool diag = false);

// Unpacks the built-in LANDMAP; result codes as above.
int UNPACKMAP(WorldBitmap &bitmap, bool diag = false);

// Whether pel (column, row) of an unpacked world bitmap is land.
// column 0..WORLD_WIDTH-1 from longitude -180 eastward, row 0..WORLD_HEIGHT-1
// from latitude -90 northward. A pel outside the map, or of a bitmap not
// unpacked, is water.
inline bool WorldPelIsLand(const WorldBitmap &bitmap, int32_t column, int32_t row) {
    if (bitmap.bits == nullptr) return false;
    if (column < 0 || column >= WORLD_WIDTH || row < 0 || row >= WORLD_HEIGHT) return false;
    const uint8_t byte = bitmap.bits[static_cast<std::size_t>(row) * WORLD_ROW_BYTES + column / 8];
    return (byte >> (7 - column % 8)) & 1;
}
