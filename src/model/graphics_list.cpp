// The graphics list: lines, tracks and marks, their counters, and the retire
// lists that keep removed entries valid until the drawing thread frees them
// (see graphics_list.h).
#include "model/graphics_list.h"

#include <cassert>
#include <cstring>
#include <new>

#include "model/display_settings.h"
#include "platform/sync.h"

// MARKS and CLOCKMARKS change inside the critical section together with the mark list; FONTS is
// written by the font table; lineCount counts kPointLine entries and is set to 0 by ErasePointList
// of either list.
RelaxedAtomic<int32_t> MARKS{0};
RelaxedAtomic<int32_t> CLOCKMARKS{0};
RelaxedAtomic<int32_t> FONTS{0};
RelaxedAtomic<int32_t> lineCount{0};
// Set to 1 whenever an entry leaves a list; while graphicsAllocationFails is true every append
// returns kListNoMemory without allocating.
RelaxedAtomic<uint8_t> overlayCleared{0};
RelaxedAtomic<uint8_t> redrawAll{1};
RelaxedAtomic<bool> graphicsAllocationFails{false};

namespace {

// A list's head for the lock-free walkers and its tail for the writers (tail
// used only inside the critical section).
template <typename Entry>
struct EntryChain {
    std::atomic<Entry *> head{nullptr};
    Entry *tail = nullptr;
};

EntryChain<PointEntry> drawList;
EntryChain<PointEntry> trackList;
EntryChain<MarkEntry> markList;

// Retired entries, linked through retiredNext, changed inside the critical
// section. A retired point entry stands for itself and the rest of its chain
// (points leave only by whole lists); a retired mark stands for itself alone.
PointEntry *retiredPointChains = nullptr;
MarkEntry *retiredMarks = nullptr;
std::size_t retiredCount = 0;

// Any list other than Track is the draw list.
EntryChain<PointEntry> &ChainOf(PointList list) {
    return list == PointList::Track ? trackList : drawList;
}

// Links `entry` at the end of `chain`. Inside the critical section.
template <typename Entry>
void LinkAtEnd(EntryChain<Entry> &chain, Entry *entry) {
    // The release store makes the entry's fields visible before an acquire-loading walker can
    // reach it; the first entry goes into head, later ones after the tail.
    if (chain.tail)
        chain.tail->next.store(entry, std::memory_order_release);
    else
        chain.head.store(entry, std::memory_order_release);
    chain.tail = entry;
}

void FreePointChain(PointEntry *entry) {
    while (entry) {
        PointEntry *next = entry->next.load(std::memory_order_relaxed);
        delete entry;
        entry = next;
    }
}

void FreeMark(MarkEntry *mark) {
    // A mark is built by placement new in raw memory sized for its label, so it is destroyed
    // explicitly and its block released with operator delete.
    mark->~MarkEntry();
    ::operator delete(static_cast<void *>(mark));
}

std::size_t ChainLength(const PointEntry *entry) {
    std::size_t n = 0;
    // Counts every entry to the end of the chain, so a retired chain adds all its points to
    // retiredCount.
    for (; entry; entry = entry->next.load(std::memory_order_relaxed))
        n++;
    return n;
}

} // namespace

const char *MarkLabel(const MarkEntry &mark) {
    // The label sits right after the MarkEntry in the same allocation, ended by a zero.
    return reinterpret_cast<const char *>(&mark + 1);
}

int32_t AppendPoint(PointList list, int32_t kind, int32_t longitude, int32_t latitude,
                    int32_t colour) {
    assert(kind == kPointMove || kind == kPointLine);
    if (graphicsAllocationFails) return kListNoMemory;
    // Allocated and filled before the lock is taken, so the critical section covers only the
    // linking.
    PointEntry *entry = new (std::nothrow) PointEntry;
    if (!entry) return kListNoMemory;
    entry->kind = kind;
    entry->longitude = longitude;
    entry->latitude = latitude;
    entry->colour = colour;
    CriticalSectionGuard critical;
    LinkAtEnd(ChainOf(list), entry);
    if (kind == kPointLine) lineCount = lineCount + 1;
    return kListDone;
}

void ErasePointList(PointList list) {
    EntryChain<PointEntry> &chain = ChainOf(list);
    CriticalSectionGuard critical;
    // Detaching only clears head; the entries stay allocated so a walker already on them can keep
    // following next until FreeRetiredGraphics runs.
    PointEntry *detached = chain.head.load(std::memory_order_relaxed);
    chain.head.store(nullptr, std::memory_order_release);
    chain.tail = nullptr;
    overlayCleared = 1;
    lineCount = 0;
    if (detached) {
        // The whole chain is retired through its first entry's retiredNext; a list of 3 points
        // adds 3 to retiredCount.
        detached->retiredNext = retiredPointChains;
        retiredPointChains = detached;
        retiredCount += ChainLength(detached);
    }
}

