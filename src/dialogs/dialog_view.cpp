// The dialogs' control tables, the event dispatch and the calls into the view
// (see dialog_view.h).
#include "dialogs/dialog_view.h"

#include "dialogs/calculator.h"
#include "dialogs/command_dialog.h"
#include "dialogs/time_zone_dialog.h"

namespace {

using K = ControlKind;

// Time zone: modal, owned by the frame.
constexpr DialogControl kTimeZoneControls[] = {
    {701, K::ListBox, "", 8, 7, 45, 137, 0, 0},
    {702, K::StaticText,
     "Please select a time zone from the list.  Or, enter your local winter offset from GMT, "
     "select current daylight saving hours if needed, and enter time zone abbreviation:",
     63, 104, 155, 40, 0, kLeftAligned | kWordWrap},
    {703, K::Entry, "0", 65, 88, 32, 8, 6, 0},
    {704, K::StaticText, "[+/-] hours:minutes ahead of GMT", 106, 82, 112, 18, 0,
     kLeftAligned | kWordWrap},
    {705, K::Entry, "", 65, 27, 32, 8, 4, 0},
    {706, K::StaticText, "Time zone abbreviation (3 or 4 characters)", 106, 22, 112, 18, 0,
     kLeftAligned | kWordWrap},
    {710, K::RadioButton, "No daylight saving in effect", 63, 74, 155, 10, 0, kGroupStart},
    {711, K::RadioButton, "30 minutes of daylight saving", 63, 63, 155, 10, 0, 0},
    {712, K::RadioButton, "One hour of daylight saving", 63, 52, 155, 10, 0, 0},
    {713, K::RadioButton, "90 minutes <not visible>", 63, 0, 155, 10, 0, kNeverVisible},
    {714, K::RadioButton, "Two hours of daylight saving", 63, 41, 155, 10, 0, 0},
    {720, K::PushButton, "OK", 64, 6, 50, 13, 0, kDefaultButton},
    {721, K::PushButton, "Cancel", 168, 6, 50, 13, 0, 0},
};

// Position/distance calculator: modeless; output fields right-aligned.
constexpr DialogControl kCalculatorControls[] = {
    {811, K::StaticText,
     "Click Mouse Button 1 to select a new point, or double-click to set new base (fixed) "
     "point.",
     10, 93, 205, 23, 0, kLeftAligned | kWordWrap},
    {820, K::GroupBox, "Mouse position", 10, 75, 205, 21, 0, 0},
    {823, K::StaticText, "", 85, 79, 60, 8, 0, kRightAligned},
    {822, K::StaticText, "", 150, 79, 60, 8, 0, kRightAligned},
    {830, K::GroupBox, "Selected points", 10, 42, 205, 30, 0, 0},
    {831, K::StaticText, "", 15, 55, 65, 8, 0, kRightAligned},
    {833, K::StaticText, "", 85, 55, 60, 8, 0, kRightAligned},
    {832, K::StaticText, "", 150, 55, 60, 8, 0, kRightAligned},
    {841, K::StaticText, "", 15, 46, 65, 8, 0, kRightAligned},
    {843, K::StaticText, "", 85, 46, 60, 8, 0, kRightAligned},
    {842, K::StaticText, "", 150, 46, 60, 8, 0, kRightAligned},
    {851, K::StaticText, "", 10, 31, 65, 8, 0, kLeftAligned},
    {852, K::StaticText, "", 85, 31, 60, 8, 0, kRightAligned},
    {853, K::StaticText, "", 150, 31, 60, 8, 0, kRightAligned},
    {854, K::StaticText, "", 10, 21, 65, 8, 0, kLeftAligned},
    {855, K::StaticText, "", 85, 21, 60, 8, 0, kRightAligned},
    {856, K::StaticText, "", 150, 21, 60, 8, 0, kRightAligned},
    {861, K::PushButton, "Reset", 10, 4, 55, 13, 0, 0},
    {862, K::PushButton, "Track", 85, 4, 55, 13, 0, kDisabled},
    {863, K::PushButton, "Cancel", 160, 4, 55, 13, 0, kDefaultButton},
};

// Command dialog: modeless.
constexpr DialogControl kCommandControls[] = {
    {904, K::StaticText, "Startup command running...", 10, 39, 200, 8, 0, kLeftAligned},
    {901, K::Entry, "", 10, 24, 256, 8, 200, 0},
    {902, K::CheckBox, "Redraw after", 10, 6, 70, 10, 0, 0},
    {903, K::CheckBox, "Macros", 85, 6, 50, 10, 0, 0},
    {1, K::PushButton, "OK", 142, 4, 55, 14, 0, kDefaultButton},
    {2, K::PushButton, "Cancel", 212, 4, 55, 14, 0, 0},
    {905, K::PushButton, "Halt Macro", 212, 37, 55, 14, 0, kHidden},
};

// The dialogs' own sizes: the controls' extent and a margin.
constexpr DialogSpec kDialogs[] = {
    {kTimeZoneDialog, "Set Time Zone", 226, 150, true, kTimeZoneControls},
    {kCalculatorDialog, "Terrova Position/Distance Calculator", 225, 120, false,
     kCalculatorControls},
    {kCommandDialog, "Terrova command", 276, 55, false, kCommandControls},
};

// The procedure of each dialog.
using DialogProcedure = int (*)(int32_t control, DialogEventKind kind, int32_t index);
// Pairs a dialog id with its procedure; DialogEvent searches kRoutes in order and calls the first
// match.
struct DialogRoute {
    int32_t dialog;
    DialogProcedure procedure;
};
// Only these three dialogs receive events; an id not listed here gets -1 from DialogEvent.
constexpr DialogRoute kRoutes[] = {
    {kTimeZoneDialog, TimeZoneDialogEvent},
    {kCalculatorDialog, CalculatorEvent},
    {kCommandDialog, CommandDialogEvent},
};

// nullptr until SetDialogView; each View call below checks it, so with no view, writes are dropped
// and reads give "", false or -1.
const DialogViewOps *view = nullptr; // window thread only

} // namespace

