// The time-zone dialog, the calculator and the command dialog driven through
// their control ids by a user of the recording view, with the headless
// window system and the profile in a private folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "diag/diag_print.h"
#include "dialogs/calculator.h"
#include "dialogs/command_dialog.h"
#include "dialogs/dialog_view.h"
#include "dialogs/recording_view.h"
#include "dialogs/time_zone_dialog.h"
#include "geometry/projection.h"
#include "macros/command_thread.h"
#include "menus/menu_items.h"
#include "menus/menu_model.h"
#include "model/display_settings.h"
#include "model/graphics_list.h"
#include "platform/headless_window.h"
#include "platform/no_value.h"
#include "profile/profile_store.h"
#include "runtime/messages.h"
#include "runtime/threads.h"
#include "ui/client_window.h"
#include "ui/dialog_hooks.h"

namespace {

namespace fs = std::filesystem;

// Sentinel posted behind whatever is already queued, so by the time the loop reaches it every
// earlier message has been seen; it is never recorded itself.
constexpr uint32_t kEndOfDrain = WM_USER + 999;
std::vector<uint32_t> posted; // the messages the last drain saw

// Takes every queued message off the headless queue, recording it.
void Drain() {
    // Cleared first so each drain reports only what was queued since the previous one; checking
    // the same message twice needs a fresh post in between.
    posted.clear();
    WsPostMessage(kEndOfDrain, 0, 0);
    // The handler records every message up to the sentinel and then posts WM_QUIT to end the loop;
    // messages that handlers post before the sentinel is reached are recorded too.
    WsRunLoop([](uint32_t msg, intptr_t, intptr_t) -> intptr_t {
        if (msg == kEndOfDrain)
            WsPostMessage(WM_QUIT, 0, 0);
        else
            posted.push_back(msg);
        return 0;
    });
}

// Drains the whole queue, so messages other than the one looked for are consumed as well and a
// later call will not see them.
bool Posted(uint32_t msg) {
    Drain();
    for (uint32_t m : posted)
        if (m == msg) return true;
    return false;
}

// Reads one key into a fixed buffer; the tests expect "" for a key that was never written or has
// been deleted.
std::string ProfileValue(ProfileFile file, const char *app, const char *key) {
    char buffer[200];
    ProfileRead(file, app, key, buffer);
    return buffer;
}

std::string Text(int32_t dialog, int32_t control) {
    return RecordedControlState(dialog, control).text;
}

class Dialogs : public testing::Test {
  protected:
    // Private profile and working folder made by mkdtemp, which replaces the XXXXXX with a unique
    // suffix; TearDown removes it again.
    fs::path folder;
    void SetUp() override {
        char name[] = "/tmp/terrova-dialogs-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        // The profile points into the private folder before anything can read or write it, so
        // every test starts with no stored keys and never touches a real profile.
        ProfileSetFolder((folder / "config").string());
        WsSetImplementation(HeadlessWindowSystem());
        HeadlessReset();
        SetDialogView(RecordingDialogView());
        RecordingReset();
        // Every module the tests drive is reset here, so no dialog, menu or list state carries
        // over from an earlier test.
        ResetTimeZoneDialog();
        ResetCalculator();
        ResetCommandDialog();
        ResetMenuModel();
        ResetGraphicsList();
        DisplaySettings &s = displaySettings;
        SetProgramStartSettings(s);
        AssignStartupDefaults(s);
        s.DIAG = 0;
        s.GMTOFFSET = NO_VALUE;
        s.DAYOFFSET = NO_VALUE;
        s.ZONEABBREV.Set("???");
        s.SUNLIGHT = s.SPACE = s.STARLIGHT = 0;
        s.showCalculator = 0;
        viewGeometry.radius32 = 32 * 400; // a drawn globe for the distances
        // Tests assert on redrawPending and pendingCommand after their actions, so both start
        // cleared.
        redrawPending = 0;
        pendingCommand.clear();
    }
    void TearDown() override {
        // Drained first so messages this test posted do not stay queued for the next one.
        Drain();
        SetDialogView(nullptr);
        RecordingReset();
        ResetGraphicsList();
        // radius32 goes back to 0 and the profile folder is unset before the folder itself is
        // deleted.
        viewGeometry.radius32 = 0;
        ProfileSetFolder("");
        fs::remove_all(folder);
    }
};

// Every control lies inside its dialog, ids are unique within a dialog, and
// each dialog has one default button.
TEST(DialogTables, ControlsFitTheirDialogs) {
    for (int32_t id : {kTimeZoneDialog, kCalculatorDialog, kCommandDialog}) {
        const DialogSpec *spec = FindDialogSpec(id);
        ASSERT_NE(spec, nullptr) << id;
        int defaults = 0;
        for (const DialogControl &c : spec->controls) {
            SCOPED_TRACE(c.id);
            // The lookup must land on this very control, which the test takes as proof that no
            // other control in the dialog shares its id.
            EXPECT_EQ(FindControl(*spec, c.id), &c) << "unique id";
            EXPECT_GE(c.x, 0);
            EXPECT_GE(c.y, 0);
            EXPECT_LE(c.x + c.width, spec->width);
            EXPECT_LE(c.y + c.height, spec->height);
            // Entry controls, and only they, carry a positive length limit.
            EXPECT_EQ(c.limit > 0, c.kind == ControlKind::Entry);
            if (c.flags & kDefaultButton) defaults++;
        }
        // Counted per dialog, so each of the three dialogs needs exactly one default button.
        EXPECT_EQ(defaults, 1);
    }
    EXPECT_TRUE(FindDialogSpec(kTimeZoneDialog)->modal);
    EXPECT_FALSE(FindDialogSpec(kCalculatorDialog)->modal);
    // Id 1 is no dialog: the lookup yields null and an event sent to it returns -1.
    EXPECT_EQ(FindDialogSpec(1), nullptr);
    EXPECT_EQ(DialogEvent(1, 1, DialogEventKind::Command), -1);
}

// ---- Time zone ----

void OpenZone(int32_t item = 0) {
    // item is the menu item that asked for the zone, 0 for none (see
    // OkSwitchesOnTheLightingThatAsked); ASSERT failures here return from this helper only, so the
    // calling test goes on.
    RunTimeZoneDialog(item);
    ASSERT_TRUE(TimeZoneDialogOpen());
    ASSERT_TRUE(RecordedDialogState(kTimeZoneDialog).shown);
}

TEST_F(Dialogs, ZoneDialogOpensWithTheListAndTheSettings) {
    OpenZone();
    const RecordedControl list = RecordedControlState(kTimeZoneDialog, kZoneList);
    // 17 entries from ADT to PST with CEST at index 4; the tests pick entries by these indexes.
    ASSERT_EQ(list.items.size(), 17u);
    EXPECT_EQ(list.items.front(), "ADT");
    EXPECT_EQ(list.items[4], "CEST");
    EXPECT_EQ(list.items.back(), "PST");
    EXPECT_EQ(Text(kTimeZoneDialog, kZoneOffsetField), "+0:00") << "offset not set";
    EXPECT_EQ(Text(kTimeZoneDialog, kZoneAbbreviationField), "???");
    // With DAYOFFSET at NO_VALUE, button 710 starts checked.
    EXPECT_TRUE(RecordedControlState(kTimeZoneDialog, 710).checked);
    // Only a stored value can select button 713 (see NinetyMinutesUseTheHiddenButton).
    EXPECT_FALSE(RecordedControlState(kTimeZoneDialog, 713).shown) << "never visible";
    EXPECT_EQ(RecordedDialogState(kTimeZoneDialog).defaultButton, kZoneOk);
    // FormatZoneOffset takes seconds: -1800 is half an hour, "-0:30"; 19800 is 5.5 hours, "+5:30";
    // the sign is always written and the minutes take two digits.
    EXPECT_EQ(FormatZoneOffset(-1800), "-0:30");
    EXPECT_EQ(FormatZoneOffset(19800), "+5:30");
}

TEST_F(Dialogs, ChoosingCestFillsTheFieldsAndOkWritesTheProfile) {
    OpenZone();
    // Choosing index 4 fills both fields from the list and moves the daylight radio group to 712.
    ASSERT_EQ(UserChoose(kTimeZoneDialog, kZoneList, 4), 0);
    EXPECT_EQ(Text(kTimeZoneDialog, kZoneOffsetField), "+1:00");
    EXPECT_TRUE(RecordedControlState(kTimeZoneDialog, 712).checked);
    EXPECT_FALSE(RecordedControlState(kTimeZoneDialog, 710).checked) << "one of the group";
    EXPECT_EQ(Text(kTimeZoneDialog, kZoneAbbreviationField), "CEST");
    UserClick(kTimeZoneDialog, kZoneOk);
    EXPECT_FALSE(TimeZoneDialogOpen());
    EXPECT_FALSE(RecordedDialogState(kTimeZoneDialog).created) << "destroyed";
    // "+1:00" becomes 3600 seconds for both the offset and the daylight offset.
    EXPECT_EQ(displaySettings.GMTOFFSET, 3600);
    EXPECT_EQ(displaySettings.DAYOFFSET, 3600);
    EXPECT_EQ(displaySettings.ZONEABBREV.Get(), "CEST");
    // The stored value is the offset, the daylight offset and the abbreviation, separated by
    // spaces.
    EXPECT_EQ(ProfileValue(ProfileFile::System, "TimeZone", "Active"), "+1:00 +1:00 CEST");
    EXPECT_EQ(redrawPending, 1) << "the offsets changed";
}

// Free entry, the abbreviation rules, and Enter on a list entry.
TEST_F(Dialogs, TypedZonesAndTheAbbreviationRules) {
    // Each case opens the dialog afresh, optionally picks a list entry, types into either field,
    // clicks a daylight button (0 for none) and presses OK.
    struct Case {
        int32_t listEntry; // chosen first, or -1
        const char *offset, *abbreviation;
        int32_t daylightButton;
        int32_t gmtOffset, dayOffset;
        const char *zoneAbbreviation, *profileValue;
    };
    const Case cases[] = {
        {-1, "-7", "mst", 710, -25200, 0, "MST", "-7 +0:00 MST"},
        {8, "-6", nullptr, 0, -21600, 0, "???", "-6 +0:00 ???"},            // EST changed
        {8, nullptr, nullptr, 712, -18000, 3600, "???", "-5:00 +1:00 ???"}, // EST with DST
        {8, nullptr, "est", 0, -18000, 0, "EST", "-5:00 +0:00 EST"},        // same zone, any case
        {-1, "+5:30", "ab", 710, 19800, 0, "???", "+5:30 +0:00 ???"},
        {-1, "0", "", 714, 0, 7200, "???", "0 +2:00 ???"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.profileValue);
        OpenZone();
        // Each optional step is skipped when its field is -1, null or 0.
        if (c.listEntry >= 0) UserChoose(kTimeZoneDialog, kZoneList, c.listEntry);
        if (c.offset) UserType(kTimeZoneDialog, kZoneOffsetField, c.offset);
        if (c.abbreviation) UserType(kTimeZoneDialog, kZoneAbbreviationField, c.abbreviation);
        if (c.daylightButton) UserClick(kTimeZoneDialog, c.daylightButton);
        UserClick(kTimeZoneDialog, kZoneOk);
        EXPECT_FALSE(TimeZoneDialogOpen());
        EXPECT_EQ(displaySettings.GMTOFFSET, c.gmtOffset);
        EXPECT_EQ(displaySettings.DAYOFFSET, c.dayOffset);
        EXPECT_EQ(displaySettings.ZONEABBREV.Get(), c.zoneAbbreviation);
        EXPECT_EQ(ProfileValue(ProfileFile::System, "TimeZone", "Active"), c.profileValue);
    }
    OpenZone();
    // The fourth argument true is Enter on the entry, which closes the dialog like OK and stores
    // PST with its formatted offset.
    UserChoose(kTimeZoneDialog, kZoneList, 16, true); // Enter on PST
    EXPECT_FALSE(TimeZoneDialogOpen());
    EXPECT_EQ(ProfileValue(ProfileFile::System, "TimeZone", "Active"), "-8:00 +0:00 PST");
}

// A bad offset asks Retry or Cancel: Retry keeps the dialog open with the
// focus on the offset, Cancel abandons it; nothing changes either way.
TEST_F(Dialogs, BadOffsetsAreRejected) {
    // Known offsets set beforehand, so the checks below can show that rejected input leaves them
    // as they were.
    displaySettings.GMTOFFSET = 3600;
    displaySettings.DAYOFFSET = 0;
    // Each of these offsets is rejected and raises the same question: "25", "5:60", an unparsable
    // "x" and an empty field.
    for (const char *bad : {"25", "5:60", "x", ""}) {
        SCOPED_TRACE(bad);
        OpenZone();
        UserType(kTimeZoneDialog, kZoneOffsetField, bad);
        // Calls are cleared so the single call after OK can be counted; the queued answer is what
        // the headless question returns.
        HeadlessClearCalls();
        HeadlessQueueAnswer(WsAnswer::Retry);
        UserClick(kTimeZoneDialog, kZoneOk);
        ASSERT_EQ(HeadlessCalls().size(), 1u);
        // rfind at position 0 checks that the one recorded call starts with "question".
        EXPECT_EQ(HeadlessCalls()[0].rfind("question", 0), 0u);
        EXPECT_TRUE(TimeZoneDialogOpen());
        // Retry leaves the dialog open with the focus back on the offset field for another try.
        EXPECT_EQ(RecordedDialogState(kTimeZoneDialog).focus, kZoneOffsetField);
        // Cancel on the second OK closes the dialog without applying anything, so the profile key
        // stays unwritten.
        HeadlessQueueAnswer(WsAnswer::Cancel);
        UserClick(kTimeZoneDialog, kZoneOk);
        EXPECT_FALSE(TimeZoneDialogOpen());
        EXPECT_EQ(displaySettings.GMTOFFSET, 3600);
        EXPECT_EQ(ProfileValue(ProfileFile::System, "TimeZone", "Active"), "");
    }
    // After a list choice, the Cancel button and a Close event each discard it as well.
    OpenZone();
    UserChoose(kTimeZoneDialog, kZoneList, 0);
    UserClick(kTimeZoneDialog, kZoneCancel);
    EXPECT_FALSE(TimeZoneDialogOpen());
    OpenZone();
    UserChoose(kTimeZoneDialog, kZoneList, 0);
    UserEvent(kTimeZoneDialog, DialogEventKind::Close);
    EXPECT_FALSE(TimeZoneDialogOpen());
    EXPECT_EQ(displaySettings.GMTOFFSET, 3600) << "Cancel and closing change nothing";
    EXPECT_EQ(redrawPending, 0);
}

// A stored daylight saving of 90 minutes selects the hidden button, and OK
// keeps it.
TEST_F(Dialogs, NinetyMinutesUseTheHiddenButton) {
    // "+3 +1:30 ABC" means three hours with a daylight offset of 1:30, that is 5400 seconds.
    ASSERT_EQ(ProfileWrite(ProfileFile::System, "TimeZone", "Active", "+3 +1:30 ABC"), 0);
    TimeZoneValue zone;
    // 1 means a valid stored value was read; SetTimeZone then loads it into the settings the
    // dialog opens with.
    ASSERT_EQ(ReadStartupTimeZone(zone), 1);
    SetTimeZone(zone);
    OpenZone();
    EXPECT_TRUE(RecordedControlState(kTimeZoneDialog, 713).checked);
    EXPECT_FALSE(RecordedControlState(kTimeZoneDialog, 713).shown);
    // The stored "+3" is shown formatted as "+3:00".
    EXPECT_EQ(Text(kTimeZoneDialog, kZoneOffsetField), "+3:00");
    UserClick(kTimeZoneDialog, kZoneOk);
    EXPECT_EQ(displaySettings.DAYOFFSET, 5400);
    // OK rewrites the key in the formatted form even though no value changed.
    EXPECT_EQ(ProfileValue(ProfileFile::System, "TimeZone", "Active"), "+3:00 +1:30 ABC");
    EXPECT_EQ(redrawPending, 0) << "nothing changed";
}

// OK switches on the lighting of the item that asked for the zone.
TEST_F(Dialogs, OkSwitchesOnTheLightingThatAsked) {
    // item is passed to RunTimeZoneDialog; the three flags are what OK must leave set.
    struct Case {
        int32_t item;
        uint8_t sunlight, space, starlight;
    };
    // Traced: item 0 switches nothing on, 310 sunlight only, 330 sunlight and space, 340 all
    // three.
    for (const Case &c :
         {Case{0, 0, 0, 0}, Case{310, 1, 0, 0}, Case{330, 1, 1, 0}, Case{340, 1, 1, 1}}) {
        SCOPED_TRACE(c.item);
        // The flags are cleared before each case so that one case's result cannot show up in the
        // next.
        displaySettings.SUNLIGHT = displaySettings.SPACE = displaySettings.STARLIGHT = 0;
        OpenZone(c.item);
        UserChoose(kTimeZoneDialog, kZoneList, 9);
        UserClick(kTimeZoneDialog, kZoneOk);
        EXPECT_EQ(displaySettings.SUNLIGHT, c.sunlight);
        EXPECT_EQ(displaySettings.SPACE, c.space);
        EXPECT_EQ(displaySettings.STARLIGHT, c.starlight);
    }
}

TEST_F(Dialogs, StartupZoneRead) {
    // Filled with other values first so the checks show that the fallback overwrites them.
    TimeZoneValue zone{1, 2, "XYZ"};
    // 2 means nothing is stored and the system's zone is used instead.
    EXPECT_EQ(ReadStartupTimeZone(zone), 2) << "none stored: the system's zone";
    const TimeZoneValue system = SystemTimeZone(time(nullptr));
    EXPECT_EQ(zone.gmtOffset, system.gmtOffset);
    EXPECT_EQ(zone.abbreviation, system.abbreviation);
    // Rejected: a two-letter abbreviation, an offset of 25, an unparsable daylight offset and a
    // seven-letter abbreviation; each write replaces the last, and each read returns 0.
    for (const char *bad : {"+1:00 +1:00 CE", "25 0 ABC", "+1 x ABC", "+1 +1:00 TOOLONG"}) {
        ASSERT_EQ(ProfileWrite(ProfileFile::System, "TimeZone", "Active", bad), 0);
        EXPECT_EQ(ReadStartupTimeZone(zone), 0) << bad;
    }
    // On reading, the abbreviation keeps its lower case, whereas the dialog stores "MST" for the
    // same input.
    ASSERT_EQ(ProfileWrite(ProfileFile::System, "TimeZone", "Active", "-7 +0:00 mst"), 0);
    ASSERT_EQ(ReadStartupTimeZone(zone), 1);
    EXPECT_EQ(zone.gmtOffset, -25200);
    EXPECT_EQ(zone.dayOffset, 0);
    EXPECT_EQ(zone.abbreviation, "mst");
}

// ---- Calculator ----

class Calculator : public Dialogs {
  protected:
    // Every calculator test starts with the dialog created; CreateCalculator returns 0 on success.
    void SetUp() override {
        Dialogs::SetUp();
        ASSERT_EQ(CreateCalculator(), 0);
    }
};

// Wraps LLDIST, which hands back both distances through reference arguments: returns kilometres
// and sets miles.
int32_t Distance(int32_t lat1, int32_t lon1, int32_t lat2, int32_t lon2, int32_t &miles) {
    int32_t km = 0;
    LLDIST(lat1, lon1, lat2, lon2, km, miles);
    return km;
}

// Walks the track list from FirstPoint with NextPoint until null.
int TrackEntries() {
    int n = 0;
    for (PointEntry *p = FirstPoint(PointList::Track); p; p = NextPoint(*p))
        n++;
    return n;
}

TEST_F(Calculator, PointsWithoutABasePoint) {
    // Arguments are longitude, then latitude, in thousandths of a degree: 90000 shows as "90° 00'
    // E" and 45000 as "45° 00' N".
    CalculatorSelectPointAt(0, 0);
    EXPECT_TRUE(displaySettings.showCalculator) << "a click shows the calculator";
    EXPECT_TRUE(RecordedDialogState(kCalculatorDialog).shown);
    EXPECT_EQ(CalculatorSnapshot().count, 1);
    EXPECT_EQ(Text(kCalculatorDialog, kCalcLatitude1), "0° 00' N");
    // One point has nothing to measure, so the distance fields stay blank and Track stays
    // disabled.
    EXPECT_EQ(Text(kCalculatorDialog, kCalcDistanceLabel), "") << "no distance yet";
    EXPECT_FALSE(RecordedControlState(kCalculatorDialog, kCalcTrack).enabled);
    EXPECT_EQ(RecordedDialogState(kCalculatorDialog).focus, kCalcCancel);

    CalculatorSelectPointAt(90000, 0);
    int32_t miles = 0;
    // Distance takes latitude before longitude; a quarter of the way round the equator is about
    // 10000 km, hence the tolerance of 100.
    const int32_t km = Distance(0, 0, 0, 90000, miles);
    EXPECT_NEAR(km, 10000, 100);
    EXPECT_EQ(CalculatorSnapshot().count, 2);
    EXPECT_EQ(Text(kCalculatorDialog, kCalcLongitude2), "90° 00' E");
    EXPECT_EQ(Text(kCalculatorDialog, kCalcDistanceLabel), "Distance apart:");
    EXPECT_EQ(Text(kCalculatorDialog, kCalcDistanceKm), std::to_string(km) + " km");
    EXPECT_EQ(Text(kCalculatorDialog, kCalcDistanceMiles), std::to_string(miles) + " miles");
    EXPECT_TRUE(RecordedControlState(kCalculatorDialog, kCalcTrack).enabled);

    // A third click shifts the pair: point 2 becomes point 1 and the new click becomes point 2.
    CalculatorSelectPointAt(0, 45000);
    EXPECT_EQ(RecordedDialogState(kCalculatorDialog).focus, kCalcTrack) << "two points: Track";
    const CalculatorState s = CalculatorSnapshot();
    EXPECT_EQ(s.longitude1, 90000) << "the old point 2 moved up";
    EXPECT_EQ(s.latitude2, 45000);
    EXPECT_EQ(Text(kCalculatorDialog, kCalcLongitude1), "90° 00' E");
    EXPECT_EQ(Text(kCalculatorDialog, kCalcLatitude2), "45° 00' N");
    // lastKm is the distance of the shifted pair, (0, 90000) to (45000, 0) as latitude, longitude.
    EXPECT_EQ(s.lastKm, Distance(0, 90000, 45000, 0, miles));
}

// A double click makes the point just selected the base point, kept in the
// profile; every click then measures from it; a restart reads it back.
TEST_F(Calculator, BasePoint) {
    // A double click with no point selected sets no base, no marker, and stores nothing.
    CalculatorSetBasePoint(); // a double click off the globe on a fresh calculator
    EXPECT_FALSE(CalculatorSnapshot().base);
    EXPECT_EQ(Text(kCalculatorDialog, kCalcMarker1), "");
    EXPECT_EQ(ProfileValue(ProfileFile::User, "Terrova", "Fixed"), "") << "no base point at 0, 0";
    // Longitude -2.5°, latitude 51.5°; the profile stores degrees with the latitude first, hence
    // "51.5 -2.5".
    CalculatorSelectPointAt(-2500, 51500);
    CalculatorSetBasePoint();
    EXPECT_EQ(Text(kCalculatorDialog, kCalcMarker1), kBasePointArrow);
    EXPECT_EQ(ProfileValue(ProfileFile::User, "Terrova", "Fixed"), "51.5 -2.5");
    // With a base point, each click replaces only point 2, and point 1 stays the base.
    for (int32_t lon : {10000, 20000, 30000}) {
        CalculatorSelectPointAt(lon, 0);
        const CalculatorState s = CalculatorSnapshot();
        EXPECT_EQ(s.count, 2);
        EXPECT_EQ(s.longitude1, -2500) << "measured from the base point";
        EXPECT_EQ(s.longitude2, lon);
    }
    // A double click with two points: point 2 becomes the base point.
    CalculatorSetBasePoint();
    // The count drops to 1, the point 2 and distance fields clear, Track disables, and the profile
    // holds the new base as "0 30".
    CalculatorState s = CalculatorSnapshot();
    EXPECT_EQ(s.count, 1);
    EXPECT_EQ(s.longitude1, 30000);
    EXPECT_EQ(Text(kCalculatorDialog, kCalcLongitude1), "30° 00' E");
    EXPECT_EQ(Text(kCalculatorDialog, kCalcLongitude2), "");
    EXPECT_EQ(Text(kCalculatorDialog, kCalcDistanceKm), "");
    EXPECT_FALSE(RecordedControlState(kCalculatorDialog, kCalcTrack).enabled);
    EXPECT_EQ(ProfileValue(ProfileFile::User, "Terrova", "Fixed"), "0 30");

    // A restart.
    ResetCalculator();
    // Both the calculator and the recorded controls are cleared, so the marker and text checked
    // below can only come from ReadStartupFixedPoint.
    RecordingReset();
    ASSERT_EQ(CreateCalculator(), 0);
    ReadStartupFixedPoint();
    s = CalculatorSnapshot();
    EXPECT_TRUE(s.base);
    EXPECT_EQ(s.count, 1);
    EXPECT_EQ(s.longitude1, 30000);
    EXPECT_EQ(Text(kCalculatorDialog, kCalcMarker1), kBasePointArrow);
    EXPECT_EQ(Text(kCalculatorDialog, kCalcLongitude1), "30° 00' E");

    // Values that do not parse or lie out of range are ignored.
    for (const char *bad : {"91 0", "0 181", "x 0", "45"}) {
        // "91 0" has a latitude past 90, "0 181" a longitude past 180, "x 0" does not parse and
        // "45" lacks a second number; the reset before each write means a rejected value leaves
        // the count at 0.
        ResetCalculator();
        ASSERT_EQ(ProfileWrite(ProfileFile::User, "Terrova", "Fixed", bad), 0);
        ReadStartupFixedPoint();
        EXPECT_EQ(CalculatorSnapshot().count, 0) << bad;
    }
}

TEST_F(Calculator, TrackTotalsAndReset) {
    // stderr is captured and diagnostic echo is on only around the Track call that must complain;
    // Track with one point adds nothing to the totals or the track list.
    testing::internal::CaptureStderr();
    SetDiagEcho(true);
    CalculatorSelectPointAt(0, 0);
    CalculatorTrack();
    SetDiagEcho(false);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("TRACK when not 2(!)"),
              std::string::npos);
    EXPECT_EQ(CalculatorSnapshot().totalKm, 0);
    EXPECT_EQ(TrackEntries(), 0);

