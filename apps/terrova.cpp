// terrova: the desktop program, the globe in a GTK 3 window.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "commands/interpreter.h"
#include "diag/diag_print.h"
#include "gtk/gtk_window.h"
#include "macros/command_thread.h"
#include "model/display_settings.h"
#include "model/time_zone.h"
#include "render/drawing_thread.h"
#include "runtime/messages.h"
#include "runtime/redraw.h"
#include "runtime/threads.h"
#include "ui/client_window.h"

namespace {

intptr_t TerrovaWindowProc(uint32_t msg, intptr_t p1, intptr_t p2) {
    intptr_t result = ClientWindowProc(msg, p1, p2);
    if (msg == UM_STARTUP) {
        RunCommand("set title Terrova");
        RunCommand("font Default");
        RunCommand("set font default");
        SetWindowReady(true);
        GtkShowMainWindow();
        RequestRedraw();
    }
    return result;
}

} // namespace

int main(int argc, char **argv) {
    SetProgramStartSettings(displaySettings);
    for (int i = 1; i < argc; i++)
        if (std::strcmp(argv[i], "--diag") == 0) SetDiagEcho(true);
    if (GtkWindowSystemOpen() != kGtkOpened) {
        std::fprintf(stderr, "terrova: cannot open a display\n");
        return 1;
    }
    WsSetImplementation(GtkWindowSystem());
    std::thread(DrawingThread).detach();
    std::thread(CommandThread).detach();
    WaitEvent(drawReady);
    WaitEvent(commandTaken);
    GtkCreateMainWindow(500, 500);
    {
        CriticalSectionGuard critical;
        displaySettings.clientWidth = 500;
        displaySettings.clientHeight = 500;
    }
    SetTimeZone(SystemTimeZone(time(nullptr)));
    AssignStartupDefaults(displaySettings);
    PostEvent(drawGo);
    WsPostMessage(UM_STARTUP, 0, 0);
    WsRunLoop(TerrovaWindowProc);
    GtkDestroyMainWindow();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}
