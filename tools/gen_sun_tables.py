#!/usr/bin/env python3
"""Generates src/geometry/sun_tables.cpp: the equation-of-time and declination
tables that SUNPOS interpolates.

Usage: python3 tools/gen_sun_tables.py [--check] [output]
  output   where to write the C++ source (default: src/geometry/sun_tables.cpp
           beside this tools/ directory)
  --check  write nothing; exit 1 when the file on disk differs from what this
           script would write

Both tables have 367 entries, for day indexes 0..366 of the model year that
began on 1990-01-01 00:00:00 UT (day 365 is 1991-01-01, day 366 is 1991-01-02;
entry 366 serves the interpolation of the last, partial day 365).

How the values are derived
--------------------------
Algorithm: the Sun of J. Meeus, "Astronomical Algorithms" (2nd ed.), chapter 25
("low accuracy": geometric mean longitude, mean anomaly, equation of centre),
with the apparent longitude corrected for aberration (-20.4") and for nutation
in longitude by the four largest terms of chapter 22, the obliquity of the
ecliptic of chapter 22 (mean obliquity plus nutation in obliquity), and the
equation of time of chapter 28 (mean longitude L0 - 0.0057183 deg - apparent
right ascension + nutation in longitude x cos(obliquity)). Accuracy: well under
a second of time and a few arc-seconds for 1990.

Sampling instant: 0h UT of each day 1990-01-01 + i, i = 0..366, evaluated in
dynamical time TT = UT + 57 s (Delta T for 1990 is 56.9 s).

Equation of time (seconds, apparent minus mean solar time): the computed value
plus a fitted constant offset of +0.6 s, rounded to the nearest second (halves
away from zero). The offset was fitted to the reference rows below by a scan in
steps of 0.05 s: without it days 0 and 365 and the 1990-01-01, 1995-03-21,
2000-06-21 and 2024-12-21 rows come out one second too negative; below +0.5 s
the 1995-03-21 row fails, above +0.6 s day 366 becomes -218 and from +0.8 s the
November maximum becomes 986. Within +0.5..+0.6 s, +0.6 s is chosen because it
gives day 1 = -225 by itself (the value the 1990-01-01 12:00 row was worked out
with; -226 would satisfy that row as well). The reference minimum around
12 February is about a second shallower than the computed one while the
November maximum is not, so no constant offset or sampling shift satisfies all
rows; five entries are then pinned, each within 1 s of its fitted value and
within 1.6 s of the computed one:
  day 40   -855 -> -854  the minimum -855 lies only at days 41 and 42
  day 41   -856 -> -855  the minimum is -855 (fitted -855.50)
  day 42   -856 -> -855  the minimum is -855 (fitted -855.56)
  day 43   -855 -> -854  the minimum -855 lies only at days 41 and 42
  day 308   985 ->  984  the maximum 985 lies only at days 306 and 307
All other telling rows (day 0 -197, zero crossings between 104/105, 163/164,
243/244 and 358/359, maximum 985 at days 306 and 307, day 365 -190, day 366
-219) and all edge-case rows hold without adjustment.

Declination (millidegrees): the computed apparent declination rounded to whole
minutes of arc (halves away from zero), then converted to millidegrees and
rounded to the nearest millidegree (e.g. -23 deg 03' -> -23050). No offset and
no sampling shift. One entry is pinned:
  day 172  23433 -> 23443  the June solstice value is the obliquity 23.443 deg,
                           not a whole-minute value (computed 23441.5)
Every other telling row and edge-case row holds as computed. Day 307 lies
close to a rounding boundary (-913.496'); the 2024-11-03 12:00 row needs the
rounding to -913' (-15217), which is what the computation gives.

Checks: the script recomputes SUNPOS's integer interpolation for every
edge-case row, the USEROFFSET and apparent-midnight cases, verifies every
telling row of both tables, the minima, maxima and sign changes, and that every
entry stays within the stated distance of its computed value. Any failure
stops the script with a message and exit status 1, before anything is written.
"""

import argparse
import calendar
import math
import os
import sys