    CalculatorSelectPointAt(90000, 0);
    // Read before Track, which must add exactly these values per press.
    const int32_t km = CalculatorSnapshot().lastKm, miles = CalculatorSnapshot().lastMiles;
    CalculatorTrack();
    // Pressing Track again with the same two points adds the same leg again.
    CalculatorTrack();
    EXPECT_EQ(CalculatorSnapshot().totalKm, 2 * km) << "the same leg twice";
    EXPECT_EQ(CalculatorSnapshot().totalMiles, 2 * miles);
    EXPECT_EQ(Text(kCalculatorDialog, kCalcTotalLabel), "Total track:");
    EXPECT_EQ(Text(kCalculatorDialog, kCalcTotalKm), std::to_string(2 * km) + " km");
    EXPECT_EQ(TrackEntries(), 4) << "two legs drawn, a move and a line each";
    EXPECT_EQ(RecordedDialogState(kCalculatorDialog).defaultButton, kCalcTrack);
    EXPECT_EQ(CalculatorSnapshot().count, 2) << "the points stay selected";

    // Totals past a million are shown as lots and held.
    for (int i = 0; i < 200; i++)
        CalculatorTrack();
    // 202 legs of about 10000 km would sum to about two million km and over a million miles; both
    // totals instead read 10000001, and both are shown as "lots".
    EXPECT_EQ(CalculatorSnapshot().totalKm, 10000001);
    EXPECT_EQ(CalculatorSnapshot().totalMiles, 10000001);
    EXPECT_EQ(Text(kCalculatorDialog, kCalcTotalKm), "lots of km");
    EXPECT_EQ(Text(kCalculatorDialog, kCalcTotalMiles), "lots of miles");

