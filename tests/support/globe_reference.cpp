// A reference of the globe pass (see globe_reference.h).
#include "support/globe_reference.h"

#include <cstdlib>
#include <span>

#include "earthmap/colour_tables.h"
#include "geometry/fixed_trig.h"
#include "geometry/projection.h"
#include "geometry/sun_position.h"
#include "model/display_settings.h"
#include "render/colour_setup.h"

// Each entry maps a light cosine k in -256..256 (at index k + 256) to a brightness: above tHi it
// is wHi, below tLo it is wLo, and in between it lies on the straight line through (cLo, vLo) and
// (cHi, vHi). With both switches off, tHi is -257, which is below every k, so all 513 entries are
// 255.
std::vector<int32_t> RefLightTable(const RefLight &l) {
    // LCOS gives thousandths, so multiplying by 256 and dividing by 1000 rescales a cosine to the
    // table's -256..256 range.
    const int32_t s18 = LCOS(108000) * 256 / 1000;
    const int32_t stw = LCOS(l.twilight + 90000) * 256 / 1000;
    int32_t cLo, cHi, vLo, vHi, tLo, tHi, wLo, wHi;
    if (!l.sunlight && !l.shading) {
        cLo = -256, cHi = 256, vLo = 35, vHi = 255, tLo = -256, tHi = -257, wLo = 35, wHi = 255;
    } else if (!l.sunlight) {
        cLo = -256, cHi = 256, vLo = 35, vHi = 255, tLo = -256, tHi = 256, wLo = 35, wHi = 255;
    } else if (l.space && !l.shading) {
        cLo = s18, cHi = -1, vLo = 30, vHi = 200, tLo = stw, tHi = -1, wLo = 0, wHi = 255;
    } else if (!l.shading) {
        cLo = s18, cHi = -1, vLo = 160, vHi = 200, tLo = stw, tHi = -1, wLo = 127, wHi = 255;
    } else if (l.space) {
        cLo = s18, cHi = 256, vLo = 0, vHi = 255, tLo = stw, tHi = 256, wLo = 0, wHi = 255;
    } else {
        cLo = s18, cHi = 256, vLo = 127, vHi = 255, tLo = stw, tHi = 256, wLo = 63, wHi = 255;
    }
    std::vector<int32_t> table(513);
    // Example with shading but no sunlight (cLo -256, cHi 256, vLo 35, vHi 255): k = 0 gives 35 +
    // 256 * 220 / 512 = 145.
    for (int32_t k = -256; k <= 256; k++) {
        int32_t v;
        if (k > tHi)
            v = wHi;
        else if (k < tLo)
            v = wLo;
        else
            v = vLo + (k - cLo) * (vHi - vLo) / (cHi - cLo);
        table[k + 256] = v;
    }
    return table;
}

