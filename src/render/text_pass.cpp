// The text pass: every mark not yet on the overlay gets its marker symbol and
// its text, the label or, for a clock, the local time at the clock's zone and
// the label. Text is drawn with the fonts of the font table as monochrome
// glyphs; a mark without a font uses the default face at 12 points in the
// mark's own colour.
#include <string>
#include <vector>

#include "diag/diag_print.h"
#include "geometry/projection.h"
#include "model/display_settings.h"
#include "model/font_table.h"
#include "model/graphics_list.h"
#include "platform/bitmap.h"
#include "platform/fonts.h"
#include "render/clock_text.h"
#include "render/passes.h"
#include "render/surfaces.h"
#include "render/text_pass.h"
#include "runtime/threads.h"

namespace {

// The faces of one run of the pass, opened when first needed: index 0 the
// default face, n the font at position n of the table.
struct PassFonts {
    std::vector<FontFace> faces;
    std::vector<bool> tried;
};

// A face to draw in and the colour of its text.
struct TextFont {
    const FontFace *face = nullptr;
    int32_t colour = 0;
};

// The face of identifier `id` (0 the default face), opening it on first use.
// A font that cannot be opened falls back to the default face; nullptr when
// no face at all can be had.
const FontFace *PassFace(PassFonts &fonts, int32_t id) {
    std::size_t slot = static_cast<std::size_t>(id);
    if (!fonts.tried[slot]) {
        fonts.tried[slot] = true;
        const FontEntry *entry = FontAt(id);
        if (id == 0 || entry == nullptr)
            FontOpen("", FontHeightPels(kDefaultFontPoints, fontResolution), fonts.faces[slot]);
        else if (FontOpen(entry->faceName, entry->heightPels, fonts.faces[slot]) == kFontNotFound &&
                 displaySettings.DIAG)
            DiagPrint("GSCB failed\n");
    }
    if (fonts.faces[slot]) return &fonts.faces[slot];
    return id == 0 ? nullptr : PassFace(fonts, 0);
}

// The face and colour of a mark's text: its font's, or for a mark without a
// font (or with one defined after the pass began) the default face in the
// mark's own colour.
TextFont MarkFont(PassFonts &fonts, const MarkEntry &mark) {
    bool counted = mark.font >= 1 && static_cast<std::size_t>(mark.font) < fonts.faces.size();
    const FontEntry *entry = counted ? FontAt(mark.font) : nullptr;
    if (entry == nullptr) return {PassFace(fonts, 0), mark.colour};
    return {PassFace(fonts, mark.font), entry->colour};
}

// Reading of the clocks for one run of the pass.
struct ClockState {
    bool shown = false;    // CLOCKS on and a time zone known
    int32_t timeOfDay = 0; // local time of day, seconds
    int32_t timeBasis = 0; // time basis of the remembered zone
    bool civil = false;    // remembered CLOCKCIVIL
    bool showDay = false;  // remembered CLOCKDAY
};

// The text of a mark: for a shown clock its time, then the label when labels
// are on; otherwise the label.
std::string MarkText(const MarkEntry &mark, const ClockState &clocks, bool labels) {
    std::string_view label = MarkLabelView(mark);
    if (clocks.shown && mark.clock != NO_VALUE) {
        std::string text =
            ClockText(mark.clock, clocks.timeOfDay, clocks.timeBasis, clocks.civil, clocks.showDay);
        if (labels) text += label;
        return text;
    }
    return std::string(label);
}

void DrawMarkText(Bitmap &sprite, const TextFont &font, const std::string &text, int32_t px,
                  int32_t py, const MarkEntry &mark, int32_t d) {
    if (font.face == nullptr) {
        if (displaySettings.DIAG) DiagPrint("Could not GCSA\n");
        return;
    }
    BitmapSetColour(sprite, font.colour);
    FontDescription metrics = FontDescribe(*font.face);
    int32_t width = FontTextWidth(*font.face, text);
    TextOrigin at = PlaceText(px, py, mark.offsetX, mark.offsetY, width, metrics.maxAscender,
                              metrics.maxDescender, d);
    if (FontDrawText(*font.face, sprite, at.x, at.y, text) != 0 && displaySettings.DIAG)
        DiagPrint("Could not GCSA\n");
}

} // namespace

