// The dialogs and the profile of the desktop program on a real X display:
// the command dialog's history, the time-zone dialog's choice written to
// system.ini, the calculator's base point and the menu settings surviving a
// restart through user.ini, and two named copies keeping their own settings
// (tests/desktop_fixture.h starts the display and the program). Controls are
// found where the dialogs' own tables put them, scaled to the dialog's size.
#include "desktop_fixture.h"

#include <sstream>

#include "dialogs/dialog_view.h"

namespace {

constexpr char kCommandTitle[] = "^Terrova command$";
constexpr char kCalculatorTitle[] = "^Terrova Position/Distance Calculator$";
constexpr char kTimeZoneTitle[] = "^Set Time Zone$";

// The text of key `key` in group `group` of an INI text ("" when missing).
std::string IniValue(const std::string &text, const std::string &group, const std::string &key) {
    std::istringstream lines(text);
    std::string line;
    bool inGroup = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] == '[') {
            inGroup = line == "[" + group + "]";
        } else if (inGroup && line.rfind(key + "=", 0) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    return "";
}

// Word `n` (from 1) of a text of words separated by blanks.
std::string Word(const std::string &text, int n) {
    std::istringstream words(text);
    std::string word;
    for (int i = 0; i < n && words >> word; i++) {
    }
    return word;
}

bool IsYellow(Shot::Pel c) {
    return c.r > 200 && c.g > 200 && c.b < 80;
}

class DesktopDialogs : public DesktopWindow {
  protected:
    std::string UserIni() { return ReadFile(dir_ + "/config/terrova/user.ini"); }
    std::string SystemIni() { return ReadFile(dir_ + "/config/terrova/system.ini"); }

    // Waits until a window of `pid` with a title matching `title` is shown;
    // its id, or "".
    static std::string WaitForWindow(pid_t pid, const char *title) {
        const std::string id = Shell("timeout 60 xdotool search --sync --all --onlyvisible --pid " +
                                     std::to_string(pid) + " --name '" + title + "' | head -n 1");
        return id.substr(0, id.find('\n'));
    }

    // Where the centre of `control` of `dialog` lies on the screen, when the
    // dialog is window `id`: its table's rectangle scaled to the window.
    // `fromTop` (dialog units) picks a point that far below the control's
    // top edge instead of its centre.
    void ControlPoint(const std::string &id, int32_t dialog, int32_t control, int &x, int &y,
                      double fromTop = -1) {
        const DialogSpec *spec = FindDialogSpec(dialog);
        ASSERT_NE(spec, nullptr);
        const DialogControl *c = FindControl(*spec, control);
        ASSERT_NE(c, nullptr);
        int left, top, width, height;
        WindowOrigin(id, left, top, width, height);
        const double unitsDown = fromTop < 0 ? spec->height - (c->y + c->height / 2.0)
                                             : spec->height - (c->y + c->height) + fromTop;
        x = left + static_cast<int>(width * (c->x + c->width / 2.0) / spec->width);
        y = top + static_cast<int>(height * unitsDown / spec->height);
    }

    // The rectangle of `control` in a picture of its dialog (rows from the top).
    static void ControlRect(const Shot &shot, int32_t dialog, int32_t control, int &left, int &top,
                            int &right, int &bottom) {
        const DialogSpec *spec = FindDialogSpec(dialog);
        const DialogControl *c = FindControl(*spec, control);
        left = shot.width * c->x / spec->width;
        right = shot.width * (c->x + c->width) / spec->width;
        top = shot.height * (spec->height - (c->y + c->height)) / spec->height;
        bottom = shot.height * (spec->height - c->y) / spec->height;
    }

    // How many pels of a control's rectangle are dark (text).
    static int DarkPels(const Shot &shot, int32_t dialog, int32_t control) {
        int left, top, right, bottom, dark = 0;
        ControlRect(shot, dialog, control, left, top, right, bottom);
        for (int y = top; y < bottom && y < shot.height; y++)
            for (int x = left; x < right && x < shot.width; x++) {
                const Shot::Pel c = shot.At(x, y);
                if (std::max({c.r, c.g, c.b}) < 100) dark++;
            }
        return dark;
    }

