// QUERY and EXTRACT: report the values of named items. QUERY writes one
// diagnostic line per item; EXTRACT stores each value in a variable of the
// REXX macro that runs on the calling thread, named after the item.
#define INCL_RXSHV
#include <rexxsaa.h>

#include <cstdint>
#include <string>

#include "commands/command_handlers.h"
#include "commands/interpreter.h"
#include "commands/item_text.h"
#include "diag/diag_print.h"
#include "model/values.h"

namespace {

// Sets the REXX variable `name` (used exactly as given) to `value` in the macro
// running on this thread. Returns the variable pool's code: 0 set, 1 set and
// new, 144 when no macro runs on this thread, other codes for other failures.
int32_t SetMacroVariable(std::string &name, std::string &value) {
    SHVBLOCK request{};
    request.shvnext = nullptr;
    request.shvcode = RXSHV_SET;
    MAKERXSTRING(request.shvname, name.data(), name.size());
    request.shvnamelen = name.size();
    MAKERXSTRING(request.shvvalue, value.data(), value.size());
    request.shvvaluelen = value.size();
    return static_cast<int32_t>(RexxVariablePool(&request));
}

} // namespace

// QUERY items...: writes "ITEM value" for each item to the diagnostic output.
// Returns 0 when every item was written, 1 at the first unknown item (reported;
// the items before it are written, the ones after it not looked at), 2 when no
// item was given (reported).
int32_t CommandQuery(std::string &line) {
    std::string rest = line;
    std::string item = NextWord(rest);
    if (item.empty()) {
        ReportResult("No item given.  Try 'QUERY item [item]...'");
        return 2;
    }
    std::string value;
    while (!item.empty()) {
        UpperCaseWord(item);
        if (!ItemText(item, value)) return 1;
        DiagPrint("%s %s\n", item.c_str(), value.c_str());
        item = NextWord(rest);
    }
    return 0;
}

// EXTRACT items...: sets the macro variable named after each item (in upper
// case) to its value. Returns 0 when every variable was set, 1 at the first
// unknown item (reported), 2 when no item was given (a diagnostic line only),
// or the variable pool's failing code (a diagnostic line; 144 outside a macro).
// Variables set before a failure stay set.
int32_t CommandExtract(std::string &line) {
    std::string rest = line;
    std::string item = NextWord(rest);
    if (item.empty()) {
        DiagPrint("No item given.  Try 'EXTRACT item [item]...'\n");
        return 2;
    }
    std::string value;
    while (!item.empty()) {
        UpperCaseWord(item);
        if (!ItemText(item, value)) return 1;
        const int32_t code = SetMacroVariable(item, value);
        if (code != RXSHV_OK && code != RXSHV_NEWV) {
            DiagPrint("%s: return code from RxVar was %i\n", "Terrova", static_cast<int>(code));
            return code;
        }
        item = NextWord(rest);
    }
    return 0;
}
