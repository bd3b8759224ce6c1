// The world map: UNPACKMAP's header checks and messages, its run decoding
// (the 250 rule, zero runs, byte boundaries), malformed streams, the
// built-in LANDMAP and the land accessor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "diag/diag_print.h"
#include "diag/diag_queue.h"
#include "earthmap/world_map.h"
#include "model/display_settings.h"
#include "support/diag_capture.h"
#include "support/world_map_reference.h"

namespace {

// Collects the diagnostic lines this process writes while a test runs.
class WorldMapTest : public ::testing::Test {
  protected:
    // SetUp fails with the errno text if the capture could not be set up. DIAG is cleared after
    // each test so diagnostic output does not carry into the next.
    void SetUp() override { ASSERT_TRUE(diag_.ok()) << std::strerror(errno); }
    void TearDown() override { displaySettings.DIAG = 0; }

    // At most 50 captured lines.
    std::vector<std::string> DiagLines() { return diag_.Lines(50); }

    DiagCapture diag_{"worldmap"};
};

// Bitmap bytes of a sequence of (count, value) bit segments; the rest water.
std::vector<uint8_t> BitsOf(const std::vector<std::pair<int, int>> &segments) {
    // Bit `at` is the bit with mask 0x80 >> (at % 8) in byte at / 8, starting from the most
    // significant bit. For example, bit 9 sets 0x40 in byte 1. Bits no segment covers stay 0,
    // which is water.
    std::vector<uint8_t> out(WORLD_BITMAP_BYTES, 0);
    std::size_t at = 0;
    for (auto [count, value] : segments)
        for (int i = 0; i < count; i++, at++)
            if (value) out[at / 8] |= static_cast<uint8_t>(0x80 >> (at % 8));
    return out;
}

std::vector<uint8_t> Bytes(const WorldBitmap &bitmap) {
    return {bitmap.bits.get(), bitmap.bits.get() + WORLD_BITMAP_BYTES};
}

// Index of the first differing byte, or -1.
long FirstDifference(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); i++)
        if (a[i] != b[i]) return static_cast<long>(i);
    // When one vector is a prefix of the other, the shorter length is reported as the first
    // difference.
    return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

