// The time zone's start-up read and dialog (see time_zone_dialog.h).
#include "dialogs/time_zone_dialog.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "commands/interpreter.h"
#include "diag/diag_print.h"
#include "model/display_settings.h"
#include "model/values.h"
#include "platform/no_value.h"
#include "platform/window_system.h"
#include "profile/profile_store.h"
#include "runtime/redraw.h"

namespace {

constexpr int32_t kDaylightButtons = 5; // 0, 30, 60, 90 (never visible) and 120 minutes
// The profile entry is at most 23 characters, so the read buffer is one longer for the terminator.
// A value written by ApplyZone fits: at most 7 offset characters, a space, "+2:00", a space and 4
// abbreviation characters make 18.
constexpr std::size_t kReadLimit = 23;  // the profile entry
// Field cuts typed text to these lengths before parsing, so a longer offset is judged by its first
// 7 characters.
constexpr std::size_t kOffsetReadLimit = 7;
constexpr std::size_t kAbbreviationReadLimit = 4;

// The lighting items and what OK switches on for each (besides sunlight).
constexpr int32_t kSunlightItem = 310;
// A lighting item of 0 switches on nothing. Any other item switches on sunlight, any but 310 adds
// space, and 340 adds starlight too, so 330 gets sunlight and space.
constexpr int32_t kStarlightItem = 340;

// The dialog's state. The offsets are those of its opening or of the list
// entry last chosen; the abbreviation is the list entry last chosen in any
// use of the dialog (empty until one is chosen).
struct ZoneDialogState {
    // Guards against creating the dialog twice; Finish and ResetTimeZoneDialog clear it.
    bool open = false;
    int32_t lightingItem = 0;
    int32_t offset = NO_VALUE; // seconds
    int32_t daylightMinutes = 0;
    std::string listAbbreviation;
};
// The only instance; every function below reads and writes it.
ZoneDialogState state;

bool AbbreviationFits(std::string_view text) {
    return text.size() == 3 || text.size() == 4;
}

// ZONEABBREV of a typed abbreviation: upper case when it has 3 or 4
// characters, else "???".
std::string ZoneAbbreviation(std::string text) {
    if (!AbbreviationFits(text)) return "???";
    for (char &c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The lowest checked button wins; with none checked the index is 0, meaning no daylight saving.
int32_t SelectedDaylightIndex() {
    for (int32_t i = 0; i < kDaylightButtons; i++)
        if (ViewChecked(kTimeZoneDialog, kFirstDaylightButton + i)) return i;
    return 0;
}

std::string Field(int32_t control, std::size_t limit) {
    return ViewText(kTimeZoneDialog, control).substr(0, limit);
}

// OK: the new zone written to the profile and set.
void ApplyZone() {
    // These are taken before SetTimeZone, so the redraw below happens only when the settings it
    // leaves really differ.
    const int32_t oldOffset = displaySettings.GMTOFFSET, oldDaylight = displaySettings.DAYOFFSET;
    const std::string abbreviation =
        ZoneAbbreviation(Field(kZoneAbbreviationField, kAbbreviationReadLimit));
    const std::string offsetText = Field(kZoneOffsetField, kOffsetReadLimit);
    const int32_t offset = ParseTime(offsetText);
    const int32_t minutes = 30 * SelectedDaylightIndex();
    char value[64];
    // The typed offset text is written as typed, not reformatted. For example "-5" with 60 minutes
    // and "est" gives "-5 +1:00 EST", and 30 minutes gives "+0:30".
    std::snprintf(value, sizeof value, "%s %+li:%02li %s", offsetText.c_str(),
                  static_cast<long>(minutes / 60), static_cast<long>(minutes % 60),
                  abbreviation.c_str());
    if (displaySettings.DIAG) DiagPrint("New timezone: %s\n", value);
    ProfileWrite(ProfileFile::System, "TimeZone", "Active", value);
    // The daylight part goes in as seconds: 60 minutes becomes 3600.
    SetTimeZone(TimeZoneValue{offset, minutes * 60, abbreviation});
    if (state.lightingItem != 0) {
        RunCommand("set sunlight on");
        if (state.lightingItem != kSunlightItem) RunCommand("set space on");
        if (state.lightingItem == kStarlightItem) RunCommand("set starlight on");
    }
    // A change of abbreviation alone does not redraw.
    if (displaySettings.GMTOFFSET != oldOffset || displaySettings.DAYOFFSET != oldDaylight)
        RequestRedraw();
}

// Ends the dialog with OK or Cancel.
void Finish(int32_t result) {
    // ApplyZone still reads the fields after the dismiss, so the destroy must come after it.
    ViewDismiss(kTimeZoneDialog);
    if (result == kZoneOk) ApplyZone();
    ViewDestroy(kTimeZoneDialog);
    state.open = false;
}

void ChooseListEntry(int32_t index) {
    const ListedZone &zone = kListedZones[index];
    // List minutes become seconds: EST's -300 gives -18000, shown as "-5:00".
    state.offset = zone.offsetMinutes * 60;
    state.daylightMinutes = zone.daylightMinutes;
    state.listAbbreviation = zone.abbreviation;
    // Button index is minutes / 30, so 60 minutes checks button 712.
    ViewSetChecked(kTimeZoneDialog, kFirstDaylightButton + zone.daylightMinutes / 30, true);
    ViewSetText(kTimeZoneDialog, kZoneOffsetField, FormatZoneOffset(state.offset));
    ViewSetText(kTimeZoneDialog, kZoneAbbreviationField, zone.abbreviation);
}

// OK (or any command but Cancel): a bad offset asks Retry or Cancel; a good
// one ends the dialog, the abbreviation of a list entry replaced by "???"
// when the offsets no longer fit it.
void PressOk(int32_t command) {
    if (displaySettings.DIAG) DiagPrint("TZDlg, got: %i\n", static_cast<int>(command));
    const std::string text = Field(kZoneOffsetField, kOffsetReadLimit);
    const int32_t offset = ParseTime(text);
    if (offset == NO_VALUE) {
        const std::string message =
            "'" + text +
            "' is not a valid time offset.\n\nPlease try another: it can be as simple as '-7' for "
            "seven hours west of Greenwich.  (Or select Cancel if you do not want to change the "
            "time zone.)";
        // The toolkit's own title: the box has none of its own.
        if (WsQuestion("", message.c_str(), WsQuestionButtons::RetryCancel, BoxIcon::Warning) ==
            WsAnswer::Cancel) {
            // Cancel in the box ends the dialog without applying anything.
            Finish(kZoneCancel);
            return;
        }
        // Retry leaves the dialog open with the offset field focused.
        ViewFocus(kTimeZoneDialog, kZoneOffsetField);
        return;
    }
    const int32_t minutes = 30 * SelectedDaylightIndex();
    const std::string abbreviation = Field(kZoneAbbreviationField, kAbbreviationReadLimit);
    if (SameWord(abbreviation, state.listAbbreviation) &&
        (offset != state.offset || minutes != state.daylightMinutes))
        ViewSetText(kTimeZoneDialog, kZoneAbbreviationField, "???");
    Finish(kZoneOk);
}

} // namespace

std::string FormatZoneOffset(int32_t seconds) {
    // The sign is printed apart from the magnitude, so -1800 gives "-0:30" and 19800 gives
    // "+5:30".
    const long magnitude = std::labs(static_cast<long>(seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%c%li:%02li", seconds < 0 ? '-' : '+', magnitude / 3600,
                  magnitude % 3600 / 60);
    return text;
}

int ReadStartupTimeZone(TimeZoneValue &zone) {
    std::array<char, kReadLimit + 1> buffer;
    if (ProfileRead(ProfileFile::System, "TimeZone", "Active", buffer) == 0) {
        if (displaySettings.DIAG) DiagPrint("No TimeZone in system.ini\n");
        // The operating system's zone at the present moment; this path returns 2.
        zone = SystemTimeZone(time(nullptr));
        DiagPrint("Time zone taken from the system: %s %s %s\n",
                  FormatZoneOffset(zone.gmtOffset).c_str(),
                  FormatZoneOffset(zone.dayOffset).c_str(), zone.abbreviation.c_str());
        return 2;
    }
    std::string line = buffer.data();
    const std::string offsetWord = NextWord(line), daylightWord = NextWord(line);
    const std::string abbreviation = NextWord(line);
    const int32_t offset = ParseTime(offsetWord), dayOffset = ParseTime(daylightWord);
    // Any bad word returns 0 and leaves `zone` as the caller had it.
    if (offset == NO_VALUE || dayOffset == NO_VALUE || !AbbreviationFits(abbreviation)) {
        DiagPrint("Invalid TimeZone.Active in system.ini\n");
        return 0;
    }
    zone = TimeZoneValue{offset, dayOffset, abbreviation};
    if (displaySettings.DIAG)
        DiagPrint("Got %li %li '%s' from system.ini\n", static_cast<long>(offset),
                  static_cast<long>(dayOffset), abbreviation.c_str());
    return 1;
}

void RunTimeZoneDialog(int32_t lightingItem) {
    if (state.open) {
        ViewShowDialog(kTimeZoneDialog, true);
        return;
    }
    // When creation fails the state stays closed, so a later call tries again.
    if (ViewCreate(kTimeZoneDialog) != 0) return;
    state.open = true;
    state.lightingItem = lightingItem;
    // The names follow kListedZones, so a list index is also a table index in TimeZoneDialogEvent.
    std::array<std::string_view, std::size(kListedZones)> names;
    for (std::size_t i = 0; i < names.size(); i++)
        names[i] = kListedZones[i].abbreviation;
    ViewSetListItems(kTimeZoneDialog, kZoneList, names);
    ViewSetText(kTimeZoneDialog, kZoneAbbreviationField, displaySettings.ZONEABBREV.Get());
    const int32_t dayOffset = displaySettings.DAYOFFSET;
    // DAYOFFSET 3600 gives index 2 (button 712); 5400 gives 3, the never-visible button; 9000
    // gives 5, which the next line turns into 0.
    int32_t index = dayOffset == NO_VALUE ? 0 : dayOffset / 1800;
    if (index < 0 || index >= kDaylightButtons) index = 0; // no button for it
    ViewSetChecked(kTimeZoneDialog, kFirstDaylightButton + index, true);
    const int32_t offset = displaySettings.GMTOFFSET;
    ViewSetText(kTimeZoneDialog, kZoneOffsetField,
                offset == NO_VALUE ? "+0:00" : FormatZoneOffset(offset));
    // The offsets of the opening, for the "???" rule.
    state.offset = ParseTime(Field(kZoneOffsetField, kOffsetReadLimit));
    // Reading the opening values back through the field and buttons makes them comparable with
    // what PressOk reads. An unknown offset shows "+0:00", so that is what gets stored.
    state.daylightMinutes = 30 * SelectedDaylightIndex();
    ViewShowDialog(kTimeZoneDialog, true);
    ViewFocus(kTimeZoneDialog, kZoneOffsetField);
}

int TimeZoneDialogEvent(int32_t control, DialogEventKind kind, int32_t index) {
    // The result is -1 only when no dialog is open; every handled or ignored event gives 0.
    if (!state.open) return -1;
    switch (kind) {
    case DialogEventKind::ListSelect:
    case DialogEventKind::ListEnter:
        // A selection outside the list is ignored.
        if (control != kZoneList || index < 0 ||
            index >= static_cast<int32_t>(std::size(kListedZones)))
            return 0;
        ChooseListEntry(index);
        // ListEnter chooses and then confirms at once; a list offset always parses, so no Retry
        // box appears.
        if (kind == DialogEventKind::ListEnter) PressOk(kZoneOk);
        return 0;
    case DialogEventKind::Command:
        // Every command but Cancel goes through the OK path.
        if (control == kZoneCancel)
            Finish(kZoneCancel);
        else
            PressOk(control);
        return 0;
    case DialogEventKind::Close:
        Finish(kZoneCancel); // closing the window changes nothing
        return 0;
    // Up, Down, activation and any other kind change nothing.
    default:
        return 0;
    }
}

bool TimeZoneDialogOpen() {
    return state.open;
}

void ResetTimeZoneDialog() {
    // The view is destroyed only when open. The reset then also forgets the remembered list
    // abbreviation and lighting item.
    if (state.open) ViewDestroy(kTimeZoneDialog);
    state = ZoneDialogState{};
}
