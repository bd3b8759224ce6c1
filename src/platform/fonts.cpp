// Font services over fontconfig and FreeType (see fonts.h).
//
// A look-up asks fontconfig for the best face for a family name and remembers
// the answer per name, so the drawing thread, which opens its faces in every
// text pass, asks fontconfig only once per name. Glyphs are loaded with the
// monochrome hinting target and rendered to one bit per pel.
#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/bitmap.h"

RelaxedAtomic<int32_t> fontResolution{kHeadlessFontResolution};

struct FontFaceData {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool substituted = false;
};

void FontFaceCloser::operator()(FontFaceData *data) const {
    if (data == nullptr) return;
    if (data->face != nullptr) FT_Done_Face(data->face);
    if (data->library != nullptr) FT_Done_FreeType(data->library);
    delete data;
}

namespace {

// What fontconfig answered for one name.
struct FaceMatch {
    int result = kFontNotFound;
    std::string file;
    int index = 0;
};

std::mutex matchLock; // serialises fontconfig and guards the remembered answers
std::map<std::string, FaceMatch, std::less<>> knownMatches;
bool fontconfigStarted = false; // under matchLock
bool fontconfigEnded = false;   // under matchLock: the process is ending

// At process end: releases fontconfig's configuration (which it would
// otherwise keep allocated to the end) once no look-up is running; later
// look-ups find nothing.
void EndFontconfig() {
    std::lock_guard<std::mutex> hold(matchLock);
    fontconfigEnded = true;
    FcFini();
}

bool SameFamilyName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// True when one of the family names of `pattern` is `family` (case ignored).
bool PatternHasFamily(FcPattern *pattern, std::string_view family) {
    FcChar8 *value = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; i++)
        if (SameFamilyName(reinterpret_cast<const char *>(value), family)) return true;
    return false;
}

// Asks fontconfig for the face that best serves `faceName`.
FaceMatch AskFontconfig(const std::string &faceName) {
    FaceMatch match;
    FcPattern *pattern = FcPatternCreate();
    if (pattern == nullptr) return match;
    const char *family = faceName.empty() ? kDefaultFontFamily : faceName.c_str();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (found == nullptr) return match;
    FcChar8 *file = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
        match.file = reinterpret_cast<const char *>(file);
        if (FcPatternGetInteger(found, FC_INDEX, 0, &match.index) != FcResultMatch) match.index = 0;
        bool exact = faceName.empty() || PatternHasFamily(found, faceName);
        match.result = exact ? kFontExactMatch : kFontSubstituted;
    }
    FcPatternDestroy(found);
    return match;
}

FaceMatch LookUpFace(std::string_view faceName) {
    std::lock_guard<std::mutex> hold(matchLock);
    auto known = knownMatches.find(faceName);
    if (known != knownMatches.end()) return known->second;
    if (fontconfigEnded) return {};
    if (!fontconfigStarted) {
        fontconfigStarted = true;
        std::atexit(EndFontconfig);
    }
    std::string name(faceName);
    FaceMatch match = AskFontconfig(name);
    if (match.result != kFontNotFound) knownMatches.emplace(std::move(name), match);
    return match;
}

// Sizes a face to an em of `heightPels`; a face of bitmap strikes only takes
// its strike nearest in height.
bool SizeFace(FT_Face face, int32_t heightPels) {
    if (FT_IS_SCALABLE(face))
        return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(heightPels)) == 0;
    if (face->num_fixed_sizes <= 0) return false;
    int best = 0;
    for (int i = 1; i < face->num_fixed_sizes; i++)
        if (std::abs(face->available_sizes[i].height - heightPels) <
            std::abs(face->available_sizes[best].height - heightPels))
            best = i;
    return FT_Select_Size(face, best) == 0;
}

// Takes the next character of a UTF-8 text at `pos` and advances `pos`. A
// byte that starts no valid sequence is taken as the Latin-1 character it is.
uint32_t NextCharacter(std::string_view text, std::size_t &pos) {
    unsigned char lead = static_cast<unsigned char>(text[pos]);
    int length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
    if (lead < 0x80 || length == 1 || pos + length > text.size()) {
        pos++;
        return lead;
    }
    uint32_t value = lead & (0x7F >> length);
    for (int i = 1; i < length; i++) {
        unsigned char next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            pos++;
            return lead;
        }
        value = value << 6 | (next & 0x3F);
    }
    bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    if (overlong || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        pos++;
        return lead;
    }
    pos += static_cast<std::size_t>(length);
    return value;
}

constexpr FT_Int32 kMonoLoad = FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;