    // A base point is set first so the reset can be seen clearing it and deleting its profile key.
    CalculatorSetBasePoint();
    redrawPending = 0;
    // Reset erases the drawn track, clears points, base and totals, and requests a redraw.
    CalculatorReset();
    EXPECT_EQ(TrackEntries(), 0) << "the track erased";
    EXPECT_EQ(redrawPending, 1);
    EXPECT_EQ(CalculatorSnapshot().count, 0);
    EXPECT_FALSE(CalculatorSnapshot().base);
    EXPECT_EQ(Text(kCalculatorDialog, kCalcMarker1), "");
    EXPECT_EQ(Text(kCalculatorDialog, kCalcTotalKm), "");
    EXPECT_EQ(ProfileValue(ProfileFile::User, "Terrova", "Fixed"), "") << "deleted";
    redrawPending = 0;
    CalculatorReset();
    EXPECT_EQ(redrawPending, 0) << "no track lines: no command, no redraw";
}

// The buttons post their messages, closing hides, activation makes the
// client window count itself active; Cancel hides the dialog.
TEST_F(Calculator, ButtonsAndHiding) {
    // Showing also checks the menu item; the focus starts on Cancel.
    ShowCalculatorDialog(true);
    EXPECT_TRUE(MenuItemChecked(kShowCalculatorItem));
    EXPECT_EQ(RecordedDialogState(kCalculatorDialog).focus, kCalcCancel);
    // Buttons only post messages; Posted drains the queue to find them.
    UserClick(kCalculatorDialog, kCalcReset);
    EXPECT_TRUE(Posted(UM_CALCRESET));
    UserClick(kCalculatorDialog, kCalcTrack);
    // Track is disabled with no points, so the click posts nothing; two points then enable it.
    EXPECT_FALSE(Posted(UM_CALCTRACK)) << "Track is disabled";
    CalculatorSelectPointAt(0, 0);
    CalculatorSelectPointAt(1000, 0);
    UserClick(kCalculatorDialog, kCalcTrack);
    EXPECT_TRUE(Posted(UM_CALCTRACK));
    UserEvent(kCalculatorDialog, DialogEventKind::Activated);
    EXPECT_TRUE(Posted(WM_ACTIVATE));
    // Close and Cancel each post UM_CALCHIDE and leave the dialog shown; the hiding is done by
    // CalculatorHide, which also unchecks the menu item and clears showCalculator.
    UserEvent(kCalculatorDialog, DialogEventKind::Close);
    EXPECT_TRUE(Posted(UM_CALCHIDE));
    UserClick(kCalculatorDialog, kCalcCancel);
    EXPECT_TRUE(Posted(UM_CALCHIDE));
    CalculatorHide();
    EXPECT_FALSE(displaySettings.showCalculator);
    EXPECT_FALSE(MenuItemChecked(kShowCalculatorItem));
    EXPECT_FALSE(RecordedDialogState(kCalculatorDialog).shown);
    // The mouse position fields are written even while the dialog is hidden.
    CalculatorMousePosition("10° 00' E", "5° 00' N");
    EXPECT_EQ(Text(kCalculatorDialog, kCalcMouseLongitude), "10° 00' E");
    EXPECT_EQ(Text(kCalculatorDialog, kCalcMouseLatitude), "5° 00' N");
}

