// PNG writing and reading with libpng (see png_file.h).
//
// libpng reports errors by longjmp; the functions that call it keep no
// objects with destructors alive across those calls.
//
// The target is checked with stat (following links) to choose between
// writing straight into it and the temporary-file route; the temporary file is
// opened with O_CREAT | O_EXCL | O_NOFOLLOW under a random name, so neither a
// link planted at a guessable name nor an existing file is ever written
// through.
#include "platform/png_file.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <png.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/bitmap.h"

namespace {

// Writes the picture to an open stream. Returns kPngWritten, kPngFailed, or
// kPngCancelled when `cancel` was found set before a row.
int WriteStream(FILE *out, const Bitmap &picture, std::span<const Rgb> palette,
                const std::atomic<bool> *cancel) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return kPngFailed;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return kPngFailed;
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
    for (int32_t y = picture.height - 1; y >= 0; y--) {
        if (cancel != nullptr && cancel->load()) {
            png_destroy_write_struct(&png, &info);
            return kPngCancelled;
        }
        png_write_row(png, picture.pels.data() + static_cast<std::size_t>(y) * picture.rowBytes);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return kPngWritten;
}

// Writes the picture to an open descriptor and closes it (also on failure).
// Returns as WriteStream; `what` names the target in messages.
int WriteToDescriptor(int fd, const std::string &what, const Bitmap &picture,
                      std::span<const Rgb> palette, const std::atomic<bool> *cancel,
                      std::string &error) {
    FILE *out = fdopen(fd, "wb");
    if (out == nullptr) {
        error = "cannot write " + what + ": " + std::strerror(errno);
        close(fd);
        return kPngFailed;
    }
    int rc = WriteStream(out, picture, palette, cancel);
    int closeError = std::fclose(out) != 0 ? errno : 0;
    if (rc == kPngWritten && closeError != 0) {
        error = "cannot write " + what + ": " + std::strerror(closeError);
        return kPngFailed;
    }
    if (rc == kPngFailed) error = "cannot write " + what;
    return rc;
}

// The folder part of a path ("." for a bare name) and its last part.
void SplitPath(const std::string &path, std::string &folder, std::string &name) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

// Six random letters and digits for a temporary name.
std::string RandomSuffix() {
    static constexpr char kChars[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // No entropy source: the exclusive creation still keeps the name safe.
        static std::atomic<uint64_t> counter{0};
        uint64_t mix = static_cast<uint64_t>(getpid()) * 0x9E3779B97F4A7C15ull +
                       static_cast<uint64_t>(time(nullptr)) + counter++ * 0x2545F4914F6CDD1Dull;
        for (unsigned char &b : bytes) {
            b = static_cast<unsigned char>(mix);
            mix = (mix >> 8) | (mix << 56);
        }
    }
    std::string suffix;
    for (unsigned char b : bytes)
        suffix += kChars[b % (sizeof kChars - 1)];
    return suffix;
}

// Creates a new file ".NAME.XXXXXX" beside `target`: exclusively, never
// through a link, readable and writable as the umask allows. Returns the
// descriptor with its name in `temporary`, or -1 with a message in `error`.
int CreateTemporaryBeside(const std::string &target, std::string &temporary, std::string &error) {
    std::string folder, name;
    SplitPath(target, folder, name);
    const std::string prefix = (folder == "/" ? "/" : folder + "/") + "." + name + ".";
    for (int attempt = 0; attempt < 100; attempt++) {
        temporary = prefix + RandomSuffix();
        int fd =
            open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    error = "cannot create a file beside " + target + ": " + std::strerror(errno);
    return -1;
}

// Writes into an existing target that is no regular file. Returns as
// WriteStream, or 1 when the target turned out to be a regular file after all
// (it was replaced meanwhile), which the caller then writes the safe way.
int WriteIntoSpecial(const std::string &path, const Bitmap &picture, std::span<const Rgb> palette,
                     const std::atomic<bool> *cancel, std::string &error) {
    int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return kPngFailed;
    }
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        close(fd);
        return 1;
    }
    return WriteToDescriptor(fd, path, picture, palette, cancel, error);
}

} // namespace

int WritePalettePng(const std::string &path, const Bitmap &picture, std::span<const Rgb> palette,
                    std::string &error, const std::atomic<bool> *cancel) {
    if (picture.width < 1 || picture.height < 1 || palette.empty()) {
        error = "nothing to write";
        return kPngFailed;
    }
    if (path == "-") {
        int rc = WriteStream(stdout, picture, palette, cancel);
        if (rc == kPngFailed || std::fflush(stdout) != 0) {
            error = "cannot write the picture to standard output";
            return kPngFailed;
        }
        return rc;
    }
    struct stat status {};
    const bool exists = stat(path.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode)) {
        int rc = WriteIntoSpecial(path, picture, palette, cancel, error);
        if (rc != 1) return rc;
    }
    // An existing regular file is replaced where it is, through any links
    // that lead to it; a new name (or a link leading nowhere) is created.
    std::string target = path;
    if (exists) {
        char *resolved = realpath(path.c_str(), nullptr);
        if (resolved != nullptr) {
            target = resolved;
            std::free(resolved);
        }
    }
    std::string temporary;
    int fd = CreateTemporaryBeside(target, temporary, error);
    if (fd < 0) return kPngFailed;
    int rc = WriteToDescriptor(fd, temporary, picture, palette, cancel, error);
    if (rc != kPngWritten) {
        unlink(temporary.c_str());
        return rc;
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        error = "cannot rename " + temporary + " to " + target + ": " + std::strerror(errno);
        unlink(temporary.c_str());
        return kPngFailed;
    }
    return kPngWritten;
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
