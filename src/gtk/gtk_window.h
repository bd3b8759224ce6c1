// The GTK 3 implementation of the window-system layer (platform/window_system.h):
// the main window of the desktop program, a frame with a menu bar over a
// drawing area that is the client window.
//
// Only the desktop program links this library; the core, its tests and the
// batch renderer never need GTK or a display.
//
// Threads. GTK is touched on one thread only: the one that called
// GtkWindowSystemOpen, which must also run WsRunLoop (the window thread).
// Every operation of the layer that other threads may call only records what
// is asked under the backend's lock and wakes the GTK main context, whose
// idle callback carries it out on the window thread.
#pragma once

#include <cstdint>

#include "platform/window_system.h"

typedef struct _GtkWidget GtkWidget;

// Result codes of GtkWindowSystemOpen.
constexpr int kGtkOpened = 0;
constexpr int kGtkNoDisplay = -1; // no display could be opened

// Opens the display, asking GDK for X11 first (desktop mode and window
// placement need it) and taking any other backend when there is no X11.
// Records the calling thread as the window thread. Returns kGtkOpened or
// kGtkNoDisplay. Called once, before any other call of this library.
int GtkWindowSystemOpen();

// Whether the open display is an X11 display. Window thread.
bool GtkOnX11();

// The operations table to give WsSetImplementation.
const WindowSystemOps *GtkWindowSystem();

// Creates the frame window, hidden, with its icon, an empty menu bar
// (WsCreateMenus fills it) and the client area; WsPlaceFrame gives it its
// place and size. Window thread. Returns 0, or -1 when the display was not
// opened.
int GtkCreateMainWindow();

// Destroys the frame window. Window thread, after the loop ended.
void GtkDestroyMainWindow();

// The frame's toplevel widget (nullptr before GtkCreateMainWindow), for the
// dialogs it owns and the decorations it shows. Window thread.
GtkWidget *GtkFrameWidget();

// Whether the caller is the window thread (the one that opened GTK).
bool GtkOnWindowThread();
