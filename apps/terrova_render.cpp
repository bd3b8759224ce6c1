// terrova-render: draws the globe without a display and writes the picture.
//
// Runs the same engine as the window (the drawing thread, the command thread,
// the client window procedure) on the headless window system: sets the client
// size, applies the options, runs the start-up commands on the window thread
// and then the user's commands one after another through the command thread,
// as typed commands are run, and finally requests a drawing cycle and, when
// it completes, writes the client picture (globe and background strips) as an
// 8-bit palette PNG.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "commands/interpreter.h"
#include "diag/diag_print.h"
#include "model/display_settings.h"
#include "runtime/messages.h"
#include "runtime/redraw.h"
#include "runtime/threads.h"
#include "macros/command_thread.h"
#include "platform/bitmap.h"
#include "platform/headless_window.h"
#include "platform/palette.h"
#include "platform/png_file.h"
#include "render/drawing_thread.h"
#include "render/surfaces.h"
#include "ui/client_window.h"
#include "settings/settings_string.h"
#include "model/time_zone.h"

namespace {

const char kUsage[] =
    "Usage: terrova-render [options]\n"
    "Draws the Earth as Terrova shows it and writes the picture as a PNG file.\n"
    "\n"
    "  -o FILE              write the picture to FILE (default terrova.png; - for\n"
    "                       standard output)\n"
    "  -s WIDTHxHEIGHT      size of the picture in pels (default 1023x1023); the\n"
    "                       globe is as large as the smaller side allows, at most\n"
    "                       1023 pels across, on the background colour\n"
    "  --settings \"STRING\"  a saved settings string, applied as at start-up, e.g.\n"
    "                       \"51.5 -0.1 +0 10111 001001110 1010 300 GRAY DARKRED 6 GREEN BLUE\"\n"
    "                       (view latitude and longitude, reserved, window switches,\n"
    "                       grid switches, lighting switches sunlight/3-D/space/\n"
    "                       starlight, refresh seconds, background colour, grid\n"
    "                       colour, twilight degrees, land colour, water colour)\n"
    "  --timezone \"OFFSET DST ABBREV\"\n"
    "                       the time zone, e.g. \"+1:00 +1:00 CEST\" (winter offset\n"
    "                       from Greenwich, daylight saving, abbreviation); without\n"
    "                       it the system's current zone is used\n"
    "  --colours 16|256     the display palette (default 256)\n"
    "  -c COMMAND           run a Terrova command before the picture is drawn,\n"
    "                       e.g. -c \"gline 51.5 -0.1\" (repeatable; commands run\n"
    "                       in the order given, with -f files at their place)\n"
    "  -f FILE              run the commands of FILE, one a line (blank lines\n"
    "                       are skipped; - reads standard input)\n"
    "  -m \"FILE ARGS\"       run the REXX macro FILE (extension .trv when the name\n"
    "                       has no point; looked up in the current directory\n"
    "                       when it has no directory part) with the argument\n"
    "                       text ARGS after the -c/-f commands, e.g.\n"
    "                       -m \"tour.trv 3 fast\" (repeatable); its SAY lines are\n"
    "                       diagnostic lines (see --diag)\n"
    "  --diag               copy diagnostic lines to standard error (does not\n"
    "                       switch the verbose trace on; \"-c 'set diag on'\" does)\n"
    "  -h, --help           show this help and exit\n"
    "\n"
    "Command results and MESSAGE texts are written to standard error (with\n"
    "\"-c 'set errorbox off'\" results go to the diagnostic lines instead).\n"
    "CLOSE skips the commands after it.\n"
    "\n"
    "Exit status: 0 when the picture was written, 1 when drawing or writing\n"
    "failed or a command or macro returned a result other than 0 (the picture\n"
    "is still written), 2 for a usage error.\n";

struct Options {
    std::string output = "terrova.png";
    int32_t width = 1023, height = 1023;
    std::string settings;
    bool haveSettings = false;
    std::string timeZone;
    bool haveTimeZone = false;
    int32_t colours = 256;
    bool diag = false;
    std::vector<std::string> commands;
    std::vector<std::string> macros; // "macro FILE ARGS", run after commands
};

// The commands the window thread always runs at start-up.
const char *const kStartupCommands[] = {"set title Terrova", "font Default", "set font default"};

// The outcome the window procedure leaves for main.
int exitStatus = 1;
std::string outputPath;

// The user's commands and how far they have got (window thread only).
std::vector<std::string> userCommands;
std::size_t nextCommand = 0;
bool commandFailed = false;
bool closeRequested = false;
bool pictureRequested = false;

int UsageError(const char *format, const char *value) {
    std::fprintf(stderr, "terrova-render: ");
    std::fprintf(stderr, format, value);
    std::fprintf(stderr, "\n%s", kUsage);
    return 2;
}

bool ParseSize(const char *text, int32_t &width, int32_t &height) {
    char *end = nullptr;
    errno = 0;
    long w = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || (*end != 'x' && *end != 'X')) return false;
    const char *second = end + 1;
    long h = std::strtol(second, &end, 10);
    if (errno != 0 || end == second || *end != '\0') return false;
    if (w < 1 || h < 1 || w > 8192 || h > 8192) return false;
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    return true;
}