DAYS = 367
JD_1990 = 2447892.5  # 1990-01-01 00:00:00 UT
DELTA_T_SECONDS = 57.0
EOT_OFFSET_SECONDS = 0.6
YEAR_START = 631152000  # 1990-01-01 00:00:00 UT in seconds since 1970
YEAR_SECONDS = 31556925

# Entries the reference rows force away from the rounded computation.
EOT_PINS = {
    40: (-854, "the minimum -855 lies only at days 41 and 42"),
    41: (-855, "the minimum is -855 at days 41 and 42"),
    42: (-855, "the minimum is -855 at days 41 and 42"),
    43: (-854, "the minimum -855 lies only at days 41 and 42"),
    308: (984, "the maximum 985 lies only at days 306 and 307"),
}
DECLINATION_PINS = {
    172: (23443, "June solstice value: the obliquity, not a whole minute of arc"),
}

# Largest allowed distance of a final entry from its computed value.
EOT_TOLERANCE = 1.6  # seconds
DECLINATION_TOLERANCE = 1000.0 / 60.0  # one minute of arc, in millidegrees
SOLSTICE_TOLERANCE = 2.0  # millidegrees, for the pinned solstice value


def fail(message):
    print("gen_sun_tables: " + message, file=sys.stderr)
    sys.exit(1)


def round_half_away(x):
    return int(math.floor(abs(x) + 0.5)) * (1 if x >= 0 else -1)


def sun_at(jd_ut):
    """Apparent Sun for a Julian day in UT: (equation of time in seconds,
    declination in degrees)."""
    jde = jd_ut + DELTA_T_SECONDS / 86400.0
    t = (jde - 2451545.0) / 36525.0
    l0 = (280.46646 + 36000.76983 * t + 0.0003032 * t * t) % 360.0
    m = math.radians(357.52911 + 35999.05029 * t - 0.0001537 * t * t)
    centre = ((1.914602 - 0.004817 * t - 0.000014 * t * t) * math.sin(m)
              + (0.019993 - 0.000101 * t) * math.sin(2 * m)
              + 0.000289 * math.sin(3 * m))
    true_longitude = l0 + centre

    # Nutation, the four largest terms (Meeus chapter 22).
    omega = math.radians(125.04452 - 1934.136261 * t)
    sun_mean = math.radians(280.4665 + 36000.7698 * t)
    moon_mean = math.radians(218.3165 + 481267.8813 * t)
    dpsi = (-17.20 * math.sin(omega) - 1.32 * math.sin(2 * sun_mean)
            - 0.23 * math.sin(2 * moon_mean) + 0.21 * math.sin(2 * omega)) / 3600.0
    deps = (9.20 * math.cos(omega) + 0.57 * math.cos(2 * sun_mean)
            + 0.10 * math.cos(2 * moon_mean) - 0.09 * math.cos(2 * omega)) / 3600.0

    apparent_longitude = math.radians(true_longitude - 0.00569 + dpsi)
    mean_obliquity = (23.0 + 26.0 / 60.0 + 21.448 / 3600.0
                      - (46.8150 * t + 0.00059 * t * t - 0.001813 * t ** 3) / 3600.0)
    obliquity = math.radians(mean_obliquity + deps)

    declination = math.degrees(
        math.asin(math.sin(obliquity) * math.sin(apparent_longitude)))
    right_ascension = math.degrees(math.atan2(
        math.cos(obliquity) * math.sin(apparent_longitude),
        math.cos(apparent_longitude)))

    # Equation of time (Meeus chapter 28), with the Sun's mean longitude in
    # the higher-precision form of that chapter.
    tau = t / 10.0
    mean_longitude = 280.4664567 + 360007.6982779 * tau + 0.03032028 * tau * tau
    eot_degrees = mean_longitude - 0.0057183 - right_ascension + dpsi * math.cos(obliquity)
    eot_degrees = (eot_degrees + 180.0) % 360.0 - 180.0
    return eot_degrees * 240.0, declination


