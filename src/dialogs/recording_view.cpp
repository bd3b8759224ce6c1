// The dialog view kept in memory (see recording_view.h).
#include "dialogs/recording_view.h"

namespace {

// One record per created dialog id; Destroy erases it, RecordingReset empties the map, and Dismiss
// keeps it.
std::map<int32_t, RecordedDialog> dialogs; // window thread only

// Every operation goes through this, so a call naming a dialog that was never created, or was
// destroyed, does nothing.
RecordedDialog *Created(int32_t dialog) {
    auto found = dialogs.find(dialog);
    return found != dialogs.end() && found->second.created ? &found->second : nullptr;
}

RecordedControl *Control(int32_t dialog, int32_t control) {
    RecordedDialog *d = Created(dialog);
    if (d == nullptr) return nullptr;
    auto found = d->controls.find(control);
    return found != d->controls.end() ? &found->second : nullptr;
}

const DialogControl *Spec(int32_t dialog, int32_t control) {
    const DialogSpec *spec = FindDialogSpec(dialog);
    return spec ? FindControl(*spec, control) : nullptr;
}

// Replaces any earlier record of the same id, so texts, checks, position, focus and dismiss count
// start afresh. A control starts enabled unless kDisabled and shown unless kHidden or
// kNeverVisible: Track (862) starts disabled, Halt Macro (905) hidden. The last kDefaultButton
// becomes the default; always returns 0.
int Create(const DialogSpec &spec) {
    RecordedDialog d;
    d.created = true;
    for (const DialogControl &c : spec.controls) {
        RecordedControl control;
        control.text = c.text;
        control.enabled = (c.flags & kDisabled) == 0;
        control.shown = (c.flags & (kHidden | kNeverVisible)) == 0;
        d.controls[c.id] = control;
        if (c.flags & kDefaultButton) d.defaultButton = c.id;
    }
    dialogs[spec.id] = d;
    return 0;
}

void Destroy(int32_t dialog) {
    dialogs.erase(dialog);
}

void ShowDialog(int32_t dialog, bool shown) {
    if (RecordedDialog *d = Created(dialog)) d->shown = shown;
}

// Counts each dismiss, so tests can tell a dismiss from a plain hide through ShowDialog.
void Dismiss(int32_t dialog) {
    if (RecordedDialog *d = Created(dialog)) {
        d->shown = false;
        d->dismissCount++;
    }
}

void SetText(int32_t dialog, int32_t control, std::string_view text) {
    if (RecordedControl *c = Control(dialog, control)) c->text.assign(text);
}

std::string Text(int32_t dialog, int32_t control) {
    RecordedControl *c = Control(dialog, control);
    return c ? c->text : std::string();
}

// A radio button selected clears the others of its group.
void SetChecked(int32_t dialog, int32_t control, bool on) {
    RecordedControl *c = Control(dialog, control);
    const DialogSpec *spec = FindDialogSpec(dialog);
    if (c == nullptr || spec == nullptr) return;
    const DialogControl *entry = FindControl(*spec, control);
    // Only selecting a radio button touches its group; clearing a button or ticking a check box
    // changes that control alone. entry is found because records exist only for ids of the table.
    if (on && entry->kind == ControlKind::RadioButton) {
        // The group: back to its start, then on while radio buttons follow.
        std::size_t at = static_cast<std::size_t>(entry - spec->controls.data());
        // Walks back to a kGroupStart or to just after a control that is not a radio button, then
        // forward over radio buttons up to the next kGroupStart. In the time zone table, selecting
        // 712 walks back to 710, clears 710 to 714 (the unseen 713 too) and stops at OK (720).
        std::size_t first = at;
        while (first > 0 && (spec->controls[first].flags & kGroupStart) == 0 &&
               spec->controls[first - 1].kind == ControlKind::RadioButton)
            first--;
        for (std::size_t i = first;
             i < spec->controls.size() && spec->controls[i].kind == ControlKind::RadioButton &&
             (i == first || (spec->controls[i].flags & kGroupStart) == 0);
             i++)
            dialogs[dialog].controls[spec->controls[i].id].checked = false;
    }
    // Set after the loop, which cleared this button too.
    c->checked = on;
}

bool Checked(int32_t dialog, int32_t control) {
    RecordedControl *c = Control(dialog, control);
    return c && c->checked;
}

void EnableControl(int32_t dialog, int32_t control, bool enabled) {
    if (RecordedControl *c = Control(dialog, control)) c->enabled = enabled;
}

// A kNeverVisible control stays hidden whatever is asked, like the time zone dialog's 713.
void ShowControl(int32_t dialog, int32_t control, bool shown) {
    const DialogControl *entry = Spec(dialog, control);
    if (RecordedControl *c = Control(dialog, control))
        c->shown = shown && (entry->flags & kNeverVisible) == 0;
}

void SetDefault(int32_t dialog, int32_t control) {
    if (Control(dialog, control)) Created(dialog)->defaultButton = control;
}

void Focus(int32_t dialog, int32_t control) {
    if (Control(dialog, control)) Created(dialog)->focus = control;
}

void SetListItems(int32_t dialog, int32_t control, std::span<const std::string_view> items) {
    if (RecordedControl *c = Control(dialog, control)) c->items.assign(items.begin(), items.end());
}

int Position(int32_t dialog, int32_t &x, int32_t &y) {
    RecordedDialog *d = Created(dialog);
    if (d == nullptr) return -1;
    x = d->x;
    y = d->y;
    return 0;
}

void Move(int32_t dialog, int32_t x, int32_t y) {
    if (RecordedDialog *d = Created(dialog)) {
        d->x = x;
        d->y = y;
    }
}

// A namespace-scope constant, so the pointer RecordingDialogView returns stays valid for the whole
// run.
constexpr DialogViewOps kRecordingView = {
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

// A control the user can reach: in a shown dialog, enabled and visible.
RecordedControl *Reachable(int32_t dialog, int32_t control, ControlKind kind) {
    // What a user could click: the dialog shown, the control enabled and shown and of the asked
    // kind; otherwise nullptr, and the User calls return -1 without an event.
    RecordedDialog *d = Created(dialog);
    RecordedControl *c = Control(dialog, control);
    const DialogControl *entry = Spec(dialog, control);
    if (d == nullptr || !d->shown || c == nullptr || !c->enabled || !c->shown) return nullptr;
    return entry->kind == kind ? c : nullptr;
}

} // namespace

const DialogViewOps *RecordingDialogView() {
    return &kRecordingView;
}

void RecordingReset() {
    dialogs.clear();
}

// A copy; a default record for an id never created or already destroyed.
RecordedDialog RecordedDialogState(int32_t dialog) {
    auto found = dialogs.find(dialog);
    return found != dialogs.end() ? found->second : RecordedDialog{};
}

RecordedControl RecordedControlState(int32_t dialog, int32_t control) {
    RecordedControl *c = Control(dialog, control);
    return c ? *c : RecordedControl{};
}

// Only the text changes, cut to the table's limit (200 for the command entry, 4 for the time zone
// abbreviation); no event is sent, so the procedure sees the text only when it reads the field.
int UserType(int32_t dialog, int32_t control, std::string_view text) {
    RecordedControl *c = Reachable(dialog, control, ControlKind::Entry);
    if (c == nullptr) return -1;
    const auto limit = static_cast<std::size_t>(Spec(dialog, control)->limit);
    c->text.assign(text.substr(0, limit));
    return 0;
}

// Kinds are tried in the order push button, check box, radio button. A check box flips before
// Toggled is sent, as a real one toggles itself; a radio button goes through SetChecked so its
// group is cleared first. The result is DialogEvent's.
int UserClick(int32_t dialog, int32_t control) {
    if (Reachable(dialog, control, ControlKind::PushButton))
        return DialogEvent(dialog, control, DialogEventKind::Command);
    if (RecordedControl *c = Reachable(dialog, control, ControlKind::CheckBox)) {
        c->checked = !c->checked;
        return DialogEvent(dialog, control, DialogEventKind::Toggled);
    }
    if (Reachable(dialog, control, ControlKind::RadioButton)) {
        SetChecked(dialog, control, true);
        return DialogEvent(dialog, control, DialogEventKind::Toggled);
    }
    return -1;
}

// The index must lie within the items last set by SetListItems. ListEnter follows only if the
// dialog is still created after ListSelect was handled, and its result replaces ListSelect's.
int UserChoose(int32_t dialog, int32_t control, int32_t index, bool enter) {
    RecordedControl *c = Reachable(dialog, control, ControlKind::ListBox);
    if (c == nullptr || index < 0 || static_cast<std::size_t>(index) >= c->items.size()) return -1;
    int result = DialogEvent(dialog, control, DialogEventKind::ListSelect, index);
    if (enter && Created(dialog))
        result = DialogEvent(dialog, control, DialogEventKind::ListEnter, index);
    return result;
}

// Dialog-wide events carry control 0; a hidden dialog gets none.
int UserEvent(int32_t dialog, DialogEventKind kind) {
    RecordedDialog *d = Created(dialog);
    if (d == nullptr || !d->shown) return -1;
    return DialogEvent(dialog, 0, kind);
}
