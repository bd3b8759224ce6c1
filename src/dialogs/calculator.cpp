// The position/distance calculator (see calculator.h).
#include "dialogs/calculator.h"

#include <array>
#include <cstdio>
#include <string>

#include "commands/interpreter.h"
#include "diag/diag_print.h"
#include "geometry/projection.h"
#include "menus/menu_items.h"
#include "menus/menu_model.h"
#include "model/display_settings.h"
#include "model/graphics_list.h"
#include "model/values.h"
#include "platform/no_value.h"
#include "platform/window_system.h"
#include "profile/profile_store.h"
#include "runtime/messages.h"
#include "runtime/redraw.h"

namespace {

// Keeps the calculator dialog's state for up to two globe points, all in one static record used
// from the window thread. A first click fills point 1; the next fills point 2 and shows the
// distance between them from LLDIST. A later click moves point 2 into point 1, unless a base point
// is fixed, which then stays as point 1. The base point is written to the user profile under
// "Fixed", ReadStartupFixedPoint restores it and CalculatorReset deletes it. CalculatorTrack adds
// the last distance to running totals and draws that leg through RunCommand, while button events
// are only posted as messages.
constexpr std::size_t kFixedReadLimit = 59;
// Totals above this are shown as "lots of" and held just above it.
constexpr int32_t kLotsLimit = 1000000;
// Held just above the limit, so once a total is replaced by it, every later ShowTotal call still
// finds it too large and keeps showing the "lots of" text.
constexpr int32_t kLotsValue = 10000001;

CalculatorState calc; // window thread only

void Set(int32_t control, std::string_view text) {
    ViewSetText(kCalculatorDialog, control, text);
}

void ShowPoint(int32_t latitudeField, int32_t longitudeField, int32_t longitude, int32_t latitude) {
    std::string lonText, latText;
    FormatLatLon(longitude, latitude, lonText, latText);
    Set(latitudeField, latText);
    Set(longitudeField, lonText);
}

// The value is widened to long, so `format` must use a long conversion such as "%li".
std::string Count(const char *format, int32_t value) {
    char text[40];
    std::snprintf(text, sizeof text, format, static_cast<long>(value));
    return text;
}

void DefaultCancel() {
    ViewSetDefault(kCalculatorDialog, kCalcCancel);
    ViewFocus(kCalculatorDialog, kCalcCancel);
}

// A total shown, or "lots of" once it passed a million (then held there).
void ShowTotal(int32_t &total, int32_t field, const char *lots, const char *format) {
    // For example, a total of 1,000,001 becomes 10,000,001 and shows the lots text, while exactly
    // 1,000,000 is still shown as a number.
    if (total > kLotsLimit) {
        total = kLotsValue;
        Set(field, lots);
    } else {
        Set(field, Count(format, total));
    }
}

std::string ProfileName() {
    return displaySettings.SETNAME.Get();
}

} // namespace

int CreateCalculator() {
    return ViewCreate(kCalculatorDialog);
}

void ShowCalculatorDialog(bool on) {
    displaySettings.showCalculator = on ? 1 : 0;
    CheckMenuItem(kShowCalculatorItem, on);
    if (on) {
        ViewShowDialog(kCalculatorDialog, true);
        DefaultCancel();
    } else {
        ViewShowDialog(kCalculatorDialog, false);
        WsFrameAction(WsFrameOp::Activate);
    }
}

void CalculatorSelectPointAt(int32_t longitude, int32_t latitude) {
    // A hidden dialog is shown first, which focuses Cancel; an open one focuses Track when two
    // points were already shown, and Cancel otherwise.
    if (!displaySettings.showCalculator)
        ShowCalculatorDialog(true);
    else
        ViewFocus(kCalculatorDialog, calc.count == 2 ? kCalcTrack : kCalcCancel);
    // This click fills point 2 once a point 1 exists or a base point is fixed. Without a base, a
    // full pair shifts along, so successive clicks measure successive legs.
    const bool second = calc.base || calc.count >= 1;
    if (second && !calc.base && calc.count == 2) {
        calc.longitude1 = calc.longitude2;
        calc.latitude1 = calc.latitude2;
        ShowPoint(kCalcLatitude1, kCalcLongitude1, calc.longitude1, calc.latitude1);
    }
    if (!second) {
        calc.count = 1;
        calc.longitude1 = longitude;
        calc.latitude1 = latitude;
        ShowPoint(kCalcLatitude1, kCalcLongitude1, longitude, latitude);
        return;
    }
    calc.count = 2;
    calc.longitude2 = longitude;
    calc.latitude2 = latitude;
    ShowPoint(kCalcLatitude2, kCalcLongitude2, longitude, latitude);
    ViewEnable(kCalculatorDialog, kCalcTrack, true);
    // Both distances are kept so that CalculatorTrack can add this leg to the totals.
    int32_t km = 0, miles = 0;
    LLDIST(calc.latitude1, calc.longitude1, calc.latitude2, calc.longitude2, km, miles);
    Set(kCalcDistanceLabel, "Distance apart:");
    Set(kCalcDistanceMiles, Count("%li miles", miles));
    Set(kCalcDistanceKm, Count("%li km", km));
    calc.lastKm = km;
    calc.lastMiles = miles;
}