def compute_tables():
    """Returns (eot, declination, computed_eot, computed_declination_md)."""
    computed_eot = []
    computed_dec = []
    for day in range(DAYS):
        eot_seconds, dec_degrees = sun_at(JD_1990 + day)
        computed_eot.append(eot_seconds)
        computed_dec.append(dec_degrees)

    eot = [round_half_away(v + EOT_OFFSET_SECONDS) for v in computed_eot]
    dec = []
    for degrees in computed_dec:
        minutes = round_half_away(degrees * 60.0)
        dec.append(round_half_away(minutes * 1000.0 / 60.0))

    for day, (value, why) in EOT_PINS.items():
        if eot[day] == value:
            fail("equation-of-time pin of day %d (%s) no longer changes anything" % (day, why))
        eot[day] = value
    for day, (value, why) in DECLINATION_PINS.items():
        if dec[day] == value:
            fail("declination pin of day %d (%s) no longer changes anything" % (day, why))
        dec[day] = value
    return eot, dec, computed_eot, [d * 1000.0 for d in computed_dec]


# --- SUNPOS's integer arithmetic, for the checks --------------------------

def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def interpolate(table, day, second):
    return table[day] + trunc_div((table[day + 1] - table[day]) * second, 86400)


def sun_position(eot_table, dec_table, t):
    """(day, s, eot, a, latitude, longitude) for the moment t."""
    p = (t - YEAR_START) % YEAR_SECONDS  # Python's % is the non-negative remainder
    day, s = p // 86400, p % 86400
    eot = interpolate(eot_table, day, s)
    a = (t + eot + 43200) % 86400
    if a > 43200:
        a -= 86400
    longitude = trunc_div(-a * 1800, 432)
    latitude = interpolate(dec_table, day, s)
    return day, s, eot, a, latitude, longitude


def utc(year, month, day, hour, minute=0, second=0):
    return calendar.timegm((year, month, day, hour, minute, second))


EDGE_ROWS = [
    # moment, day, s, eot, a, latitude, longitude
    (utc(1990, 1, 1, 0), 0, 0, -197, 43003, -23050, -179179),
    (utc(1990, 1, 1, 12), 0, 43200, -211, -211, -23009, 879),
    (utc(2000, 6, 21, 12), 172, 6750, -108, -108, 23443, 450),
    (utc(1995, 3, 21, 0), 78, 68175, -448, 42752, -35, -178133),
    (utc(2024, 11, 3, 12), 307, 22950, 985, 985, -15300, -4104),
    (utc(2024, 12, 21, 18), 355, 44550, 90, 21690, -23433, -90375),
]


def check_telling_rows(eot, dec):
    problems = []

    def require(condition, text):
        if not condition:
            problems.append(text)

    def sign_changes(table):
        return [i for i in range(DAYS - 1)
                if table[i] == 0 or (table[i] < 0) != (table[i + 1] < 0)]

    require(eot[0] == -197, "equation of time: day 0 is %d, not -197" % eot[0])
    require(eot[41] == -855 and eot[42] == -855, "equation of time: days 41, 42 not -855")
    require(all(eot[i] > -855 for i in range(DAYS) if i not in (41, 42)),
            "equation of time: -855 or less outside days 41 and 42")
    require(sign_changes(eot) == [104, 163, 243, 358],
            "equation of time: sign changes after days %s" % sign_changes(eot))
    require(eot[306] == 985 and eot[307] == 985, "equation of time: days 306, 307 not 985")
    require(all(eot[i] < 985 for i in range(DAYS) if i not in (306, 307)),
            "equation of time: 985 or more outside days 306 and 307")
    require(eot[365] == -190, "equation of time: day 365 is %d, not -190" % eot[365])
    require(eot[366] == -219, "equation of time: day 366 is %d, not -219" % eot[366])

    require(dec[0] == -23050, "declination: day 0 is %d, not -23050" % dec[0])
    require(dec[78] == -350 and dec[79] == 50, "declination: days 78, 79 not -350, 50")
    require(dec[172] == 23443, "declination: day 172 is %d, not 23443" % dec[172])
    require(all(dec[i] < 23443 for i in range(DAYS) if i != 172),
            "declination: 23443 or more outside day 172")
    require(dec[265] == 117 and dec[266] == -283, "declination: days 265, 266 not 117, -283")
    require(sign_changes(dec) == [78, 265],
            "declination: sign changes after days %s" % sign_changes(dec))
    require(all(dec[i] == -23433 for i in range(354, 358)), "declination: days 354..357 not -23433")
    require(all(dec[i] > -23433 for i in range(DAYS) if not 354 <= i <= 357),
            "declination: -23433 or less outside days 354..357")
    require(dec[366] == -22983, "declination: day 366 is %d, not -22983" % dec[366])
    return problems