// ---- Command dialog ----

class CommandDialog : public Dialogs {
  protected:
    // The working directory before the test, restored in TearDown.
    fs::path oldDirectory;
    void SetUp() override {
        Dialogs::SetUp();
        oldDirectory = fs::current_path();
        // Working in the private folder makes relative macro files such as demo.trv be written and
        // looked up there.
        fs::current_path(folder);
        // A command pending at creation makes the dialog open busy, with that command shown.
        pendingCommand = "macro start.trv";
        ASSERT_EQ(CreateCommandDialog(), 0);
        ShowCommandDialog();
    }
    void TearDown() override {
        // Restored before the base TearDown deletes the folder that is still the current
        // directory.
        fs::current_path(oldDirectory);
        Dialogs::TearDown();
    }
    // Types a line, presses OK, and completes the command.
    void Submit(const std::string &line) {
        // UserType and UserClick return 0 on success; CommandDialogDone then completes the
        // command, so the dialog is idle for the next line.
        ASSERT_EQ(UserType(kCommandDialog, kCommandEntry, line), 0);
        ASSERT_EQ(UserClick(kCommandDialog, kCommandOk), 0);
        CommandDialogDone();
    }
};

TEST_F(CommandDialog, StartsBusyAndBecomesIdle) {
    // While the startup command runs, the entry and OK are disabled, both option boxes start
    // checked and the halt button is hidden.
    EXPECT_EQ(Text(kCommandDialog, kCommandStatus), "Startup command running...");
    EXPECT_EQ(Text(kCommandDialog, kCommandEntry), "macro start.trv");
    EXPECT_FALSE(RecordedControlState(kCommandDialog, kCommandEntry).enabled);
    EXPECT_FALSE(RecordedControlState(kCommandDialog, kCommandOk).enabled);
    EXPECT_TRUE(RecordedControlState(kCommandDialog, kRedrawAfterBox).checked);
    EXPECT_TRUE(RecordedControlState(kCommandDialog, kMacrosBox).checked);
    EXPECT_FALSE(RecordedControlState(kCommandDialog, kHaltMacroButton).shown);
    EXPECT_EQ(RecordedDialogState(kCommandDialog).focus, kCommandEntry);
    // Completion clears and enables the entry and, with Redraw after checked, posts UM_REDRAW.
    CommandDialogDone();
    EXPECT_EQ(Text(kCommandDialog, kCommandStatus), "Please enter a command:");
    EXPECT_EQ(Text(kCommandDialog, kCommandEntry), "");
    EXPECT_TRUE(RecordedControlState(kCommandDialog, kCommandEntry).enabled);
    EXPECT_TRUE(Posted(UM_REDRAW)) << "Redraw after";

    UserType(kCommandDialog, kCommandEntry, "set sunlight on");
    // OK hands the line over in pendingCommand, disables the entry and posts UM_RUNCOMMAND.
    UserClick(kCommandDialog, kCommandOk);
    EXPECT_EQ(pendingCommand, "set sunlight on");
    EXPECT_EQ(Text(kCommandDialog, kCommandStatus), "Running command...");
    EXPECT_FALSE(RecordedControlState(kCommandDialog, kCommandEntry).enabled);
    EXPECT_TRUE(Posted(UM_RUNCOMMAND));

    // Clicking the box unchecks it, so the next completion posts no redraw.
    UserClick(kCommandDialog, kRedrawAfterBox);
    EXPECT_FALSE(RedrawAfterCommands());
    CommandDialogDone();
    EXPECT_FALSE(Posted(UM_REDRAW)) << "Redraw after off";

    UserClick(kCommandDialog, kCommandCancel);
    EXPECT_FALSE(RecordedDialogState(kCommandDialog).shown);
    EXPECT_TRUE(RecordedDialogState(kCommandDialog).created) << "hidden, not destroyed";
}

