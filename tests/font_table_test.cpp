// FONT and the font table: every refusal with its result and message, the
// stored definition, the diagnostic description of the face found, the full
// table, and definitions from two threads while a reader walks the table.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "commands/command_handlers.h"
#include "commands/interpreter.h"
#include "diag/diag_print.h"
#include "model/display_settings.h"
#include "model/font_table.h"
#include "model/graphics_list.h"
#include "platform/fonts.h"

namespace {

class FontTableTest : public ::testing::Test {
  protected:
    // Diagnostic echo is on so that error lines reach stderr, where Font captures them. The fixed
    // headless resolution makes the expected heights hold: size 24 gives 32 pels, 100 gives 133, 1
    // gives 1, and the default is 16.
    void SetUp() override {
        ResetFontTable();
        displaySettings.ERRORBOX = 0;
        displaySettings.DIAG = 0;
        fontResolution = kHeadlessFontResolution;
        SetDiagEcho(true);
    }
    void TearDown() override {
        displaySettings.DIAG = 0;
        SetDiagEcho(false);
        ResetFontTable();
    }
    // Runs FONT with `rest` and keeps what it wrote to the diagnostic output.
    int32_t Font(const std::string &rest) {
        std::string line = rest;
        testing::internal::CaptureStderr();
        int32_t result = CommandFont(line);
        output = testing::internal::GetCapturedStderr();
        return result;
    }
    std::string output;
};

// Each case starts with an empty table, so a refusal leaves the count at 0 and an acceptance sits
// at id 1. Names may have up to 10 characters and SIZE may run from 1 to 100. Colour words match
// in any case, but PALEGRAY is refused. FACE takes the rest of the line, trimmed, keywords
// included, up to 31 characters. Without options a font has face "", 16 pels and YELLOW.
TEST_F(FontTableTest, RefusalsAndDefinitions) {
    struct Case {
        const char *rest;
        int32_t result;
        const char *message; // the reported error, "" for none
        const char *face;    // face name stored on success
        int32_t height, colour;
    } cases[] = {
        {"Big SIZE 24 COLOR RED FACE Helvetica", 0, "", "Helvetica", 32, COLOUR_RED},
        {"", 1, "No name", "", 0, 0},
        {"   ", 1, "No name", "", 0, 0},
        {"abcdefghijk", 1, "Name too long", "", 0, 0},
        {"abcdefghij", 0, "", "", 16, COLOUR_YELLOW},
        {"x SIZE 0", 1, "Bad size", "", 0, 0},
        {"x SIZE 101", 1, "Bad size", "", 0, 0},
        {"x SIZE", 1, "Bad size", "", 0, 0},
        {"x SIZE 1x", 1, "Bad size", "", 0, 0},
        {"x SIZE 100", 0, "", "", 133, COLOUR_YELLOW},
        {"x SIZE 1", 0, "", "", 1, COLOUR_YELLOW},
        {"x COLOR PALEGRAY", 1, "Bad color", "", 0, 0},
        {"x COLOUR", 1, "Bad color", "", 0, 0},
        {"x colour darkred", 0, "", "", 16, COLOUR_DARKRED},
        {"x FACE  DejaVu Sans  ", 0, "", "DejaVu Sans", 16, COLOUR_YELLOW},
        {"x FACE Courier SIZE 20", 0, "", "Courier SIZE 20", 16, COLOUR_YELLOW},
        {"x FACE 0123456789012345678901234567890", 0, "", "0123456789012345678901234567890", 16,
         COLOUR_YELLOW},
        {"x FACE 01234567890123456789012345678901", 1, "Face name too long", "", 0, 0},
        {"x WEIGHT 5", 1, "Bad keyword 'WEIGHT'", "", 0, 0},
        {"x SIZE 20 BOLD", 1, "Bad keyword 'BOLD'", "", 0, 0},
    };
    for (const Case &c : cases) {
        ResetFontTable();
        int32_t result = Font(c.rest);
        EXPECT_EQ(result, c.result) << c.rest;
        if (c.result != 0) {
            EXPECT_NE(output.find(std::string("Error: ") + c.message + " in '"), std::string::npos)
                << c.rest << ": " << output;
            EXPECT_EQ(FontCount(), 0) << c.rest;
            continue;
        }
        EXPECT_EQ(output, "") << c.rest;
        ASSERT_EQ(FontCount(), 1) << c.rest;
        const FontEntry *font = FontAt(1);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->id, 1);
        EXPECT_STREQ(font->faceName, c.face) << c.rest;
        EXPECT_EQ(font->heightPels, c.height) << c.rest;
        EXPECT_EQ(font->colour, c.colour) << c.rest;
        EXPECT_EQ(FONTS, 1);
    }
}

