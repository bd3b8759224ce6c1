// PNG writing and reading with libpng (see png_file.h).
//
// libpng reports errors by longjmp; the functions that call it keep no
// objects with destructors alive across those calls.
#include "platform/png_file.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <unistd.h>

#include "platform/bitmap.h"

namespace {

// Writes the picture to an open stream. Returns 0, or -1.
int WriteStream(FILE *out, const Bitmap &picture, std::span<const Rgb> palette) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return -1;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return -1;
    }
    png_init_io(png, out);
    // The fastest level: on our pictures it takes a fifth of the default
    // level's time for files about a third larger.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    int count = static_cast<int>(palette.size() > 256 ? 256 : palette.size());
    for (int i = 0; i < count; i++)
        colours[i] = {palette[i].r, palette[i].g, palette[i].b};
    png_set_PLTE(png, info, colours, count);
    png_write_info(png, info);
    for (int32_t y = picture.height - 1; y >= 0; y--)
        png_write_row(png, picture.pels.data() + static_cast<std::size_t>(y) * picture.rowBytes);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return 0;
}

} // namespace

int WritePalettePng(const std::string &path, const Bitmap &picture, std::span<const Rgb> palette,
                    std::string &error) {
    if (picture.width < 1 || picture.height < 1 || palette.empty()) {
        error = "nothing to write";
        return -1;
    }
    if (path == "-") {
        if (WriteStream(stdout, picture, palette) != 0 || std::fflush(stdout) != 0) {
            error = "cannot write the picture to standard output";
            return -1;
        }
        return 0;
    }
    std::string temporary = path + ".tmp." + std::to_string(getpid());
    FILE *out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) {
        error = "cannot create " + temporary + ": " + std::strerror(errno);
        return -1;
    }
    int rc = WriteStream(out, picture, palette);
    if (std::fclose(out) != 0 || rc != 0) {
        error =
            "cannot write " + temporary + (rc != 0 ? "" : std::string(": ") + std::strerror(errno));
        std::remove(temporary.c_str());
        return -1;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temporary + " to " + path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return -1;
    }
    return 0;
}

int ReadPalettePng(const std::string &path, PngPicture &picture, std::string &error) {
    FILE *in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return -1;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(in);
        error = "not a readable PNG: " + path;
        return -1;
    }
    png_init_io(png, in);
    png_read_info(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
        png_get_bit_depth(png, info) != 8) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(in);
        error = "not an 8-bit palette PNG: " + path;
        return -1;
    }
    picture.width = static_cast<int32_t>(png_get_image_width(png, info));
    picture.height = static_cast<int32_t>(png_get_image_height(png, info));
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    picture.palette.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; i++)
        picture.palette[i] = {colours[i].red, colours[i].green, colours[i].blue};
    picture.indexes.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (int32_t y = 0; y < picture.height; y++)
        png_read_row(png, picture.indexes.data() + static_cast<std::size_t>(y) * picture.width,
                     nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(in);
    return 0;
}