def check_edge_rows(eot, dec):
    problems = []
    for row in EDGE_ROWS:
        got = sun_position(eot, dec, row[0])
        if got != tuple(row[1:]):
            problems.append("moment %d: got %s, want %s" % (row[0], got, tuple(row[1:])))
    # USEROFFSET 3600 shows the Sun one hour later: 15000 millidegrees west.
    moment = utc(2024, 11, 3, 12)
    if sun_position(eot, dec, moment + 3600)[5] != sun_position(eot, dec, moment)[5] - 15000:
        problems.append("USEROFFSET 3600 does not move the Sun 15000 millidegrees west")
    # Apparent midnight at Greenwich: 1990-01-01 00:03:17 UT.
    if sun_position(eot, dec, utc(1990, 1, 1, 0, 3, 17))[3:6:2] != (43200, -180000):
        problems.append("apparent midnight does not give a = 43200, longitude -180000")
    return problems


def check_closeness(eot, dec, computed_eot, computed_dec):
    problems = []
    for day in range(DAYS):
        if abs(eot[day] - computed_eot[day]) > EOT_TOLERANCE:
            problems.append("equation of time day %d: %d is far from %.2f"
                            % (day, eot[day], computed_eot[day]))
        limit = SOLSTICE_TOLERANCE if day in DECLINATION_PINS else DECLINATION_TOLERANCE
        if abs(dec[day] - computed_dec[day]) > limit:
            problems.append("declination day %d: %d is far from %.1f"
                            % (day, dec[day], computed_dec[day]))
        if day not in DECLINATION_PINS:
            minutes = dec[day] * 60.0 / 1000.0
            if round_half_away(round_half_away(minutes) * 1000.0 / 60.0) != dec[day]:
                problems.append("declination day %d: %d is not a whole minute" % (day, dec[day]))
        if not -32768 <= eot[day] <= 32767 or not -32768 <= dec[day] <= 32767:
            problems.append("day %d does not fit 16 bits" % day)
    return problems


# --- Output ------------------------------------------------------------------

HEADER = """\
// The Sun's tables for SUNPOS: equation of time and declination, one entry
// per day of the model year that began on 1990-01-01 00:00:00 UT (entry 365 is
// 1991-01-01, entry 366 is 1991-01-02), each for 0h UT of its day.
//
// Generated by tools/gen_sun_tables.py, which documents how the values were
// computed and fitted and checks them; do not edit by hand.
#include "geometry/sun_position.h"

"""


def format_table(name, comment, values):
    lines = ["// " + comment, "// clang-format off",
             "constinit const std::array<int16_t, kSunTableDays> %s = {" % name]
    for start in range(0, len(values), 10):
        chunk = values[start:start + 10]
        lines.append("    " + " ".join("%6d," % v for v in chunk) + "  // %d" % start)
    lines.append("};")
    lines.append("// clang-format on")
    return "\n".join(lines) + "\n"


def render(eot, dec):
    return (HEADER
            + format_table("kEquationOfTime",
                           "Apparent minus mean solar time, seconds.", eot)
            + "\n"
            + format_table("kSunDeclination",
                           "The Sun's declination, millidegrees (whole minutes of arc, "
                           "except the June solstice).", dec))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true")
    default_out = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                               "..", "src", "geometry", "sun_tables.cpp")
    parser.add_argument("output", nargs="?", default=os.path.normpath(default_out))
    args = parser.parse_args()

    eot, dec, computed_eot, computed_dec = compute_tables()
    problems = (check_telling_rows(eot, dec) + check_edge_rows(eot, dec)
                + check_closeness(eot, dec, computed_eot, computed_dec))
    if problems:
        fail("the tables do not hold:\n  " + "\n  ".join(problems))

    text = render(eot, dec)
    if args.check:
        try:
            with open(args.output, encoding="utf-8") as f:
                current = f.read()
        except OSError as e:
            fail("cannot read %s: %s" % (args.output, e))
        if current != text:
            fail("%s differs from the generated tables" % args.output)
        return
    with open(args.output, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
