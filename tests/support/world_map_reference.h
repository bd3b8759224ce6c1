// A plain bit-by-bit decoder of packed world-map runs, for checking UNPACKMAP
// (tests and the fuzz target). Slow and obviously right: the bitmap starts as
// water and every bit of a land run is set one at a time, until an end byte,
// the end of the runs or a full bitmap.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "earthmap/world_map.h"

// Little-endian header of a packed map.
inline std::vector<uint8_t> PackedHeader(int32_t width, int32_t height, int32_t planes) {
    std::vector<uint8_t> bytes;
    for (int32_t field : {width, height, planes})
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(field) >> shift));
    return bytes;
}

// A packed map of the program's size with the given run bytes.
inline std::vector<uint8_t> PackedMap(std::span<const uint8_t> runs) {
    std::vector<uint8_t> bytes = PackedHeader(WORLD_WIDTH, WORLD_HEIGHT, 1);
    bytes.insert(bytes.end(), runs.begin(), runs.end());
    return bytes;
}

// The world bitmap that the run bytes (after the header) describe.
inline std::vector<uint8_t> ReferenceUnpack(std::span<const uint8_t> runs) {
    std::vector<uint8_t> out(WORLD_BITMAP_BYTES, 0);
    const std::size_t totalBits = WORLD_BITMAP_BYTES * 8;
    std::size_t bitIndex = 0;
    int value = 0;
    for (uint8_t run : runs) {
        if (run > 250) break;
        const std::size_t end = std::min(bitIndex + run, totalBits);
        if (value == 0) // the bitmap starts as water
            bitIndex = end;
        for (; bitIndex < end; bitIndex++)
            out[bitIndex / 8] |= static_cast<uint8_t>(0x80 >> (bitIndex % 8));
        if (bitIndex == totalBits) break;
        if (run != 250) value ^= 1;
    }
    return out;
}
