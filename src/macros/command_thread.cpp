// The command thread and the window side of the command hand-over (see
// command_thread.h).
#include "macros/command_thread.h"

#include <mutex>

#include "commands/interpreter.h"
#include "diag/diag_print.h"
#include "macros/rexx_host.h"
#include "menus/menu_items.h"
#include "menus/menu_model.h"
#include "model/display_settings.h"
#include "platform/sync.h"
#include "platform/window_system.h"
#include "runtime/messages.h"
#include "runtime/redraw.h"
#include "runtime/threads.h"

std::string pendingCommand;
RelaxedAtomic<int32_t> commandRunning{0};
RelaxedAtomic<int32_t> startupCommand{0};

namespace {

RelaxedAtomic<bool> endRequested{false};

std::mutex windowStateLock;
CommandWindowState windowState;

// The command dialog takes commands again (its UM_COMMANDDONE).
void ReadyCommandDialog() {
    std::lock_guard<std::mutex> guard(windowStateLock);
    windowState.dialogReadyCount++;
}

// "Run macro..." in the menu bar and the pop-up menu (one model for both).
void EnableRunMacro(bool enabled) {
    EnableMenuItem(kRunMacroItem, enabled);
}

} // namespace

void SetPendingCommand(std::string_view text) {
    pendingCommand.assign(text.substr(0, kMaxCommandLength));
}

void CommandThread() {
    std::string command;
    command.reserve(kMaxCommandLength);
    endRequested = false; // a thread started after an earlier one was ended
    InstallMacroHost();
    PrepareMacroThread(); // before any command: EXTRACT reaches this thread's interpreter
    PostEvent(commandTaken);
    for (;;) {
        WaitEvent(commandReady);
        ResetEvent(commandReady);
        if (endRequested) return;
        // The window thread waits on commandTaken and leaves pendingCommand
        // alone until it is posted.
        command = pendingCommand;
        PostEvent(commandTaken);
        int32_t result = RunCommand(command);
        if (result != 0 && displaySettings.DIAG)
            DiagPrint("RC=%li from '%s'\n", static_cast<long>(result), command.c_str());
        WsPostMessage(UM_COMMANDDONE, result, 0);
    }
}

void EndCommandThread() {
    endRequested = true;
    PostEvent(commandReady);
}

int OnRunCommand() {
    // Waiting on commandTaken while a command runs could block the window
    // thread for as long as that command (a macro) runs.
    if (commandRunning) {
        if (displaySettings.DIAG)
            DiagPrint("Command '%s' not run: a command is running\n", pendingCommand.c_str());
        return kCommandRefused;
    }
    ClearHaltFlags();
    commandRunning = 1;
    if (pendingCommand.empty()) {
        // Nothing is handed over, so nothing will complete it.
        commandRunning = 0;
        ReadyCommandDialog();
        return kNothingToHandOver;
    }
    EnableRunMacro(false);
    ResetEvent(commandTaken);
    PostEvent(commandReady);
    WaitEvent(commandTaken);
    return kCommandHandedOver;
}

void OnCommandDone(int32_t result) {
    if (startupCommand) {
        if (displaySettings.DIAG) DiagPrint("Startup macro command done\n");
        if (result >= 0) RequestRedraw();
        startupCommand = 0;
    }
    commandRunning = 0;
    ClearHaltFlags();
    pendingCommand.clear();
    {
        std::lock_guard<std::mutex> guard(windowStateLock);
        windowState.lastResult = result;
    }
    ReadyCommandDialog();
    EnableRunMacro(true);
}

void OnHalt() {
    if (!commandRunning) return;
    if (displaySettings.DIAG) DiagPrint("Command halt\n");
    SetHaltFlags();
}

void OnMacroStart() {
    std::lock_guard<std::mutex> guard(windowStateLock);
    windowState.macroRunning = true;
    windowState.macroStartCount++;
}

void OnMacroEnd() {
    std::lock_guard<std::mutex> guard(windowStateLock);
    windowState.macroRunning = false;
}

CommandWindowState CommandWindowSnapshot() {
    std::lock_guard<std::mutex> guard(windowStateLock);
    return windowState;
}
