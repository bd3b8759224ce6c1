// The display settings record, its start-up values, and the semaphores and
// critical section the threads share it through.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "model/display_settings.h"
#include "platform/sync.h"
#include "settings_fields.h"

namespace {

// Checks the listed fields and that every other field is 0.
void ExpectFields(const DisplaySettings &s, const std::map<std::string, int32_t> &nonZero,
                  const char *step) {
    // Fields(s) gives every field's name and value, and a name missing from nonZero must read 0,
    // so a new field that does not start at 0 fails until it is listed.
    for (const auto &[name, value] : Fields(s)) {
        auto it = nonZero.find(name);
        int32_t expected = it == nonZero.end() ? 0 : it->second;
        EXPECT_EQ(value, expected) << step << ": " << name;
    }
}

// GMTOFFSET and DAYOFFSET start as NO_VALUE, so the time zone reads as unknown. MARKER holds the
// character code of '+'.
const std::map<std::string, int32_t> kStaticValues = {
    {"GMTOFFSET", NO_VALUE}, {"DAYOFFSET", NO_VALUE}, {"REFRESH", 300}, {"GRAPHICS", 1},
    {"MARKERS", 1},          {"LABELS", 1},           {"CLOCKS", 1},    {"CLOCKDAY", 1},
    {"ERRORBOX", 1},         {"IDLEDRAW", 1},         {"SHOWDRAW", 1},  {"CROSSHAIR", 1},
    {"useMenuBar", 1},       {"MARKER", '+'},
};

// Each stage's expected map is the previous stage's map plus what that stage adds, so a stage that
// clears an earlier value shows up as a mismatch.
TEST(DisplaySettings, StartUpSteps) {
    DisplaySettings s;
    ExpectFields(s, kStaticValues, "static values");
    EXPECT_EQ(s.TITLE.Get(), "Terrova");
    EXPECT_EQ(s.ZONEABBREV.Get(), "???");
    EXPECT_EQ(s.SETNAME.Get(), "");

    SetProgramStartSettings(s);
    auto programStart = kStaticValues;
    programStart.insert({{"DRAWCOLOR", COLOUR_WHITE},
                         {"TRACKCOLOR", COLOUR_DARKCYAN},
                         {"GRIDCOLOR", NO_VALUE},
                         {"BACKCOLOR", NO_VALUE}});
    ExpectFields(s, programStart, "program start");
    EXPECT_EQ(s.SETNAME.Get(), "Terrova");

    AssignStartupDefaults(s);
    auto defaults = programStart;
    // These two keys already hold NO_VALUE from the program-start stage, and std::map::insert
    // never overwrites a key, so they are assigned instead.
    defaults["GRIDCOLOR"] = COLOUR_DARKRED;
    defaults["BACKCOLOR"] = COLOUR_GRAY;
    defaults.insert({{"LANDCOLOR", COLOUR_GREEN},
                     {"WATERCOLOR", COLOUR_BLUE},
                     {"mouseButton2", 1},
                     {"gridLon30", 1},
                     {"gridLat30", 1},
                     {"GRIDPOLAR", 1},
                     {"GRIDTROPIC", 1}});
    ExpectFields(s, defaults, "start-up defaults");
    EXPECT_EQ(s.GMTOFFSET, NO_VALUE) << "the time zone stays unknown until it is read";
}

// Choices a saved string could have set are cleared by AssignStartupDefaults, so running it after
// such a string is applied would lose them.
TEST(DisplaySettings, StartUpDefaultsUndoSavedChoices) {
    DisplaySettings s;
    s.SUNLIGHT = 1;
    s.SPACE = 1;
    s.gridLon15 = 1;
    s.gridLat90 = 1;
    s.VIEWLAT = 51500;
    s.TWILIGHT = 6000;
    AssignStartupDefaults(s);
    EXPECT_EQ(s.SUNLIGHT, 0);
    EXPECT_EQ(s.SPACE, 0);
    EXPECT_EQ(s.gridLon15, 0);
    EXPECT_EQ(s.gridLat90, 0);
    EXPECT_EQ(s.VIEWLAT, 0);
    EXPECT_EQ(s.TWILIGHT, 0);
}

// The capacities are 50 characters for TITLE, 4 for ZONEABBREV and 33 for SETNAME, and Set cuts
// longer text instead of failing. For example, "Terrova." (8) plus 30 n's is 38 characters, which
// is cut to 33.
TEST(DisplaySettings, TextFieldsKeepTheirCapacity) {
    DisplaySettings s;
    s.TITLE.Set(std::string(60, 't'));
    EXPECT_EQ(s.TITLE.Get(), std::string(50, 't'));
    s.ZONEABBREV.Set("CEST+");
    EXPECT_EQ(s.ZONEABBREV.Get(), "CEST");
    s.SETNAME.Set("Terrova." + std::string(30, 'n'));
    EXPECT_EQ(s.SETNAME.Get().size(), 33u);
    s.TITLE.Set("");
    EXPECT_EQ(s.TITLE.Get(), "");
}

// Writers and readers on several threads at once: under ThreadSanitizer this
// proves the record is free of data races; everywhere it proves a reader sees
// only whole values and pairs changed inside the critical section together.
TEST(DisplaySettings, ConcurrentWritersAndReaders) {
    // Each counter goes up once for every torn read the reader sees. Both counters must stay 0.
    DisplaySettings s;
    std::atomic<bool> stop{false};
    std::atomic<int> tornPairs{0}, tornTexts{0};
    std::thread writer([&] {
        for (int i = 0; i < 20000; i++) {
            s.SUNLIGHT = static_cast<uint8_t>(i & 1);
            s.REFRESH = i;
            s.TITLE.Set(i & 1 ? "aaaaaaaaaaaaaaaaaaaa" : "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
            // The guard lasts until the end of the loop body, so VIEWLAT and VIEWLON change
            // together inside one critical section. The earlier writes in the body are unguarded.
            CriticalSectionGuard guard;
            s.VIEWLAT = i;
            s.VIEWLON = -i;
        }
        stop = true;
    });
    std::thread reader([&] {
        while (!stop) {
            {
                CriticalSectionGuard guard;
                // This check holds only because the reader takes the same guard. Without it, a
                // read could fall between the two writes.
                if (s.VIEWLAT != -s.VIEWLON) tornPairs++;
            }
            // A whole value is the starting "Terrova" or one of the two writes. Any mixture of a's
            // and b's counts as torn.
            std::string title = s.TITLE.Get();
            if (title != "Terrova" && title != std::string(20, 'a') &&
                title != std::string(30, 'b'))
                tornTexts++;
            (void)static_cast<int32_t>(s.REFRESH);
            (void)static_cast<uint8_t>(s.SUNLIGHT);
        }
    });
    writer.join();
    reader.join();
    EXPECT_EQ(tornPairs, 0);
    EXPECT_EQ(tornTexts, 0);
}

// Posts are counted, and waits neither use them up nor reset them. ResetEvent returns the count
// since the last reset and clears it. WaitEventFor gives 0 when the event is posted and 1 on
// timeout.
TEST(EventSemaphore, StaysPostedUntilReset) {
    EventSemaphore sem;
    EXPECT_FALSE(EventIsPosted(sem));
    EXPECT_EQ(WaitEventFor(sem, 10), 1) << "a reset semaphore times out";
    PostEvent(sem);
    PostEvent(sem);
    EXPECT_TRUE(EventIsPosted(sem));
    WaitEvent(sem); // returns at once
    EXPECT_EQ(WaitEventFor(sem, 0), 0);
    EXPECT_TRUE(EventIsPosted(sem)) << "waiting does not reset";
    EXPECT_EQ(ResetEvent(sem), 2u);
    EXPECT_EQ(ResetEvent(sem), 0u);
    EXPECT_FALSE(EventIsPosted(sem));
}

TEST(EventSemaphore, WakesEveryWaiter) {
    EventSemaphore sem;
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; i++)
        waiters.emplace_back([&] {
            WaitEvent(sem);
            woken++;
        });
    // The sleep only makes it likely that all three waiters are blocked before the single post
    // releases them.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(woken, 0);
    PostEvent(sem);
    for (std::thread &t : waiters)
        t.join();
    EXPECT_EQ(woken, 3);
}

// Requests made while the waiter is busy merge into one wake-up once it
// resets after its wait, as the drawing thread does with its requests.
TEST(EventSemaphore, RequestsDuringWorkMergeIntoOne) {
    // The first post wakes the worker. The five posts made during its 30 ms of work leave the
    // event posted, so the next wait returns at once and one reset absorbs all five, giving
    // exactly two cycles. The 60 ms sleep gives an unwanted third cycle time to appear.
    EventSemaphore request;
    std::atomic<int> cycles{0};
    std::atomic<bool> busy{false}, done{false};
    std::thread worker([&] {
        while (!done) {
            // The 20 ms limit lets the loop re-check done.
            if (WaitEventFor(request, 20) != 0) continue;
            // The reset comes before the work starts, so posts made during the work survive. A
            // reset after the work would discard them.
            ResetEvent(request);
            if (done) break;
            busy = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            cycles++;
            busy = false;
        }
    });
    PostEvent(request);
    while (!busy)
        std::this_thread::yield();
    for (int i = 0; i < 5; i++)
        PostEvent(request); // all during the first cycle
    while (cycles < 2)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    done = true;
    worker.join();
    EXPECT_EQ(cycles, 2);
}

} // namespace
