// The three dialogs (time zone, calculator, command dialog) as data and the
// narrow "dialog view" through which their procedures reach real widgets.
//
// Each dialog is described once, as a DialogSpec: its title, its size and
// every control with id, kind, text, position and size in dialog units
// (origin at the lower left of the dialog), input limit and style flags. A
// toolkit builds the widgets from that table, placing them by dialog units
// (a horizontal unit is a quarter of the dialog font's average character
// width, a vertical unit an eighth of its height), and finds them by id.
//
// The procedures (time_zone_dialog.h, calculator.h, command_dialog.h) are
// toolkit-free: the view forwards every user event by id through
// DialogEvent, and the procedures ask the view, through DialogViewOps, to
// set a field, select a radio button, enable, show or hide a control, move
// the focus, show, dismiss or move the dialog. The GTK backend implements
// the operations over real widgets; recording_view.h implements them in
// memory for tests and for programs without windows. With no view set every
// operation does nothing and reads give empty texts.
//
// Threads: the window thread only, for the view operations and DialogEvent.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Dialog ids (the resource numbers).
constexpr int32_t kTimeZoneDialog = 700;
constexpr int32_t kCalculatorDialog = 800;
constexpr int32_t kCommandDialog = 900;

enum class ControlKind {
    StaticText, // a label or an output field the procedure fills
    GroupBox,   // a frame with a title around other controls
    Entry,      // a one-line entry field; `limit` characters at most
    ListBox,    // a single-selection list; the procedure fills its items
    RadioButton,
    CheckBox, // toggles itself when clicked
    PushButton,
};

// Style flags of a control.
enum ControlFlag : uint32_t {
    kDefaultButton = 1u << 0, // the button Enter presses
    kGroupStart = 1u << 1,    // the first radio button of a group; the group runs to the
                              // next control that is not a radio button
    kHidden = 1u << 2,        // created hidden (shown later by the procedure)
    kNeverVisible = 1u << 3,  // exists and can be selected, but is never shown
    kDisabled = 1u << 4,      // created disabled
    kLeftAligned = 1u << 5,   // a static text's alignment (neither: the toolkit's default)
    kRightAligned = 1u << 6,  //
    kWordWrap = 1u << 7,      // the text wraps inside the control's rectangle
};

struct DialogControl {
    int32_t id;
    ControlKind kind;
    const char *text; // initial text, UTF-8
    int16_t x, y, width, height;
    int16_t limit; // entry fields: most characters the user can type; else 0
    uint32_t flags;
};

struct DialogSpec {
    int32_t id;
    const char *title;
    int16_t width, height; // dialog units
    bool modal;            // modal and owned by the frame; else modeless, parented to
                           // the desktop so it is not tied to the frame
    std::span<const DialogControl> controls;
};

// The table of a dialog, or nullptr for an unknown id.
const DialogSpec *FindDialogSpec(int32_t dialog);
// One control of a dialog's table, or nullptr.
const DialogControl *FindControl(const DialogSpec &spec, int32_t control);

// What the user did, as the view reports it.
enum class DialogEventKind {
    Command,    // a push button was pressed (Enter presses the default button)
    Toggled,    // a check box or radio button changed by the user
    ListSelect, // a list entry was selected; `index` says which
    ListEnter,  // Enter or a double click on a list entry; `index` says which
    KeyUp,      // the Up key was pressed in the dialog (not released)
    KeyDown,    // the Down key was pressed
    Close,      // the dialog's close button or Escape
    Activated,  // the dialog became the active window
};

// Hands an event to the procedure of `dialog`. Returns 0, or -1 for a dialog
// whose procedure does not run (unknown, or not created).
int DialogEvent(int32_t dialog, int32_t control, DialogEventKind kind, int32_t index = -1);

// The operations a view implements. Dialog and control ids are those of the
// tables; a call naming a dialog that is not created, or a control it does
// not have, does nothing (reads give "" and false). Coordinates of dialogs are
// screen pels from the screen's lower-left corner.
struct DialogViewOps {
    // Builds the dialog from its table, hidden. 0, or -1 when it cannot.
    int (*create)(const DialogSpec &spec);
    // Destroys the widgets of a created dialog.
    void (*destroy)(int32_t dialog);
    // Shows (raised) or hides the dialog. A modal dialog shown blocks input to
    // the frame until it is dismissed.
    void (*showDialog)(int32_t dialog, bool shown);
    // Ends the dialog's run: hides it and, for a modal one, ends its
    // modality. The widgets stay until destroy.
    void (*dismiss)(int32_t dialog);
    // The text of a field, label, button or the entry field (UTF-8).
    void (*setText)(int32_t dialog, int32_t control, std::string_view text);
    std::string (*text)(int32_t dialog, int32_t control);
    // Ticks a check box, or selects a radio button (clearing the others of
    // its group); false clears it. Hidden buttons can be selected.
    void (*setChecked)(int32_t dialog, int32_t control, bool on);
    bool (*checked)(int32_t dialog, int32_t control);
    // Enables or disables, shows or hides one control.
    void (*enableControl)(int32_t dialog, int32_t control, bool enabled);
    void (*showControl)(int32_t dialog, int32_t control, bool shown);
    // Makes a push button the default button; gives a control the focus.
    void (*setDefault)(int32_t dialog, int32_t control);
    void (*focus)(int32_t dialog, int32_t control);
    // Replaces the items of a list box.
    void (*setListItems)(int32_t dialog, int32_t control, std::span<const std::string_view> items);
    // Where the dialog's lower-left corner is; moves it there (size kept).
    // position returns 0, or -1 when it cannot tell.
    int (*position)(int32_t dialog, int32_t &x, int32_t &y);
    void (*move)(int32_t dialog, int32_t x, int32_t y);
};

// Chooses the view; nullptr for none. Before the dialogs are created.
void SetDialogView(const DialogViewOps *view);
const DialogViewOps *DialogView();

// The calls the procedures make: each goes to the view when one is set.
int ViewCreate(int32_t dialog);
void ViewDestroy(int32_t dialog);
void ViewShowDialog(int32_t dialog, bool shown);
void ViewDismiss(int32_t dialog);
void ViewSetText(int32_t dialog, int32_t control, std::string_view text);
std::string ViewText(int32_t dialog, int32_t control);
void ViewSetChecked(int32_t dialog, int32_t control, bool on);
bool ViewChecked(int32_t dialog, int32_t control);
void ViewEnable(int32_t dialog, int32_t control, bool enabled);
void ViewShowControl(int32_t dialog, int32_t control, bool shown);
void ViewSetDefault(int32_t dialog, int32_t control);
void ViewFocus(int32_t dialog, int32_t control);
void ViewSetListItems(int32_t dialog, int32_t control, std::span<const std::string_view> items);
int ViewPosition(int32_t dialog, int32_t &x, int32_t &y);
void ViewMove(int32_t dialog, int32_t x, int32_t y);
