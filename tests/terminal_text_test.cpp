// EscapeForTerminal: which bytes reach a terminal as they are and which are
// shown as \xHH escapes.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal_text.h"

namespace {

// Each row is the input, whether line feeds may pass, and the exact output. Printable ASCII, tab
// and well-formed UTF-8 pass unchanged. Control bytes, DEL, stray or cut-off high bytes, overlong
// forms, surrogates and C1 controls become lowercase \xHH, one escape per byte. C1 controls are
// escaped even when they come as valid two-byte UTF-8. A line feed passes only with keepNewlines
// set; a carriage return is escaped either way.
TEST(EscapeForTerminal, Table) {
    using namespace std::string_literals;
    struct Case {
        const char *what;
        std::string text;
        // Decides only whether a line feed passes; it has no effect on a carriage return.
        bool keepNewlines;
        std::string expected;
    } cases[] = {
        {"plain text", "line 12", false, "line 12"},
        {"empty", "", false, ""},
        {"space and tilde stay", " ~", false, " ~"},
        {"tab stays", "a\tb", false, "a\tb"},
        {"escape sequence", "\x1b[2Jx", false, "\\x1b[2Jx"},
        {"title change", "\x1b]0;owned\x07", false, "\\x1b]0;owned\\x07"},
        {"carriage return", "ok\rbad", true, "ok\\x0dbad"},
        {"backspace", "a\bb", false, "a\\x08b"},
        {"delete", "a\x7f", false, "a\\x7f"},
        {"NUL inside", "a\0b"s, false, "a\\x00b"},
        {"unit separator", "\x1f", false, "\\x1f"},
        {"line feed escaped", "a\nb", false, "a\\x0ab"},
        {"line feed kept", "a\nb\n", true, "a\nb\n"},
        {"UTF-8 passes", "45\xc2\xb0N", false, "45\xc2\xb0N"},
        {"three- and four-byte characters pass", "\xe2\x86\x92\xf0\x9f\x8c\x8d", false,
         "\xe2\x86\x92\xf0\x9f\x8c\x8d"},
        {"stray high bytes", "\x80\xff", false, "\\x80\\xff"},
        {"lone C1 control byte",
         "a\x9b"
         "2J",
         false, "a\\x9b2J"},
        {"C1 control in UTF-8",
         "a\xc2\x9b"
         "2J",
         false, "a\\xc2\\x9b2J"},
        {"overlong slash", "\xc0\xaf", false, "\\xc0\\xaf"},
        {"cut sequence at the end", "ok\xe2\x86", false, "ok\\xe2\\x86"},
        {"surrogate", "\xed\xa0\x80", false, "\\xed\\xa0\\x80"},
    };
    // The row's description goes into the failure message, so a failing case names itself instead
    // of showing only raw bytes.
    for (const Case &c : cases)
        EXPECT_EQ(EscapeForTerminal(c.text, c.keepNewlines), c.expected) << c.what;
}

} // namespace
