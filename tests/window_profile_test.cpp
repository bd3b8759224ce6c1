// The settings and window positions in the profile: the start-up reads,
// placing the window as saved, SaveWindows, SaveSettings and Restore windows,
// with the headless window system, the recording dialog view and a private
// profile folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "diag/diag_print.h"
#include "dialogs/calculator.h"
#include "dialogs/dialog_view.h"
#include "dialogs/recording_view.h"
#include "menus/menu_model.h"
#include "model/display_settings.h"
#include "platform/headless_window.h"
#include "profile/profile_store.h"
#include "runtime/threads.h"
#include "settings/settings_string.h"
#include "startup/startup.h"
#include "ui/client_window.h"
#include "ui/dialog_hooks.h"
#include "ui/placement.h"
#include "ui/profile_hooks.h"

namespace {

namespace fs = std::filesystem;

// Frame the headless screen is given in SetUp. NothingStoredLeavesTheDefaults expects
// WindowPositionRect to keep its left and top when the profile holds no Position.
constexpr WsRect kDefaultFrame = {100, 150, 500, 450};

// Reads one value from the user profile into a 200-byte buffer and returns it as a string. The
// save tests use it to check what SaveWindows and SaveSettings actually wrote.
std::string Stored(const char *app, const char *key) {
    char buffer[200];
    ProfileRead(ProfileFile::User, app, key, buffer);
    return buffer;
}

// Hands every queued message to the client window procedure.
void Drain() {
    // A sentinel posted behind everything already queued, so each earlier message reaches
    // ClientWindowProc first. Answering it with WM_QUIT ends WsRunLoop once the queue behind it is
    // empty.
    constexpr uint32_t kEnd = WM_USER + 999;
    WsPostMessage(kEnd, 0, 0);
    WsRunLoop([](uint32_t msg, intptr_t p1, intptr_t p2) -> intptr_t {
        if (msg == kEnd) {
            WsPostMessage(WM_QUIT, 0, 0);
            return 0;
        }
        // Every other message, such as the WM_SIZE and WM_MINMAXFRAME that frame actions queue,
        // goes to the program's own handler as it would in the real loop.
        return ClientWindowProc(msg, p1, p2);
    });
}

// Each test gets a fresh temporary profile folder, a reset headless window system with a 1024 x
// 768 screen, the recording dialog view, reset calculator, hooks and menus, rebuilt display
// settings with DIAG off, and the modeless dialogs already created.
class WindowProfile : public testing::Test {
  protected:
    fs::path folder;
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the name must be a writable array. The
        // resulting path is kept in `folder` so TearDown can remove it.
        char name[] = "/tmp/terrova-window-profile-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        ProfileSetFolder(folder.string());
        WsSetImplementation(HeadlessWindowSystem());
        HeadlessReset();
        HeadlessSetScreen(1024, 768, kDefaultFrame);
        SetDialogView(RecordingDialogView());
        RecordingReset();
        ResetCalculator();
        ResetProfileHooks();
        ResetMenuModel();
        // The display settings are rebuilt from the start values and defaults, so a change made by
        // one test (SETNAME, VIEWLAT, DIAG) does not carry into the next.
        SetProgramStartSettings(displaySettings);
        AssignStartupDefaults(displaySettings);
        displaySettings.DIAG = 0;
        // The dialogs must exist before MoveDialogsToPositions, ViewMove or RecordedDialogState
        // can act on them.
        ASSERT_EQ(CreateModelessDialogs(), 0);
        // Cleared so that RestoreWindows' request can be seen as the value 1.
        redrawPending = 0;
    }
    void TearDown() override {
        // Messages still queued are handed to ClientWindowProc while the headless system is still
        // in place. The frame is set back to normal before the view and headless state are reset.
        // The profile is detached before its folder is deleted.
        Drain();
        OnMinMaxFrame(kFrameNormal);
        SetDialogView(nullptr);
        RecordingReset();
        HeadlessReset();
        ProfileSetFolder("");
        fs::remove_all(folder);
    }
};

TEST_F(WindowProfile, NothingStoredLeavesTheDefaults) {
    ProfileReads reads;
    ClientStart start;
    ReadClientProfile(reads, start);
    const WsRect rect = WindowPositionRect();
    EXPECT_EQ(rect.left, kDefaultFrame.left);
    EXPECT_EQ(rect.top, kDefaultFrame.top);
    EXPECT_EQ(SavedPositionString(), "");
    EXPECT_EQ(SavedWinStateString(), "");
    EXPECT_EQ(start.savedSettings, "");
    ASSERT_NE(start.timeZone, nullptr) << "the system's zone";
    EXPECT_EQ(CalculatorSnapshot().count, 0);
    MoveDialogsToPositions();
    // With nothing read, the calculator dialog is placed at x 8 and the command dialog at y 8.
    EXPECT_EQ(RecordedDialogState(kCalculatorDialog).x, 8);
    EXPECT_EQ(RecordedDialogState(kCommandDialog).y, 8);
}

