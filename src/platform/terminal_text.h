// Text bound for a terminal: control and escape bytes shown as escapes.
//
// Texts that reach standard error or a terminal from outside the program
// (MESSAGE texts, command results, command lines quoted in usage errors,
// diagnostic lines in the viewer) may hold bytes that a terminal would act
// on: ESC sequences that move the cursor or retitle the window, carriage
// returns that hide what came before. Well-behaved terminal programs show
// such bytes instead of passing them on; these helpers do it the same way.
//
// Pure functions, safe on any thread.
#pragma once

#include <string>
#include <string_view>

// Returns `text` with every byte below 0x20 (except tab and, when
// `keepNewlines`, line feed) and the byte 0x7F written as "\xHH" (two lower-
// case hex digits). Well-formed UTF-8 passes unchanged, so "°" stays
// readable, except the C1 controls U+0080 to U+009F, whose bytes are escaped
// like any byte that is not part of a well-formed UTF-8 character.
std::string EscapeForTerminal(std::string_view text, bool keepNewlines = false);
