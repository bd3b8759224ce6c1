// The dialog view over GTK 3 widgets (see gtk_dialogs.h).
//
// Design:
// - A dialog is a toplevel GtkWindow, not resizable, holding a GtkLayout of
//   the dialog's size. Each control of the table is put on the layout at its
//   rectangle: dialog units times the unit size in pels, the table's y turned
//   round because the tables count from the dialog's lower edge. A widget
//   that cannot be as low as its rectangle (a theme's minimum height) is
//   centred on it. A style class makes entries and buttons of the dialogs
//   give up the theme's extra vertical padding, so that they fit. A GtkLayout
//   rather than a GtkFixed: its size is the dialog's whatever its children
//   ask, where a GtkFixed grows by a wrapping label's height at its narrowest.
// - The unit size comes from the Pango metrics of the font the dialog's
//   widgets use: the approximate character width over four across, the
//   character height (ascent and descent) over eight down.
// - User events become DialogEvent calls: clicks (Command), user toggles of
//   check boxes and radio buttons (Toggled; changes the view makes itself are
//   not reported), list selection (ListSelect) and activation by Enter or a
//   double click (ListEnter), Up and Down (KeyUp, KeyDown; kept from GTK's
//   focus moves while an entry field has the focus), Escape and the close
//   button (Close), and the window becoming active (Activated). A procedure
//   may destroy its dialog while handling one: the handlers touch nothing
//   after DialogEvent, and find the dialog by id, never by a kept pointer.
// - GTK gives no focus to a disabled widget; a control asked to take the
//   focus while disabled takes it when it is enabled again (the command
//   dialog's entry field after each command).
// - The modal dialog is transient for the frame and a dialog window; the
//   modeless ones are ordinary toplevel windows, not tied to the frame (not
//   kept above it, not minimized with it).
// - Positions are the outer frame's lower-left corner on the screen, counted
//   from the screen's lower-left corner. While a dialog is hidden the view
//   keeps the position it was last given or had; a dialog shown at a position
//   is moved there with the frame window's decorations as an estimate of its
//   own, and put right once it is mapped and its own are known.
#include "gtk/gtk_dialogs.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cassert>
#include <map>
#include <memory>
#include <string>

#include "gtk/gtk_window.h"