// `count` copies of a run byte.
std::vector<uint8_t> Repeat(uint8_t byte, std::size_t count) {
    return std::vector<uint8_t>(count, byte);
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The run bytes of the built-in map (after its header).
std::span<const uint8_t> BuiltInRuns() {
    // Skips the 12-byte header; the "11 header bytes" case shows that 12 is the full header.
    return LANDMAP.subspan(12);
}

TEST_F(WorldMapTest, HeaderChecksRunInOrderWithTheirOwnMessage) {
    const std::string planes = "TERROVA can only handle one LANDMAP plane";
    const std::string width = "TERROVA maps must be a multiple of 8 wide";
    const std::string size = "TERROVA map is not expected size";
    struct Case {
        const char *what;
        std::vector<uint8_t> header;
        int rc;
        std::string message;
    } cases[] = {
        {"2 planes", PackedHeader(1800, 900, 2), UNPACK_TOO_MANY_PLANES, planes},
        {"width 1804", PackedHeader(1804, 900, 1), UNPACK_WIDTH_NOT_BYTES, width},
        {"1800 x 901", PackedHeader(1800, 901, 1), UNPACK_UNEXPECTED_SIZE, size},
        {"planes before width", PackedHeader(1804, 901, 2), UNPACK_TOO_MANY_PLANES, planes},
        {"width before size", PackedHeader(1804, 901, 1), UNPACK_WIDTH_NOT_BYTES, width},
        {"width 1808", PackedHeader(1808, 900, 1), UNPACK_UNEXPECTED_SIZE, size},
        {"negative width", PackedHeader(-1800, 900, 1), UNPACK_UNEXPECTED_SIZE, size},
        {"height 0", PackedHeader(1800, 0, 1), UNPACK_UNEXPECTED_SIZE, size},
        {"planes far above 1", PackedHeader(1800, 900, 0x7fffffff), UNPACK_TOO_MANY_PLANES, planes},
        {"11 header bytes",
         {8, 7, 0, 0, 132, 3, 0, 0, 1, 0, 0},
         UNPACK_SHORT_HEADER,
         "TERROVA map header is incomplete"},
        {"no bytes at all", {}, UNPACK_SHORT_HEADER, "TERROVA map header is incomplete"},
    };
    for (const Case &c : cases) {
        // Complete headers get the runs {0, 8, 255} appended, so only the header can cause the
        // failure; short ones are passed as they are. The mixed cases show the order: planes are
        // checked before width, and width before size. Each failure writes exactly one line and
        // allocates no bitmap.
        std::vector<uint8_t> packed =
            c.header.size() == 12 ? Concat({c.header, {0, 8, 255}}) : c.header;
        WorldBitmap bitmap;
        EXPECT_EQ(UNPACKMAP(packed, bitmap), c.rc) << c.what;
        EXPECT_EQ(bitmap.bits, nullptr) << c.what;
        EXPECT_EQ(DiagLines(), std::vector<std::string>{c.message}) << c.what;
    }
}

// A failed unpack keeps the buffer an earlier unpack allocated.
TEST_F(WorldMapTest, FailedUnpackLeavesTheBitmapAsItWas) {
    WorldBitmap bitmap;
    ASSERT_EQ(UNPACKMAP(bitmap), UNPACK_DONE);
    const uint8_t *before = bitmap.bits.get();
    EXPECT_EQ(UNPACKMAP(PackedHeader(1800, 900, 2), bitmap), UNPACK_TOO_MANY_PLANES);
    EXPECT_EQ(bitmap.bits.get(), before);
}

TEST_F(WorldMapTest, DiagTracesAllocationAndTime) {
    WorldBitmap bitmap;
    ASSERT_EQ(UNPACKMAP(bitmap), UNPACK_DONE);
    EXPECT_TRUE(DiagLines().empty()) << "silent with DIAG off";

    // 205200 is WORLD_BITMAP_BYTES, one eighth of the 1,641,600 bits. The time varies between
    // runs, so only its form is checked: digits between "Unpack took " and "ms".
    ASSERT_EQ(UNPACKMAP(bitmap, true), UNPACK_DONE);
    std::vector<std::string> lines = DiagLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "205200 bytes allocated for map");
    const std::string prefix = "Unpack took ", suffix = "ms";
    ASSERT_GT(lines[1].size(), prefix.size() + suffix.size()) << lines[1];
    EXPECT_TRUE(lines[1].starts_with(prefix) && lines[1].ends_with(suffix)) << lines[1];
    const std::string number =
        lines[1].substr(prefix.size(), lines[1].size() - prefix.size() - suffix.size());
    EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << lines[1];
}

