// Indexed bitmaps: creation, colours, clipped lines and boxes, row transfer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "model/display_settings.h"
#include "platform/bitmap.h"
#include "platform/standard_colours.h"

namespace {

using Pel = std::pair<int32_t, int32_t>;

// Every pel of `bm` whose index is not 0, as (x, y).
std::set<Pel> MarkedPels(const Bitmap &bm) {
    // Scans only the width columns of each row. Pad bytes are checked separately by PadsAreClear.
    std::set<Pel> marked;
    for (int32_t y = 0; y < bm.height; y++)
        for (int32_t x = 0; x < bm.width; x++)
            if (BitmapPel(bm, x, y) != 0) marked.insert({x, y});
    return marked;
}

// True when every pad byte (beyond the width in each row) is still 0.
bool PadsAreClear(const Bitmap &bm) {
    // For width 5 and rowBytes 8 this checks bytes 5..7 of each row, at offset y * 8.
    for (int32_t y = 0; y < bm.height; y++)
        for (int32_t x = bm.width; x < bm.rowBytes; x++)
            if (bm.pels[static_cast<std::size_t>(y) * bm.rowBytes + x] != 0) return false;
    return true;
}

// rowBytes is the width rounded up to a multiple of 4: 1 and 3 give 4, 4 stays 4, 5 gives 8, 399
// gives 400. pels holds rowBytes * height bytes, all 0.
TEST(Bitmap, CreateRoundsRowsToFourBytes) {
    const struct {
        int32_t width, height, rowBytes;
    } rows[] = {{1, 1, 4}, {3, 2, 4}, {4, 5, 4}, {5, 3, 8}, {399, 399, 400}, {1023, 1023, 1024}};
    for (const auto &row : rows) {
        Bitmap bm;
        ASSERT_EQ(BitmapCreate(bm, row.width, row.height), kBitmapDone) << row.width;
        EXPECT_EQ(bm.width, row.width);
        EXPECT_EQ(bm.height, row.height);
        EXPECT_EQ(bm.rowBytes, row.rowBytes) << row.width;
        EXPECT_EQ(BitmapRowBytes(row.width), row.rowBytes);
        EXPECT_EQ(bm.pels.size(), static_cast<std::size_t>(row.rowBytes) * row.height);
        EXPECT_TRUE(MarkedPels(bm).empty());
    }
}

TEST(Bitmap, CreateRefusesBadSizesAndLeavesTheBitmapEmpty) {
    const struct {
        int32_t width, height;
    } rows[] = {{0, 5}, {5, 0}, {-1, 5}, {5, -3}, {kBitmapMaxSide + 1, 1}, {1, INT32_MAX}};
    for (const auto &row : rows) {
        Bitmap bm;
        // A good 8 x 8 bitmap exists first, so the checks below show that a refused create empties
        // it rather than keeping it.
        ASSERT_EQ(BitmapCreate(bm, 8, 8), kBitmapDone);
        EXPECT_EQ(BitmapCreate(bm, row.width, row.height), kBitmapBadArgument)
            << row.width << " x " << row.height;
        EXPECT_EQ(bm.width, 0);
        EXPECT_EQ(bm.height, 0);
        EXPECT_EQ(bm.rowBytes, 0);
        EXPECT_TRUE(bm.pels.empty());
        // Drawing on an empty bitmap is all clipping.
        BitmapMove(bm, 0, 0);
        BitmapLine(bm, 3, 3);
        BitmapBox(bm, 3, 3);
        // BitmapPel gives -1 outside the bitmap, and every pel of an empty bitmap is outside.
        EXPECT_EQ(BitmapPel(bm, 0, 0), -1);
    }
}

TEST(Bitmap, RecreateGivesFreshPels) {
    Bitmap bm;
    ASSERT_EQ(BitmapCreate(bm, 7, 7), kBitmapDone);
    BitmapSetIndex(bm, 200);
    BitmapMove(bm, 0, 0);
    BitmapBox(bm, 6, 6);
    // Recreating after a full box must reset both the pels and the colour index to 0.
    ASSERT_EQ(BitmapCreate(bm, 9, 5), kBitmapDone);
    EXPECT_TRUE(MarkedPels(bm).empty());
    EXPECT_EQ(bm.colour, 0);
    BitmapRelease(bm);
    EXPECT_TRUE(bm.pels.empty());
    EXPECT_EQ(bm.width, 0);
}

// Colour codes become their fixed palette indexes; other values are refused.
TEST(Bitmap, ColourCodesMapToStandardIndexes) {
    Bitmap bm;
    ASSERT_EQ(BitmapCreate(bm, 4, 4), kBitmapDone);
    const struct {
        int32_t code;
        int index;
    } rows[] = {{COLOUR_WHITE, 0},     {COLOUR_BLACK, 1},     {COLOUR_BLUE, 2},
                {COLOUR_YELLOW, 7},    {COLOUR_GRAY, 8},      {COLOUR_DARKRED, 10},
                {COLOUR_PALEGRAY, 15}, {COLOUR_DARKGREEN, 12}};
    for (const auto &row : rows) {
        ASSERT_EQ(BitmapSetColour(bm, row.code), kBitmapDone) << row.code;
        EXPECT_EQ(bm.colour, row.index) << row.code;
        EXPECT_EQ(row.index, StandardColourIndex(row.code));
        BitmapMove(bm, 1, 1);
        BitmapLine(bm, 1, 1);
        EXPECT_EQ(BitmapPel(bm, 1, 1), row.index) << row.code;
    }
    // DARKRED (index 10) is set first so each refused code can be seen to leave the colour as it
    // was.
    BitmapSetColour(bm, COLOUR_DARKRED);
    for (int32_t bad : {0, 7, 16, -3, NO_VALUE}) {
        EXPECT_EQ(BitmapSetColour(bm, bad), kBitmapBadArgument) << bad;
        EXPECT_EQ(bm.colour, 10) << "colour kept after " << bad;
    }
    // BitmapSetIndex takes a raw index with no colour-code check, so 213 reaches the pel
    // unchanged.
    BitmapSetIndex(bm, 213);
    BitmapMove(bm, 2, 2);
    BitmapLine(bm, 2, 2);
    EXPECT_EQ(BitmapPel(bm, 2, 2), 213);
}

struct LineRow {
    int32_t x0, y0, x1, y1;
};

// One-pel lines in every direction: both ends drawn, one pel per step along
// the major axis, no gaps, and the current position ends at the end point.
TEST(Bitmap, LinesIncludeBothEndsWithoutGaps) {
    // The rows cover horizontal, vertical and both diagonal directions, steep and shallow slopes
    // each way, and a one-step diagonal.
    const LineRow rows[] = {{2, 5, 12, 5},  {12, 5, 2, 5},  {5, 1, 5, 14}, {5, 14, 5, 1},
                            {1, 1, 14, 14}, {14, 1, 1, 14}, {0, 0, 15, 4}, {3, 15, 7, 0},
                            {9, 2, 1, 6},   {6, 6, 7, 7}};
    for (const LineRow &row : rows) {
        Bitmap bm;
        ASSERT_EQ(BitmapCreate(bm, 16, 16), kBitmapDone);
        BitmapSetIndex(bm, 1);
        BitmapMove(bm, row.x0, row.y0);
        BitmapLine(bm, row.x1, row.y1);
        const std::set<Pel> marked = MarkedPels(bm);
        // Pel count is the major-axis length plus one. For example, (0,0) to (15,4) has major 15,
        // so 16 pels.
        const int32_t major = std::max(std::abs(row.x1 - row.x0), std::abs(row.y1 - row.y0));
        EXPECT_EQ(marked.size(), static_cast<std::size_t>(major + 1))
            << row.x0 << "," << row.y0 << " to " << row.x1 << "," << row.y1;
        EXPECT_TRUE(marked.count({row.x0, row.y0}));
        EXPECT_TRUE(marked.count({row.x1, row.y1}));
        EXPECT_EQ(bm.currentX, row.x1);
        EXPECT_EQ(bm.currentY, row.y1);
        // Every pel has a neighbour (eight ways) on the line, except a lone pel.
        for (const Pel &p : marked) {
            int neighbours = 0;
            for (int dx = -1; dx <= 1; dx++)
                for (int dy = -1; dy <= 1; dy++)
                    if ((dx || dy) && marked.count({p.first + dx, p.second + dy})) neighbours++;
            EXPECT_GE(neighbours, 1);
        }
        EXPECT_TRUE(PadsAreClear(bm));
    }
}

// A line whose ends coincide must still mark exactly its one pel.
TEST(Bitmap, ZeroLengthLineDrawsOnePel) {
    Bitmap bm;
    ASSERT_EQ(BitmapCreate(bm, 5, 5), kBitmapDone);
    BitmapSetColour(bm, COLOUR_RED);
    BitmapMove(bm, 3, 2);
    BitmapLine(bm, 3, 2);
    EXPECT_EQ(MarkedPels(bm), (std::set<Pel>{{3, 2}}));
    EXPECT_EQ(BitmapPel(bm, 3, 2), StandardColourIndex(COLOUR_RED));
}

// Lines and boxes that run off the bitmap write only the pels inside it: no
// pad byte, no wrap into the next row, nothing past the ends.
TEST(Bitmap, DrawingIsClippedToTheBitmap) {
    Bitmap bm;
    ASSERT_EQ(BitmapCreate(bm, 5, 4), kBitmapDone); // rowBytes 8: three pad bytes
    BitmapSetIndex(bm, 9);

    BitmapMove(bm, -3, 1);
    // Only x 0..4 of row 1 may be marked; pad bytes 5..7 stay 0.
    BitmapLine(bm, 9, 1); // through the whole of row 1 and beyond both sides
    EXPECT_EQ(MarkedPels(bm), (std::set<Pel>{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}));
    EXPECT_TRUE(PadsAreClear(bm));

    BitmapCreate(bm, 5, 4);
    BitmapSetIndex(bm, 9);
    BitmapMove(bm, -2, -2);
    // The height of 4 keeps only (0,0)..(3,3). (4,4) lies above the top row, so it is not marked.
    BitmapLine(bm, 6, 6); // the diagonal, entering and leaving at corners
    EXPECT_EQ(MarkedPels(bm), (std::set<Pel>{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));

    BitmapCreate(bm, 5, 4);
    BitmapSetIndex(bm, 9);
    // Each line lies wholly outside: left, right (x 5 equals the width), at y 4 (equal to the
    // height), or at y -1. The INT32_MIN and INT32_MAX ends make lines as long as the coordinates
    // allow, and they must still mark nothing.
    const LineRow outside[] = {{-5, -5, -1, 3},     {5, 0, 5, 3},          {0, 4, 4, 4},
                               {0, -1, 4, -1},      {INT32_MIN, 2, -1, 2}, {INT32_MAX, 0, 5, 3},
                               {-1000000, 0, -1, 3}};
    for (const LineRow &row : outside) {
        BitmapMove(bm, row.x0, row.y0);
        BitmapLine(bm, row.x1, row.y1);
    }
    // This box lies wholly left of the bitmap; the next starts at column 5, just past the last
    // one.
    BitmapMove(bm, -7, -7);
    BitmapBox(bm, -1, 9);
    BitmapMove(bm, 5, 0);
    BitmapBox(bm, 100, 100);
    EXPECT_TRUE(MarkedPels(bm).empty());
    EXPECT_TRUE(PadsAreClear(bm));

    BitmapMove(bm, -100, 2);
    BitmapBox(bm, 100, 100); // the top two rows, clipped on three sides
    std::set<Pel> expected;
    // With height 4, rows 2 and 3 are the top two, and all five columns are filled.
    for (int32_t y = 2; y < 4; y++)
        for (int32_t x = 0; x < 5; x++)
            expected.insert({x, y});
    EXPECT_EQ(MarkedPels(bm), expected);
    EXPECT_TRUE(PadsAreClear(bm));
}

// A long line that starts far outside still reaches the pels it crosses.
TEST(Bitmap, ClippedLineKeepsItsCourseInside) {
    Bitmap bm;
    ASSERT_EQ(BitmapCreate(bm, 8, 8), kBitmapDone);
    BitmapSetIndex(bm, 1);
    // A horizontal line from x -40 on row 3 must mark 0..3 and stay on row 3 after clipping.
    BitmapMove(bm, -40, 3);
    BitmapLine(bm, 3, 3);
    EXPECT_EQ(MarkedPels(bm), (std::set<Pel>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
}

TEST(Bitmap, BoxCornersAreInclusiveInAnyOrder) {
    const struct {
        int32_t x0, y0, x1, y1;
    } rows[] = {{1, 2, 4, 3}, {4, 3, 1, 2}, {1, 3, 4, 2}, {4, 2, 1, 3}, {2, 2, 2, 2}};
    for (const auto &row : rows) {
        Bitmap bm;
        ASSERT_EQ(BitmapCreate(bm, 6, 6), kBitmapDone);
        BitmapSetIndex(bm, 3);
        BitmapMove(bm, row.x0, row.y0);
        BitmapBox(bm, row.x1, row.y1);
        std::set<Pel> expected;
        for (int32_t y = std::min(row.y0, row.y1); y <= std::max(row.y0, row.y1); y++)
            for (int32_t x = std::min(row.x0, row.x1); x <= std::max(row.x0, row.x1); x++)
                expected.insert({x, y});
        EXPECT_EQ(MarkedPels(bm), expected) << row.x0 << "," << row.y0;
        // Unlike a line, a box leaves the current position at the point of the last move.
        EXPECT_EQ(bm.currentX, row.x0) << "a box leaves the current position";
        EXPECT_EQ(bm.currentY, row.y0);
    }
}

// Whole-bitmap fill as the surfaces do it: move to (0, 0), box to (d-1, d-1).
TEST(Bitmap, FullBoxFillsEveryPelAndNoPad) {
    Bitmap bm;
    ASSERT_EQ(BitmapCreate(bm, 7, 7), kBitmapDone);
    BitmapSetColour(bm, COLOUR_PALEGRAY);
    BitmapMove(bm, 0, 0);
    BitmapBox(bm, 6, 6);
    for (int32_t y = 0; y < 7; y++)
        for (int32_t x = 0; x < 7; x++)
            ASSERT_EQ(BitmapPel(bm, x, y), 15);
    EXPECT_TRUE(PadsAreClear(bm));
}

// Rows are stored bottom first, rowBytes apart.
TEST(Bitmap, RowsAreStoredBottomFirstAtTheRowStride) {
    Bitmap bm;
    ASSERT_EQ(BitmapCreate(bm, 5, 3), kBitmapDone);
    BitmapSetIndex(bm, 7);
    // Three pels with distinct indexes, so their offsets y * 8 + x (4, 8 and 18) show the layout.
    BitmapMove(bm, 4, 0);
    BitmapLine(bm, 4, 0);
    BitmapSetIndex(bm, 8);
    BitmapMove(bm, 0, 1);
    BitmapLine(bm, 0, 1);
    BitmapSetIndex(bm, 9);
    BitmapMove(bm, 2, 2);
    BitmapLine(bm, 2, 2);
    EXPECT_EQ(bm.pels[4], 7);
    EXPECT_EQ(bm.pels[8], 8);
    EXPECT_EQ(bm.pels[16 + 2], 9);

    // Filled with 0xEE so any byte the read skips would show. The read returns the number of rows
    // transferred.
    std::vector<uint8_t> rows(3 * 8, 0xEE);
    ASSERT_EQ(BitmapReadRows(bm, 0, 3, rows), 3);
    EXPECT_EQ(rows[4], 7);
    EXPECT_EQ(rows[5], 0) << "pad bytes read as 0";
    EXPECT_EQ(rows[8], 8);
    EXPECT_EQ(rows[18], 9);
    std::vector<uint8_t> top(8, 0xEE);
    // Reading one row from row 2 gives just that row, pads as 0.
    ASSERT_EQ(BitmapReadRows(bm, 2, 1, top), 1);
    EXPECT_EQ(top, (std::vector<uint8_t>{0, 0, 9, 0, 0, 0, 0, 0}));
}

TEST(Bitmap, RowWriteAndReadRoundTrip) {
    Bitmap source, target;
    // Width 13 gives rowBytes 16: three pad bytes per row.
    ASSERT_EQ(BitmapCreate(source, 13, 9), kBitmapDone); // rowBytes 16
    ASSERT_EQ(BitmapCreate(target, 13, 9), kBitmapDone);
    for (int32_t y = 0; y < 9; y++)
        for (int32_t x = 0; x < 13; x++) {
            // Every pel gets a distinct index y * 13 + x + 1, at most 117, which fits a byte.
            BitmapSetIndex(source, static_cast<uint8_t>(y * 13 + x + 1));
            BitmapMove(source, x, y);
            BitmapLine(source, x, y);
        }
    std::vector<uint8_t> rows(9 * 16);
    ASSERT_EQ(BitmapReadRows(source, 0, 9, rows), 9);
    // Rubbish in the pad bytes must not reach the bitmap.
    for (int32_t y = 0; y < 9; y++)
        for (int32_t x = 13; x < 16; x++)
            rows[y * 16 + x] = 0xAB;
    // Written in two batches, top rows first as the row transfer does.
    ASSERT_EQ(BitmapWriteRows(target, 5, 4, std::span(rows).subspan(5 * 16)), 4);
    ASSERT_EQ(BitmapWriteRows(target, 0, 5, rows), 5);
    // Equal pels, pad bytes included, show that the 0xAB pads were not written.
    EXPECT_EQ(target.pels, source.pels);
    EXPECT_TRUE(PadsAreClear(target));

    std::vector<uint8_t> again(9 * 16);
    ASSERT_EQ(BitmapReadRows(target, 0, 9, again), 9);
    for (int32_t y = 0; y < 9; y++)
        for (int32_t x = 0; x < 13; x++)
            EXPECT_EQ(again[y * 16 + x], y * 13 + x + 1);
}

TEST(Bitmap, RowTransfersOutsideTheBitmapAreRefused) {
    Bitmap bm;
    ASSERT_EQ(BitmapCreate(bm, 5, 4), kBitmapDone);
    BitmapSetIndex(bm, 4);
    BitmapMove(bm, 0, 0);
    BitmapBox(bm, 4, 3);
    // A copy to compare against after the refused calls.
    const Bitmap before = bm;
    std::vector<uint8_t> buffer(5 * 8, 0x55);
    const struct {
        int32_t first, count;
        std::size_t bytes;
    } rows[] = {{-1, 1, 8}, {0, 0, 8},  {0, -1, 8}, {3, 2, 16},
                {4, 1, 8},  {0, 4, 31}, {2, 1, 7},  {INT32_MAX, 1, 8}};
    for (const auto &row : rows) {
        EXPECT_EQ(BitmapReadRows(bm, row.first, row.count, std::span(buffer).first(row.bytes)),
                  kBitmapBadArgument)
            << row.first << " " << row.count;
        EXPECT_EQ(BitmapWriteRows(bm, row.first, row.count, std::span(buffer).first(row.bytes)),
                  kBitmapBadArgument)
            << row.first << " " << row.count;
    }
    // Neither the bitmap nor the buffer may change on any refused transfer.
    EXPECT_EQ(bm.pels, before.pels);
    EXPECT_EQ(buffer, std::vector<uint8_t>(5 * 8, 0x55));
}

} // namespace
