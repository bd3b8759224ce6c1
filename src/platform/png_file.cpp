// PNG writing and reading (see png_file.h).
//
// Writing lays out the few chunks of a palette picture itself and compresses
// the rows in one piece (libdeflate, or zlib); reading uses libpng, which
// reports errors by longjmp: the function that calls it keeps no objects with
// destructors alive across those calls.
//
// The target is checked with stat (following links) to choose between
// writing straight into it and the temporary-file route; the temporary file is
// opened with O_CREAT | O_EXCL | O_NOFOLLOW under a random name, so neither a
// link planted at a guessable name nor an existing file is ever written
// through.
#include "platform/png_file.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <new>
#include <png.h>
#include <zlib.h>
#ifdef TERROVA_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/bitmap.h"

namespace {

// Appends `value` to `out` as four bytes, most significant first.
void PutBigEndian(std::vector<uint8_t> &out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// Appends one PNG chunk: length, type, data and the CRC of type and data.
void PutChunk(std::vector<uint8_t> &out, const char (&type)[5], std::span<const uint8_t> data) {
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, nullptr, 0);
    crc = crc32_z(crc, out.data() + typeAt, out.size() - typeAt);
    PutBigEndian(out, static_cast<uint32_t>(crc));
}

// Bytes that are not cleared when they are allocated: the writer fills every
// byte it uses, and bytes never touched take no memory.
struct ByteBuffer {
    std::unique_ptr<uint8_t[]> bytes;
    std::size_t size = 0;
};

// Allocates `size` bytes into `buffer`. False when there is no memory.
bool Allocate(ByteBuffer &buffer, std::size_t size) {
    buffer.bytes.reset(new (std::nothrow) uint8_t[size]);
    buffer.size = buffer.bytes ? size : 0;
    return buffer.bytes != nullptr;
}

// Compresses the filtered rows as one zlib stream into `out` (its size the
// stream's length). libdeflate, where the build has it, at its fastest level
// takes half of zlib's fastest level's time on our pictures and gives files
// about a sixth smaller; zlib's level 1 is the other choice. False when the
// compressor fails (no memory).
bool Compress(std::span<const uint8_t> raw, ByteBuffer &out) {
#ifdef TERROVA_HAVE_LIBDEFLATE
    libdeflate_compressor *compressor = libdeflate_alloc_compressor(1);
    if (compressor == nullptr) return false;
    std::size_t length = 0;
    if (Allocate(out, libdeflate_zlib_compress_bound(compressor, raw.size())))
        length =
            libdeflate_zlib_compress(compressor, raw.data(), raw.size(), out.bytes.get(), out.size);
    libdeflate_free_compressor(compressor);
#else
    uLongf length = compressBound(static_cast<uLong>(raw.size()));
    if (!Allocate(out, length) ||
        compress2(out.bytes.get(), &length, raw.data(), static_cast<uLong>(raw.size()), 1) != Z_OK)
        length = 0;
#endif
    if (length == 0) return false;
    out.size = length;
    return true;
}

// Writes the picture to an open stream: signature, header, palette, the rows
// top first each with filter type 0 (none, which suits palette indexes best)
// in one compressed data chunk, and the end chunk. Returns kPngWritten,
// kPngFailed, or kPngCancelled when `cancel` was found set before a row.
int WriteStream(FILE *out, const Bitmap &picture, std::span<const Rgb> palette,
                const std::atomic<bool> *cancel) {
    const auto width = static_cast<std::size_t>(picture.width);
    const auto height = static_cast<std::size_t>(picture.height);
    // One filter byte and the indexes of each row.
    ByteBuffer raw, compressed;
    std::vector<uint8_t> file;
    if (!Allocate(raw, (width + 1) * height)) return kPngFailed;
    for (std::size_t k = 0; k < height; k++) {
        if (cancel != nullptr && cancel->load()) return kPngCancelled;
        const std::size_t y = height - 1 - k;
        uint8_t *row = raw.bytes.get() + k * (width + 1);
        row[0] = 0;
        std::memcpy(row + 1, picture.pels.data() + y * picture.rowBytes, width);
    }
    if (cancel != nullptr && cancel->load()) return kPngCancelled;
    if (!Compress({raw.bytes.get(), raw.size}, compressed)) return kPngFailed;
    raw = ByteBuffer();
    try {
        static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        file.insert(file.end(), kSignature, kSignature + 8);
        std::vector<uint8_t> header;
        PutBigEndian(header, static_cast<uint32_t>(width));
        PutBigEndian(header, static_cast<uint32_t>(height));
        header.insert(header.end(), {8, 3, 0, 0, 0}); // 8-bit palette, no interlace
        PutChunk(file, "IHDR", header);
        std::vector<uint8_t> colours;
        const std::size_t count = std::min<std::size_t>(palette.size(), 256);
        for (std::size_t i = 0; i < count; i++)
            colours.insert(colours.end(), {palette[i].r, palette[i].g, palette[i].b});
        PutChunk(file, "PLTE", colours);
    } catch (const std::bad_alloc &) {
        return kPngFailed;
    }
    // The data chunk is written from its own buffer, not copied.
    uint8_t lengthAndType[8];
    const auto length = static_cast<uint32_t>(compressed.size);
    for (int i = 0; i < 4; i++)
        lengthAndType[i] = static_cast<uint8_t>(length >> (24 - 8 * i));
    std::memcpy(lengthAndType + 4, "IDAT", 4);
    uLong crc = crc32(0, lengthAndType + 4, 4);
    crc = crc32_z(crc, compressed.bytes.get(), compressed.size);
    uint8_t trailer[4 + 12];
    for (int i = 0; i < 4; i++)
        trailer[i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    static constexpr uint8_t kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    std::memcpy(trailer + 4, kEnd, sizeof kEnd);
    if (cancel != nullptr && cancel->load()) return kPngCancelled;
    const bool written =
        std::fwrite(file.data(), 1, file.size(), out) == file.size() &&
        std::fwrite(lengthAndType, 1, sizeof lengthAndType, out) == sizeof lengthAndType &&
        std::fwrite(compressed.bytes.get(), 1, compressed.size, out) == compressed.size &&
        std::fwrite(trailer, 1, sizeof trailer, out) == sizeof trailer;
    return written ? kPngWritten : kPngFailed;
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