    // Whether the command dialog's entry field takes input: an enabled field
    // is white inside, a disabled one grey. Looks at its right end, past
    // any short text.
    bool EntryEnabled(const std::string &id) {
        Shot shot;
        if (!TakeShot(id, shot)) return false;
        int left, top, right, bottom;
        ControlRect(shot, kCommandDialog, 901, left, top, right, bottom);
        const Shot::Pel c = shot.At(right - 8, (top + bottom) / 2);
        return c.r == 255 && c.g == 255 && c.b == 255;
    }

    // The window manager's frame around window `id` (left, right, top,
    // bottom), from _NET_FRAME_EXTENTS.
    static void FrameExtents(const std::string &id, int extents[4]) {
        const std::string text = Shell("xprop -id " + id + " _NET_FRAME_EXTENTS 2>/dev/null");
        const std::size_t at = text.find('=');
        extents[0] = extents[1] = extents[2] = extents[3] = 0;
        if (at != std::string::npos)
            std::sscanf(text.c_str() + at + 1, "%d , %d , %d , %d", &extents[0], &extents[1],
                        &extents[2], &extents[3]);
    }

    // Clicks button 1 `times` times at screen pel (x, y). (No --sync on the
    // move: it waits for a motion that never comes when the pointer is there.)
    void Click(int x, int y, int times = 1) {
        Shell("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
              " click --repeat " + std::to_string(times) + " --delay 80 1");
    }

    // Chooses a menu item with its mnemonic keys: `menu` opens a menu of the
    // bar (alt+`menu`), each of `keys` then waits for one more menu window.
    bool ChooseFromMenu(const std::string &id, const std::string &menu,
                        const std::vector<std::string> &keys) {
        if (!Activate(id)) return false;
        Shell("xdotool key alt+" + menu);
        int open = 2;
        for (const std::string &key : keys) {
            if (!WaitUntil([&] { return VisibleWindows() >= open; })) return false;
            open++;
            Shell("xdotool key " + key);
        }
        return true;
    }

    // Ends terrova as a logout does (SIGTERM: it saves its settings and
    // windows) and waits for its status 0.
    void EndTerrova(pid_t &pid) {
        ASSERT_GT(pid, 0);
        kill(pid, SIGTERM);
        const Ending e = WaitForEnd(pid);
        ASSERT_TRUE(e.ended) << "terrova still runs";
        pid = -1;
        EXPECT_TRUE(e.exited) << "ended by signal " << e.signal;
        EXPECT_EQ(e.code, 0);
    }

    // Waits until the client's background (its lower-left corner) has a
    // colour for which `check` holds.
    bool WaitForBackground(const std::string &id, const std::function<bool(Shot::Pel)> &check) {
        Shot shot;
        return WaitUntil([&] { return TakeShot(id, shot) && check(shot.At(2, shot.height - 3)); });
    }
};

