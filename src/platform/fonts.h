// Font services: finding a face by name, its metrics, and drawing text in it
// as monochrome glyphs on an indexed bitmap.
//
// Faces are found with fontconfig (an empty name asks for the default sans
// face; a name fontconfig does not know is answered with a substitute, which
// counts as found) and opened and rendered with FreeType. The overlay holds
// only standard colours, so glyphs are rendered to one bit per pel (FreeType's
// monochrome target) and set in the bitmap's current colour: no smoothing.
//
// A FontFace is used by one thread at a time; each face carries its own
// FreeType library instance, so faces on different threads never share state.
// The fontconfig look-ups are serialised inside this module.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/relaxed_atomic.h"

struct Bitmap;

// Pels per inch that the headless display reports for fonts.
constexpr int32_t kHeadlessFontResolution = 96;

// The display's vertical font resolution in pels per inch, used to turn point
// sizes into pels. A window system with a real display may set it once at start.
extern RelaxedAtomic<int32_t> fontResolution;

// Results of FontOpen, as the old logical-font creation answered them.
constexpr int kFontNotFound = 0;    // no font at all could be had
constexpr int kFontSubstituted = 1; // another face stands in for the one asked for
constexpr int kFontExactMatch = 2;  // the face asked for (or, for an empty name, the default face)

// Our own type flags of an opened face (FontDescription::typeFlags).
constexpr uint32_t kFontTypeFixedPitch = 0x0001;  // every glyph has the same advance
constexpr uint32_t kFontTypeSubstituted = 0x0002; // a substitute for the face asked for
// Definition flags (FontDescription::definitionFlags).
constexpr uint32_t kFontDefinitionOutline = 0x0001; // scalable outlines
constexpr uint32_t kFontDefinitionBitmap = 0x0002;  // fixed bitmap strikes only

// The face name asked for when the name is empty.
constexpr const char *kDefaultFontFamily = "sans-serif";

struct FontFaceData;
struct FontFaceCloser {
    void operator()(FontFaceData *data) const;
};
// An opened face at one pel size; empty when nothing is open.
using FontFace = std::unique_ptr<FontFaceData, FontFaceCloser>;

// What a caller may want to know about an opened face.
struct FontDescription {
    std::string family;       // family name of the face found
    std::string style;        // its style name ("Book", "Bold" ...)
    int32_t maxAscender = 0;  // pels above the baseline
    int32_t maxDescender = 0; // pels below the baseline (positive)
    uint32_t typeFlags = 0;   // kFontType... flags
    uint32_t definitionFlags = 0;
};

// Opens the face fontconfig offers for `faceName` (empty: the default sans
// face), sized so that its em is `heightPels` pels (at least 1). Returns
// kFontExactMatch or kFontSubstituted with `face` open, or kFontNotFound with
// `face` empty. Any thread.
int FontOpen(std::string_view faceName, int32_t heightPels, FontFace &face);

// Family, style, maximum ascender and descender and flags of an open face.
FontDescription FontDescribe(const FontFace &face);

// The width of `text` (UTF-8; a byte that starts no valid sequence stands for
// itself as Latin-1): the x position, in pels, after its last character when
// drawn from x = 0. Characters the face lacks count with the face's missing-
// glyph box. 0 for an empty text.
int32_t FontTextWidth(const FontFace &face, std::string_view text);

// Draws `text` with its baseline starting at (x, y) of `bm` (pels from the
// lower-left corner) in the bitmap's current colour, clipped to the bitmap.
// Returns 0, or -1 when a glyph could not be rendered (the others are drawn).
int FontDrawText(const FontFace &face, Bitmap &bm, int32_t x, int32_t y, std::string_view text);

// Pels of a point size at the vertical font resolution `resolution`:
// (points x resolution + 36) / 72, truncating.
constexpr int32_t FontHeightPels(int32_t points, int32_t resolution) {
    return (points * resolution + 36) / 72;
}
