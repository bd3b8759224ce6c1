// The desktop program on a real X display: the globe, the close paths, the
// menus and the mouse, desktop mode, resizing and the termination signals
// (tests/desktop_fixture.h starts the display and the program).
#include "desktop_fixture.h"

namespace {

TEST_F(DesktopWindow, TheGlobeAppearsWithLandAndWaterInTheirPlaces) {
    const std::string id = StartTerrova();
    ASSERT_FALSE(id.empty()) << "no window";
    Disc disc;
    EXPECT_TRUE(WaitForGlobe(id, disc))
        << "no globe; disc " << disc.Width() << "x" << disc.Height();
    EXPECT_EQ(disc.Width() % 2, 1) << "the diameter is odd";
}

TEST_F(DesktopWindow, TheCloseButtonEndsTheProgramWithStatusZero) {
    const std::string id = StartTerrova();
    ASSERT_FALSE(id.empty()) << "no window";
    Disc disc;
    ASSERT_TRUE(WaitForGlobe(id, disc));
    // openbox's close button sits at the right end of the title bar, above
    // the window's top-right corner.
    int x, y, width, height;
    WindowOrigin(id, x, y, width, height);
    Shell("xdotool mousemove " + std::to_string(x + width - 10) + " " + std::to_string(y - 10) +
          " click 1");
    ExpectCleanEnd();
}

// The menu item "Close  [E~xit]", chosen with Alt+O, X, takes the close path.
TEST_F(DesktopWindow, TheCloseItemEndsTheProgramWithStatusZero) {
    const std::string id = StartTerrova();
    ASSERT_FALSE(id.empty()) << "no window";
    Disc disc;
    ASSERT_TRUE(WaitForGlobe(id, disc));
    ASSERT_TRUE(Activate(id));
    Shell("xdotool key alt+o");
    ASSERT_TRUE(WaitUntil([&] { return VisibleWindows() >= 2; }))
        << "the Options menu did not open";
    Shell("xdotool key x");
    ExpectCleanEnd();
}

// MESSAGE from a macro: the box is shown by the window thread while the
// macro's thread waits for the answer.
TEST_F(DesktopWindow, AMessageFromAMacroWaitsForTheUser) {
    const std::string macro = dir_ + "/message.trv";
    WriteFile(macro, "'message Hello from a macro'\nsay 'answered' rc\n");
    const std::string id = StartTerrova({"--diag", "macro", macro});
    ASSERT_FALSE(id.empty()) << "no window";
    ASSERT_TRUE(WaitUntil([&] { return VisibleWindows() >= 2; })) << "no message box";
    EXPECT_EQ(ReadFile(log_).find("answered"), std::string::npos) << "the macro did not wait";
    Shell("xdotool key Return");
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(log_).find("answered 0") != std::string::npos; }))
        << ReadFile(log_);
}

// Lighting, Sunlight chosen with the keyboard (Alt+L, then S) puts half the
// globe in the night: a start-up macro turns the view so that the terminator
// runs through its centre, the night side on the right.
TEST_F(DesktopWindow, AMenuChosenWithItsMnemonicKeysChangesThePicture) {
    const std::string macro = dir_ + "/terminator.trv";
    WriteFile(macro, "/* the terminator through the centre of the view */\n"
                     "'extract sunlon'\n"
                     "lon = sunlon + 90\n"
                     "if lon > 180 then lon = lon - 360\n"
                     "'set viewlon' lon\n"
                     "say 'view' lon\n");
    const std::string id = StartTerrova({"--diag", "macro", macro});
    ASSERT_FALSE(id.empty()) << "no window";
    double viewLon = 0;
    ASSERT_TRUE(WaitUntil([&] {
        const std::string log = ReadFile(log_);
        const std::size_t at = log.find("view ");
        if (at == std::string::npos || log.find('\n', at) == std::string::npos) return false;
        viewLon = std::atof(log.c_str() + at + 5);
        return true;
    })) << ReadFile(log_);
    // Flat lighting shows the whole globe at full colour.
    Disc disc;
    Shot shot;
    ASSERT_TRUE(WaitForDisc(id, disc, shot, 0, [&](const Shot &s, const Disc &d) {
        return BrightShare(s, d, 0.1, 0.9) > 0.9;
    }));

    ASSERT_TRUE(Activate(id));
    Shell("xdotool key alt+l");
    ASSERT_TRUE(WaitUntil([&] { return VisibleWindows() >= 2; }))
        << "the Lighting menu did not open";
    Shell("xdotool key s");
    EXPECT_TRUE(WaitUntil([&] {
        return TakeShot(id, shot) && BrightShare(shot, disc, 0.6, 0.9) < 0.1 &&
               BrightShare(shot, disc, 0.1, 0.4) > 0.9;
    })) << "night "
        << BrightShare(shot, disc, 0.6, 0.9) << " day " << BrightShare(shot, disc, 0.1, 0.4);
}