// Esc in the main window brings up the command dialog; a typed line runs
// (here a macro named by its file); Up recalls the commands typed, newest
// first, into the entry field, from where Enter runs them again.
TEST_F(DesktopDialogs, UpRecallsTheCommandsTypedIntoTheCommandDialog) {
    const std::string macro = dir_ + "/hello";
    // The non-zero result puts a line on the log after the macro's output.
    WriteFile(macro + ".trv", "say 'hello' arg(1)\nexit 3\n");
    const std::string id = StartTerrova({"--diag", "diag"});
    ASSERT_FALSE(id.empty()) << "no window";
    ASSERT_TRUE(Activate(id));
    Shell("xdotool key Escape");
    const std::string dialog = WaitForWindow(terrova_, kCommandTitle);
    ASSERT_FALSE(dialog.empty()) << "Esc did not show the command dialog";
    auto ran = [&](const std::string &line, int times) {
        return WaitUntil([&] {
            const std::string log = ReadFile(log_);
            int count = 0;
            for (std::size_t at = log.find(line); at != std::string::npos;
                 at = log.find(line, at + 1))
                count++;
            return count >= times && EntryEnabled(dialog);
        });
    };
    ASSERT_TRUE(WaitUntil([&] { return EntryEnabled(dialog); })) << "the entry field is disabled";

    Shell("xdotool type --delay 20 '" + macro + " 1'");
    Shell("xdotool key Return");
    ASSERT_TRUE(ran("RC=3 from 'macro " + macro + " 1'", 1)) << ReadFile(log_);
    Shell("xdotool type --delay 20 '" + macro + " 2'");
    Shell("xdotool key Return");
    ASSERT_TRUE(ran("RC=3 from 'macro " + macro + " 2'", 1)) << ReadFile(log_);
    EXPECT_NE(ReadFile(log_).find("hello 2"), std::string::npos);

    // Up shows the newest command, a second Up the one before it.
    Shell("xdotool key Up Up Return");
    EXPECT_TRUE(ran("RC=3 from 'macro " + macro + " 1'", 2)) << ReadFile(log_);
    // After that command, the first Up shows it again.
    Shell("xdotool key Up Return");
    EXPECT_TRUE(ran("RC=3 from 'macro " + macro + " 1'", 3)) << ReadFile(log_);
    const std::string log = ReadFile(log_);
    const std::string second = "RC=3 from 'macro " + macro + " 2'";
    EXPECT_EQ(log.find(second, log.find(second) + 1), std::string::npos)
        << "the second command ran again";
}

// CEST chosen in the list fills the dialog's fields; OK writes the zone.
TEST_F(DesktopDialogs, CestChosenInTheTimeZoneDialogIsWrittenToSystemIni) {
    const std::string id = StartTerrova();
    ASSERT_FALSE(id.empty()) << "no window";
    ASSERT_TRUE(ChooseFromMenu(id, "o", {"z"}));
    const std::string dialog = WaitForWindow(terrova_, kTimeZoneTitle);
    ASSERT_FALSE(dialog.empty()) << "no time-zone dialog";
    // The first entry of the list, then four down: ADT AST BST CDT CEST.
    int x, y;
    ControlPoint(dialog, kTimeZoneDialog, 701, x, y, 4);
    Click(x, y);
    Shell("xdotool key Down Down Down Down");
    ControlPoint(dialog, kTimeZoneDialog, 720, x, y); // OK
    Click(x, y);
    EXPECT_TRUE(WaitUntil([&] {
        return IniValue(SystemIni(), "TimeZone", "Active") == "+1:00 +1:00 CEST";
    })) << SystemIni();
    EXPECT_TRUE(WaitUntil([&] {
        return Shell("xdotool search --onlyvisible --name '" + std::string(kTimeZoneTitle) +
                     "' 2>/dev/null")
            .empty();
    })) << "the dialog is still shown";
}

// A click on the globe shows the calculator with the point; a double click
// makes it the base point, stored as Fixed; after a restart the calculator
// starts with it (the arrow and point 1 shown, point 2 empty).
TEST_F(DesktopDialogs, TheCalculatorsBasePointSurvivesARestart) {
    std::string id = StartTerrova();
    ASSERT_FALSE(id.empty()) << "no window";
    Disc disc;
    ASSERT_TRUE(WaitForGlobe(id, disc));
    ASSERT_TRUE(Activate(id));
    int left, top, width, height, px, py;
    WindowOrigin(id, left, top, width, height);
    Project(disc, 20, 10, 0, 0, px, py); // Chad
    Click(left + px, top + py);
    const std::string calculator = WaitForWindow(terrova_, kCalculatorTitle);
    ASSERT_FALSE(calculator.empty()) << "a click on the globe did not show the calculator";
    Click(left + px, top + py, 2);
    std::string fixed;
    ASSERT_TRUE(WaitUntil([&] {
        return !(fixed = IniValue(UserIni(), "Terrova", "Fixed")).empty();
    })) << UserIni();
    EXPECT_NEAR(std::atof(Word(fixed, 1).c_str()), 10, 1.5) << fixed;
    EXPECT_NEAR(std::atof(Word(fixed, 2).c_str()), 20, 1.5) << fixed;
    EndTerrova(terrova_);
    EXPECT_EQ(IniValue(UserIni(), "Terrova", "Fixed"), fixed);

    id = StartTerrova();
    ASSERT_FALSE(id.empty()) << "no window after the restart";
    ASSERT_TRUE(ChooseFromMenu(id, "o", {"p"}));
    const std::string shown = WaitForWindow(terrova_, kCalculatorTitle);
    ASSERT_FALSE(shown.empty()) << "the menu did not show the calculator";
    ASSERT_TRUE(Activate(shown));
    Shot shot;
    EXPECT_TRUE(WaitUntil([&] {
        return TakeShot(shown, shot) && DarkPels(shot, kCalculatorDialog, 831) > 5 &&
               DarkPels(shot, kCalculatorDialog, 833) > 20 &&
               DarkPels(shot, kCalculatorDialog, 832) > 20;
    })) << "the base point is not shown";
    EXPECT_EQ(DarkPels(shot, kCalculatorDialog, 843), 0) << "point 2 is shown";
    EXPECT_EQ(DarkPels(shot, kCalculatorDialog, 842), 0) << "point 2 is shown";
}

