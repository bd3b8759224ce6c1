// Fuzz target for UNPACKMAP. Each input is unpacked three ways: as a whole
// packed map (header checks included); as the runs behind a valid header, so
// that every input reaches the decoder; and, after its first byte, behind a
// valid header and a long stretch of 250-bit runs whose length that first byte
// chooses, so that short inputs reach the end of the bitmap from either side.
// AddressSanitizer catches any read past the input or write past the bitmap;
// the unpacked bitmap must equal the one a plain bit-by-bit decoder makes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "earthmap/world_map.h"
#include "support/world_map_reference.h"

namespace {

// Runs of 250 bits that fill the bitmap but for 126 runs' worth (31,600 bits).
constexpr std::size_t kNearEndRuns = WORLD_BITMAP_BYTES * 8 / 250 - 126;

// Unpacks the runs behind a valid header, from an exact-size copy so that any
// read past their end is caught, and compares with the bit-by-bit decoder.
void CheckRuns(std::span<const uint8_t> runs) {
    const std::vector<uint8_t> packed = PackedMap(runs);
    auto exact = std::make_unique<uint8_t[]>(packed.size());
    std::memcpy(exact.get(), packed.data(), packed.size());
    WorldBitmap bitmap;
    if (UNPACKMAP({exact.get(), packed.size()}, bitmap) != UNPACK_DONE) {
        std::fprintf(stderr, "a valid header was refused\n");
        std::abort();
    }
    const std::vector<uint8_t> expected = ReferenceUnpack(runs);
    if (std::memcmp(bitmap.bits.get(), expected.data(), WORLD_BITMAP_BYTES) != 0) {
        std::fprintf(stderr, "bitmap differs from the bit-by-bit decoder\n");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::span<const uint8_t> input(data, size);

    WorldBitmap whole;
    const int rc = UNPACKMAP(input, whole);
    if ((rc == UNPACK_DONE) != (whole.bits != nullptr)) {
        std::fprintf(stderr, "result %d disagrees with the bitmap\n", rc);
        std::abort();
    }

    CheckRuns(input);

    if (!input.empty()) {
        std::vector<uint8_t> nearEnd(kNearEndRuns + input[0], 250);
        nearEnd.insert(nearEnd.end(), input.begin() + 1, input.end());
        CheckRuns(nearEnd);
    }
    return 0;
}
