// The X11 side of the GTK window system: the z-order, read from and asked of
// the window manager through its EWMH properties and messages. Kept apart
// because the X11 headers define macros (None, Below, Success) that clash
// with ordinary names. Window thread only.
#pragma once

#include <gdk/gdk.h>

// What lies just below a toplevel window in the window manager's stacking order.
enum class X11Below { Unknown = 0, Desktop = 1, Other = 2 };

// Asks the window manager to move `toplevel` to the bottom of the z-order
// (_NET_RESTACK_WINDOW). Returns false when the display is no X11 display.
bool X11LowerToBottom(GdkWindow *toplevel);

// The window just below `toplevel` in _NET_CLIENT_LIST_STACKING: Desktop
// when there is none or it is a desktop-type window, Other for any other
// window, Unknown when the list cannot be read (no X11, no EWMH window
// manager, the window not listed).
X11Below X11WindowBelow(GdkWindow *toplevel);