// The cases show the rules. Runs alternate, starting with water. A run of 250 keeps the value for
// the next run (250, 250, 10 gives 510 water). A 0 only switches the value. Bytes 251–255 end the
// stream, and whatever follows is ignored. A row is 228 bytes, 1824 bits: 1800 pels and 24 padding
// bits that runs flow through. Each case is compared with both a hand-built bitmap and
// ReferenceUnpack.
TEST_F(WorldMapTest, RunDecoding) {
    struct Case {
        const char *what;
        std::vector<uint8_t> runs;
        std::vector<std::pair<int, int>> bits; // (count, value) from bit 0; the rest water
    } cases[] = {
        {"250, 250, 10 keep one value", {250, 250, 10, 3, 255}, {{510, 0}, {3, 1}}},
        {"250, 0, 10 switch after 250", {250, 0, 10, 3, 255}, {{250, 0}, {10, 1}, {3, 0}}},
        {"the same with ones", {0, 250, 250, 10, 5, 3, 255}, {{510, 1}, {5, 0}, {3, 1}}},
        {"250, 0, 10 with ones", {0, 250, 0, 10, 4, 255}, {{250, 1}, {10, 0}, {4, 1}}},
        {"zero runs only switch", {0, 0, 0, 8, 255}, {{8, 1}}},
        {"runs inside one byte",
         {1, 1, 1, 1, 1, 1, 1, 1, 2, 255},
         {{1, 0}, {1, 1}, {1, 0}, {1, 1}, {1, 0}, {1, 1}, {1, 0}, {1, 1}, {2, 0}}},
        {"run ends on a byte boundary", {3, 5, 8, 4, 255}, {{3, 0}, {5, 1}, {8, 0}, {4, 1}}},
        {"boundary after whole bytes", {0, 16, 8, 1, 255}, {{16, 1}, {8, 0}, {1, 1}}},
        {"partial, whole and partial bytes", {5, 21, 7, 255}, {{5, 0}, {21, 1}, {7, 0}}},
        {"a run that fills the free bits exactly",
         {2, 6, 3, 5, 255},
         {{2, 0}, {6, 1}, {3, 0}, {5, 1}}},
        {"whole row 0 and its padding",
         Concat({Repeat(0, 1), Repeat(250, 7), {74, 1, 255}}),
         {{1824, 1}, {1, 0}}},
        {"end byte 251", {0, 8, 251, 8, 8}, {{8, 1}}},
        {"end byte 252", {0, 8, 252, 8, 8}, {{8, 1}}},
        {"end byte 253", {0, 8, 253, 8, 8}, {{8, 1}}},
        {"end byte 254", {0, 8, 254, 8, 8}, {{8, 1}}},
    };
    for (const Case &c : cases) {
        WorldBitmap bitmap;
        ASSERT_EQ(UNPACKMAP(PackedMap(c.runs), bitmap), UNPACK_DONE) << c.what;
        std::vector<uint8_t> got = Bytes(bitmap);
        EXPECT_EQ(FirstDifference(got, BitsOf(c.bits)), -1) << c.what;
        EXPECT_EQ(FirstDifference(got, ReferenceUnpack(c.runs)), -1) << c.what;
    }
}

TEST_F(WorldMapTest, MalformedStreamsStayInsideTheBitmapAndTheInput) {
    const std::size_t totalBits = WORLD_BITMAP_BYTES * 8; // 1,641,600
    const std::size_t full250 = totalBits / 250;          // 6566 runs of 250, then 100
    const std::vector<uint8_t> landmapRuns(BuiltInRuns().begin(), BuiltInRuns().end());
    struct Case {
        const char *what;
        std::vector<uint8_t> runs;
    } cases[] = {
        {"header only", {}},
        {"no end byte", {0, 10, 20, 30}},
        {"ends inside a byte", {0, 3}},
        {"ends inside a byte after whole bytes", {0, 13}},
        {"too many bits", Concat({{0}, Repeat(250, 7000), {255}})},
        {"too many bits, no end byte", Concat({{0}, Repeat(250, 7000)})},
        {"exactly full, no end byte", Concat({{0}, Repeat(250, full250), {100}})},
        {"full, then runs past the end", Concat({{0}, Repeat(250, full250), {100, 5, 9, 250}})},
        {"full but for 3 bits, then a long run", Concat({{0}, Repeat(250, full250), {97, 200}})},
        {"full but for 3 bits, then a short run",
         Concat({{0}, Repeat(250, full250), {97, 1, 1, 7}})},
        {"alternating runs of 7 past the end", Repeat(7, totalBits / 7 + 100)},
        {"built-in map without its end byte",
         std::vector<uint8_t>(landmapRuns.begin(), landmapRuns.end() - 1)},
        {"built-in map cut in half",
         std::vector<uint8_t>(landmapRuns.begin(), landmapRuns.begin() + landmapRuns.size() / 2)},
        {"built-in map twice",
         Concat({std::vector<uint8_t>(landmapRuns.begin(), landmapRuns.end() - 1), landmapRuns})},
    };
    // Every malformed stream still returns UNPACK_DONE and matches ReferenceUnpack. The exact-size
    // heap copy puts any read past the input outside the allocation, where the sanitizer reports
    // it.
    for (const Case &c : cases) {
        // An exact-size copy, so that the sanitizer sees any read past the input.
        std::vector<uint8_t> packed = PackedMap(c.runs);
        auto exact = std::make_unique<uint8_t[]>(packed.size());
        std::memcpy(exact.get(), packed.data(), packed.size());
        WorldBitmap bitmap;
        ASSERT_EQ(UNPACKMAP({exact.get(), packed.size()}, bitmap), UNPACK_DONE) << c.what;
        EXPECT_EQ(FirstDifference(Bytes(bitmap), ReferenceUnpack(c.runs)), -1) << c.what;
    }
}