namespace {

struct ControlWidgets {
    const DialogControl *spec = nullptr;
    GtkWidget *outer = nullptr; // what sits on the layout
    GtkWidget *inner = nullptr; // the widget itself (the tree view inside its scroller)
    GtkListStore *store = nullptr;
};

struct GtkDialogState {
    const DialogSpec *spec = nullptr;
    GtkWidget *window = nullptr;
    GtkWidget *layout = nullptr; // the GtkLayout the controls sit on
    std::map<int32_t, ControlWidgets> controls;
    int setting = 0; // > 0 while the view changes widgets itself
    bool placed = false;
    int32_t placeX = 0, placeY = 0; // the lower-left corner it is to have or last had
    bool correcting = false;        // moved with estimated decorations
    int32_t pendingFocus = -1;      // a disabled control asked to take the focus
};

// Window thread only.
std::map<int32_t, std::unique_ptr<GtkDialogState>> dialogs;
bool cssAdded = false;

// Entries and buttons of the dialogs give up the theme's vertical padding
// and minimum height, so that they fit the tables' rectangles.
constexpr char kDialogCss[] =
    ".terrova-dialog entry { min-height: 0; padding-top: 1px; padding-bottom: 1px; }"
    ".terrova-dialog button { min-height: 0; padding-top: 1px; padding-bottom: 1px; }";

// Marks the view's own changes of widget state, so that the handlers do not
// report them as the user's.
struct SettingGuard {
    explicit SettingGuard(GtkDialogState &d) : dialog(d) { dialog.setting++; }
    ~SettingGuard() { dialog.setting--; }
    SettingGuard(const SettingGuard &) = delete;
    SettingGuard &operator=(const SettingGuard &) = delete;
    GtkDialogState &dialog;
};

GtkDialogState *Find(int32_t dialog) {
    assert(GtkOnWindowThread());
    auto found = dialogs.find(dialog);
    return found != dialogs.end() ? found->second.get() : nullptr;
}

ControlWidgets *FindControlWidgets(int32_t dialog, int32_t control) {
    GtkDialogState *d = Find(dialog);
    if (d == nullptr) return nullptr;
    auto found = d->controls.find(control);
    return found != d->controls.end() ? &found->second : nullptr;
}

// Signal data: the dialog and control ids in one pointer-sized number.
gpointer Pack(int32_t dialog, int32_t control) {
    assert(control >= 0 && control < 65536 && dialog >= 0 && dialog < 32768);
    return GINT_TO_POINTER(dialog * 65536 + control);
}
void Unpack(gpointer data, int32_t &dialog, int32_t &control) {
    const int packed = GPOINTER_TO_INT(data);
    dialog = packed / 65536;
    control = packed % 65536;
}

// ---- Dialog units.

// The size of a dialog unit in Pango units times 4 (across) and 8 (down):
// the average character width and the character height of `widget`'s font.
struct UnitSize {
    int64_t charWidth = 0, charHeight = 0; // Pango units
    int32_t X(int32_t units) const {
        return static_cast<int32_t>((units * charWidth + 2 * PANGO_SCALE) / (4 * PANGO_SCALE));
    }
    int32_t Y(int32_t units) const {
        return static_cast<int32_t>((units * charHeight + 4 * PANGO_SCALE) / (8 * PANGO_SCALE));
    }
};

UnitSize FontUnits(GtkWidget *widget) {
    UnitSize u;
    PangoContext *context = gtk_widget_get_pango_context(widget);
    PangoFontMetrics *metrics = pango_context_get_metrics(context, nullptr, nullptr);
    u.charWidth = pango_font_metrics_get_approximate_char_width(metrics);
    u.charHeight = pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics);
    pango_font_metrics_unref(metrics);
    // A font without metrics: the common 8 x 16 pels.
    if (u.charWidth <= 0) u.charWidth = 8 * PANGO_SCALE;
    if (u.charHeight <= 0) u.charHeight = 16 * PANGO_SCALE;
    return u;
}

// ---- Screen positions.

int32_t ScreenHeight() {
    return gdk_window_get_height(gdk_get_default_root_window());
}

bool Mapped(const GtkDialogState &d) {
    return gtk_widget_get_mapped(d.window) && gtk_widget_get_window(d.window) != nullptr;
}

// The outer frame of a mapped toplevel in GDK screen coordinates.
GdkRectangle OuterFrame(GtkWidget *toplevel) {
    GdkRectangle extents{0, 0, 0, 0};
    gdk_window_get_frame_extents(gtk_widget_get_window(toplevel), &extents);
    return extents;
}

// The lower-left corner of a mapped dialog's frame, from the screen's
// lower-left corner.
void MappedCorner(const GtkDialogState &d, int32_t &x, int32_t &y) {
    const GdkRectangle outer = OuterFrame(d.window);
    x = outer.x;
    y = ScreenHeight() - (outer.y + outer.height);
}

// What the window manager adds to a toplevel's height, when the toplevel is
// mapped; else 0.
int32_t AddedHeight(GtkWidget *toplevel) {
    if (toplevel == nullptr || !gtk_widget_get_mapped(toplevel)) return 0;
    GdkWindow *window = gtk_widget_get_window(toplevel);
    if (window == nullptr) return 0;
    return std::max(OuterFrame(toplevel).height - gdk_window_get_height(window), 0);
}