TEST_F(CommandDialog, HistoryHoldsNoDuplicates) {
    // The startup command is finished first, so the entry is enabled.
    CommandDialogDone();
    Submit("set sunlight on");
    // An identical second line adds nothing.
    Submit("set sunlight on");
    EXPECT_EQ(CommandHistory(), std::vector<std::string>{"set sunlight on"});
    Submit("query sunlight");
    // Lines are compared ignoring case: "SET SUNLIGHT ON" replaces "set sunlight on" and goes to
    // the front, newest first.
    Submit("SET SUNLIGHT ON");
    EXPECT_EQ(CommandHistory(), (std::vector<std::string>{"SET SUNLIGHT ON", "query sunlight"}));
}

TEST_F(CommandDialog, UpAndDownRecall) {
    CommandDialogDone();
    // Before any submit, Up and Down leave the entry empty.
    UserEvent(kCommandDialog, DialogEventKind::KeyUp);
    UserEvent(kCommandDialog, DialogEventKind::KeyDown);
    EXPECT_EQ(Text(kCommandDialog, kCommandEntry), "") << "an empty history changes nothing";
    Submit("a");
    Submit("b");
    Submit("c");
    std::vector<std::string> shown;
    // Up walks from newest to oldest: c, b, a, then back to c.
    for (int i = 0; i < 4; i++) {
        UserEvent(kCommandDialog, DialogEventKind::KeyUp);
        shown.push_back(Text(kCommandDialog, kCommandEntry));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"c", "b", "a", "c"})) << "Up wraps to the newest";
    Submit("d"); // the cursor back at the newest
    shown.clear();
    // After d the history reads d, c, b, a; Down from the newest wraps to a, then b and c.
    for (int i = 0; i < 3; i++) {
        UserEvent(kCommandDialog, DialogEventKind::KeyDown);
        shown.push_back(Text(kCommandDialog, kCommandEntry));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"a", "b", "c"})) << "Down wraps to the oldest";
    EXPECT_EQ(RecordedDialogState(kCommandDialog).focus, kCommandEntry);
}

