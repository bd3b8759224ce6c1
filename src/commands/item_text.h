// The value texts of the items that QUERY and EXTRACT report: switches as ON
// or OFF, numbers in decimal, angles and margins in thousandths, colours by
// name, text fields as they stand, and UNKNOWN for a number that is not known
// (the settings table says which item is shown how).
//
// Each call writes into the caller's own text, so two threads asking at the
// same moment never see each other's values.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The current value text of `item` (compared ignoring case). Returns false for
// an unknown item and leaves `value` as it was. Reads single settings without a
// lock; SUNLAT and SUNLON read the clock afresh on every call.
bool ItemValue(std::string_view item, std::string &value);

// ItemValue that reports an unknown item, "'%s' is an unknown item for QUERY"
// with the item, through ReportResult. Returns false for an unknown item.
bool ItemText(std::string_view item, std::string &value);