// Moves the dialog's frame so that its lower-left corner is at the wanted
// place: with its own decorations when mapped, else with the frame window's
// as an estimate (put right once mapped).
void ApplyPlace(GtkDialogState &d) {
    if (!d.placed) return;
    int32_t outerHeight;
    if (Mapped(d)) {
        outerHeight = OuterFrame(d.window).height;
        d.correcting = false;
    } else {
        int height = 0;
        gtk_window_get_size(GTK_WINDOW(d.window), nullptr, &height);
        outerHeight = height + AddedHeight(GtkFrameWidget());
        d.correcting = true;
    }
    gtk_window_move(GTK_WINDOW(d.window), d.placeX, ScreenHeight() - d.placeY - outerHeight);
}

// ---- Events.

gboolean OnMapped(GtkWidget *, GdkEvent *, gpointer data) {
    int32_t dialog, control;
    Unpack(data, dialog, control);
    GtkDialogState *d = Find(dialog);
    if (d == nullptr || !d->correcting || !Mapped(*d)) return FALSE;
    int32_t x, y;
    MappedCorner(*d, x, y);
    if (x != d->placeX || y != d->placeY)
        ApplyPlace(*d);
    else
        d->correcting = false;
    return FALSE;
}

void OnClicked(GtkButton *, gpointer data) {
    int32_t dialog, control;
    Unpack(data, dialog, control);
    GtkDialogState *d = Find(dialog);
    if (d == nullptr || d->setting) return;
    DialogEvent(dialog, control, DialogEventKind::Command);
}

void OnToggled(GtkToggleButton *button, gpointer data) {
    int32_t dialog, control;
    Unpack(data, dialog, control);
    GtkDialogState *d = Find(dialog);
    if (d == nullptr || d->setting) return;
    // A radio button that the user's choice of another one cleared is no event.
    if (GTK_IS_RADIO_BUTTON(button) && !gtk_toggle_button_get_active(button)) return;
    DialogEvent(dialog, control, DialogEventKind::Toggled);
}

// The row of a tree path in a flat list, or -1.
int32_t RowOf(GtkTreePath *path) {
    if (path == nullptr || gtk_tree_path_get_depth(path) < 1) return -1;
    return gtk_tree_path_get_indices(path)[0];
}

void OnSelectionChanged(GtkTreeSelection *selection, gpointer data) {
    int32_t dialog, control;
    Unpack(data, dialog, control);
    GtkDialogState *d = Find(dialog);
    if (d == nullptr || d->setting) return;
    GtkTreeModel *model = nullptr;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(selection, &model, &iter)) return;
    GtkTreePath *path = gtk_tree_model_get_path(model, &iter);
    const int32_t row = RowOf(path);
    gtk_tree_path_free(path);
    if (row >= 0) DialogEvent(dialog, control, DialogEventKind::ListSelect, row);
}

void OnRowActivated(GtkTreeView *, GtkTreePath *path, GtkTreeViewColumn *, gpointer data) {
    int32_t dialog, control;
    Unpack(data, dialog, control);
    GtkDialogState *d = Find(dialog);
    const int32_t row = RowOf(path);
    if (d == nullptr || d->setting || row < 0) return;
    DialogEvent(dialog, control, DialogEventKind::ListEnter, row);
}

gboolean OnDelete(GtkWidget *, GdkEvent *, gpointer data) {
    int32_t dialog, control;
    Unpack(data, dialog, control);
    if (Find(dialog)) DialogEvent(dialog, 0, DialogEventKind::Close);
    return TRUE; // the procedure hides or destroys the dialog
}

