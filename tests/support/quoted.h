#pragma once
// What vx::Quote should make of a text: `inside` in single quotes, with "..." when it was cut.
#include <string>

namespace vx::prueba {

// Built by appending: GCC 12 warns wrongly about "'" + std::string at -O3.
inline std::string Quoted(const std::string& inside, bool cut = false) {
    std::string out = "'";
    out += inside;
    out += '\'';
    if (cut) out += "...";
    return out;
}

}  // namespace vx::prueba