// The stored values are read, the window placed maximized where it was, the
// dialogs moved to theirs.
TEST_F(WindowProfile, StartupReadsAndPlacesTheWindow) {
    // The first four words act as left, bottom, width and height: right is 10 + 300 = 310 and top
    // is 20 + 200 = 220. The last four are the calculator's x, y and the command dialog's x, y.
    ASSERT_EQ(ProfileWrite(ProfileFile::User, "Terrova", "Position", "10 20 300 200 30 40 50 60"),
              0);
    ASSERT_EQ(ProfileWrite(ProfileFile::User, "Terrova", "WinState", "max"), 0);
    ASSERT_EQ(ProfileWrite(ProfileFile::User, "Terrova", "Settings", "10 20 +0 10111"), 0);
    ASSERT_EQ(ProfileWrite(ProfileFile::User, "Terrova", "Fixed", "51.5 -0.1"), 0);
    // The zone comes from the system profile: "+1:00" becomes a gmtOffset of 3600 seconds.
    ASSERT_EQ(ProfileWrite(ProfileFile::System, "TimeZone", "Active", "+1:00 +1:00 CEST"), 0);
    ProfileReads reads;
    ClientStart start;
    ReadClientProfile(reads, start);
    const WsRect rect = WindowPositionRect();
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.bottom, 20);
    EXPECT_EQ(rect.right, 310);
    EXPECT_EQ(rect.top, 220);
    EXPECT_EQ(SavedPositionString(), "10 20 300 200 30 40 50 60");
    EXPECT_EQ(SavedWinStateString(), "max");
    EXPECT_EQ(start.savedSettings, "10 20 +0 10111");
    ASSERT_NE(start.timeZone, nullptr);
    EXPECT_EQ(start.timeZone->gmtOffset, 3600);
    EXPECT_EQ(start.timeZone->abbreviation, "CEST");
    EXPECT_TRUE(CalculatorSnapshot().base);
    // The Fixed value "51.5 -0.1" reaches the calculator in millidegrees: 51.5 becomes 51500.
    EXPECT_EQ(CalculatorSnapshot().latitude1, 51500);

    // Applies the WinState "max" that was read: the frame is maximized, the program icon is set,
    // and the dialogs move to the coordinates saved in Position.
    PlaceWindowAtStart();
    EXPECT_EQ(HeadlessFrameSnapshot().state, kFrameMaximized);
    EXPECT_TRUE(HeadlessFrameSnapshot().programIcon);
    EXPECT_EQ(RecordedDialogState(kCalculatorDialog).x, 30);
    EXPECT_EQ(RecordedDialogState(kCalculatorDialog).y, 40);
    EXPECT_EQ(RecordedDialogState(kCommandDialog).x, 50);
    EXPECT_EQ(RecordedDialogState(kCommandDialog).y, 60);
}

// A saved state "MIN" starts minimized, the icon not set.
TEST_F(WindowProfile, MinimizedStartSetsNoIcon) {
    ASSERT_EQ(ProfileWrite(ProfileFile::User, "Terrova", "WinState", "MIN"), 0);
    // Only the start-up window values are read. The call log is then cleared, so the loop below
    // sees only the calls made by PlaceWindowAtStart.
    ReadStartupWindow();
    HeadlessClearCalls();
    PlaceWindowAtStart();
    EXPECT_EQ(HeadlessFrameSnapshot().state, kFrameMinimized);
    for (const std::string &call : HeadlessCalls())
        EXPECT_EQ(call.find("setFrameIcon"), std::string::npos) << call;
}

TEST_F(WindowProfile, PositionWordsOutOfRangeAreSkipped) {
    // Bad words are skipped one by one. 32000 as width leaves the width at 0, so right equals left
    // (1). -32000 leaves the calculator's x at 8, and "x" leaves the command dialog's x at 8. The
    // valid words 2, 6 and 8 still land in their own slots.
    ApplyPosition("1 2 32000 4 -32000 6 x 8");
    const WsRect rect = WindowPositionRect();
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.bottom, 2);
    EXPECT_EQ(rect.right, 1) << "width 0 kept";
    EXPECT_EQ(rect.top, 6);
    MoveDialogsToPositions();
    EXPECT_EQ(RecordedDialogState(kCalculatorDialog).x, 8) << "kept";
    EXPECT_EQ(RecordedDialogState(kCalculatorDialog).y, 6);
    EXPECT_EQ(RecordedDialogState(kCommandDialog).x, 8);
    EXPECT_EQ(RecordedDialogState(kCommandDialog).y, 8);
    // ±31999 are accepted where ±32000 were not. A two-word string changes only left and bottom.
    ApplyPosition("31999 -31999");
    EXPECT_EQ(WindowPositionRect().left, 31999);
    EXPECT_EQ(WindowPositionRect().bottom, -31999);
}

