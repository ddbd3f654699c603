/*
 * Keeps all settings as strings in one map for the whole process. Load adds a file's lines to what
 * is there and Set writes single values, so for a key given twice the later call wins. Nothing
 * here locks the map.
 */
#include "platform/settings.h"

#include <fstream>
#include <map>

namespace vx {
namespace {
std::map<std::string, std::string>& Values() {
    static std::map<std::string, std::string> values;
    return values;
}
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}
}  // namespace

std::string Settings::Get(const std::string& key, const std::string& fallback) {
    auto it = Values().find(key);
    return it == Values().end() ? fallback : it->second;
}
bool Settings::Has(const std::string& key) {
    return Values().count(key) > 0;
}
void Settings::Set(const std::string& key, const std::string& value) {
    Values()[key] = value;
}
void Settings::Clear() {
    Values().clear();
}

bool Settings::Load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        // Only the first = splits the line, so "a = b=c" stores "b=c" under "a"; a line without
        // one is skipped.
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        Values()[Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
    }
    return true;
}

}  // namespace vx