TEST_F(CommandDialog, MacroFilesRunAsMacros) {
    // demo.trv in the current directory, the private folder, makes "demo" a macro name.
    std::ofstream("demo.trv") << "say 'hi'\n";
    CommandDialogDone();
    UserType(kCommandDialog, kCommandEntry, "demo 1 2");
    UserClick(kCommandDialog, kCommandOk);
    // The first word matches demo.trv, so the line gets "macro " in front.
    EXPECT_EQ(pendingCommand, "macro demo 1 2");
    CommandDialogDone();
    // "demo " plus 195 letters is 200 characters; the expected command is "macro " plus the first
    // 194, again 200, so the prefixed line is cut to that length.
    const std::string longLine = "demo " + std::string(195, 'x');
    UserType(kCommandDialog, kCommandEntry, longLine);
    UserClick(kCommandDialog, kCommandOk);
    EXPECT_EQ(pendingCommand, "macro " + longLine.substr(0, 194));
    CommandDialogDone();
    UserType(kCommandDialog, kCommandEntry, "nodemo 1 2");
    UserClick(kCommandDialog, kCommandOk);
    EXPECT_EQ(pendingCommand, "nodemo 1 2") << "no such file: a command";
    CommandDialogDone();
    // With the Macros box unchecked, the line goes as typed even though demo.trv exists.
    UserClick(kCommandDialog, kMacrosBox);
    EXPECT_FALSE(MacrosFromCommandDialog());
    UserType(kCommandDialog, kCommandEntry, "demo 1 2");
    UserClick(kCommandDialog, kCommandOk);
    EXPECT_EQ(pendingCommand, "demo 1 2") << "Macros off";
}