// Escape closes; Up and Down go to the procedure (the command dialog's
// history), and are kept from GTK while an entry field has the focus, where
// GTK would move the focus to another control.
gboolean OnKeyPress(GtkWidget *window, GdkEventKey *event, gpointer data) {
    int32_t dialog, control;
    Unpack(data, dialog, control);
    if (Find(dialog) == nullptr) return FALSE;
    constexpr GdkModifierType kModifiers =
        GdkModifierType(GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SHIFT_MASK);
    if ((event->state & kModifiers) != 0) return FALSE;
    switch (event->keyval) {
    case GDK_KEY_Escape:
        DialogEvent(dialog, 0, DialogEventKind::Close);
        return TRUE;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down: {
        GtkWidget *focus = gtk_window_get_focus(GTK_WINDOW(window));
        const bool inEntry = focus != nullptr && GTK_IS_ENTRY(focus);
        const bool up = event->keyval == GDK_KEY_Up || event->keyval == GDK_KEY_KP_Up;
        DialogEvent(dialog, 0, up ? DialogEventKind::KeyUp : DialogEventKind::KeyDown);
        return inEntry ? TRUE : FALSE;
    }
    default:
        return FALSE;
    }
}

void OnActiveChanged(GObject *window, GParamSpec *, gpointer data) {
    int32_t dialog, control;
    Unpack(data, dialog, control);
    if (Find(dialog) == nullptr || !gtk_window_is_active(GTK_WINDOW(window))) return;
    DialogEvent(dialog, 0, DialogEventKind::Activated);
}

// ---- Building.

// The widget of one control, with its signals; `group` is the previous radio
// button of the same group, or nullptr.
ControlWidgets MakeControl(int32_t dialog, const DialogControl &c, GtkWidget *group) {
    ControlWidgets w;
    w.spec = &c;
    const gpointer data = Pack(dialog, c.id);
    switch (c.kind) {
    case ControlKind::StaticText: {
        GtkWidget *label = gtk_label_new(c.text);
        // Its natural width is its rectangle's, never the width of its text
        // on one line, which would widen the dialog.
        gtk_label_set_max_width_chars(GTK_LABEL(label), 1);
        const float x = (c.flags & kRightAligned) ? 1.0f : 0.0f;
        if (c.flags & kWordWrap) {
            gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
            gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD);
            gtk_label_set_xalign(GTK_LABEL(label), x);
            gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
        } else {
            gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
            gtk_label_set_xalign(GTK_LABEL(label), x);
            gtk_label_set_yalign(GTK_LABEL(label), 0.5f);
        }
        w.outer = w.inner = label;
        break;
    }
    case ControlKind::GroupBox:
        w.outer = w.inner = gtk_frame_new(c.text);
        break;
    case ControlKind::Entry: {
        GtkWidget *entry = gtk_entry_new();
        gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
        if (c.limit > 0) gtk_entry_set_max_length(GTK_ENTRY(entry), c.limit);
        gtk_entry_set_text(GTK_ENTRY(entry), c.text);
        gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
        w.outer = w.inner = entry;
        break;
    }
    case ControlKind::ListBox: {
        w.store = gtk_list_store_new(1, G_TYPE_STRING);
        GtkWidget *tree = gtk_tree_view_new_with_model(GTK_TREE_MODEL(w.store));
        g_object_unref(w.store); // the tree view holds it
        gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(tree), FALSE);
        GtkCellRenderer *renderer = gtk_cell_renderer_text_new();
        gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(tree), -1, "", renderer, "text",
                                                    0, nullptr);
        GtkTreeSelection *selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(tree));
        gtk_tree_selection_set_mode(selection, GTK_SELECTION_SINGLE);
        g_signal_connect(selection, "changed", G_CALLBACK(OnSelectionChanged), data);
        g_signal_connect(tree, "row-activated", G_CALLBACK(OnRowActivated), data);
        GtkWidget *scroller = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER,
                                       GTK_POLICY_AUTOMATIC);
        gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
        gtk_container_add(GTK_CONTAINER(scroller), tree);
        w.outer = scroller;
        w.inner = tree;
        break;
    }
    case ControlKind::RadioButton:
        w.outer = w.inner =
            group ? gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(group), c.text)
                  : gtk_radio_button_new_with_label(nullptr, c.text);
        g_signal_connect(w.inner, "toggled", G_CALLBACK(OnToggled), data);
        break;
    case ControlKind::CheckBox:
        w.outer = w.inner = gtk_check_button_new_with_label(c.text);
        g_signal_connect(w.inner, "toggled", G_CALLBACK(OnToggled), data);
        break;
    case ControlKind::PushButton:
        w.outer = w.inner = gtk_button_new_with_label(c.text);
        gtk_widget_set_can_default(w.inner, TRUE);
        g_signal_connect(w.inner, "clicked", G_CALLBACK(OnClicked), data);
        break;
    }
    return w;
}

