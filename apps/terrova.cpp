// terrova: the desktop program, the globe in a GTK 3 window.
//
// Thin on purpose: the start-up layer reads the command-line words, starts
// and stops the worker threads and sets up the client; the GTK library is the
// window system; the client window procedure does the rest. What is left here
// is the order of the window's creation, the placing of the window once the
// loop runs, and the ways out: the close button and the Close item (WM_CLOSE),
// the CLOSE command, and SIGINT, SIGTERM and SIGHUP, which the signal thread
// turns into a halt of any macro and the session's end (WM_SAVEAPPLICATION).
// The client procedure saves and ends the loop on each; the threads are then
// joined and the program returns 0.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "diag/diag_print.h"
#include "dialogs/dialog_view.h"
#include "gtk/gtk_dialogs.h"
#include "gtk/gtk_window.h"
#include "model/display_settings.h"
#include "model/time_zone.h"
#include "platform/signals.h"
#include "platform/version.h"
#include "platform/window_system.h"
#include "runtime/messages.h"
#include "runtime/redraw.h"
#include "startup/startup.h"
#include "ui/client_window.h"
#include "ui/dialog_hooks.h"
#include "ui/placement.h"
#include "ui/profile_hooks.h"
#include "ui/window_menus.h"

namespace {

const char kUsage[] = "Usage: terrova [WORD]...\n"
                      "Shows the Earth as a globe in a window, lit by the Sun, driven by menus,\n"
                      "the mouse, typed commands and REXX macros.\n"
                      "\n"
                      "Words (in any case):\n"
                      "  MACRO NAME     run the macro NAME once the window is up (extension .trv\n"
                      "                 when the name has no point)\n"
                      "  NAME WORD      keep this copy's settings apart, under the name WORD\n"
                      "  DESKTOP        start in desktop mode, below all other windows\n"
                      "  FULLSCREEN     start with the window filling the screen\n"
                      "  DIAG           write trace lines to the diagnostic queue (terrova-diag)\n"
                      "  DIAGMSG        trace every message the window receives\n"
                      "  TEST           write the most detailed trace lines as well\n"
                      "\n"
                      "Options:\n"
                      "  --diag         copy the diagnostic lines to standard error\n"
                      "  -h, --help     show this help and exit\n"
                      "  --version      show the version and exit\n"
                      "\n"
                      "terrova needs a display (DISPLAY or WAYLAND_DISPLAY); without one,\n"
                      "terrova-render draws the same picture into a PNG file.\n";

const char kVersion[] = "terrova (Terrova) " TERROVA_VERSION "\n";

// How long the end of the run waits for each worker thread.
constexpr int64_t kStopTimeoutMs = 10000;

StartupSwitches switches;

// The first termination signal: any macro is halted, and the window ends the
// session as at a logout. On the signal thread: posts only.
void OnTerminationSignal(int) {
    WsPostMessage(UM_HALT, 0, 0);
    WsPostMessage(WM_SAVEAPPLICATION, 0, 0);
}

// The start-up once the loop runs: the start-up commands; the window placed
// (full screen, or at the window position in the saved state, with the
// program's icon); desktop mode or the window made active; the first
// drawing; the start-up macro, or else the command dialog made ready.
void OnStartup() {
    RunStartupCommands();
    SetWindowReady(true);
    if (switches.fullScreenAtStart)
        MakeFullScreen();
    else
        PlaceWindowAtStart();
    if (displaySettings.DESKTOP)
        EnterDesktopMode();
    else
        WsFrameAction(WsFrameOp::Activate);
    RequestRedraw();
    if (!StartStartupMacro(switches)) CommandDialogReady();
}

// The client window procedure of the desktop program: the shared one, with
// the start-up continued once the loop runs.
intptr_t TerrovaWindowProc(uint32_t msg, intptr_t p1, intptr_t p2) {
    const intptr_t result = ClientWindowProc(msg, p1, p2);
    if (msg == UM_STARTUP) OnStartup();
    return result;
}

} // namespace

int main(int argc, char **argv) {
    // The GNU options answer without a display; the other words are the
    // start-up's.
    std::vector<const char *> words;
    bool diagEcho = false;
    for (int i = 1; i < argc; i++) {
        const std::string_view word = argv[i];
        if (word == "--help" || word == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (word == "--version") {
            std::fputs(kVersion, stdout);
            return 0;
        }
        if (word == "--diag")
            diagEcho = true;
        else
            words.push_back(argv[i]);
    }

    // Before any thread starts (GTK's own included), so that every thread
    // has the termination signals blocked.
    BlockTerminationSignals();
    if (GtkWindowSystemOpen() != kGtkOpened) {
        std::fprintf(stderr, "terrova: cannot open a display (is DISPLAY set?); terrova-render "
                             "draws the globe without one\n");
        return 1;
    }
    WsSetImplementation(GtkWindowSystem());
    SetDiagEcho(diagEcho);
    if (StartSignalThread(OnTerminationSignal) != 0)
        std::fprintf(stderr, "terrova: cannot take signals: %s\n", std::strerror(errno));
    if (!GtkOnX11())
        DiagPrint("Terrova: no X11 display: desktop mode and window placement are unavailable\n");

    SetProgramStart();
    ReadCommandWords(words, switches);
    if (StartWorkerThreads() != 0) {
        std::fprintf(stderr, "terrova: cannot start the drawing and command threads\n");
        StopSignalThread();
        return 1;
    }

    // The frame, created hidden with its menus; the modeless dialogs, built
    // hidden from their tables over GTK widgets; then the profile's reads in
    // the creation's order (window position and state, the calculator's
    // fixed point, the time zone, the saved settings), and the frame placed
    // at the window position so that the client size is the one the first
    // drawing will have.
    int32_t screenWidth = 0, screenHeight = 0;
    WsScreenSize(screenWidth, screenHeight);
    GtkCreateMainWindow();
    if (CreateWindowMenus() != 0) std::fprintf(stderr, "terrova: the menus could not be built\n");
    SetDialogView(GtkDialogView());
    if (CreateModelessDialogs() != 0)
        std::fprintf(stderr, "terrova: the calculator and command dialogs could not be built\n");
    ProfileReads reads;
    ClientStart start;
    ReadClientProfile(reads, start);
    WsPlaceFrame(WindowPositionRect());
    int32_t clientWidth = 0, clientHeight = 0;
    WsClientSize(clientWidth, clientHeight);
    start.clientWidth = clientWidth;
    start.clientHeight = clientHeight;
    start.screenWidth = screenWidth;
    start.screenHeight = screenHeight;
    const StartupSettings recorded = SetUpClient(start, switches);
    RecordDefaultSettings(recorded.defaultSettings);
    RecordSavedSettings(recorded.savedSettings);
    WsPostMessage(UM_STARTUP, 0, 0);
    WsRunLoop(TerrovaWindowProc);

    const bool joined = StopWorkerThreads(kStopTimeoutMs) == 0;
    StopSignalThread();
    GtkDestroyMainWindow();
    std::fflush(stdout);
    std::fflush(stderr);
    // The end without exit handlers: GTK's text layout (Pango) keeps
    // fontconfig's caches to the end of the process, and the fonts module's
    // release of fontconfig at exit (FcFini) would fail an assertion over
    // them; and a macro that never reaches a command cannot be halted, so a
    // thread may still run that the static destructors would pull the
    // ground from under.
    if (!joined) std::fprintf(stderr, "terrova: a command did not stop; ending without it\n");
    std::_Exit(0);
}