// Redefining a name in another case returns 2. FindFont matches whole names in any case, and a
// prefix or an empty name gives 0. FontAt counts from 1 and gives null for 0 and beyond the count.
TEST_F(FontTableTest, NamesAreUniqueWhateverTheirCase) {
    EXPECT_EQ(Font("Default"), 0);
    EXPECT_EQ(Font("default SIZE 20"), 2);
    EXPECT_NE(output.find("Error: Font already defined in '"), std::string::npos);
    EXPECT_EQ(Font("Big SIZE 24"), 0);
    EXPECT_EQ(FontCount(), 2);
    EXPECT_EQ(FindFont("DEFAULT"), 1);
    EXPECT_EQ(FindFont("big"), 2);
    EXPECT_EQ(FindFont("bi"), 0);
    EXPECT_EQ(FindFont(""), 0);
    EXPECT_STREQ(FontAt(2)->name, "Big");
    EXPECT_EQ(FontAt(0), nullptr);
    EXPECT_EQ(FontAt(3), nullptr);
}

// kMaxFonts names f1, f2 and so on fill the table. A further definition returns 4, even with an
// empty name, which would otherwise return 1.
TEST_F(FontTableTest, AHundredFontsFillTheTable) {
    // Names appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict)
    // about the insert that "literal" + std::string makes.
    for (int i = 1; i <= kMaxFonts; i++)
        ASSERT_EQ(Font(std::string("f").append(std::to_string(i))), 0) << i;
    EXPECT_EQ(FontCount(), kMaxFonts);
    EXPECT_EQ(FontAt(kMaxFonts)->id, kMaxFonts);
    // Full is reported before the name is looked at.
    EXPECT_EQ(Font(""), 4);
    EXPECT_NE(output.find("Error: Too many fonts in '"), std::string::npos);
    EXPECT_EQ(Font("another"), 4);
    EXPECT_EQ(FontCount(), kMaxFonts);
}

// The pel height is the point size scaled by the resolution over 72 and rounded: (10 * 120 + 36) /
// 72 = 17, while at 72 a size of 10 stays 10.
TEST_F(FontTableTest, HeightFollowsTheDisplaysResolution) {
    fontResolution = 120;
    EXPECT_EQ(Font("a SIZE 10"), 0);
    EXPECT_EQ(FontAt(1)->heightPels, (10 * 120 + 36) / 72);
    fontResolution = 72;
    EXPECT_EQ(Font("b SIZE 10"), 0);
    EXPECT_EQ(FontAt(2)->heightPels, 10);
}

