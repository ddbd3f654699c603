#pragma once
// JSON string literals for the lines and documents the game writes (analytics events, the
// command line's output).
#include <string>
#include <string_view>

namespace vx {

// Appends `text` as a JSON string, quotes included. Bytes that are not valid UTF-8 become
// U+FFFD.
void AppendJsonString(std::string& out, std::string_view text);
std::string JsonString(std::string_view text);

}  // namespace vx