// Sets the run of pels [x0, x1] of row y in the current colour.
void SetRun(Bitmap &bm, int32_t x0, int32_t x1, int32_t y) {
    BitmapMove(bm, x0, y);
    BitmapLine(bm, x1, y);
}

bool GlyphBit(const FT_Bitmap &glyph, unsigned row, unsigned column) {
    int pitch = glyph.pitch;
    const unsigned char *line =
        pitch >= 0 ? glyph.buffer + static_cast<std::size_t>(row) * pitch
                   : glyph.buffer + static_cast<std::size_t>(glyph.rows - 1 - row) * -pitch;
    if (glyph.pixel_mode == FT_PIXEL_MODE_MONO)
        return (line[column >> 3] >> (7 - (column & 7))) & 1;
    if (glyph.pixel_mode == FT_PIXEL_MODE_GRAY) return line[column] >= 128;
    return false;
}

// Draws the rendered glyph of `slot` with its origin at (originX, baselineY).
void DrawGlyph(Bitmap &bm, const FT_GlyphSlot slot, int32_t originX, int32_t baselineY) {
    const FT_Bitmap &glyph = slot->bitmap;
    int32_t left = originX + slot->bitmap_left;
    for (unsigned row = 0; row < glyph.rows; row++) {
        int32_t y = baselineY + slot->bitmap_top - 1 - static_cast<int32_t>(row);
        if (y < 0 || y >= bm.height) continue;
        unsigned column = 0;
        while (column < glyph.width) {
            if (!GlyphBit(glyph, row, column)) {
                column++;
                continue;
            }
            unsigned end = column;
            while (end + 1 < glyph.width && GlyphBit(glyph, row, end + 1))
                end++;
            SetRun(bm, left + static_cast<int32_t>(column), left + static_cast<int32_t>(end), y);
            column = end + 1;
        }
    }
}

} // namespace

int FontOpen(std::string_view faceName, int32_t heightPels, FontFace &face) {
    face.reset();
    FaceMatch match = LookUpFace(faceName);
    if (match.result == kFontNotFound) return kFontNotFound;
    FontFace opened(new FontFaceData);
    if (FT_Init_FreeType(&opened->library) != 0) {
        opened->library = nullptr;
        return kFontNotFound;
    }
    if (FT_New_Face(opened->library, match.file.c_str(), match.index, &opened->face) != 0) {
        opened->face = nullptr;
        return kFontNotFound;
    }
    if (!SizeFace(opened->face, std::max<int32_t>(heightPels, 1))) return kFontNotFound;
    opened->substituted = match.result == kFontSubstituted;
    face = std::move(opened);
    return match.result;
}

FontDescription FontDescribe(const FontFace &face) {
    assert(face);
    FT_Face f = face->face;
    FontDescription d;
    d.family = f->family_name != nullptr ? f->family_name : "";
    d.style = f->style_name != nullptr ? f->style_name : "";
    d.maxAscender = static_cast<int32_t>((f->size->metrics.ascender + 63) >> 6);
    d.maxDescender = static_cast<int32_t>((-f->size->metrics.descender + 63) >> 6);
    if (FT_IS_FIXED_WIDTH(f)) d.typeFlags |= kFontTypeFixedPitch;
    if (face->substituted) d.typeFlags |= kFontTypeSubstituted;
    d.definitionFlags = FT_IS_SCALABLE(f) ? kFontDefinitionOutline : kFontDefinitionBitmap;
    return d;
}

int32_t FontTextWidth(const FontFace &face, std::string_view text) {
    assert(face);
    FT_Face f = face->face;
    int64_t advance = 0; // 26.6 pels
    for (std::size_t pos = 0; pos < text.size();) {
        uint32_t c = NextCharacter(text, pos);
        if (FT_Load_Char(f, c, kMonoLoad) == 0) advance += f->glyph->advance.x;
    }
    return static_cast<int32_t>((advance + 32) >> 6);
}

int FontDrawText(const FontFace &face, Bitmap &bm, int32_t x, int32_t y, std::string_view text) {
    assert(face);
    FT_Face f = face->face;
    int result = 0;
    int64_t advance = 0; // 26.6 pels from x
    for (std::size_t pos = 0; pos < text.size();) {
        uint32_t c = NextCharacter(text, pos);
        if (FT_Load_Char(f, c, kMonoLoad | FT_LOAD_RENDER) != 0) {
            result = -1;
            continue;
        }
        DrawGlyph(bm, f->glyph, x + static_cast<int32_t>((advance + 32) >> 6), y);
        advance += f->glyph->advance.x;
    }
    return result;
}
