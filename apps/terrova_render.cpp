// terrova-render: draws the globe without a display and writes the picture.
//
// Runs the same engine as the window (the drawing thread, the command thread,
// the client window procedure) on the headless window system, started and
// stopped by the start-up module as the desktop program is: the client is set
// up from the options (size, time zone, settings string), the start-up
// commands run on the window thread, then the user's commands one after
// another through the command thread, as typed commands are run (the lines of
// a command file each as soon as it is read), and finally a drawing cycle is
// requested and, when it completes, the client picture (globe and background
// strips) is written as an 8-bit palette PNG.
//
// With --every the program stays: after the first picture it waits for each
// whole multiple of the interval on the clock (as the desktop program's timed
// refresh does), then asks for a drawing cycle, which draws for that moment,
// and writes the picture again; --exec runs a shell command after each write.
// The commands run once, before the first picture.
//
// SIGINT, SIGTERM and SIGHUP are taken by the signal thread: the first halts a
// running macro as "Halt macro" does, abandons a picture being written, and
// ends the run with 128 + the signal's number (with --every, once the first
// picture is written: 0, or 1 after failures); a second ends the process at
// once.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "commands/interpreter.h"
#include "diag/diag_print.h"
#include "macros/command_thread.h"
#include "menus/refresh_interval.h"
#include "model/display_settings.h"
#include "model/time_zone.h"
#include "platform/bitmap.h"
#include "platform/headless_window.h"
#include "platform/palette.h"
#include "platform/png_file.h"
#include "platform/signals.h"
#include "platform/terminal_text.h"
#include "render/surfaces.h"
#include "runtime/messages.h"
#include "runtime/redraw.h"
#include "runtime/threads.h"
#include "settings/settings_string.h"
#include "startup/command_lines.h"
#include "startup/startup.h"
#include "startup/wallpaper_loop.h"
#include "ui/client_window.h"

