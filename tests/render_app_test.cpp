// Pictures written by terrova-render: the whole program run as a user runs it,
// its PNG read back and checked at known places of the Earth.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "geometry/sun_position.h"
#include "model/display_settings.h"
#include "platform/png_file.h"
#include "support/render_process.h"

namespace {

const std::string kRenderer = RendererPath();

std::string TempPath(const std::string &name) {
    return testing::TempDir() + "terrova-" + std::to_string(getpid()) + "-" + name;
}

// The pel of the picture showing (longitude, latitude) in degrees for a view
// centred on (viewLon, 0), a globe of radius r centred at (cx, cy).
Rgb Sample(const PngPicture &p, int32_t cx, int32_t cy, int32_t r, double lon, double lat,
           double viewLon = 0) {
    double rad = M_PI / 180;
    int32_t x = cx + static_cast<int32_t>(
                         std::lround(r * std::cos(lat * rad) * std::sin((lon - viewLon) * rad)));
    int32_t y = cy + static_cast<int32_t>(std::lround(r * std::sin(lat * rad)));
    return p.At(x, y);
}

bool IsGreen(Rgb c) {
    return c.g > 100 && c.r < 80 && c.b < 80;
}
bool IsBlue(Rgb c) {
    return c.b > 100 && c.r < 80 && c.g < 80;
}
bool Is(Rgb c, uint8_t r, uint8_t g, uint8_t b) {
    return c.r == r && c.g == g && c.b == b;
}

const char kFlat[] = "\"0 0 +0 10111 001001110 0000 300 GRAY DARKRED 0 GREEN BLUE\"";

TEST(RenderApp, FlatGlobeShowsTheEarth) {
    std::string file = TempPath("flat.png");
    RendererRun run =
        RunRenderer("-o " + file + " -s 500x400 --timezone \"0 +0:00 UTC\" --settings " + kFlat);
    ASSERT_EQ(run.status, 0) << run.output;
    PngPicture p;
    std::string error;
    ASSERT_EQ(ReadPalettePng(file, p, error), 0) << error;
    ASSERT_EQ(p.width, 500);
    ASSERT_EQ(p.height, 400);
    // Diameter 399, radius 199, centred at (50 + 199, 199).
    const int32_t cx = 249, cy = 199, r = 199;
    EXPECT_TRUE(Is(p.At(10, 10), 128, 128, 128)) << "gray background outside the disc";
    EXPECT_TRUE(Is(p.At(490, 390), 128, 128, 128));
    EXPECT_TRUE(Is(p.At(cx - r + 5, cy + r - 5), 128, 128, 128)) << "corner of the square";
    EXPECT_TRUE(Is(p.At(cx, cy), 128, 0, 0)) << "grid dot where equator and meridian cross";
    EXPECT_TRUE(IsGreen(Sample(p, cx, cy, r, 20, 5))) << "Central Africa";
    EXPECT_TRUE(IsGreen(Sample(p, cx, cy, r, 25, -25))) << "Southern Africa";
    EXPECT_TRUE(IsBlue(Sample(p, cx, cy, r, -25, 3))) << "the Atlantic";
    EXPECT_TRUE(IsBlue(Sample(p, cx, cy, r, 70, -20))) << "the Indian Ocean";
    std::remove(file.c_str());
}

// The sub-solar point now, in degrees, with the zone the renderer is given.
void SunNow(double &lat, double &lon) {
    int32_t sunLat = 0, sunLon = 0;
    SUNPOS(ZoneTimeOf(0, 0, 0), false, sunLat, sunLon);
    lat = sunLat / 1000.0;
    lon = sunLon / 1000.0;
}

TEST(RenderApp, SunlitGlobeIsDarkOnTheNightSide) {
    double sunLat, sunLon;
    SunNow(sunLat, sunLon);
    // Centre the view on the sub-solar point: the centre is day, the limb
    // (90 degrees away) is at the terminator; a view of the antipode is night.
    char settings[160];
    double antiLon = sunLon > 0 ? sunLon - 180 : sunLon + 180;
    struct Case {
        double lat, lon;
        bool day;
    } cases[] = {{sunLat, sunLon, true}, {-sunLat, antiLon, false}};
    for (const Case &c : cases) {
        std::snprintf(settings, sizeof settings,
                      "\"%.3f %.3f +0 10111 000000000 1010 300 GRAY DARKRED 0 GREEN BLUE\"", c.lat,
                      c.lon);
        std::string file = TempPath("sun.png");
        RendererRun run = RunRenderer(
            "-o " + file + " -s 201x201 --timezone \"0 +0:00 UTC\" --settings " + settings);
        ASSERT_EQ(run.status, 0) << run.output;
        PngPicture p;
        std::string error;
        ASSERT_EQ(ReadPalettePng(file, p, error), 0) << error;
        int bright = 0, black = 0;
        for (int32_t y = 80; y <= 120; y += 4)
            for (int32_t x = 80; x <= 120; x += 4) {
                Rgb pel = p.At(x, y);
                if (pel.r + pel.g + pel.b == 0) black++;
                if (pel.g > 150 || pel.b > 150) bright++;
            }
        if (c.day) {
            EXPECT_EQ(black, 0);
            EXPECT_GT(bright, 100);
        } else {
            EXPECT_EQ(black, 121) << "with SPACE the night side is black";
        }
        std::remove(file.c_str());
    }
}

TEST(RenderApp, UsageAndFailures) {
    struct Case {
        std::string arguments;
        int status;
        const char *says;
    } cases[] = {
        {"--help", 0, "Usage: terrova-render"},
        {"-s 0x10", 2, "bad size"},
        {"-s 100", 2, "bad size"},
        {"--colours 8", 2, "--colours"},
        {"--timezone nowhere", 2, "bad time zone"},
        {"--timezone \"+24:00 +24:00 ABCD\"", 2, "bad time zone"},
        {"--timezone \"+14:01 +0 ABC\"", 2, "offset from -12:00 to +14:00"},
        {"--timezone \"-12:01 +0 ABC\"", 2, "bad time zone"},
        {"--timezone \"0 -1:00 ABC\"", 2, "daylight saving from 0 to +2:00"},
        {"--timezone \"0 +2:01 ABC\"", 2, "bad time zone"},
        {"--help", 0, "from Greenwich, -12:00 to +14:00; daylight saving, 0"},
        {"--bogus", 2, "unknown option"},
        {"-o", 2, "needs a value"},
        {"-c", 2, "needs a value"},
        {"-f", 2, "needs a value"},
        {"-f /nonexistent-dir/commands", 2, "cannot read the command file"},
        {"-c \"message " + std::string(200, 'x') + "\"", 2, "longer than 200 characters"},
        {"-s 2x50 -o " + TempPath("tiny.png"), 1, "Globe radius would be zero pels"},
        {"-s 50x50 -o /nonexistent-dir/x.png", 1, "cannot create"},
    };
    for (const Case &c : cases) {
        RendererRun run = RunRenderer(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.arguments << "\n" << run.output;
    }
    EXPECT_NE(access(TempPath("tiny.png").c_str(), F_OK), 0) << "no picture after a failure";
}

// The ends of the offset ranges real time zones have are accepted.
TEST(RenderApp, TimeZonesAtTheEndsOfTheRanges) {
    for (const char *zone : {"-12:00 +0:00 BIT", "+14:00 +2:00 LINT", "0 0 UTC"}) {
        std::string file = TempPath("zone.png");
        RendererRun run = RunRenderer("-o " + file + " -s 21x21 --timezone \"" + zone + "\"");
        EXPECT_EQ(run.status, 0) << zone << "\n" << run.output;
        std::remove(file.c_str());
    }
}

TEST(RenderApp, SixteenColourPaletteAndStandardOutput) {
    std::string file = TempPath("stdout.png");
    RendererRun run =
        RunRenderer("-o - -s 101x101 --colours 16 --timezone \"0 +0:00 UTC\" > " + file);
    ASSERT_EQ(run.status, 0) << run.output;
    PngPicture p;
    std::string error;
    ASSERT_EQ(ReadPalettePng(file, p, error), 0) << error;
    EXPECT_EQ(p.palette.size(), 16u);
    EXPECT_EQ(p.width, 101);
    std::remove(file.c_str());
}

void WriteText(const std::string &path, const std::string &text) {
    FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
}

bool Says(const RendererRun &run, const std::string &text) {
    return run.output.find(text) != std::string::npos;
}

// Commands run in order through the command thread; a non-zero result is
// named and makes the status 1, but the picture is still written.
TEST(RenderApp, CommandsRunInOrderAndFailuresAreNamed) {
    std::string file = TempPath("commands.png");
    std::string commands = TempPath("commands.txt");
    WriteText(commands, "message  from the file\r\n\n   \nwait 1:75\nredraw all\n");
    struct Case {
        std::string arguments;
        int status;
        std::vector<std::string> says, saysNot;
    } cases[] = {
        {"-c \"message  hello\" -c \"wait redraw\" -c test", 0, {"Terrova message:  hello"}, {}},
        {"-c \"foo 1 2\" -c \"message later\"",
         1,
         {"Terrova command result: Command 'foo 1 2' is unknown",
          "terrova-render: command 'foo 1 2' returned -1", "Terrova message: later"},
         {}},
        {"-c \"redraw now\"", 1, {"terrova-render: command 'redraw now' returned 2"}, {}},
        {"-c \"message first\" -f " + commands + " -c \"message last\"",
         1,
         {"Terrova message: first", "Terrova message:  from the file",
          "Terrova command result: Error: Invalid time in 'wait 1:75'",
          "terrova-render: command 'wait 1:75' returned 2", "Terrova message: last"},
         {"\r"}},
        {"-c close -c \"message after close\"", 0, {}, {"after close"}},
    };
    for (const Case &c : cases) {
        std::remove(file.c_str());
        RendererRun run = RunRenderer("-o " + file + " -s 121x101 " + c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
        std::size_t at = 0;
        for (const std::string &text : c.says) {
            std::size_t found = run.output.find(text, at);
            EXPECT_NE(found, std::string::npos) << c.arguments << ": " << text << "\n"
                                                << run.output;
            if (found != std::string::npos) at = found;
        }
        for (const std::string &text : c.saysNot)
            EXPECT_FALSE(Says(run, text)) << c.arguments << "\n" << run.output;
        PngPicture p;
        std::string error;
        EXPECT_EQ(ReadPalettePng(file, p, error), 0) << c.arguments << ": " << error;
    }
    std::remove(file.c_str());
    std::remove(commands.c_str());
}

// QUERY lines reach standard error with --diag; WAIT REDRAW among the
// commands lets a drawing cycle run before the next command.
TEST(RenderApp, QueryAfterWaitRedrawSeesTheDrawnDiameter) {
    std::string file = TempPath("query.png");
    RendererRun run = RunRenderer("-o " + file +
                                  " -s 500x400 --diag -c \"set errorbox off\" -c \"q diameter\" "
                                  "-c \"wait redraw\" -c \"Q DIAMETER\" -c \"set foo 1\"");
    EXPECT_EQ(run.status, 1) << run.output;
    std::size_t before = run.output.find("DIAMETER 0\n");
    std::size_t after = run.output.find("DIAMETER 399\n");
    EXPECT_NE(before, std::string::npos) << run.output;
    EXPECT_NE(after, std::string::npos) << run.output;
    EXPECT_LT(before, after) << run.output;
    EXPECT_TRUE(Says(run, "=> 'FOO' is an unknown item for SET")) << run.output;
    EXPECT_TRUE(Says(run, "terrova-render: command 'set foo 1' returned 1")) << run.output;
    EXPECT_FALSE(Says(run, "Terrova command result")) << "ERRORBOX OFF: no boxes\n" << run.output;
    std::remove(file.c_str());
}

// A line drawn by commands is in the picture written after them.
TEST(RenderApp, PictureShowsTheStateAfterTheLastCommand) {
    std::string plain = TempPath("plain.png"), lined = TempPath("lined.png");
    std::string common = " -s 500x400 --timezone \"0 +0:00 UTC\" --settings " + std::string(kFlat);
    RendererRun run = RunRenderer("-o " + plain + common);
    ASSERT_EQ(run.status, 0) << run.output;
    run = RunRenderer("-o " + lined + common +
                      " -c \"gmove 10 25\" -c \"gline 50 25\" -c \"gmove 0 -60\" "
                      "-c \"gline 0 -50\" -c \"gerase\" -c \"gmove -10 -25\" -c \"gline -50 -25\"");
    ASSERT_EQ(run.status, 0) << run.output;
    PngPicture p, q;
    std::string error;
    ASSERT_EQ(ReadPalettePng(plain, p, error), 0) << error;
    ASSERT_EQ(ReadPalettePng(lined, q, error), 0) << error;
    const int32_t cx = 249, cy = 199, r = 199;
    // White pels of the line near a point of the meridian 25 E or W.
    auto whiteNear = [&](const PngPicture &pic, double lon, double lat) {
        double rad = M_PI / 180;
        int32_t x =
            cx + static_cast<int32_t>(std::lround(r * std::cos(lat * rad) * std::sin(lon * rad)));
        int32_t y = cy + static_cast<int32_t>(std::lround(r * std::sin(lat * rad)));
        int white = 0;
        for (int32_t dy = -1; dy <= 1; dy++)
            for (int32_t dx = -1; dx <= 1; dx++)
                if (Is(pic.At(x + dx, y + dy), 255, 255, 255)) white++;
        return white;
    };
    EXPECT_EQ(whiteNear(p, 25, 30), 0);
    EXPECT_EQ(whiteNear(p, -25, -30), 0);
    EXPECT_EQ(whiteNear(q, 25, 30), 0) << "erased by GERASE";
    EXPECT_GT(whiteNear(q, -25, -30), 0) << "drawn after GERASE";
    EXPECT_EQ(whiteNear(q, -55, 0), 0) << "erased by GERASE";
    std::remove(plain.c_str());
    std::remove(lined.c_str());
}

TEST(RenderApp, CommandsFromStandardInput) {
    std::string file = TempPath("stdin.png");
    RendererRun run = RunShell("printf 'message one\\n\\nwait -5\\n' | " + kRenderer + " -o " +
                               file + " -s 101x101 -f - 2>&1");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(Says(run, "Terrova message: one")) << run.output;
    EXPECT_TRUE(Says(run, "Error: Negative time in 'wait -5'")) << run.output;
    PngPicture p;
    std::string error;
    EXPECT_EQ(ReadPalettePng(file, p, error), 0) << error;
    std::remove(file.c_str());
}

// An empty command is handed over as the command dialog would hand it over
// (nothing runs) and the run goes on to the next command and the picture.
TEST(RenderApp, EmptyCommandRunsAndTheRunGoesOn) {
    std::string file = TempPath("empty.png");
    RendererRun run = RunShell("timeout 60 " + kRenderer + " -o " + file +
                               " -s 31x31 -c \"\" -c \"message after\" -c \"\" 2>&1");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Says(run, "Terrova message: after")) << run.output;
    PngPicture p;
    std::string error;
    EXPECT_EQ(ReadPalettePng(file, p, error), 0) << error;
    std::remove(file.c_str());
}

// The settings string is applied as at start-up, where the menu check marks
// are brought into line with it: a stored refresh time of 0 becomes 1.
TEST(RenderApp, SettingsStringIsAppliedAsAtStartUp) {
    std::string file = TempPath("refresh.png");
    RendererRun run = RunRenderer(
        "-o " + file +
        " -s 31x31 --diag --settings \"0 0 +0 10111 001001110 0000 0 GRAY DARKRED 0 GREEN BLUE\""
        " -c \"set errorbox off\" -c \"query refresh\"");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Says(run, "REFRESH 1\n")) << run.output;
    std::remove(file.c_str());
}

// Words of the settings string that are not valid are named with the reason;
// the valid ones still apply and the status is unchanged.
TEST(RenderApp, IgnoredSettingsWordsAreNamed) {
    std::string file = TempPath("words.png");
    RendererRun run = RunRenderer(
        "-o " + file +
        " -s 31x31 --diag --settings \"95 0 +0 10111 0010 0000 abc WHITE R75 0 PALEGRAY BLUE x\""
        " -c \"set errorbox off\" -c \"query backcolor\"");
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char *text : {
             "--settings word 1 '95' ignored: the view latitude takes degrees from -90 to 90",
             "--settings word 5 '0010' ignored: the grid switches take 6 digits, or 8 or more",
             "--settings word 7 'abc' ignored: the refresh time takes seconds from 0 to 86400",
             "--settings word 9 'R75' ignored: the grid colour takes",
             "--settings word 11 'PALEGRAY' ignored: the land colour takes",
             "--settings word 13 'x' ignored: a settings string has twelve words",
             "BACKCOLOR WHITE",
         })
        EXPECT_TRUE(Says(run, text)) << text << "\n" << run.output;
    for (const char *word : {"word 2 ", "word 8 ", "word 12 "})
        EXPECT_FALSE(Says(run, word)) << word << "\n" << run.output;
    std::remove(file.c_str());
}

