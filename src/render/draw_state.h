// The drawing thread's state: what the picture on screen was drawn with, what
// must be redone, and the surfaces the passes draw into.
//
// Only the drawing thread touches DrawState. DrawSurfaces is shared with the
// window thread's painting: the mapper bitmap and the `mapperPublished` and
// `spritePublished` marks are written under surfaceMutex, and the window
// thread reads them only under it. Everything else in DrawSurfaces belongs to
// the drawing thread alone.
#pragma once

#include <cstdint>
#include <vector>

#include "earthmap/world_map.h"
#include "geometry/sun_position.h"
#include "platform/bitmap.h"

// The settings the picture on screen was drawn with.
struct RememberedSettings {
    uint8_t gridLon10 = 0, gridLon15 = 0, gridLon30 = 0;
    uint8_t gridLat10 = 0, gridLat15 = 0, gridLat30 = 0, gridLat90 = 0;
    uint8_t GRIDPOLAR = 0, GRIDTROPIC = 0;
    int32_t GRIDCOLOR = 0;
    int32_t MARKS = 0;
    int32_t lineCount = 0;
    uint8_t SUNLIGHT = 0, SHADING = 0, SPACE = 0, STARLIGHT = 0;
    int32_t TWILIGHT = 0;
    ZoneTime zone; // of GMTOFFSET, DAYOFFSET, USEROFFSET; its time basis starts at 0
    uint8_t MARKERS = 1, LABELS = 1, GRAPHICS = 1, CLOCKS = 1;
    int32_t VIEWLAT = 0, VIEWLON = 0; // NO_VALUE until the first view is drawn
    uint8_t CLOCKCIVIL = 0, CLOCKDAY = 0;
    int32_t BACKCOLOR = 0, LANDCOLOR = 0, WATERCOLOR = 0;
};

// What the cycles still have to do.
struct WorkFlags {
    bool Newsize = false;  // the diameter changed (recomputed every cycle)
    bool Newsprite = true; // clear the overlay and draw every overlay again
    bool Newgeog = true;   // a new view is being drawn: only rows above the resume point are shown
    bool Partback = false; // refill the background outside the disc
    bool partlat = true;   // draw parallels, polar circles and tropics
    bool partlon = true;   // draw meridians
    bool text = false;     // draw marks, labels and clocks
    bool graphics = false; // draw lines and tracks
    bool drawn = true;     // run the globe pass
    bool morelon = false, morelat = false; // grid lines were added
    bool lesslon = false, lesslat = false; // grid lines were removed
};

// The off-screen surfaces, all d x d for the drawn diameter d.
struct DrawSurfaces {
    Bitmap mapper;                   // the finished picture; source of every screen copy
    Bitmap sprite;                   // the overlay: standard colours on pale gray
    bool mapperPublished = false;    // a picture exists (set and read under surfaceMutex)
    bool spritePublished = false;    // the overlay has been cleared once
    int32_t d = 0;                   // diameter of the surfaces, 0 when there are none
    int32_t rowBytes = 0;            // d rounded up to a multiple of 4
    std::vector<uint8_t> flatmap;    // d rows of rowBytes palette indexes, row 0 first
    std::vector<uint8_t> merge;      // one row of rowBytes
    std::vector<int32_t> errorArray; // 6 x (2r + 3) dithering error shares
    uint8_t transparentIndex = 0;    // how a pale gray sprite pel reads
    int64_t lastCopyMs = 0;          // last copy of rows to the screen
};

// The surfaces of the process, shared with the window thread's painting.
extern DrawSurfaces drawSurfaces;

struct DrawState {
    RememberedSettings mem;
    WorkFlags flags;
    int32_t resumeRows = 0;      // globe rows, from the top, already drawn and shown
    bool freshSurfaces = true;   // surfaces new in this or an unfinished earlier cycle
    bool transferNeeded = false; // an overlay pass drew something not yet shown

    // Radius state of the drawn diameter.
    int32_t r = 0;            // 1..511
    int32_t rr1 = 0;          // r(r + 1)
    int32_t rr1x1024 = 0;     // r(r + 1) x 1024
    int32_t scaledRadius = 0; // LSQRT(r(r + 1) x 1024), the radius in 1/32 pel

    const WorldBitmap *world = nullptr; // unpacked once, for the life of the thread
    bool coloursSetUp = false;          // colour tables built (once per run)
    int64_t timedPassStartMs = 0;       // start of the latest timed pass
};

// Milliseconds of a steady clock, for timings and progress copies.
int64_t MillisecondClock();
