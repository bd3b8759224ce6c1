// Fuzzer of the command language: arbitrary command lines through RunCommand,
// and arbitrary settings strings through ApplySettings. Nothing may crash,
// leak or touch memory it does not own.
//
// Input: a first byte of 0 sends the rest to ApplySettings; anything else is a
// command line, cut at the 200 characters every caller keeps to. WAIT is
// skipped, since its waits are real (up to a day), and CLOSE only posts a
// message to a loop that never runs here.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/font_table.h"
#include "model/graphics_list.h"
#include "commands/interpreter.h"
#include "model/values.h"
#include "model/display_settings.h"
#include "platform/headless_window.h"
#include "settings/settings_string.h"

namespace {

constexpr std::size_t kCommandMax = 200;

void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    SetProgramStartSettings(displaySettings);
    AssignStartupDefaults(displaySettings);
    displaySettings.ERRORBOX = 0; // results go to the (absent) diagnostic viewer
    WsSetImplementation(HeadlessWindowSystem());
}

bool IsWait(const std::string &line) {
    std::string rest = line;
    return SameWord(NextWord(rest), "WAIT");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    SetUpOnce();
    if (size > 0 && data[0] == 0) {
        ApplySettings(std::string(reinterpret_cast<const char *>(data + 1), size - 1));
        AssignStartupDefaults(displaySettings);
        return 0;
    }
    std::string line(reinterpret_cast<const char *>(data), size < kCommandMax ? size : kCommandMax);
    if (line.find('\0') != std::string::npos || IsWait(line)) return 0;
    RunCommand(line);

    // Keep every run alike: the lists, the queue and the settings start afresh.
    ResetGraphicsList();
    ResetFontTable();
    HeadlessReset();
    AssignStartupDefaults(displaySettings);
    displaySettings.ERRORBOX = 0;
    return 0;
}