namespace {

const char kUsage[] =
    "Usage: terrova-render [options]\n"
    "Draws the Earth as Terrova shows it and writes the picture as a PNG file.\n"
    "\n"
    "  -o FILE              write the picture to FILE (default terrova.png; - for\n"
    "                       standard output). The picture is written beside FILE\n"
    "                       under a new name and renamed over it when complete (a\n"
    "                       link to a file: the file it leads to is replaced); an\n"
    "                       existing FIFO or device is written into directly\n"
    "  -s WIDTHxHEIGHT      size of the picture in pels (default 1023x1023); the\n"
    "                       globe is as large as the smaller side allows, at most\n"
    "                       1023 pels across, on the background colour\n"
    "  --settings \"STRING\"  a saved settings string, applied as at start-up, e.g.\n"
    "                       \"51.5 -0.1 +0 10111 001001110 1010 300 GRAY DARKRED 6 GREEN BLUE\"\n"
    "                       (view latitude and longitude, reserved, window switches,\n"
    "                       grid switches, lighting switches sunlight/3-D/space/\n"
    "                       starlight, refresh seconds, background colour, grid\n"
    "                       colour, twilight degrees, land colour, water colour);\n"
    "                       words that are not valid are named on standard error\n"
    "                       and ignored\n"
    "  --timezone \"OFFSET DST ABBREV\"\n"
    "                       the time zone, e.g. \"+1:00 +1:00 CEST\" (winter offset\n"
    "                       from Greenwich, -12:00 to +14:00; daylight saving, 0\n"
    "                       to +2:00; abbreviation of 3 or 4 letters); without it\n"
    "                       the system's current zone is used\n"
    "  --colours 16|256     the display palette (default 256)\n"
    "  -c COMMAND           run a Terrova command before the picture is drawn,\n"
    "                       e.g. -c \"gline 51.5 -0.1\" (repeatable; commands run\n"
    "                       in the order given, with -f files at their place)\n"
    "  -f FILE              run the commands of FILE, one a line of at most 200\n"
    "                       characters, each as soon as its line is read (blank\n"
    "                       lines are skipped; - reads standard input)\n"
    "  -m \"FILE ARGS\"       run the REXX macro FILE (extension .trv when the name\n"
    "                       has no point; looked up in the current directory\n"
    "                       when it has no directory part) with the argument\n"
    "                       text ARGS after the -c/-f commands, e.g.\n"
    "                       -m \"tour.trv 3 fast\" (repeatable); its SAY lines are\n"
    "                       diagnostic lines (see --diag)\n"
    "  --diag               copy diagnostic lines to standard error (does not\n"
    "                       switch the verbose trace on; \"-c 'set diag on'\" does)\n"
    "  --every SECONDS      keep running and write the picture again every SECONDS\n"
    "                       (a whole number from 10 to 86400) on the whole\n"
    "                       multiples of SECONDS on the clock (300: at :00, :05,\n"
    "                       ... of the hour), each time drawn for that moment (the\n"
    "                       Sun, the clocks, the commands' graphics); the commands\n"
    "                       and macros run once, at the start, and the first\n"
    "                       picture is written at once. SIGTERM, SIGINT or SIGHUP\n"
    "                       ends it, abandoning a picture being written\n"
    "  --exec COMMAND       with --every: after each picture written, run COMMAND\n"
    "                       with /bin/sh -c and the picture's full path in the\n"
    "                       environment variable TERROVA_OUTPUT, e.g.\n"
    "                       --exec 'feh --bg-fill \"$TERROVA_OUTPUT\"'; the next\n"
    "                       picture waits for it to end, and a command that fails\n"
    "                       is named on standard error\n"
    "  -h, --help           show this help and exit\n"
    "\n"
    "Command results and MESSAGE texts are written to standard error (with\n"
    "\"-c 'set errorbox off'\" results go to the diagnostic lines instead).\n"
    "CLOSE skips the commands after it.\n"
    "\n"
    "Exit status: 0 when the picture was written, 1 when drawing or writing\n"
    "failed or a command or macro returned a result other than 0 (the picture\n"
    "is still written), 2 for a usage error or a command line over 200\n"
    "characters in a file, 128 + the signal's number when ended by SIGINT (130),\n"
    "SIGTERM (143) or SIGHUP (129): a running macro is halted and no picture is\n"
    "written; a second signal ends the program at once. With --every, a signal\n"
    "after the first picture ends the program with 0, or with 1 when a command\n"
    "or macro returned a result other than 0 or a picture could not be written;\n"
    "when the first picture cannot be written it ends at once with 1.\n";

// One place in the run order: a command (-c, -m), or a command file (-f)
// whose lines are read as they are reached.
struct CommandSource {
    std::string command;
    std::unique_ptr<CommandFile> file;
};

struct Options {
    std::string output = "terrova.png";
    int32_t width = 1023, height = 1023;
    std::string settings;
    TimeZoneValue timeZone;
    bool haveTimeZone = false;
    int32_t colours = 256;
    bool diag = false;
    std::vector<CommandSource> sources;
    std::vector<std::string> macros; // "macro FILE ARGS", run after the other commands
    int32_t every = 0;               // --every seconds; 0 for one picture
    bool haveExec = false;
    std::string exec;       // --exec command
    std::string outputPath; // the output as a full path, for TERROVA_OUTPUT
};

// The message the signal thread posts after UM_HALT: the run ends.
constexpr uint32_t UM_TERMINATE = WM_USER + 100;

// How long the end of the run waits for each worker thread to stop.
constexpr int64_t kStopTimeoutMs = 10000;

// Why a settings word is refused, by its place in the string.
constexpr const char *kSettingsWordRules[kSettingsWordCount] = {
    "the view latitude takes degrees from -90 to 90",
    "the view longitude takes degrees from -180 to 180",
    "the reserved word takes a number such as +0",
    "the window switches take 1 to 5 digits",
    "the grid switches take 6 digits, or 8 or more",
    "the lighting switches take 2 to 4 digits",
    "the refresh time takes seconds from 0 to 86400",
    "the background takes a colour name or a grey percentage from 0 to 100",
    "the grid colour takes a colour name other than PALEGRAY, or R100, R50, C100, C50, Y100, "
    "Y50, M100 or M50",
    "the twilight takes degrees from -90 to 90",
    "the land colour takes WHITE, RED, GREEN, BLUE, PINK, CYAN, YELLOW, GRAY or BLACK",
    "the water colour takes WHITE, RED, GREEN, BLUE, PINK, CYAN, YELLOW, GRAY or BLACK",
};

// The state of the run, window thread only (the flag also the signal thread).
Options options;
std::size_t nextSource = 0;
std::string currentCommand; // the command in the command thread's hands
bool commandFailed = false;
bool closeRequested = false;
bool pictureRequested = false;
int exitStatus = 1;
int pictureStatus = -1;               // of the last cycle's write: 0 written, 1 failed, -1 none
std::atomic<bool> cancelWrite{false}; // set by the signal thread

// Writes "terrova-render: " and the formatted text, with `value` shown as a
// terminal shows outside text safely, then the usage. Returns 2.
int UsageError(const char *format, const std::string &value) {
    std::fprintf(stderr, "terrova-render: ");
    std::fprintf(stderr, format, EscapeForTerminal(value).c_str());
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
        return UsageError("command longer than 200 characters: '%s'", command);
    opt.sources.push_back({command, nullptr});
    return -1;
}

// Opens a command file ("-" is standard input) and places it in the run
// order; its lines are read when it is reached. Returns -1 to go on, else the
// exit status.
int AddCommandFile(const std::string &path, Options &opt) {
    auto file = std::make_unique<CommandFile>();
    if (OpenCommandFile(path, *file) != 0)
        return UsageError("cannot read the command file %s",
                          "'" + path + "': " + std::strerror(errno));
    opt.sources.push_back({"", std::move(file)});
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
                    arg == "--colours" || arg == "-c" || arg == "-f" || arg == "-m" ||
                    arg == "--every" || arg == "--exec")) {
            return UsageError("%s needs a value", arg);
        } else if (arg == "-o") {
            opt.output = argv[++i];
            if (opt.output.empty()) return UsageError("%san empty output name", "");
        } else if (arg == "-s") {
            if (!ParseSize(argv[++i], opt.width, opt.height))
                return UsageError("bad size '%s' (WIDTHxHEIGHT, 1 to 8192 each)", argv[i]);
        } else if (arg == "--settings") {
            opt.settings = argv[++i];
        } else if (arg == "--timezone") {
            if (ParseTimeZoneValue(argv[++i], opt.timeZone) != 0)
                return UsageError("bad time zone '%s' (e.g. \"+1:00 +1:00 CEST\"; offset from "
                                  "-12:00 to +14:00, daylight saving from 0 to +2:00)",
                                  argv[i]);
            opt.haveTimeZone = true;
        } else if (arg == "--colours") {
            std::string value = argv[++i];
            if (value != "16" && value != "256")
                return UsageError("--colours takes 16 or 256, not '%s'", value);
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
                return UsageError("macro command longer than 200 characters: '%s'", command);
            opt.macros.push_back(command);
        } else if (arg == "--every") {
            if (ParseWallpaperSeconds(argv[++i], opt.every) != 0)
                return UsageError("--every takes whole seconds from 10 to 86400, not '%s'",
                                  argv[i]);
        } else if (arg == "--exec") {
            opt.exec = argv[++i];
            opt.haveExec = true;
        } else {
            return UsageError("unknown option '%s'", arg);
        }
    }
    if (opt.haveExec && opt.every == 0)
        return UsageError("--exec runs after each picture of --every: give --every too%s", "");
    if (opt.every > 0) {
        if (opt.output == "-")
            return UsageError("--every writes a file again and again, not standard output%s", "");
        opt.outputPath = opt.output;
        if (opt.output[0] != '/') {
            std::vector<char> folder(4096);
            if (getcwd(folder.data(), folder.size()) == nullptr)
                return UsageError("cannot name the current folder for TERROVA_OUTPUT: %s",
                                  std::strerror(errno));
            opt.outputPath = std::string(folder.data()) + "/" + opt.output;
        }
    }
    // Macros run after the commands, handed over like typed MACRO commands.
    for (const std::string &macro : opt.macros)
        opt.sources.push_back({macro, nullptr});
    return -1;
}