// Control and escape bytes from outside (MESSAGE texts, command results, the
// command named in a failure, options quoted in usage errors) reach the
// terminal escaped.
TEST(RenderApp, ControlBytesReachTheTerminalEscaped) {
    std::string file = TempPath("escape.png");
    struct Case {
        std::string arguments;
        std::vector<std::string> says;
    } cases[] = {
        {"-o " + file + " -s 21x21 -c 'message \x1b[31mred\rback' -c 'foo\x1b[2J'",
         {"Terrova message: \\x1b[31mred\\x0dback",
          "Terrova command result: Command 'foo\\x1b[2J' is unknown",
          "terrova-render: command 'foo\\x1b[2J' returned -1"}},
        {"'--bogus\x1b]0;title\x07'", {"unknown option '--bogus\\x1b]0;title\\x07'"}},
        {"-s '1x\x1b'", {"bad size '1x\\x1b'"}},
    };
    for (const Case &c : cases) {
        RendererRun run = RunRenderer(c.arguments);
        for (const std::string &text : c.says)
            EXPECT_TRUE(Says(run, text)) << text << "\n" << run.output;
        EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find('\r'), std::string::npos) << run.output;
    }
    std::remove(file.c_str());
}

// A command file's lines are limited: an over-long line ends the run with
// status 2, naming the file and the line, and nothing after it runs; an
// endless line (/dev/zero) is not read into memory.
// On a system without any font, the default face still stands behind the
// start-up font "Default" (defined and made current without a word), marks
// are drawn without text, and a font naming a face is refused as ever.
TEST(RenderApp, WithoutAnyFontOnlyANamedFaceIsRefused) {
    const std::string config = TempPath("no-fonts.conf");
    WriteText(config, "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    const std::string file = TempPath("no-fonts.png");
    RendererRun run = RunShell(
        "FONTCONFIG_FILE=" + config + " " + kRenderer + " -o " + file +
        " -s 201x201 -c \"mark 10 10 label London\" -c \"font x face DejaVu Sans\"" + " 2>&1");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_FALSE(Says(run, "'font Default'")) << run.output;
    EXPECT_FALSE(Says(run, "SET FONT")) << run.output;
    EXPECT_TRUE(Says(run, "Error: Unable to find font in 'font x face DejaVu Sans'")) << run.output;
    EXPECT_TRUE(Says(run, "command 'font x face DejaVu Sans' returned 3")) << run.output;
    PngPicture p;
    std::string error;
    EXPECT_EQ(ReadPalettePng(file, p, error), 0) << error;
}

TEST(RenderApp, OverlongCommandFileLineEndsTheRun) {
    std::string file = TempPath("overlong.png");
    std::string commands = TempPath("overlong.txt");
    WriteText(commands, "message one\n\n" + std::string(200, 'y') + "z\r\nmessage after\n");
    RendererRun run = RunRenderer("-o " + file + " -s 21x21 -f " + commands);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_TRUE(Says(run, "Terrova message: one")) << run.output;
    EXPECT_TRUE(Says(run, "line 3 of " + commands + " is longer than 200 characters"))
        << run.output;
    EXPECT_FALSE(Says(run, "after")) << run.output;
    EXPECT_NE(access(file.c_str(), F_OK), 0) << "no picture";

    // A line of 200 characters and a CR LF line end is within the limit.
    WriteText(commands, "message " + std::string(192, 'w') + "\r\n");
    run = RunRenderer("-o " + file + " -s 21x21 -f " + commands);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Says(run, std::string(192, 'w') + "\n")) << run.output;

    // Without sanitizers the address space is limited, so that reading
    // without a bound fails instead of taking the machine's memory.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const std::string limit;
#else
    const std::string limit = "ulimit -v 4000000; ";
#endif
    run = RunShell(limit + "timeout 60 " + kRenderer + " -o " + file + " -f /dev/zero 2>&1");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_TRUE(Says(run, "line 1 of /dev/zero is longer than 200 characters")) << run.output;
    std::remove(file.c_str());
    std::remove(commands.c_str());
}

// /dev/stdout on a pipe is written into, like any target that is no
// regular file.
TEST(RenderApp, DevStdoutOnAPipeIsWrittenInto) {
    std::string file = TempPath("devstdout.png");
    RendererRun run = RunShell(kRenderer + " -o /dev/stdout -s 23x19 | cat > " + file);
    EXPECT_EQ(run.status, 0) << run.output;
    PngPicture p;
    std::string error;
    ASSERT_EQ(ReadPalettePng(file, p, error), 0) << error;
    EXPECT_EQ(p.width, 23);
    std::remove(file.c_str());
}

} // namespace
