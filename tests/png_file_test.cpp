// Tests of the PNG writer: pictures written to real files and read back with
// libpng, an independent decoder that checks every chunk's CRC and the
// compressed stream's checksum.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/bitmap.h"
#include "platform/png_file.h"

namespace {

std::string TempPath(const std::string &name) {
    return testing::TempDir() + "terrova-png-" + std::to_string(getpid()) + "-" + name;
}

// A picture of scattered indexes below `colours` (a fixed pseudo-random
// sequence, so that the compressor meets both runs and noise), with a run of
// one index across the middle row.
Bitmap MakePicture(int32_t width, int32_t height, int32_t colours) {
    Bitmap bm;
    EXPECT_EQ(BitmapCreate(bm, width, height), kBitmapDone);
    uint32_t state = 12345;
    for (int32_t y = 0; y < height; y++)
        for (int32_t x = 0; x < width; x++) {
            state = state * 1664525u + 1013904223u;
            const uint32_t value = y == height / 2 ? 3 : (state >> 24);
            bm.pels[static_cast<std::size_t>(y) * bm.rowBytes + x] =
                static_cast<uint8_t>(value % static_cast<uint32_t>(colours));
        }
    return bm;
}

std::vector<Rgb> MakePalette(int32_t colours) {
    std::vector<Rgb> palette;
    for (int32_t i = 0; i < colours; i++)
        palette.push_back(
            {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)});
    return palette;
}

// Sizes with every width modulo 4 (the rows' padding), one pel, one row and
// one column, each with palettes of 1, 16 and 256 colours: every pel and
// colour comes back.
TEST(PngFile, PicturesComeBackPelForPel) {
    struct Size {
        int32_t width, height;
    } sizes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 3}, {3, 2}, {401, 400}, {1023, 1023}, {1100, 57}};
    const std::string path = TempPath("round.png");
    for (const Size size : sizes) {
        for (int32_t colours : {1, 16, 256}) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + ", " +
                         std::to_string(colours) + " colours");
            const Bitmap picture = MakePicture(size.width, size.height, colours);
            const std::vector<Rgb> palette = MakePalette(colours);
            std::string error;
            ASSERT_EQ(WritePalettePng(path, picture, palette, error), kPngWritten) << error;
            PngPicture back;
            ASSERT_EQ(ReadPalettePng(path, back, error), 0) << error;
            ASSERT_EQ(back.width, size.width);
            ASSERT_EQ(back.height, size.height);
            ASSERT_EQ(back.palette.size(), palette.size());
            for (std::size_t i = 0; i < palette.size(); i++)
                ASSERT_TRUE(back.palette[i].r == palette[i].r &&
                            back.palette[i].g == palette[i].g && back.palette[i].b == palette[i].b)
                    << "colour " << i;
            int differing = 0;
            for (int32_t y = 0; y < size.height; y++)
                for (int32_t x = 0; x < size.width; x++)
                    differing +=
                        back.indexes[static_cast<std::size_t>(size.height - 1 - y) * size.width +
                                     x] != BitmapPel(picture, x, y);
            EXPECT_EQ(differing, 0);
        }
    }
    unlink(path.c_str());
}

// A write cancelled before it starts leaves no file, not even the temporary
// one beside the target.
TEST(PngFile, CancelledWriteLeavesNothing) {
    const std::string path = TempPath("cancelled.png");
    unlink(path.c_str());
    const Bitmap picture = MakePicture(300, 200, 16);
    std::atomic<bool> cancel{true};
    std::string error;
    EXPECT_EQ(WritePalettePng(path, picture, MakePalette(16), error, &cancel), kPngCancelled);
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    const std::string listing = testing::TempDir();
    std::string command = "ls -a " + listing + " | grep -c 'terrova-png-" +
                          std::to_string(getpid()) + "-cancelled' || true";
    FILE *ls = popen(command.c_str(), "r");
    ASSERT_NE(ls, nullptr);
    int found = -1;
    ASSERT_EQ(fscanf(ls, "%d", &found), 1);
    pclose(ls);
    EXPECT_EQ(found, 0) << "a temporary file is left in " << listing;
}

} // namespace
