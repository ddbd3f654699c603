/*
 * Walks the text from front to back: CharacterLength tells whether a well-formed UTF-8 character
 * starts at the current byte, and Quote then copies that character whole or escapes the single
 * byte. Either way it counts as one toward the limit, so \x1b uses one of the 40 although it
 * prints as four. The result can therefore be longer than the limit.
 */
#include "core/quote.h"

namespace vx {
namespace {
// The length of the well-formed UTF-8 character at the start of `s`; 0 when it is not one.
std::size_t CharacterLength(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) low = 0xA0;   // no overlong forms
        if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // The size test comes first, so b(1) is not read past the end when a character is cut short.
    if (s.size() < n || b(1) < low || b(1) > high) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (b(i) < 0x80 || b(i) > 0xBF) return 0;
    return n;
}
}  // namespace

std::string Quote(std::string_view text, std::size_t maxCharacters) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "'";
    std::size_t characters = 0, at = 0;
    for (; at < text.size() && characters < maxCharacters; ++characters) {
        const std::size_t n = CharacterLength(text.substr(at));
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (n == 0 || c < 0x20 || c == 0x7F) {
            if (c == '\n') {
                out += "\\n";
            } else if (c == '\t') {
                out += "\\t";
            } else if (c == '\r') {
                out += "\\r";
            } else {
                out += "\\x";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
            // Only one byte is passed over, so a good character right after a bad byte still
            // shows: C3 41 gives \xc3A.
            ++at;
        } else {
            // Doubled, so a backslash in the text cannot be mistaken for an escape.
            if (c == '\\') out += '\\';
            out.append(text.substr(at, n));
            at += n;
        }
    }
    out += '\'';
    if (at < text.size()) out += "...";
    return out;
}

}  // namespace vx
