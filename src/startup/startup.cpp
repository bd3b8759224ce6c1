// Start-up and shutdown of the engine (see startup.h).
#include "startup/startup.h"

#include <cassert>
#include <thread>

#include "commands/interpreter.h"
#include "diag/diag_print.h"
#include "macros/command_thread.h"
#include "macros/macro_command.h"
#include "menus/menu_items.h"
#include "menus/menu_model.h"
#include "model/display_settings.h"
#include "model/values.h"
#include "platform/sync.h"
#include "platform/window_system.h"
#include "render/drawing_thread.h"
#include "runtime/messages.h"
#include "runtime/threads.h"
#include "settings/settings_table.h"

namespace {

constexpr const char *kProgramName = "Terrova";
// NAME keeps at most this much of its word after "Terrova.".
constexpr std::size_t kMaxCopyName = 25;

// ---- Command-line words ----

// What a word does: the next word (when the word takes one; nullptr when
// there is none) and the switches to set; appends its trace text to `note`.
using WordAction = void (*)(const char *name, StartupSwitches &switches, std::string &note);

void MacroWord(const char *name, StartupSwitches &switches, std::string &note) {
    if (name == nullptr) {
        note = " -- without name";
        return;
    }
    std::string command, message;
    const int32_t formed =
        FormMacroCommand(name, MacroNameSource::CommandLineWord, command, message);
    if (formed != kMacroNameOk) {
        // Never cut: a cut name would name another file.
        note = formed == kMacroNameTooLong ? " -- name longer than 190 characters: not run"
                                           : " -- name holds a blank: not run";
        return;
    }
    SetPendingCommand(command);
    switches.startupMacro = true;
    note = " -- file '" + command.substr(std::string_view("macro ").size()) + "'";
}

void NameWord(const char *name, StartupSwitches &, std::string &note) {
    if (name == nullptr) {
        note = " -- without name";
        return;
    }
    std::string setName =
        std::string(kProgramName) + "." + std::string(name).substr(0, kMaxCopyName);
    displaySettings.SETNAME.Set(setName);
    note = " -- as '" + setName + "'";
}

void DesktopWord(const char *, StartupSwitches &switches, std::string &) {
    switches.desktopAtStart = true;
}
void FullScreenWord(const char *, StartupSwitches &switches, std::string &) {
    switches.fullScreenAtStart = true;
}
void DiagWord(const char *, StartupSwitches &, std::string &) {
    displaySettings.DIAG = 1;
}
void DiagMsgWord(const char *, StartupSwitches &, std::string &) {
    displaySettings.DIAGMSG = 1;
}
void TestWord(const char *, StartupSwitches &, std::string &) {
    displaySettings.TEST = 1;
}

struct CommandWord {
    const char *word;
    bool takesName; // consumes the next word
    WordAction action;
};
constexpr CommandWord kCommandWords[] = {
    {"MACRO", true, MacroWord},      {"NAME", true, NameWord},
    {"DESKTOP", false, DesktopWord}, {"FULLSCREEN", false, FullScreenWord},
    {"DIAG", false, DiagWord},       {"DIAGMSG", false, DiagMsgWord},
    {"TEST", false, TestWord},
};

// ---- Worker threads ----

// The threads and the events they post when their entry returns, so that
// shutdown can wait for them with a time limit before joining.
struct WorkerThreads {
    std::thread drawing, command;
    EventSemaphore drawingEnded, commandEnded;
    bool running = false;
};
WorkerThreads workers;

void RunDrawingThread() {
    DrawingThread();
    PostEvent(workers.drawingEnded);
}

void RunCommandThread() {
    CommandThread();
    PostEvent(workers.commandEnded);
}

// Joins a thread that has ended, or leaves it running on its own.
void JoinOrDetach(std::thread &thread, bool ended) {
    if (!thread.joinable()) return;
    if (ended)
        thread.join();
    else
        thread.detach();
}

constexpr const char *kStartupCommands[] = {"set title Terrova", "font Default",
                                            "set font default"};

} // namespace