TEST_F(WorldMapTest, RandomStreamsMatchTheBitByBitDecoder) {
    // A fixed seed makes a failing stream repeat. Runs are weighted toward 250, 0 and multiples of
    // 8 (byte-aligned runs), with the rest uniform over 0..250. About half the streams get an end
    // byte 251..255; the others simply end with the input.
    std::mt19937 random(20240611);
    for (int stream = 0; stream < 60; stream++) {
        std::vector<uint8_t> runs(random() % 12000);
        for (uint8_t &run : runs) {
            switch (random() % 8) {
            case 0:
                run = 250;
                break;
            case 1:
                run = 0;
                break;
            case 2:
                run = static_cast<uint8_t>(8 * (random() % 32));
                break;
            default:
                run = static_cast<uint8_t>(random() % 251);
                break;
            }
        }
        if (random() % 2) runs.push_back(static_cast<uint8_t>(251 + random() % 5));
        WorldBitmap bitmap;
        ASSERT_EQ(UNPACKMAP(PackedMap(runs), bitmap), UNPACK_DONE);
        ASSERT_EQ(FirstDifference(Bytes(bitmap), ReferenceUnpack(runs)), -1) << "stream " << stream;
    }
}

TEST_F(WorldMapTest, BuiltInMapIsTheEarth) {
    // The stream covers exactly the bitmap's bits and ends with 255.
    ASSERT_EQ(LANDMAP.last(1)[0], 255);
    std::size_t bits = 0;
    for (uint8_t run : BuiltInRuns().first(BuiltInRuns().size() - 1)) {
        ASSERT_LE(run, 250);
        bits += run;
    }
    EXPECT_EQ(bits, WORLD_BITMAP_BYTES * 8);

    WorldBitmap bitmap;
    ASSERT_EQ(UNPACKMAP(bitmap), UNPACK_DONE);
    EXPECT_TRUE(DiagLines().empty());
    EXPECT_EQ(FirstDifference(Bytes(bitmap), ReferenceUnpack(BuiltInRuns())), -1);

    // Land must be between 33.5 and 34 percent of the pels. Row 0 must be all land and row 899 all
    // water.
    long land = 0;
    for (int32_t row = 0; row < WORLD_HEIGHT; row++)
        for (int32_t column = 0; column < WORLD_WIDTH; column++)
            land += WorldPelIsLand(bitmap, column, row);
    for (int32_t column = 0; column < WORLD_WIDTH; column++) {
        ASSERT_TRUE(WorldPelIsLand(bitmap, column, 0)) << "row 0, pel " << column;
        ASSERT_FALSE(WorldPelIsLand(bitmap, column, WORLD_HEIGHT - 1)) << "row 899, pel " << column;
    }
    const double share = 100.0 * land / (WORLD_WIDTH * WORLD_HEIGHT);
    EXPECT_GT(share, 33.5);
    EXPECT_LT(share, 34.0);

    // Places, in millidegrees: north is up and pel 0 is at 180 degrees west.
    struct Place {
        const char *name;
        int32_t lat, lon;
        bool land;
    } places[] = {
        {"Sahara", 23000, 13000, true},          {"central Pacific", 0, -150000, false},
        {"Caspian Sea", 42000, 50500, false},    {"Lake Victoria", -1000, 33000, false},
        {"Lake Superior", 47700, -87500, false}, {"Lake Michigan", 44000, -87000, false},
        {"Greenland", 72000, -40000, true},      {"Australia", -25000, 134000, true},
        {"Brazil", -15000, -50000, true},        {"north Atlantic", 30000, -40000, false},
        {"Mediterranean", 35000, 18000, false},  {"Antarctica", -80000, 0, true},
        {"Siberia", 60000, 100000, true},        {"Indian Ocean", -20000, 80000, false},
        {"Iceland", 64800, -18000, true},        {"Hudson Bay", 60000, -85000, false},
    };
    for (const Place &p : places) {
        // Row grows northward from 90 degrees south, and each pel is 200 millidegrees. For
        // Iceland, (64800 + 90000) / 200 gives row 774 and (-18000 + 180000) / 200 gives column
        // 810.
        const int32_t column = (p.lon + 180000) / 200;
        const int32_t row = (p.lat + 90000) / 200;
        EXPECT_EQ(WorldPelIsLand(bitmap, column, row), p.land) << p.name;
    }
}