// Puts a control on the dialog's layout at its rectangle; a widget that
// needs more height than the rectangle has is centred on it.
void PlaceControl(GtkDialogState &d, const UnitSize &u, ControlWidgets &w) {
    const DialogControl &c = *w.spec;
    const int32_t left = u.X(c.x), right = u.X(c.x + c.width);
    const int32_t top = u.Y(d.spec->height - (c.y + c.height)), bottom = u.Y(d.spec->height - c.y);
    const int32_t width = std::max(right - left, 1), height = std::max(bottom - top, 1);
    gtk_widget_set_size_request(w.outer, width, height);
    gtk_layout_put(GTK_LAYOUT(d.layout), w.outer, left, top);
    int needed = 0;
    gtk_widget_get_preferred_height_for_width(w.outer, width, &needed, nullptr);
    if (needed > height)
        gtk_layout_move(GTK_LAYOUT(d.layout), w.outer, left, top - (needed - height) / 2);
}

void AddDialogCss(GtkWidget *window) {
    if (cssAdded) return;
    GtkCssProvider *css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, kDialogCss, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(window),
                                              GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
    cssAdded = true;
}

int Create(const DialogSpec &spec) {
    assert(GtkOnWindowThread());
    if (Find(spec.id) != nullptr) return -1; // created already
    auto d = std::make_unique<GtkDialogState>();
    d->spec = &spec;
    const gpointer data = Pack(spec.id, 0);
    GtkWindow *window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    d->window = GTK_WIDGET(window);
    AddDialogCss(d->window);
    gtk_style_context_add_class(gtk_widget_get_style_context(d->window), "terrova-dialog");
    gtk_window_set_title(window, spec.title);
    gtk_window_set_resizable(window, FALSE);
    GtkWidget *frame = GtkFrameWidget();
    if (frame) {
        GList *icons = gtk_window_get_icon_list(GTK_WINDOW(frame));
        if (icons) {
            gtk_window_set_icon_list(window, icons);
            g_list_free(icons);
        }
    }
    if (spec.modal) {
        // Owned by the frame, which it blocks while shown.
        gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
        if (frame) gtk_window_set_transient_for(window, GTK_WINDOW(frame));
        gtk_window_set_modal(window, TRUE);
        gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
    }
    // A modeless dialog is a window of its own on the desktop, not tied to
    // the frame (not kept above it, not minimized with it).

    d->layout = gtk_layout_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(window), d->layout);
    const UnitSize u = FontUnits(d->layout);
    gtk_widget_set_size_request(d->layout, u.X(spec.width), u.Y(spec.height));
    gtk_layout_set_size(GTK_LAYOUT(d->layout), static_cast<guint>(u.X(spec.width)),
                        static_cast<guint>(u.Y(spec.height)));
    gtk_widget_show(d->layout);

    GtkWidget *previousRadio = nullptr;
    GtkWidget *defaultButton = nullptr;
    for (const DialogControl &c : spec.controls) {
        const bool joins = c.kind == ControlKind::RadioButton && (c.flags & kGroupStart) == 0;
        ControlWidgets w = MakeControl(spec.id, c, joins ? previousRadio : nullptr);
        previousRadio = c.kind == ControlKind::RadioButton ? w.inner : nullptr;
        if (c.kind == ControlKind::PushButton && (c.flags & kDefaultButton))
            defaultButton = w.inner;
        PlaceControl(*d, u, w);
        if ((c.flags & (kHidden | kNeverVisible)) == 0) gtk_widget_show_all(w.outer);
        if (c.flags & kDisabled) gtk_widget_set_sensitive(w.outer, FALSE);
        d->controls[c.id] = w;
    }
    if (defaultButton) gtk_window_set_default(window, defaultButton);

    g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), data);
    g_signal_connect(window, "key-press-event", G_CALLBACK(OnKeyPress), data);
    g_signal_connect(window, "notify::is-active", G_CALLBACK(OnActiveChanged), data);
    g_signal_connect(window, "map-event", G_CALLBACK(OnMapped), data);
    gtk_widget_add_events(d->window, GDK_STRUCTURE_MASK);
    dialogs[spec.id] = std::move(d);
    return 0;
}

