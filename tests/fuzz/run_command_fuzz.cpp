// Fuzzer of the command language and of what it drives: command lines through
// RunCommand, the same lines through the REXX macro host, settings strings
// through ApplySettings, and after them a drawing cycle that draws whatever
// they left (view, lighting, grid, lines, tracks, marks, fonts). Nothing may
// crash, leak, touch memory it does not own or fail an assert.
//
// Input: a first byte that chooses the way in, then the payload.
//   'S'  the payload is one settings string for ApplySettings;
//   'M'  each line of the payload goes through the macro host: the macro
//        tests/fuzz/macros/command.trv hands it to Terrova as one command, so
//        that the subcommand handler, its result buffer and EXTRACT's
//        variable pool see it;
//   any other byte: each line of the payload is a command for RunCommand.
// Lines end at '\n'; at most 8 are taken, each cut at the 200 characters that
// every caller keeps to. Other bytes, NUL among them, belong to the line: the
// command interface carries a length, so a NUL is just a character to it.
//
// What must not run for real: WAIT waits in earnest (up to a day), so a WAIT
// line is only read (ParseWaitWords) unless it would end at once; MACRO runs
// only command.trv, and any other name as a file that does not exist, so that
// no other file is ever run as a macro. Posted messages and message boxes are
// recorded, not delivered (no window loop runs here).
//
// Every run starts alike: start-up settings with a known time zone and a fixed
// clock, the start-up commands, empty lists, a fresh drawing state and one
// drawing cycle on a 101 x 101 client; then the input; then a second cycle,
// which sees the input's changes as changes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "commands/interpreter.h"
#include "diag/diag_print.h"
#include "diag/diag_queue.h"
#include "geometry/sun_position.h"
#include "macros/rexx_host.h"
#include "menus/menu_model.h"
#include "model/display_settings.h"
#include "model/font_table.h"
#include "model/graphics_list.h"
#include "model/values.h"
#include "platform/headless_window.h"
#include "render/drawing_thread.h"
#include "render/surfaces.h"
#include "render/text_pass.h"
#include "runtime/threads.h"
#include "settings/settings_string.h"
#include "support/built_in_world.h"
#include "support/recording_window.h"

namespace {

constexpr std::size_t kMaxLines = 8;
constexpr int32_t kClientSide = 101; // above 64, so lines and marks are drawn

// The one macro MACRO may run, and a name that is never a file.
const std::string kCommandMacro = TERROVA_FUZZ_MACROS "/command.trv";
const std::string kNoMacro = TERROVA_FUZZ_MACROS "/no such macro.trv";

// 2024-06-21 08:00:00 UT: the Sun over the front of a globe seen from 0, 0.
LocalClockReading FixedClock() {
    return {1718956800, false};
}

// Whether running `line` would wait: a WAIT command, unless it would return at
// once (no REDRAW, and no time but a relative 0). Its words are read either
// way.
bool WaitWouldBlock(std::string line) {
    if (!SameWord(NextWord(line), "WAIT")) return false;
    WaitPlan plan;
    if (ParseWaitWords(line, plan) != 0) return false; // refused before waiting
    const bool endsAtOnce =
        !plan.forRedraw && plan.absoluteTime == kNoWaitTime &&
        (plan.relativeDeadline == kNoWaitTime || (plan.relativeMode && plan.relativeDeadline == 0));
    return !endsAtOnce;
}

// RunCommand for a line, unless it would wait.
void Run(std::string_view line) {
    if (!WaitWouldBlock(std::string(line))) RunCommand(line);
}

// The MACRO runner: the name command.trv (any case, no directory) runs the
// fuzzing macro with its argument as the command, unless that command would
// wait; any other name is looked for where no file is. The macro host hands
// a command over with each NUL byte made a blank, so the test for WAIT does
// the same.
int32_t FuzzMacroRunner(const std::string &file, std::string_view arguments) {
    if (!SameWord(file, "command.trv")) return RunMacro(kNoMacro, arguments);
    std::string command(arguments.substr(0, kMaxCommandLength));
    std::replace(command.begin(), command.end(), '\0', ' ');
    if (WaitWouldBlock(command)) return 0;
    return RunMacro(kCommandMacro, arguments);
}

const char *const kStartupCommands[] = {"set title Terrova", "font Default", "set font default"};

// Settings, lists, window and drawing state as every run starts with them.
void StartRun(DrawState &ds) {
    ClearHaltFlags();
    ResetGraphicsList();
    ResetFontTable();
    ResetMenuModel();
    HeadlessReset();
    ForgetRecorded();
    ReleaseSurfaces();
    SetProgramStartSettings(displaySettings);
    AssignStartupDefaults(displaySettings);
    displaySettings.GMTOFFSET = 0;
    displaySettings.DAYOFFSET = 0;
    HeadlessSetClientSize(kClientSide, kClientSide);
    displaySettings.clientWidth = kClientSide;
    displaySettings.clientHeight = kClientSide;
    for (const char *command : kStartupCommands)
        RunCommand(command);
    errorPending = 0;
    drawInterrupt = 0;
    redrawAll = 1;
    InitDrawState(ds, &BuiltInWorld());
    DrawCycle(ds);
}

void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    WsSetImplementation(RecordingWindowSystem());
    SetDiagQueueName("/terrova-fuzz.none"); // diagnostic lines go nowhere
    SetDiagEcho(false);
    SetLocalClock(&FixedClock);
    SetTextPassClock(&FixedClock);
    SetMacroRunner(&FuzzMacroRunner);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    SetUpOnce();
    static DrawState ds;
    StartRun(ds);
    if (size == 0) return 0;

    const char mode = static_cast<char>(data[0]);
    std::string_view payload(reinterpret_cast<const char *>(data + 1), size - 1);
    if (mode == 'S') {
        ApplySettings(std::string(payload));
    } else {
        for (std::size_t n = 0; n < kMaxLines && !payload.empty(); n++) {
            const std::size_t end = payload.find('\n');
            std::string_view line = payload.substr(0, end);
            payload = end == std::string_view::npos ? std::string_view() : payload.substr(end + 1);
            line = line.substr(0, kMaxCommandLength);
            if (mode == 'M')
                FuzzMacroRunner("command.trv", line);
            else
                Run(line);
        }
    }
    DrawCycle(ds);
    return 0;
}