void SetProgramStart() {
    SetProgramStartSettings(displaySettings);
}

void ReadCommandWords(std::span<const char *const> words, StartupSwitches &switches) {
    for (std::size_t i = 0; i < words.size(); i++) {
        const char *word = words[i];
        std::string note = " -- ignored";
        for (const CommandWord &entry : kCommandWords) {
            if (!SameWord(word, entry.word)) continue;
            note.clear();
            const char *name = nullptr;
            if (entry.takesName && i + 1 < words.size()) name = words[++i];
            entry.action(name, switches, note);
            break;
        }
        DiagPrint("%s: '%s' requested%s\n", kProgramName, word, note.c_str());
    }
}

int StartWorkerThreads() {
    assert(!workers.running);
    // Fresh events, as at program start, should threads have run before.
    for (EventSemaphore *event :
         {&drawReady, &drawGo, &commandTaken, &workers.drawingEnded, &workers.commandEnded})
        ResetEvent(*event);
    try {
        workers.drawing = std::thread(RunDrawingThread);
    } catch (...) {
        return -1;
    }
    try {
        workers.command = std::thread(RunCommandThread);
    } catch (...) {
        EndDrawingThread();
        PostEvent(drawGo);
        workers.drawing.join();
        return -1;
    }
    workers.running = true;
    WaitEvent(drawReady);
    WaitEvent(commandTaken);
    return 0;
}

StartupSettings SetUpClient(const ClientStart &start, const StartupSwitches &switches) {
    StartupSettings recorded;
    {
        CriticalSectionGuard critical;
        displaySettings.clientWidth = start.clientWidth;
        displaySettings.clientHeight = start.clientHeight;
    }
    if (start.timeZone != nullptr) SetTimeZone(*start.timeZone);

    AssignStartupDefaults(displaySettings);
    recorded.defaultSettings = EncodeSettings();
    if (displaySettings.DIAG) DiagPrint("Default settings: %s\n", recorded.defaultSettings.c_str());
    ApplySettings(start.savedSettings, displaySettings, start.ignoredWords);

    if (switches.desktopAtStart) displaySettings.DESKTOP = 1;
    if (switches.fullScreenAtStart) {
        CriticalSectionGuard critical;
        displaySettings.clientWidth = start.screenWidth;
        displaySettings.clientHeight = start.screenHeight;
    }
    // The first cycle waits for this, so it sees everything set above.
    PostEvent(drawGo);

    recorded.savedSettings = EncodeSettings();
    SyncMenuChecks();
    if (displaySettings.DIAG) DiagPrint("Initial settings: %s\n", recorded.savedSettings.c_str());
    return recorded;
}

int32_t RunStartupCommands() {
    int32_t first = 0;
    for (const char *command : kStartupCommands) {
        int32_t result = RunCommand(command);
        if (first == 0) first = result;
    }
    return first;
}

bool StartStartupMacro(const StartupSwitches &switches) {
    if (!switches.startupMacro || pendingCommand.empty()) return false;
    startupCommand = 1;
    EnableMenuItem(kRunMacroItem, false);
    WsPostMessage(UM_RUNCOMMAND, 0, 0);
    return true;
}

int StopWorkerThreads(int64_t timeoutMs) {
    if (!workers.running) return 0;
    workers.running = false;
    SetHaltFlags(); // a running macro halts at its next command; WAIT ends
    EndCommandThread();
    PostEvent(drawGo); // a drawing thread that was never let go ends as well
    EndDrawingThread();
    bool commandEnded = WaitEventFor(workers.commandEnded, timeoutMs) == 0;
    bool drawingEnded = WaitEventFor(workers.drawingEnded, timeoutMs) == 0;
    JoinOrDetach(workers.command, commandEnded);
    JoinOrDetach(workers.drawing, drawingEnded);
    return commandEnded && drawingEnded ? 0 : -1;
}