// A background colour chosen from the menus is saved on closing and is the
// background again after a restart.
TEST_F(DesktopDialogs, ASettingChosenFromTheMenusSurvivesARestart) {
    std::string id = StartTerrova();
    ASSERT_FALSE(id.empty()) << "no window";
    Disc disc;
    ASSERT_TRUE(WaitForGlobe(id, disc));
    ASSERT_TRUE(ChooseFromMenu(id, "l", {"b", "y"})); // Lighting, Background color, Yellow
    ASSERT_TRUE(WaitForBackground(id, IsYellow)) << "the background did not turn yellow";
    EndTerrova(terrova_);
    EXPECT_EQ(Word(IniValue(UserIni(), "Terrova", "Settings"), 8), "YELLOW") << UserIni();

    id = StartTerrova();
    ASSERT_FALSE(id.empty()) << "no window after the restart";
    EXPECT_TRUE(WaitForBackground(id, IsYellow)) << "the background is not yellow after a restart";
    ASSERT_TRUE(WaitForGlobe(id, disc));
}

// Two copies started with NAME x and NAME y run at once, each saving into
// its own group of the one user.ini; the change made in one stays with it.
TEST_F(DesktopDialogs, TwoNamedCopiesKeepTheirOwnSettingsInOneUserIni) {
    // Each copy's frame is found by its process: both are titled Terrova.
    ASSERT_FALSE(StartTerrova({"name", "x"}).empty());
    const std::string x = WaitForWindow(terrova_, "^Terrova$");
    ASSERT_FALSE(x.empty()) << "no window of copy x";
    pid_t other = Spawn({kTerrova, "name", "y"}, dir_ + "/terrova-y.log");
    ASSERT_GT(other, 0);
    struct StopAtEnd {
        pid_t &pid;
        ~StopAtEnd() { Stop(pid); }
    } stopOther{other};
    const std::string y = WaitForWindow(other, "^Terrova$");
    ASSERT_FALSE(y.empty()) << "no window of copy y";
    Disc disc;
    ASSERT_TRUE(Activate(x));
    ASSERT_TRUE(WaitForGlobe(x, disc));
    ASSERT_TRUE(ChooseFromMenu(x, "l", {"b", "y"}));
    ASSERT_TRUE(WaitForBackground(x, IsYellow));
    EndTerrova(other);
    EndTerrova(terrova_);
    const std::string ini = UserIni();
    EXPECT_EQ(Word(IniValue(ini, "Terrova.x", "Settings"), 8), "YELLOW") << ini;
    EXPECT_EQ(Word(IniValue(ini, "Terrova.y", "Settings"), 8), "GRAY") << ini;
    EXPECT_FALSE(IniValue(ini, "Terrova.x", "Position").empty()) << ini;
    EXPECT_FALSE(IniValue(ini, "Terrova.y", "Position").empty()) << ini;
    EXPECT_EQ(ini.find("[Terrova]"), std::string::npos) << ini;

    const std::string again = StartTerrova({"name", "y"});
    ASSERT_FALSE(again.empty()) << "no window of copy y after the restart";
    EXPECT_TRUE(WaitForBackground(again, [](Shot::Pel c) {
        return !IsYellow(c) && c.r == c.g && c.g == c.b;
    })) << "copy y took copy x's background";
}

