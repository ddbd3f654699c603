#pragma once
// The lines of a small `key = value` file (settings.ini, the window's place): each line that
// holds something, trimmed, with blank lines and '#' comments left out.
#include <string_view>

namespace vx {

struct IniLine {
    int number = 0;  // from 1, counting every line of the text
    std::string_view key, value;
    bool hasEquals = false;  // false: the whole line is in `key`
};

inline std::string_view TrimIni(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Calls `f(const IniLine&)` for each line that holds something; `f` returns false to stop.
template <class F>
void ForEachIniLine(std::string_view text, F&& f) {
    int number = 0;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = TrimIni(text.substr(pos, end - pos));
        pos = end + 1;
        ++number;
        if (line.empty() || line[0] == '#') continue;
        IniLine l;
        l.number = number;
        const size_t eq = line.find('=');
        l.hasEquals = eq != std::string_view::npos;
        l.key = TrimIni(line.substr(0, eq));
        if (l.hasEquals) l.value = TrimIni(line.substr(eq + 1));
        if (!f(l)) return;
    }
}

}  // namespace vx
