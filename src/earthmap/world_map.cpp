// UNPACKMAP: turns the packed world map into the world bitmap.
//
// The decoder stores whole bytes of a run directly and builds bit by bit only
// the partial bytes where runs meet. The packed bytes are treated as outside
// data: whatever they hold, nothing is read past their end and nothing is
// written past the end of the bitmap.
#include "earthmap/world_map.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "diag/diag_print.h"

namespace {

constexpr std::size_t kHeaderBytes = 12;
constexpr uint8_t kLongestRun = 250; // a run byte that keeps the bit value; above it: end

// The signed little-endian 32-bit integer at `at`.
int32_t ReadInt32(std::span<const uint8_t> bytes, std::size_t at) {
    assert(at + 4 <= bytes.size());
    uint32_t v = static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
                 static_cast<uint32_t>(bytes[at + 2]) << 16 |
                 static_cast<uint32_t>(bytes[at + 3]) << 24;
    return static_cast<int32_t>(v);
}

// Checks width, height and planes in the order of their messages. Returns
// UNPACK_DONE or the failure's code after passing its message to DiagPrint.
int CheckHeader(int32_t width, int32_t height, int32_t planes) {
    if (planes > 1) {
        DiagPrint("TERROVA can only handle one LANDMAP plane\n");
        return UNPACK_TOO_MANY_PLANES;
    }
    if (width % 8 != 0) {
        DiagPrint("TERROVA maps must be a multiple of 8 wide\n");
        return UNPACK_WIDTH_NOT_BYTES;
    }
    if (width != WORLD_WIDTH || height != WORLD_HEIGHT) {
        DiagPrint("TERROVA map is not expected size\n");
        return UNPACK_UNEXPECTED_SIZE;
    }
    return UNPACK_DONE;
}

// Decoder state: the output byte being built, how many of its bits are still
// free (0: the next bit starts a fresh byte), and the current bit value with
// its whole-byte form.
struct RunDecoder {
    uint8_t *out;
    std::size_t size;
    std::size_t pos = 0;
    int free = 0;
    uint8_t bit = 0;
    uint8_t whole = 0x00;
};

// Shifts `count` (0..7) bits of the current value into the byte at pos.
void ShiftBits(RunDecoder &d, int count) {
    assert(count >= 0 && count < 8 && d.pos < d.size);
    const uint8_t ones = static_cast<uint8_t>((1u << count) - 1);
    d.out[d.pos] = static_cast<uint8_t>((d.out[d.pos] << count) | (d.bit ? ones : 0));
}

// Adds one run of n (0..250) bits. Returns false once the bitmap is full, so
// that the caller stops: further runs would have nowhere to go.
bool AddRun(RunDecoder &d, int n) {
    if (n < d.free) {
        ShiftBits(d, n);
        d.free -= n;
        return true;
    }
    if (d.free > 0) {
        ShiftBits(d, d.free);
        n -= d.free;
        d.pos++;
        d.free = 0;
    }
    const std::size_t wholeBytes = std::min<std::size_t>(n / 8, d.size - d.pos);
    std::memset(d.out + d.pos, d.whole, wholeBytes);
    d.pos += wholeBytes;
    if (d.pos == d.size) return false;
    if (n % 8 != 0) {
        ShiftBits(d, n % 8);
        d.free = 8 - n % 8;
    }
    return true;
}

// Decodes the run bytes into d.out until an end byte, the end of the runs or
// a full bitmap. Bits that the runs did not reach become water.
void DecodeRuns(RunDecoder &d, std::span<const uint8_t> runs) {
    for (uint8_t run : runs) {
        if (run > kLongestRun) break;
        if (!AddRun(d, run)) break;
        if (run != kLongestRun) { // the run byte as read, not what is left of it
            d.bit ^= 1;
            d.whole ^= 0xFF;
        }
    }
    if (d.free > 0) { // a stream that ends inside a byte: align its bits
        d.out[d.pos] = static_cast<uint8_t>(d.out[d.pos] << d.free);
        d.pos++;
        d.free = 0;
    }
    std::memset(d.out + d.pos, 0x00, d.size - d.pos);
}

long MillisecondClock() {
    using namespace std::chrono;
    return static_cast<long>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

int UNPACKMAP(std::span<const uint8_t> packed, WorldBitmap &bitmap, bool diag) {
    if (packed.size() < kHeaderBytes) {
        DiagPrint("TERROVA map header is incomplete\n");
        return UNPACK_SHORT_HEADER;
    }
    const int32_t width = ReadInt32(packed, 0);
    const int32_t height = ReadInt32(packed, 4);
    const int32_t planes = ReadInt32(packed, 8);
    if (int rc = CheckHeader(width, height, planes); rc != UNPACK_DONE) return rc;

    const long size = static_cast<long>((width + 31) / 32 * 4) * height;
    assert(static_cast<std::size_t>(size) == WORLD_BITMAP_BYTES);
    std::unique_ptr<uint8_t[]> bits(new (std::nothrow) uint8_t[static_cast<std::size_t>(size)]);
    if (!bits) {
        DiagPrint("No memory for %li bytes of world bitmap -- sorry\n", size);
        return UNPACK_NO_MEMORY;
    }

    long started = 0;
    if (diag) {
        DiagPrint("%li bytes allocated for map\n", size);
        started = MillisecondClock();
    }

    RunDecoder decoder{bits.get(), static_cast<std::size_t>(size)};
    DecodeRuns(decoder, packed.subspan(kHeaderBytes));

    if (diag) {
        const long took = MillisecondClock() - started;
        if (took < 0)
            DiagPrint("Timer wrapped\n");
        else
            DiagPrint("Unpack took %lims\n", took);
    }
    bitmap.bits = std::move(bits);
    return UNPACK_DONE;
}

int UNPACKMAP(WorldBitmap &bitmap, bool diag) {
    return UNPACKMAP(LANDMAP, bitmap, diag);
}