// Names each settings word that was not used, and why; the run goes on.
void ReportIgnoredSettingsWords(const std::vector<SettingsWord> &ignored) {
    for (const SettingsWord &word : ignored) {
        const char *rule = word.position <= kSettingsWordCount
                               ? kSettingsWordRules[word.position - 1]
                               : "a settings string has twelve words";
        std::fprintf(stderr, "terrova-render: --settings word %zu '%s' ignored: %s\n",
                     word.position, EscapeForTerminal(word.text).c_str(), rule);
    }
}

// Ends the run with `status` once the loop takes the quit message.
void EndRun(int status) {
    exitStatus = status;
    WsPostMessage(WM_QUIT, 0, 0);
}

// Writes the client picture as it stands. Returns the exit status (a write
// abandoned for a signal leaves the status to the signal).
int WritePicture() {
    Bitmap screen;
    if (HeadlessScreenCopy(screen) != 0) {
        std::fprintf(stderr, "terrova-render: not enough memory for the picture\n");
        return 1;
    }
    std::string error;
    int rc = WritePalettePng(options.output, screen, PaletteColours(DisplayPaletteInUse()), error,
                             &cancelWrite);
    if (rc == kPngFailed) {
        std::fprintf(stderr, "terrova-render: %s\n", EscapeForTerminal(error).c_str());
        return 1;
    }
    return rc == kPngWritten ? 0 : 1;
}

