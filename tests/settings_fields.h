// Test helper: every numeric field and switch of the settings record by name,
// read through the settings table, so that a test can check exactly which
// fields an operation touched.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "model/display_settings.h"
#include "settings/settings_table.h"

using FieldMap = std::map<std::string, int32_t>;

inline FieldMap Fields(const DisplaySettings &s) {
    FieldMap fields;
    for (const SettingRow &row : SettingsTable()) {
        int32_t value = 0;
        if (SettingFieldValue(row, s, value)) fields[row.name] = value;
    }
    return fields;
}
