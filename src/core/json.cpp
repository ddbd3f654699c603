/*
 * Builds a quoted JSON literal by walking the text once. Quotes, backslashes and control bytes are
 * escaped, and any other byte is kept only as part of a sequence that the UTF-8 check accepts. The
 * output is therefore valid UTF-8 even when the input is not.
 */
#include "core/json.h"

#include <cstdio>

namespace vx {
namespace {

// Length of the valid UTF-8 sequence that starts at s[i], or 0.
size_t Utf8Length(std::string_view s, size_t i) {
    const auto byte = [&](size_t k) { return (unsigned char)s[k]; };
    const unsigned char c = byte(i);
    size_t len = 0;
    unsigned min = 0;
    unsigned cp = 0;
    if (c < 0x80) return 1;
    // C0 and C1 are left out because they could only start overlong forms; leads above F4 would
    // pass U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF)
        len = 2, cp = c & 0x1Fu, min = 0x80;
    else if (c >= 0xE0 && c <= 0xEF)
        len = 3, cp = c & 0x0Fu, min = 0x800;
    else if (c >= 0xF0 && c <= 0xF4)
        len = 4, cp = c & 0x07u, min = 0x10000;
    else
        return 0;
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3Fu);
    }
    // Catches what the lead byte alone cannot: E0 80 80 decodes to 0, below the 0x800 minimum for
    // three bytes, and ED A0 80 gives the surrogate D800.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    out.push_back('"');
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = (unsigned char)text[i];
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", unsigned(c));
                    out += buffer;
                } else if (const size_t len = Utf8Length(text, i); len > 0) {
                    out.append(text.substr(i, len));
                    i += len;
                    // Skips the ++i below, since i is already past the whole sequence.
                    continue;
                } else {
                    // Only one byte is consumed, so a cut-off E2 82 at the end gives two
                    // replacements.
                    out += "\\ufffd";
                }
        }
        ++i;
    }
    out.push_back('"');
}

std::string JsonString(std::string_view text) {
    std::string out;
    AppendJsonString(out, text);
    return out;
}

}  // namespace vx