TEST_F(WorldMapTest, PelAccessorReadsColumnBitsAndRowStride) {
    // Pel (9, 0) and pel (3, 1) are land: bits 9 and 228 * 8 + 3.
    const std::vector<uint8_t> runs = Concat({{9, 1}, Repeat(250, 7), {67, 1, 255}});
    WorldBitmap bitmap;
    ASSERT_EQ(UNPACKMAP(PackedMap(runs), bitmap), UNPACK_DONE);
    EXPECT_EQ(bitmap.bits[1], 0x40);
    EXPECT_EQ(bitmap.bits[WORLD_ROW_BYTES], 0x10);
    struct Case {
        int32_t column, row;
        bool land;
    } cases[] = {{9, 0, true},     {8, 0, false}, {10, 0, false}, {0, 0, false},
                 {1799, 0, false}, {3, 1, true},  {2, 1, false},  {4, 1, false},
                 {0, 1, false},    {9, 1, false}, {3, 0, false},  {1799, 899, false}};
    for (const Case &c : cases)
        EXPECT_EQ(WorldPelIsLand(bitmap, c.column, c.row), c.land) << c.column << "," << c.row;
}

// Outside the map (and in a bitmap never unpacked) every pel is water, even
// where the bytes around the map are all land.
TEST_F(WorldMapTest, PelAccessorFindsWaterOutsideTheMap) {
    WorldBitmap land;
    // A 0 followed by 7000 runs of 250 turns every bit to land, padding included. Any water the
    // accessor reports must therefore come from its range checks, including at the int32 extremes.
    ASSERT_EQ(UNPACKMAP(PackedMap(Concat({{0}, Repeat(250, 7000)})), land), UNPACK_DONE);
    ASSERT_TRUE(WorldPelIsLand(land, 0, 0));
    ASSERT_TRUE(WorldPelIsLand(land, WORLD_WIDTH - 1, WORLD_HEIGHT - 1));
    const struct {
        int32_t column, row;
    } outside[] = {{-1, 0},          {WORLD_WIDTH, 0},  {0, -1},         {0, WORLD_HEIGHT},
                   {WORLD_WIDTH, WORLD_HEIGHT - 1},     {-8, 5},         {INT32_MIN, 0},
                   {INT32_MAX, 0},   {0, INT32_MIN},    {0, INT32_MAX},  {-1, WORLD_HEIGHT}};
    for (const auto &pel : outside)
        EXPECT_FALSE(WorldPelIsLand(land, pel.column, pel.row)) << pel.column << "," << pel.row;
    // A bitmap that was never unpacked has no bits, and the accessor still answers water.
    const WorldBitmap empty;
    EXPECT_FALSE(WorldPelIsLand(empty, 0, 0));
}

} // namespace
