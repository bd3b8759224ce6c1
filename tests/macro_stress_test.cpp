// A macro runs commands on the command thread while the window thread runs
// menu-style commands and the drawing thread draws: under ThreadSanitizer this
// proves the three threads free of data races around the interpreter, the
// lists and the settings.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "model/graphics_list.h"
#include "commands/interpreter.h"
#include "model/display_settings.h"
#include "runtime/messages.h"
#include "runtime/threads.h"
#include "macros/command_thread.h"
#include "macros/rexx_host.h"
#include "platform/headless_window.h"
#include "render/drawing_thread.h"
#include "ui/client_window.h"

namespace {

constexpr uint32_t kMenuCommand = WM_USER + 77;
const std::string kTour = std::string(TERROVA_SOURCE_DIR) + "/tests/macros/tour.trv";

const char *const kMenuCommands[] = {"set gridlon 10",         "set gridlon 30",
                                     "set backcolor darkblue", "set backcolor gray",
                                     "set shading invert",     "query marks"};
std::atomic<int> menuCommandsRun{0};

// The window: runs a menu-style command on each kMenuCommand until the macro's
// hand-over completes.
intptr_t WindowProc(uint32_t msg, intptr_t p1, intptr_t p2) {
    if (msg == kMenuCommand) {
        RunCommand(kMenuCommands[menuCommandsRun++ % 6]);
        WsPostMessage(kMenuCommand, 0, 0);
        return 0;
    }
    intptr_t result = ClientWindowProc(msg, p1, p2);
    if (msg == UM_COMMANDDONE) WsPostMessage(WM_QUIT, 0, 0);
    return result;
}

TEST(MacroStress, MacroMenuCommandsAndDrawingTogether) {
    WsSetImplementation(HeadlessWindowSystem());
    HeadlessReset();
    HeadlessSetClientSize(301, 301);
    AssignStartupDefaults(displaySettings);
    displaySettings.clientWidth = 301;
    displaySettings.clientHeight = 301;
    displaySettings.ERRORBOX = 0;
    displaySettings.IDLEDRAW = 0;
    InstallMacroHost();
    ClearHaltFlags();

    std::thread drawing(DrawingThread);
    WaitEvent(drawReady);
    std::thread commands(CommandThread);
    WaitEvent(commandTaken);
    PostEvent(drawGo);
    SetWindowReady(true);

    SetPendingCommand("macro " + kTour);
    WsPostMessage(UM_RUNCOMMAND, 0, 0);
    WsPostMessage(kMenuCommand, 0, 0);
    WsRunLoop(WindowProc);

    EXPECT_EQ(CommandWindowSnapshot().lastResult, 0);
    EXPECT_GT(menuCommandsRun, 0);
    EXPECT_EQ(MARKS, 25) << "every mark of the tour was added";
    EndCommandThread();
    commands.join();
    EndDrawingThread();
    drawing.join();
    SetWindowReady(false);
    HeadlessReset();
    displaySettings.ERRORBOX = 1;
}

} // namespace
