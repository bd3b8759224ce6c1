// The "macro NAME" command for the command-line word MACRO and the file
// dialog (see macro_command.h).
#include "macros/macro_command.h"

#include "model/values.h"

namespace {

// The limit of each source.
constexpr std::size_t LimitOf(MacroNameSource source) {
    // Word names leave room for the ".trv" that may be added (6 + 190 + 4 = 200); dialog names go
    // in unchanged (6 + 194 = 200).
    return source == MacroNameSource::CommandLineWord ? kMaxMacroWordName : kMaxMacroDialogName;
}

} // namespace

int32_t FormMacroCommand(std::string_view name, MacroNameSource source, std::string &command,
                         std::string &message) {
    // Both outputs are cleared first, so `command` is empty after every refusal and `message` is
    // empty on success.
    command.clear();
    message.clear();
    if (name.empty()) {
        message = "No macro file name given";
        return kMacroNameEmpty;
    }
    const std::size_t limit = LimitOf(source);
    if (name.size() > limit) {
        message = "Sorry, the macro file name is longer than " + std::to_string(limit) +
                  " characters: '" + std::string(name) + "'";
        return kMacroNameTooLong;
    }
    // MACRO ends its file name at the first blank, so the command would run another file.
    if (name.find(' ') != std::string_view::npos) {
        message = "Sorry, a macro file name cannot hold a blank: '" + std::string(name) + "'";
        return kMacroNameHasBlank;
    }
    std::string file(name);
    // For the command-line word, "demo" gives the command "macro demo.trv".
    if (source == MacroNameSource::CommandLineWord) AddDefaultExtension(file, "trv");
    command = "macro " + file;
    return kMacroNameOk;
}
