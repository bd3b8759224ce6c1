// Escaping of control bytes in texts bound for a terminal.
#include "platform/terminal_text.h"

#include <cstddef>
#include <cstdint>

namespace {

// The length of the well-formed UTF-8 sequence at `text[at]` (a byte from
// 0x80 up), or 0 when the bytes there are not one: a stray continuation byte,
// a cut or overlong sequence, a surrogate or a code point above U+10FFFF.
// `codePoint` receives the sequence's value.
std::size_t Utf8Sequence(std::string_view text, std::size_t at, uint32_t &codePoint) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    uint32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, least = 0x80, codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, least = 0x800, codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, least = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() - at < length) return 0;
    for (std::size_t i = 1; i < length; i++) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        codePoint = codePoint << 6 | (next & 0x3F);
    }
    if (codePoint < least || codePoint > 0x10FFFF) return 0;
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;
    return length;
}

void AppendEscape(std::string &out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0xF]);
}

} // namespace

std::string EscapeForTerminal(std::string_view text, bool keepNewlines) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            const bool control = byte < 0x20 || byte == 0x7F;
            if (!control || byte == '\t' || (keepNewlines && byte == '\n'))
                out.push_back(static_cast<char>(byte));
            else
                AppendEscape(out, byte);
            at++;
            continue;
        }
        uint32_t codePoint = 0;
        const std::size_t length = Utf8Sequence(text, at, codePoint);
        const bool c1Control = codePoint >= 0x80 && codePoint <= 0x9F;
        if (length == 0 || c1Control) {
            // A byte that is no character, or a C1 control that some
            // terminals obey (U+009B starts a control sequence).
            const std::size_t bytes = length == 0 ? 1 : length;
            for (std::size_t i = 0; i < bytes; i++)
                AppendEscape(out, static_cast<unsigned char>(text[at + i]));
            at += bytes;
            continue;
        }
        out.append(text.substr(at, length));
        at += length;
    }
    return out;
}