int32_t AppendMark(const MarkFields &fields, std::string_view label) {
    assert(label.size() <= kMaxLabelLength);
    if (graphicsAllocationFails) return kListNoMemory;
    // One block holds the entry, the label and its zero: a 5-character label asks for
    // sizeof(MarkEntry) + 6 bytes.
    void *memory = ::operator new(sizeof(MarkEntry) + label.size() + 1, std::nothrow);
    if (!memory) return kListNoMemory;
    MarkEntry *mark = new (memory) MarkEntry;
    mark->latitude = fields.latitude;
    mark->longitude = fields.longitude;
    mark->font = fields.font;
    mark->colour = fields.colour;
    mark->clock = fields.clock;
    mark->offsetX = fields.offsetX;
    mark->offsetY = fields.offsetY;
    mark->symbol = fields.symbol;
    mark->labelLength = static_cast<uint8_t>(label.size());
    char *text = reinterpret_cast<char *>(mark + 1);
    if (!label.empty()) std::memcpy(text, label.data(), label.size());
    text[label.size()] = '\0';

    CriticalSectionGuard critical;
    LinkAtEnd(markList, mark);
    MARKS = MARKS + 1;
    // DeleteMarkAt lowers CLOCKMARKS on the same NO_VALUE test, keeping the count in step.
    if (fields.clock != NO_VALUE) CLOCKMARKS = CLOCKMARKS + 1;
    return kListDone;
}

int32_t DeleteMarkAt(int32_t latitude, int32_t longitude) {
    CriticalSectionGuard critical;
    // The last match and the entry before it.
    MarkEntry *found = nullptr, *foundPrevious = nullptr, *previous = nullptr;
    // The loop keeps the last match, so with several marks at one position the most recently
    // appended one is removed.
    for (MarkEntry *m = markList.head.load(std::memory_order_relaxed); m;
         previous = m, m = m->next.load(std::memory_order_relaxed)) {
        if (m->latitude == latitude && m->longitude == longitude) {
            found = m;
            foundPrevious = previous;
        }
    }
    if (!found) return kListUnmatched;

    MARKS = MARKS - 1;
    if (found->clock != NO_VALUE) CLOCKMARKS = CLOCKMARKS - 1;
    // The removed mark keeps its own link, so a walker standing on it goes on.
    MarkEntry *after = found->next.load(std::memory_order_relaxed);
    if (foundPrevious)
        foundPrevious->next.store(after, std::memory_order_release);
    else
        markList.head.store(after, std::memory_order_release);
    // Removing the last entry steps tail back so later appends link after the new last entry;
    // removing the only entry leaves tail null.
    if (markList.tail == found) markList.tail = foundPrevious;
    overlayCleared = 1;
    found->retiredNext = retiredMarks;
    retiredMarks = found;
    retiredCount++;
    return kListDone;
}

PointEntry *FirstPoint(PointList list) {
    return ChainOf(list).head.load(std::memory_order_acquire);
}

PointEntry *NextPoint(const PointEntry &entry) {
    return entry.next.load(std::memory_order_acquire);
}

MarkEntry *FirstMark() {
    return markList.head.load(std::memory_order_acquire);
}

MarkEntry *NextMark(const MarkEntry &mark) {
    return mark.next.load(std::memory_order_acquire);
}

bool AnyPoints() {
    // True when either point list has at least one entry.
    return FirstPoint(PointList::Draw) || FirstPoint(PointList::Track);
}

void ClearMarksDrawn() {
    // Walks without the lock, following only links published with release.
    for (MarkEntry *m = FirstMark(); m; m = NextMark(*m))
        m->drawn = 0;
}

void ClearDrawListDrawn() {
    for (PointEntry *e = FirstPoint(PointList::Draw); e; e = NextPoint(*e))
        e->drawn = 0;
}

void FreeRetiredGraphics() {
    PointEntry *chains;
    MarkEntry *marks;
    {
        CriticalSectionGuard critical;
        // The retire lists are taken under the lock and freed after it is released, so deleting
        // never holds the critical section; anything retired meanwhile waits for the next call.
        chains = retiredPointChains;
        marks = retiredMarks;
        retiredPointChains = nullptr;
        retiredMarks = nullptr;
        retiredCount = 0;
    }
    while (chains) {
        // retiredNext is read first because freeing the chain deletes the entry that holds it.
        PointEntry *nextChain = chains->retiredNext;
        FreePointChain(chains);
        chains = nextChain;
    }
    while (marks) {
        MarkEntry *nextMark = marks->retiredNext;
        FreeMark(marks);
        marks = nextMark;
    }
}

void ResetGraphicsList() {
    PointEntry *draw, *track;
    MarkEntry *marks;
    {
        CriticalSectionGuard critical;
        // The heads are swapped out under the lock, and the detached lists are freed at once below
        // rather than retired.
        draw = drawList.head.exchange(nullptr);
        track = trackList.head.exchange(nullptr);
        marks = markList.head.exchange(nullptr);
        drawList.tail = trackList.tail = nullptr;
        markList.tail = nullptr;
        MARKS = 0;
        CLOCKMARKS = 0;
        lineCount = 0;
    }
    FreePointChain(draw);
    FreePointChain(track);
    while (marks) {
        // Live marks are linked by next, unlike retired ones, which use retiredNext.
        MarkEntry *next = marks->next.load(std::memory_order_relaxed);
        FreeMark(marks);
        marks = next;
    }
    // Retired entries are freed as well, so nothing stays allocated afterwards.
    FreeRetiredGraphics();
}

std::size_t RetiredGraphicsCount() {
    // Taken under the lock because retiredCount is a plain size_t changed only inside the critical
    // section.
    CriticalSectionGuard critical;
    return retiredCount;
}
