// NO_VALUE: the mark of a number that is not known.
//
// The most negative 32-bit integer stands for an unknown value wherever a
// number may be missing: the time-zone offsets until a zone is known, the
// Sun's position without one, a mark that is no clock, a value that did not
// parse. Every layer shares the one marker.
#pragma once

#include <cstdint>

constexpr int32_t NO_VALUE = INT32_MIN;
