// The display palette selection: which of the two palettes this run uses, and
// the point after which it may no longer change.
#include "platform/palette.h"

#include <atomic>

namespace {

// The selected number of colours, with kFixedBit added once the selection is
// fixed. One word, so that selecting and fixing can never interleave badly.
constexpr int32_t kFixedBit = 0x10000;
std::atomic<int32_t> selection{256};

const DisplayPalette &PaletteOf(int32_t colours) {
    return colours == 16 ? kDisplayPalette16 : kDisplayPalette256;
}

} // namespace

int SelectDisplayPalette(int32_t colours) {
    if (colours != 16 && colours != 256) return PALETTE_BAD_SIZE;
    int32_t current = selection.load();
    do {
        if (current & kFixedBit) return PALETTE_FIXED;
    } while (!selection.compare_exchange_weak(current, colours));
    return PALETTE_DONE;
}

const DisplayPalette &DisplayPaletteInUse() {
    return PaletteOf(selection.load() & ~kFixedBit);
}

const DisplayPalette &FixDisplayPalette() {
    return PaletteOf(selection.fetch_or(kFixedBit) & ~kFixedBit);
}

bool DisplayPaletteFixed() {
    return (selection.load() & kFixedBit) != 0;
}