// With DIAG on, FONT describes the face found. The return code reads 2 for the face asked for and
// 1 for a substitute, and Type reads 0 and 2 respectively. The entry keeps the face name that was
// asked for, not the substitute.
TEST_F(FontTableTest, DiagnosticLinesDescribeTheFaceFound) {
    displaySettings.DIAG = 1;
    EXPECT_EQ(Font("Big SIZE 24 COLOR RED FACE DejaVu Sans"), 0);
    EXPECT_NE(output.find("Font 'Big': 24 (32 pels) color 2 \"DejaVu Sans\"\n"), std::string::npos)
        << output;
    EXPECT_NE(output.find("RC from GCLF: 2\n"), std::string::npos) << output;
    EXPECT_NE(output.find("> Family: 'DejaVu Sans'\n"), std::string::npos) << output;
    EXPECT_NE(output.find("> Face: 'DejaVu Sans Book'\n"), std::string::npos) << output;
    EXPECT_NE(output.find("> Maxa, Maxd: "), std::string::npos) << output;
    EXPECT_NE(output.find("> Points: 24\n"), std::string::npos) << output;
    EXPECT_NE(output.find("> Type, Defn: 0 1\n"), std::string::npos) << output;

    // A face nobody has is answered with a substitute, which is accepted.
    EXPECT_EQ(Font("Odd FACE No Such Face Anywhere"), 0);
    EXPECT_NE(output.find("RC from GCLF: 1\n"), std::string::npos) << output;
    EXPECT_NE(output.find("> Type, Defn: 2 1\n"), std::string::npos) << output;
    EXPECT_STREQ(FontAt(2)->faceName, "No Such Face Anywhere");
}

// The two threads make 120 attempts between them, and exactly kMaxFonts must succeed. For each
// entry up to the count it just read, the reader checks the id, name and height, so an entry must
// be complete before the count covers it. Echo is off so that the threads write nothing.
TEST_F(FontTableTest, TwoThreadsDefineWhileTheTableIsRead) {
    SetDiagEcho(false);
    std::atomic<bool> done{false};
    std::atomic<int32_t> defined[2] = {0, 0};
    auto define = [&defined](int thread) {
        for (int i = 0; i < 60; i++) {
            std::string line = "t"; // appended: see AHundredFontsFillTheTable
            line.append(std::to_string(thread)).append("_").append(std::to_string(i));
            if (CommandFont(line) == 0) defined[thread]++;
        }
    };
    std::thread reader([&done] {
        while (!done) {
            int32_t count = FontCount();
            for (int32_t i = 1; i <= count; i++) {
                const FontEntry *font = FontAt(i);
                ASSERT_NE(font, nullptr);
                ASSERT_EQ(font->id, i);
                ASSERT_EQ(font->name[0], 't');
                ASSERT_EQ(font->heightPels, 16);
            }
        }
    });
    std::thread first(define, 0), second(define, 1);
    first.join();
    second.join();
    done = true;
    reader.join();
    EXPECT_EQ(defined[0] + defined[1], kMaxFonts);
    EXPECT_EQ(FontCount(), kMaxFonts);
}

// Through the interpreter: the command word in any case, and the messages
// with the whole command quoted.
TEST_F(FontTableTest, RunThroughTheInterpreter) {
    struct Case {
        const char *command;
        int32_t result;
        const char *line; // the diagnostic line written, "" for none
    } cases[] = {
        {"font Default", 0, ""},
        {"FONT default", 2, "=> Error: Font already defined in 'FONT default'\n"},
        {"Font x SIZE 0", 1, "=> Error: Bad size in 'Font x SIZE 0'\n"},
        {"font x COLOR PALEGRAY", 1, "=> Error: Bad color in 'font x COLOR PALEGRAY'\n"},
        {"font x COLOR RED SHADE 5", 1,
         "=> Error: Bad keyword 'SHADE' in 'font x COLOR RED SHADE 5'\n"},
        {"font", 1, "=> Error: No name in 'font'\n"},
        {"font Big SIZE 24 COLOR RED FACE Helvetica", 0, ""},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStderr();
        int32_t result = RunCommand(c.command);
        std::string written = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.result) << c.command;
        EXPECT_EQ(written, c.line) << c.command;
    }
    EXPECT_EQ(FontCount(), 2);
    EXPECT_EQ(FontAt(2)->heightPels, 32);
}

} // namespace
