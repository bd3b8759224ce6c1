// The font table (see font_table.h).
#include "model/font_table.h"

#include <array>
#include <atomic>
#include <cassert>
#include <cstring>

#include "model/graphics_list.h"
#include "model/values.h"
#include "platform/sync.h"

namespace {

// Entries below `published` are complete and never change again.
std::array<FontEntry, kMaxFonts> entries;
// Stored with release only after an entry is completely written, and loaded with acquire by
// readers, so every entry below the loaded count is seen whole.
std::atomic<int32_t> published{0};

} // namespace

int32_t FontCount() {
    return published.load(std::memory_order_acquire);
}

const FontEntry *FontAt(int32_t position) {
    // Valid positions run 1 to FontCount(); position p is entries[p - 1], so 0, negatives and
    // anything past the count give nullptr.
    if (position < 1 || position > FontCount()) return nullptr;
    return &entries[static_cast<std::size_t>(position - 1)];
}

int32_t FindFont(std::string_view name) {
    int32_t count = FontCount();
    for (int32_t i = 0; i < count; i++)
        if (SameWord(entries[static_cast<std::size_t>(i)].name, name)) return i + 1;
    return 0;
}

void ResetFontTable() {
    CriticalSectionGuard critical;
    // The entries themselves are not cleared; lowering the count hides them, and AppendFont
    // rewrites each slot before publishing it again.
    published.store(0, std::memory_order_release);
    FONTS = 0;
}

int32_t AppendFont(std::string_view name, std::string_view faceName, int32_t colour,
                   int32_t heightPels) {
    assert(!name.empty());
    // Refused before the lock is taken; a 10-character name still fits because name holds 12
    // bytes, leaving room for a terminating zero.
    if (name.size() > kMaxFontNameLength || faceName.size() > kMaxFaceNameLength)
        return kFontBadWord;
    CriticalSectionGuard critical;
    int32_t count = published.load(std::memory_order_relaxed);
    if (count >= kMaxFonts) return kFontTableFull;
    if (FindFont(name) != 0) return kFontNameTaken;
    FontEntry &entry = entries[static_cast<std::size_t>(count)];
    // Zero the slot first so the copied strings end in a zero and a slot reused after
    // ResetFontTable keeps nothing of its old entry.
    entry = FontEntry();
    entry.id = count + 1;
    entry.heightPels = heightPels;
    entry.colour = colour;
    std::memcpy(entry.faceName, faceName.data(), faceName.size());
    std::memcpy(entry.name, name.data(), name.size());
    published.store(count + 1, std::memory_order_release);
    // FONTS mirrors the published count for the settings side.
    FONTS = count + 1;
    return kFontDefined;
}