// SaveWindows writes what changed; a maximized close saves "MAX" and leaves
// the position as saved before; Restore windows goes back to it.
TEST_F(WindowProfile, SaveWindowsAndRestore) {
    // With DIAG on and echo enabled, the saved-value lines go to stderr, where they are captured
    // and searched.
    displaySettings.DIAG = 1;
    SetDiagEcho(true);
    testing::internal::CaptureStderr();
    // Frame {40, 60, 440, 360} is saved as "40 60 400 300": left, bottom, width 400, height 300.
    WsPlaceFrame({40, 60, 440, 360});
    ViewMove(kCalculatorDialog, 500, 70);
    ViewMove(kCommandDialog, 600, 80);
    SaveWindows();
    EXPECT_EQ(Stored("Terrova", "WinState"), "RESTORE");
    EXPECT_EQ(Stored("Terrova", "Position"), "40 60 400 300 500 70 600 80");
    SaveWindows(); // nothing changed: nothing written
    std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_NE(lines.find("Window State string 'RESTORE' saved"), std::string::npos) << lines;
    // find and rfind agree only if "Position string" appears once, so the second SaveWindows wrote
    // nothing.
    EXPECT_EQ(lines.find("Position string"), lines.rfind("Position string")) << "written once";

    testing::internal::CaptureStderr();
    // Draining lets ClientWindowProc see the maximize before WM_CLOSE. A close while maximized
    // stores "MAX", keeps the earlier Position, logs that the position was not saved, and writes
    // the settings.
    WsFrameAction(WsFrameOp::Maximize);
    Drain();
    ASSERT_EQ(FrameState(), kFrameMaximized);
    ClientWindowProc(WM_CLOSE, 0, 0);
    lines = testing::internal::GetCapturedStderr();
    SetDiagEcho(false);
    EXPECT_EQ(Stored("Terrova", "WinState"), "MAX");
    EXPECT_EQ(Stored("Terrova", "Position"), "40 60 400 300 500 70 600 80") << "left as it was";
    EXPECT_NE(lines.find("Max/min: position not saved"), std::string::npos) << lines;
    EXPECT_NE(Stored("Terrova", "Settings"), "") << "the close path saves the settings";
    Drain(); // the WM_QUIT the close posted

    // The frame is restored, then moved and the calculator shifted away from the saved values.
    // RestoreWindows brings back the frame at 40, 60 (top 60 + 300 = 360), activates it, returns
    // the calculator to x 500, and requests one redraw.
    WsFrameAction(WsFrameOp::Restore);
    Drain();
    WsPlaceFrame({0, 0, 100, 100});
    ViewMove(kCalculatorDialog, 1, 1);
    redrawPending = 0;
    RestoreWindows();
    const HeadlessFrame frame = HeadlessFrameSnapshot();
    EXPECT_EQ(frame.rect.left, 40);
    EXPECT_EQ(frame.rect.top, 360);
    EXPECT_TRUE(frame.active);
    EXPECT_EQ(RecordedDialogState(kCalculatorDialog).x, 500);
    EXPECT_EQ(redrawPending, 1);
}

// Settings are saved under the copy's own name; a failed write keeps the
// saved string.
TEST_F(WindowProfile, SaveSettingsPerCopy) {
    // The defaults' encoding is captured before any change. It is saved under "Terrova", the name
    // SETNAME holds at this point.
    const std::string defaults = EncodeSettings();
    SaveSettings();
    EXPECT_EQ(Stored("Terrova", "Settings"), defaults);
    EXPECT_EQ(SavedSettingsString(), defaults);
    displaySettings.SETNAME.Set("Terrova.Two");
    displaySettings.VIEWLAT = 45000;
    SaveSettings();
    EXPECT_EQ(Stored("Terrova.Two", "Settings"), EncodeSettings());
    EXPECT_EQ(Stored("Terrova", "Settings"), defaults) << "the first copy's settings kept";
    // A name containing brackets makes the write fail. SavedSettingsString then still holds the
    // string saved for "Terrova.Two", which differs from the encoding with VIEWLAT 0.
    displaySettings.SETNAME.Set("Terrova.[bad]");
    displaySettings.VIEWLAT = 0;
    SaveSettings();
    EXPECT_NE(SavedSettingsString(), EncodeSettings()) << "a failed write changes nothing";
}

} // namespace
