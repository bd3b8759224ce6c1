// The position/distance calculator (dialog 800): a modeless dialog beside the
// globe that shows the position under the pointer, the points selected with
// button 1, their great-circle distance in km and miles, a base (fixed) point
// set with a double click and kept in the user profile as "Fixed", and a
// running track total whose legs Track draws through the graphics commands.
//
// Window thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "dialogs/dialog_view.h"

// Control ids.
constexpr int32_t kCalcMouseLatitude = 823, kCalcMouseLongitude = 822;
constexpr int32_t kCalcMarker1 = 831, kCalcLatitude1 = 833, kCalcLongitude1 = 832;
constexpr int32_t kCalcMarker2 = 841, kCalcLatitude2 = 843, kCalcLongitude2 = 842;
constexpr int32_t kCalcDistanceLabel = 851, kCalcDistanceKm = 852, kCalcDistanceMiles = 853;
constexpr int32_t kCalcTotalLabel = 854, kCalcTotalKm = 855, kCalcTotalMiles = 856;
constexpr int32_t kCalcReset = 861, kCalcTrack = 862, kCalcCancel = 863;

// The base point's marker: a right arrow.
constexpr const char *kBasePointArrow = "\u2192";

// Creates the dialog, hidden, with empty fields (start-up). 0, or -1 when
// the view cannot (the calculator then works without showing anything).
int CreateCalculator();

// showCalculator := on and the check mark of "Show position/distance
// calculator" to match. On: the dialog shown, Cancel the default button with
// the focus. Off: the dialog hidden and the frame made active.
void ShowCalculatorDialog(bool on);

// Button 1 on the globe selects the point (longitude, latitude), millidegrees.
void CalculatorSelectPointAt(int32_t longitude, int32_t latitude);

// Button 1 double click: the point just selected becomes the base point,
// written to the profile as "Fixed". Nothing when no point is selected.
void CalculatorSetBasePoint();

// The position under the pointer, formatted, or two empty texts.
void CalculatorMousePosition(std::string_view longitudeText, std::string_view latitudeText);

// UM_CALCRESET, UM_CALCTRACK, UM_CALCHIDE.
void CalculatorReset();
void CalculatorTrack();
void CalculatorHide();

// The start-up read of "Fixed" (at most 59 characters, "LAT LON" in
// degrees): a valid pair becomes point 1 and the base point.
void ReadStartupFixedPoint();

// The dialog procedure (see dialog_view.h).
int CalculatorEvent(int32_t control, DialogEventKind kind, int32_t index);

// The calculator's state, for tests.
struct CalculatorState {
    int32_t count = 0; // selected points: 0, 1 or 2
    bool base = false; // point 1 is the base point
    int32_t longitude1 = 0, latitude1 = 0, longitude2 = 0, latitude2 = 0;
    int32_t lastKm = 0, lastMiles = 0;
    int32_t totalKm = 0, totalMiles = 0;
};
CalculatorState CalculatorSnapshot();
void ResetCalculator();
