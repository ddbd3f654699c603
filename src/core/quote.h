#pragma once
// A piece of outside text (a command-line argument, a key of a settings file) quoted for an
// error message: in single quotes, at most its first 40 characters, never cut inside a UTF-8
// character, followed by "..." when cut. Control characters and bytes that are not UTF-8
// show as escapes (\n, \t, \x1b), so the message stays one line of valid UTF-8 text.
//
//   Quote("abc")             'abc'
//   Quote(128 KB of "é")     'éééééééééééééééééééééééééééééééééééééééé'...
//   Quote("a\nb\xff")        'a\nb\xff'
#include <cstddef>
#include <string>
#include <string_view>

namespace vx {

inline constexpr std::size_t kQuotedCharacters = 40;

std::string Quote(std::string_view text, std::size_t maxCharacters = kQuotedCharacters);

}  // namespace vx
