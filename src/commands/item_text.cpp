// The value texts of the QUERY and EXTRACT items, looked up in the settings
// table (settings/settings_table.h), which says how each item is shown.
#include "commands/item_text.h"

#include "commands/interpreter.h"
#include "settings/settings_table.h"

bool ItemValue(std::string_view item, std::string &value) {
    const SettingRow *row = FindSetting(item, kQueryable);
    if (row == nullptr) return false;
    value = SettingText(*row);
    return true;
}

bool ItemText(std::string_view item, std::string &value) {
    if (ItemValue(item, value)) return true;
    const std::string name(item);
    ReportResult("'%s' is an unknown item for QUERY", name.c_str());
    return false;
}