// A linear search of kDialogs by id; nullptr for an unknown id, which makes ViewCreate return -1
// without reaching the view.
const DialogSpec *FindDialogSpec(int32_t dialog) {
    for (const DialogSpec &spec : kDialogs)
        if (spec.id == dialog) return &spec;
    return nullptr;
}

// Used by the recording view to learn a control's kind, flags and limit.
const DialogControl *FindControl(const DialogSpec &spec, int32_t control) {
    for (const DialogControl &entry : spec.controls)
        if (entry.id == control) return &entry;
    return nullptr;
}

// Returns the procedure's own result unchanged; -1 only when no route names the dialog, and then
// no procedure is called.
int DialogEvent(int32_t dialog, int32_t control, DialogEventKind kind, int32_t index) {
    for (const DialogRoute &route : kRoutes)
        if (route.dialog == dialog) return route.procedure(control, kind, index);
    return -1;
}

// Keeps the pointer itself, not a copy, so the operations table must outlive every later View
// call; nullptr turns them all off.
void SetDialogView(const DialogViewOps *ops) {
    view = ops;
}

const DialogViewOps *DialogView() {
    return view;
}

// Both the view and the table are needed; otherwise -1, the same as when the view's own create
// fails.
int ViewCreate(int32_t dialog) {
    const DialogSpec *spec = FindDialogSpec(dialog);
    if (view == nullptr || spec == nullptr) return -1;
    return view->create(*spec);
}

void ViewDestroy(int32_t dialog) {
    if (view) view->destroy(dialog);
}

// Shows or hides only; a modal dialog stays modal until ViewDismiss.
void ViewShowDialog(int32_t dialog, bool shown) {
    if (view) view->showDialog(dialog, shown);
}

// Unlike ViewShowDialog(dialog, false), this also ends a modal dialog's modality, as
// DialogViewOps::dismiss describes.
void ViewDismiss(int32_t dialog) {
    if (view) view->dismiss(dialog);
}

// The text is passed as a view, so a view must copy what it keeps; the recording view assigns it
// into its own string.
void ViewSetText(int32_t dialog, int32_t control, std::string_view text) {
    if (view) view->setText(dialog, control, text);
}

// An empty string, not an error, when no view is set; callers cannot tell this from an empty
// field.
std::string ViewText(int32_t dialog, int32_t control) {
    return view ? view->text(dialog, control) : std::string();
}

// For a radio button, true also clears the others of its group, as DialogViewOps describes.
void ViewSetChecked(int32_t dialog, int32_t control, bool on) {
    if (view) view->setChecked(dialog, control, on);
}

// false with no view, the same as an unticked box.
bool ViewChecked(int32_t dialog, int32_t control) {
    return view ? view->checked(dialog, control) : false;
}

void ViewEnable(int32_t dialog, int32_t control, bool enabled) {
    if (view) view->enableControl(dialog, control, enabled);
}

// The recording view never shows a kNeverVisible control, whatever is asked here.
void ViewShowControl(int32_t dialog, int32_t control, bool shown) {
    if (view) view->showControl(dialog, control, shown);
}

void ViewSetDefault(int32_t dialog, int32_t control) {
    if (view) view->setDefault(dialog, control);
}

void ViewFocus(int32_t dialog, int32_t control) {
    if (view) view->focus(dialog, control);
}

// The recording view copies the items into its own strings.
void ViewSetListItems(int32_t dialog, int32_t control, std::span<const std::string_view> items) {
    if (view) view->setListItems(dialog, control, items);
}

// -1 with no view, and then x and y are left as they were.
int ViewPosition(int32_t dialog, int32_t &x, int32_t &y) {
    return view ? view->position(dialog, x, y) : -1;
}

void ViewMove(int32_t dialog, int32_t x, int32_t y) {
    if (view) view->move(dialog, x, y);
}