TEST_F(CommandDialog, HaltMacroButtonOnlyWhileAMacroRuns) {
    CommandDialogDone();
    // A macro start shows the halt button, enables the Halt macro menu item and sets the status;
    // the end reverses all three, leaving the status empty.
    CommandDialogMacroStarted();
    EXPECT_EQ(Text(kCommandDialog, kCommandStatus), "Running macro...");
    EXPECT_TRUE(RecordedControlState(kCommandDialog, kHaltMacroButton).shown);
    EXPECT_TRUE(MenuItemEnabled(kHaltMacroItem));
    UserClick(kCommandDialog, kHaltMacroButton);
    EXPECT_TRUE(Posted(UM_HALT));
    CommandDialogMacroEnded();
    EXPECT_FALSE(RecordedControlState(kCommandDialog, kHaltMacroButton).shown);
    EXPECT_FALSE(MenuItemEnabled(kHaltMacroItem));
    EXPECT_EQ(Text(kCommandDialog, kCommandStatus), "");
}

// An empty line hands nothing over; the client window then makes the dialog
// ready again, so it never stays disabled.
TEST_F(CommandDialog, EmptyLineLeavesTheDialogReady) {
    CommandDialogDone();
    UserType(kCommandDialog, kCommandEntry, "");
    // OK on an empty line still disables the entry, though no command is handed over.
    UserClick(kCommandDialog, kCommandOk);
    EXPECT_FALSE(RecordedControlState(kCommandDialog, kCommandEntry).enabled);
    // The client window's UM_RUNCOMMAND handling re-enables the entry and restores the prompt.
    ClientWindowProc(UM_RUNCOMMAND, 0, 0);
    EXPECT_TRUE(RecordedControlState(kCommandDialog, kCommandEntry).enabled);
    EXPECT_EQ(Text(kCommandDialog, kCommandStatus), "Please enter a command:");
}

} // namespace