void Destroy(int32_t dialog) {
    auto found = dialogs.find(dialog);
    if (found == dialogs.end()) return;
    GtkWidget *window = found->second->window;
    dialogs.erase(found); // the handlers find no dialog from here on
    gtk_widget_destroy(window);
}

// Remembers where a mapped dialog is, before it is hidden.
void KeepPlace(GtkDialogState &d) {
    if (!Mapped(d)) return;
    MappedCorner(d, d.placeX, d.placeY);
    d.placed = true;
    d.correcting = false;
}

void ShowDialog(int32_t dialog, bool shown) {
    GtkDialogState *d = Find(dialog);
    if (d == nullptr) return;
    if (!shown) {
        KeepPlace(*d);
        gtk_widget_hide(d->window);
        return;
    }
    if (!Mapped(*d)) ApplyPlace(*d);
    gtk_widget_show(d->window);
    gtk_window_present(GTK_WINDOW(d->window));
}

void Dismiss(int32_t dialog) {
    ShowDialog(dialog, false);
}

void SetText(int32_t dialog, int32_t control, std::string_view text) {
    ControlWidgets *w = FindControlWidgets(dialog, control);
    if (w == nullptr) return;
    SettingGuard guard(*Find(dialog));
    const std::string value(text);
    switch (w->spec->kind) {
    case ControlKind::StaticText:
        gtk_label_set_text(GTK_LABEL(w->inner), value.c_str());
        break;
    case ControlKind::GroupBox:
        gtk_frame_set_label(GTK_FRAME(w->inner), value.c_str());
        break;
    case ControlKind::Entry:
        gtk_entry_set_text(GTK_ENTRY(w->inner), value.c_str());
        gtk_editable_set_position(GTK_EDITABLE(w->inner), -1);
        break;
    case ControlKind::ListBox:
        break;
    case ControlKind::RadioButton:
    case ControlKind::CheckBox:
    case ControlKind::PushButton:
        gtk_button_set_label(GTK_BUTTON(w->inner), value.c_str());
        break;
    }
}

std::string Text(int32_t dialog, int32_t control) {
    ControlWidgets *w = FindControlWidgets(dialog, control);
    if (w == nullptr) return {};
    const char *text = nullptr;
    switch (w->spec->kind) {
    case ControlKind::StaticText:
        text = gtk_label_get_text(GTK_LABEL(w->inner));
        break;
    case ControlKind::GroupBox:
        text = gtk_frame_get_label(GTK_FRAME(w->inner));
        break;
    case ControlKind::Entry:
        text = gtk_entry_get_text(GTK_ENTRY(w->inner));
        break;
    case ControlKind::ListBox:
        break;
    case ControlKind::RadioButton:
    case ControlKind::CheckBox:
    case ControlKind::PushButton:
        text = gtk_button_get_label(GTK_BUTTON(w->inner));
        break;
    }
    return text ? std::string(text) : std::string();
}

// A radio button set on clears the others of its group (GTK does that); a
// radio button cannot be set off by itself, as in a GTK group one is always on.
void SetChecked(int32_t dialog, int32_t control, bool on) {
    ControlWidgets *w = FindControlWidgets(dialog, control);
    if (w == nullptr || !GTK_IS_TOGGLE_BUTTON(w->inner)) return;
    SettingGuard guard(*Find(dialog));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w->inner), on);
}

