// The graphics commands and the graphics list: result codes, messages,
// counters and the entries they make; removed entries staying valid for a
// walker until they are freed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/command_handlers.h"
#include "commands/interpreter.h"
#include "model/display_settings.h"
#include "model/graphics_list.h"
#include "platform/headless_window.h"
#include "platform/window_system.h"
#include "support/recording_window.h"

namespace {

using Handler = int32_t (*)(std::string &);

// Copies the words into a modifiable string because each handler takes a non-const reference, so
// string literals can be passed straight from the tables.
int32_t Call(Handler handler, const char *rest) {
    std::string line = rest;
    return handler(line);
}

// Counts entries by walking the list from FirstPoint through NextPoint until null, so an empty
// list gives 0.
int Length(PointList list) {
    int n = 0;
    for (PointEntry *e = FirstPoint(list); e; e = NextPoint(*e))
        n++;
    return n;
}

// Collects the marks in list order, so tests can check both their order and their number against
// the MARKS counter.
std::vector<MarkEntry *> Marks() {
    std::vector<MarkEntry *> marks;
    for (MarkEntry *m = FirstMark(); m; m = NextMark(*m))
        marks.push_back(m);
    return marks;
}

// Every test starts with empty lists and known settings, and records message boxes instead of
// showing them so they can be read back.
class GraphicsCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The recording window system is what lets RecordedBoxTexts and RecordedBoxes see the
        // error boxes the commands raise.
        WsSetImplementation(RecordingWindowSystem());
        ForgetRecorded();
        ResetGraphicsList();
        overlayCleared = 0;
        graphicsAllocationFails = false;
        // ERRORBOX is 1 so that errors become boxes Message can read; the colours and the '+'
        // marker are the defaults the entry checks expect.
        displaySettings.ERRORBOX = 1;
        displaySettings.DRAWCOLOR = COLOUR_WHITE;
        displaySettings.TRACKCOLOR = COLOUR_DARKCYAN;
        displaySettings.MARKER = '+';
        displaySettings.FONT = 0;
    }
    // The headless window system is restored so later tests outside this fixture do not record
    // boxes.
    void TearDown() override {
        ResetGraphicsList();
        overlayCleared = 0;
        graphicsAllocationFails = false;
        WsSetImplementation(HeadlessWindowSystem());
    }
    // The one message shown, without the command's quotation ("" for none).
    std::string Message() {
        const std::vector<std::string> boxes = RecordedBoxTexts();
        if (boxes.empty()) return "";
        // More than one box for a single command fails the test, but the first box is still
        // parsed.
        EXPECT_EQ(boxes.size(), 1u);
        const std::string &text = boxes.front();
        const std::string prefix = "Error: ";
        // rfind finds the last " in '", which starts the command quotation. For "Error: Bad
        // keyword 'COLOR' in 'MARK 10 10 COLOR RED'", this strips the 7-character prefix and the
        // quotation, leaving "Bad keyword 'COLOR'".
        std::size_t in = text.rfind(" in '");
        // Any other shape is returned with the whole text, so the mismatch shows what was actually
        // displayed.
        if (text.rfind(prefix, 0) != 0 || in == std::string::npos) return "unexpected: " + text;
        return text.substr(prefix.size(), in - prefix.size());
    }
};