// Adds one command, refusing what the command buffer cannot hold. Returns -1
// to go on, else the exit status.
int AddCommand(const std::string &command, Options &opt) {
    if (command.size() > kMaxCommandLength)
        return UsageError("command longer than 200 characters: '%s'", command.c_str());
    opt.commands.push_back(command);
    return -1;
}

// Adds the commands of a file, one a line; blank lines are skipped and a
// carriage return before the line end is dropped. "-" is standard input.
int AddCommandFile(const std::string &path, Options &opt) {
    std::ifstream file;
    std::istream *in = &std::cin;
    if (path != "-") {
        file.open(path);
        if (!file) {
            std::string why = path + "': " + std::strerror(errno);
            return UsageError("cannot read the command file '%s", why.c_str());
        }
        in = &file;
    }
    std::string line;
    while (std::getline(*in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        int rc = AddCommand(line, opt);
        if (rc >= 0) return rc;
    }
    if (in->bad()) return UsageError("cannot read the command file '%s'", path.c_str());
    return -1;
}

// Returns -1 to go on, else the exit status.
int ParseOptions(int argc, char **argv, Options &opt) {
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--diag") {
            opt.diag = true;
        } else if (!hasValue &&
                   (arg == "-o" || arg == "-s" || arg == "--settings" || arg == "--timezone" ||
                    arg == "--colours" || arg == "-c" || arg == "-f" || arg == "-m")) {
            return UsageError("%s needs a value", arg.c_str());
        } else if (arg == "-o") {
            opt.output = argv[++i];
            if (opt.output.empty()) return UsageError("%san empty output name", "");
        } else if (arg == "-s") {
            if (!ParseSize(argv[++i], opt.width, opt.height))
                return UsageError("bad size '%s' (WIDTHxHEIGHT, 1 to 8192 each)", argv[i]);
        } else if (arg == "--settings") {
            opt.settings = argv[++i];
            opt.haveSettings = true;
        } else if (arg == "--timezone") {
            opt.timeZone = argv[++i];
            opt.haveTimeZone = true;
            TimeZoneValue check;
            if (ParseTimeZoneValue(opt.timeZone, check) != 0)
                return UsageError("bad time zone '%s' (e.g. \"+1:00 +1:00 CEST\")", argv[i]);
        } else if (arg == "--colours") {
            std::string value = argv[++i];
            if (value != "16" && value != "256")
                return UsageError("--colours takes 16 or 256, not '%s'", value.c_str());
            opt.colours = value == "16" ? 16 : 256;
        } else if (arg == "-c") {
            int rc = AddCommand(argv[++i], opt);
            if (rc >= 0) return rc;
        } else if (arg == "-f") {
            int rc = AddCommandFile(argv[++i], opt);
            if (rc >= 0) return rc;
        } else if (arg == "-m") {
            const std::string command = std::string("macro ") + argv[++i];
            if (command.size() > kMaxCommandLength)
                return UsageError("macro command longer than 200 characters: '%s'",
                                  command.c_str());
            opt.macros.push_back(command);
        } else {
            return UsageError("unknown option '%s'", arg.c_str());
        }
    }
    return -1;
}

