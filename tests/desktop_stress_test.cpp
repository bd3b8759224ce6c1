// The desktop program's threads under load on a real X display: menu
// commands chosen with the keyboard and re-centring clicks arrive through
// the GTK loop while a macro runs commands on the command thread and the
// drawing thread draws (and is interrupted) all the time. Run under
// ThreadSanitizer (make tsan) this is where a race between the window
// thread and the others shows; in every build the program must keep
// working and end cleanly.
#include "desktop_fixture.h"

namespace {

TEST_F(DesktopWindow, MenuCommandsAndClicksWhileAMacroRunsAndTheGlobeIsDrawn) {
    // The macro turns the globe (each turn asks for a new drawing, which
    // interrupts the one under way) and reads values back, until the test
    // leaves a file saying stop.
    const std::string stop = dir_ + "/stop";
    const std::string macro = dir_ + "/turn.trv";
    WriteFile(macro, "say 'turning'\n"
                     "n = 0\n"
                     "do until stream('" +
                         stop +
                         "', 'c', 'query exists') <> ''\n"
                         "  n = n + 1\n"
                         "  'set viewlon' (n * 37) // 360 - 180\n"
                         "  'extract viewlon'\n"
                         "  'set viewlat' (n * 11) // 160 - 80\n"
                         "end\n"
                         "say 'turned' n 'times'\n");
    const std::string id = StartTerrova({"--diag", "macro", macro});
    ASSERT_FALSE(id.empty()) << "no window";
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(log_).find("turning") != std::string::npos; }))
        << ReadFile(log_);
    ASSERT_TRUE(Activate(id));

    // Keys of the Lighting and Views menus only (none opens a dialog or a
    // message box): Sunlight, 3-D, Sunlight and starlight, standard views,
    // grid colours, snapping, land colour; then a right-click on the
    // window's centre.
    int x, y, width, height;
    WindowOrigin(id, x, y, width, height);
    // Each round ends on two choices that set (not toggle) a value: yellow
    // grid lines and red land, which the settings saved at the end show.
    const std::string keys = "alt+l s alt+l 3 alt+l r alt+v s a alt+v s i alt+v g c g "
                             "alt+v q alt+v r alt+l p alt+v g c y alt+l l r";
    for (int round = 0; round < 8; round++) {
        Shell("xdotool key --delay 40 " + keys);
        Shell("xdotool mousemove " + std::to_string(x + width / 2) + " " +
              std::to_string(y + height / 2) + " click 3");
    }
    WriteFile(stop, "");
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(log_).find("turned ") != std::string::npos; }))
        << "the macro did not end\n"
        << ReadFile(log_);
    // The window still draws.
    Disc disc;
    Shot shot;
    EXPECT_TRUE(WaitForDisc(id, disc, shot, 0, [](const Shot &, const Disc &) { return true; }))
        << "no globe after the storm";

    kill(terrova_, SIGTERM);
    const Ending e = WaitForEnd(terrova_);
    ASSERT_TRUE(e.ended) << "terrova still runs";
    terrova_ = -1;
    const std::string log = ReadFile(log_);
    EXPECT_TRUE(e.exited) << "ended by signal " << e.signal;
    EXPECT_EQ(e.code, 0) << log.substr(log.size() > 6000 ? log.size() - 6000 : 0);
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    // The menu commands did arrive: the settings saved at the end hold the
    // colours they chose.
    const std::string profile = ReadFile(dir_ + "/config/terrova/user.ini");
    EXPECT_NE(profile.find("YELLOW"), std::string::npos) << profile;
    EXPECT_NE(profile.find(" RED "), std::string::npos) << profile;
}

} // namespace