// The next command in the run order, reading a command file's next line when
// a file is reached. Returns true with the command; false when the run goes
// no further this way (all done, a signal, or a file that ends the run, in
// which case EndRun has been called and `ended` is set).
bool NextCommand(std::string &command, bool &ended) {
    ended = false;
    while (nextSource < options.sources.size()) {
        CommandSource &source = options.sources[nextSource];
        if (!source.file) {
            command = source.command;
            nextSource++;
            return true;
        }
        CommandFile &file = *source.file;
        switch (NextCommandLine(file, command, TerminationWakeFd())) {
        case CommandLineResult::Line:
            return true;
        case CommandLineResult::End:
            source.file.reset();
            nextSource++;
            break;
        case CommandLineResult::TooLong:
            std::fprintf(stderr,
                         "terrova-render: line %zu of %s is longer than 200 characters: "
                         "the run ends here\n",
                         file.lineNumber, EscapeForTerminal(file.name).c_str());
            ended = true;
            EndRun(2);
            return false;
        case CommandLineResult::ReadError:
            std::fprintf(stderr, "terrova-render: cannot read the command file %s: %s\n",
                         EscapeForTerminal(file.name).c_str(), std::strerror(errno));
            ended = true;
            EndRun(2);
            return false;
        case CommandLineResult::Interrupted:
            return false;
        }
    }
    return false;
}

