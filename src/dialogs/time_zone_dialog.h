// The time zone: the start-up read of the system profile's TimeZone/Active
// entry, and the modal "Set Time Zone" dialog (700) that offers 17 zones or
// free entry of the offset, the daylight saving and the abbreviation, writes
// the entry and sets GMTOFFSET, DAYOFFSET and ZONEABBREV.
//
// Window thread only.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/dialog_view.h"
#include "model/time_zone.h"

// Control ids of the dialog.
constexpr int32_t kZoneList = 701;
constexpr int32_t kZoneOffsetField = 703;
constexpr int32_t kZoneAbbreviationField = 705;
constexpr int32_t kFirstDaylightButton = 710; // 710 + index; index x 30 = minutes
constexpr int32_t kZoneOk = 720;
constexpr int32_t kZoneCancel = 721;

// One zone of the list: abbreviation, winter offset and daylight saving in
// minutes.
struct ListedZone {
    const char *abbreviation;
    int16_t offsetMinutes;
    int16_t daylightMinutes;
};
constexpr ListedZone kListedZones[17] = {
    {"ADT", -540, 60}, {"AST", -540, 0}, {"BST", 0, 60},    {"CDT", -360, 60}, {"CEST", 60, 60},
    {"CET", 60, 0},    {"CST", -360, 0}, {"EDT", -300, 60}, {"EST", -300, 0},  {"GMT", 0, 0},
    {"HKT", 480, 0},   {"HST", -600, 0}, {"JST", 540, 0},   {"MDT", -420, 60}, {"MST", -420, 0},
    {"PDT", -480, 60}, {"PST", -480, 0},
};

// The start-up read: TimeZone/Active of the system profile, at most 23
// characters, "OFFSET DAYLIGHT ABBREV" (both offsets in the time form, an
// abbreviation of 3 or 4 characters). When it holds a valid value, `zone`
// receives it ("Got %li %li '%s' from system.ini" with DIAG on) and the
// result is 1. When the entry is missing or empty, `zone` receives the
// operating system's zone now, a diagnostic line says so, and the result is
// 2. An invalid value is reported ("Invalid TimeZone.Active in system.ini",
// whatever the switches say) and the result is 0: the zone stays unknown.
int ReadStartupTimeZone(TimeZoneValue &zone);

// UM_TIMEZONE: opens the dialog, filled from the settings; `lightingItem` is
// 0 or the lighting item (310, 330, 340) whose lighting OK switches on. While
// the dialog is open a further call only raises it.
void RunTimeZoneDialog(int32_t lightingItem);

// The dialog procedure (see dialog_view.h).
int TimeZoneDialogEvent(int32_t control, DialogEventKind kind, int32_t index);

// Whether the dialog is open; forgets it and the remembered list choice (tests).
bool TimeZoneDialogOpen();
void ResetTimeZoneDialog();

// "+H:MM" / "-H:MM" of an offset in seconds, carrying the offset's own sign
// (minus 30 minutes gives "-0:30"); seconds are dropped.
std::string FormatZoneOffset(int32_t seconds);