// Each row runs one handler on fresh lists and checks its result code, message, list lengths and
// counters. For example, an unknown word in the list position gives "Junk", while words after
// TRACK are ignored.
TEST_F(GraphicsCommandTest, ResultsMessagesAndListsTable) {
    struct Case {
        Handler handler;
        const char *rest;
        int32_t result;
        const char *message;
        // draw and track are list lengths, marks and clockMarks the MARKS and CLOCKMARKS counters,
        // and lines is lineCount.
        int draw, track, marks, clockMarks, lines; // afterwards
    } cases[] = {
        {CommandGmove, "51.5N 0", 0, "", 1, 0, 0, 0, 0},
        {CommandGline, "40.7N 74W", 0, "", 1, 0, 0, 0, 1},
        {CommandGmove, "10 20 TRACK", 0, "", 0, 1, 0, 0, 0},
        {CommandGmove, "10 20 DRAW", 0, "", 1, 0, 0, 0, 0},
        {CommandGline, "10 20 track ignored words", 0, "", 0, 1, 0, 0, 1},
        {CommandGmove, "10 20 LINES", 1, "Junk", 0, 0, 0, 0, 0},
        {CommandGmove, "91 0", 1, "Invalid latitude", 0, 0, 0, 0, 0},
        {CommandGmove, "", 1, "Invalid latitude", 0, 0, 0, 0, 0},
        {CommandGmove, "0 181", 1, "Invalid longitude", 0, 0, 0, 0, 0},
        {CommandGmove, "0 10N", 1, "Invalid longitude", 0, 0, 0, 0, 0},
        {CommandGline, "0", 1, "Invalid longitude", 0, 0, 0, 0, 0},
        {CommandGline, "-90 -180", 0, "", 1, 0, 0, 0, 1},
        {CommandGerase, "", 0, "", 0, 0, 0, 0, 0},
        {CommandGerase, "DRAW", 0, "", 0, 0, 0, 0, 0},
        {CommandGerase, "TRACK", 0, "", 0, 0, 0, 0, 0},
        {CommandGerase, "ALL", 1, "Junk", 0, 0, 0, 0, 0},
        {CommandMark, "10 10", 0, "", 0, 0, 1, 0, 0},
        {CommandMark, "10 10 X CENTRE Y CENTER MARKER OFF CLOCK 3600", 0, "", 0, 0, 1, 1, 0},
        {CommandMark, "10 10 CLOCK -86400", 0, "", 0, 0, 1, 1, 0},
        {CommandMark, "10 10 CLOCK 86401", 1, "Bad clock value", 0, 0, 0, 0, 0},
        {CommandMark, "10 10 CLOCK", 1, "Bad clock value", 0, 0, 0, 0, 0},
        {CommandMark, "10 10 X 1001", 1, "Bad X value", 0, 0, 0, 0, 0},
        {CommandMark, "10 10 X -1000", 0, "", 0, 0, 1, 0, 0},
        {CommandMark, "10 10 Y middle", 1, "Bad Y value", 0, 0, 0, 0, 0},
        {CommandMark, "10 10 MARKER ab", 1, "MARKER must be one character", 0, 0, 0, 0, 0},
        {CommandMark, "10 10 MARKER", 1, "MARKER must be one character", 0, 0, 0, 0, 0},
        {CommandMark, "10 10 COLOR RED", 1, "Bad keyword 'COLOR'", 0, 0, 0, 0, 0},
        {CommandMark, "10 10 CLOCK 60 COLOR RED", 1, "Bad keyword 'COLOR'", 0, 0, 0, 0, 0},
        {CommandMark, "100 10", 1, "Invalid latitude", 0, 0, 0, 0, 0},
        {CommandMark, "10 10 DELETE", 2, "Unmatched lat/lon", 0, 0, 0, 0, 0},
        {CommandMark, "10 10 DELETE NOW", 1, "Junk", 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // SetUp and TearDown are called by hand because TEST_F runs them only once around the
        // whole test, and each row needs empty lists and fresh settings.
        SetUp();
        EXPECT_EQ(Call(c.handler, c.rest), c.result) << c.rest;
        EXPECT_EQ(Message(), c.message) << c.rest;
        EXPECT_EQ(Length(PointList::Draw), c.draw) << c.rest;
        EXPECT_EQ(Length(PointList::Track), c.track) << c.rest;
        EXPECT_EQ(MARKS, c.marks) << c.rest;
        EXPECT_EQ(CLOCKMARKS, c.clockMarks) << c.rest;
        EXPECT_EQ(lineCount, c.lines) << c.rest;
        // The walked list must agree with the MARKS counter, so a counter that drifts from the
        // list is caught.
        EXPECT_EQ(static_cast<int>(Marks().size()), c.marks) << c.rest;
        TearDown();
    }
}

// Through RunCommand the box quotes the command as typed, case included. Rows share state, so only
// the final GLINE leaves anything: one draw point and a lineCount of 1.
TEST_F(GraphicsCommandTest, ThroughRunCommandMessagesQuoteTheWholeCommand) {
    struct Case {
        const char *command;
        int32_t result;
        const char *box; // "" for none
    } cases[] = {
        {"gmove 10 20 lines", 1, "Error: Junk in 'gmove 10 20 lines'"},
        {"MARK 10 10 COLOR RED", 1, "Error: Bad keyword 'COLOR' in 'MARK 10 10 COLOR RED'"},
        {"Gline 91 0", 1, "Error: Invalid latitude in 'Gline 91 0'"},
        {"mark 5 5 delete", 2, "Error: Unmatched lat/lon in 'mark 5 5 delete'"},
        {"GERASE track", 0, ""},
        {"GLINE 40.7N 74W", 0, ""},
    };
    for (const Case &c : cases) {
        // Clearing the record per row means each row sees only its own box.
        ForgetRecorded();
        EXPECT_EQ(RunCommand(c.command), c.result) << c.command;
        const std::vector<std::string> boxes = RecordedBoxTexts();
        // A non-empty expected text means exactly one box must have been shown.
        if (*c.box) {
            ASSERT_EQ(boxes.size(), 1u) << c.command;
            EXPECT_EQ(boxes[0], c.box);
        } else {
            EXPECT_TRUE(boxes.empty()) << c.command;
        }
    }
    EXPECT_EQ(Length(PointList::Draw), 1);
    EXPECT_EQ(lineCount, 1);
}

// Positions are stored in millidegrees (51.5N is 51500, 74W is -74000). Each point takes the
// colour setting in force when it is added, and lineCount counts lines in both lists.
TEST_F(GraphicsCommandTest, PointsCarryTheirKindPositionAndColour) {
    ASSERT_EQ(Call(CommandGmove, "51.5N 0"), 0);
    displaySettings.DRAWCOLOR = COLOUR_RED;
    ASSERT_EQ(Call(CommandGline, "40.7N 74W"), 0);
    ASSERT_EQ(Call(CommandGline, "10 20 TRACK"), 0);
    PointEntry *first = FirstPoint(PointList::Draw);
    ASSERT_NE(first, nullptr);
    PointEntry *second = NextPoint(*first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(NextPoint(*second), nullptr);
    EXPECT_EQ(first->kind, kPointMove);
    EXPECT_EQ(first->latitude, 51500);
    EXPECT_EQ(first->longitude, 0);
    EXPECT_EQ(first->colour, COLOUR_WHITE);
    EXPECT_EQ(second->kind, kPointLine);
    EXPECT_EQ(second->latitude, 40700);
    EXPECT_EQ(second->longitude, -74000);
    EXPECT_EQ(second->colour, COLOUR_RED);
    // A new line has not been drawn yet, so drawn starts at 0.
    EXPECT_EQ(second->drawn, 0);
    PointEntry *track = FirstPoint(PointList::Track);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->colour, COLOUR_DARKCYAN);
    EXPECT_EQ(lineCount, 2);
    EXPECT_EQ(overlayCleared, 0) << "adding never clears the overlay";
}

// GERASE TRACK keeps the draw list intact but resets lineCount to 0 and marks the overlay cleared.
TEST_F(GraphicsCommandTest, EraseTrackEmptiesOnlyTheTracksButResetsTheLineCount) {
    ASSERT_EQ(Call(CommandGmove, "1 1"), 0);
    ASSERT_EQ(Call(CommandGline, "2 2"), 0);
    ASSERT_EQ(Call(CommandGline, "3 3 TRACK"), 0);
    ASSERT_EQ(lineCount, 2);
    EXPECT_EQ(Call(CommandGerase, "TRACK"), 0);
    EXPECT_EQ(Length(PointList::Draw), 2);
    EXPECT_EQ(Length(PointList::Track), 0);
    EXPECT_EQ(lineCount, 0);
    EXPECT_EQ(overlayCleared, 1);
    // A new entry goes to the emptied list as its first.
    ASSERT_EQ(Call(CommandGline, "4 4 TRACK"), 0);
    EXPECT_EQ(Length(PointList::Track), 1);
    // The new track point reads 4000 because 4 degrees is 4000 millidegrees.
    EXPECT_EQ(FirstPoint(PointList::Track)->latitude, 4000);
    EXPECT_TRUE(RecordedBoxes().empty());
}

// Deleting at 0 0 removes the newest matching mark ("second") first. Because that mark had a
// clock, CLOCKMARKS falls to 0.
TEST_F(GraphicsCommandTest, MarkDeleteRemovesTheLastMatchFirst) {
    ASSERT_EQ(Call(CommandMark, "0 0 LABEL first"), 0);
    ASSERT_EQ(Call(CommandMark, "1 1 LABEL other"), 0);
    ASSERT_EQ(Call(CommandMark, "0 0 CLOCK 60 LABEL second"), 0);
    ASSERT_EQ(MARKS, 3);
    ASSERT_EQ(CLOCKMARKS, 1);
    EXPECT_EQ(Call(CommandMark, "0 0 DELETE"), 0);
    EXPECT_EQ(MARKS, 2);
    EXPECT_EQ(CLOCKMARKS, 0);
    EXPECT_EQ(overlayCleared, 1);
    ASSERT_EQ(Marks().size(), 2u);
    EXPECT_EQ(MarkLabelView(*Marks()[0]), "first");
    EXPECT_EQ(MarkLabelView(*Marks()[1]), "other");
    EXPECT_EQ(Call(CommandMark, "0 0 DELETE"), 0);
    ASSERT_EQ(Marks().size(), 1u);
    EXPECT_EQ(MarkLabelView(*Marks()[0]), "other");
    // The list's end moved back correctly: a new mark follows "other".
    ASSERT_EQ(Call(CommandMark, "1 1 DELETE"), 0);
    ASSERT_EQ(Call(CommandMark, "2 2 LABEL new"), 0);
    ASSERT_EQ(Marks().size(), 1u);
    EXPECT_TRUE(RecordedBoxes().empty());
    // With no mark at 0 0 left, DELETE returns 2 and leaves MARKS unchanged.
    EXPECT_EQ(Call(CommandMark, "0 0 DELETE"), 2);
    EXPECT_EQ(Message(), "Unmatched lat/lon");
    EXPECT_EQ(MARKS, 1);
}

// LABEL takes the rest of the line, so "X 5" after it becomes label text. Only the one blank after
// LABEL is dropped, offsets default to 3, and 100 characters is the longest label accepted.
TEST_F(GraphicsCommandTest, MarkKeywordsAndLabels) {
    const std::string hundred(100, 'a');
    struct Case {
        std::string rest;
        int32_t result;
        std::string label;
        int16_t x, y;
        char symbol;
        int32_t clock;
    } cases[] = {
        {"10 10 LABEL Hello X 5", 0, "Hello X 5", 3, 3, '+', NO_VALUE},
        {"10 10 X 5 LABEL Hello", 0, "Hello", 5, 3, '+', NO_VALUE},
        {"10 10 X CENTRE Y CENTER MARKER OFF CLOCK 3600", 0, "", kLabelCentred, kLabelCentred, ' ',
         3600},
        {"10 10 x centre y -7 marker x", 0, "", kLabelCentred, -7, 'x', NO_VALUE},
        {"10 10 MARKER !", 0, "", 3, 3, '!', NO_VALUE},
        {"10 10 LABEL  two blanks", 0, " two blanks", 3, 3, '+', NO_VALUE},
        {"10 10 LABEL", 0, "", 3, 3, '+', NO_VALUE},
        {"10 10 LABEL " + hundred, 0, hundred, 3, 3, '+', NO_VALUE},
        {"10 10 LABEL " + hundred + "b", 1, "", 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SetUp();
        // These are set after SetUp so the test shows that a mark copies the font and colour in
        // force when it is made.
        displaySettings.FONT = 2;
        displaySettings.DRAWCOLOR = COLOUR_YELLOW;
        EXPECT_EQ(Call(CommandMark, c.rest.c_str()), c.result) << c.rest;
        // Only the 101-character label fails, with "Text too long" and no mark made.
        if (c.result != 0) {
            EXPECT_EQ(Message(), "Text too long") << c.rest;
            EXPECT_EQ(MARKS, 0);
            TearDown();
            continue;
        }
        ASSERT_EQ(Marks().size(), 1u) << c.rest;
        const MarkEntry &m = *Marks()[0];
        EXPECT_EQ(MarkLabelView(m), c.label) << c.rest;
        // MarkLabel must give a terminated C string that matches the view.
        EXPECT_EQ(std::string(MarkLabel(m)), c.label) << "terminated";
        EXPECT_EQ(m.offsetX, c.x) << c.rest;
        EXPECT_EQ(m.offsetY, c.y) << c.rest;
        EXPECT_EQ(m.symbol, c.symbol) << c.rest;
        EXPECT_EQ(m.clock, c.clock) << c.rest;
        EXPECT_EQ(m.latitude, 10000);
        EXPECT_EQ(m.longitude, 10000);
        EXPECT_EQ(m.font, 2);
        EXPECT_EQ(m.colour, COLOUR_YELLOW);
        EXPECT_EQ(m.drawn, 0);
        EXPECT_TRUE(RecordedBoxes().empty()) << c.rest;
        TearDown();
    }
}

// With graphicsAllocationFails set, each adding command returns -2 with "No memory available". The
// lists and counters stay as they were before the commands ran.
TEST_F(GraphicsCommandTest, NoMemoryLeavesTheListsAsTheyWere) {
    ASSERT_EQ(Call(CommandGline, "1 1"), 0);
    ASSERT_EQ(Call(CommandMark, "1 1"), 0);
    graphicsAllocationFails = true;
    for (auto [handler, rest] : {std::pair<Handler, const char *>{CommandGline, "2 2"},
                                 {CommandGmove, "2 2 TRACK"},
                                 {CommandMark, "2 2 CLOCK 5 LABEL x"}}) {
        ForgetRecorded();
        EXPECT_EQ(Call(handler, rest), -2) << rest;
        EXPECT_EQ(Message(), "No memory available") << rest;
    }
    EXPECT_EQ(Length(PointList::Draw), 1);
    EXPECT_EQ(Length(PointList::Track), 0);
    EXPECT_EQ(lineCount, 1);
    EXPECT_EQ(MARKS, 1);
    EXPECT_EQ(CLOCKMARKS, 0);
}

// Removed marks and points are kept on a retired set rather than freed. A pointer held before
// removal still reads its fields and next link, while new walks from FirstMark or FirstPoint skip
// them.
TEST_F(GraphicsCommandTest, RemovedEntriesStayValidForAWalkerUntilFreed) {
    ASSERT_EQ(Call(CommandMark, "1 1 LABEL one"), 0);
    ASSERT_EQ(Call(CommandMark, "2 2 LABEL two"), 0);
    ASSERT_EQ(Call(CommandMark, "3 3 LABEL three"), 0);
    ASSERT_EQ(Call(CommandGline, "5 5"), 0);
    ASSERT_EQ(Call(CommandGline, "6 6"), 0);
    // A walker stands on the second mark and on the first point ...
    MarkEntry *standing = NextMark(*FirstMark());
    PointEntry *point = FirstPoint(PointList::Draw);
    // ... while they, and the mark after, are removed.
    ASSERT_EQ(Call(CommandMark, "2 2 DELETE"), 0);
    ASSERT_EQ(Call(CommandMark, "3 3 DELETE"), 0);
    ASSERT_EQ(Call(CommandGerase, ""), 0);
    // The count is 4: two deleted marks and the two erased draw points.
    EXPECT_EQ(RetiredGraphicsCount(), 4u);
    // Both still read as they were and lead on along their old chains.
    EXPECT_EQ(MarkLabelView(*standing), "two");
    ASSERT_NE(NextMark(*standing), nullptr);
    EXPECT_EQ(MarkLabelView(*NextMark(*standing)), "three");
    EXPECT_EQ(point->latitude, 5000);
    ASSERT_NE(NextPoint(*point), nullptr);
    EXPECT_EQ(NextPoint(*point)->latitude, 6000);
    // New walkers see only what is left.
    ASSERT_EQ(Marks().size(), 1u);
    EXPECT_EQ(NextMark(*FirstMark()), nullptr);
    EXPECT_EQ(FirstPoint(PointList::Draw), nullptr);
    // After FreeRetiredGraphics, standing and point must no longer be dereferenced.
    FreeRetiredGraphics();
    EXPECT_EQ(RetiredGraphicsCount(), 0u);
    EXPECT_EQ(MARKS, 1);
}

} // namespace