// Hands the next user command to the command thread, as a typed command is
// handed over; after the last one (or a CLOSE) asks for the picture's cycle.
// After a termination signal nothing more is started.
void StartNextCommand() {
    if (TerminationSignal() != 0) return;
    if (!closeRequested) {
        std::string command;
        bool ended = false;
        if (NextCommand(command, ended)) {
            currentCommand = command;
            SetPendingCommand(command);
            WsPostMessage(UM_RUNCOMMAND, 0, 0);
            return;
        }
        if (ended || TerminationSignal() != 0) return;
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
    if (msg == UM_TERMINATE) {
        WsPostMessage(WM_QUIT, 0, 0);
        return 0;
    }
    intptr_t result = ClientWindowProc(msg, p1, p2);
    switch (msg) {
    case UM_STARTUP:
        RunStartupCommands();
        StartNextCommand();
        break;
    case UM_RUNCOMMAND:
        // An empty command is not handed over, so no UM_COMMANDDONE follows.
        if (!commandRunning) StartNextCommand();
        break;
    case UM_COMMANDDONE:
        if (p1 != 0) {
            std::fprintf(stderr, "terrova-render: command '%s' returned %ld\n",
                         EscapeForTerminal(currentCommand).c_str(), static_cast<long>(p1));
            commandFailed = true;
        }
        StartNextCommand();
        break;
    case UM_DRAWDONE:
        // A cycle still asked for shows later changes than this one.
        if (!pictureRequested || EventIsPosted(drawRequest) || TerminationSignal() != 0) break;
        pictureRequested = false; // written once, whatever cycles follow
        PaintClient();            // the strips around the globe, as the window shows them
        pictureStatus = WritePicture();
        EndRun(pictureStatus);
        if (exitStatus == 0 && commandFailed) exitStatus = 1;
        break;
    case UM_DRAWERROR:
    case UM_NOMAP:
        EndRun(1);
        break;
    default:
        break;
    }
    return result;
}

// The signal thread's word on the first termination signal: halt a running
// macro as "Halt macro" does, abandon a picture being written, end the run.
void OnTerminationSignal(int) {
    cancelWrite = true;
    WsPostMessage(UM_HALT, 0, 0);
    WsPostMessage(UM_TERMINATE, 0, 0);
}

// Runs --exec after a picture written; a failure is named and the loop goes
// on. Window thread.
void RunExecCommand() {
    std::string failure;
    if (RunWallpaperCommand(options.exec, options.outputPath, TerminationWakeFd(), failure) ==
        kWallpaperCommandFailed)
        std::fprintf(stderr, "terrova-render: --exec command %s\n",
                     EscapeForTerminal(failure).c_str());
}

// The wallpaper loop of --every, after the first picture was written: the
// command after each write, the wait for the next whole multiple of the
// interval, and a drawing cycle for that moment whose picture the window
// procedure writes. Ends on a termination signal, or when a cycle ends
// without a picture (a drawing error) or the wait cannot be made. Returns the
// exit status: 0, or 1 when a command at the start or a later write failed
// (or the drawing or the wait failed).
// Window thread, outside the message loop.
int RunWallpaperLoop() {
    int status = exitStatus; // 1 when a command or macro at the start failed
    for (;;) {
        if (TerminationSignal() != 0) break;
        if (pictureStatus == 0 && options.haveExec) RunExecCommand();
        const int64_t moment = NextRefreshMoment(options.every, time(nullptr));
        const int waited = WaitForMoment(moment, TerminationWakeFd());
        if (waited == kMomentWoken) break;
        if (waited == kMomentFailed) {
            std::fprintf(stderr, "terrova-render: cannot wait for the next picture: %s\n",
                         std::strerror(errno));
            return 1;
        }
        pictureStatus = -1;
        pictureRequested = true;
        RequestRedraw();
        WsRunLoop(RenderWindowProc);
        if (TerminationSignal() != 0) break;
        if (pictureStatus < 0) return exitStatus;
        if (pictureStatus != 0) status = 1;
    }
    return status;
}

} // namespace

int main(int argc, char **argv) {
    // Before any thread starts, so that every thread has the signals blocked.
    BlockTerminationSignals();
    WsSetImplementation(HeadlessWindowSystem());
    if (StartSignalThread(OnTerminationSignal) != 0)
        std::fprintf(stderr, "terrova-render: cannot take signals: %s\n", std::strerror(errno));
    SetProgramStart();
    int rc = ParseOptions(argc, argv, options);
    if (rc >= 0) {
        StopSignalThread();
        return rc;
    }
    SetDiagEcho(options.diag);
    SelectDisplayPalette(options.colours);
    if (StartWorkerThreads() != 0) {
        std::fprintf(stderr, "terrova-render: cannot start the drawing and command threads\n");
        StopSignalThread();
        return 1;
    }

    HeadlessSetClientSize(options.width, options.height);
    TimeZoneValue zone = options.haveTimeZone ? options.timeZone : SystemTimeZone(time(nullptr));
    std::vector<SettingsWord> ignored;
    ClientStart start;
    start.clientWidth = options.width;
    start.clientHeight = options.height;
    start.timeZone = &zone;
    start.savedSettings = options.settings;
    start.ignoredWords = &ignored;
    SetUpClient(start, StartupSwitches{});
    ReportIgnoredSettingsWords(ignored);
    SetWindowReady(true);
    WsPostMessage(UM_STARTUP, 0, 0);
    WsRunLoop(RenderWindowProc);

    int status = exitStatus;
    // Once the first picture is written, a signal ends the wallpaper loop as
    // asked: no longer a halted run.
    const bool wallpaper = options.every > 0 && pictureStatus == 0;
    if (wallpaper) status = RunWallpaperLoop();
    const bool joined = StopWorkerThreads(kStopTimeoutMs) == 0;
    StopSignalThread();
    if (TerminationSignal() != 0 && !wallpaper) status = 128 + TerminationSignal();
    if (!joined) {
        // A macro that never reaches a command cannot be halted: end without
        // the static destructors, which the thread still running would use.
        std::fprintf(stderr, "terrova-render: a command did not stop; ending without it\n");
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(status);
    }
    options.sources.clear();
    return status;
}
