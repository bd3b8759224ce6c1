// The "macro NAME" command for a macro file chosen outside the command line
// of the command language: the word MACRO on the program's command line and
// the "Run macro..." file dialog. Both hand the command to the command
// thread in the 200-character command buffer; MACRO takes the whole first
// word of its line as the file name, so a name must fit whole and hold no
// blank, or the command would run another file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Where the file name comes from, and so how long it may be.
enum class MacroNameSource {
    CommandLineWord, // at most 190 characters; "trv" added when it holds no period
    FileDialog,      // a full file name of at most 194 characters, taken as it is
};

// Longest names accepted: "macro " and the name (and the 4 characters of
// ".trv") fill the 200-character command buffer.
constexpr std::size_t kMaxMacroWordName = 190;
constexpr std::size_t kMaxMacroDialogName = 194;

// Results of FormMacroCommand.
constexpr int32_t kMacroNameOk = 0;
constexpr int32_t kMacroNameEmpty = 1;
constexpr int32_t kMacroNameTooLong = 2;
constexpr int32_t kMacroNameHasBlank = 3;

// Forms "macro NAME" from `name` in `command`. Returns kMacroNameOk, or one
// of the refusals with `message` telling the user why (the name is never
// cut: a cut name would name another file); `command` is then empty. Pure;
// any thread.
int32_t FormMacroCommand(std::string_view name, MacroNameSource source, std::string &command,
                         std::string &message);