bool Checked(int32_t dialog, int32_t control) {
    ControlWidgets *w = FindControlWidgets(dialog, control);
    return w != nullptr && GTK_IS_TOGGLE_BUTTON(w->inner) &&
           gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w->inner));
}

// A control enabled that was asked to take the focus while disabled takes it now.
void EnableControl(int32_t dialog, int32_t control, bool enabled) {
    ControlWidgets *w = FindControlWidgets(dialog, control);
    if (w == nullptr) return;
    gtk_widget_set_sensitive(w->outer, enabled);
    GtkDialogState *d = Find(dialog);
    if (enabled && d->pendingFocus == control) {
        d->pendingFocus = -1;
        gtk_widget_grab_focus(w->inner);
    }
}

void ShowControl(int32_t dialog, int32_t control, bool shown) {
    ControlWidgets *w = FindControlWidgets(dialog, control);
    if (w == nullptr) return;
    if (shown && (w->spec->flags & kNeverVisible) == 0)
        gtk_widget_show_all(w->outer);
    else
        gtk_widget_hide(w->outer);
}

void SetDefault(int32_t dialog, int32_t control) {
    ControlWidgets *w = FindControlWidgets(dialog, control);
    if (w == nullptr || w->spec->kind != ControlKind::PushButton) return;
    gtk_window_set_default(GTK_WINDOW(Find(dialog)->window), w->inner);
}

// GTK gives no focus to a disabled widget; the focus asked for one is given
// when it is enabled (a command dialog's entry field gets it back when the
// command is done), unless another control is asked for meanwhile.
void Focus(int32_t dialog, int32_t control) {
    ControlWidgets *w = FindControlWidgets(dialog, control);
    if (w == nullptr) return;
    GtkDialogState *d = Find(dialog);
    if (!gtk_widget_is_sensitive(w->inner)) {
        d->pendingFocus = control;
        return;
    }
    d->pendingFocus = -1;
    gtk_widget_grab_focus(w->inner);
}

void SetListItems(int32_t dialog, int32_t control, std::span<const std::string_view> items) {
    ControlWidgets *w = FindControlWidgets(dialog, control);
    if (w == nullptr || w->store == nullptr) return;
    SettingGuard guard(*Find(dialog));
    gtk_list_store_clear(w->store);
    for (std::string_view item : items) {
        const std::string text(item);
        GtkTreeIter iter;
        gtk_list_store_append(w->store, &iter);
        gtk_list_store_set(w->store, &iter, 0, text.c_str(), -1);
    }
}

int Position(int32_t dialog, int32_t &x, int32_t &y) {
    GtkDialogState *d = Find(dialog);
    if (d == nullptr) return -1;
    if (Mapped(*d) && !d->correcting) {
        MappedCorner(*d, x, y);
        return 0;
    }
    if (!d->placed) return -1;
    x = d->placeX;
    y = d->placeY;
    return 0;
}

void Move(int32_t dialog, int32_t x, int32_t y) {
    GtkDialogState *d = Find(dialog);
    if (d == nullptr) return;
    d->placed = true;
    d->placeX = x;
    d->placeY = y;
    ApplyPlace(*d);
}

constexpr DialogViewOps kGtkDialogView = {
    .create = Create,
    .destroy = Destroy,
    .showDialog = ShowDialog,
    .dismiss = Dismiss,
    .setText = SetText,
    .text = Text,
    .setChecked = SetChecked,
    .checked = Checked,
    .enableControl = EnableControl,
    .showControl = ShowControl,
    .setDefault = SetDefault,
    .focus = Focus,
    .setListItems = SetListItems,
    .position = Position,
    .move = Move,
};

} // namespace

const DialogViewOps *GtkDialogView() {
    return &kGtkDialogView;
}
