// The graphics list: the user's lines, tracks and marks, with the counters and
// signals that the drawing thread compares from cycle to cycle.
//
// Three singly linked lists, each in the order its entries were added: the
// draw list and the track list of points (moves and lines), and the mark list.
// The graphics commands change them on the threads that run commands; the
// drawing thread walks them without a lock while it draws.
//
// Sharing rules:
// - Links, list heads and counters change only inside the process-wide
//   critical section. An entry is completely filled before it is linked, and
//   links are stored with release and loaded with acquire, so a walker that
//   reaches an entry sees all of its fields.
// - Only the drawn flags change after linking, and only on the drawing thread.
// - An entry that is unlinked keeps its own `next` link, so a walker standing
//   on it still reaches the rest of the chain. It is not freed but retired:
//   the drawing thread frees retired entries at the start of its next cycle
//   (FreeRetiredGraphics), when no pass can hold one any more.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/relaxed_atomic.h"

// Counters, changed by the graphics commands inside the critical section.
extern RelaxedAtomic<int32_t> MARKS;      // number of marks
extern RelaxedAtomic<int32_t> CLOCKMARKS; // marks that are clocks
extern RelaxedAtomic<int32_t> FONTS;      // fonts defined
extern RelaxedAtomic<int32_t> lineCount;  // lines added since the last GERASE

// Signals, set by commands and cleared by the drawing thread once acted on.
extern RelaxedAtomic<uint8_t> overlayCleared; // lines or marks were removed
extern RelaxedAtomic<uint8_t> redrawAll;      // draw everything again (set at start)

// Kinds of point entries.
constexpr int32_t kPointMove = 1; // the point starts a new line
constexpr int32_t kPointLine = 2; // a great-circle segment is drawn to the point

// The two lists of points.
enum class PointList { Draw, Track };

// One entry of the draw or track list. Fields other than `drawn` never change
// once the entry is linked.
struct PointEntry {
    std::atomic<PointEntry *> next{nullptr}; // none for the last
    int32_t kind = kPointMove;               // kPointMove or kPointLine
    int32_t longitude = 0;                   // millidegrees
    int32_t latitude = 0;                    // millidegrees
    int32_t colour = 0;                      // DRAWCOLOR or TRACKCOLOR when added
    RelaxedAtomic<uint8_t> drawn{0};         // on the overlay (drawing thread only)
    PointEntry *retiredNext = nullptr;       // retire list link (critical section)
};

// Label offset value that centres the text on the point.
constexpr int16_t kLabelCentred = -32768;
// Longest label text.
constexpr std::size_t kMaxLabelLength = 100;

// One mark. The label text follows the record in the same allocation, with
// room for exactly its own characters and a terminator (see MarkLabel).
struct MarkEntry {
    std::atomic<MarkEntry *> next{nullptr};
    int32_t latitude = 0;             // millidegrees
    int32_t longitude = 0;            // millidegrees
    int32_t font = 0;                 // FONT when added: 1-based font table position, 0 none
    int32_t colour = 0;               // DRAWCOLOR when added: the symbol's colour
    int32_t clock = 0;                // seconds added to universal time, or NO_VALUE
    int16_t offsetX = 3;              // label offset in pels, or kLabelCentred
    int16_t offsetY = 3;              // likewise
    RelaxedAtomic<uint8_t> drawn{0};  // on the overlay (drawing thread only)
    char symbol = ' ';                // marker character, blank for none
    uint8_t labelLength = 0;          // characters of the label, 0..100
    MarkEntry *retiredNext = nullptr; // retire list link (critical section)
};

// The label text of `mark` (terminated; empty for none).
const char *MarkLabel(const MarkEntry &mark);
inline std::string_view MarkLabelView(const MarkEntry &mark) {
    return {MarkLabel(mark), mark.labelLength};
}

// What a new mark carries besides its label.
struct MarkFields {
    int32_t latitude = 0;
    int32_t longitude = 0;
    int32_t font = 0;
    int32_t colour = 0;
    int32_t clock = 0;
    int16_t offsetX = 3;
    int16_t offsetY = 3;
    char symbol = ' ';
};

// Result codes of the list operations (the commands' own codes).
constexpr int32_t kListDone = 0;
constexpr int32_t kListUnmatched = 2; // no mark at the position
constexpr int32_t kListNoMemory = -2; // the entry could not be allocated

// Appends a point of `kind` to `list` inside the critical section, adding 1 to
// lineCount for a line. Returns kListDone, or kListNoMemory with the lists
// unchanged.
int32_t AppendPoint(PointList list, int32_t kind, int32_t longitude, int32_t latitude,
                    int32_t colour);

// Empties `list` inside the critical section, sets overlayCleared and sets
// lineCount to 0; the detached entries are retired.
void ErasePointList(PointList list);

// Appends a mark with `label` (at most kMaxLabelLength characters) inside the
// critical section, adding 1 to MARKS and, for a clock (not NO_VALUE), to
// CLOCKMARKS. Returns kListDone, or kListNoMemory with the lists unchanged.
int32_t AppendMark(const MarkFields &fields, std::string_view label);

// Removes the last mark at exactly (latitude, longitude): searched, unlinked
// and counted down inside the critical section, sets overlayCleared, retires
// the mark. Returns kListDone, or kListUnmatched with nothing changed.
int32_t DeleteMarkAt(int32_t latitude, int32_t longitude);

// The first entry of a list, or nullptr; the next entry, or nullptr. Safe on
// any thread without a lock; the drawing thread walks with these.
PointEntry *FirstPoint(PointList list);
PointEntry *NextPoint(const PointEntry &entry);
MarkEntry *FirstMark();
MarkEntry *NextMark(const MarkEntry &mark);

// True when the draw list or the track list has an entry.
bool AnyPoints();

// Clears the drawn flag of every mark (drawing thread).
void ClearMarksDrawn();
// Clears the drawn flag of every entry of the draw list (drawing thread).
void ClearDrawListDrawn();

// Frees every retired entry. Only the drawing thread calls it, at the start of
// a cycle, when none of its passes holds an entry; tests call it when no pass
// runs.
void FreeRetiredGraphics();

// Empties all three lists, zeroes MARKS, CLOCKMARKS and lineCount and frees
// every entry at once. Only for when no pass can run (tests, start-up).
void ResetGraphicsList();

// Entries retired and not yet freed (point chains count each entry).
std::size_t RetiredGraphicsCount();

// Makes every later allocation of an entry fail while set (tests of the
// out-of-memory path).
extern RelaxedAtomic<bool> graphicsAllocationFails;