// The window and the dialogs come back where they were: a position saved on
// closing is saved unchanged by the next run (the frame's decorations are
// not added to its size on each start), and a dialog moved by the user
// comes back to its place.
TEST_F(DesktopDialogs, TheWindowAndTheDialogsComeBackWhereTheyWere) {
    std::string id = StartTerrova();
    ASSERT_FALSE(id.empty()) << "no window";
    ASSERT_TRUE(ChooseFromMenu(id, "o", {"p"}));
    std::string calculator = WaitForWindow(terrova_, kCalculatorTitle);
    ASSERT_FALSE(calculator.empty()) << "no calculator";
    Shell("xdotool windowmove --sync " + calculator + " 500 100");
    int left, top, width, height;
    ASSERT_TRUE(WaitUntil([&] {
        WindowOrigin(calculator, left, top, width, height);
        return left > 400 && top < 200;
    }));
    int extents[4];
    FrameExtents(calculator, extents);
    EndTerrova(terrova_);
    const std::string first = IniValue(UserIni(), "Terrova", "Position");
    // The lower-left corner of the calculator's frame, counted from the
    // screen's lower edge (the screen is 768 pels high).
    EXPECT_EQ(Word(first, 5), std::to_string(left - extents[0])) << first;
    EXPECT_EQ(Word(first, 6), std::to_string(768 - (top + height + extents[3]))) << first;

    for (int run = 0; run < 2; run++) {
        id = StartTerrova();
        ASSERT_FALSE(id.empty()) << "no window after a restart";
        ASSERT_TRUE(ChooseFromMenu(id, "o", {"p"}));
        calculator = WaitForWindow(terrova_, kCalculatorTitle);
        ASSERT_FALSE(calculator.empty()) << "no calculator after a restart";
        int again[4];
        WindowOrigin(calculator, again[0], again[1], again[2], again[3]);
        EXPECT_EQ(again[0], left);
        EXPECT_EQ(again[1], top);
        EndTerrova(terrova_);
        EXPECT_EQ(IniValue(UserIni(), "Terrova", "Position"), first) << "after restart " << run;
    }
}

// Each dialog has the size its table gives in dialog units, with one unit
// size for all three (the dialog font's): the units are taken from the
// command dialog and the other two must match them to a pel or two.
TEST_F(DesktopDialogs, EachDialogHasTheSizeItsTableGives) {
    const std::string id = StartTerrova();
    ASSERT_FALSE(id.empty()) << "no window";
    ASSERT_TRUE(Activate(id));
    Shell("xdotool key Escape");
    const std::string command = WaitForWindow(terrova_, kCommandTitle);
    ASSERT_FALSE(command.empty()) << "no command dialog";
    ASSERT_TRUE(ChooseFromMenu(id, "o", {"p"}));
    const std::string calculator = WaitForWindow(terrova_, kCalculatorTitle);
    ASSERT_FALSE(calculator.empty()) << "no calculator";
    ASSERT_TRUE(ChooseFromMenu(id, "o", {"z"}));
    const std::string zone = WaitForWindow(terrova_, kTimeZoneTitle);
    ASSERT_FALSE(zone.empty()) << "no time-zone dialog";

    int x, y, width, height;
    WindowOrigin(command, x, y, width, height);
    const DialogSpec *spec = FindDialogSpec(kCommandDialog);
    const double unitX = static_cast<double>(width) / spec->width;
    const double unitY = static_cast<double>(height) / spec->height;
    EXPECT_GT(unitX, 1.0);
    EXPECT_GT(unitY, 1.0);
    for (const auto &[dialog, window] :
         {std::pair<int32_t, std::string>{kCalculatorDialog, calculator},
          {kTimeZoneDialog, zone}}) {
        spec = FindDialogSpec(dialog);
        WindowOrigin(window, x, y, width, height);
        EXPECT_NEAR(width, spec->width * unitX, 2.5) << spec->title;
        EXPECT_NEAR(height, spec->height * unitY, 2.5) << spec->title;
    }
}

} // namespace