TextOrigin PlaceText(int32_t px, int32_t py, int32_t offsetX, int32_t offsetY, int32_t width,
                     int32_t ascender, int32_t descender, int32_t d) {
    TextOrigin at;
    at.x = offsetX == kLabelCentred ? px - width / 2 : px + offsetX;
    at.y = offsetY == kLabelCentred ? py + descender - (ascender + descender) / 2 : py + offsetY;
    if (at.x + width > d) at.x = d - width - 1;
    if (at.x < 1) at.x = 1;
    if (at.y + ascender >= d) at.y = py - ascender - 1;
    if (at.y < descender) at.y = descender;
    return at;
}

void DrawMarker(Bitmap &bm, char symbol, int32_t px, int32_t py) {
    auto line = [&bm](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        BitmapMove(bm, x0, y0);
        BitmapLine(bm, x1, y1);
    };
    switch (symbol) {
    case '!':
    case '\'':
        line(px, py, px, py);
        break;
    case '.':
    case '+': {
        int32_t k = symbol == '.' ? 1 : 2;
        line(px - k, py, px + k, py);
        line(px, py - k, px, py + k);
        break;
    }
    case 'x':
    case 'X': {
        int32_t k = symbol == 'x' ? 2 : 4;
        line(px - k, py - k, px + k, py + k);
        line(px - k, py + k, px + k, py - k);
        break;
    }
    default:
        break;
    }
}

int TextPass(DrawState &ds) {
    const RememberedSettings &m = ds.mem;
    Bitmap &sprite = drawSurfaces.sprite;
    const int32_t d = drawSurfaces.d;
    ds.transferNeeded = true;

    PassFonts fonts;
    std::size_t slots = static_cast<std::size_t>(FontCount()) + 1;
    fonts.faces.resize(slots);
    fonts.tried.assign(slots, false);

    ClockState clocks;
    clocks.shown = m.CLOCKS && m.zone.known;
    if (clocks.shown) clocks.timeOfDay = LocalTimeOfDay(ReadLocalClock(m.zone));
    clocks.timeBasis = m.zone.timeBasis;
    clocks.civil = m.CLOCKCIVIL;
    clocks.showDay = m.CLOCKDAY;
    const bool everything = m.LABELS && m.MARKERS && m.CLOCKS;

    ViewSnapshot view = SnapshotView(viewGeometry);
    for (MarkEntry *mark = FirstMark(); mark != nullptr; mark = NextMark(*mark)) {
        if (mark->drawn) continue;
        // With a part switched off the mark stays unmarked, so that it gets
        // its missing part when the part is switched on again.
        if (everything) mark->drawn = 1;
        DiscPoint p;
        if (LL2PEL(view, mark->longitude, mark->latitude, 0, p) != 0) continue;
        int32_t px = ds.r + p.x, py = ds.r + p.y;
        bool hasLabel = mark->labelLength > 0 && m.LABELS;
        bool showsText = hasLabel || (mark->clock != NO_VALUE && clocks.shown);
        if (m.MARKERS && BitmapSetColour(sprite, mark->colour) == kBitmapDone)
            DrawMarker(sprite, mark->symbol, px, py);
        if (!showsText) continue;
        DrawMarkText(sprite, MarkFont(fonts, *mark), MarkText(*mark, clocks, m.LABELS), px, py,
                     *mark, d);
    }

    if (!drawInterrupt) {
        if (ds.freshSurfaces) TransferRows(ds, d - 1, 0);
        ds.flags.text = false;
        if (displaySettings.DIAG) DiagPrint("Marks drawn\n");
    }
    return drawInterrupt ? kPassInterrupted : kPassComplete;
}