void CalculatorSetBasePoint() {
    // A double click that selected nothing (off the globe) names no point.
    if (calc.count == 0) return;
    calc.base = true;
    // With two points, the second becomes the base: point 2, the distance and Track are cleared,
    // and the count drops back to 1.
    if (calc.count == 2) {
        calc.longitude1 = calc.longitude2;
        calc.latitude1 = calc.latitude2;
        ShowPoint(kCalcLatitude1, kCalcLongitude1, calc.longitude1, calc.latitude1);
        Set(kCalcLatitude2, "");
        Set(kCalcLongitude2, "");
        calc.longitude2 = calc.latitude2 = 0;
        calc.count = 1;
        for (int32_t field : {kCalcDistanceLabel, kCalcDistanceKm, kCalcDistanceMiles})
            Set(field, "");
        ViewEnable(kCalculatorDialog, kCalcTrack, false);
        DefaultCancel();
    }
    Set(kCalcMarker1, kBasePointArrow);
    // The stored value is "latitude longitude" in thousandths, the order that
    // ReadStartupFixedPoint parses back.
    const std::string value =
        FormatThousandths(calc.latitude1) + " " + FormatThousandths(calc.longitude1);
    if (displaySettings.DIAG) DiagPrint("Writing fixed, '%s' to .INI\n", value.c_str());
    ProfileWrite(ProfileFile::User, ProfileName(), "Fixed", value);
}

void CalculatorMousePosition(std::string_view longitudeText, std::string_view latitudeText) {
    Set(kCalcMouseLongitude, longitudeText);
    Set(kCalcMouseLatitude, latitudeText);
}

void CalculatorReset() {
    calc.base = false;
    calc.count = 0;
    calc.totalKm = calc.totalMiles = 0;
    for (int32_t field : {kCalcMarker1, kCalcLongitude1, kCalcLatitude1, kCalcMarker2,
                          kCalcLongitude2, kCalcLatitude2, kCalcDistanceLabel, kCalcDistanceKm,
                          kCalcDistanceMiles, kCalcTotalLabel, kCalcTotalKm, kCalcTotalMiles})
        Set(field, "");
    ViewEnable(kCalculatorDialog, kCalcTrack, false);
    DefaultCancel();
    // Deleting the stored base keeps it from returning at the next start. The track is erased and
    // redrawn only when a track point exists.
    ProfileDelete(ProfileFile::User, ProfileName(), "Fixed");
    if (FirstPoint(PointList::Track) != nullptr) {
        RunCommand("gerase track");
        RequestRedraw();
    }
}

void CalculatorTrack() {
    // Track needs two points; otherwise the call is traced and no total or graphic changes.
    if (calc.count < 2) {
        DiagPrint("TRACK when not 2(!)\n");
        return;
    }
    calc.totalMiles += calc.lastMiles;
    calc.totalKm += calc.lastKm;
    Set(kCalcTotalLabel, "Total track:");
    ShowTotal(calc.totalMiles, kCalcTotalMiles, "lots of miles", "%li miles");
    ShowTotal(calc.totalKm, kCalcTotalKm, "lots of km", "%li km");
    ViewSetDefault(kCalculatorDialog, kCalcTrack);
    ViewFocus(kCalculatorDialog, kCalcTrack);
    // Draws the leg as a move to point 1 and a line to point 2 in the track list, giving latitude
    // before longitude in each command.
    RunCommand("gmove " + FormatThousandths(calc.latitude1) + " " +
               FormatThousandths(calc.longitude1) + " track");
    RunCommand("gline " + FormatThousandths(calc.latitude2) + " " +
               FormatThousandths(calc.longitude2) + " track");
    RequestRedraw();
}

void CalculatorHide() {
    ShowCalculatorDialog(false);
}

void ReadStartupFixedPoint() {
    std::array<char, kFixedReadLimit + 1> buffer;
    // The buffer takes at most 59 characters plus a terminator; a read that returns 0 leaves the
    // calculator empty.
    if (ProfileRead(ProfileFile::User, ProfileName(), "Fixed", buffer) == 0) return;
    std::string line = buffer.data();
    const int32_t latitude = ParseThousandths(NextWord(line));
    const int32_t longitude = ParseThousandths(NextWord(line));
    // Ranges are in thousandths of a degree, ±90000 for latitude and ±180000 for longitude; an
    // unreadable or out-of-range value is ignored without a message.
    if (latitude == NO_VALUE || longitude == NO_VALUE || latitude < -90000 || latitude > 90000 ||
        longitude < -180000 || longitude > 180000)
        return;
    calc.count = 1;
    calc.longitude1 = longitude;
    calc.latitude1 = latitude;
    calc.base = true;
    ShowPoint(kCalcLatitude1, kCalcLongitude1, longitude, latitude);
    Set(kCalcMarker1, kBasePointArrow);
}

int CalculatorEvent(int32_t control, DialogEventKind kind, int32_t) {
    switch (kind) {
    case DialogEventKind::Command:
        // Buttons only post messages; the window thread does the hiding, resetting and tracking
        // when it handles them.
        if (control == kCalcCancel) WsPostMessage(UM_CALCHIDE, 0, 0);
        if (control == kCalcReset) WsPostMessage(UM_CALCRESET, 0, 0);
        if (control == kCalcTrack) WsPostMessage(UM_CALCTRACK, 0, 0);
        return 0; // never dismissed
    case DialogEventKind::Close:
        WsPostMessage(UM_CALCHIDE, 0, 0);
        return 0;
    case DialogEventKind::Activated:
        // The client window counts itself active, so the next click on the
        // globe selects a point at once.
        WsPostMessage(WM_ACTIVATE, 1, 0);
        return 0;
    default:
        return 0;
    }
}

CalculatorState CalculatorSnapshot() {
    return calc;
}

// Clears the record alone, unlike CalculatorReset, which also empties the dialog fields and
// deletes the profile entry.
void ResetCalculator() {
    calc = CalculatorState{};
}