// Writes the client picture as it stands. Returns the exit status.
int WritePicture() {
    Bitmap screen;
    if (HeadlessScreenCopy(screen) != 0) {
        std::fprintf(stderr, "terrova-render: not enough memory for the picture\n");
        return 1;
    }
    std::string error;
    if (WritePalettePng(outputPath, screen, PaletteColours(DisplayPaletteInUse()), error) != 0) {
        std::fprintf(stderr, "terrova-render: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// Hands the next user command to the command thread, as a typed command is
// handed over; after the last one (or a CLOSE) asks for the picture's cycle.
void StartNextCommand() {
    if (!closeRequested && nextCommand < userCommands.size()) {
        SetPendingCommand(userCommands[nextCommand++]);
        WsPostMessage(UM_RUNCOMMAND, 0, 0);
        return;
    }
    pictureRequested = true;
    RequestRedraw();
}

// The client window procedure, running the commands and ending the run after
// the cycle that follows the last one.
intptr_t RenderWindowProc(uint32_t msg, intptr_t p1, intptr_t p2) {
    if (msg == WM_CLOSE) {
        // The window closes once the picture is written.
        closeRequested = true;
        return 0;
    }
    intptr_t result = ClientWindowProc(msg, p1, p2);
    switch (msg) {
    case UM_STARTUP:
        for (const char *command : kStartupCommands)
            RunCommand(command);
        StartNextCommand();
        break;
    case UM_COMMANDDONE:
        if (p1 != 0) {
            std::fprintf(stderr, "terrova-render: command '%s' returned %ld\n",
                         userCommands[nextCommand - 1].c_str(), static_cast<long>(p1));
            commandFailed = true;
        }
        StartNextCommand();
        break;
    case UM_DRAWDONE:
        // A cycle still asked for shows later changes than this one.
        if (!pictureRequested || EventIsPosted(drawRequest)) break;
        pictureRequested = false; // written once, whatever cycles follow
        PaintClient();            // the strips around the globe, as the window shows them
        exitStatus = WritePicture();
        if (exitStatus == 0 && commandFailed) exitStatus = 1;
        WsPostMessage(WM_QUIT, 0, 0);
        break;
    case UM_DRAWERROR:
    case UM_NOMAP:
        exitStatus = 1;
        WsPostMessage(WM_QUIT, 0, 0);
        break;
    default:
        break;
    }
    return result;
}

// The start-up of a window, without one: client size, time zone, defaults and
// saved settings, in the order the window's creation takes them.
void SetUpClient(const Options &opt) {
    HeadlessSetClientSize(opt.width, opt.height);
    {
        CriticalSectionGuard critical;
        displaySettings.clientWidth = opt.width;
        displaySettings.clientHeight = opt.height;
    }
    TimeZoneValue zone;
    if (opt.haveTimeZone)
        ParseTimeZoneValue(opt.timeZone, zone);
    else
        zone = SystemTimeZone(time(nullptr));
    SetTimeZone(zone);
    AssignStartupDefaults(displaySettings);
    if (opt.haveSettings) ApplySettings(opt.settings);
}

} // namespace

int main(int argc, char **argv) {
    SetProgramStartSettings(displaySettings);
    Options opt;
    int rc = ParseOptions(argc, argv, opt);
    if (rc >= 0) return rc;
    outputPath = opt.output;
    userCommands = opt.commands;
    // Macros run after the commands, handed over like typed MACRO commands.
    userCommands.insert(userCommands.end(), opt.macros.begin(), opt.macros.end());
    SetDiagEcho(opt.diag);
    SelectDisplayPalette(opt.colours);
    WsSetImplementation(HeadlessWindowSystem());

    std::thread(DrawingThread).detach();
    std::thread(CommandThread).detach();
    WaitEvent(drawReady);
    WaitEvent(commandTaken);
    SetUpClient(opt);
    PostEvent(drawGo);
    SetWindowReady(true);
    WsPostMessage(UM_STARTUP, 0, 0);
    WsRunLoop(RenderWindowProc);

    // The drawing and command threads still wait for work: end without
    // tearing down what they use.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitStatus);
}
