// Escaping of control bytes in texts bound for a terminal.
#include "platform/terminal_text.h"

std::string EscapeForTerminal(std::string_view text, bool keepNewlines) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool control = byte < 0x20 || byte == 0x7F;
        if (!control || byte == '\t' || (keepNewlines && byte == '\n')) {
            out.push_back(c);
            continue;
        }
        out += "\\x";
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 0xF]);
    }
    return out;
}
