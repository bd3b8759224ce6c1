// The z-order through the window manager (see x11_stacking.h).
#include "gtk/x11_stacking.h"

#ifdef GDK_WINDOWING_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#endif

#ifdef GDK_WINDOWING_X11

namespace {

// Reads a 32-bit list property of `window`; the caller frees *data with XFree.
bool ReadList(GdkDisplay *display, ::Window window, const char *name, Atom type,
              unsigned char **data, unsigned long &count) {
    Display *x = GDK_DISPLAY_XDISPLAY(display);
    Atom actualType;
    int format = 0;
    unsigned long after = 0;
    *data = nullptr;
    count = 0;
    // The error trap absorbs the X error that a vanished window or a bad request would raise, so
    // such a failure shows only in rc or a null data pointer.
    gdk_x11_display_error_trap_push(display);
    // Asks for at most 4096 32-bit items from offset 0 and leaves the property in place; `after`
    // is not consulted.
    const int rc =
        XGetWindowProperty(x, window, gdk_x11_get_xatom_by_name_for_display(display, name), 0, 4096,
                           False, type, &actualType, &format, &count, &after, data);
    gdk_x11_display_error_trap_pop_ignored(display);
    // A missing property or one of another format counts as unreadable. Any buffer Xlib returned
    // is freed here, so the caller frees nothing after false.
    if (rc != Success || !*data || format != 32) {
        if (*data) XFree(*data);
        *data = nullptr;
        count = 0;
        return false;
    }
    return true;
}

} // namespace

// Sends the EWMH restack request to the root window, where the window manager gets it through the
// substructure masks. True means only that the message was sent, not that the window moved.
bool X11LowerToBottom(GdkWindow *toplevel) {
    GdkDisplay *display = gdk_window_get_display(toplevel);
    if (!GDK_IS_X11_DISPLAY(display)) return false;
    Display *x = GDK_DISPLAY_XDISPLAY(display);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = GDK_WINDOW_XID(toplevel);
    event.xclient.message_type =
        gdk_x11_get_xatom_by_name_for_display(display, "_NET_RESTACK_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;    // source: a pager, whose requests are honoured as asked
    event.xclient.data.l[1] = None; // no sibling: below all windows of the layer
    event.xclient.data.l[2] = Below;
    XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    // Sends the request now rather than at GDK's next flush of the connection.
    XFlush(x);
    return true;
}

// Finds our window in the bottom-first stacking list, then looks at the one entry just before it.
X11Below X11WindowBelow(GdkWindow *toplevel) {
    GdkDisplay *display = gdk_window_get_display(toplevel);
    if (!GDK_IS_X11_DISPLAY(display)) return X11Below::Unknown;
    unsigned char *data = nullptr;
    unsigned long count = 0;
    if (!ReadList(display, GDK_ROOT_WINDOW(), "_NET_CLIENT_LIST_STACKING", XA_WINDOW, &data, count))
        return X11Below::Unknown;
    const auto *windows = reinterpret_cast<const ::Window *>(data); // bottom first
    const ::Window ours = GDK_WINDOW_XID(toplevel);
    X11Below below = X11Below::Unknown;
    // Example: for the list [d, a, ours], i is 2 and windows[1] is checked, giving Other unless
    // that window is typed desktop. If our window is never found, below stays Unknown.
    for (unsigned long i = 0; i < count; i++) {
        if (windows[i] != ours) continue;
        // Set before the checks so that i == 0 ends with Desktop.
        below = X11Below::Desktop;
        if (i == 0) break; // nothing below it but the root window
        unsigned char *types = nullptr;
        unsigned long typeCount = 0;
        bool isDesktop = false;
        // When the neighbour's type list cannot be read, isDesktop stays false, so the neighbour
        // counts as Other.
        if (ReadList(display, windows[i - 1], "_NET_WM_WINDOW_TYPE", XA_ATOM, &types, typeCount)) {
            const Atom desktop =
                gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_WINDOW_TYPE_DESKTOP");
            for (unsigned long t = 0; t < typeCount; t++)
                isDesktop = isDesktop || reinterpret_cast<const Atom *>(types)[t] == desktop;
            XFree(types);
        }
        // A desktop-type window (a file manager's desktop) counts as the desktop.
        below = isDesktop ? X11Below::Desktop : X11Below::Other;
        break;
    }
    XFree(data);
    return below;
}

#else

// Without GDK's X11 backend compiled in, neither request can be made.
bool X11LowerToBottom(GdkWindow *) {
    return false;
}

X11Below X11WindowBelow(GdkWindow *) {
    return X11Below::Unknown;
}

#endif