int ReferenceGlobe(const RefInput &in, const WorldBitmap &world, std::vector<uint8_t> &flat,
                   int32_t rowBytes, std::vector<int32_t> &errors, RefGlobe *notes) {
    const int32_t r = in.r, rr1 = r * (r + 1), rr1x1024 = rr1 * 1024;
    // resumeRows may be 2r + 1: the row loop then starts below -r, draws nothing, and returns 0.
    if (r < 1 || r > 511 || in.resumeRows < 0 || in.resumeRows > 2 * r + 1 ||
        rowBytes < 2 * r + 1 || world.bits == nullptr ||
        flat.size() < static_cast<std::size_t>(2 * r + 1) * static_cast<std::size_t>(rowBytes))
        return -1;
    // The rounded scaled radius is the drawing cycle's, found before its
    // passes run: finding it here must not move the square root's start.
    const int32_t startBefore = SqrtStartValue();
    // This is the radius in the 32-times scale of x32, y32 and z32: for r = 100, r(r + 1) * 1024 =
    // 10342400, whose root is about 3216.
    const int32_t scaledR = LSQRT(rr1x1024);
    SetSqrtStartValue(startBefore);
    RefLight light = in.light;
    ViewSnapshot view{in.viewLon, in.viewLat, 32 * r};

    // The light vector.
    int32_t lx = 0, ly = 0, lz = 0;
    if (light.sunlight) {
        int32_t sunLat, sunLon;
        SUNPOS(in.zone, false, sunLat, sunLon);
        if (sunLat == NO_VALUE || sunLon == NO_VALUE) {
            // No time zone: lit as if SUNLIGHT (and with it SPACE and STARLIGHT) were off.
            light.sunlight = light.space = light.starlight = false;
        } else {
            DiscPoint p;
            LL2PEL(view, sunLon, sunLat, 1, p);
            lx = p.x, ly = p.y, lz = p.z;
        }
    }
    // A fixed light vector: for r = 100, lx = -1824 and ly = 2144, and lz of about 1555 makes its
    // squared length 10342400, the same as a pel's, so the dot product below comes out as a
    // cosine.
    if (!light.sunlight && light.shading) {
        lx = -1824 * r / 100;
        ly = 2144 * r / 100;
        lz = LSQRT(r * (r + 1) * 1024 - lx * lx - ly * ly);
    }

    // The three channels.
    const ColourTables &tables = colourSetup.tables;
    ShadeTable landTable, waterTable;
    int32_t landSteps, waterSteps;
    if (SHADETABLE(in.land, tables, landTable, landSteps) != 0 ||
        SHADETABLE(in.water, tables, waterTable, waterSteps) != 0)
        return -1;
    const std::size_t L = 2 * (2 * r + 3);
    if (errors.size() < 3 * L) return -1;
    std::span<int32_t> e(errors);
    DitherChannel landCh, waterCh, starCh;
    if (DitherChannelSetUp(landCh, landTable, landSteps, colourSetup.brightness, e.subspan(0, L),
                           r) != 0 ||
        DitherChannelSetUp(waterCh, waterTable, waterSteps, colourSetup.brightness, e.subspan(L, L),
                           r) != 0 ||
        DitherChannelSetUp(starCh, tables.shades[HUE_WHITE], tables.stepCounts[HUE_WHITE],
                           colourSetup.brightness, e.subspan(2 * L, L), r) != 0)
        return -1;
    // The first white shade stands for black wherever a pel is unlit.
    const int32_t darkest = tables.shades[HUE_WHITE][0];

    // The light table.
    const std::vector<int32_t> lightTable = RefLightTable(light);

    // The view's tilt and the per-column caches.
    const bool tilted = in.viewLat != 0;
    // cV and sV are the tilt's cosine and sine in thousandths; they stay 0 when there is no tilt,
    // and m and latitude then come from the row instead.
    int32_t cV = 0, sV = 0;
    if (tilted) cV = LCOS(in.viewLat), sV = LSIN(in.viewLat);
    // Full level; it stays 255 for every pel when neither sunlight nor shading is on.
    int32_t t = 255, o = 255;
    // Depth, parallel radius and latitude depend on x only through x², so each is computed on the
    // left half (x ≤ 0, visited first) and read back for the mirrored x > 0.
    std::vector<int32_t> depthCache(512), parallelCache(512), latitudeCache(512);
    if (notes) {
        notes->r = r;
        notes->halfWidths.assign(2 * r + 1, -1);
        notes->pels.assign((2 * r + 1) * (2 * r + 1), RefPel());
    }

    // Rows run top down from y = r - resumeRows, so the rows already drawn are skipped.
    for (int32_t y = r - in.resumeRows; y >= -r; y--) {
        // Half-width of the row: for r = 100, y = 0 gives 100 (201 pels) and y = 100 gives 10 (21
        // pels).
        const int32_t w = LSQRT(r * (r + 1) - y * y);
        if (notes) notes->halfWidths[r - y] = w;
        const int32_t y32 = 32 * y;
        DitherRowStart(landCh);
        DitherRowStart(waterCh);
        DitherRowStart(starCh);
        int32_t m = 0, latitude = 0;
        if (!tilted) {
            // Without tilt each row is one parallel: m is its radius in the 32-times scale, and
            // latitude follows from y / r, in thousandths of a degree as the ±180000 wraps below
            // show.
            m = LSQRT((r * (r + 1) - y * y) * 1024);
            latitude = 90000 - LACOS(y * 1000 / r);
        }
        for (int32_t x = -w; x <= w; x++) {
            const int32_t x32 = 32 * x;
            int32_t z32 = 0;
            if (tilted || light.sunlight || light.shading) {
                if (x <= 0) {
                    z32 = LSQRT((r * (r + 1) - y * y - x * x) * 1024);
                    depthCache[-x] = z32;
                } else {
                    z32 = depthCache[x];
                }
            }
            if (light.sunlight || light.shading) {
                // Both vectors are about 32·sqrt(r(r + 1)) long, so dividing by r(r + 1) leaves
                // the cosine in 1024ths; after clamping, dividing by 4 and adding 256 indexes the
                // table, so 1024 gives 512 and -1024 gives 0.
                int32_t lightCos = (y32 * ly + x32 * lx + z32 * lz) / (r * (r + 1));
                if (lightCos > 1024) lightCos = 1024;
                if (lightCos < -1024) lightCos = -1024;
                t = o = lightTable[lightCos / 4 + 256];
            }
            int32_t Z = 0;
            // The tilt turns the point about the x axis: Z is its depth and Y1000 its height, both
            // times 1000.
            if (tilted) {
                Z = cV * z32 - sV * y32;
                if (x <= 0) {
                    const int32_t Y1000 = sV * z32 + cV * y32;
                    const int32_t Y = Y1000 / 1000;
                    m = LSQRT(rr1x1024 - Y * Y);
                    // Since m² + Y² is the squared radius, the smaller of the two is at most about
                    // 0.71 of it, and the arc-cosine is taken of that one.
                    if (std::abs(m) < std::abs(Y)) {
                        latitude = LACOS(m * 1000 / scaledR);
                        if (Y < 0) latitude = -latitude;
                    } else {
                        latitude = 90000 - LACOS(Y1000 / scaledR);
                    }
                    parallelCache[-x] = m;
                    latitudeCache[-x] = latitude;
                } else {
                    m = parallelCache[x];
                    latitude = latitudeCache[x];
                }
            }
            RefPel note;
            note.inDisc = true;
            note.level = o;
            uint8_t index;
            // Unlit pels in space without starlight are drawn black and never sample the map, so
            // note.sampled stays false.
            if (o <= 0 && light.space && !light.starlight) {
                index = static_cast<uint8_t>(darkest);
            } else {
                int32_t rel;
                // Longitude is measured from the view's centre: at m = 0 (a pole) it is 0;
                // otherwise it comes from the arc-cosine of whichever of depth and x is smaller
                // relative to m, as for latitude.
                if (m == 0) {
                    rel = 0;
                } else if (tilted && std::abs(Z) < std::abs(1000 * x32)) {
                    rel = LACOS(Z / m);
                    if (x < 0) rel = -rel;
                } else {
                    rel = 90000 - LACOS(1000 * x32 / m);
                    // On the far side the angle is mirrored: -30000 with Z < 0 becomes 210000,
                    // which wraps to -150000.
                    if (Z < 0) {
                        rel = 180000 - rel;
                        if (rel > 180000) rel -= 360000;
                    }
                }
                int32_t longitude = rel;
                if (in.viewLon != 0) {
                    longitude = rel + in.viewLon;
                    if (longitude > 180000) longitude -= 360000;
                    if (longitude < -180000) longitude += 360000;
                }
                // The map grid is 1800 by 900, with row 0 at latitude -90000: longitude 0 gives
                // column 180000 * 1799 / 360000 = 899.
                const int32_t column = (longitude + 180000) * 1799 / 360000;
                const int32_t row = (latitude + 90000) * 899 / 180000;
                note.sampled = true;
                note.longitude = longitude, note.latitude = latitude;
                note.column = column, note.row = row;
                // Bitmap rows are 228 bytes apart and bits are read most significant first; a set
                // bit is drawn from the land table and a clear one from the water table.
                const uint8_t byte = world.bits[row * 228 + column / 8];
                if ((byte >> (7 - column % 8)) & 1) {
                    // The grey halving applies to this pel's level only.
                    int32_t tt = t, chosen;
                    if (tt <= 0) {
                        chosen = darkest;
                    } else {
                        if (in.land == COLOUR_GRAY) tt = tt / 2;
                        // Full and (unshaded) half levels take a fixed shade without dithering, so
                        // they leave the land channel's error shares untouched.
                        if (tt == 255)
                            chosen = landTable[127];
                        else if (tt == 127 && !light.shading)
                            chosen = landTable[63];
                        else
                            chosen = DitherPick(landCh, x, tt);
                    }
                    // Black land under starlight becomes a dithered white at the starlight level;
                    // water gets no such substitution.
                    if (chosen == darkest && light.starlight)
                        chosen = DitherPick(starCh, x, colourSetup.starlightLevel);
                    index = static_cast<uint8_t>(chosen);
                } else {
                    int32_t oo = o, chosen;
                    if (in.water == COLOUR_GRAY) oo = oo / 2;
                    if (oo == 255)
                        chosen = waterTable[127];
                    else if (oo == 127 && !light.shading)
                        chosen = waterTable[63];
                    else if (oo <= 0)
                        chosen = darkest;
                    else
                        chosen = DitherPick(waterCh, x, oo);
                    index = static_cast<uint8_t>(chosen);
                }
            }
            flat[(r + y) * rowBytes + r + x] = index;
            if (notes) notes->At(x, y) = note;
        }
        DitherRowEnd(landCh);
        DitherRowEnd(waterCh);
        DitherRowEnd(starCh);
    }
    return 0;
}