// Mouse button 2 (the right button) on a point of the globe makes it the
// centre of the view.
TEST_F(DesktopWindow, ARightClickOnTheGlobeRecentresIt) {
    const std::string id = StartTerrova();
    ASSERT_FALSE(id.empty()) << "no window";
    Disc disc;
    ASSERT_TRUE(WaitForGlobe(id, disc));
    ASSERT_TRUE(Activate(id));
    int x, y, width, height, px, py;
    WindowOrigin(id, x, y, width, height);
    Project(disc, 20, 10, 0, 0, px, py); // Chad
    Shell("xdotool mousemove " + std::to_string(x + px) + " " + std::to_string(y + py) +
          " click 3");
    Disc after;
    EXPECT_TRUE(WaitForGlobe(id, after, 20, 0, 10)) << "not re-centred on 10N 20E";
}

// Mouse button 2 off the globe opens the pop-up menu.
TEST_F(DesktopWindow, ARightClickBesideTheGlobeOpensThePopUpMenu) {
    const std::string id = StartTerrova();
    ASSERT_FALSE(id.empty()) << "no window";
    Disc disc;
    ASSERT_TRUE(WaitForGlobe(id, disc));
    ASSERT_TRUE(Activate(id));
    int x, y, width, height;
    WindowOrigin(id, x, y, width, height);
    // The client's lower-left corner lies outside the disc. The menu opens
    // on the press; it is looked for while the button is held, because GTK
    // closes a pop-up when the button is released outside it more than half
    // a second after the press, which a slow (sanitizer) build can take.
    Shell("xdotool mousemove " + std::to_string(x + 3) + " " + std::to_string(y + height - 3) +
          " mousedown 3");
    EXPECT_TRUE(WaitUntil([&] { return VisibleWindows() >= 2; })) << "no pop-up menu";
    Shell("xdotool mouseup 3");
}

// "set desktop on" from a macro sends the window below the others, and it
// stays there, or returns there, when it is activated.
TEST_F(DesktopWindow, DesktopModeKeepsTheWindowBelowAnotherEvenWhenActivated) {
    if (!OnPath("xmessage")) GTEST_SKIP() << "xmessage is not installed";
    pid_t otherPid =
        Spawn({"xmessage", "-geometry", "300x200+100+100", "another window"}, dir_ + "/other.log");
    // xmessage sets no _NET_WM_PID: found by its class.
    std::string otherId;
    WaitUntil([&] {
        otherId =
            Shell("xdotool search --onlyvisible --classname xmessage 2>/dev/null | head -n 1");
        return !otherId.empty();
    });
    const std::string macro = dir_ + "/desktop.trv";
    WriteFile(macro, "'set desktop on'\n");
    const std::string id = StartTerrova({"macro", macro});
    ASSERT_FALSE(id.empty()) << "no window";
    ASSERT_FALSE(otherId.empty()) << "no second window";
    const unsigned long ours = std::strtoul(id.c_str(), nullptr, 10);
    const unsigned long theirs = std::strtoul(otherId.c_str(), nullptr, 10);
    auto order = [] {
        return Shell("xprop -root _NET_CLIENT_LIST_STACKING _NET_ACTIVE_WINDOW 2>&1");
    };
    EXPECT_TRUE(WaitUntil([&] { return IsBelow(ours, theirs); }))
        << "not sent below: ours " << ours << " theirs " << theirs << "\n"
        << order();
    Shell("xdotool windowactivate " + id + " 2>/dev/null");
    EXPECT_TRUE(WaitUntil([&] { return IsBelow(ours, theirs); }))
        << "not back below: ours " << ours << " theirs " << theirs << "\n"
        << order();
    Stop(otherPid);
}

TEST_F(DesktopWindow, AResizeRedrawsTheGlobeForTheNewSize) {
    const std::string id = StartTerrova();
    ASSERT_FALSE(id.empty()) << "no window";
    Disc before;
    ASSERT_TRUE(WaitForGlobe(id, before));
    Shell("xdotool windowsize " + id + " 360 " + std::to_string(300 + menuBar_));
    Disc after;
    EXPECT_TRUE(WaitForGlobe(id, after, 0, 299))
        << "disc " << after.Width() << "x" << after.Height() << " after the resize (was "
        << before.Width() << ")";
}

} // namespace

namespace {

// Each termination signal takes the close path: the loop ends, the threads
// are joined, and the status is 0.
TEST_F(DesktopWindow, TerminationSignalsEndTheProgramCleanlyWithStatusZero) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const std::string id = StartTerrova();
        ASSERT_FALSE(id.empty()) << "no window";
        Disc disc;
        ASSERT_TRUE(WaitForGlobe(id, disc));
        kill(terrova_, signal);
        ExpectCleanEnd();
    }
}

// The GNU options answer without a display; without one, anything else is
// refused in one line with status 1.
TEST(DesktopProgram, AnswersHelpAndVersionWithoutADisplayAndRefusesToRunWithoutOne) {
    if (access(kTerrova.c_str(), X_OK) != 0) GTEST_SKIP() << "terrova was not built (no GTK)";
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY " + kTerrova;
    int status = -1;
    const std::string help = Shell(noDisplay + " --help 2>&1", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(help.rfind("Usage: terrova", 0), 0u) << help;
    const std::string version = Shell(noDisplay + " --version 2>&1", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(version, "terrova (Terrova) 2.18\n");
    const std::string refused = Shell(noDisplay + " diag 2>&1", &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(std::count(refused.begin(), refused.end(), '\n'), 1) << refused;
    EXPECT_NE(refused.find("display"), std::string::npos) << refused;
}

} // namespace
